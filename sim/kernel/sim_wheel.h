// The event wheel of the simulation kernel: scheduled value changes of nets
// (event_link, lib/xpt/sim_pools.h) wait in a time wheel or, when they lie
// a wheel length or more ahead, in a sorted overflow queue.
//
// Time is an f64 count of time units of ps_precision picoseconds; element
// delays are u32 counts. The wheel has SIM_TIME_WHEEL_SIZE slots; the slot
// of time t is (int) fmod(t, size). Every event in the wheel lies before
// floor(wheel_timestep) + size, so a slot never holds two different times.
// Each slot (and each overflow node) keeps two last-in first-out lists: the
// good-machine events and the fault events; each fault event queued names
// in its `ahead` link the event SIM_FAULT_EVENT_AHEAD places after it on
// the list it joins (null when the list was shorter), which stays true
// as later events go before it and lists are appended. The overflow queue holds one
// node per distinct time in increasing order and always ends with a closing
// node at 9e15; no queued time exceeds 9e15.
//
// Scheduling keeps, per net, its pending good events in time order
// (net->pending) with the first one's value in net->pending_value:
// assign_net keeps at most one (inertial), assign_multi_event_net and
// assignBehave keep a list. The counters below are exact: nothing is
// pending when events_created == events_deleted and fault_lists_created ==
// fault_lists_deleted.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/xpt/sim_pools.h"
#include "sim/sim_model.h"

// The latest time anything may be scheduled at.
inline constexpr double SIM_MAX_TIME = 9e15;

struct wheel_slot {
  event_link* good;
  event_link* fault;
};

extern wheel_slot* time_wheel;
extern int SIM_TIME_WHEEL_SIZE;
extern upd_link* macro_tq_hd;          // the overflow queue, ending with the closing node
extern uint64_t macro_tq_event_count;  // insertions into and look-ups of the queue
extern double wheel_timestep;          // current time in time units
extern double timestep;                // current time in picoseconds
extern int delta_count;                // deltas executed at the current time
extern double cycle_stable_time;       // time of the last good-machine activity
extern sim_el* evaluation_list;        // elements waiting for evaluation
extern int unstable_flag;              // set when a circuit did not settle

extern uint64_t events_created, events_deleted, events_canceled, events_altered, events_executed;
extern uint64_t zero_delay_events, non_zero_delay_events, fault_events_created, fault_events_executed;
extern int32_t fault_lists_created, fault_lists_deleted;

// Per state code: the value a toggle count sees, "01X01XZZZ010101XXXXXXXX".
extern const uint8_t toggle_state_table[23];

// Creates the overflow queue with its closing node at 9e15 (once, at start).
void sim_create_overflow_queue();
// Allocates the wheel: 100000 slots, or 100000 x 100 / ps_precision when the
// precision is finer than 100 ps. Time starts at 0 with nothing pending.
void sim_alloc_time_wheel();

// 1 while good events or fault-event lists are pending anywhere.
inline bool sim_events_pending() {
  return events_created != events_deleted || fault_lists_created != fault_lists_deleted;
}

// Queues an allocated event (owner and value set) at wheel_timestep +
// delay (delay >= 0). A time beyond 9e15 sets stop reason 10 and the event
// is kept at 9e15.
void insert_event_in_tq(event_link* event, double delay);
// insert_event_in_tq for a fault event (its owner set), returning the
// event: the last step of a scheduling that hands the event back, taken
// as a jump without a frame.
event_link* sim_queue_fault_event(event_link* event, double delay);

// assign_net for a net with a pending event.
void sim_assign_net_event(sim_net* net, int value, uint32_t delay);
// assign_net for a net with nothing pending that changes or is forced: its
// new first pending event, queued after `delay`.
void sim_schedule_first(sim_net* net, int value, uint32_t delay);
// The slot of the current time, where zero-delay events go; null when the
// current time lies beyond the latest time (such events go through
// insert_event_in_tq). Valid while the time and the wheel stay as they are.
wheel_slot* sim_current_slot();
// The value, the cancelled flag and the owner kind lie side by side, with
// a byte of padding after them: the three are written as one word.
static_assert(offsetof(event_link, cancelled) == offsetof(event_link, value) + 1 &&
              offsetof(event_link, owner_kind) == offsetof(event_link, value) + 2 &&
              offsetof(event_link, time) >= offsetof(event_link, value) + sizeof(uint32_t));
// sim_queue_now_uncounted (below) with the event pool's head in `pool`
// (not null) and the current slot's good list in `slot`, which the caller
// may keep in locals and write back.
inline void sim_queue_now_from(sim_net* net, int n, int value, event_link*& pool, event_link*& slot, double t) {
  event_link* e = pool;
  pool = e->next;
  e->next = slot;
  e->owner = nullptr;
  e->next_pending = net->pending;
  // value, cancelled = 0, owner_kind = 0 and the padding byte
  const uint32_t word = std::endian::native == std::endian::little ? static_cast<uint8_t>(value)
                                                                    : static_cast<uint32_t>(value) << 24;
  std::memcpy(&e->value, &word, sizeof word);
  e->time = t;
  e->net = n;
  slot = e;
  net->pending = e;
  net->pending_value = static_cast<uint8_t>(value);
}
// The net's (number n, net_array + n) new first pending event with delay
// 0, queued last in, first out in the current time's slot `now`
// (sim_current_slot, not null) at the current time `t` (wheel_timestep),
// not counted: the caller adds it to zero_delay_events and events_created
// before anything reads them.
inline void sim_queue_now_uncounted(sim_net* net, int n, int value, wheel_slot* now, double t) {
  if (event_link_pool == nullptr) sim_refill_event_pool();
  sim_queue_now_from(net, n, value, event_link_pool, now->good, t);
}
// sim_schedule_first with delay 0 when the current time's slot `now`
// (sim_current_slot, not null) is known: the net's new first pending event,
// queued last in, first out in that slot.
inline void sim_schedule_now(sim_net* net, int value, wheel_slot* now) {
  sim_queue_now_uncounted(net, static_cast<int>(net - net_array), value, now, wheel_timestep);
  ++zero_delay_events;
  ++events_created;
}
// assign_net for net number n with the current time's slot `now` known
// (see sim_current_slot; null sends zero-delay events the long way) and
// the current time `t` (wheel_timestep). A zero-delay first event is
// queued by sim_queue_now_uncounted and, instead of the counters, told by
// the result: 1 when queued so, else 0.
inline int sim_assign_net_at(sim_net* net, int n, int value, uint32_t delay, wheel_slot* now, double t) {
  if (net->pending != nullptr) {
    sim_assign_net_event(net, value, delay);
  } else if (value != net->value || (net->flags & SIM_NET_FORCED)) {
    if (delay == 0 && now != nullptr) {
      sim_queue_now_uncounted(net, n, value, now, t);
      return 1;
    }
    sim_schedule_first(net, value, delay);
  }
  return 0;
}
// Inertial scheduling of a net: at most one pending event. A net with
// nothing pending that holds the value already and is not forced is left
// alone without a call.
inline void assign_net(sim_net* net, int value, uint32_t delay) {
  if (net->pending != nullptr)
    sim_assign_net_event(net, value, delay);
  else if (value != net->value || (net->flags & SIM_NET_FORCED))
    sim_schedule_first(net, value, delay);
}
// Scheduling with a time-ordered list of pending events (stimulus and
// timeplates); keep = 1 keeps later events, keep = 0 replaces them.
void assign_multi_event_net(sim_net* net, int value, double delay, int keep);
// The assignment of behavioural code; ignores a net outside net_array and
// maps values outside 0..22 and U to 0.
void assignBehave(sim_net* net, int value, uint32_t delay);
// assign_net, then records the value as the net's timeplate stimulus state.
void assign_net_and_timepl(sim_net* net, int value, uint32_t delay);

// Deletes the good event of the net at exactly that time (from the wheel
// or the overflow queue); an event that is not queued is ignored.
void delete_event(int net, double time);
// Deletes every pending good event of the net.
void delete_all_events(int net);

// Moves every overflow node earlier than floor(wheel_timestep) + size into
// the wheel, appending its lists after those already in the slot.
void update_tq();
// The overflow node for that time, created in order when absent; its two
// lists are the node's good_events and fault_events.
upd_link* find_mtq(double time);

// Asks for what executing a good event reads first, ahead of its turn: its
// net's record and its place in the fanout table (the event record itself
// is read here, for the net's number). The chain loops call it for the
// event three ahead of the one they execute, with net_array as they keep
// it.
inline void sim_fetch_good_event_ahead(const event_link* e, sim_fanout_table table, const sim_net* nets) {
  __builtin_prefetch(&nets[e->net]);
  __builtin_prefetch(&table.first[e->net]);
}

// Executes one good event onto its net, the driver's output pin and the
// fanout pins, putting sensitive fanout elements on the evaluation list.
void update_pins(event_link* event);
// Executes a detached chain of good events from its head (update_pins on
// each, reading ahead along the chain, polling the interrupt key after
// each), marks the time as the last good activity and returns the whole
// chain to the event pool.
void sim_apply_chain(event_link* chain);
// What the fault stage of a delta does with the chain sim_apply_fault_chain
// executed: nothing (no event's fanouts gained pending fault events; the
// chain goes back to the pool whole), the events marked
// (sim_good_event_counted) only, or every event.
enum class sim_chain_faults { none, marked, all };
// Fault simulation's good stage of a delta: executes the chain as
// sim_apply_chain does and keeps it, in order, for the fault stage;
// returns its last event. With `zoned` (fast mode) a sensitive fanout
// gains a pending fault event only where the net counts in the zone of the
// faulty machines (sim_fault_zone.h) and each event whose fanouts gained
// one is marked; without, or when every net counts, at every sensitive
// fanout. *stage tells what the fault stage does with the chain.
event_link* sim_apply_fault_chain(event_link* chain, bool zoned, sim_chain_faults* stage);
// The mark of an executed good event whose fanouts gained pending fault
// events in a zoned chain (a queued good event's owner_kind is 0; nothing
// reads an executed good event's owner fields but the fault stage).
inline constexpr uint8_t SIM_GOOD_COUNTED = 3;
inline bool sim_good_event_counted(const event_link* e) { return e->owner_kind == SIM_GOOD_COUNTED; }

// Forces and assigns every supply net (0 or 1, delay 0).
void force_supply_nets();
// Sets the force flag of a net, so its next assignment schedules an event.
void sim_setup_force_schedule_event(int net);

// The sensitive flag of one pin.
void sensitize(sim_el* el, int pin);
void desensitize(sim_el* el, int pin);

// The initial state at time 0: every net forced, undriven nets Z, supply
// nets 0 and 1, every element's initial output scheduled; then the
// initial-state file when one is named.
void init_circuit();

// The nets' part of the time-0 state: every net but the supply nets forced,
// undriven nets assigned Z, then the supply nets 0 and 1 (all with delay 0).
// Called by init_circuit and by engines that reset the circuit themselves.
void sim_force_nets_at_time_zero();

// The initial output of element `el` when the circuit starts from state `v`:
// switches and wired nets float at v's level, filled wired nets and pulls
// take their own level, DFF1 and user-defined primitives set their initial
// state, anything else drives v at its strength. Sets *no_delay when a
// user-defined primitive has its own initial output (scheduled without
// delay). Called by init_circuit and by engines that reset the circuit.
int sim_initial_output(int el, int v, int* no_delay);

// Cleans up a circuit that does not settle: at the delta limit (1) the
// current slot, at the end of a clock cycle (0) every slot and overflow
// node; pending good events are deleted and fault events dropped as the
// settings say.
void set_to_x(int at_delta_limit);
