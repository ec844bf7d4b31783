// Loads a compiled circuit, builds the test generator's gate model and runs
// the combinational D-algorithm for every stuck-at fault of every element
// (output and each input pin, stuck-at 0 and 1) and of every primary input,
// in the combinational driver's calling order, without a fault simulator.
//
//   atg_dalg_probe <model> [--tap] [--nousetap] [--max-backup N]
//                  [--only <out net> <pin> <stuck>] [--consis] [--untestable]
//                  [--no-learning] [--no-xpath] [--backtracks]
//                  [--max-forward N] [--first BITS]
//
// --first gives each primary input (in the order of the "inputs" line) the
// value the justification tries first, as the fault loop does from the
// vector before (one character 0 or 1 per input); without it every input
// tries 0 first. With it each fault line is followed by
//   "gave_up_on_the_way <0|1>"
// (1 when some justification of the search stopped at a limit, whatever
// the result).
//
// With --no-learning the search runs without the learned implications,
// with --no-xpath without the X-path check of the D-frontier; with
// --backtracks each fault line is followed by "backtracks <n>
// justification <m>" (the search's backtracks and those its
// justifications took);
// --max-forward sets the forward limit (the fault loop searches at 96).
//
// With --consis it instead requires each element's output net at 0 and at
// 1 and justifies it with the line justification by consistency drive (as
// the feedback re-justification does), one line per requirement:
//   "consis <net> <value> <TEST|FAIL|GAVE_UP_B> <inputs>"
// followed by "unmarked <n>": the assigned lines without the justification
// mark (0 when every assigned line is marked).
//
// With --ff-order it builds the flip-flop order and prints one line per
// entry, "ff <output net> <distance>", then "trapped <n>": the sum of
// are_faults_trapped_inFF over every gate (0 without fault simulation).
//
// With --drive it prints the model once, one line per gate,
//   "gate <g> <type> <out net|-> <po 0|1> <cc0> <cc1> <fan-in gates>",
// then computes the drivability measure for every stuck-at fault of every
// element pin, one line per fault:
//   "drive <element out net> <pin> <stuck> <gate:23|24:cost>..." (targets
// in list order, the cost the gate's drivability for that value).
//
// Per fault one line:
//   "fault <out net> <pin> <in net|-> <stuck> <result> <inputs>"
// pin 1 is the output, 2.. the inputs; result TEST, FAIL, GAVE_UP_F,
// GAVE_UP_B or GAVE_UP_T; inputs "name=v" for each primary input (v 0, 1
// or X). Then "inputs <names>" once at the start.
//
// With --untestable a search that gave up at a limit has its fault judged
// by the untestability proof, as the combinational driver does: a proven
// fault prints FAIL. The proof is also run on every fault that got a test;
// should it prove one of them, the line "unsound <out net> <pin> <stuck>"
// follows the fault's line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atg/atg_dalg.h"
#include "atg/atg_dirad_learn.h"
#include "atg/atg_drivab.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_fault_select.h"
#include "atg/atg_ff_order.h"
#include "atg/atg_gate.h"
#include "atg/atg_hooks.h"
#include "atg/atg_install_links.h"
#include "atg/atg_pools.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_tap.h"
#include "atg/atg_untestable.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim_names.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"

namespace {

bool judge_untestable = false;
bool print_backtracks = false;

const char* vname(int v) {
  switch (v) {
    case 0: return "0";
    case 1: return "1";
    case ATG_VD: return "1";  // a faulty primary input: its good value
    case ATG_VDBAR: return "0";
    default: return "X";
  }
}

// The combinational driver's calling order for one fault.
void run_fault(int gate, int pin, int stuck) {
  target = -1;
  no_tgts = 0;
  spool_mod_link_list(tgt_list);
  tgt_list = nullptr;
  GAVE_UP_B = FAIL = GAVE_UP_F = 0;
  fault = stuck;
  const int w = stuck == 0 ? ATG_VD : ATG_VDBAR;
  gate_input_test = pin == 1 ? 0 : 1;
  fan_no = pin == 1 ? 0 : pin - 2;
  faulty_gate = cur_flt_el_num = gate;
  stuck_val = stuck;
  clear_list();
  for (int g = 1; g <= no_comp; ++g) {
    if (gate_buf[g]->assigned) gate_buf[g]->values[0] = ATG_VX, gate_buf[g]->assigned = 0;
  }
  initial_circuit_and_imply_VCCGND();
  D_forward_imply(gate);
  gen_pdcf_m(gate, w);
  clear_list();
  dalg(gate, stuck);
  while (front != nullptr) {
    frontier_rec* f = front->next;
    front->next = frontier_pool;
    frontier_pool = front;
    front = f;
  }
  rear = nullptr;
  while (jfront != nullptr) {
    frontier_rec* f = jfront->next;
    jfront->next = frontier_pool;
    frontier_pool = jfront;
    jfront = f;
  }
  jrear = nullptr;
  while (reached_wire_list != nullptr) {
    wire_link* l = reached_wire_list->next;
    reached_wire_list->next = wire_link_pool;
    wire_link_pool = reached_wire_list;
    reached_wire_list = l;
  }
  const bool tested = !FAIL;
  const bool proven = judge_untestable && !cpu_bound && atg_proves_untestable(gate, gate_input_test, fan_no, stuck);
  if (FAIL && (GAVE_UP_B || GAVE_UP_F) && proven) GAVE_UP_B = GAVE_UP_F = 0;
  const char* result = "TEST";
  if (FAIL) result = GAVE_UP_B ? "GAVE_UP_B" : GAVE_UP_F ? "GAVE_UP_F" : cpu_bound ? "GAVE_UP_T" : "FAIL";
  const atg_gate* r = gate_buf[gate];
  const int out_net = r->no_outputs > 0 ? r->out_nets[0] : 0;
  const char* in_net = pin == 1 ? "-" : sim_get_net_name(r->in_nets[pin - 2]);
  std::printf("fault %s %d %s %d %s", sim_get_net_name(out_net), pin, in_net, stuck, result);
  for (int i = 1; i <= nbr_PI; ++i) {
    const atg_gate* p = gate_buf[no_comp + i];
    std::printf(" %s", FAIL ? "X" : vname(p->values[0]));
  }
  std::printf("\n");
  if (tested && proven) std::printf("unsound %s %d %d\n", sim_get_net_name(out_net), pin, stuck);
  if (backup_vec != nullptr) std::printf("gave_up_on_the_way %d\n", GAVE_UP_B ? 1 : 0);
  if (print_backtracks) std::printf("backtracks %d justification %lld\n", no_backup,
                                     static_cast<long long>(justify_search_backtracks()));
}

// Requires the gate's output at v and justifies it by consistency drive.
void run_consis(int gate, int v) {
  clear_list();
  for (int g = 1; g <= no_comp + nbr_PI; ++g) gate_buf[g]->values[0] = ATG_VX, gate_buf[g]->assigned = 0;
  initial_circuit_and_imply_VCCGND();
  FAIL = GAVE_UP_B = GAVE_UP_F = 0;
  backup_count = 0;
  sol_num = 0;
  gate_buf[gate]->values[0] = static_cast<int8_t>(v);
  add_to_setco(gate, 0);
  aug_modin(gate, gate);
  target = gate;
  jint = -1;
  Con_back_imply();
  if (!FAIL) Con_forward_imply();
  std::vector<int8_t> before(static_cast<size_t>(no_comp + nbr_PI + 1));
  for (int g = 1; g <= no_comp + nbr_PI; ++g) before[static_cast<size_t>(g)] = gate_buf[g]->values[0];
  if (!FAIL) consis_drive();
  // Every line the justification gave a value must carry the mark.
  int unmarked = 0;
  for (int g = 1; g <= no_comp + nbr_PI; ++g) {
    const atg_gate* r = gate_buf[g];
    if (before[static_cast<size_t>(g)] == ATG_VX && r->values[0] != ATG_VX && !r->assigned) ++unmarked;
  }
  const char* result = FAIL ? (GAVE_UP_B ? "GAVE_UP_B" : "FAIL") : "TEST";
  std::printf("consis %s %d %s", sim_get_net_name(gate_buf[gate]->out_nets[0]), v, result);
  for (int i = 1; i <= nbr_PI; ++i) std::printf(" %s", FAIL ? "X" : vname(gate_buf[no_comp + i]->values[0]));
  std::printf(" unmarked %d\n", FAIL ? 0 : unmarked);
  clear_list();
  while (jfront != nullptr) {
    frontier_rec* f = jfront->next;
    jfront->next = frontier_pool;
    frontier_pool = jfront;
    jfront = f;
  }
  jrear = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  xpt_init_xpt_env("ATG", "Test Pattern Generator", KYP_RELEASE_STRING, "D-algorithm probe.");
  sim_control_install_links();
  sim_install_program_hooks(atg_program_hooks);
  atg_install_links();
  modelname = argv[1];
  out_modelname = argv[1];
  bool want_tap = false;
  std::string first_bits;
  const char* only_net = nullptr;
  int only_pin = 0, only_stuck = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tap") == 0) want_tap = true;
    if (std::strcmp(argv[i], "--nousetap") == 0) nousetap = 1;
    if (std::strcmp(argv[i], "--untestable") == 0) judge_untestable = true;
    if (std::strcmp(argv[i], "--no-learning") == 0) atg_learn_set_enabled(false);
    if (std::strcmp(argv[i], "--no-xpath") == 0) atg_xpath_set_enabled(false);
    if (std::strcmp(argv[i], "--backtracks") == 0) print_backtracks = true;
    if (std::strcmp(argv[i], "--max-forward") == 0 && i + 1 < argc) max_forward = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--max-backup") == 0 && i + 1 < argc) max_backup = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--first") == 0 && i + 1 < argc) first_bits = argv[++i];
    if (std::strcmp(argv[i], "--only") == 0 && i + 3 < argc)
      only_net = argv[i + 1], only_pin = std::atoi(argv[i + 2]), only_stuck = std::atoi(argv[i + 3]), i += 3;
  }
  atpg_flag = natg_flag = 1;
  podem_flag = 1;
  read_circuit();
  if (xpt_supply1_nets_ptr != nullptr) VCC_net_num = xpt_supply1_nets_ptr->net;
  if (xpt_supply0_nets_ptr != nullptr) GND_net_num = xpt_supply0_nets_ptr->net;
  gen_gate_structure_from_vozo();
  if (want_tap) {
    bypass_tap_call = 1;
    execute_and_read_tap(argc, argv);
    load_scoap_numbers();
  }
  cpu_limit = 1000000;
  std::vector<uint8_t> first(static_cast<size_t>(nbr_PI) + 1, 0);
  if (!first_bits.empty()) {
    if (first_bits.size() != static_cast<size_t>(nbr_PI)) {
      std::fprintf(stderr, "--first needs %d values\n", nbr_PI);
      return 2;
    }
    for (int p = 1; p <= nbr_PI; ++p) first[static_cast<size_t>(p)] = first_bits[static_cast<size_t>(p - 1)] == '1' ? 1 : 0;
    backup_vec = first.data();
  }
  std::printf("inputs");
  for (int i = 1; i <= nbr_PI; ++i) {
    const atg_gate* p = gate_buf[no_comp + i];
    std::printf(" %s", sim_get_net_name(p->out_nets[0]));
  }
  std::printf("\n");
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ff-order") != 0) continue;
    // The state-element records the generator's start-up makes.
    std::vector<flip_flop_rec> ffs(static_cast<size_t>(ff_count));
    flip_flop_array = ffs.data();
    for (int g = 1; g <= no_comp; ++g)
      if (atg_is_state_gate(g)) ffs[static_cast<size_t>(gate_buf[g]->ff_index)].gate = g, ffs[static_cast<size_t>(gate_buf[g]->ff_index)].distance = -1;
    reorder_ff_list();
    for (const num_descr* n = ff_list; n != nullptr; n = n->next) {
      const atg_gate* r = gate_buf[n->number];
      std::printf("ff %s %d\n", sim_get_net_name(r->out_nets[0]), flip_flop_array[r->ff_index].distance);
    }
    int trapped = 0;
    for (int g = 0; g < no_gate; ++g) trapped += are_faults_trapped_inFF(g);
    std::printf("trapped %d\n", trapped);
    flip_flop_array = nullptr;
    return 0;
  }
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--drive") != 0) continue;
    for (int g = 0; g < no_gate; ++g) {
      const atg_gate* r = gate_buf[g];
      std::printf("gate %d %d %s %d %d %d", g, r->type, r->no_outputs > 0 ? sim_get_net_name(r->out_nets[0]) : "-",
                  r->po_mark == ATG_PO_MARK ? 1 : 0, r->cc0, r->cc1);
      for (int j = 0; j < r->no_fanin; ++j) std::printf(" %d", r->fanin[j]);
      std::printf("\n");
    }
    for (int g = 1; g <= no_comp; ++g) {
      const atg_gate* r = gate_buf[g];
      if (r->no_outputs == 0) continue;
      for (int pin = 1; pin <= 1 + r->no_fanin; ++pin) {
        for (int s = 0; s <= 1; ++s) {
          faulty_gate = cur_flt_el_num = g;
          faulty_net = pin == 1 ? r->out_nets[0] : r->in_nets[pin - 2];
          stuck_val = s;
          gate_input_test = pin == 1 ? 0 : 1;
          fan_no = pin == 1 ? 0 : pin - 2;
          begin_cpu_time = xpt_cpu_time();
          comp_drivability();
          std::printf("drive %s %d %d", sim_get_net_name(r->out_nets[0]), pin, s);
          for (const mod_link* t = tgt_list; t != nullptr; t = t->next) {
            const atg_gate* k = gate_buf[t->gate];
            std::printf(" %d:%d:%d", t->gate, t->second, t->second == ATG_VD ? k->drive_d : k->drive_dbar);
          }
          std::printf("\n");
        }
      }
    }
    std::fflush(stdout);
    return 0;
  }
  bool consis = false;
  for (int i = 2; i < argc; ++i) consis |= std::strcmp(argv[i], "--consis") == 0;
  if (consis) {
    for (int g = 1; g <= no_comp; ++g)
      if (gate_buf[g]->no_outputs > 0 && gate_buf[g]->type != ATG_X_GATE)
        for (int v = 0; v <= 1; ++v) run_consis(g, v);
    std::fflush(stdout);
    return 0;
  }
  for (int g = 1; g <= no_comp + nbr_PI; ++g) {
    const atg_gate* r = gate_buf[g];
    if (r->no_outputs == 0) continue;
    const int pins = g > no_comp ? 1 : 1 + r->no_fanin;
    for (int pin = 1; pin <= pins; ++pin) {
      for (int s = 0; s <= 1; ++s) {
        if (only_net != nullptr && (std::strcmp(sim_get_net_name(r->out_nets[0]), only_net) != 0 ||
                                    pin != only_pin || s != only_stuck))
          continue;
        run_fault(g, pin, s);
      }
    }
  }
  std::fflush(stdout);
  return 0;
}
