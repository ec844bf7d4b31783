// Stand-ins for kernel services that later parts of the kernel build: the
// time-queue dump, dropping an oscillating fault, the path-condition test
// and the memory evaluations; and the pin-to-pin delay record of the delay
// file with its condition node, which the delay-file binding builds.
#pragma once

#include <cstdint>

#include "sim/sim_fault.h"

struct sim_el_pin;
struct sim_el;

// A node of a path-condition tree: only its type is read here (0 holds
// always, 39 is the else condition of a CONDELSE entry).
struct pp_cond_node {
  uint8_t type;
};
inline constexpr uint8_t PP_COND_ELSE = 39;

// One pin-to-pin delay of an element. kind: top two bits 0 for an
// alternative path delay, non-zero for an added (INCREMENT) delay. The
// twelve delays are in the order 01 10 0z z1 1z z0 0x x1 1x x0 xz zx.
struct pp_delay_path {
  pp_delay_path* next;
  int32_t source_net;
  pp_cond_node* cond;
  uint8_t kind;
  uint32_t delay[12];
};

// Dumps the time queue (0 the current slot, else all); prints nothing here.
void tq_dump(int all);
// Ends the simulation of an oscillating fault; does nothing here.
void drop_oscillating_fault(fault_id fault, int zero_delay);
// 1 when the path condition holds: here 1 for a null tree or a type-0 root,
// else 0.
int sim_is_pp_cond_true(const pp_cond_node* cond);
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

// Loads the fault list into fault origins and sets sig_faults. Stand-in:
// no fault (sig_faults 0).
void read_flt_file();
extern int sig_faults;  // faults read by read_flt_file
// The fault-simulation run loop. Stand-in: the good-machine run loop.
void run_vozo();
// The fault-effect count limit. Stand-in: nothing.
void sim_compute_hyper_limits();
// Selects the fault table of the acceleration mode. Stand-in: nothing.
void sim_set_vozo_accelerate_mode();
// Registers the fault commands. Stand-in: nothing.
void initialize_flt_cmd();
// The empty debug-command hook.
void init_debug();
// Recomputes the dead marks of all nets. Stand-in: nothing.
void check_dead_ends();
// The state code of the RAM driving the net at the address; 5 when the
// driver is no RAM or the address is out of range. Stand-in: 5.
int sim_get_ram_addr_data(int net, uint32_t address);

// Fault-effect and fault-origin dumps of "show fe" and "show fo" (element
// number, -1 all) and the fault lists sorted by activity ("show hyper...":
// count -1 the default; by_effects 1 the most fault effects, 0 the most
// evaluations). Stand-ins: nothing.
void dump_fe(int el);
void dump_fo(int el);
void dump_sorted_hyper(int count, int by_effects, int flag);

#include <cstdio>
struct sim_vec;
// Writes the contents of the RAMs driving the vector's nets to the stream
// ("memunload"). Stand-in: the vector's name and a line end.
void sim_unload_ram_memory(sim_vec* vec, FILE* stream);
