// Stand-ins of later kernel parts (see kernel_standins.h).
#include "sim/kernel/kernel_standins.h"

#include "sim/sim_logic.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"
#include "sim/sim_model.h"
#include "sim/sim_ram.h"

void tq_dump(int) {}
int sim_get_el_num_visible_faults(int) { return 0; }
int sim_get_bus_num_visible_faults(sim_bus*) { return 0; }
long repartition_suspended_faults = 0;

void initialize_flt_cmd() {}
void init_debug() {}

void dump_fe(int) {}
void dump_fo(int) {}
void dump_sorted_hyper(int, int, int) {}

sim_scan_cell* sim_get_scan_el_cell_ptr(int) { return nullptr; }
