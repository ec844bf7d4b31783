// The breakpoint list and execution in process: the cases that no circuit
// run reaches in reasonable time (times near 9e15, settling times beyond
// the int range).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "sim/control/sim_messages.h"
#include "sim/kernel/sim_run_links.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/kernel/tests/kernel_model.h"
#include "sim/sim_control_settings.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_scan_validate.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_timepl_define.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/testmode/sim_vcd.h"

namespace {

void clear_breakpoints() {
  while (sim_breakpnt_list != nullptr) sim_delete_breakpnt(sim_breakpnt_list);
  sim_stop_flag = SIM_STOP_NONE;
}

// A repeating breakpoint whose next time would pass 9e15 becomes time 1
// and done, listed as already executed.
TEST(BreakpointList, RepeatPastTheEndOfTimeIsDone) {
  kernel_test::KernelModel m(1);
  clear_breakpoints();
  sim_breakpnt* bp = sim_add_user_breakpnt(1, 2e15, 8e15, 0, SIM_BREAK_TIME);
  ASSERT_NE(bp, nullptr);
  EXPECT_EQ(next_breakpnt_timestep, 8e15);
  sim_advance_breakpnt(bp);
  EXPECT_EQ(bp->time, 1);
  EXPECT_EQ(bp->done, 1u);
  sim_update_next_breakpnt();
  EXPECT_EQ(next_breakpnt_timestep, SIM_MAX_TIME);
  testing::internal::CaptureStdout();
  stop_cmd(nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Time        1   +2000000000000000  Already Executed\n"), std::string::npos) << out;
  clear_breakpoints();
}

// Vector breakpoints do not count for the next time, except one for vector
// 1 at time 0; past breakpoints do not count either.
TEST(BreakpointList, NextTimeRules) {
  kernel_test::KernelModel m(1);
  clear_breakpoints();
  const int saved = vector_count;
  vector_count = 0;
  sim_add_user_breakpnt(1, 0, 0, 1, SIM_BREAK_VECTOR);
  EXPECT_EQ(next_breakpnt_timestep, 0);
  const sim_breakpnt* seventh = sim_add_user_breakpnt(1, 0, 0, 7, SIM_BREAK_VECTOR);
  ASSERT_NE(seventh, nullptr);
  sim_add_user_breakpnt(0, 0, 50, 0, SIM_BREAK_STROBE);
  wheel_timestep = 10;
  sim_update_next_breakpnt();
  EXPECT_EQ(next_breakpnt_timestep, 50);
  wheel_timestep = 60;
  sim_update_next_breakpnt();
  EXPECT_EQ(next_breakpnt_timestep, SIM_MAX_TIME);
  // Numbers are never reused; number 0 names the first internal one.
  EXPECT_EQ(sim_locate_breakpnt(0, SIM_BREAK_TIME)->kind, SIM_BREAK_STROBE);
  // User numbers only grow over the process, so take the one given.
  EXPECT_EQ(sim_locate_breakpnt(static_cast<int>(seventh->number), SIM_BREAK_TIME)->vector, 7);
  wheel_timestep = 0;
  vector_count = saved;
  clear_breakpoints();
}

// The longest settling time is an int: a settling time beyond its range is
// clamped, not overflowed.
TEST(BreakpointExecution, SettlingTimeBeyondIntIsClamped) {
  kernel_test::KernelModel m(1);
  clear_breakpoints();
  timepl* saved_timepl = sim_timepl_ptr;
  sim_timepl_ptr = nullptr;
  min_clock_cycle_needed = 0;
  cycle_start_time = 0;
  cycle_stable_time = 5e9;
  sim_add_user_breakpnt(0, 0, 0, 0, SIM_BREAK_CYCLE);
  no_more_stimulus_flag = 1;
  sim_execute_breakpnt();
  EXPECT_EQ(min_clock_cycle_needed, INT_MAX);
  EXPECT_EQ(sim_stop_flag, SIM_STOP_NO_MORE_VECTORS);
  no_more_stimulus_flag = 0;
  min_clock_cycle_needed = 0;
  sim_timepl_ptr = saved_timepl;
  clear_breakpoints();
}

// The kernel and the pattern writers reach the run control only through
// sim_run_links: until a program's start-up installs the control's links,
// each entry is a neutral default, and a run would never execute a
// breakpoint. The control's links install every entry.
TEST(RunLinks, TheControlsLinksInstallTheRunControl) {
  const sim_run_link_table saved = sim_run_links;
  sim_run_links = sim_run_link_table{};
  sim_control_install_links();
  EXPECT_EQ(sim_run_links.run_sim, &run_sim);
  EXPECT_EQ(sim_run_links.print_stop_message, &print_stop_message);
  EXPECT_EQ(sim_run_links.execute_breakpnt, &sim_execute_breakpnt);
  EXPECT_EQ(sim_run_links.set_each_run_env, &sim_set_each_run_env);
  EXPECT_EQ(sim_run_links.interrupt_handler, &sim_interrupt_handler);
  EXPECT_EQ(sim_run_links.test_break_on_to_unknown, &test_break_on_to_unknown);
  EXPECT_EQ(sim_run_links.validate_actual_chains, &sim_validate_actual_chains);
  EXPECT_EQ(sim_run_links.load_scan_in_to_chain_cells, &sim_load_scan_in_to_chain_cells);
  EXPECT_EQ(sim_run_links.display_timepl, &sim_display_timepl);
  EXPECT_EQ(sim_run_links.print_vcd_event, &sim_print_vcd_event);
  sim_run_links = saved;
  sim_links_reset();
}

}  // namespace
