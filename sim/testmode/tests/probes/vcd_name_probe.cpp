// Loads a compiled circuit and answers the bus-bit name tests of the VCD
// writer for its nets, for the tests that run it as a process.
//
//   vcd_name_probe <model> <net a> <net b> ...
//     per pair: "match <a> <b> <sim_net_vector_name_match>"; per net:
//     "bit <name> <sim_net_is_valid_vector_bit> <index>"
#include <cstdio>
#include <cstdlib>

#include "lib/xpt/xpt_env.h"
#include "lib/xpt/xpt_nam_query.h"
#include "sim/control/sim_options.h"
#include "sim/sim_read_circuit.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_vector_bits.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  xpt_init_xpt_env("LSIM", "Logic Simulator", KYP_RELEASE_STRING, "Loads a circuit.");
  modelname = argv[1];
  read_circuit();
  for (int i = 2; i + 1 < argc; i += 2) {
    const int a = get_netnum_from_netname(argv[i], 0);
    const int b = get_netnum_from_netname(argv[i + 1], 0);
    if (a <= 0 || b <= 0) return 3;
    std::printf("match %s %s %d\n", argv[i], argv[i + 1], sim_net_vector_name_match(a, b));
  }
  for (int i = 2; i < argc; ++i) {
    int index = -1;
    const int bit = sim_net_is_valid_vector_bit(get_netnum_from_netname(argv[i], 0), &index);
    std::printf("bit %s %d %d\n", argv[i], bit, index);
  }
  return 0;
}
