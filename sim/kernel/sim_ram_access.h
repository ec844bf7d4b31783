// Access to memory contents from outside the evaluation: sizes, one
// address, the store of the memory load command, the memory dump of the
// "memunload" command and the reset of a memory to all X. Elements are
// element numbers; an invalid number or an element that is no memory gives
// the neutral result named with each function.
#pragma once

#include <cstdint>
#include <cstdio>

#include "sim/sim_fault.h"

struct sim_vec;
struct pin_cond;
struct ram_addr_rec;

// The memory element's number of address bits; 0 for no memory.
int sim_get_ram_num_addr_bits(int el);
// Its number of addresses 2^n; 0 for no memory or no address bits.
uint32_t sim_get_ram_num_addr(int el);
// The good memory's value at `addr`: 0, 1 or 2 (X, also never stored); 5
// for no memory or an address not below 2^n.
int sim_get_ram_addr_data(int el, uint32_t addr);
// Stores 0, 1 or 2 at `addr` of the good memory (other values, elements or
// addresses: nothing). Unless `force` is set, a fault simulation refuses it
// after time 0, and at time 0 once the memory has fault memories (warning
// 21903). The fault machines are not told of the change.
void sim_put_ram_addr_data(int el, int value, uint32_t addr, int force);
// Writes the memory dump of `vec` to `out`: a header naming the memory
// behind each column, then one line per address that any of them holds
// known (the caller checked that every net is driven by a memory).
void sim_unload_ram_memory(sim_vec* vec, FILE* out);
// Returns memory `el` to all X with an empty changed-address list and, in
// fault simulation outside a trial simulation, drops the fault memories of
// its fault origins and fault effects (clearing their state bytes).
void sim_clear_set_to_x_ram_faults(int el);
// The number of simulated faults (UNDETECTED, ATG_GAVE_UP, ATG_WONT) whose
// memory holds a known value at `addr` while the good memory holds a known
// value there; 1 at the first with `stop_at_first`. 0 for invalid input.
int sim_get_ram_num_visible_faults(int el, int stop_at_first, uint32_t addr);
// Builds at `*list` (emptied first) up to `limit` addresses where a
// simulated fault holds a known value and the good memory a known value,
// newest first, at most limit/3 + 1 from one fault, visiting at most
// 8 * limit faults once the list is not empty.
void sim_get_ram_visible_faddr(int el, pin_cond** list, int limit);
// Drops fault `fault`'s memory of element `el` (convergence, dropped faults).
void sim_converge_fault_ram_mem(int el, fault_id fault);
// The head of fault `fault`'s difference list in memory `el`, or null.
ram_addr_rec* sim_get_fault_ram_diff_ptr(int el, fault_id fault);
// Stores every difference of the fault into the good memory (no change
// recorded); the fault memory stays.
void sim_copy_fault_ram_states_to_good(int el, fault_id fault);
