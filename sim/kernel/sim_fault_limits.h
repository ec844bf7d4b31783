// Ranking faults by memory (fault effects) and activity (faulty
// evaluations), the printed reports of the heaviest faults, dropping them
// (suspend), the automatic repartition that suspends the faults with the
// most fault effects when memory runs out, and the fault-simulation
// commands of help class 4 (initialize_flt_cmd).
#pragma once

#include <cstdint>

#include "sim/sim_fault.h"

extern uint64_t repartition_count;          // repartitions made
extern uint64_t repartition_num_fep;        // fault effects released by repartition
extern long repartition_suspended_faults;   // faults suspended by automatic repartition (exit status 9)

// Simulated fault origins; with `selective` only those with fault effects
// (with_counts) or with activity (with_counts 0). 0 outside fault simulation.
int sim_count_active_foa(int with_counts, int selective);

// Fills sim_foa_base_sort_ptr with the simulated faults having activity
// (by_fault_effects 0) or fault effects (1), heaviest first; the count.
void sim_sort_hyper_faults(int* count, int by_fault_effects);

// Prints (and with `suspend` drops) the n heaviest faults (n -1: 10).
void dump_sorted_hyper(int n, int by_fault_effects, int suspend);

// Drops the faults with the most fault effects until `percent` of the
// active fault effects are released (automatic: memory ran out).
void sim_process_fep_repartition(int percent, int automatic);

// Drops one simulated fault for suspend and repartition: DETECTED or
// PROBABLE when detected so, else SUSPENDED. Returns the new status, or
// -1 when F is not simulated (or names no origin).
int sim_suspend_fault(fault_id f);

// Points sim_links' repartition and active-origin count at the above.
void sim_install_fault_links();

// Registers the fault-simulation commands of help class 4
// (sim_fault_cmds.cpp); the command table's set-up calls it once.
void initialize_flt_cmd();
