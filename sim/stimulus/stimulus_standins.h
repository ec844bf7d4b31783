// Stand-ins for what later issues of the stimulus subsystem own, used by the
// run control and the kernel: the vector input and the timeplates (current
// timeplate, applying a vector, strobing), the event-vector (BVC) input and
// the serial scan-in. They carry their final names and signatures and
// neutral behaviour; the owners replace them.
//
// Until the vector readers exist, a test or benchmark drives the run with a
// vector table (sim_install_vector_table): the stand-in vector input applies
// one line per period of a stand-in timeplate, and the stand-in strobe hands
// each period's end to a callback. Everything else goes through the real
// run loop and breakpoint execution (sim_run.h, sim_breakpnt.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The run control's own names, for the files that include this header.
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"

// ---- timeplates and vector input ----

// One channel of a timeplate: its net, the state the stimulus gave it in the
// current vector (23 none) and the value the tester drives (0 or 1 while it
// drives the pin).
struct timepl_chan {
  int32_t net;
  uint8_t in_vec_state;
  uint8_t driven;
};

// One timeplate (channels are not modelled by the stand-in).
struct timepl {
  char* name;
  double period;        // cycle length in time units
  int32_t chan_count;
  double next_strobe;   // next compare strobe relative to the cycle start; period + 1 none
  timepl_chan* chans;
};

// The vector input's state read by the breakpoint execution.
extern int no_more_stimulus_flag;   // the source is exhausted
extern int last_stim_vector_count;  // vector at which a stimulus was last applied
extern int same_stimulus_flag;      // the last vector changed no input
extern int vcd_file_flag;           // the input is a value-change dump
// Output comparison: option on/off, report mode; mismatches counted.
extern int sim_strobe_compare_option;
extern int sim_strobe_compare_report;
extern int sim_num_strobe_compare_mismatch;

// Applies the current vector and schedules the next one (an input
// breakpoint at the next period boundary); sets no_more_stimulus_flag at
// the end of the input. Stand-in: the next line of the installed table.
void sim_get_next_vector();
// Prepares the current timeplate for a cycle (1: a new vector) and
// schedules its first strobe.
void sim_setup_timepl_for_vector(int new_vector);
// Strobes the outputs at a strobe breakpoint (perform 1), or schedules the
// next strobe of the cycle (0). Stand-in: one strobe at the end of the
// period, handed to the table's callback.
void sim_strobe_timepl(int perform);
// The time text of a time in time units (static buffer). Stand-in: the
// number of time units.
const char* sim_make_zolt_time_str(double time);

// Records a value as the net's stimulus state in the current timeplate; a
// net without a channel is left alone.
void sim_put_net_timepl_in_vec_state(int net, int value, int flag);

// 1 while the command block of a vector file runs (commands typed by the
// file's author); output redirection then accepts plain file names only.
extern int sim_reading_vector_cmd_block;

// The logic state of a state word ("0", "1", "X", "Z" by first character,
// the state names A0 ... PAX, "SA0", "SA1", then the first 21 state
// letters); -1 when it is no state (U and C are not accepted).
int sim_get_value(const char* word);

// The stimulus the stand-in vector input applies: one vector line per
// period onto the input nets (characters of logic_state_chr, 'x' and 'z'
// too), starting at time 0; `strobe` is called at the end of every period
// with the number of the vector whose period ends.
struct sim_vector_table {
  std::vector<int> nets;
  std::vector<std::string> lines;
  double period = 100;
  std::function<void(int vector)> strobe;
};
// Installs the table as the vector source at time 0: a fresh run state (no
// breakpoints, no stop reason, first run not yet prepared), a current
// timeplate of the table's period, and the first line applied at once.
// An empty table gives stop reason 6 (no vectors).
void sim_install_vector_table(sim_vector_table table);

// ---- event-vector (BVC) input ----

struct sim_bvc_event {
  sim_bvc_event* next;
};
struct sim_bvc_repeat {
  double time;  // start time of the block
};
extern int bvc_file_flag;  // the input is an event-vector file
// Applies a due event group. Stand-in: nothing.
void sim_execute_bvc_event(sim_bvc_event* event);
// Runs a due repeat block (and moves its breakpoint). Stand-in: marks the
// breakpoint done.
void sim_execute_bvc_repeat(sim_breakpnt* bp);
// Release an event group and a repeat block.
void sim_free_bvc_event(sim_bvc_event* event);
void sim_free_bvc_repeat(sim_bvc_repeat* repeat);

// ---- serial scan-in ----

extern int sim_num_ram_write_messages;  // RAM writes during scan reformatting
extern int scan_vector_count;           // scan vectors counted (0 none)
// Checks the serial scan-in state at the end of every vector. Stand-in:
// nothing.
void sim_validate_serial_scan_in();
// 1 while the current vector is a serial scan-in shift vector. Stand-in: 0.
int sim_is_serial_scan_in_vector();

// ---- vector source, timeplate commands, scan-in reformatting ----

// Opens the vector input for a run (the -vector_file specifier or null).
// Stand-in: runs the installed provider (a test's vector table) when there
// is one; otherwise no vectors (stop reason 6).
void sim_new_vec_file(const char* specifier);
// What the stand-in vector source runs (tests install a vector table here).
extern std::function<void()> sim_standin_vec_source;
// Registers the timeplate commands. Stand-in: nothing.
void initialize_timepl();
// Builds the default timeplate at start-up. Stand-in: nothing.
void sim_build_default_timepl();
// Registers "reformat_scan_in". Stand-in: nothing.
void initialize_serialize_cmd();
// The one-time scan-in reformatting set-up. Stand-in: nothing.
void sim_setup_serialize(int unused);
// The state applied or strobed at the net in the current cycle (flag 0), or
// the expected state (flag 1: X where the strobe was not taken). Stand-in:
// the net's current value.
int sim_get_net_timepl_strobe_state(int net, int flag);

// Prints a timeplate's definition ("print" and "show" of a timeplate).
// Stand-in: "timeplate <name>" and a line end.
void sim_display_timepl(FILE* stream, timepl* tp, int flag);

struct sim_vec;
// Reads memory-load lines (address, then data columns of the vector) from
// the stream until "end" or its end into the RAMs driving the vector's nets
// ("memload"); `name` names the input in messages. Returns the vector.
// Stand-in: skips the lines up to "end" and loads nothing.
sim_vec* sim_load_ram_memory(sim_vec* vec, FILE* stream, const char* name);
