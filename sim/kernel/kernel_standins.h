// Stand-ins for kernel services that later parts of the kernel build: the
// time-queue dump, the path-condition test, the memory evaluations (good
// and faulty) and the convergence of a fault's memory; and the pin-to-pin delay record of the delay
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
// 1 when the path condition holds: here 1 for a null tree or a type-0 root,
// else 0.
int sim_is_pp_cond_true(const pp_cond_node* cond);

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
