// Runs the initialisation and scan services of the sequential search on
// their own, for the tests that run it as a process.
//
//   atg_init_probe bits N            the first N bits of the random phases'
//                                    generator, as one string
//   atg_init_probe budgets N...      "budgets <n> <budget1> <budget2>" each
//   atg_init_probe fill I F E [S]    one random-phase fill with I inputs, F
//                                    state elements, E stimulus entries and
//                                    input position S tied to a supply:
//                                    "drawn <bits> save <area> entries <v>..."
//   atg_init_probe pad NAME...       "pad <length> <width>" each
//   atg_init_probe classify <model>  loads the model, orders and classes its
//                                    state elements: "ff <name> class <c>
//                                    set <input> <active> reset <input>
//                                    <active> distance <d>", "list <k>" with
//                                    the gate numbers of each class list,
//                                    "srpin <input> <inactive>" each
//   atg_init_probe uninit <model>    loads the model and prints the
//                                    uninitialised list (every element X)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atg/atg_ff_order.h"
#include "atg/atg_gate.h"
#include "atg/atg_hooks.h"
#include "atg/atg_init.h"
#include "atg/atg_install_links.h"
#include "atg/atg_pools.h"
#include "atg/atg_pscan.h"
#include "atg/atg_random_phase.h"
#include "atg/atg_scan_report.h"
#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"
#include "sim/control/sim_startup.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"

namespace {

void load(const char* model) {
  xpt_init_xpt_env("ATG", "Test Pattern Generator", KYP_RELEASE_STRING, "Initialisation probe.");
  sim_control_install_links();
  sim_install_program_hooks(atg_program_hooks);
  atg_install_links();
  modelname = const_cast<char*>(model);
  out_modelname = const_cast<char*>(model);
  atpg_flag = natg_flag = 1;
  read_circuit();
  if (xpt_supply1_nets_ptr != nullptr) VCC_net_num = xpt_supply1_nets_ptr->net;
  if (xpt_supply0_nets_ptr != nullptr) GND_net_num = xpt_supply0_nets_ptr->net;
  gen_gate_structure_from_vozo();
  if (ff_count > 0) {
    flip_flop_array = static_cast<flip_flop_rec*>(m_alloc(sizeof(flip_flop_rec) * static_cast<size_t>(ff_count)));
    for (int g = 1; g <= no_comp; ++g) {
      const int t = gate_buf[g]->type;
      if (t == DFF1 || t == DLATCH || t == MEMCELL || t == RAM || t == MPRAM) {
        flip_flop_array[gate_buf[g]->ff_index].gate = g;
        flip_flop_array[gate_buf[g]->ff_index].last_value = 2;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  if (mode == "bits") {
    create_random_generator();
    const int n = std::atoi(argv[2]);
    for (int i = 0; i < n; ++i) std::putchar('0' + random_generator_bit());
    std::putchar('\n');
    return 0;
  }
  if (mode == "budgets") {
    for (int i = 2; i < argc; ++i) {
      int b1 = 0, b2 = 0;
      random_scan_budgets(std::atoi(argv[i]), &b1, &b2);
      std::printf("budgets %s %d %d\n", argv[i], b1, b2);
    }
    return 0;
  }
  if (mode == "fill" && argc >= 5) {
    // fill <inputs> <state elements> <stimulus entries> [supply position]
    nbr_PI = std::atoi(argv[2]);
    ff_count = std::atoi(argv[3]);
    if (argc >= 6) GND_vec_index_list = alloc_num_descr(std::atoi(argv[5]));
    pin_cond* entries = nullptr;
    for (int i = 0; i < std::atoi(argv[4]); ++i) {
      pin_cond* p = ps_create_pin_cond(i + 1, 2, 0, 2, 0);
      p->next = entries;
      entries = p;
    }
    std::string save(static_cast<size_t>(nbr_PI) + 2, '-');
    create_random_generator();
    const int drawn = random_scan_fill(save.data(), entries);
    std::printf("drawn %d save %s entries", drawn, save.c_str());
    for (const pin_cond* p = entries; p != nullptr; p = p->next) std::printf(" %d", p->value);
    std::printf("\n");
    return 0;
  }
  if (mode == "pad") {
    for (int i = 2; i < argc; ++i) std::printf("pad %zu %d\n", std::strlen(argv[i]), ps_name_pad(argv[i]));
    return 0;
  }
  load(argv[2]);
  if (mode == "classify") {
    reorder_ff_list();
    classify_flip_flops();
    for (int i = 0; i < ff_count; ++i) {
      const flip_flop_rec& f = flip_flop_array[i];
      std::printf("ff %s class %d set %d %d reset %d %d distance %d\n", sim_get_el_name(f.gate), f.ff_class,
                  f.set_input, f.set_value, f.reset_input, f.reset_value, f.distance);
    }
    num_descr* const lists[9] = {ff_control0, ff_control1, ff_control2, ff_control3, ff_control4,
                                 ff_control5, ff_control6, ff_control7, ff_control8};
    for (int k = 0; k < 9; ++k) {
      std::printf("list %d", k);
      for (const num_descr* n = lists[k]; n != nullptr; n = n->next) std::printf(" %s", sim_get_el_name(n->number));
      std::printf("\n");
    }
    for (const pin_cond* p = SR_PI_pin_nbr; p != nullptr; p = p->next) std::printf("srpin %d %d\n", p->object, p->value);
    return 0;
  }
  if (mode == "uninit") {
    std::printf("count %d\n", uninit_check());
    print_uninitialized_ff_list();
    return 0;
  }
  return 2;
}
