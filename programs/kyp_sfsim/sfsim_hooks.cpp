// kyp_sfsim's table of the simulation core's program hooks (see sfsim.h).
#include "programs/kyp_sfsim/sfsim.h"

#include "sim/kernel/sim_program_hooks.h"

namespace {

int silent_interrupt_option(int, char*) { return 0; }

}  // namespace

core_program_hooks sfsim_program_hooks() {
  core_program_hooks hooks = sim_neutral_program_hooks;
  hooks.atg_interrupt_option = silent_interrupt_option;
  hooks.spool_num_list = sim_keep_num_list;
  return hooks;
}
