// Fault-effect evaluation and propagation (see sim_fault_eval.h).
#include "sim/kernel/sim_fault_eval.h"

#include <cstddef>
#include <vector>

#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_fault_eval_inline.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_fault_vals.h"

namespace {

std::vector<sim_el_pin> scratch_pins;

}  // namespace

// The evaluation helpers are shared with the inline evaluation.
using namespace sim_fault_eval_detail;

namespace sim_fault_eval_detail {

void schedule_rec(sim_el* el, fault_effect* x, fault_origin* o, int v) {
  if (o != nullptr) o->pending = schedule_fault(v, el->pins[0].net, el, 1, o);
  else x->pending = schedule_fault(v, el->pins[0].net, el, 2, x);
}

// 1 when an event of value v from the element would fall at the time of
// the output's pending good event.
bool at_good_event_time(const sim_el* el, const sim_net& out, int v) {
  const auto good = static_cast<int64_t>(out.pending->time);
  return static_cast<int64_t>(wheel_timestep + el->delay[DELAY_TABLE[v]]) == good;
}

// eval_fault for elements other than the simple gates: their pins copied
// with the faulty values, through the element evaluation.
[[gnu::noinline]] int eval_fault_element(sim_el* el, uint8_t* state, fault_id fault) {
  const int n = el->outputs + el->inputs;
  if (static_cast<int>(scratch_pins.size()) < n) scratch_pins.resize(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    scratch_pins[k] = el->pins[k];
    scratch_pins[k].value = fault_val_array[k];
  }
  return sim_compute_fault_output(el, scratch_pins.data(), state, fault);
}

}  // namespace sim_fault_eval_detail

namespace {

// The values a new or found fault effect starts from at a fanout element
// (data model of the propagation): g the output, m the new output, s the state.
void fanout_defaults(const sim_el* el, uint8_t& g, uint8_t& m, uint8_t& s) {
  g = el->pins[0].value;
  if (el->pending_fault_events != 0) {
    m = el->pending_output;
    s = el->saved_state;
  } else {
    m = sim_el_out_net(el).pending_value;
    s = el->state;
  }
}

// Puts value v of fault F at pin P of fanout element el: updates or
// creates F's effect there. Returns the effect, or null when the fanout is
// skipped (the stuck pin or the stuck output of a fault at el decides);
// g, m, s are the outputs and state the effect's machine uses.
fault_effect* place_value(sim_el* el, int P, fault_id F, fault_origin* fo, int v, fault_origin*& o, uint8_t& g,
                          uint8_t& m, uint8_t& s) {
  o = origin_here(el, F, fo);
  fanout_defaults(el, g, m, s);
  fault_effect* x = sim_find_fe(el, F);
  if (x != nullptr) {
    g = x->first.faulty_output;
    m = x->first.new_output;
    s = x->first.state;
    const int t = AssignPinValue(x, P, v);
    // A new pin record takes the effect's own output and state bytes, so
    // that all its records agree (for a fault at el the origin's are used).
    if (t == 0 && !(o != nullptr && (P == o->pin || o->pin == 1)))
      diverge_mult(F, v, P, x->first.faulty_output, x->first.new_output, x->first.state, x);
    if (o != nullptr) {
      if (P == o->pin || o->pin == 1) return nullptr;
      g = o->faulty_output;
      m = o->new_faulty_output;
      s = o->faulty_state;
    }
    return x;
  }
  if (o != nullptr) {
    if (P == o->pin || o->pin == 1) return nullptr;
    g = o->faulty_output;
    m = o->new_faulty_output;
    s = o->faulty_state;
  }
  x = sim_get_fe_rec(F, fo, el);
  x->first.pin = static_cast<int16_t>(P);
  x->first.faulty_value = static_cast<uint8_t>(v);
  x->first.step_mark = 2;
  x->first.faulty_output = g;
  x->first.new_output = m;
  x->first.state = s;
  x->pending = dummy_fault_ptr;
  sim_fe_link(el, x);
  return x;
}

// Starts a fault event: the owner's faulty output becomes its new one.
// Returns the fault, with its origin in fo, or 0 when it is no longer
// simulated.
fault_id start_event(event_link* e, fault_origin*& fo) {
  ++fault_events_executed;
  fault_id f;
  if (e->owner_kind == 2) {
    auto* x = static_cast<fault_effect*>(e->owner);
    x->pending = nullptr;
    PropogateNewOutVal(x);
    f = x->id;
  } else {
    auto* o = static_cast<fault_origin*>(e->owner);
    o->faulty_output = o->new_faulty_output;
    o->pending = nullptr;
    f = o->id;
  }
  fo = sim_get_foa(f);
  return sim_fault_is_simulated(fo->status) ? f : 0;
}

// propagate_fault_fast_converge for fault F of origin fo, which the
// propagation has at hand.
[[gnu::noinline]] void converge_fast(int net, fault_id F, fault_origin* const fo, int v);

}  // namespace

int eval_fault(sim_el* el, uint8_t* state, fault_id fault) {
  return eval_fault_inline(el, state, fault, sim_get_foa(fault));
}

namespace {

// schedule_fault with an empty event pool: refilled, then as usual.
[[gnu::noinline]] event_link* schedule_fault_refilled(int value, int net, sim_el* el, int kind, void* record) {
  sim_refill_event_pool();
  return schedule_fault(value, net, el, kind, record);
}

}  // namespace

// The common scheduling, an event from a pool that holds one, keeps no
// frame: the queueing that ends it returns the event.
event_link* schedule_fault(int value, int net, sim_el* el, int kind, void* record) {
  if (event_link_pool == nullptr) [[unlikely]] return schedule_fault_refilled(value, net, el, kind, record);
  event_link* e = alloc_event_link(net, value);
  // The pool's next record, so that the next event taken finds its link.
  if (event_link_pool != nullptr) __builtin_prefetch(event_link_pool, 1);
  e->owner = record;
  e->owner_kind = static_cast<uint8_t>(kind);
  e->cancelled = 0;
  return sim_queue_fault_event(e, el->delay[DELAY_TABLE[value]]);
}

void diverge_mult(fault_id fault, int value, int pin, int faulty_output, int new_output, int state,
                  fault_effect* effect) {
  fault_effect_pin* r = new_fe_pin(effect);
  r->step_mark = 2;
  r->faulty_value = static_cast<uint8_t>(value);
  r->pin = static_cast<int16_t>(pin);
  r->faulty_output = static_cast<uint8_t>(faulty_output);
  r->new_output = static_cast<uint8_t>(new_output);
  r->state = static_cast<uint8_t>(state);
  r->next = effect->first.next;
  effect->first.next = r;
  increment_fault_effect_count(fault);
}

fault_effect* sim_evaluate_fe_fast(sim_el* el, fault_effect* x, fault_effect* prev, bool diverged, fault_origin* fo) {
  return evaluate_fe<sim_fault_out_rule::fast>(el, x, prev, diverged, fo);
}

fault_effect* sim_evaluate_fe_accurate(sim_el* el, fault_effect* x, fault_effect* prev, bool diverged,
                                       fault_origin* fo) {
  return evaluate_fe<sim_fault_out_rule::accurate>(el, x, prev, diverged, fo);
}

namespace {

template <sim_fault_out_rule rule>
void evaluate_foa(sim_el* el, fault_origin* o) {
  const int prev_new = o->new_faulty_output;
  uint8_t s = o->faulty_state;
  const int v = evaluate_into(el, nullptr, o, o->id, o, prev_new, s);
  output_rule(el, nullptr, o, v, prev_new, false, rule);
}

}  // namespace

void sim_evaluate_foa_fast(sim_el* el, fault_origin* o) { evaluate_foa<sim_fault_out_rule::fast>(el, o); }

void sim_evaluate_foa_accurate(sim_el* el, fault_origin* o) { evaluate_foa<sim_fault_out_rule::accurate>(el, o); }

void propagate_fault_fast(event_link* event) {
  fault_origin* fo = nullptr;
  const fault_id F = start_event(event, fo);
  if (F == 0) return;
  const int n = event->net;
  sim_net& N = net_array[n];
  const int v = event->value;
  if (!sim_fault_counts_on(N.value, v)) {
    converge_fast(n, F, fo, v);
    return;
  }
  for (int i = N.fanouts - 1; i >= 0; --i) {
    sim_el* el = &el_array[N.conn[i].el];
    const int P = N.conn[i].pin;
    sim_net& out = sim_el_out_net(el);
    if (out.dead) continue;
    fault_origin* o;
    uint8_t g, m, s;
    fault_effect* x = place_value(el, P, F, fo, v, o, g, m, s);
    if (x == nullptr || el->pending_fault_events != 0) continue;
    const int w = evaluate_into(el, x, o, F, fo, m, s);
    if (w != m) {
      set_new_out(x, o, w);
      sim_cancel_fault_event(pending_of(x, o));
      if (w != g && out.pending == nullptr) schedule_rec(el, x, o, w);
    }
  }
}

void propagate_fault_fast_converge(int net, fault_id F, int v) { converge_fast(net, F, sim_get_foa(F), v); }

namespace {

void converge_fast(int net, fault_id F, fault_origin* const fo, int v) {
  sim_net& N = net_array[net];
  for (int i = N.fanouts - 1; i >= 0; --i) {
    sim_el* el = &el_array[N.conn[i].el];
    const int P = N.conn[i].pin;
    sim_net& out = sim_el_out_net(el);
    if (out.dead) continue;
    fault_effect* prev = nullptr;
    fault_effect* x = sim_find_fe(el, F, &prev);
    if (x == nullptr) continue;
    const int t = AssignPinValue(x, P, v);
    if (el->pending_fault_events != 0) continue;
    fault_origin* o = origin_here(el, F, fo);
    uint8_t s = state_of(x, o);
    if (o == nullptr || o->pin != 1) {
      const int g = cur_out(x, o), m = new_out(x, o);
      const int w = evaluate_into(el, x, o, F, fo, m, s);
      if (w != m) {
        set_new_out(x, o, w);
        sim_cancel_fault_event(pending_of(x, o));
        if (w != g && out.pending == nullptr) schedule_rec(el, x, o, w);
      }
    }
    if (t == 1 && el->state == s &&
        (o != nullptr || (x->first.new_output == out.pending_value && x->pending == nullptr)))
      converge_fault_effect(x, prev, el);
  }
}

}  // namespace

void propagate_fault_acc(event_link* event, fault_effect** placed, int room) {
  fault_origin* fo = nullptr;
  const fault_id F = start_event(event, fo);
  if (F == 0) return;
  const int n = event->net;
  sim_net& N = net_array[n];
  const int v = event->value;
  if (!sim_fault_counts_on(N.value, v)) {
    propagate_fault_acc_converge(n, F, v, placed, room);
    return;
  }
  for (int i = N.fanouts - 1; i >= 0; --i) {
    sim_el* el = &el_array[N.conn[i].el];
    if (sim_el_out_net(el).dead) continue;
    fault_origin* o;
    uint8_t g, m, s;
    // Null where the fault's origin at el decides (the solving skips it).
    fault_effect* x = place_value(el, N.conn[i].pin, F, fo, v, o, g, m, s);
    if (i < room) placed[i] = x;
  }
}

void propagate_fault_acc_converge(int net, fault_id F, int v, fault_effect** placed, int room) {
  sim_net& N = net_array[net];
  for (int i = N.fanouts - 1; i >= 0; --i) {
    sim_el* el = &el_array[N.conn[i].el];
    if (sim_el_out_net(el).dead) continue;
    fault_effect* x = sim_find_fe(el, F);
    if (x != nullptr) AssignPinValue(x, N.conn[i].pin, v);
    if (i < room) placed[i] = x != nullptr ? x : sim_noted_none(el);
  }
}

namespace {

// solve_fault's evaluation of F's effect x at el (fo: F's origin): the
// output rule without the good-event condition. Returns the state evaluated.
uint8_t solve_one(sim_el* el, fault_effect* x, fault_origin* o, fault_id F, fault_origin* fo) {
  uint8_t s = state_of(x, o);
  const int c = cur_out(x, o), d = new_out(x, o);
  const int w = evaluate_into(el, x, o, F, fo, d, s);
  if (w != d) {
    set_new_out(x, o, w);
    sim_cancel_fault_event(pending_of(x, o));
    if (w != c) schedule_rec(el, x, o, w);
  }
  return s;
}

// F's effect at fanout i (element el) for the solving step, from the
// entry noted when the event was placed (see solve_fault_of): a noted
// effect while it is live (freed: none); none while the list's head is the
// one noted with "none"; else the element's effect of F by lookup, with its
// predecessor through prev when asked (null for a noted one).
inline fault_effect* placed_effect(fault_effect* const* placed, int noted, int i, sim_el* el, fault_id F,
                                   fault_effect** prev = nullptr) {
  if (i < noted && placed[i] != nullptr) {
    fault_effect* const x = placed[i];
    if (prev != nullptr) *prev = nullptr;
    if (!sim_noted_is_none(x)) {
      return is_free_fe(x) ? nullptr : x;
    }
    if (sim_noted_none(el) == x) {
      return nullptr;
    }
  }
  return sim_find_fe(el, F, prev);
}

}  // namespace

void solve_fault_of(event_link* event, fault_id F, fault_effect* const* placed, int noted) {
  if (F == 0 || !sim_fault_is_simulated(sim_get_foa(F)->status)) return;
  const int n = event->net;
  sim_net& N = net_array[n];
  if (!sim_fault_counts_on(N.value, event->value)) {
    solve_fault_converge(n, F, placed, noted);
    return;
  }
  fault_origin* const fo = sim_get_foa(F);
  for (int i = N.fanouts - 1; i >= 0; --i) {
    sim_el* el = &el_array[N.conn[i].el];
    const int P = N.conn[i].pin;
    if (sim_el_out_net(el).dead || el->pending_fault_events != 0) continue;
    fault_effect* x = placed_effect(placed, noted, i, el, F);
    if (x == nullptr) continue;
    fault_origin* o = origin_here(el, F, fo);
    if (o != nullptr && (P == o->pin || o->pin == 1)) continue;
    solve_one(el, x, o, F, fo);
  }
}

void solve_fault_converge(int net, fault_id F, fault_effect* const* placed, int noted) {
  sim_net& N = net_array[net];
  fault_origin* const fo = sim_get_foa(F);
  for (int i = N.fanouts - 1; i >= 0; --i) {
    sim_el* el = &el_array[N.conn[i].el];
    const int P = N.conn[i].pin;
    sim_net& out = sim_el_out_net(el);
    if (out.dead || el->pending_fault_events != 0) continue;
    fault_effect* prev = nullptr;
    fault_effect* x = placed_effect(placed, noted, i, el, F, &prev);
    if (x == nullptr) continue;
    const int t = FaultEffectHasPin(x, P);
    fault_origin* o = origin_here(el, F, fo);
    uint8_t s = state_of(x, o);
    if (o == nullptr || o->pin != 1) s = solve_one(el, x, o, F, fo);
    if (t == 1 && el->state == s &&
        (o != nullptr || (x->first.faulty_output == out.value && x->first.new_output == out.pending_value &&
                          x->pending == nullptr)))
      converge_fault_effect(x, prev, el);
  }
}
