// Access to memory contents from outside the evaluation: sizes, one
// address, the store of the memory load command, the memory dump of the
// "memunload" command and the reset of a memory to all X. Elements are
// element numbers; an invalid number or an element that is no memory gives
// the neutral result named with each function.
#pragma once

#include <cstdint>
#include <cstdio>

struct sim_vec;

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
// Returns memory `el` to all X with an empty changed-address list.
void sim_clear_set_to_x_ram_faults(int el);
