// kyp_sfsim: the serial fault-simulation cross-check. Runs the simulator
// program once as the fault simulator and then once per fault as the logic
// simulator with the fault frozen in, and compares.
#include "lib/xpt/sim_alloc.h"
#include "programs/kyp_sfsim/sfsim.h"
#include "sim/kernel/sim_program_hooks.h"

int main(int argc, char** argv) {
  sim_catch_allocation_failures();
  sim_install_program_hooks(sfsim_program_hooks());
  sfsim_parse_args(argc, argv);
  return sfsim_run();
}
