// The advisor's definitions of the core's program hooks: six neutral ones
// here; dft_collect_data is the per-vector collection of the duve library.
#include <cstdio>

#include "sim/control/sim_program_hooks.h"

int call_atg_terminate(int) { return 0; }

int atg_interrupt_option(int, char*) {
  std::fputs("\n", stdout);
  std::fputs("Unrecognized response!\n", stdout);
  std::fflush(stdout);
  return 0;
}

const char* atg_lookup_global_pin_freeze(int) { return nullptr; }

int print_bml_var_value(sim_symbol*) { return 0; }

num_descr* alloc_num_descr(int) { return nullptr; }

int spool_num_list(num_descr*) { return 0; }
