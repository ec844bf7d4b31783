// Loads a compiled circuit from the working directory, reads a delay file
// into it and prints every element's pin-to-pin records, for the tests that
// run it as a process.
//
//   sim_sdf_probe <model> <sdf file> [--ps N] [--delay 1|2|3]
//                 [--set NET=LETTER ...]
//
// Prints "read <result>", then per record, in element and list order:
//   rec <element> <source net> <kind byte> <12 delays>
//   cond <1|0>                      (records with a condition: whether it
//                                    holds with the nets set by --set)
// followed by display_cond_node's lines for records with a condition.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/sim_symtab.h"
#include "lib/xpt/xpt_env.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_pp_delay.h"
#include "sim/model/sim_sdf_bind.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_read_circuit.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sim_sdf_probe <model> <sdf file> [options]\n");
    return 2;
  }
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Simulates a circuit.");
  modelname = argv[1];
  sdf_file_name = argv[2];
  std::vector<std::pair<std::string, char>> sets;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--ps" && i + 1 < argc) ps_precision = std::atoi(argv[++i]), half_ps_precision = ps_precision / 2;
    else if (a == "--delay" && i + 1 < argc) sim_mintypmax_delay_option = std::atoi(argv[++i]);
    else if (a == "--set" && i + 1 < argc) {
      const std::string s = argv[++i];
      const size_t eq = s.find('=');
      if (eq == std::string::npos || eq + 1 >= s.size()) return 2;
      sets.emplace_back(s.substr(0, eq), s[eq + 1]);
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  read_circuit();
  const int rc = sim_read_sdf();
  std::printf("read %d\n", rc);
  for (const auto& [name, letter] : sets) {
    const int net = sim_lookup_net_num(name.c_str());
    const char* p = std::strchr(logic_state_chr, letter);
    if (net <= 0 || p == nullptr) {
      std::fprintf(stderr, "cannot set %s\n", name.c_str());
      return 2;
    }
    net_array[net].value = static_cast<uint8_t>(p - logic_state_chr);
  }
  for (int e = 1; e <= element_count; ++e) {
    for (const pp_delay_path* r = el_supp_array[e].pp_delays; r != nullptr; r = r->next) {
      std::printf("rec %s %s %d", sim_get_el_name(e), sim_get_net_name(r->source_net), r->kind);
      for (uint32_t d : r->delay) std::printf(" %u", d);
      std::printf("\n");
      if (r->cond != nullptr) {
        std::printf("cond %d\n", sim_is_pp_cond_true(r->cond));
        display_cond_node(r, r->source_net);
      }
    }
  }
  for (int e = 1; e <= element_count; ++e)
    std::printf("gate %s %u %u\n", sim_get_el_name(e), el_array[e].delay[0], el_array[e].delay[1]);
  return 0;
}
