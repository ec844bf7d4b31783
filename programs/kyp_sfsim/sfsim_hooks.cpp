// kyp_sfsim's definitions of the simulation core's program hooks
// (sim/control/sim_program_hooks.h): all neutral, the interrupt menu's hook
// silent, and number cells handed over are left alone.
#include "sim/control/sim_program_hooks.h"

int call_atg_terminate(int) { return 0; }
int atg_interrupt_option(int, char*) { return 0; }
int dft_collect_data(int value) { return value; }
const char* atg_lookup_global_pin_freeze(int) { return nullptr; }
int print_bml_var_value(sim_symbol*) { return 0; }
num_descr* alloc_num_descr(int) { return nullptr; }
int spool_num_list(num_descr*) { return 0; }
