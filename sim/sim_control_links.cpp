// The neutral control services (see sim_control_links.h).
#include "sim/sim_control_links.h"

namespace {

// Fills the table of control services with functions that do nothing, so code that calls through
// it needs no null test before the control installs its own. The functions are shared between
// entries of the same signature, and their results are the neutral null or false, with one
// exception.
void no_line(const char*) {}
cmd_line* no_body() { return nullptr; }
void no_file(char*) {}
void no_names(FILE*, sim_vec*, int, int) {}
void no_table(FILE*, sim_vec*, int, int, double) {}
void nothing() {}
void no_time(double) {}
void no_report(FILE*) {}
void no_fault_stat(FILE*, int) {}
void no_int(int) {}
FILE* no_pair(const char*) { return nullptr; }
bool no_flag() { return false; }
// Returns true because false would tell the caller that an output could not be written.
bool all_closed() { return true; }
void no_set(int32_t, int, int32_t*) {}

}  // namespace

// An entry left out of this list would be null and crash its first caller, so a new service needs
// a default here.
sim_control_links_table sim_control_links = {
    .execute_command = no_line,
    .read_command_lines = no_body,
    .source_cmd = no_file,
    .pr_names_to_file = no_names,
    .pr_node_table_to_file = no_table,
    .print_spt_header = nothing,
    .print_spt_file = no_time,
    .print_tvc_file = nothing,
    .determine_final_fault_status = nothing,
    .print_fault_stat = no_fault_stat,
    .print_probable_detects = no_report,
    .print_suspended_faults = no_report,
    .print_oscillating_faults = no_report,
    .print_hyperactive_faults = no_report,
    .print_stat = no_report,
    .print_timing_info = no_report,
    .print_stt_file = no_int,
    .open_tvc_pair = no_pair,
    .tvc_pair_pending = no_flag,
    .tvc_pair_flush = no_flag,
    .tvc_pair_abandon = nothing,
    .tvc_pair_commit = no_flag,
    .close_run_streams = all_closed,
    .send_status_msg = no_int,
    .send_done_msg = no_int,
    .set_net = no_set,
};
