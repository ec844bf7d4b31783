// End of run, signals, the interrupt menu and query (see sim_interrupt.h).
#include "sim/stimulus/sim_interrupt.h"

#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_cmd_args.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_limits.h"
#include "sim/kernel/sim_program_hooks.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_links.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_file_names.h"
#include "sim/stimulus/sim_breakpnt.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_wgl.h"

namespace {

// Set once the end of run has begun: a program-error signal then ends the
// process at once instead of entering the fatal path again.
volatile std::sig_atomic_t shutting_down = 0;

// The longest menu line; a longer one is discarded whole.
constexpr size_t MENU_LINE_MAX = 4095;

enum class menu_kind { logic, fault, atg, dft };

menu_kind current_menu() {
  if (atpg_flag) return menu_kind::atg;
  if (dfta_flag) return menu_kind::dft;
  if (fault_sim_flag) return menu_kind::fault;
  return menu_kind::logic;
}

void show_menu(menu_kind kind) {
  static const char* const logic[] = {"s - print lsim statistics",
                                      "m - print memory allocation",
                                      "p - print iddq fault coverage",
                                      "b - set a lsim breakpoint at the current simulation time",
                                      "r - resume processing",
                                      "u - print version number",
                                      "v - print vector count and simulation time",
                                      "t - print cpu time used",
                                      "q - quit simulation",
                                      nullptr};
  static const char* const fault[] = {"s - print vozo statistics",
                                      "m - print memory allocation",
                                      "d - drop (suspend) 10 percent fault use",
                                      "p - print fault coverage",
                                      "b - set an vozo breakpoint at the current simulation time",
                                      "r - resume processing",
                                      "u - print version number",
                                      "v - print vector count and simulation time",
                                      "t - print cpu time used",
                                      "q - quit fault simulation",
                                      nullptr};
  static const char* const atg[] = {"s - print vozo statistics",
                                    "m - print memory allocation",
                                    "d - drop (suspend) 10 percent fault use",
                                    "p - print fault coverage",
                                    "r - resume processing",
                                    "t - print cpu time used",
                                    "u - print version number",
                                    "v - print vector count and simulation time",
                                    "q - quit test pattern generation",
                                    nullptr};
  static const char* const dft[] = {"b - set a breakpoint after the current vector",
                                    "m - print memory allocation",
                                    "d - drop (suspend) 10 percent fault use",
                                    "p - print fault coverage",
                                    "r - resume processing",
                                    "u - print version number",
                                    "v - print vector count",
                                    "q - quit VEZI",
                                    nullptr};
  const char* const* lines = kind == menu_kind::logic ? logic
                             : kind == menu_kind::fault ? fault
                             : kind == menu_kind::atg   ? atg
                                                        : dft;
  std::printf("\n    SELECT OPTION FROM MENU:\n");
  for (; *lines != nullptr; ++lines) std::printf("    %s\n", *lines);
  std::printf("\n    Please make selection from menu: ");
  std::fflush(stdout);
}

// Reads one menu line from standard input. False at end of input. A line
// longer than MENU_LINE_MAX characters is read to its end and discarded,
// so that its tail is never taken as the next choice.
bool read_menu_line(std::string& line) {
  line.clear();
  bool too_long = false;
  int c;
  bool any = false;
  while ((c = xpt_fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < MENU_LINE_MAX) line.push_back(static_cast<char>(c));
    else too_long = true;
  }
  if (!any) return false;
  if (too_long) line.clear();
  return true;
}

void unrecognized() { std::printf("\nUnrecognized response!\n"); }

void print_memory() {
  std::printf("Number of bytes allocated from heap = %-5lu\n", static_cast<unsigned long>(bytes_malloced));
  if (fault_sim_flag) {
    const unsigned long fos = static_cast<unsigned long>(sim_links.fault_total());
    const unsigned long fes = static_cast<unsigned long>(FE_count);
    const unsigned long active = static_cast<unsigned long>(active_FE_count);
    std::printf("Number of bytes allocated for FOs   = %-5lu (%lu)\n", fos * 64, fos);
    std::printf("Number of bytes allocated for FEs   = %-5lu (%lu)\n", fes * 40, fes);
    std::printf("Number of bytes active for FEs      = %-5lu (%lu)\n", active * 40, active);
  }
  if (sim_mem_limit_value != 0) std::printf("Number of mega bytes memory limit   = %-5lu\n", sim_mem_limit_value);
  else std::printf("Number of mega bytes memory limit   = no limit\n");
}

// One menu choice (the first character of the line's first token and the
// rest of the line).
void menu_choice(char choice, char* rest) {
  const bool atg = atpg_flag != 0;
  const bool dft = dfta_flag != 0;
  switch (choice) {
    case 'a': case 'A':
      sim_program_hooks().atg_interrupt_option(choice, rest);
      break;
    case 'b': case 'B':
      if (atg) {
        unrecognized();
      } else if (dft) {
        std::printf("Setting a breakpoint after vector %d.\n", vector_count);
        sim_add_user_breakpnt(0, 0, 0, vector_count + 1, SIM_BREAK_VECTOR);
        interactive_mode = 1;
      } else {
        std::printf("Setting a breakpoint at %6.0f\n", wheel_timestep);
        if (sim_stop_flag == SIM_STOP_NONE) sim_stop_flag = SIM_STOP_INTERRUPT;
        interactive_mode = 1;
      }
      break;
    case 'd': case 'D':
      if (fault_sim_flag) sim_links.process_fep_repartition(10, 1);
      break;
    case 'i': case 'I':
      if (atg) sim_program_hooks().atg_interrupt_option(choice, rest);
      else unrecognized();
      break;
    case 'm': case 'M':
      print_memory();
      break;
    case 'p': case 'P':
      if (togs_struct.is_set_up && togs_struct.selecting_set_up) sim_print_togs_stat(stdout, 1);
      if (iddq_struct.set_up) sim_print_iddq_stat(stdout, 0);
      if (fault_sim_flag) sim_control_links.print_fault_stat(stdout, 0);
      break;
    case 'q': case 'Q': case 'x': case 'X':
      if (atg) sim_program_hooks().atg_interrupt_option(choice, rest);
      else exit_simulation(0);
      break;
    case 's': case 'S':
      if (dft) unrecognized();
      else sim_control_links.print_stat(stdout);
      break;
    case 't': case 'T':
      if (dft) unrecognized();
      else if (atg) sim_program_hooks().atg_interrupt_option(choice, rest);
      else sim_control_links.print_timing_info(stdout);
      break;
    case 'u': case 'U':
      version_info_file(stdout);
      break;
    case 'v': case 'V':
      std::printf("vector count      = %d\n", vector_count);
      if (pscan_struct.pscan_vector_count != 0)
        std::printf("scan vector count = %d\n", pscan_struct.pscan_vector_count);
      if (!dft) std::printf("current time      = %6.0f\n", wheel_timestep);
      break;
    default:
      unrecognized();
      break;
  }
}

}  // namespace

void sim_interrupt_trapper(int) { sim_interrupt_trapped_flag = 1; }

void sim_internal_fatal(int signal_number) {
  if (shutting_down) {
    // The end of run itself failed: end the process now, with the status
    // a second fatal message gives.
    std::_Exit(21701 & 0xff);
  }
  if (kyp_env.debug_level >= 2) xpt_abort();
  sim_xpt_err(4, 21701, "Internal error signal %d.\n", signal_number);
  std::_Exit(18);  // the fatal path does not return
}

void sim_install_signal_traps() {
  if (!dfta_flag) xpt_signal_trap_break_key(2, sim_interrupt_trapper);
  xpt_signal_trap_program_error(2, sim_internal_fatal);
}

int sim_exit_status_override = 0;

void exit_simulation(int status) {
  // 1. No interrupt menu from now on.
  xpt_signal_trap_break_key(1, nullptr);
  sim_interrupt_trapped_flag = 0;
  shutting_down = 1;
  sim_free_foa_base_sort_array();
  sim_free_mem_pool_reserve();
  // 2. The command output.
  if (sim_stdout == nullptr) sim_stdout = stdout;
  std::fflush(sim_stdout);
  const bool reports = !dfta_flag && modelname != nullptr;
  if (dfta_flag) {
    std::fprintf(sim_stdout, "\n");
  } else {
    // 4. The terminating line.
    if (status == 0)
      sim_print_log("\nSimulation terminating at timestep = %s\n", sim_make_zolt_time_str(wheel_timestep));
    else
      sim_print_alog("\nSimulation terminating with ERRORS at timestep = %s\n", sim_make_zolt_time_str(wheel_timestep));
  }
  const bool separate_log = log_file != nullptr && log_file != sim_stdout;
  bool toggle_output_failed = false;
  if (reports) {
    // 6. Final fault statuses.
    if (fault_sim_flag) {
      if (atg_target_validation_flag) sim_atg_rtest_validate_detection();
      if (status == 0) sim_control_links.determine_final_fault_status();
    }
    // 7. Timing table and statistics.
    if (!atpg_flag) sim_control_links.print_timing_info(sim_stdout);
    if (separate_log) {
      sim_control_links.print_stat(log_file);
      sim_control_links.print_timing_info(log_file);
    }
    // 8. IDDQ reports.
    if (iddq_struct.set_up) {
      sim_print_iddq_stat(sim_stdout, 1);
      if (iddq_struct.counts_file != nullptr && iddq_struct.counts_file != sim_stdout) {
        sim_print_iddq_stat(iddq_struct.counts_file, 0);
        if (fault_sim_flag && (iddq_struct.detect_stuck_at || iddq_struct.detect_conflicts))
          sim_control_links.print_fault_stat(iddq_struct.counts_file, 1);
        std::fflush(iddq_struct.counts_file);
      }
      if (separate_log) sim_print_iddq_stat(log_file, 0);
      if (iddq_struct.report_undetected) sim_print_iut_file();
      if (iddq_struct.write_fault_models) sim_print_fmd_out_file();
    }
    sim_remove_unwritten_iddq_reports();
    // 9. Toggle reports and the pattern files' end.
    if (togs_struct.is_set_up) {
      if (togs_struct.selecting_set_up) sim_print_toggle_select_files();
      // A requested toggle output that could not be written fails the run
      // (at its end: the reports after these still see the run's status).
      if (togs_struct.counting_set_up) {
        const bool curve = sim_print_ttt_file(1);
        const bool counts = sim_print_tog_file();
        toggle_output_failed = !curve || !counts;
      }
    }
    sim_print_wgl_end();
    sim_print_qvtl_end();
    // 10. Fault coverage, the detected-fault list, the curve, the fault list.
    if (fault_sim_flag) {
      sim_control_links.print_fault_stat(sim_stdout, 1);
      if (separate_log) sim_control_links.print_fault_stat(log_file, 1);
      if (status == 0 && dct_file != nullptr) {
        sim_control_links.print_probable_detects(dct_file);
        sim_control_links.print_suspended_faults(dct_file);
        sim_control_links.print_hyperactive_faults(dct_file);
        sim_control_links.print_oscillating_faults(dct_file);
        sim_control_links.print_fault_stat(dct_file, 1);
      }
      sim_control_links.print_stt_file(1);
      // The test generator's patterns and fault list: both new or both old.
      // A generator run that failed (an abort before or during its loop)
      // leaves both old: its statuses are no result.
      if (atpg_flag && status != 0) {
        sim_control_links.tvc_pair_abandon();
      } else {
        sim_open_unwritten_tvc_pair();
        if (!sim_control_links.tvc_pair_flush() || !sim_control_links.tvc_pair_commit()) {
          sim_xpt_err(2, 21001, "Cannot write file %s; the patterns and the fault list are not replaced.",
                      tvc_file_name);
          if (status == 0) status = 18;
        }
      }
    }
  }
  // The value-change dump is closed with its flush checked; one cut short
  // (now or earlier in the session) fails the run.
  sim_close_vcd_file();
  if (sim_vcd_output_failed() && status == 0) status = 18;
  // A batch run that went on without a file it was asked to read did not
  // do what it was asked; an interactive session has seen the warning.
  if (sim_input_not_read() && !interactive_mode && status == 0) status = 18;
  // The streamed outputs, with their last writes checked: one cut short (a
  // full disk) is removed and fails the run.
  if (!sim_control_links.close_run_streams() && status == 0) status = 18;
  if (toggle_output_failed && status == 0) status = 18;
  // 11. The exit status.
  int code = status;
  if (status == 0) {
    if (repartition_suspended_faults != 0 && !atpg_flag) {
      if (slave_fault_sim_flag) sim_control_links.send_done_msg(2);
      code = 9;
    } else if (slave_fault_sim_flag) {
      sim_control_links.send_done_msg(0);
    }
  } else if (slave_fault_sim_flag) {
    sim_control_links.send_done_msg(1);
  }
  if (sim_exit_status_override != 0) code = sim_exit_status_override;
  std::fflush(nullptr);
  std::exit(code);
}

void sim_interrupt_handler() {
  sim_interrupt_trapped_flag = 0;
  const menu_kind kind = current_menu();
  sim_flush_vcd_file();
  if (sim_stdout != nullptr) std::fflush(sim_stdout);
  std::printf("\n");
  std::string line;
  for (;;) {
    show_menu(kind);
    const bool got = read_menu_line(line);
    std::clearerr(stdin);
    std::printf("\n");
    sim_interrupt_trapped_flag = 0;
    if (!got) {
      // End of input resumes, except in the test generator: a run in
      // batch could then not be stopped without losing its patterns, so
      // an interrupt no answer can be read for ends the run as q does,
      // with the patterns and the fault list written.
      if (kind == menu_kind::atg) {
        std::printf("No answer can be read from standard input: quitting test pattern generation.\n");
        std::fflush(stdout);
        menu_choice('q', line.data());
      }
      return;
    }
    const char* cursor = line.c_str();
    std::string token;
    if (get_token(&cursor, token, 0) > 0) {
      const char choice = token[0];
      if (choice == 'r' || choice == 'R') return;
      std::string rest(cursor);
      menu_choice(choice, rest.data());
    }
    std::fflush(stdout);
    if (sim_stdout != nullptr) std::fflush(sim_stdout);
  }
}

int query(const char* format, ...) {
  for (;;) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf(" (y or n) ");
    std::fflush(stdout);
    const int c = xpt_fgetc(stdin);
    std::printf("\n");
    std::clearerr(stdin);
    if (c == EOF) return 1;
    if (c != '\n') {
      int d;
      while ((d = xpt_fgetc(stdin)) != EOF && d != '\n') {
      }
      std::clearerr(stdin);
    }
    if (c == 'y' || c == 'Y' || c == '1') return 1;
    if (c == 'n' || c == 'N' || c == '0') return 0;
    std::printf("Please answer y or n.\n");
  }
}
