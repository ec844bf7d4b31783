// Record pools of the test generator.
//
// The searches build and drop small linked records at a high rate (target
// lists, frontiers, requirement lists, vector sequences). Every record kind
// has a process-wide free list chained through the records' own next field:
// a record is taken from the free list when one is there and allocated
// (zero-filled, from the core's allocator m_alloc) otherwise; records no
// longer needed go back onto the free list. Nothing in these pools is ever
// returned to the system. Single-threaded; the lists are not protected.
#pragma once

#include <cstdint>

#include "sim/sim_vec.h"  // num_descr (number cells shared with the core)

struct pin_cond;
struct wire_driver;

// One frame of a generated test sequence.
struct vector_link {
  int32_t word;           // owned by the sequence builder; the pool leaves it alone
  ::pin_cond* conditions; // the frame's pin-condition list (pin_cond)
  vector_link* next;      // the next (later) frame
  vector_link* previous;  // the previous (earlier) frame
};

// A double link: the ordered primary-input list of the justification and
// the source lists of the internal buses.
struct double_link {
  int16_t value;  // cost or value
  int32_t gate;
  double_link* next;
  double_link* previous;
};

// A frontier record (D-frontier and justification frontier).
struct frontier_rec {
  int32_t gate;
  int32_t value;
  int32_t word;  // owned by the frontier's user; the pool leaves it alone
  frontier_rec* next;
};

// A gate link: plain gate lists of the searches.
struct gate_link {
  int32_t gate;
  gate_link* next;
};

// A modification link: target list and the modification, increment,
// decrement and set lists of the searches.
struct mod_link {
  int32_t gate;
  int32_t second;
  int32_t value;
  mod_link* next;
};

// An internal bus found at start-up (the wired element and its tri-state
// drivers, see atg_side_lists.h); `next` is the pool's link.
struct wire_link {
  int32_t element;       // the wired element
  int32_t counter;       // bus conflicts counted by the sequential search
  uint8_t classes;       // union of the source classes of its drivers
  wire_driver* drivers;  // newest first
  wire_link* next;
};

// The free lists (null when empty).
extern vector_link* vector_seq_pool;
extern num_descr* num_pool;
extern double_link* double_link_pool;
extern frontier_rec* frontier_pool;
extern gate_link* gate_link_pool;
extern wire_link* wire_link_pool;
extern mod_link* mod_link_pool;

// A vector link with its list pointer, next and previous cleared.
vector_link* alloc_vector_link();

// A number cell holding `number` with next cleared; a reused cell keeps the
// flag bytes it held. Also the core's program hook.
num_descr* alloc_num_descr(int number);

// Puts the whole chain (may be null) on the number pool; returns 0 (the
// hook's result; callers treat the chain as gone).
int spool_num_list(num_descr* list);

// A double link with next and previous cleared.
double_link* alloc_double_link();

// Puts the whole chain (may be null) on the double-link pool; returns the
// chain's first link (or null).
double_link* spool_PI_list(double_link* list);

// A frontier record with next cleared.
frontier_rec* alloc_frontier();

// A gate link with next cleared.
gate_link* alloc_gate_link();

// A wire link with next cleared.
wire_link* alloc_wire_link();

// A modification link with its three numbers and next cleared.
mod_link* alloc_mod_link();

// Puts the whole chain (may be null) on the modification-link pool;
// returns the chain's first link (or null).
mod_link* spool_mod_link_list(mod_link* list);
