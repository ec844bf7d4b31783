// The end of run and the diagnosis report (see atg_terminate.h).
#include "atg/atg_terminate.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "atg/atg_compaction.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_pscan.h"
#include "atg/atg_run.h"
#include "atg/atg_scan_filter.h"
#include "atg/atg_scan_report.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_run_inputs.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_interrupt.h"
#include "sim/stimulus/sim_run.h"


namespace {

void print_el_list_block(const num_descr* list, const char* heading, const char* rule) {
  if (list == nullptr) return;
  std::fputs(heading, diag_file);
  std::fputs(rule, diag_file);
  int i = 0;
  for (const num_descr* n = list; n != nullptr; n = n->next) std::fprintf(diag_file, "%3d. %s\n", ++i, sim_get_el_name(n->number));
}

void print_invocation_line() {
  std::fprintf(diag_file, "\nATG was invoked as: %s ", simmain_argc > 0 && simmain_argv != nullptr ? simmain_argv[0] : "");
  for (int i = 1; i < simmain_argc; ++i) std::fprintf(diag_file, "%s ", simmain_argv[i]);
  std::fputs("\n\n", diag_file);
}

// The report failed: an ERROR, and the run ends with status 18 once the
// core's final files are written with the run's own code.
void report_failed(const std::string& path) {
  sim_xpt_err(3, 1103, "Can not open file %s\n", path.c_str());
  sim_exit_status_override = 18;
}

}  // namespace

void vector_distribution(FILE* out) {
  if (out == nullptr) return;
  const std::time_t now = std::time(nullptr);
  std::fprintf(out, "KYP/ATG      Test Generator %s %s %s\n", KYP_RELEASE_STRING, modelname != nullptr ? modelname : "",
               std::ctime(&now));
  std::fputs("\n\tVALUE DISTRIBUTION ON FLIP FLOPS\n", out);
  std::fputs("\nFLIP FLOP name           zeros_count   ones_count   zeros_trans   ones_trans\n", out);
  std::fputs("--------------           -----------   ----------   -----------   ----------\n", out);
  for (int i = 0; i < ff_count && flip_flop_array != nullptr; ++i) {
    const flip_flop_rec& f = flip_flop_array[i];
    std::fprintf(out, "%-26s", sim_get_el_name(f.gate));
    std::fprintf(out, " %5d %12d", f.vectors0, f.vectors1);
    std::fprintf(out, " %12d %12d", f.transitions0, f.transitions1);
    std::fputs(f.vectors0 == 0 || f.vectors1 == 0 ? " **\n" : "\n", out);
  }
  std::fputs("\n\n\tTRANSITION COUNTS ON PRIMARY OUTPUTS \n", out);
  std::fputs("\nPO name                 zeros_count   ones_count  zeros_trans ones_trans\n", out);
  std::fputs("-------                 -----------   ----------  ----------- ----------\n", out);
  for (const po_transition_rec* p = PO_transition_count_list; p != nullptr; p = p->next) {
    std::fprintf(out, "%-25s", sim_get_net_name(p->net));
    std::fprintf(out, " %5d  %10d", p->vectors0, p->vectors1);
    std::fprintf(out, "   %10d %10d", p->to0, p->to1);
    std::fprintf(out, "%3s\n", p->to0 == 0 || p->to1 == 0 ? " **" : "  ");
  }
  std::fputs("\n\n\tVALUE DISTRIBUTION ON PRIMARY INPUTS\n", out);
  std::fputs("\nPI name                  zeros_count   ones_count\n", out);
  std::fputs("-------                  -----------   ----------\n", out);
  for (int i = 1; i <= in_pin_count && in_port_list != nullptr; ++i) {
    const int net = in_port_list[i].net;
    const sim_net* n = sim_get_valid_net_ptr(net);
    if (n == nullptr || (n->flags & (SIM_NET_SUPPLY0 | SIM_NET_SUPPLY1)) != 0) continue;
    const int zeros = zeros_count_array != nullptr ? zeros_count_array[i] : 0;
    const int ones = ones_count_array != nullptr ? ones_count_array[i] : 0;
    std::fprintf(out, "%-25s", sim_get_net_name(net));
    std::fprintf(out, "%7d %12d", zeros, ones);
    std::fputs(zeros == 0 || ones == 0 ? " **\n" : "\n", out);
  }
  bool heading = false;
  for (const tri_state_po_rec* t = tri_state_POs; t != nullptr; t = t->next) {
    if (t->total == 0) continue;
    if (!heading) std::fputs("\n\nHI_Z count at POs\n-----------------\n", out);
    heading = true;
    const float share = static_cast<float>(t->total) / static_cast<float>(vector_count);
    std::fprintf(out, "%-5d %3.2f%%  %s\n", t->total, static_cast<double>(share) * 100.0, sim_get_net_name(t->net));
  }
  std::fputs("\n\n", out);
  FILE* saved = diag_file;
  diag_file = out;
  print_time_used(1);
  diag_file = saved;
}

void print_internal_conflicts() {
  bool heading = false;
  int i = 0;
  for (const wire_link* w = wire_bus_list; w != nullptr; w = w->next) {
    if (w->counter == 0) continue;
    if (!heading) std::fputs("\n\nUNRESOLVED CONFLICTS ON INTERNAL BUSES:\n\n", diag_file);
    heading = true;
    std::fprintf(diag_file, "%2d. %s : %d unresolved conflicts - %s\n", ++i, sim_get_el_name(w->element), w->counter,
                 (w->classes & ATG_SRC_UNSCANNED) != 0 ? "vectors kept" : "vectors thrown away");
  }
}

void ps_print_tgtexp_list() {
  print_el_list_block(pscan_struct.unsafe_el_clk,
                      "\n\nThe following elements were targets of scan rule violations\nwhich were not safe (UNSAFE). "
                      "These were set to X during every SCAN-IN :\n",
                      "------------------------------------------------------------------------\n\n");
  print_el_list_block(pscan_struct.unsafe_set,
                      "\n\nThe following elements were targets of scan rule violations\nat their set pins (UNSAFE). "
                      "During a SCAN-in, these were\nset to X if they were in logic state 0 :\n",
                      "-----------------------------------------------------------\n\n");
  print_el_list_block(pscan_struct.unsafe_clr,
                      "\n\nThe following elements were targets of scan rule violations\nat their clear pins (UNSAFE). "
                      "During a SCAN-in, these were\nset to X if they were in logic state 1 :\n",
                      "-----------------------------------------------------------\n\n");
}

void print_time_histogram() {
  std::fputs("\n\nCPU TIME TAKEN PER ATTEMPTED FAULT:\n", diag_file);
  std::fputs("-----------------------------------\n\n", diag_file);
  const int limit = cpu_limit;
  for (int k = 0; k < 20; ++k) {
    const double from = static_cast<double>(static_cast<float>(k) * static_cast<float>(limit)) / 2000.0;
    const double to = static_cast<double>(static_cast<float>(k + 1) * static_cast<float>(limit)) / 2000.0;
    std::fprintf(diag_file, "%6.3fs  to %7.3fs :  %4d\n", from, to, cpu_time_histogram[k]);
  }
  std::fprintf(diag_file, " more than %7.3fs :  %4d\n", static_cast<double>(limit) / 100.0, cpu_time_histogram[20]);
}

namespace {

// The faults the fault simulation dropped by its activity and fault-effect
// limits: they count as neither detected nor given up, although the
// vectors may detect them.
void print_dropped_by_limits(FILE* stream) {
  int dropped = 0;
  for (int e = 1; e <= element_count; ++e)
    for (int i = 0; i < el_array[e].fault_count; ++i)
      if (el_array[e].faults[i].status == HYPERACTIVE) ++dropped;
  if (dropped == 0 || stream == nullptr) return;
  std::fprintf(stream,
               "\n%d faults dropped by the hyperactive or hypertrophic limit were not judged: the vectors may detect "
               "them (-hyperactive 0 -hypertrophic 0 keeps them simulated).\n",
               dropped);
}

}  // namespace

int atg_end_of_run_active = 0;

int call_atg_terminate(int code) {
  // The fault simulation judges the vectors before anything is written;
  // not once memory is exhausted (its pools are gone).
  if (!sim_memory_exhausted()) atg_settle_parallel_drops();
  // Every fault simulated again, each with its own status, before the
  // end of run's scan-out and files.
  atg_scan_filter_wake_all(!sim_memory_exhausted());
  atg_end_of_run_active = 1;
  if (code == 0) process_waiting_scan_in_outs();
  else std::fputs("\nStopping because of ERRORS.\n", stdout);
  if (vector_count == 0) exit_simulation(code);
  const std::string path = std::string(out_modelname != nullptr ? out_modelname : "") + ".diag";
  diag_file = sim_output_refused(path.c_str(), 2) ? nullptr : std::fopen(path.c_str(), "w");
  if (diag_file == nullptr) {
    report_failed(path);
  } else {
    vector_distribution(diag_file);
    print_internal_conflicts();
    ps_print_tgtexp_list();
    ps_report_on_scan_violations();
    const bool histogram = !(podem_flag && ff_count > 0);
    if (histogram) {
      print_time_histogram();
      print_summary(1);
      print_summary(0);
    }
    print_dropped_by_limits(diag_file);
    print_invocation_line();
    // A full disk shows at the flush or the close: the report is then cut,
    // which is a failure like one that cannot be opened.
    const bool failed = std::ferror(diag_file) != 0 || std::fflush(diag_file) != 0;
    const bool close_failed = std::fclose(diag_file) != 0;
    diag_file = nullptr;
    if (failed || close_failed) {
      std::remove(path.c_str());  // a cut report is not left behind
      report_failed(path);
    }
  }
  print_dropped_by_limits(stdout);
  print_time_used(0);
  exit_simulation(code);
}
