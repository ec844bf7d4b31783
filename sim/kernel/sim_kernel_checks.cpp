// Invariant checks of the simulation kernel's structures (see
// sim_kernel_checks.h).
#include "sim/kernel/sim_kernel_checks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/xpt/sim_pools.h"
#include "lib/xpt/sim_pools_checks.h"
#include "lib/xpt/xpt_invariant.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_fault.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"

namespace {

inline int slot_of(double t) { return static_cast<int>(static_cast<int64_t>(t) % SIM_TIME_WHEEL_SIZE); }

// One queued event's own fields: a good event names a net and carries no
// owner; a fault event names its fault's origin or effect. Both carry a
// logic state.
void check_event(const event_link* e, bool fault_list) {
  KYP_INVARIANT(e->value < LOGIC_STATE_COUNT, "a queued event carries a logic state");
  if (!fault_list) {
    KYP_INVARIANT(e->owner == nullptr, "a good-event list holds good-machine events (no owner)");
    KYP_INVARIANT(e->net >= 0 && e->net <= net_count, "a good event names a net of the circuit");
  } else {
    KYP_INVARIANT(e->owner != nullptr && (e->owner_kind == 1 || e->owner_kind == 2),
                  "a fault-event list holds events of a fault origin or fault effect");
  }
}

// What the wheel and the queue hold.
struct queued {
  uint64_t good = 0;        // good events
  uint64_t fault = 0;       // fault events
  int64_t fault_lists = 0;  // non-empty fault-event lists
  std::unordered_set<const event_link*> good_events;
};

// Walks one slot's or node's list; `in_place(t)` says whether an event
// time belongs there.
template <class InPlace>
void walk_list(const event_link* head, bool fault_list, queued& q, InPlace in_place) {
  long n = 0;
  for (const event_link* e = head; e != nullptr; e = e->next) {
    KYP_INVARIANT(++n <= event_link_count, "an event list ends (no more events than records made)");
    check_event(e, fault_list);
    KYP_INVARIANT(in_place(e->time), "an event waits in the slot or overflow node of its time");
    if (fault_list) {
      ++q.fault;
    } else {
      ++q.good;
      KYP_INVARIANT(q.good_events.insert(e).second, "a good event is queued once");
    }
  }
  if (fault_list && head != nullptr) ++q.fault_lists;
}

queued walk_wheel_and_queue() {
  queued q;
  if (time_wheel == nullptr) return q;
  const int size = SIM_TIME_WHEEL_SIZE;
  const double now = wheel_timestep;
  const double span_end = std::floor(now) + size;
  for (int s = 0; s < size; ++s) {
    const wheel_slot& w = time_wheel[s];
    if (w.good == nullptr && w.fault == nullptr) continue;
    const auto in_slot = [s, now, span_end](double t) {
      return slot_of(t) == s && (t == now || (t >= now && t < span_end));
    };
    walk_list(w.good, false, q, in_slot);
    walk_list(w.fault, true, q, in_slot);
  }
  if (macro_tq_hd == nullptr) return q;
  sim_free_list_length(macro_tq_hd, "the overflow queue ends");
  // Nodes before the next round of the wheel would be passed over: the
  // round's start moves them in (update_tq), and events closer than a
  // wheel length go into the wheel itself.
  const double next_round = now <= SIM_MAX_TIME ? std::floor(now) - slot_of(now) + size : SIM_MAX_TIME;
  const upd_link* last = nullptr;
  for (const upd_link* u = macro_tq_hd; u != nullptr; last = u, u = u->next) {
    KYP_INVARIANT(last == nullptr || last->time < u->time, "the overflow queue's times rise strictly");
    KYP_INVARIANT(u->time <= SIM_MAX_TIME, "no overflow node lies beyond the latest time");
    KYP_INVARIANT(u->time >= next_round || u->time == SIM_MAX_TIME,
                  "no overflow node lies before the next round of the wheel");
    const double t = u->time;
    const auto at_node = [t](double et) { return et == t; };
    walk_list(u->good_events, false, q, at_node);
    walk_list(u->fault_events, true, q, at_node);
  }
  KYP_INVARIANT(last->time == SIM_MAX_TIME, "the overflow queue ends with the closing node at 9e15");
  return q;
}

// The work done since the last full check, in events made: the counters
// as last seen, and what they grew by since (a restored state sets them
// back: they count again from the next boundary on).
uint64_t events_seen = 0;
uint64_t work_since_check = 0;
bool checked_once = false;

void note_work() {
  const uint64_t now = events_created + fault_events_created;
  work_since_check += now >= events_seen ? now - events_seen : 0;
  events_seen = now;
}

}  // namespace

void sim_check_slot_left(int idx) {
  if (time_wheel == nullptr) return;
  KYP_INVARIANT(time_wheel[idx].good == nullptr && time_wheel[idx].fault == nullptr,
                "the run leaves a time only when its slot is empty");
}

void sim_check_slot_reached(int idx) {
  if (time_wheel == nullptr || wheel_timestep > SIM_MAX_TIME) return;
  KYP_INVARIANT(idx == slot_of(wheel_timestep), "the run loop's slot is the current time's");
  const double now = wheel_timestep;
  const double end = std::floor(now) + 1;
  queued q;
  const auto due = [idx, now, end](double t) { return slot_of(t) == idx && t >= now && t < end; };
  walk_list(time_wheel[idx].good, false, q, due);
  walk_list(time_wheel[idx].fault, true, q, due);
}

void sim_check_event_wheel() {
  const queued q = walk_wheel_and_queue();
  KYP_INVARIANT(events_created - events_deleted == q.good,
                "the good events queued are those created and not yet deleted");
  KYP_INVARIANT(fault_lists_created - fault_lists_deleted == q.fault_lists,
                "the fault-event lists queued are those created and not yet deleted");
  if (net_array == nullptr) return;
  uint64_t pending = 0;
  for (int n = 0; n <= net_count; ++n) {
    const sim_net& net = net_array[n];
    if (net.pending != nullptr)
      KYP_INVARIANT(net.pending_value == net.pending->value, "a net's pending value is its first pending event's");
    const event_link* before = nullptr;
    for (const event_link* e = net.pending; e != nullptr; before = e, e = e->next_pending) {
      KYP_INVARIANT(++pending <= q.good, "the nets' pending events are queued good events, each once");
      KYP_INVARIANT(e->net == n, "a net's pending event is an event of that net");
      KYP_INVARIANT(q.good_events.count(e) == 1, "a net's pending event is queued");
      KYP_INVARIANT(before == nullptr || before->time < e->time, "a net's pending events are in rising time");
    }
  }
  KYP_INVARIANT(pending == q.good, "every queued good event is pending on its net");
}

void sim_check_event_pools() {
  const long free_events = sim_check_event_pool();
  sim_check_record_pools();
  const queued q = walk_wheel_and_queue();
  KYP_INVARIANT(static_cast<uint64_t>(free_events) + q.good + q.fault == static_cast<uint64_t>(event_link_count),
                "every event record made is free or queued (none lost, none freed while queued)");
}

void sim_check_fault_effect_pool() {
  const size_t blocks = sim_fe_pool_block_count();
  const int64_t handed = static_cast<int64_t>(blocks) * (FE_BLOCK_SLOTS - FE_GUARD_SLOTS);
  KYP_INVARIANT(fe_free_count + activeFaultEffects() == handed,
                "the fault-effect slots free and in use are the blocks' slots");
  std::vector<const char*> bases;
  for (size_t b = 0; b < blocks; ++b) bases.push_back(sim_fe_pool_block(b));
  std::sort(bases.begin(), bases.end());
  const auto span = static_cast<ptrdiff_t>(FE_BLOCK_SLOTS - FE_GUARD_SLOTS) * SIM_FAULT_EFFECT_BYTES;
  int64_t given_back = 0;
  const void* before = nullptr;
  for (const void* s = sim_fe_pool_next_given_back(nullptr); s != nullptr; before = s, s = sim_fe_pool_next_given_back(s)) {
    KYP_INVARIANT(++given_back <= handed, "the given-back fault-effect slots form a list that ends");
    KYP_INVARIANT(sim_fe_pool_prev_given_back(s) == before, "the given-back slots link back to their predecessors");
    KYP_INVARIANT(is_free_fe(s), "a given-back fault-effect slot is marked free");
    // The block at or before the slot (std::less orders pointers of
    // different blocks).
    const auto* p = static_cast<const char*>(s);
    const auto after = std::upper_bound(bases.begin(), bases.end(), p, std::less<const char*>());
    const bool inside = after != bases.begin() && p - *(after - 1) < span && (p - *(after - 1)) % SIM_FAULT_EFFECT_BYTES == 0;
    KYP_INVARIANT(inside, "a given-back fault-effect slot is a slot handed out from a block");
  }
  KYP_INVARIANT(given_back + sim_fe_pool_slots_not_handed_out() == fe_free_count,
                "the free fault-effect slots are those given back and those not yet handed out");
}

void sim_check_fault_effects() {
  if (el_array == nullptr) return;
  const int64_t live = activeFaultEffects();
  // Per fault: its effects and their further pin records, counted by the
  // origin's place in the loaded list (any other origin by its id).
  std::vector<int64_t> records(static_cast<size_t>(fault_total > 0 ? fault_total : 0), 0);
  std::unordered_map<fault_id, int64_t> other_records;
  const auto count_of = [&records, &other_records](const fault_origin& o) -> int64_t& {
    if (fault_origin_array != nullptr && &o >= fault_origin_array && &o < fault_origin_array + records.size())
      return records[static_cast<size_t>(&o - fault_origin_array)];
    return other_records[o.id];
  };
  std::unordered_set<fault_id> at_element;
  int64_t slots = 0;
  for (int e = 1; e <= element_count; ++e) {
    const sim_el* el = &el_array[e];
    if (el->effects == nullptr && sim_fe_index_count(el) == 0) continue;
    at_element.clear();
    const int pins = el->outputs + el->inputs;
    int listed = 0;
    const fault_effect* before = nullptr;
    for (const fault_effect* x = el->effects; x != nullptr; before = x, x = x->next) {
      KYP_INVARIANT(++listed <= live, "an element's fault-effect list ends");
      KYP_INVARIANT(!is_free_fe(x), "a listed fault effect is a live record, not a freed slot");
      const int at = fault_id_element(x->id);
      const int k = fault_id_origin_index(x->id);
      KYP_INVARIANT(at >= 1 && at <= element_count && k >= 0 && k < el_array[at].fault_count &&
                        el_array[at].faults[k].id == x->id,
                    "a fault effect's fault names a loaded fault origin");
      KYP_INVARIANT(at_element.insert(x->id).second, "an element holds at most one fault effect of a fault");
      fault_effect* prev = nullptr;
      KYP_INVARIANT(sim_fe_index_find(el, x->id, &prev) == x,
                    "the index finds each listed effect under its element and fault");
      KYP_INVARIANT(prev == before || (prev == nullptr && sim_fe_index_has_table(el)),
                    "a list walk of the index names the effect's predecessor");
      KYP_INVARIANT((sim_fe_index_fault_bits(el) & sim_fe_fault_bit(x->id)) != 0,
                    "the element's fault bits cover every fault on its list");
      int64_t n = 1;
      ++slots;
      for (const fault_effect_pin* r = x->first.next; r != nullptr; r = r->next) {
        KYP_INVARIANT(++n <= live * 2 + 1, "a fault effect's pin records form a list that ends");
        KYP_INVARIANT(r->placement <= 1, "a further pin record is one half of a pool slot");
        KYP_INVARIANT(r->pin >= 1 && r->pin <= pins, "a pin record names a pin of its element");
        KYP_INVARIANT(r->faulty_output == x->first.faulty_output && r->new_output == x->first.new_output &&
                          r->state == x->first.state,
                      "the pin records of a fault effect agree on its output and state");
        // Both halves of a slot serve the same effect: a slot is counted
        // at its first half, or at its second when the first is unused.
        const fault_effect_pin* first_half = r->placement == 0 ? r : r - 1;
        if (r->placement == 0 || reinterpret_cast<uintptr_t>(first_half->next) == ~uintptr_t{0}) ++slots;
      }
      count_of(el_array[at].faults[k]) += n;
    }
    KYP_INVARIANT(listed == sim_fe_index_count(el), "the index counts the element's fault effects");
    const int entries = sim_fe_index_table_entries(el);
    KYP_INVARIANT(entries < 0 || (entries == listed && listed >= sim_fe_index_tables_until()),
                  "an element's table holds exactly its listed effects, and only a long list has one");
    KYP_INVARIANT(sim_fe_index_links_agree(el), "the table notes each effect's predecessor on the list");
  }
  uint64_t counted = 0;
  for (int e = 1; e <= element_count; ++e)
    for (int k = 0; k < el_array[e].fault_count; ++k) {
      const fault_origin& o = el_array[e].faults[k];
      KYP_INVARIANT(o.fe_count == count_of(o), "a fault's fe_count is its fault effects plus their further pin records");
      counted += static_cast<uint64_t>(o.fe_count);
    }
  KYP_INVARIANT(counted == active_FE_count, "active_FE_count is the sum of the faults' fe_counts");
  KYP_INVARIANT(slots == live, "the fault-effect slots in use are those of the listed effects");
}

void sim_check_kernel() {
  sim_check_event_wheel();
  sim_check_event_pools();
  sim_check_fault_effect_pool();
  sim_check_fault_effects();
  note_work();
  work_since_check = 0;
  checked_once = true;
}

void sim_check_kernel_at_boundary() {
  KYP_INVARIANT(events_deleted <= events_created, "no more good events deleted than created");
  KYP_INVARIANT(fault_lists_deleted <= fault_lists_created, "no more fault-event lists deleted than created");
  KYP_INVARIANT(fe_free_count + activeFaultEffects() ==
                    static_cast<int64_t>(sim_fe_pool_block_count()) * (FE_BLOCK_SLOTS - FE_GUARD_SLOTS),
                "the fault-effect slots free and in use are the blocks' slots");
  // A full check scans the wheel's slots (sequential and cheap), walks the
  // nets, the elements and the free events, and looks each fault effect
  // up (several hashed look-ups each). Weighed so, it runs once the events
  // made since the last one are twice that, and at the first boundary: an
  // event made and executed costs more than a step of the walks, so the
  // checks take a small share of a checked run.
  const uint64_t walk = static_cast<uint64_t>(SIM_TIME_WHEEL_SIZE) / 64 + static_cast<uint64_t>(net_count) +
                        static_cast<uint64_t>(element_count) + static_cast<uint64_t>(event_link_count) / 2 +
                        4 * static_cast<uint64_t>(activeFaultEffects());
  note_work();
  if (checked_once && work_since_check < 2 * walk) return;
  sim_check_kernel();
}
