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
// The memory primitives' output level; X here.
int ram_gate(sim_el_pin* pins, sim_el* el);
int mpram_gate(sim_el_pin* pins, sim_el* el);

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
// The stored value (0, 1, 2 = X, also never stored) of a memory element at
// an address; 5 when the element is no memory or the address is not below
// its address count. Stand-in: a map per element, no fault memories.
int sim_get_ram_addr_data(int el, uint32_t addr);
// Stores 0, 1 or 2 at an address of a memory element; other values, other
// elements and addresses out of range are ignored. Stand-in: the same map.
void sim_put_ram_addr_data(int el, int value, uint32_t addr, int force);
// The memory primitives' output level in the machine of fault F: X here.
int fault_ram_gate(uint8_t* state, fault_id fault, sim_el* el);
int fault_mpram_gate(uint8_t* state, fault_id fault, sim_el* el);
// Makes fault F's memory contents of memory element `el` equal to the good
// machine's: nothing here (no memory primitive keeps fault memories yet).
void sim_converge_fault_ram_mem(int el, fault_id fault);
