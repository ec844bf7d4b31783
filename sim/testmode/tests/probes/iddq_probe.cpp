// Drives the IDDQ fault simulation of a loaded circuit step by step, for the
// tests that run it as a process (messages go to standard output).
//
//   iddq_probe <model> <step> ...
//     fmd <file>            the fault model file name
//     net <name>=<0|1|H|Z>  puts a value on a net (A0, A1, P1 or FX)
//     short <a> <b>         adds a short pair
//     setup                 sim_setup_iddq_faults
//     strobe / count        one detection pass with mark 1 / 0
//     opt <field>=<n>       each, percent, limit, count, check, report,
//                           allow_events, requested, total, detected
//     events <n>            n events pending
//     setlist <a>-<b>       the set-strobe list holds vectors a..b
//     decide <v>            vector v: the strobe decision
//     iut / fmdout          the report files
//     models                every model read (kind type in out named excl
//                           faults entries; then each entry)
//     cmd <name> <text>     a submodule or cell-level command handler
//     ports <net>           the cell-level lookups of a net
//     observed / marks      nets with the observed flag / selected elements
//     faulty                elements and [cells] with IDDQ faults
//     togs_setup            marks the toggle set-up done
//     suppress              the -suppress_unused option
//     stat                  "stat total= detected= this= performed= counted=
//                           last_strobe= last_detect= requested= set_up=
//                           disabled= prim= cell="
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam_query.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_nv_option.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/stimulus/sim_run.h"
#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_toggle.h"

namespace {

int net_of(const char* name) {
  for (int n = 1; n <= net_count; ++n)
    if (std::strcmp(sim_get_net_name(n), name) == 0) return n;
  std::printf("no net %s\n", name);
  std::exit(3);
}

void stat() {
  const sim_iddq_rec& q = iddq_struct;
  std::printf(
      "stat total=%d detected=%d this=%d performed=%d counted=%d last_strobe=%d last_detect=%d requested=%d "
      "set_up=%d disabled=%d prim=%d cell=%d\n",
      q.total_faults, q.detected_faults, q.detected_this_vector, q.strobes_performed, q.strobes_counted,
      q.last_strobe_vector, q.last_detect_vector, q.requested_vector, q.set_up, q.disabled, q.primitive_instances,
      q.cell_instances);
}

void models() {
  for (const iddq_fault_model* m = iddq_struct.fault_models; m != nullptr; m = m->next) {
    std::printf("model %d %d %d %d %d %d %d %d\n", m->kind, m->type, m->inputs, m->outputs, m->named_only,
                m->exclusive, m->fault_count, m->entry_count);
    for (const iddq_fault_name* f = m->fault_names; f != nullptr; f = f->next) std::printf("  name %d %s\n", f->id, f->name);
    for (const iddq_detect_entry* e = m->entries; e != nullptr; e = e->next) {
      std::printf("  entry %s", e->pattern);
      for (int k = 0; k < e->fault_n; ++k) std::printf(" %d", e->faults[k]);
      std::printf("\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  xpt_init_xpt_env("IDDQ", "IDDQ Fault Simulator", KYP_RELEASE_STRING, "Drives the IDDQ fault simulation.");
  iddq_flag = 1;
  modelname = argv[1];
  out_modelname = argv[1];
  read_circuit();
  iddq_struct.check_report = 1;
  for (int i = 2; i < argc; ++i) {
    const std::string step = argv[i];
    const char* arg = i + 1 < argc ? argv[i + 1] : "";
    if (step == "fmd") {
      iddq_struct.model_file_name = strsave(arg);
      ++i;
    } else if (step == "net") {
      std::string a = arg;
      const size_t eq = a.find('=');
      sim_net& n = net_array[net_of(a.substr(0, eq).c_str())];
      const char v = a[eq + 1];
      n.value = v == '0' ? LS_A0 : v == '1' ? LS_A1 : v == 'H' ? LS_P1 : LS_FX;
      ++i;
    } else if (step == "short") {
      auto* s = static_cast<iddq_short_pair*>(m_alloc(sizeof(iddq_short_pair)));
      s->net_a = net_of(arg);
      s->net_b = net_of(argv[i + 2]);
      if (iddq_struct.undetected_shorts_tail != nullptr)
        iddq_struct.undetected_shorts_tail->next = s;
      else
        iddq_struct.undetected_shorts = s;
      iddq_struct.undetected_shorts_tail = s;
      ++iddq_struct.short_count;
      ++iddq_struct.total_faults;
      i += 2;
    } else if (step == "setup") {
      sim_setup_iddq_faults();
    } else if (step == "strobe" || step == "count") {
      sim_detect_iddq_faults(step == "strobe");
    } else if (step == "opt") {
      std::string a = arg;
      const size_t eq = a.find('=');
      const std::string f = a.substr(0, eq);
      const int v = std::atoi(a.c_str() + eq + 1);
      sim_iddq_rec& q = iddq_struct;
      int* field = f == "each"           ? &q.strobe_each_vector
                   : f == "percent"      ? &q.strobe_percent
                   : f == "limit"        ? &q.strobe_limit
                   : f == "count"        ? &q.count_each_vector
                   : f == "check"        ? &q.check_level
                   : f == "report"       ? &q.check_report
                   : f == "allow_events" ? &q.allow_events
                   : f == "requested"    ? &q.requested_vector
                   : f == "total"        ? &q.total_faults
                   : f == "detected"     ? &q.detected_faults
                                         : nullptr;
      if (field == nullptr) return 4;
      *field = v;
      ++i;
    } else if (step == "events") {
      events_created = events_deleted + static_cast<uint64_t>(std::atoi(arg));
      ++i;
    } else if (step == "setlist") {
      sim_nv_option& l = sim_nv_option_set_iddq_strobe;
      l.code = 3;
      l.ranges.push_back({std::atoi(arg), std::atoi(std::strchr(arg, '-') + 1)});
      l.scan = 0;
      iddq_strobe_set_option = 1;
      ++i;
    } else if (step == "decide") {
      vector_count = std::atoi(arg);
      sim_strobe_iddq_faults();
      std::printf("decide %d: ", vector_count);
      stat();
      ++i;
    } else if (step == "iut") {
      sim_print_iut_file();
    } else if (step == "fmdout") {
      sim_print_fmd_out_file();
    } else if (step == "models") {
      models();
    } else if (step == "cmd") {
      std::string text = i + 2 < argc ? argv[i + 2] : "";
      const std::string name = arg;
      void (*handler)(char*) = name == "report_cell_level"          ? report_cell_level_cmd
                               : name == "toggle_exclude_submodule" ? toggle_exclude_submodule_cmd
                               : name == "iddq_submodule"           ? iddq_submodule_cmd
                               : name == "iddq_exclude_submodule"   ? iddq_exclude_submodule
                                                                    : nullptr;
      if (handler == nullptr) return 6;
      handler(text.empty() ? nullptr : text.data());
      i += 2;
    } else if (step == "ports") {
      const int n = net_of(arg);
      std::printf("ports %s:", arg);
      for (const char* p = cl_first_any_port_from_net(n); p != nullptr; p = cl_next_any_port_from_net(n))
        std::printf(" %s", p);
      std::printf("\n");
      auto show = [](const char* what, const char* r) { std::printf("%s %s\n", what, r != nullptr ? r : "(null)"); };
      show("first_output", cl_first_output_port_from_net(n));
      show("first_input", cl_first_input_port_from_net(n));
      show("lowest_output", cl_lowest_output_else_any_port_from_net(n));
      show("highest_output", cl_highest_output_else_any_port_from_net(n));
      show("lowest_input", cl_lowest_input_else_any_port_from_net(n));
      show("highest_input", cl_highest_input_else_any_port_from_net(n));
      ++i;
    } else if (step == "observed") {
      std::printf("observed:");
      for (int n = 1; n <= net_count; ++n)
        if (net_array[n].toggle_monitored) std::printf(" %s", sim_get_net_name(n));
      std::printf("\n");
    } else if (step == "marks") {
      std::printf("marks:");
      for (int e = 1; e <= element_count; ++e)
        if (el_supp_array[e].select_mark) std::printf(" %s", sim_get_el_name(e));
      std::printf("\n");
    } else if (step == "suppress") {
      sim_cmd_suppress_unused_selected = 1;
    } else if (step == "togs_setup") {
      togs_struct.is_set_up = 1;
    } else if (step == "faulty") {
      std::printf("faulty:");
      for (int e = 1; e < iddq_struct.element_recs; ++e)
        if (iddq_struct.elements[e].status != nullptr) std::printf(" %s", sim_get_el_name(e));
      for (int c = 1; c < iddq_struct.cell_recs; ++c)
        if (iddq_struct.cells[c].status != nullptr) std::printf(" [%s]", xpt_get_nam_scomp_name(c));
      std::printf("\n");
    } else if (step == "stat") {
      stat();
    } else {
      return 5;
    }
    std::fflush(stdout);
  }
  return 0;
}
