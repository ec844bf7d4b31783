// Storage of the memory elements (RAM, MPRAM, CRAM, CMPRAM): the address
// records and their shared free list, the paged and sparse forms of a
// memory's contents, the lookups and stores on one address, the list of
// known addresses and the record of the addresses an evaluation changed.
// Every address holds 0, 1 or 2 (X); an address never stored reads X.
#pragma once

#include <cstdint>

#include "sim/sim_fault.h"
#include "sim/sim_ram.h"

// One address with its value: a sorted list link and one word holding the
// value in bits 31-30 and the address in bits 29-0.
struct ram_addr_rec {
  ram_addr_rec* next;
  uint32_t word;
};
inline uint32_t ram_rec_addr(const ram_addr_rec* r) { return r->word & 0x3FFFFFFFu; }
inline int ram_rec_value(const ram_addr_rec* r) { return static_cast<int>(r->word >> 30); }
inline void ram_rec_set_value(ram_addr_rec* r, int v) {
  r->word = (r->word & 0x3FFFFFFFu) | (static_cast<uint32_t>(v) << 30);
}

// One fault's memory of one memory element: the addresses where it differs
// from the good memory (never holding the good value), in address order.
struct ram_fault_mem {
  ram_fault_mem* next;
  fault_id fault;
  ram_addr_rec* diffs;
  int32_t count;        // records in diffs
  double write_time;    // the fault's latest write, time units; -1 none
  int32_t write_delta;  // its delta count; -1 none
};
// The fault memory of the fault being evaluated (null outside a faulty
// evaluation); the read and write rules with the fault flag use it.
extern ram_fault_mem* ram_cur_fault_mem;
extern int32_t sim_ram_fault_mem_pool_count;

// Address records allocated so far (grows by 63 per block).
extern int32_t sim_ram_ad_mem_pool_count;

// A record from the shared free list (value X, address 0, no next).
ram_addr_rec* ram_addr_rec_get();
// Returns one record to the shared free list.
void ram_addr_rec_put(ram_addr_rec* rec);
// Finds the record of `addr` in the sorted list at `*head`. With `create`
// set a missing one is inserted in order with value X and `*created` (when
// not null) says so. Returns null when absent and not created.
ram_addr_rec* ram_addr_list_find(ram_addr_rec** head, uint32_t addr, int create, int* created);
// Returns a whole list to the free list and empties the head.
void ram_addr_list_free(ram_addr_rec** head);

// The descriptor of memory element `el`, or null when it has none or no
// address bits.
ram_mem* ram_descriptor(int el);
// The u32 word and the bit position (through `bitpos`) that hold `addr`:
// the page word or the sparse record's word (position 30). With `create`
// a missing page (all X) or record (X) is made; else null when missing.
uint32_t* ram_slot(ram_mem* m, uint32_t addr, int* bitpos, int create);
// The good memory's value at one address (X when never stored).
int ram_read_good(ram_mem* m, uint32_t addr);
// Stores `value` at `addr` of the good memory when it differs. With
// `record_change` 1, in fault simulation outside a trial simulation, the
// old value goes to the changed-address list (ram_note_change).
void ram_store_good(ram_mem* m, int value, uint32_t addr, int record_change);
// Records that `addr` held `old_value` before a change in this evaluation.
void ram_note_change(ram_mem* m, uint32_t addr, int old_value);
// Empties the changed-address list; state 0.
void ram_clear_changes(ram_mem* m);
// A new sorted list of every address of the good memory not at X. Sparse
// storage first drops its records that hold X.
ram_addr_rec* ram_known_list(ram_mem* m);
// Makes the whole good memory X: frees every page or sparse record.
void ram_free_storage(ram_mem* m);

// The fault memory of `fault` in `m`; with `create` a new one (no
// differences) goes to the head of the list; else null when absent.
ram_fault_mem* ram_find_fault_mem(ram_mem* m, fault_id fault, int create);
// The value at `addr` in fault memory `f`: its difference, else the good value.
int ram_fault_read(ram_mem* m, const ram_fault_mem* f, uint32_t addr);
// Stores `value` at `addr` of fault memory `f`: removes the difference when
// the value equals the good one, makes or updates it otherwise.
void ram_fault_store(ram_mem* m, ram_fault_mem* f, int value, uint32_t addr);
// Makes fault memory `f` all X: a difference X at every known good address.
void ram_fault_all_to_x(ram_mem* m, ram_fault_mem* f);
// Unlinks `f` from `m` and returns it and its differences to the free lists.
void ram_drop_fault_mem(ram_mem* m, ram_fault_mem* f);
