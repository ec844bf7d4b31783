// kyp_duve's table of the core's program hooks (see duve_hooks.h).
#include "programs/kyp_duve/duve_hooks.h"

#include "duve/duve_advisor.h"

core_program_hooks duve_program_hooks() {
  core_program_hooks hooks = sim_neutral_program_hooks;
  hooks.dft_collect_data = duve_collect_data;
  hooks.spool_num_list = sim_keep_num_list;
  return hooks;
}
