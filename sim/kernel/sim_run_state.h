// The state of a run that the kernel reads and writes while the run control
// (stimulus/) steps the vectors: the stop reason, the vector number and
// cycle start, the interrupt flag, breakpoint times, the visible-fault
// monitor, the serial scan-in state, and the toggle counters and the
// value-change dump that the kernel feeds (testmode/). The owners set them;
// they are defined here, with their initial values, so that the kernel
// names nothing above it.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <vector>

struct sim_vec;

// Stop reasons (values of sim_stop_flag).
enum sim_stop_reason : int {
  SIM_STOP_NONE = 0,
  SIM_STOP_RUN_TIME = 1,          // the run command's time breakpoint
  SIM_STOP_NO_MORE_VECTORS = 2,   // the vector source is exhausted
  SIM_STOP_TIME_BREAKPNT = 3,     // user time breakpoint
  SIM_STOP_INTERRUPT = 4,         // interrupt menu b; stable-conflict break
  SIM_STOP_VECTOR_BREAKPNT = 5,   // user vector breakpoint
  SIM_STOP_NO_VECTORS = 6,        // the vector input found no vectors
  SIM_STOP_DELTA_LIMIT = 7,       // delta limit exceeded
  SIM_STOP_NOT_STABLE = 8,        // reserved
  SIM_STOP_TO_UNKNOWN = 9,        // break_unknown
  SIM_STOP_TIME_OVERFLOW = 10,    // a time beyond 9e15 would be needed
  SIM_STOP_VECTOR_DONE = 11,      // the test generator's vector is complete
  SIM_STOP_BAD_VECTOR_TIME = 12,  // invalid vector time
};

extern int sim_stop_flag;            // the current stop reason; 0 while running
extern int vector_count;             // the current vector, 1 at the first run; 0 before
extern double cycle_start_time;      // start of the current vector cycle
extern long unstable_count;          // vectors that ended unsettled
extern int last_stim_vector_count;   // the vector number of the last stimulus

// Set by the interrupt key (only the signal handler stores into it; the
// loops poll it and open the menu through sim_run_links).
extern volatile std::sig_atomic_t sim_interrupt_trapped_flag;

// Breakpoints (stimulus/sim_breakpnt.h): the earliest pending breakpoint
// time (9e15 none) and the break_unknown mode (0 off, 1 reg, 2 all, 3 c).
extern double next_breakpnt_timestep;
extern int break_on_to_unknown;

// The visible-fault monitor (set by the monitor_faults command): a vector of
// nets or buses, or null; report 1 totals only, 2 also per gate or bus.
extern sim_vec* monitor_visible_faults_vec;
extern int monitor_visible_faults_report;

// Serial scan-in (stimulus/sim_serial_scan.h): the reformatting state.
struct sim_serialize_state {
  uint32_t on = 0;          // reformatting switched on
  uint32_t check = 0;       // check the loaded values after each sequence
  uint32_t setup_done = 0;  // the one-time set-up ran (and did not fail)
  int32_t current_row = 0;  // the serial vector being applied; last_row + 1 when idle
  int32_t last_row = 0;
  int32_t column_count = 0;
  int32_t row_width = 0;                // columns per row (B)
  std::vector<uint8_t> buffer;          // rows of row_width logic states (23 = no value)
  std::vector<int32_t> column_nets;     // net of each column, 0 free
};
extern sim_serialize_state sim_serialize;
// 1 while the current vector is a shift vector of a sequence.
int sim_is_serial_scan_in_vector();

// Toggle counting (testmode/sim_toggle.h): on while the kernel counts; the
// totals: nets that toggled at all, toggles to 0 and to 1.
extern int toggle_count_option;
extern int64_t total_net_toggled;
extern int64_t total_toggle_count_zero;
extern int64_t total_toggle_count_one;

// The open value-change dump (testmode/sim_vcd.h), or null.
extern FILE* vcd_file;
