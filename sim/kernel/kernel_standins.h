// Stand-ins for kernel services that later parts of the kernel build: the
// time-queue dump, the path-condition test, the memory evaluations (good
// and faulty) and the convergence of a fault's memory; and the pin-to-pin delay record of the delay
// file with its condition node, which the delay-file binding builds.
#pragma once

#include <cstdint>

#include "sim/sim_fault.h"
#include "sim/kernel/sim_debug_dumps.h"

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

// 1 when the path condition holds: here 1 for a null tree or a type-0 root,
// else 0.
int sim_is_pp_cond_true(const pp_cond_node* cond);
// The memory primitives' output level; X here.
int ram_gate(sim_el_pin* pins, sim_el* el);
int mpram_gate(sim_el_pin* pins, sim_el* el);


// ---- fault simulation set-up and run, start-up services ----

// Registers the fault-simulation commands (sim_fault_cmds.cpp).
void initialize_flt_cmd();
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
// Copies fault F's memory contents of memory element `el` into the good
// machine (fault insertion): nothing here.
void sim_copy_fault_ram_states_to_good(int el, fault_id fault);
