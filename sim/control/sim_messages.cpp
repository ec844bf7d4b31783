// Numbered messages, log copies and the echo file (see sim_messages.h).
#include "sim/control/sim_messages.h"

#include "sim/kernel/sim_run_inputs.h"

#include <cstdlib>
#include <string>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_err.h"
#include "sim/control/sim_cmd_exec.h"
#include "sim/control/sim_cmd_files.h"
#include "sim/control/sim_dfsim_proto.h"
#include "sim/control/sim_fault_reports.h"
#include "sim/control/sim_init_env.h"
#include "sim/control/sim_net_state_cmds.h"
#include "sim/control/sim_plot.h"
#include "sim/control/sim_print_file.h"
#include "sim/control/sim_startup.h"
#include "sim/control/sim_stat_report.h"
#include "sim/control/sim_tvc_pair.h"
#include "sim/kernel/sim_program_hooks.h"
#include "sim/sim_control_links.h"
#include "sim/sim_control_settings.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"

// Prints numbered messages to each distinct output, ends the run on a fatal one, and writes the
// echo file. sim_control_install_links must run first: it puts sim_control_vmessage and the exit
// routine into sim_links and fills the table of control functions. A severity 4 message goes from
// printing to sim_links.exit_simulation, with fatal_error_flag marking that the end is under way.
// The echo file is opened by the first sim_print_echo_file call.
FILE* echo_file = nullptr;
int fatal_error_flag = 0;

namespace {

// Formats from a copy of args, because one message may be printed to up to three streams and a
// va_list cannot be reused once consumed.
void print_message(FILE* stream, int severity, int number, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  std::fputs("\n", stream);
  vxpt_err(stream, severity, number, format, copy);
  std::fputs("\n", stream);
  std::fflush(stream);
  va_end(copy);
}

void exit_simulation_link(int status) { exit_simulation(status); }

}  // namespace

void sim_control_install_links() {
  sim_links.vmessage = sim_control_vmessage;
  sim_links.exit_simulation = exit_simulation_link;
  // The whole table is assigned at once, so a member added to the struct but not named here gets
  // its default value, not a function.
  sim_control_links = {
      .execute_command = execute_command,
      .read_command_lines = read_command_lines,
      .source_cmd = sim_source_cmd,
      .pr_names_to_file = sim_pr_names_to_file,
      .pr_node_table_to_file = sim_pr_node_table_to_file,
      .print_spt_header = sim_print_spt_header,
      .print_spt_file = sim_print_spt_file,
      .print_tvc_file = sim_print_tvc_file,
      .determine_final_fault_status = determine_final_fault_status,
      .print_fault_stat = print_fault_stat,
      .print_probable_detects = print_probable_detects,
      .print_suspended_faults = print_suspended_faults,
      .print_oscillating_faults = print_oscillating_faults,
      .print_hyperactive_faults = print_hyperactive_faults,
      .print_stat = print_stat,
      .print_timing_info = print_timing_info,
      .print_stt_file = sim_print_stt_file,
      .open_tvc_pair = sim_open_tvc_pair,
      .tvc_pair_pending = sim_tvc_pair_pending,
      .tvc_pair_flush = sim_tvc_pair_flush,
      .tvc_pair_abandon = sim_tvc_pair_abandon,
      .tvc_pair_commit = sim_tvc_pair_commit,
      .close_run_streams = sim_close_run_streams,
      .send_status_msg = send_status_msg,
      .send_done_msg = send_done_msg,
      .set_net = sim_set_net,
  };
  sim_install_run_links();
}

void sim_control_vmessage(int severity, int number, const char* format, va_list args) {
  // With tap_flag set, only severities 3 and 4 are printed.
  if (tap_flag && severity != 3 && severity != 4) return;
  if (sim_stdout != nullptr) std::fflush(sim_stdout);
  print_message(stdout, severity, number, format, args);
  // The second copy is skipped when command output is stdout itself, which would show the message
  // twice.
  if (sim_stdout != nullptr && sim_stdout != stdout) print_message(sim_stdout, severity, number, format, args);
  std::fflush(stdout);
  if (spt_file != nullptr && spt_file != sim_stdout) std::fflush(spt_file);
  // The log copy; a log kept on standard output already has the message.
  if (log_file != nullptr && log_file != sim_stdout && log_file != stdout)
    print_message(log_file, severity, number, format, args);
  if (severity != 4) return;
  if (fatal_error_flag) {
    // A fatal message while the first one ends the run: stop at once. The
    // system passes on only the low byte of the status; a number whose low
    // byte is 0 would report success, so it ends with 18 instead.
    std::fflush(nullptr);
    // Message 21405, for example, ends with status 157 (21405 - 83 * 256). _Exit skips the atexit
    // handlers, so the flush above is the last chance for buffered output.
    const int low = number & 0xff;
    std::_Exit(low != 0 ? low : 18);
  }
  // Must be set before the calls below: a fatal message raised while they end the run then takes
  // the branch above instead of starting the end again.
  fatal_error_flag = 1;
  if (atpg_flag && sim_init_env_setup) sim_program_hooks().call_atg_terminate(18);
  sim_links.exit_simulation(18);
  std::exit(18);  // an end of run that returned still ends the process
}

void sim_print_echo_file(const char* format, ...) {
  if (echo_file == nullptr) {
    // A name without an open stream means an earlier attempt was refused or failed, so later calls
    // return quietly instead of repeating the message.
    if (echo_file_name != nullptr) return;
    echo_file_name = strsave(kyp_sysfile(out_modelname, "ech").c_str());
    if (sim_output_refused(echo_file_name, 2)) return;
    echo_file = std::fopen(echo_file_name, "w");
    if (echo_file == nullptr) {
      sim_xpt_err(2, 21700, "Cannot open output file %s (echo disabled).", echo_file_name);
      return;
    }
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(echo_file, format, args);
  va_end(args);
}
