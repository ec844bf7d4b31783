// Loads a compiled circuit from the working directory, reads its scan file
// as the scan options ask and prints what the reader built, for the tests
// that run it as a process.
//
//   sim_scan_probe <model> [--sf] [--sp] [--st] [--scan-file NAME] [--out NAME]
//                  [--atpg] [--advisor] [--drc] [--add EL] [--clock NET]
//
// Prints, after the reader's messages:
//   scan <element> ...                  scan elements in list order (count)
//   copy <element> ...                  the copy list
//   out <net> ...                       scan-out and test-point nets
//   override <level> <rule> <source> <target> <any>
//   unsafe_elclk|unsafe_set|unsafe_clr <element> ...
//   chain <n> <name> <type> ctl <net>=<v>... clk <net>=<v>... in <net> out <net>=<v> cells <el>/<pol>...
//   pending <chain name> <element>/<polarity> ...
//   tm <value> <net> SINGLE <pin> | GROUP <name> <code>, rest <text>
//   group <n> <name> <pin> ...
// With --add EL: "add <result>" and the lists again. With --drc, for every
// element in element order: "drc <element> <unsafe>" and per finding
// "  viol <kind> <pin code> <level> <other element or 0>". --clock makes
// the net the default scan clock.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/kernel/sim_scan_descr.h"
#include "sim/model/sim_scan_file.h"
#include "sim/model/sim_scan_records.h"
#include "sim/model/sim_scan_rules.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"
#include "sim/sim_vec.h"
#include "sim/kernel/sim_scan_chain.h"
#include "sim/model/sim_scan_clock.h"

namespace {

const char* el_name(int el) { return el > 0 ? sim_get_el_name(el) : "0"; }
const char* net_name(int net) { return net > 0 ? sim_get_net_name(net) : "0"; }

void print_els(const char* label, const num_descr* list) {
  std::printf("%s", label);
  for (; list != nullptr; list = list->next) std::printf(" %s", el_name(list->number));
  std::printf("\n");
}

void print_pins(const char* label, const pin_cond* list) {
  std::printf(" %s", label);
  for (; list != nullptr; list = list->next) std::printf(" %s=%d", net_name(list->object), list->state);
}

void print_lists() {
  std::printf("count %d\n", pscan_struct.scan_element_count);
  print_els("scan", pscan_struct.scan_elements);
  print_els("copy", pscan_struct.scan_el_copy);
  std::printf("out");
  for (const num_descr* d = pscan_struct.scan_out_nets; d != nullptr; d = d->next)
    std::printf(" %s", net_name(d->number));
  std::printf("\n");
  for (const scan_override* o = pscan_struct.overrides; o != nullptr; o = o->next)
    std::printf("override %d %d %s %s %d\n", o->level, o->rule, el_name(o->source), el_name(o->target), o->any);
  print_els("unsafe_elclk", pscan_struct.unsafe_el_clk);
  print_els("unsafe_set", pscan_struct.unsafe_set);
  print_els("unsafe_clr", pscan_struct.unsafe_clr);
  for (const scan_chain* c = pscan_struct.chains; c != nullptr; c = c->next) {
    std::printf("chain %d %s %d", c->number, c->name.c_str(), c->type);
    print_pins("ctl", c->controls);
    print_pins("clk", c->clocks);
    std::printf(" in %s out %s=%d cells", net_name(c->data_in), net_name(c->data_out), c->data_out_polarity);
    for (const scan_chain_cell* s = c->cells; s != nullptr; s = s->next)
      std::printf(" %s/%d", el_name(s->element), s->polarity);
    std::printf("\n");
  }
  std::printf("chains %d max %d\n", pscan_struct.chain_count, pscan_struct.max_chain_cells);
  for (const scan_chain_cell* s = pscan_struct.pending_cells; s != nullptr; s = s->next)
    std::printf("pending %s %s/%d\n", s->chain_name.c_str(), el_name(s->element), s->polarity);
  for (const tm_entry* e = tm_control_struct.entries; e != nullptr; e = e->next) {
    if (e->single) std::printf("tm %d %s SINGLE %s", e->value, net_name(e->net), e->pin_name);
    else std::printf("tm %d %s GROUP %s %d", e->value, net_name(e->net), e->group_name, e->code);
    std::printf(", rest %s\n", e->rest != nullptr ? e->rest : "(none)");
  }
  std::printf("tm_count %u\n", tm_control_struct.tm_entries_read);
  for (const tm_group* g = tm_control_struct.groups; g != nullptr; g = g->next) {
    std::printf("group %u %s %d", g->number, g->name, g->pin_count);
    for (const tm_group_pin* p = g->pins; p != nullptr; p = p->next) std::printf(" %s", p->name);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sim_scan_probe <model> [options]\n");
    return 2;
  }
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Simulates a circuit.");
  modelname = argv[1];
  out_modelname = argv[1];
  bool drc = false;
  std::string add, clock;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sf") pscan_struct.full_scan = 1;
    else if (a == "--sp") pscan_struct.partial_scan = 1;
    else if (a == "--st") tm_control_struct.test_mode = 1;
    else if (a == "--scan-file" && i + 1 < argc) pscan_struct.scan_file_name = strsave(argv[++i]), sim_cmd_scn_file_selected = 1;
    else if (a == "--out" && i + 1 < argc) out_modelname = argv[++i];
    else if (a == "--atpg") atpg_flag = 1;
    else if (a == "--advisor") dfta_flag = 1;
    else if (a == "--drc") drc = true;
    else if (a == "--add" && i + 1 < argc) add = argv[++i];
    else if (a == "--clock" && i + 1 < argc) clock = argv[++i];
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  read_circuit();
  if (!clock.empty()) scan_set_default_clock(clock.c_str(), sim_lookup_net_num(clock.c_str()));
  sim_read_scn_file();
  std::fflush(stdout);
  std::printf("file %s\n", pscan_struct.scan_file_name != nullptr ? pscan_struct.scan_file_name : "(none)");
  std::printf("flags %d %d %d\n", pscan_struct.partial_scan, pscan_struct.full_scan, pscan_struct.scan_in_state);
  print_lists();
  if (!add.empty()) {
    std::printf("add %d\n", sim_add_ff_to_scan(sim_lookup_el_num(add.c_str())));
    print_lists();
  }
  if (drc) {
    for (int e = 1; e <= element_count; ++e) {
      scan_rule_viol* list = nullptr;
      const int unsafe = check_scan_design_rules(e, &list);
      std::printf("drc %s %d\n", sim_get_el_name(e), unsafe);
      while (list != nullptr) {
        std::printf("  viol %d %d %d %s\n", list->kind, list->pin_code, list->level, el_name(list->other));
        scan_rule_viol* next = list->next;
        m_free(list, sizeof(scan_rule_viol));
        list = next;
      }
    }
  }
  return 0;
}
