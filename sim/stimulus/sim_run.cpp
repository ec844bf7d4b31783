// The good-machine run loop, the per-run preparation and the stop reports
// (see sim_run.h).
#include "sim/stimulus/sim_run.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam.h"
#include "lib/xpt/xpt_util.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_fault_marking.h"
#include "sim/kernel/sim_kernel_checks.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_run_links.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_links.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_scan_validate.h"
#include "sim/stimulus/sim_serial_scan.h"
#include "sim/stimulus/sim_stimulus_settings.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_timepl_define.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_wgl.h"

// Drives the good-machine simulation from one stop to the next. run_sim first has
// sim_set_each_run_env open the outputs and set the cycle breakpoint, then alternates between
// applying the events of the current wheel slot and evaluating the list they leave. Time moves
// through advance_time only when both are empty and the breakpoints due now have run. A non-zero
// sim_stop_flag ends the loop, whoever sets it, and print_stop_message turns its value into text.
// This flag stays 0 until a preparation has passed its checks, and separates first-run setup from
// later runs, which go on writing to the files already open.
int sim_run_started = 0;
int min_clock_cycle_needed = 0;
int sim_ex_breakpnt_commands = 0;
uint64_t sim_num_vecbase_compare_mismatch = 0;
int sim_num_vecbase_ram_write_messages = 0;

namespace {

// The fraction is dropped before the modulo, so times 7 and 7.5 share a slot.
inline int slot_of(double t) { return static_cast<int>(static_cast<int64_t>(t) % SIM_TIME_WHEEL_SIZE); }

// timestep is derived from wheel_timestep and has to be refreshed after a move in time; a wheel
// time of 20 with ps_precision 100 gives 2000.
inline void set_timestep() { timestep = wheel_timestep * static_cast<double>(ps_precision); }


// A missing name and the word "null" both mean that the output is not wanted.
bool is_null_name(const char* name) { return name == nullptr || xpt_strcaseeq(name, "null"); }

// Opens one per-run output for writing; on failure the warning and the name
// becomes "null".
FILE* open_run_output(char** name, int number) {
  // Renaming a refused output to "null" makes the is_null_name tests skip it in later runs, so it
  // is not tried again each time.
  if (sim_output_refused(*name, 2)) {
    *name = strsave("null");
    return nullptr;
  }
  FILE* f = std::fopen(*name, "w");
  if (f == nullptr) {
    // The message has to come before the renaming, as it prints the name that failed.
    sim_xpt_err(2, number, "Cannot open file %s for %s access.", *name, "w");
    *name = strsave("null");
  }
  return f;
}

// Time advance with an empty evaluation list: a jump when nothing is
// pending, otherwise slot by slot up to the next event or breakpoint.
// Returns the slot of the new time.
int advance_time(int idx) {
  delta_count = 0;
  // Equal counts mean that no event is pending in the wheel, so stepping through empty slots would
  // be wasted work. The jump goes to the next breakpoint or to the head of the macro queue,
  // whichever is earlier.
  if (events_created == events_deleted) {
    double t = next_breakpnt_timestep;
    if (macro_tq_hd != nullptr && macro_tq_hd->time < t) t = macro_tq_hd->time;
    if (t >= SIM_MAX_TIME) {
      // Nothing is pending and no breakpoint is left: the end of time.
      sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
      return idx;
    }
    wheel_timestep = t;
    // After a jump, a queue head less than one wheel turn ahead calls for update_tq; an event
    // further off would share a slot with an earlier time.
    if (macro_tq_hd != nullptr && macro_tq_hd->time < std::floor(wheel_timestep) + SIM_TIME_WHEEL_SIZE) update_tq();
    set_timestep();
    return slot_of(wheel_timestep);
  }
  if (time_wheel[idx].good != nullptr) return idx;  // a breakpoint has just scheduled them
  KYP_RUN_CHECK(sim_check_slot_left(idx));
  // The time is raised before the slot is tested, so the current slot, known to be empty, is left
  // at least once.
  do {
    wheel_timestep += 1;
    if (++idx == SIM_TIME_WHEEL_SIZE) {
      idx = 0;
      // Each wrap to slot 0 opens a new turn of the wheel, and the macro queue is checked against
      // that turn.
      if (macro_tq_hd != nullptr && macro_tq_hd->time < wheel_timestep + SIM_TIME_WHEEL_SIZE) update_tq();
    }
  } while (time_wheel[idx].good == nullptr && wheel_timestep < next_breakpnt_timestep);
  if (wheel_timestep > next_breakpnt_timestep) {
    // A breakpoint between whole times: stop on it.
    wheel_timestep = next_breakpnt_timestep;
    // With a breakpoint at 7.5, stepping from 7 reaches 8 and overshoots; time goes back to 7.5
    // and the slot to 7.
    idx = slot_of(wheel_timestep);
  }
  set_timestep();
  return idx;
}

}  // namespace

// Equal text counts as the same file even if nothing exists there yet. Otherwise device and inode
// decide, and stat follows links, so "./x.vec" and a link to x.vec match. A path that stat cannot
// read counts as different.
int sim_same_file(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return 0;
  if (std::strcmp(a, b) == 0) return 1;
  struct stat sa {}, sb {};
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

void run_sim() {
  sim_interrupt_trapped_flag = 0;
  sim_set_each_run_env();
  // A flag still set after the preparation, whether raised by it or left from before, ends the run
  // before an event is applied.
  if (sim_stop_flag) return;
  int idx = slot_of(wheel_timestep);
  event_link* chain = time_wheel[idx].good;
  // The chain is detached before it is applied, so that events scheduled at the same time
  // meanwhile start a new chain, which becomes the next delta.
  time_wheel[idx].good = nullptr;
  if (chain != nullptr) ++delta_count;
  do {
    if (chain != nullptr) {
      sim_apply_chain(chain);
      chain = nullptr;
    } else if (evaluation_list == nullptr) {
      if (time_wheel[idx].good != nullptr) {
        // Events the last delta scheduled at the same time.
        ++delta_count;
        // A max_delta of 0 turns the limit off. With a limit of 100, the 101st delta at one time
        // calls set_to_x; the run stops only if events remain in the slot after that, and
        // otherwise goes on with the evaluation below.
        if (max_delta != 0 && delta_count > max_delta) {
          set_to_x(1);
          if (time_wheel[idx].good != nullptr) {
            sim_stop_flag = SIM_STOP_DELTA_LIMIT;
            return;
          }
        } else {
          chain = time_wheel[idx].good;
          time_wheel[idx].good = nullptr;
          // In a do-while loop, continue goes to the condition, so the stop flag is tested before
          // the chain is applied.
          continue;
        }
      } else {
        bool advance = true;
        // Breakpoints run only here, with the slot and the evaluation list both empty, and so see
        // the settled values of this time.
        if (wheel_timestep == next_breakpnt_timestep) {
          // Several breakpoints can fall on the same time. They run one after another until the
          // next one lies elsewhere, one stops the run, or new events appear in the slot.
          for (;;) {
            sim_execute_breakpnt();
            if (sim_stop_flag) return;
            if (next_breakpnt_timestep != wheel_timestep) break;
            if (time_wheel[idx].good != nullptr) {
              // The new vector's events: the next pass at the same time.
              delta_count = 0;
              advance = events_created == events_deleted;
              // Time does not pass through advance_time in this case, so timestep is refreshed
              // here.
              if (!advance) set_timestep();
              break;
            }
          }
        }
        // Events that the last breakpoint put in the present slot are not skipped: with events
        // pending, advance_time returns the same slot when it is occupied.
        if (advance) idx = advance_time(idx);
        KYP_RUN_CHECK(sim_check_slot_reached(idx));
        continue;
      }
    }
    sim_evaluate_list();
    if (output_change && output_all_changes) sim_control_links.print_spt_file(wheel_timestep);
    // The mark is cleared even when nothing was printed, so a change is not carried over to a
    // later time.
    output_change = 0;
    sim_poll_interrupt();
  } while (sim_stop_flag == SIM_STOP_NONE);
  KYP_RUN_CHECK(sim_check_kernel_at_boundary());
}

// Runs the remaining deltas of the present time without moving time, executing breakpoints or
// polling for an interrupt. On return the slot and the evaluation list are empty, unless the delta
// limit set the stop flag.
void sim_settle_time_slot() {
  const int idx = slot_of(wheel_timestep);
  delta_count = 0;
  while (time_wheel[idx].good != nullptr || evaluation_list != nullptr) {
    ++delta_count;
    if (max_delta != 0 && delta_count > max_delta) {
      set_to_x(1);
      if (time_wheel[idx].good != nullptr) {
        sim_stop_flag = SIM_STOP_DELTA_LIMIT;
        return;
      }
    }
    event_link* chain = time_wheel[idx].good;
    time_wheel[idx].good = nullptr;
    // The chain may be null here, when only the evaluation list was left to work through.
    if (chain != nullptr) sim_apply_chain(chain);
    sim_evaluate_list();
  }
}

// exit_simulation calls this before it flushes and commits the pair, for a generator run that ends
// without having opened its pattern file. It does nothing outside the generator, when the file is
// open or a pair is pending, or when no output is wanted.
void sim_open_unwritten_tvc_pair() {
  if (!atpg_flag || tvc_file != nullptr || sim_control_links.tvc_pair_pending() || is_null_name(tvc_file_name)) return;
  if (sim_output_refused(tvc_file_name, 2)) return;
  tvc_file = sim_control_links.open_tvc_pair(tvc_file_name);
  if (tvc_file != nullptr) sim_control_links.pr_names_to_file(tvc_file, testvec_vec, 4, 0);
}

// Can be called before each run: an output is opened only while its file pointer is null, so later
// runs add to the same file and its header is written once. It may leave sim_stop_flag set, which
// the caller has to test.
void sim_set_each_run_env() {
  // 1. The vector output file.
  if (tvc_file == nullptr) {
    // With sim_serialize on, a vector file is written even if none was named, under a name built
    // from out_modelname.
    if (sim_serialize.on && is_null_name(tvc_file_name))
      tvc_file_name = strsave(kyp_sysfile(out_modelname, "out.vec").c_str());
    if (!is_null_name(tvc_file_name)) {
      // The output must never truncate the vector file being read: the same
      // text, or another spelling of the same file ("./x.vec", a link).
      if (!atpg_flag && vector_file_name != nullptr && sim_same_file(vector_file_name, tvc_file_name))
        sim_xpt_err(4, 21000, "Cannot open output TVC file %s because it is\nthe same as input VEC file %s.",
                    tvc_file_name, vector_file_name);
      if (!atpg_flag) {
        tvc_file = open_run_output(&tvc_file_name, 21001);
      } else if (!sim_output_refused(tvc_file_name, 2)) {
        // The generator's patterns go in place with its fault list.
        tvc_file = sim_control_links.open_tvc_pair(tvc_file_name);
        // open_tvc_pair does not go through open_run_output, so the warning and the change to
        // "null" are repeated here.
        if (tvc_file == nullptr) {
          sim_xpt_err(2, 21001, "Cannot open file %s for %s access.", tvc_file_name, "w");
          tvc_file_name = strsave("null");
        }
      } else {
        tvc_file_name = strsave("null");
      }
      if (tvc_file != nullptr) sim_control_links.pr_names_to_file(tvc_file, testvec_vec, 4, 0);
    }
  }
  // 2. Pattern files and the value-change dump.
  if (wgl_file == nullptr && !is_null_name(wgl_file_name)) {
    wgl_file = open_run_output(&wgl_file_name, 21002);
    if (wgl_file != nullptr) sim_print_wgl_header();
  }
  if (qvtl_file == nullptr && !is_null_name(qvtl_file_name)) {
    qvtl_file = open_run_output(&qvtl_file_name, 21003);
    if (qvtl_file != nullptr) sim_print_qvtl_header();
  }
  if (vcd_file == nullptr && !is_null_name(vcd_file_name)) {
    vcd_file = open_run_output(&vcd_file_name, 21004);
    if (vcd_file != nullptr) sim_print_vcd_header();
  }
  // 3. The detected-fault list.
  if (fault_sim_flag && dct_file == nullptr && !is_null_name(dct_file_name)) {
    dct_file = open_run_output(&dct_file_name, 21006);
    if (dct_file != nullptr) {
      std::fprintf(dct_file, "-- Detected fault list for model %s\n", out_modelname != nullptr ? out_modelname : "");
      std::fprintf(dct_file, "\n");
      if (atg_target_validation_flag) std::fprintf(dct_file, "-- Contains atg/vozo target validation\n\n");
    }
  }
  // 4. The hierarchy names are not needed while simulating.
  if (kyp_env.nam_loaded) xpt_free_nam_data();
  // 5. First-run counters.
  if (!sim_run_started) {
    // These are reset only before the first run, so vector numbers, which start at 1, continue
    // across a stop and a resume.
    cycle_start_time = 0;
    cycle_stable_time = 0;
    vector_count = 1;
    delta_count = 0;
  }
  // 6-7. IDDQ and toggle-select strobing.
  if (iddq_flag && !iddq_struct.set_up) {
    sim_setup_iddq_faults();
    // The setup reports failure only by leaving set_up clear; the strobe options are then dropped
    // and the run goes on without them.
    if (!iddq_struct.set_up) {
      sim_xpt_err(0, 21011, "IDDQ strobe options are disabled.");
      sim_clear_iddq_strobe_options();
    }
  }
  // Any one of the three settings asks for the toggle setup, which is done once.
  if ((toggle_count_option || toggle_strobe_set_option || togs_struct.strobe_limit != 0) && !togs_struct.is_set_up) {
    sim_setup_togs_faults();
    if (!togs_struct.is_set_up) {
      sim_xpt_err(0, 21013, "Toggle select options are disabled.");
      sim_clear_togs_strobe_options();
    }
  }
  // 8. The input ended, but the circuit is still active: go on.
  if (sim_stop_flag == SIM_STOP_NO_MORE_VECTORS && (events_created != events_deleted || evaluation_list != nullptr))
    sim_stop_flag = SIM_STOP_NONE;
  // 9. Input columns without a timeplate channel.
  sim_verify_in_vec_entries(0);
  // Returning here leaves sim_run_started as it was, so a first run stopped by this check repeats
  // its first-run steps next time.
  if (sim_stop_flag) return;
  // 10-11. The print file.
  if (print_vec_change_flag) {
    // On a resumed run this forces a line with the present values under the new header, provided
    // that output_all_changes is on.
    if (sim_run_started) output_change = 1;
    sim_control_links.print_spt_header();
    print_vec_change_flag = 0;
  } else if (!sim_run_started || (!atpg_flag && spt_file == sim_stdout)) {
    // When the print file is the command output, other text may have come between two runs, so the
    // header is repeated for each run outside the generator.
    sim_control_links.print_spt_header();
  }
  if (output_change && output_all_changes) sim_control_links.print_spt_file(wheel_timestep);
  output_change = 0;
  sim_run_started = 1;
  if (fault_sim_flag && ignore_strg_detect) tester_detects_z = 0;
  // 12. The cycle breakpoint of the current period.
  sim_delete_breakpnt(sim_locate_breakpnt(0, SIM_BREAK_CYCLE));
  if (sim_timepl_ptr != nullptr) {
    const double period = sim_timepl_ptr->period;
    // Gives the first multiple of the period after the present time. With a period of 100, time
    // 250 gives 250 - 50 + 100 = 300, and time 300 gives 400, not 300 again. The period must be
    // above zero.
    const double t = wheel_timestep - std::fmod(wheel_timestep, period) + period;
    // No breakpoint is added past the end of time; the flag makes run_sim return at once instead.
    if (t > SIM_MAX_TIME) sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
    else sim_add_user_breakpnt(0, period, t, 0, SIM_BREAK_CYCLE);
  }
}

// Reads sim_stop_flag without clearing it. No stop, a finished vector and an unlisted value return
// early, so they also skip the closing line with the vector number.
void print_stop_message() {
  const double t = wheel_timestep;
  switch (sim_stop_flag) {
    case SIM_STOP_NONE:
    case SIM_STOP_VECTOR_DONE:
      return;
    case SIM_STOP_RUN_TIME:
      sim_print_alog("\nSimulation stopping at time %6.0f because of run command time breakpoint.\n", t);
      break;
    case SIM_STOP_NO_MORE_VECTORS:
      sim_print_alog("\nSimulation stopping at time %6.0f because of no more input vectors.\n", t);
      break;
    case SIM_STOP_TIME_BREAKPNT:
      sim_print_alog("\nSimulation stopping at time %6.0f because of time breakpoint (# %d).\n", t,
                     sim_stop_breakpnt_number);
      break;
    case SIM_STOP_INTERRUPT:
      sim_print_alog("\nSimulation stopping at time %6.0f because of user interrupt.\n", t);
      break;
    case SIM_STOP_VECTOR_BREAKPNT:
      sim_print_alog("\nSimulation stopping at time %6.0f because of vector breakpoint (# %d).\n", t,
                     sim_stop_breakpnt_number);
      break;
    case SIM_STOP_NO_VECTORS:
      sim_print_alog("\nSimulation stopping at time %6.0f because of no vectors.\n", t);
      break;
    case SIM_STOP_DELTA_LIMIT:
      sim_print_alog("\nSimulation stopping at time %6.0f because delta limit %d was exceeded.\n", t, max_delta);
      break;
    case SIM_STOP_NOT_STABLE:
      sim_print_alog(
          "\nSimulation stopping at time %6.0f because circuit did not stabilize by the end of the clock cycle.\n", t);
      break;
    case SIM_STOP_TO_UNKNOWN:
      sim_print_alog("\nSimulation stopping at time %6.0f because of non-X to X net event(s).\n", t);
      break;
    case SIM_STOP_TIME_OVERFLOW:
      sim_print_alog("\nSimulation stopping at time %6.0f because of time overflow.\n", t);
      break;
    case SIM_STOP_BAD_VECTOR_TIME:
      sim_print_alog("\nSimulation stopping at time %6.0f because of invalid vector time.\n", t);
      break;
    default:
      return;
  }
  sim_print_alog("Simulation stopping during vector %d.\n", vector_count);
}

// Adds up the visible faults of the entries in monitor_visible_faults_vec. A report setting of 2
// adds a line for each entry that has some; the total is printed with other settings too, but not
// when it is zero.
void sim_print_visible_faults() {
  if (monitor_visible_faults_vec == nullptr) return;
  int total = 0;
  for (const sim_vec_entry* e = monitor_visible_faults_vec->first; e != nullptr; e = e->next) {
    if (e->kind == 1) {
      const int n = sim_get_bus_num_visible_faults(e->bus, 0);
      if (n != 0 && monitor_visible_faults_report == 2)
        std::fprintf(sim_stdout, "%4d faults visible in bus   '%s' on vector %d\n", n, e->bus->name, vector_count);
      total += n;
    } else if (e->net != nullptr) {
      // Faults of a single net are counted at the element that drives it, so a net without a
      // driver adds nothing.
      const int el = sim_get_net_driver_el_num(static_cast<int>(e->net - net_array));
      if (el <= 0) continue;
      const int n = sim_get_el_num_visible_faults(el, 0, nullptr, 0);
      if (n > 0 && monitor_visible_faults_report == 2)
        std::fprintf(sim_stdout, "%4d faults visible at gate  '%s' on vector %d\n", n, sim_get_el_name(el),
                     vector_count);
      total += n;
    }
  }
  if (total != 0)
    std::fprintf(sim_stdout, "%4d total faults visible in '%s' on vector %d\n", total,
                 monitor_visible_faults_vec->name, vector_count);
}

// Fills the table of function pointers through which other code reaches the run loop and its
// helpers. It has to run before the first call through one of these pointers.
void sim_install_run_links() {
  sim_run_links.run_sim = run_sim;
  sim_run_links.print_stop_message = print_stop_message;
  sim_run_links.execute_breakpnt = sim_execute_breakpnt;
  sim_run_links.set_each_run_env = sim_set_each_run_env;
  sim_run_links.interrupt_handler = sim_interrupt_handler;
  sim_run_links.test_break_on_to_unknown = test_break_on_to_unknown;
  sim_run_links.validate_actual_chains = sim_validate_actual_chains;
  sim_run_links.load_scan_in_to_chain_cells = sim_load_scan_in_to_chain_cells;
  sim_run_links.display_timepl = sim_display_timepl;
  sim_run_links.print_vcd_event = sim_print_vcd_event;
}
