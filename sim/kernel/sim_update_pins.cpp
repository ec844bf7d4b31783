// Executing one good-machine event: the net takes the value, its driver's
// output pin and its fanout pins follow, and every sensitive fanout element
// goes on the evaluation list. Toggle counting happens here too.
#include <cstddef>
#include <cstring>

#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_fault_zone.h"
#include "sim/kernel/sim_interrupt_poll.h"
#include "sim/kernel/sim_nv_option.h"
#include "sim/kernel/sim_run_links.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"

const uint8_t toggle_state_table[23] = {0, 1, 2, 0, 1, 2, 8, 8, 8, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2};

namespace {

[[gnu::noinline]] void count_toggle(int n, int value) {
  const uint8_t v = toggle_state_table[value];
  if (v == LS_AX || !net_array[n].toggle_monitored) return;
  if (sim_nv_option_no_togs_strobe.code && sim_nv_option_is_active(&sim_nv_option_no_togs_strobe, 0)) return;
  if (sim_nv_option_set_togs_strobe.code && !sim_nv_option_is_active(&sim_nv_option_set_togs_strobe, 0)) return;
  sim_net_supp& s = net_supp_array[n];
  const uint8_t w = s.last_toggle;
  if (v == w) return;
  if (w == LS_AX) {
    if (v != LS_FX) s.last_toggle = v;  // a first known value is no toggle
    return;
  }
  s.last_toggle = v;
  if (v == LS_FX) return;
  if (s.toggles0 == 0 && s.toggles1 == 0) ++total_net_toggled;
  if (v == LS_A0) {
    ++total_toggle_count_zero;
    ++s.toggles0;
  } else {
    ++total_toggle_count_one;
    ++s.toggles1;
  }
}

// In fault simulation a sensitive fanout's element is brought up to date
// even when the net did not change.
inline bool counting_fault_inputs() { return fault_sim_flag && !trial_lsimg; }

// Takes an event that is not the net's first pending one out of the net's
// pending list.
[[gnu::noinline]] void unlink_later_pending(sim_net* net, event_link* event) {
  for (event_link* p = net->pending; p != nullptr; p = p->next_pending)
    if (p->next_pending == event) {
      p->next_pending = event->next_pending;
      break;
    }
}

// An event that leaves the net as it was; in fault simulation its
// sensitive fanout elements still go on the evaluation list (with `count`
// each gains a pending fault event).
[[gnu::noinline]] void no_change(sim_net* net, bool count) {
  net->pending_value = net->pending != nullptr ? net->pending->value : net->value;
  net->flags &= static_cast<uint8_t>(~SIM_NET_FORCED);
  if (!fault_sim_flag) return;
  for (int i = 0; i < net->fanouts; ++i) {
    sim_el* el = &el_array[net->conn[i].el];
    if (!el->pins[net->conn[i].pin - 1].sensitive) continue;
    if (!el->on_list) {
      el->on_list = 1;
      el->next_eval = evaluation_list;
      evaluation_list = el;
    }
    if (count) ++el->pending_fault_events;
  }
}

// Selects a when the mask is all ones, b when it is zero, without a branch.
inline sim_el* select_by_mask(sim_el* a, sim_el* b, uintptr_t mask) {
  return reinterpret_cast<sim_el*>((reinterpret_cast<uintptr_t>(a) & mask) | (reinterpret_cast<uintptr_t>(b) & ~mask));
}

// An all-ones mask when `b`, else zero. The empty asm hides the mask's
// origin, so that the compiler does not turn the selections made with it
// back into branches.
inline uintptr_t mask_of(bool b) {
  uintptr_t m = static_cast<uintptr_t>(0) - static_cast<uintptr_t>(b);
  asm("" : "+r"(m));
  return m;
}

// Unless `listed`, puts `el` on the list headed by `head`: its link
// `next` becomes the old head and the head becomes `el`; a listed element
// keeps its link and the head stays. Without a branch: whether an element
// is listed follows no pattern a branch predictor could learn.
inline void list_unless_listed(uint8_t listed, sim_el*& next, sim_el*& head, sim_el* el) {
#if defined(__x86_64__)
  // Two conditional moves on one test: the shortest form of the selection,
  // which the compiler does not produce from the C++ below.
  asm("test %[listed], %[listed]\n\t"
      "cmovz %[head], %[next]\n\t"
      "cmovz %[el], %[head]"
      : [next] "+r"(next), [head] "+r"(head)
      : [el] "r"(el), [listed] "r"(listed)
      : "cc");
#else
  const uintptr_t keep = mask_of(listed != 0);
  next = select_by_mask(next, head, keep);
  head = select_by_mask(head, el, keep);
#endif
}

// The common pin, sensitive and with no flag, is told by one comparison
// of the pin's first two bytes.
static_assert(offsetof(sim_el_pin, flags) == offsetof(sim_el_pin, sensitive) + 1);
inline bool plain_sensitive_pin(const sim_el_pin& pin) {
  uint16_t word;
  std::memcpy(&word, &pin.sensitive, sizeof word);
  const uint8_t plain[2] = {1, 0};
  uint16_t expected;
  std::memcpy(&expected, plain, sizeof expected);
  return word == expected;
}

// One fanout step: the pin takes the value, a sensitive pin puts its
// element on the evaluation list headed by `head` unless it is listed
// already (and with `count` adds `events` pending fault events to it). The
// same step taken twice in a row changes nothing the second time but what
// `events` adds. The pin and the element are read from the step side by
// side, neither waiting for the other.
template <bool count>
inline void fanout(const sim_fanout_step& c, uint8_t value, sim_el*& head, int events = 1) {
  sim_el* el = c.el;
  sim_el_pin& pin = *c.pin;
  if (plain_sensitive_pin(pin)) [[likely]] {
    pin.value = value;
  } else {
    if (!(pin.flags & SIM_PIN_FROZEN)) pin.value = value;
    if (!pin.sensitive) return;
  }
  sim_el* next = el->next_eval;
  list_unless_listed(el->on_list, next, head, el);
  el->on_list = 1;
  el->next_eval = next;
  if constexpr (count) el->pending_fault_events = static_cast<int16_t>(el->pending_fault_events + events);
}

// The second step of a pair: steps[1] when `present`, else steps[0] once
// more, which the step just before took, adding no pending fault event.
// The step is picked by its index, without a branch, so that nets of
// an odd and an even fanout count take the same path.
template <bool count>
inline void second_of_pair(const sim_fanout_step* steps, bool present, uint8_t value, sim_el*& head) {
  fanout<count>(present ? steps[1] : steps[0], value, head, present);
}

// Nets of more than kAhead / 2 fanouts ask for their fanouts' records
// ahead; fewer take the paired steps below.
constexpr int kAhead = 8;
static_assert(kAhead / 2 == 4, "few_fanouts takes at most two pairs");

// The fanouts of a net of at most kAhead / 2 of them, onto the evaluation
// list, in their listed order. They go in pairs, the second step of a pair
// repeating the first when the count is odd: the only branch on the count
// is whether a second pair follows, where a loop would leave after one,
// two or three steps as the nets come, which no predictor learns.
template <bool count>
[[gnu::always_inline]] inline void few_fanouts(const sim_fanout_step* steps, int fanouts, uint8_t value,
                                               sim_el*& head) {
  if (fanouts == 0) return;
  fanout<count>(steps[0], value, head);
  second_of_pair<count>(steps, fanouts > 1, value, head);
  if (fanouts > 2) {
    fanout<count>(steps[2], value, head);
    second_of_pair<count>(steps + 2, fanouts > 3, value, head);
  }
}

// How far ahead many_fanouts asks for the fanouts' records. A net of
// many fanouts (a clock's) reaches records that the rest of a cycle's
// simulation left out of the near caches, so their misses take longer
// than one step's work: they are asked for 32 steps ahead.
constexpr int kManyAhead = 32;

// The fanouts of a net of more than kAhead / 2 of them. The fanout elements
// and their pins lie anywhere in memory: both are asked for kManyAhead
// steps ahead of their turn, so that the misses overlap. A few fanouts
// overlap their misses without it.
template <bool count>
[[gnu::noinline]] sim_el* many_fanouts(const sim_fanout_step* steps, int fanouts, uint8_t value, sim_el* head) {
  const int warm = fanouts < kManyAhead ? fanouts : kManyAhead;
  for (int i = 0; i < warm; ++i) {
    __builtin_prefetch(steps[i].el);
    __builtin_prefetch(steps[i].pin, 1);
  }
  int i = 0;
  for (; i + kManyAhead < fanouts; ++i) {
    __builtin_prefetch(steps[i + kManyAhead].el);
    __builtin_prefetch(steps[i + kManyAhead].pin, 1);
    fanout<count>(steps[i], value, head);
  }
  // The last kManyAhead steps were asked for already.
  for (; i < fanouts; ++i) fanout<count>(steps[i], value, head);
  return head;
}

// What the run watches beyond the nets' changes: a printed change, a
// change to unknown, toggles, the VCD; and whether sensitive fanouts count
// pending fault events. Read once per chain and again after anything out
// of line that may change it, so that an event the run does not watch
// tests one register instead of a global per option.
struct event_watch {
  bool options;
  bool count;
};

inline event_watch current_watch() {
  return {output_all_changes != 0 || break_on_to_unknown != 0 || toggle_count_option != 0 || vcd_file != nullptr,
          counting_fault_inputs()};
}

// The change of a net the run watches, in the order the options see it:
// the printed change, the change to unknown, the toggle, the new value,
// the VCD.
[[gnu::noinline]] void watched_change(event_link* event, int n, sim_net* net, uint8_t value) {
  if (output_all_changes && (net->flags & SIM_NET_PRINTED)) output_change = 1;
  if (break_on_to_unknown) sim_run_links.test_break_on_to_unknown(event);
  if (toggle_count_option) count_toggle(n, value);
  net->prev_value = net->value;
  net->value = value;
  net->change_time = wheel_timestep;
  if (vcd_file != nullptr && (net->flags & SIM_NET_VCD)) sim_run_links.print_vcd_event(n, value);
}

// no_change as the logic simulator's loop calls it: sensitive fanouts
// count pending fault events in fault simulation outside a trial.
[[gnu::noinline]] void no_change(sim_net* net) { no_change(net, counting_fault_inputs()); }

// The common case (a change, at most kAhead / 2 fanouts, nothing watched)
// stays in this function; everything else is called out of line, so that
// the common case needs few registers. The caller counts the event in
// events_executed. With `given`, `count` (which the caller may know at
// compile time) decides an unchanged net's counting too; without, `count`
// is counting_fault_inputs(), which no_change then reads itself. The
// caller keeps net_array in `nets` and the evaluation list's head in
// `head`, written back to evaluation_list around anything out of line that
// reads it: the byte stores to pins and records may alias any global, which
// the compiler would otherwise read again after each.
template <bool watched, bool given = false>
[[gnu::always_inline]] inline void execute_event(event_link* event, bool count, const sim_fanout_table& table,
                                                 sim_net* nets, sim_el*& head) {
  const int n = event->net;
  sim_net* net = &nets[n];
  if (net->pending == event)
    net->pending = event->next_pending;
  else
    unlink_later_pending(net, event);
  // The executed event goes back to the pool, whose allocation clears its
  // links: its next_pending is read no more.
  const uint8_t value = event->value;
  const uint8_t flags = net->flags;
  const bool frozen = (flags & SIM_NET_FROZEN) != 0;
  const bool change = !frozen && (value != net->value || (flags & SIM_NET_FORCED));
  if (!change) {
    evaluation_list = head;
    if constexpr (given) no_change(net, count);
    else no_change(net);
    head = evaluation_list;
    return;
  }
  net->pending_value = net->pending != nullptr ? net->pending->value : value;
  net->flags = static_cast<uint8_t>(flags & ~SIM_NET_FORCED);
  if constexpr (watched) {
    evaluation_list = head;
    watched_change(event, n, net, value);
    head = evaluation_list;
  } else {
    net->prev_value = net->value;
    net->value = value;
    net->change_time = wheel_timestep;
  }

  // The first step is the driver's output pin (or the sink).
  const sim_fanout_step* steps = table.first[n];
  const int fanouts = net->fanouts;
  steps->pin->value = value;
  ++steps;
  if (fanouts > kAhead / 2) {
    if (count)
      head = many_fanouts<true>(steps, fanouts, value, head);
    else
      head = many_fanouts<false>(steps, fanouts, value, head);
  } else if (count) {
    few_fanouts<true>(steps, fanouts, value, head);
  } else {
    few_fanouts<false>(steps, fanouts, value, head);
  }
}

// Whether a zoned chain's event on net n counts pending fault events:
// where its net's bits ask for it, every fanout of the net joins the zone
// first (sim_fault_zone_promote).
inline bool zone_counts(int n) {
  uint8_t z = net_array[n].fault_zone;
  if (z & SIM_ZONE_PROMOTE) z = sim_fault_zone_promote(n);
  return (z & SIM_ZONE_COUNTS) != 0;
}

// A zoned chain's event whose net's bits hold SIM_ZONE_PROMOTE or
// SIM_ZONE_COUNTS: executed with its fanouts gaining pending fault events
// (and marked SIM_GOOD_COUNTED) when it counts, which sets `counted`
// (kept in memory: the chain loop needs no register for it).
[[gnu::noinline]] void execute_zone_event(event_link* event, const event_watch& watch, const sim_fanout_table& table,
                                          bool& counted) {
  const bool count = watch.count && zone_counts(event->net);
  if (count) {
    event->owner_kind = SIM_GOOD_COUNTED;
    counted = true;
  }
  sim_el* head = evaluation_list;
  if (watch.options)
    execute_event<true, true>(event, count, table, net_array, head);
  else
    execute_event<false, true>(event, count, table, net_array, head);
  evaluation_list = head;
}

// The end of a chain for the chain loop's look-ahead: an event of no list
// on net 0 (the placeholder net, which has its place in the fanout table)
// that links to nothing (its own end), so that the events ahead are read
// without a test each.
event_link end_of_chain{};

inline event_link* or_end(event_link* e) { return e != nullptr ? e : &end_of_chain; }

// Where a run of the chain loop stopped: the first event it did not
// execute (end_of_chain when none is left), the last one it executed and,
// with `zoned`, whether an event's fanouts gained pending fault events.
struct chain_run {
  event_link* next;
  event_link* last;
  bool counted;
};

// The net's new value, its old one (`old`, which the caller read)
// becoming the previous value: two byte stores, fewer instructions than
// one two-byte store of the pair put together in a register. On x86-64
// the first store is written out (volatile, so that it is never dropped
// as an asm whose output looks unused), so that the compiler does not merge
// the two into that one store again.
inline void set_value_and_previous(sim_net* net, uint8_t old, uint8_t value) {
#if defined(__x86_64__)
  asm volatile("movb %1, %0" : "=m"(net->prev_value) : "q"(old));
#else
  net->prev_value = old;
#endif
  net->value = value;
}

// A chain that goes back to the event pool whole (sim_apply_chain) is
// linked anew as it is executed, with `recycle`: each executed event links
// to the one executed before it (the first to null), so that at the end
// the last one executed heads the list and the pool hands out the records
// touched last first, which the evaluations after the chain find in the
// cache. The loops read an event's link before its turn, so the link is
// free once the event is executed.
template <bool recycle>
inline void executed(event_link*& tail, event_link* e) {
  if constexpr (recycle) e->next = tail;
  tail = e;
}

// Where chain_common stands: the event it executes next and the two after
// it, the last event executed, the events executed so far (which it adds
// to) and the evaluation list's head.
struct chain_state {
  event_link* e;
  event_link* e1;
  event_link* e2;
  event_link* tail;
  uint64_t done;
  sim_el* head;
  bool counted;
};

// Why chain_common returned.
enum class chain_stop { end, uncommon, interrupt };

// The chain loop for a run that watches nothing, while each event takes
// the common path: the net's first pending event, changing the net, which
// is neither frozen nor forced and has at most kAhead / 2 fanouts. It
// does what the chain loop and execute_event do for such an event (the
// fanouts counting pending fault events as `count` says), reading ahead in
// the same way; it stops before the first event that does not take that
// path (`uncommon`), at the end of the chain, or after an event when the
// interrupt key was hit, `s` then standing at the next event. It calls
// nothing, so that what the loop keeps stays in registers; the count and,
// without `recycle`, the tail, which the loop does not read, it keeps in
// `s` as it goes. With `recycle` the executed events are linked anew, as
// `executed` links them, one step early (below).
//
// With `zoned` (a zoned chain, see sim_fault_zone.h) the fanouts count
// pending fault events only where the net's zone bits say it counts, the
// event then marked SIM_GOOD_COUNTED and `s.counted` set (kept in memory,
// written only by an event that counts); an event whose net would promote
// its fanouts into the zone takes the general path.
//
// With `recycle` the loop links each event one step early: once it has
// executed an event, the next one links to it (the next one's own link was
// read before: the two after it hold it), so that the loop keeps no tail.
// The event the loop starts at links to the tail first (the caller read
// its link), and the one it stops at then links to the last event
// executed, which becomes the tail, before it takes its own link back (e1
// holds it); at the chain's end the link so written is the end event's,
// which only the read-ahead past the end meets (to ask for records) before
// the loop clears it again as it returns.
template <bool count, bool recycle, bool zoned = false>
[[gnu::noinline]] chain_stop chain_common(chain_state& s, const sim_fanout_table table, sim_net* nets) {
  event_link* const end = &end_of_chain;
  const sim_fanout_step* const* const first = table.first;
  event_link* e = s.e;
  event_link* e1 = s.e1;
  event_link* e2 = s.e2;
  sim_el* head = s.head;
  if constexpr (recycle) e->next = s.tail;
  const double t = wheel_timestep;
  chain_stop stop = chain_stop::end;
  // The end of the chain is an event on net 0 which is not the net's
  // pending one: the loop's own test stops there as at an uncommon event,
  // and the end needs no test of its own.
  for (;;) {
    event_link* e3 = or_end(e2->next);
    sim_fetch_good_event_ahead(e3, table, nets);
    __builtin_prefetch(first[e1->net]);
    const int n = e->net;
    sim_net* net = &nets[n];
    // The first step is the driver's output pin (or the sink).
    const sim_fanout_step* const steps = first[n];
    const uint8_t value = e->value;
    const uint8_t flags = net->flags;
    const int fanouts = net->fanouts;
    const uint8_t old = net->value;
    // A forced net (rare past time 0) takes the general path too, so that
    // the common one leaves the flags as they are.
    if (net->pending != e || (flags & (SIM_NET_FROZEN | SIM_NET_FORCED)) || value == old ||
        fanouts > kAhead / 2 || (zoned && (net->fault_zone & SIM_ZONE_PROMOTE))) {
      stop = chain_stop::uncommon;
      break;
    }
    event_link* const rest = e->next_pending;
    net->pending = rest;
    // A later pending event is rare at one time: its value, when there is
    // one, replaces the event's own.
    net->pending_value = value;
    if (rest != nullptr) [[unlikely]]
      net->pending_value = rest->value;
    set_value_and_previous(net, old, value);
    net->change_time = t;
    steps->pin->value = value;
    if constexpr (zoned && count) {
      if (net->fault_zone & SIM_ZONE_COUNTS) [[unlikely]] {
        e->owner_kind = SIM_GOOD_COUNTED;
        s.counted = true;
        few_fanouts<true>(steps + 1, fanouts, value, head);
      } else {
        few_fanouts<false>(steps + 1, fanouts, value, head);
      }
    } else {
      few_fanouts<count>(steps + 1, fanouts, value, head);
    }
    ++s.done;
    if constexpr (recycle)
      e1->next = e;
    else
      s.tail = e;
    e = e1;
    e1 = e2;
    e2 = e3;
    if (sim_interrupt_polled()) {
      stop = chain_stop::interrupt;
      break;
    }
  }
  if (stop == chain_stop::uncommon && e == end) stop = chain_stop::end;
  if constexpr (recycle) {
    s.tail = e->next;
    // The event stopped at takes its own link back (null where the chain
    // ended after it): a caller that stops too reads the chain on from it.
    e->next = e1 != end ? e1 : nullptr;
  }
  s.e = e;
  s.e1 = e1;
  s.e2 = e2;
  s.head = head;
  return stop;
}

// The chain loop of sim_apply_chain and sim_apply_fault_chain: executes
// the chain from `e`, reading ahead along it, while the watch
// (current_watch) stays as `options` and `count` say, which are known at
// compile time, so that the loop neither keeps nor tests them; it stops
// where the watch changes. Three events ahead the event record is asked
// for, two ahead its net record and its place in the fanout table, one
// ahead the net's steps, each once the record it is read from has
// arrived. The events executed are counted here and added to
// events_executed and events_deleted before the interrupt handler and at
// the end (nothing the events call reads the two). The table is taken
// again after the interrupt handler, whose commands may change the model.
// `tail` is the event executed last before the run (null for none), which
// the run's last event replaces; with `recycle` the executed events are
// linked anew (see `executed`).
template <bool zoned, bool options, bool count, bool recycle>
[[gnu::noinline]] chain_run run_chain(event_link* e, event_link* tail) {
  sim_fanout_table table = sim_fanout_table_of_model();
  const event_watch watch{options, count};
  event_link* const end = &end_of_chain;
  event_link* e1 = or_end(e->next);
  event_link* e2 = or_end(e1->next);
  sim_net* nets = net_array;
  sim_el* head = evaluation_list;
  sim_fetch_good_event_ahead(e2, table, nets);
  uint64_t done = 0;
  bool any = false;
  while (e != end) {
    bool interrupted = false;
    if constexpr (!options) {
      chain_state st{e, e1, e2, tail, done, head, false};
      const chain_stop stop = chain_common<count, recycle, zoned>(st, table, nets);
      e = st.e;
      e1 = st.e1;
      e2 = st.e2;
      tail = st.tail;
      done = st.done;
      head = st.head;
      any = any || st.counted;
      if (stop == chain_stop::end) break;
      interrupted = stop == chain_stop::interrupt;
    }
    if (!interrupted) {
      event_link* e3 = or_end(e2->next);
      sim_fetch_good_event_ahead(e3, table, nets);
      __builtin_prefetch(table.first[e1->net]);
      if (zoned && (nets[e->net].fault_zone & (SIM_ZONE_PROMOTE | SIM_ZONE_COUNTS))) [[unlikely]] {
        evaluation_list = head;
        execute_zone_event(e, watch, table, any);
        head = evaluation_list;
      } else {
        execute_event<options, zoned>(e, zoned ? false : count, table, nets, head);
      }
      ++done;
      executed<recycle>(tail, e);
      e = e1;
      e1 = e2;
      e2 = e3;
      interrupted = sim_interrupt_trapped_flag != 0;
      // A watched event may change what the run watches.
      if (options && !interrupted) {
        const event_watch now = current_watch();
        if (now.options != options || now.count != count) break;
      }
    }
    if (interrupted) {
      events_executed += done;
      events_deleted += done;
      done = 0;
      evaluation_list = head;
      sim_run_links.interrupt_handler();
      head = evaluation_list;
      nets = net_array;
      table = sim_fanout_table_of_model();
      const event_watch now = current_watch();
      if (now.options != options || now.count != count) break;
    }
  }
  events_executed += done;
  events_deleted += done;
  evaluation_list = head;
  return {e, tail, any};
}

// Returns the chain's last event and, with `zoned`, whether an event's
// fanouts gained pending fault events.
struct chain_end {
  event_link* last;
  bool counted;
};

// Executes the chain (not null) from its head, each stretch by the chain
// loop made for what the run watches then; with `recycle` the executed
// events are linked anew (see `executed`), the last one returned.
template <bool zoned, bool recycle = false>
chain_end execute_chain(event_link* chain) {
  chain_end result{chain, false};
  event_link* tail = nullptr;
  for (event_link* e = chain; e != &end_of_chain;) {
    const event_watch w = current_watch();
    const chain_run r = w.options ? (w.count ? run_chain<zoned, true, true, recycle>(e, tail)
                                             : run_chain<zoned, true, false, recycle>(e, tail))
                                  : (w.count ? run_chain<zoned, false, true, recycle>(e, tail)
                                             : run_chain<zoned, false, false, recycle>(e, tail));
    tail = r.last;
    if (r.last != nullptr) result.last = r.last;
    result.counted = result.counted || r.counted;
    e = r.next;
  }
  return result;
}

}  // namespace

void update_pins(event_link* event) {
  ++events_executed;
  const event_watch w = current_watch();
  const sim_fanout_table table = sim_fanout_table_of_model();
  sim_el* head = evaluation_list;
  if (w.options)
    execute_event<true>(event, w.count, table, net_array, head);
  else
    execute_event<false>(event, w.count, table, net_array, head);
  evaluation_list = head;
}

void sim_apply_chain(event_link* chain) {
  cycle_stable_time = wheel_timestep;
  // Every event of the chain is executed, its head first: the last one
  // heads the events linked anew, the head ends them.
  event_link* const last = execute_chain<false, true>(chain).last;
  chain->next = event_link_pool;
  event_link_pool = last;
}

event_link* sim_apply_fault_chain(event_link* chain, bool zoned, sim_chain_faults* stage) {
  if (zoned && sim_fault_zone_ready()) {
    const chain_end end = execute_chain<true>(chain);
    *stage = end.counted ? sim_chain_faults::marked : sim_chain_faults::none;
    return end.last;
  }
  *stage = sim_chain_faults::all;
  return execute_chain<false>(chain).last;
}
