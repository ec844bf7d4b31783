// Free-list pools of the simulation kernel's small records: scheduled events,
// overflow-queue nodes and pin conditions; the fault-origin sort array; the
// block set aside for fault effects; the input-port stimulus buffers.
//
// A record that is given up goes back to its pool and is handed out again;
// the pools never return memory to the system, except the pin-condition pool
// on request. Every allocation that reaches the system goes through the
// allocator's recovery steps (sim_alloc.h) and is counted in `bytes_malloced`.
#pragma once

#include <cstdint>

// One scheduled value change of a net (the event wheel and overflow queue
// keep them; the record layout is shared with the kernel's scheduler).
struct event_link {
  event_link* next;          // next event of the same wheel slot or queue node
  void* owner;               // null: good machine; else the fault origin or fault effect
  union {
    event_link* next_pending;  // good event: next pending event of the same net, in time order
    event_link* ahead;         // fault event: the event SIM_FAULT_EVENT_AHEAD places later
                               // on its list, or null when the list was shorter then
  };
  uint8_t value;             // logic_state the net takes
  uint8_t cancelled;         // 1: a cancelled fault event, skipped by the run loop
  uint8_t owner_kind;        // 1 fault origin, 2 fault effect
  double time;               // absolute time in time units
  int32_t net;               // net number
};

// How far along its list a fault event's `ahead` link reaches: a walk over a
// list can fetch that far ahead without waiting on each link in turn.
constexpr int SIM_FAULT_EVENT_AHEAD = 4;

// One node of the sorted overflow time queue.
struct upd_link {
  upd_link* next;            // next node, in increasing time
  double time;
  event_link* good_events;   // good-machine events at this time
  event_link* fault_events;  // fault events at this time
};

// A pooled condition on a net or an element (frozen pins, scan enables,
// forced values). Lists of them are singly linked and owned by their users.
struct pin_cond {
  int32_t object;   // net or element number
  int32_t value;    // the value of the condition
  uint8_t flags;    // PIN_COND_GLOBAL marks a global condition
  uint8_t state;    // a logic_state
  int16_t pin;      // pin number
  pin_cond* next;   // next condition of the same list
  void* attachment; // a record belonging to the condition (shared, never freed here)
};
constexpr uint8_t PIN_COND_GLOBAL = 0x40;

// Events are carved from blocks of this many records.
constexpr int SIM_EVENT_BLOCK_RECORDS = 1024;
// Size of one fault-effect record of the kernel's fault-effect pool.
constexpr int SIM_FAULT_EFFECT_BYTES = 40;

extern pin_cond* pin_cond_pool;        // free pin conditions, linked through next
extern event_link* event_link_pool;    // free events, linked through next
extern upd_link* update_link_pool;     // free overflow nodes, linked through next
extern long event_link_count;          // event records created
extern void* base_event_pool_ptr;      // the first event block (set by the core's start-up)
extern void* fault_effect_pool;        // first free record of the fault-effect block
extern void* base_fault_effect_pool;   // the fault-effect block set aside for fault simulation
extern long FE_count;                  // fault-effect records created (memory report)
extern int64_t* sim_foa_base_sort_ptr; // the fault-origin sort array, or null

// A pin condition with object, value and pin 0, no next and no attachment,
// flag bits 0x10..0x80 cleared and state 2 (X).
pin_cond* alloc_pin_cond();

// A pin condition with the given fields, no next, no attachment; the global
// flag set when `global` is non-zero.
pin_cond* ps_create_pin_cond(int object, int value, int global, int state, int pin);

// A copy of a list in the same order (object, value, state, pin, global flag
// and the shared attachment pointer); null for an empty list.
pin_cond* dupl_pin_cond_list(pin_cond* list);

// Gives a whole list back to the pool (the list becomes the pool's head);
// returns the list head, or null for an empty list.
pin_cond* spool_pin_cond_list(pin_cond* list);

// Frees every record of the pin-condition pool and empties it.
void free_pin_cond_pool();

// Fills the empty event pool with a new block of 1024 records.
void sim_refill_event_pool();

// An event with that net and value, no next, no owner, no next pending
// event, not cancelled. Records come from blocks of 1024. Inline: the
// scheduler takes one per good event.
inline event_link* alloc_event_link(int net, int value) {
  if (event_link_pool == nullptr) sim_refill_event_pool();
  event_link* e = event_link_pool;
  event_link_pool = e->next;
  e->next = nullptr;
  e->owner = nullptr;
  e->next_pending = nullptr;
  e->value = static_cast<uint8_t>(value);
  e->cancelled = 0;
  e->owner_kind = 0;
  e->net = net;
  return e;
}

// An overflow-queue node at that time with no next node and empty lists.
upd_link* alloc_upd_link(double time);

// Prepares fault simulation's memory: clears (or makes) the sort array for
// the simulated fault origins and sets a block of fault-effect records aside.
void setup_fault_effect_pool();

// For n > 0 makes sure the sort array holds n + 2 entries and clears them;
// the array grows when n exceeds what it was made for. It may stay absent
// when memory is short.
void sim_alloc_foa_base_sort_array(int n);

// Frees the sort array; called at the end of a run.
void sim_free_foa_base_sort_array();

// A zeroed stimulus buffer of `in_pin_count` + 4 bytes.
char* alloc_vector_array();
