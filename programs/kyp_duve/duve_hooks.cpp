// kyp_duve's table of the core's program hooks (see duve_hooks.h).
#include "programs/kyp_duve/duve_hooks.h"

#include <cstdio>

#include "duve/duve_advisor.h"

namespace {

int duve_terminate(int) { return 0; }

int duve_interrupt_option(int, char*) {
  std::fputs("\n", stdout);
  std::fputs("Unrecognized response!\n", stdout);
  std::fflush(stdout);
  return 0;
}

const char* duve_pin_freeze(int) { return nullptr; }

int duve_bml_var_value(sim_symbol*) { return 0; }

num_descr* duve_alloc_num_descr(int) { return nullptr; }

int duve_spool_num_list(num_descr*) { return 0; }

}  // namespace

const core_program_hooks duve_program_hooks = {
    duve_terminate,     duve_interrupt_option, duve_collect_data,   duve_pin_freeze,
    duve_bml_var_value, duve_alloc_num_descr,  duve_spool_num_list,
};
