// Stand-ins for the run control's services that the simulation kernel uses:
// the good-machine run loop `run_sim`, the breakpoints (here: one line of a
// vector table per period, installed by a driver), the stop reasons, the
// interrupt handling and the timeplate channel of a net. The run control
// replaces them when it is built.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct event_link;

// Stop reasons of the run loops (sim_stop_flag).
enum sim_stop_reason : int {
  SIM_RUNNING = 0, SIM_STOP_RUN_TIME = 1, SIM_STOP_NO_MORE_VECTORS = 2, SIM_STOP_TIME_BREAK = 3,
  SIM_STOP_INTERRUPT = 4, SIM_STOP_VECTOR_BREAK = 5, SIM_STOP_NO_VECTORS = 6, SIM_STOP_DELTA_LIMIT = 7,
  SIM_STOP_NOT_STABLE = 8, SIM_STOP_TO_X = 9, SIM_STOP_TIME_OVERFLOW = 10, SIM_STOP_VECTOR_DONE = 11,
  SIM_STOP_BAD_VECTOR_TIME = 12,
};

extern int sim_stop_flag;                // the reason the run stopped; 0 running
extern double next_breakpnt_timestep;    // earliest pending breakpoint; 9e15 when none
extern int sim_interrupt_trapped_flag;   // set by the interrupt key
extern int vector_count;                 // the current vector of the run, from 1
extern int break_on_to_unknown;          // break-on-X option: 0 off, 1 storage drivers, 2 any, 3 C only

// One channel of a timeplate: its net, the state the stimulus gave it in the
// current vector (23 none) and the value the tester drives (0 or 1 while it
// drives the pin).
struct timepl_chan {
  int32_t net;
  uint8_t in_vec_state;
  uint8_t driven;
};

// 1 when the channel's second or third track is set (the channel is
// strobed, an observation point of the dead-end marking); the stand-in's
// channels have no tracks: 0.
int sim_timepl_chan_has_strobe_track(const timepl_chan* chan);

// The stimulus the stand-in breakpoints apply: one vector line per period
// onto the input nets (characters of logic_state_chr, 'x' and 'z' too),
// starting at time 0; `strobe` is called at the end of every period with
// the number of the vector whose period ends.
struct sim_vector_table {
  std::vector<int> nets;
  std::vector<std::string> lines;
  double period = 100;
  std::function<void(int vector)> strobe;
};
// Installs the table the next runs apply; the run starts at its first line.
void sim_install_vector_table(sim_vector_table table);

// The good-machine run loop: applies the events of each time step
// (update_pins), evaluates the elements whose inputs changed (evaluate) and
// advances time (update_tq), stopping at the delta limit through
// set_to_x(1); runs breakpoints when time reaches next_breakpnt_timestep.
// Returns with the reason in sim_stop_flag.
void run_sim();

// Called by the run loop when time reaches next_breakpnt_timestep: strobes
// the period that ends, applies the next vector line with delay 0 and
// moves the breakpoint one period on; with no line left sets stop reason 2.
// Clears every element's oscillation count while the watch is on.
void sim_execute_breakpnt();

// Prepares a run: the first run sets the first breakpoint at the current
// time; stop reason 10 when the next breakpoint lies beyond 9e15.
void sim_set_each_run_env();

// Prints the message of the stop reason (nothing for 0 and 11).
void print_stop_message();

// The break-on-X check of one good event about to be applied.
void test_break_on_to_unknown(event_link* event);

// Records a value as the net's stimulus state in the current timeplate; a
// net without a channel is left alone.
void sim_put_net_timepl_in_vec_state(int net, int value, int flag);

// The interrupt menu: the stand-in stops the run (reason 4).
void sim_interrupt_handler();
