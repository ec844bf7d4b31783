// Stand-ins for kernel services that later parts of the kernel build: the
// time-queue dump, the memory evaluations (good
// and faulty) and the convergence of a fault's memory.
// The pin-to-pin delay record is the delay-file binding's (model/sim_pp_delay.h).
#pragma once

#include <cstdint>

#include "sim/sim_fault.h"

struct sim_el_pin;
struct sim_el;

#include "sim/model/sim_pp_delay.h"

// Dumps the time queue (0 the current slot, else all); prints nothing here.
void tq_dump(int all);

struct sim_bus;
// The number of faults whose faulty value is visible at an element, or at
// the drivers of a bus's nets (the visible-fault monitor). 0 here.
int sim_get_el_num_visible_faults(int el);
int sim_get_bus_num_visible_faults(sim_bus* bus);
// Faults suspended by automatic repartition (the end of run exits 9 then).
extern long repartition_suspended_faults;

// ---- fault simulation set-up and run, start-up services ----

// Registers the fault commands. Stand-in: nothing.
void initialize_flt_cmd();
// The empty debug-command hook.
void init_debug();

// Fault-effect and fault-origin dumps of "show fe" and "show fo" (element
// number, -1 all) and the fault lists sorted by activity ("show hyper...":
// count -1 the default; by_effects 1 the most fault effects, 0 the most
// evaluations). Stand-ins: nothing.
void dump_fe(int el);
void dump_fo(int el);
void dump_sorted_hyper(int count, int by_effects, int flag);

// The memory primitives, their contents and fault memories are the kernel's
// own (sim_ram_gate.h, sim_ram_access.h).
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_ram_gate.h"

// The scan-chain cell of an element over every chain, or null. Stand-in
// until the scan file builds chains: null (no element is a chain cell).
struct sim_scan_cell;
sim_scan_cell* sim_get_scan_el_cell_ptr(int el);
