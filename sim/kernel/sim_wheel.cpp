// The time wheel, the overflow queue and the scheduling operations (see
// sim_wheel.h).
#include "sim/kernel/sim_wheel.h"

#include <cmath>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_timepl_data.h"

wheel_slot* time_wheel = nullptr;
int SIM_TIME_WHEEL_SIZE = 100000;
upd_link* macro_tq_hd = nullptr;
uint64_t macro_tq_event_count = 0;
double wheel_timestep = 0;
double timestep = 0;
int delta_count = 0;
double cycle_stable_time = 0;
sim_el* evaluation_list = nullptr;
int unstable_flag = 0;

uint64_t events_created = 0, events_deleted = 0, events_canceled = 0, events_altered = 0, events_executed = 0;
uint64_t zero_delay_events = 0, non_zero_delay_events = 0, fault_events_created = 0, fault_events_executed = 0;
int32_t fault_lists_created = 0, fault_lists_deleted = 0;

void sim_create_overflow_queue() {
  if (macro_tq_hd == nullptr) macro_tq_hd = alloc_upd_link(SIM_MAX_TIME);
}

void sim_alloc_time_wheel() {
  int size = 100000;
  if (ps_precision > 0 && ps_precision < 100) size = static_cast<int>(100000LL * 100 / ps_precision);
  if (time_wheel != nullptr) m_free(time_wheel, sizeof(wheel_slot) * static_cast<size_t>(SIM_TIME_WHEEL_SIZE));
  SIM_TIME_WHEEL_SIZE = size;
  // m_alloc's memory is zero-filled: every slot starts empty, and a page
  // of slots is touched only once the run reaches it (a program that loads
  // the model without simulating, such as the testability numbers, never).
  time_wheel = static_cast<wheel_slot*>(m_alloc(sizeof(wheel_slot) * static_cast<size_t>(size)));
  wheel_timestep = 0;
  timestep = 0;
}

namespace {

inline int slot_of(double t) {
  return static_cast<int>(static_cast<int64_t>(t) % SIM_TIME_WHEEL_SIZE);
}

// The slot of the last whole time asked for: zero-delay events all go to
// the slot of the current time, so the division is done once per time.
struct slot_memo {
  int64_t whole = -1;
  int size = 0;
  int slot = 0;
};
slot_memo last_slot;

inline int memo_slot_of(double t) {
  const int64_t w = static_cast<int64_t>(t);
  if (w != last_slot.whole || SIM_TIME_WHEEL_SIZE != last_slot.size) {
    last_slot.whole = w;
    last_slot.size = SIM_TIME_WHEEL_SIZE;
    last_slot.slot = static_cast<int>(w % SIM_TIME_WHEEL_SIZE);
  }
  return last_slot.slot;
}

inline int net_number(const sim_net* net) { return static_cast<int>(net - net_array); }

// The lists an event at time t goes into: a wheel slot while t lies within
// the wheel's span from the current slot, else an overflow node.
inline void target_lists(double t, event_link**& good, event_link**& fault) {
  // The current time always lies in the wheel.
  if (t == wheel_timestep || t < std::floor(wheel_timestep) + SIM_TIME_WHEEL_SIZE) {
    wheel_slot& s = time_wheel[memo_slot_of(t)];
    good = &s.good;
    fault = &s.fault;
    return;
  }
  upd_link* node = find_mtq(t);
  good = &node->good_events;
  fault = &node->fault_events;
}

// Takes the event out of the net's pending list and updates the net's
// pending value: the next event's value, or the current value when none is
// left pending.
void unlink_pending(sim_net* net, event_link* e) {
  if (net->pending == e) {
    net->pending = e->next_pending;
    net->pending_value = net->pending != nullptr ? net->pending->value : net->value;
  } else {
    for (event_link* p = net->pending; p != nullptr; p = p->next_pending) {
      if (p->next_pending == e) {
        p->next_pending = e->next_pending;
        break;
      }
    }
  }
  e->next_pending = nullptr;
}

// Removes a good event of `net` at `time` from a slot or node list; returns
// it, or null when the list does not hold it.
event_link* unlink_from_list(event_link** head, int net, double time) {
  for (event_link** p = head; *p != nullptr; p = &(*p)->next) {
    event_link* e = *p;
    if (e->net == net && e->time == time) {
      *p = e->next;
      e->next = nullptr;
      return e;
    }
  }
  return nullptr;
}

// A new first pending event of the net, not yet queued.
inline event_link* new_first_pending(sim_net* net, int value) {
  event_link* e = alloc_event_link(net_number(net), value);
  e->next_pending = net->pending;
  net->pending = e;
  net->pending_value = static_cast<uint8_t>(value);
  return e;
}

// A new first pending event of the net, queued after `delay`.
inline void schedule_first(sim_net* net, int value, double delay) {
  insert_event_in_tq(new_first_pending(net, value), delay);
}

}  // namespace

wheel_slot* sim_current_slot() {
  return wheel_timestep <= SIM_MAX_TIME ? &time_wheel[memo_slot_of(wheel_timestep)] : nullptr;
}

void sim_schedule_first(sim_net* net, int value, uint32_t delay) {
  if (delay == 0 && wheel_timestep <= SIM_MAX_TIME)
    sim_schedule_now(net, value, &time_wheel[memo_slot_of(wheel_timestep)]);
  else
    schedule_first(net, value, delay);
}

upd_link* find_mtq(double time) {
  ++macro_tq_event_count;
  upd_link** p = &macro_tq_hd;
  while ((*p)->time < time && (*p)->next != nullptr) p = &(*p)->next;
  if ((*p)->time == time) return *p;
  upd_link* node = alloc_upd_link(time);
  node->next = *p;
  *p = node;
  return node;
}

namespace {

[[gnu::always_inline]] inline void insert_event(event_link* event, double delay) {
  double t = wheel_timestep + delay;
  if (t > SIM_MAX_TIME) {
    sim_stop_flag = SIM_STOP_TIME_OVERFLOW;
    t = SIM_MAX_TIME;
  }
  event->time = t;
  event_link** good;
  event_link** fault;
  target_lists(t, good, fault);
  if (event->owner != nullptr) {
    event_link* head = *fault;
    if (head == nullptr) ++fault_lists_created;
    // The events just before it on the list were the last ones queued
    // there, so the walk to its `ahead` event reads records still cached.
    event_link* far = head;
    for (int k = 1; k < SIM_FAULT_EVENT_AHEAD && far != nullptr; ++k) far = far->next;
    event->ahead = far;
    event->next = head;
    *fault = event;
    ++fault_events_created;
    return;
  }
  event->next = *good;
  *good = event;
  if (delay == 0)
    ++zero_delay_events;
  else
    ++non_zero_delay_events;
  ++events_created;
}

}  // namespace

void insert_event_in_tq(event_link* event, double delay) { insert_event(event, delay); }

event_link* sim_queue_fault_event(event_link* event, double delay) {
  insert_event(event, delay);
  return event;
}

void delete_event(int net, double time) {
  if (net < 0 || net > net_count) return;
  event_link* e = nullptr;
  if (time < std::floor(wheel_timestep) + SIM_TIME_WHEEL_SIZE && time >= 0)
    e = unlink_from_list(&time_wheel[slot_of(time)].good, net, time);
  if (e == nullptr) {
    for (upd_link* node = macro_tq_hd; node != nullptr && node->time <= time; node = node->next) {
      if (node->time == time) {
        e = unlink_from_list(&node->good_events, net, time);
        break;
      }
    }
  }
  if (e == nullptr) return;
  ++events_deleted;
  ++events_canceled;
  unlink_pending(&net_array[net], e);
  e->next = event_link_pool;
  event_link_pool = e;
}

void delete_all_events(int net) {
  if (net < 0 || net > net_count) return;
  sim_net* n = &net_array[net];
  while (n->pending != nullptr) {
    event_link* first = n->pending;
    delete_event(net, first->time);
    if (n->pending == first) unlink_pending(n, first);  // not queued: drop the reference
  }
}

void sim_assign_net_event(sim_net* net, int value, uint32_t delay) {
  event_link* p = net->pending;
  const double t = wheel_timestep + delay;
  if (p != nullptr) {
    if (p->value == value) {
      if (p->time <= t) return;
      delete_event(net_number(net), p->time);
    } else if (value == net->value) {
      if (fault_sim_flag && !trial_lsimg) {
        // The event stays as a no-change event: it still executes and
        // still brings the fanout elements' fault effects up to date.
        p->value = static_cast<uint8_t>(value);
        net->pending_value = static_cast<uint8_t>(value);
        ++events_altered;
      } else {
        delete_event(net_number(net), p->time);
      }
      return;
    } else if (p->time == (t > SIM_MAX_TIME ? SIM_MAX_TIME : t)) {
      p->value = static_cast<uint8_t>(value);
      net->pending_value = static_cast<uint8_t>(value);
      ++events_altered;
      return;
    } else {
      delete_event(net_number(net), p->time);
    }
  } else if (value == net->value && !(net->flags & SIM_NET_FORCED)) {
    return;
  }
  schedule_first(net, value, delay);
}

void assign_multi_event_net(sim_net* net, int value, double delay, int keep) {
  double t = wheel_timestep + delay;
  if (t > SIM_MAX_TIME) t = SIM_MAX_TIME;
  const int n = net_number(net);
  event_link* passed = nullptr;  // the last pending event that stays before the new one
  if (keep) {
    for (event_link* p = net->pending; p != nullptr; p = p->next_pending) {
      if (p->time == t) {
        p->value = static_cast<uint8_t>(value);
        if (p == net->pending) net->pending_value = static_cast<uint8_t>(value);
        return;
      }
      if (p->time > t) break;
      passed = p;
    }
  } else {
    for (event_link* p = net->pending; p != nullptr; p = p->next_pending) {
      if (p->time < t || (p->time == t && p->value == value)) {
        passed = p;
        continue;
      }
      break;
    }
    // Delete the first event not passed and every later one.
    for (;;) {
      event_link* victim = passed != nullptr ? passed->next_pending : net->pending;
      if (victim == nullptr) break;
      delete_event(n, victim->time);
      if ((passed != nullptr ? passed->next_pending : net->pending) == victim) unlink_pending(net, victim);
    }
    if (passed != nullptr ? passed->value == value
                          : (value == net->value && !(net->flags & SIM_NET_FORCED)))
      return;
    if (passed != nullptr && passed->time == t) return;  // the same value stands at t
  }
  event_link* e = alloc_event_link(n, value);
  if (passed != nullptr) {
    e->next_pending = passed->next_pending;
    passed->next_pending = e;
  } else {
    e->next_pending = net->pending;
    net->pending = e;
    net->pending_value = static_cast<uint8_t>(value);
  }
  insert_event_in_tq(e, delay);
}

void assignBehave(sim_net* net, int value, uint32_t delay) {
  if (net_array == nullptr || net < net_array || net > net_array + net_count) return;
  if (value < 0 || value > 22 || value == LS_U) value = 0;
  const int n = net_number(net);
  const double t = wheel_timestep + delay;
  if (net->pending != nullptr && net->pending->value != value) delete_event(n, net->pending->time);
  if (net->pending != nullptr) {
    if (net->pending->time <= t) return;
    delete_event(n, net->pending->time);
  } else if (value == net->value) {
    return;
  }
  schedule_first(net, value, delay);
}

void assign_net_and_timepl(sim_net* net, int value, uint32_t delay) {
  assign_net(net, value, delay);
  sim_put_net_timepl_in_vec_state(net_number(net), value, 1);
}

void update_tq() {
  const double end = std::floor(wheel_timestep) + SIM_TIME_WHEEL_SIZE;
  while (macro_tq_hd != nullptr && macro_tq_hd->time < end) {
    upd_link* node = macro_tq_hd;
    wheel_slot& s = time_wheel[slot_of(node->time)];
    if (node->good_events != nullptr) {
      event_link** tail = &s.good;
      while (*tail != nullptr) tail = &(*tail)->next;
      *tail = node->good_events;
    }
    if (node->fault_events != nullptr) {
      if (s.fault != nullptr) ++fault_lists_deleted;  // two lists became one
      event_link** tail = &s.fault;
      while (*tail != nullptr) tail = &(*tail)->next;
      *tail = node->fault_events;
    }
    node->good_events = nullptr;
    node->fault_events = nullptr;
    if (node->next == nullptr) break;  // the closing node stays
    macro_tq_hd = node->next;
    node->next = update_link_pool;
    update_link_pool = node;
  }
}

void force_supply_nets() {
  for (int n = 1; n <= net_count; ++n) {
    sim_net* net = &net_array[n];
    if (net->flags & SIM_NET_SUPPLY0) {
      net->flags |= SIM_NET_FORCED;
      assign_net_and_timepl(net, LS_A0, 0);
    } else if (net->flags & SIM_NET_SUPPLY1) {
      net->flags |= SIM_NET_FORCED;
      assign_net_and_timepl(net, LS_A1, 0);
    }
  }
}

void sim_setup_force_schedule_event(int net) {
  if (net >= 0 && net <= net_count) net_array[net].flags |= SIM_NET_FORCED;
}

void sensitize(sim_el* el, int pin) {
  el->pins[pin - 1].sensitive = 1;
  sim_model_changed();
}
void desensitize(sim_el* el, int pin) {
  el->pins[pin - 1].sensitive = 0;
  sim_model_changed();
}
