// Stand-ins of later kernel parts (see kernel_standins.h).
#include "sim/kernel/kernel_standins.h"

#include <cstdio>

#include "sim/sim_logic.h"
#include "sim/sim_vec.h"
#include "sim/stimulus/sim_run.h"

void tq_dump(int) {}
void drop_oscillating_fault(fault_id, int) {}
int sim_is_pp_cond_true(const pp_cond_node* cond) { return cond == nullptr || cond->type == 0 ? 1 : 0; }
int ram_gate(sim_el_pin*, sim_el*) { return LS_AX; }
int mpram_gate(sim_el_pin*, sim_el*) { return LS_AX; }
int sim_get_el_num_visible_faults(int) { return 0; }
int sim_get_bus_num_visible_faults(sim_bus*) { return 0; }
long repartition_suspended_faults = 0;

int sig_faults = 0;
void read_flt_file() { sig_faults = 0; }
void run_vozo() { run_sim(); }
void sim_compute_hyper_limits() {}
void sim_set_vozo_accelerate_mode() {}
void initialize_flt_cmd() {}
void init_debug() {}
void check_dead_ends() {}
int sim_get_ram_addr_data(int, uint32_t) { return 5; }

void dump_fe(int) {}
void dump_fo(int) {}
void dump_sorted_hyper(int, int, int) {}

void sim_unload_ram_memory(sim_vec* vec, FILE* stream) {
  std::fprintf(stream, "%s\n", vec != nullptr && vec->name != nullptr ? vec->name : "");
}
