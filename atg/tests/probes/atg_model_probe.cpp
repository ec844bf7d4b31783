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
#include <cstdio>
#include <cstring>
#include <string>

#include "atg/atg_gate.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_tap.h"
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
  modelname = argv[1];
  out_modelname = argv[1];
  bool want_tap = false, want_lists = false;
  for (int i = 2; i < argc; ++i) {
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
  for (int g = 0; g < no_gate; ++g) {
    const atg_gate* r = gate_buf[g];
    std::printf("gate %d type %d po %d ff %d", g, r->type, r->po_mark, r->ff_index);
    list("fanin", r->fanin, r->no_fanin);
    list("/ fanout", r->fanout, r->no_fanout);
    list("/ in", r->in_nets, r->no_fanin);
    list("/ out", r->out_nets, r->no_outputs);
    std::printf(" cc %d %d\n", r->cc0, r->cc1);
  }
  for (int n = 1; n <= no_net; ++n) std::printf("net %d %s\n", n, sim_get_net_name(n));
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
  std::fflush(stdout);
  return 0;
}
