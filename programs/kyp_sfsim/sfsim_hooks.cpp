// kyp_sfsim's table of the simulation core's program hooks: all neutral,
// the interrupt menu's hook silent, and number cells handed over are left
// alone (the program runs the simulator as children and loads no circuit).
#include "programs/kyp_sfsim/sfsim.h"

#include "sim/control/sim_program_hooks.h"

namespace {

int sfsim_terminate(int) { return 0; }
int sfsim_interrupt_option(int, char*) { return 0; }
int sfsim_collect_data(int value) { return value; }
const char* sfsim_pin_freeze(int) { return nullptr; }
int sfsim_bml_var_value(sim_symbol*) { return 0; }
num_descr* sfsim_alloc_num_descr(int) { return nullptr; }
int sfsim_spool_num_list(num_descr*) { return 0; }

}  // namespace

const core_program_hooks sfsim_program_hooks = {
    sfsim_terminate,     sfsim_interrupt_option, sfsim_collect_data,  sfsim_pin_freeze,
    sfsim_bml_var_value, sfsim_alloc_num_descr,  sfsim_spool_num_list,
};
