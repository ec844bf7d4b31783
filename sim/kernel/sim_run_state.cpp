// The run state the kernel shares with the run control (see sim_run_state.h).
#include "sim/kernel/sim_run_state.h"

#include "sim/kernel/sim_wheel.h"

int sim_stop_flag = SIM_STOP_NONE;
int vector_count = 0;
double cycle_start_time = 0;
long unstable_count = 0;
int last_stim_vector_count = 0;
volatile std::sig_atomic_t sim_interrupt_trapped_flag = 0;
// Starts at the largest time, so the run loop's comparisons with wheel_timestep need no separate
// case for no breakpoint.
double next_breakpnt_timestep = SIM_MAX_TIME;
int break_on_to_unknown = 0;
sim_vec* monitor_visible_faults_vec = nullptr;
int monitor_visible_faults_report = 0;
sim_serialize_state sim_serialize;
int toggle_count_option = 0;
int64_t total_net_toggled = 0;
int64_t total_toggle_count_zero = 0;
int64_t total_toggle_count_one = 0;
FILE* vcd_file = nullptr;

// With last_row 5, rows up to 5 give 1 and the idle row 6 gives 0. The last_row > 0 test keeps the
// initial state, row 0 of 0, from counting once on is set.
int sim_is_serial_scan_in_vector() {
  const auto& s = sim_serialize;
  return s.on && s.current_row <= s.last_row && s.last_row > 0 ? 1 : 0;
}
