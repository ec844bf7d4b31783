// The vector-table driver of tests and benchmarks (see sim_vector_table.h).
#include "sim/stimulus/sim_vector_table.h"

#include <cmath>
#include <utility>

#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vec_reader.h"

// Drives a run from an in-memory table in place of a vector file. Installation resets the run
// state and requests the first vector; a later step applies the next line and schedules an input
// breakpoint one period on, until the lines run out. Strobes use a separate breakpoint at the
// period's end.
int sim_vector_table_active = 0;
std::function<void()> sim_vector_table_provider;

namespace {

sim_vector_table table;
size_t next_line = 0;
char table_timepl_name[] = "KYP_VECTOR_TABLE";
timepl table_timepl{table_timepl_name, 4000, 0, 4001, nullptr};

// Lower-case x and z are matched first; a character not found in logic_state_chr becomes LS_AX.
int state_of(char ch) {
  if (ch == 'x') return LS_AX;
  if (ch == 'z') return LS_FX;
  for (int i = 0; i < LOGIC_STATE_COUNT; ++i)
    if (logic_state_chr[i] == ch) return i;
  return LS_AX;
}

}  // namespace

void sim_install_vector_table(sim_vector_table t) {
  table = std::move(t);
  next_line = 0;
  sim_vector_table_active = 1;
  while (sim_breakpnt_list != nullptr) sim_delete_breakpnt(sim_breakpnt_list);
  sim_stop_flag = SIM_STOP_NONE;
  sim_run_started = 0;
  vector_count = 1;
  cycle_start_time = wheel_timestep;
  no_more_stimulus_flag = 0;
  last_stim_vector_count = 0;
  table_timepl.period = table.period;
  // Nets may still point at channels of the timeplate being replaced, and this one has none.
  if (sim_timepl_ptr != nullptr && sim_timepl_ptr != &table_timepl)
    for (int n = 1; n <= net_count; ++n) net_array[n].chan = nullptr;
  sim_timepl_ptr = &table_timepl;
  sim_next_timepl_ptr = nullptr;
  sim_setup_timepl_for_vector(1);
  if (table.lines.empty()) sim_stop_flag = SIM_STOP_NO_VECTORS;
  sim_get_next_vector();
}

void sim_vector_table_next() {
  same_stimulus_flag = 0;
  last_stim_vector_count = vector_count;
  if (!no_more_stimulus_flag && next_line < table.lines.size()) {
    const std::string& line = table.lines[next_line++];
    // A line shorter than the net list leaves the remaining nets untouched.
    for (size_t i = 0; i < table.nets.size() && i < line.size(); ++i) {
      const int net = table.nets[i];
      if (net > 0 && net <= net_count) assign_net(&net_array[net], state_of(line[i]), 0);
    }
  }
  sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_INPUT));
  // The flag rises together with the last line, so no input breakpoint follows it.
  if (next_line >= table.lines.size()) {
    no_more_stimulus_flag = 1;
    return;
  }
  const double period = sim_timepl_ptr != nullptr ? sim_timepl_ptr->period : table.period;
  // The next multiple of the period strictly after now: with period 100, time 250 gives 300 and
  // 300 gives 400.
  const double t = wheel_timestep - std::fmod(wheel_timestep, period) + period;
  if (t > SIM_MAX_TIME) {
    sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
    return;
  }
  sim_add_user_breakpnt(0, 0, t, 0, SIM_BREAK_INPUT);
}

void sim_vector_table_strobe(int perform) {
  if (sim_timepl_ptr == nullptr) return;
  if (perform && table.strobe) table.strobe(vector_count);
  // The table's one strobe lies at the end of the period.
  const double r = wheel_timestep - cycle_start_time;
  // One more than the period means no strobe is left: with period 100 the value is 100 before the
  // strobe and 101 after, and 101 schedules no breakpoint.
  sim_timepl_ptr->next_strobe = perform || r >= sim_timepl_ptr->period ? sim_timepl_ptr->period + 1
                                                                       : sim_timepl_ptr->period;
  sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_STROBE));
  if (sim_timepl_ptr->next_strobe <= sim_timepl_ptr->period) {
    const double t = cycle_start_time + sim_timepl_ptr->next_strobe;
    if (t > SIM_MAX_TIME) {
      sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
      return;
    }
    sim_add_user_breakpnt(0, 0, t, 0, SIM_BREAK_STROBE);
  }
}
