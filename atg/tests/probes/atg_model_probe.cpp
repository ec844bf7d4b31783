// Loads a compiled circuit from the working directory, builds the test
// generator's gate model and prints it, for the tests that run it as a
// process.
//
//   atg_model_probe <model> [--tap] [--lists]
//     every gate: "gate <g> type <t> po <mark> ff <index> fanin <gates> /
//     fanout <gates> / in <nets> / out <nets> cc <cc0> <cc1>" (gates and
//     nets by number), then "net <n> <name>" for every net and
//     "ffcount <n>"
//     --tap    reads the existing <model>.tap first (as -use_existing_tap_file)
//     --lists  also prints the bidirectional ports, internal buses and
//              tri-state outputs of the start-up side lists
//     --gated-clock C N   with the input net C as the only user clock, the
//              requirements that let it reach the gate driving net N, as
//              "reqs <count>" and one "req <net> <machine> <value>" each
//     --quiet  leaves out the gate and net lines
#include <cstdio>
#include <cstring>
#include <string>

#include "atg/atg_gate.h"
#include "atg/atg_hooks.h"
#include "atg/atg_install_links.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_tap.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"

namespace {

void list(const char* label, const int32_t* v, int n) {
  std::printf(" %s", label);
  for (int i = 0; i < n; ++i) std::printf(" %d", v[i]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  xpt_init_xpt_env("ATG", "Test Pattern Generator", KYP_RELEASE_STRING, "Builds the gate model.");
  sim_control_install_links();
  sim_install_program_hooks(atg_program_hooks);
  atg_install_links();
  modelname = argv[1];
  out_modelname = argv[1];
  bool want_tap = false, want_lists = false, quiet = false;
  const char* clock = nullptr;
  const char* target = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quiet") == 0) quiet = true;
    if (std::strcmp(argv[i], "--gated-clock") == 0 && i + 2 < argc) clock = argv[i + 1], target = argv[i + 2];
    if (std::strcmp(argv[i], "--tap") == 0) want_tap = true;
    if (std::strcmp(argv[i], "--lists") == 0) want_lists = true;
  }
  atpg_flag = natg_flag = 1;
  read_circuit();
  if (xpt_supply1_nets_ptr != nullptr) VCC_net_num = xpt_supply1_nets_ptr->net;
  if (xpt_supply0_nets_ptr != nullptr) GND_net_num = xpt_supply0_nets_ptr->net;
  gen_gate_structure_from_vozo();
  if (want_tap) {
    bypass_tap_call = 1;
    execute_and_read_tap(argc, argv);
    load_scoap_numbers();
  }
  std::printf("model gates %d elements %d inputs %d outputs %d nets %d\n", no_gate, no_comp, nbr_PI, nbr_PO,
              no_net);
  for (int g = 0; g < no_gate && !quiet; ++g) {
    const atg_gate* r = gate_buf[g];
    std::printf("gate %d type %d po %d ff %d", g, r->type, r->po_mark, r->ff_index);
    list("fanin", r->fanin, r->no_fanin);
    list("/ fanout", r->fanout, r->no_fanout);
    list("/ in", r->in_nets, r->no_fanin);
    list("/ out", r->out_nets, r->no_outputs);
    std::printf(" cc %d %d\n", r->cc0, r->cc1);
  }
  for (int n = 1; n <= no_net && !quiet; ++n) std::printf("net %d %s\n", n, sim_get_net_name(n));
  std::printf("ffcount %d\n", ff_count);
  if (want_lists) {
    find_bids();
    find_wire_bus_list();
    create_tri_state_list();
    for (const bidir_port_rec* b = bidir_struct_list_bidis; b; b = b->next)
      std::printf("bidir in %d %d out %d %d feed %d bus %d %d\n", b->input_gate, b->input_net, b->output_gate,
                  b->output_net, b->feed_net, b->bus_gate, b->bus_net);
    for (const wire_link* w = wire_bus_list; w; w = w->next) {
      std::printf("bus %d classes %d", w->element, w->classes);
      for (const wire_driver* d = w->drivers; d; d = d->next) {
        std::printf(" [in %d ctl %d off %d cls %d src", d->input_net, d->control_net, d->off_value, d->classes);
        for (const double_link* s = d->sources; s; s = s->next) std::printf(" %d", s->gate);
        std::printf("]");
      }
      std::printf("\n");
    }
    for (const tri_state_po_rec* t = tri_state_POs; t; t = t->next) std::printf("tristate %d\n", t->net);
  }
  if (clock != nullptr) {
    auto net_of = [](const char* name) {
      for (int n = 1; n <= no_net; ++n)
        if (std::strcmp(sim_get_net_name(n), name) == 0) return n;
      return 0;
    };
    clock_net_list = alloc_num_descr(net_of(clock));
    clear_list();
    add_gated_clock_reqs(net_gate_map[net_of(target)], 0);
    std::printf("reqs %d\n", no_nodes_prev_frame);
    const mod_link* n = prev_frame;
    for (int i = 0; i < no_nodes_prev_frame; ++i, n = n->next)
      std::printf("req %s %d %d\n", sim_get_net_name(gate_buf[n->gate]->out_nets[0]), n->second, n->value);
  }
  std::fflush(stdout);
  return 0;
}
