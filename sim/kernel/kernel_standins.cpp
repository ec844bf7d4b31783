// Stand-ins of later kernel parts (see kernel_standins.h).
#include "sim/kernel/kernel_standins.h"

#include "sim/sim_logic.h"

void tq_dump(int) {}
void drop_oscillating_fault(fault_id, int) {}
int sim_is_pp_cond_true(const pp_cond_node* cond) { return cond == nullptr || cond->type == 0 ? 1 : 0; }
int ram_gate(sim_el_pin*, sim_el*) { return LS_AX; }
int mpram_gate(sim_el_pin*, sim_el*) { return LS_AX; }
int sim_get_el_num_visible_faults(int) { return 0; }
int sim_get_bus_num_visible_faults(sim_bus*) { return 0; }
long repartition_suspended_faults = 0;
