// Stand-ins of later kernel parts (see kernel_standins.h).
#include "sim/kernel/kernel_standins.h"

#include "sim/sim_logic.h"

void tq_dump(int) {}
int sim_is_pp_cond_true(const pp_cond_node* cond) { return cond == nullptr || cond->type == 0 ? 1 : 0; }
int ram_gate(sim_el_pin*, sim_el*) { return LS_AX; }
int mpram_gate(sim_el_pin*, sim_el*) { return LS_AX; }
int fault_ram_gate(uint8_t*, fault_id, sim_el*) { return LS_AX; }
int fault_mpram_gate(uint8_t*, fault_id, sim_el*) { return LS_AX; }
void sim_converge_fault_ram_mem(int, fault_id) {}
