// Breakpoint execution: the per-vector work of a run (see sim_run.h).
#include <cmath>
#include <cstdio>
#include <vector>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_cmd_table.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_kernel_checks.h"
#include "sim/kernel/sim_program_hooks.h"
#include "sim/kernel/sim_ram_gate.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_links.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_bvc_input.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_stimulus_settings.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vec_reader.h"
#include "sim/stimulus/sim_vec_source.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_unknowns.h"
#include "sim/testmode/sim_wgl.h"

// Runs whatever is due at the current time step, in a fixed order: internal breakpoints, strobes,
// the end of the vector cycle, new input and finally user breakpoints with their when bodies.
// Closing a cycle settles its counts and output files before the vector number moves on. A stop is
// passed to the caller through sim_stop_flag, together with the number of the user breakpoint that
// caused it. The helpers return false when the rest of the step must be skipped.
int sim_stop_breakpnt_number = 0;

namespace {

// Set when a when body ran the run command: the run goes on.
int sim_breakpnt_continue_flag = 0;

// Times are compared for equality, so a breakpoint whose time has already gone by does not fire
// late.
bool due(const sim_breakpnt* bp) {
  if (bp->done) return false;
  if (bp->kind == SIM_BREAK_VECTOR) return bp->vector == vector_count;
  return bp->time == wheel_timestep;
}

// Compares addresses without reading through bp, so it can be asked about a breakpoint that has
// been deleted.
bool in_list(const sim_breakpnt* bp) {
  for (const sim_breakpnt* p = sim_breakpnt_list; p != nullptr; p = p->next)
    if (p == bp) return true;
  return false;
}

// The settling time stored as an int: times up to 9e15 are clamped.
int clamp_to_int(double t) {
  // Converting a double beyond the int range is undefined in C++, so 9e15 has to become 2147483647
  // before the cast.
  if (t >= 2147483647.0) return 2147483647;
  if (t <= 0) return 0;
  return static_cast<int>(t);
}

// The C-state check of a vector boundary.
void check_stable_conflicts() {
  int total = 0;
  int number = 0;
  if (stable_conflict_option == 1) {
    int ports = 0;
    total = sim_count_conflict_nets(&ports, 1);
    // Option 1 cares about bidirectional ports: conflicts on other nets are not reported unless a
    // port has one too.
    if (ports == 0) return;
    sim_xpt_err(0, 21007, "Vector %d created %d conflicts on bidirectional ports,\nand %d total conflict states.",
                vector_count, ports, total);
    sim_print_unknowns(8, 2);
    number = 21008;
  } else {
    total = sim_count_conflict_nets(nullptr, 0);
    if (total == 0) return;
    sim_xpt_err(0, 21009, "Vector %d created %d conflict states.", vector_count, total);
    sim_print_unknowns(2, 2);
    number = 21010;
  }
  if (stable_conflict_report == 2)
    sim_xpt_err(4, number, "This vector created C states, and the 'stable_conflict'\ncommand report option is 'abort'.");
  else if (stable_conflict_report == 1 && sim_stop_flag == SIM_STOP_NONE)
    sim_stop_flag = SIM_STOP_INTERRUPT;
}

// The end of a vector cycle (the cycle breakpoint fired). Returns false
// when the call must end here.
bool end_vector_cycle() {
  const double period = sim_timepl_ptr != nullptr ? sim_timepl_ptr->period : 0;
  // Keeps the longest settling time of the vectors so far, as the shortest clock cycle the circuit
  // needs.
  if (cycle_stable_time - cycle_start_time > min_clock_cycle_needed && !trial_lsimg)
    min_clock_cycle_needed = clamp_to_int(cycle_stable_time - cycle_start_time);
  // Events still outstanding at the cycle end mean the circuit did not settle. The whole period is
  // then recorded as needed, and set_to_x(0) is called before the strobes below.
  if (events_created != events_deleted) {
    min_clock_cycle_needed = clamp_to_int(period);
    set_to_x(0);
  } else if (fault_sim_flag && fault_lists_created != fault_lists_deleted) {
    set_to_x(0);
  }
  if (dfta_flag) sim_program_hooks().dft_collect_data(0);
  sim_strobe_iddq_faults();
  sim_strobe_togs_faults();
  // The vector's strobes are done: the faults that passed a limit go now.
  if (fault_sim_flag) sim_apply_limit_drops();
  sim_print_visible_faults();
  if (unstable_flag && !trial_lsimg) ++unstable_count;
  // The vecbase counters hold the totals of the previous cycle end, so the difference belongs to
  // this vector: a total of 12 over a base of 9 reports 3. They are brought up to date only after
  // both messages.
  if (sim_strobe_compare_option && sim_strobe_compare_report == 1 &&
      sim_num_strobe_compare_mismatch > sim_num_vecbase_compare_mismatch)
    sim_xpt_err(0, 21012, "Vector %d created %d compare_outputs mismatches.", vector_count,
                static_cast<int>(sim_num_strobe_compare_mismatch - sim_num_vecbase_compare_mismatch));
  const int ram_writes = static_cast<int>(sim_num_ram_write_messages);
  if (kyp_env.debug_level < 5 && ram_writes > sim_num_vecbase_ram_write_messages)
    sim_xpt_err(0, 21012, "Vector %d created %d ram writes during scan reformatting.", vector_count,
                ram_writes - sim_num_vecbase_ram_write_messages);
  sim_num_vecbase_compare_mismatch = sim_num_strobe_compare_mismatch;
  sim_num_vecbase_ram_write_messages = ram_writes;
  if (!output_all_changes) sim_control_links.print_spt_file(cycle_stable_time);
  output_change = 0;
  sim_control_links.print_tvc_file();
  sim_print_wgl_file();
  sim_print_qvtl_file();
  sim_control_links.print_stt_file(0);
  sim_print_ttt_file(0);
  sim_validate_serial_scan_in();
  if (oscillation_flag)
    for (int n = 1; n <= element_count; ++n) el_supp_array[n].osc_count = 0;
  if (stable_conflict_option && !trial_lsimg) check_stable_conflicts();
  same_stimulus_flag = 0;
  if (!atpg_flag) unstable_flag = 0;
  sim_unset_iddq_set_net_num();
  // The next vector cycle.
  if (no_more_stimulus_flag) {
    // BVC input is excluded here because its breakpoints may still hold work while the event queue
    // is empty; such a run ends through the idle count further down.
    const bool quiet = events_created == events_deleted && evaluation_list == nullptr && !bvc_file_flag;
    if (quiet && !sim_is_serial_scan_in_vector() && sim_stop_flag == SIM_STOP_NONE)
      sim_stop_flag = SIM_STOP_NO_MORE_VECTORS;
  }
  // Tested before the vector number moves, so vector_count still names the vector just finished.
  if (wheel_timestep + period > SIM_MAX_TIME) {
    sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
    return false;
  }
  cycle_start_time = wheel_timestep;
  cycle_stable_time = wheel_timestep;
  ++vector_count;
  KYP_RUN_CHECK(sim_check_kernel_at_boundary());
  // Under ATPG a run covers one vector and then returns to its caller.
  if (atpg_flag) {
    sim_stop_flag = SIM_STOP_VECTOR_DONE;
    return false;
  }
  // Ends a run whose stimulus is over but which never became quiet. With the last stimulus at
  // vector 20, it stops at vector 31. BVC repeat blocks move last_stim_vector_count on and so keep
  // the run alive.
  if (no_more_stimulus_flag && last_stim_vector_count < vector_count && vector_count - last_stim_vector_count > 10 &&
      sim_stop_flag == SIM_STOP_NONE)
    sim_stop_flag = SIM_STOP_NO_MORE_VECTORS;
  if (vcd_file_flag) sim_setup_timepl_for_vector(0);
  else if (!bvc_file_flag) sim_setup_timepl_for_vector(1);
  return true;
}

// Runs the when body of a fired user breakpoint. Returns false when a line
// set a stop reason (the call ends at once).
bool run_when_body(sim_breakpnt* bp) {
  sim_interrupt_trapped_flag = 0;
  sim_ex_breakpnt_commands = 1;
  cmd_line* body = bp->when_body;
  bool stopped = false;
  if (body != nullptr) {
    sim_cmd_body_run_begin(body);
    for (const cmd_line* line = body; line != nullptr; line = line->next) {
      // Cleared before each line, so that a set flag afterwards comes from that line.
      continue_cmd_executed = 0;
      sim_control_links.execute_command(line->text);
      if (sim_stop_flag) {
        // Leaves the loop rather than the function, so that the run-end call and the flag resets
        // below still happen.
        stopped = true;
        break;
      }
      if (continue_cmd_executed) {
        continue_cmd_executed = 0;
        sim_breakpnt_continue_flag = 1;
      }
    }
    sim_cmd_body_run_end(body);
  } else {
    // With no body, a stop reason set earlier in this step still counts, and the caller then does
    // not overwrite it with the breakpoint's own reason.
    stopped = sim_stop_flag != SIM_STOP_NONE;
  }
  sim_ex_breakpnt_commands = 0;
  sim_interrupt_trapped_flag = 0;
  return !stopped;
}

}  // namespace

void sim_execute_breakpnt() {
  sim_stop_breakpnt_number = 0;
  // Indexed by breakpoint kind, so the kinds recorded here must stay below 9.
  bool fired[9] = {};
  // Internal breakpoints, in list order.
  for (sim_breakpnt* bp = sim_breakpnt_list; bp != nullptr; bp = bp->next) {
    if (!due(bp)) continue;
    switch (bp->kind) {
      case SIM_BREAK_BVC_EVENT:
        sim_execute_bvc_event(bp->bvc_event);
        // Only marked here and deleted after the loop, because removing entries would disturb the
        // list being walked.
        bp->done = 1;
        fired[SIM_BREAK_BVC_EVENT] = true;
        break;
      case SIM_BREAK_BVC_REPEAT:
        sim_execute_bvc_repeat(bp);
        break;
      case SIM_BREAK_STROBE:
      case SIM_BREAK_CYCLE:
      case SIM_BREAK_INPUT:
        sim_advance_breakpnt(bp);
        fired[bp->kind] = true;
        break;
      default:
        break;
    }
  }
  if (fired[SIM_BREAK_BVC_EVENT]) sim_delete_bvc_breakpnts();
  // Strobes come before the cycle end, which reports and prints their results, and before new
  // input can change the nets.
  if (fired[SIM_BREAK_STROBE]) sim_strobe_timepl(1);
  sim_update_next_breakpnt();
  if (fired[SIM_BREAK_CYCLE] && !end_vector_cycle()) return;
  if (atpg_flag) return;
  // Follows the cycle end, so the new stimulus is counted under the new vector number.
  if (fired[SIM_BREAK_INPUT]) sim_get_next_vector();
  // A user breakpoint due while the slot still holds events waits for them.
  const int idx = static_cast<int>(static_cast<int64_t>(wheel_timestep) % SIM_TIME_WHEEL_SIZE);
  if (time_wheel[idx].good != nullptr) {
    for (const sim_breakpnt* bp = sim_breakpnt_list; bp != nullptr; bp = bp->next) {
      if ((bp->kind == SIM_BREAK_TIME || bp->kind == SIM_BREAK_VECTOR) && due(bp)) {
        // Brings the run back to this same time step once more events are processed. The internal
        // breakpoints have been advanced or finished by then and do not fire again.
        next_breakpnt_timestep = wheel_timestep;
        return;
      }
    }
  }
  // User breakpoints, in list order.
  sim_breakpnt_continue_flag = 0;
  int reason = SIM_STOP_NONE;
  int number = 0;
  // A when body may delete breakpoints: walk a snapshot and skip the ones
  // that left the list.
  std::vector<sim_breakpnt*> user;
  for (sim_breakpnt* bp = sim_breakpnt_list; bp != nullptr; bp = bp->next)
    if ((bp->kind == SIM_BREAK_TIME || bp->kind == SIM_BREAK_VECTOR) && due(bp)) user.push_back(bp);
  for (sim_breakpnt* bp : user) {
    // The body of an earlier breakpoint may have deleted this one or changed it, so both
    // conditions are tested again. in_list must come first, since due() reads the object.
    if (!in_list(bp) || !due(bp)) continue;
    // Advanced before its body runs, because the body may delete this breakpoint and bp must not
    // be touched by the advance afterwards.
    sim_advance_breakpnt(bp);
    if (!run_when_body(bp)) {
      sim_update_next_breakpnt();
      return;
    }
    // When several breakpoints fire together, the first in list order gives the stop reason and
    // number; the bodies of the others still run.
    if (reason == SIM_STOP_NONE) {
      number = static_cast<int>(bp->number);
      if (bp->kind == SIM_BREAK_VECTOR) reason = SIM_STOP_VECTOR_BREAKPNT;
      else reason = bp->number == 0 ? SIM_STOP_RUN_TIME : SIM_STOP_TIME_BREAKPNT;
    }
  }
  sim_update_next_breakpnt();
  // One run command in any of the bodies cancels the stop for all breakpoints of this time step.
  if (reason != SIM_STOP_NONE && !sim_breakpnt_continue_flag) {
    sim_stop_flag = reason;
    sim_stop_breakpnt_number = number;
  }
}
