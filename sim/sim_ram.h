// The memory elements RAM, MPRAM, CRAM and CMPRAM: their descriptor and its
// set-up when the circuit is loaded. A memory of n address bits has 2^n
// addresses; n follows from the element's input count. Storage is paged bit
// arrays for n <= 22 and a sorted sparse list above. The storage operations
// and the evaluation belong to the kernel's memory primitives.
#pragma once

#include <cstdint>

struct ram_addr_rec;
struct ram_fault_mem;

// Storage kinds of ram_mem.
inline constexpr int32_t RAM_PAGED = 2;
inline constexpr int32_t RAM_SPARSE = 3;

// The memory descriptor of one memory element (el_supp_array[el].storage).
struct ram_mem {
  int32_t kind;                // RAM_PAGED or RAM_SPARSE
  int32_t addr_bits;           // n
  uint32_t addresses;          // 2^n
  int32_t pages;               // paged storage: 1 when n <= 10, else 2^(n - 10)
  int32_t xaddr_vector;        // vector of the latest X-address event
  double xaddr_time;           // its time
  uint32_t xaddr_known;        // its known address bits
  uint32_t xaddr_unknown;      // its unknown-bit mask
  int32_t xaddr_we;            // its write-enable level
  double change_time;          // latest good-machine change; 4294967295.0 = none
  int32_t change_delta;        // its delta count; -1 = none
  int32_t change_state;        // 0 empty, 1 changed addresses, 2 all went to X
  ram_addr_rec* changes;       // changed addresses with their old values
  uint32_t** page_table;       // paged storage: pages pointers, null = never written
  ram_addr_rec* sparse;        // sparse storage
  ram_fault_mem* fault_mems;   // one record per fault whose memory differs
  int32_t xaddr_events;
  int32_t fault_write_hazards;
};

// Sets up the descriptor of memory element `el` and stores its number of
// addresses through `addresses`. Reports no address pins (21900), more than
// 30 (21901) or a multi-port pin count that does not fit (21902) as errors
// and returns 1 then; else 0.
int sim_setup_ram(int el, uint32_t* addresses);
