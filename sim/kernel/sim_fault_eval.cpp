// Fault-effect evaluation and propagation (see sim_fault_eval.h).
#include "sim/kernel/sim_fault_eval.h"

#include <cstddef>
#include <vector>

#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_evaluate.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_fault_vals.h"

namespace {

std::vector<sim_el_pin> scratch_pins;

// The faulty output of an AND, NAND, OR, NOR, BUF or INV element from the
// values in fault_val_array, by the rules the gate evaluation applies to a
// copy of the pins holding them (the bulk of gate-level netlists, evaluated
// here without that copy); -1 for any other element.
[[gnu::always_inline]] inline int simple_gate_fault_output(const sim_el* el) {
  const int n = el->inputs;
  if (n < 1) return -1;
  const uint8_t* v = fault_val_array.data();
  // Gates of up to five inputs, the bulk of a netlist, without a loop.
  const auto fold = [v, n](const logic_table& table, int start) {
    switch (n) {
      case 1: return start;
      case 2: return static_cast<int>(table[start][v[2]]);
      case 3: return static_cast<int>(table[table[start][v[2]]][v[3]]);
      case 4: return static_cast<int>(table[table[table[start][v[2]]][v[3]]][v[4]]);
      case 5: return static_cast<int>(table[table[table[table[start][v[2]]][v[3]]][v[4]]][v[5]]);
      default: break;
    }
    int l = start;
    for (int i = 2; i <= n; ++i) l = table[l][v[i]];
    return l;
  };
  const auto& drive = STRGCD[el->strength];
  const auto& idrive = INV_STRGCD[el->strength];
  switch (el->type) {
    case AND_GATE: return drive[fold(AND_TABLE, ACTIVE[v[1]])];
    case OR_GATE: return drive[fold(OR_TABLE, ACTIVE[v[1]])];
    case NAND_GATE: return idrive[fold(AND_TABLE, v[1])];
    case NOR_GATE: return idrive[fold(OR_TABLE, v[1])];
    case BUF: return drive[v[1]];
    case INV: return idrive[v[1]];
    default: return -1;
  }
}

// Whether the element is a simple gate (see simple_gate_fault_output) of
// one output and one or two inputs: the bulk of gate-level netlists, whose
// faulty output small_gate_fault_output takes straight from the pins.
inline bool is_small_gate(const sim_el* el) {
  if (el->outputs != 1 || el->inputs < 1 || el->inputs > 2) return false;
  switch (el->type) {
    case AND_GATE: case OR_GATE: case NAND_GATE: case NOR_GATE: case BUF: case INV: return true;
    default: return false;
  }
}

// simple_gate_fault_output for an element that is_small_gate, from its
// input pins with x's records and then o's stuck value over them (as
// fill_values places them), without fault_val_array.
[[gnu::always_inline]] inline int small_gate_fault_output(const sim_el* el, const fault_effect* x,
                                                         const fault_origin* o) {
  const bool two = el->inputs == 2;
  uint8_t a = el->pins[1].value;
  uint8_t b = two ? el->pins[2].value : 0;
  if (x != nullptr)
    for (const fault_effect_pin* r = &x->first; r != nullptr; r = r->next) {
      if (r->pin == 2) a = r->faulty_value;
      else if (r->pin == 3) b = r->faulty_value;
    }
  if (o != nullptr) {
    if (o->pin == 2) a = o->stuck_at;
    else if (o->pin == 3) b = o->stuck_at;
  }
  const auto& drive = STRGCD[el->strength];
  const auto& idrive = INV_STRGCD[el->strength];
  switch (el->type) {
    case AND_GATE: return drive[two ? AND_TABLE[ACTIVE[a]][b] : ACTIVE[a]];
    case OR_GATE: return drive[two ? OR_TABLE[ACTIVE[a]][b] : ACTIVE[a]];
    case NAND_GATE: return idrive[two ? AND_TABLE[a][b] : a];
    case NOR_GATE: return idrive[two ? OR_TABLE[a][b] : a];
    case BUF: return drive[a];
    default: return idrive[a];  // INV
  }
}

// fault_val_array := the good pin values, x's records over them, o's stuck
// value at its pin, `new_out` in slot 0.
[[gnu::always_inline]] inline void fill_values(const sim_el* el, const fault_effect* x, const fault_origin* o,
                                               int new_out) {
  const int n = el->outputs + el->inputs;
  if (static_cast<size_t>(n) > fault_val_array.size()) sim_size_fault_val_array(n);
  uint8_t* v = fault_val_array.data();
  // Elements of one to five inputs, the bulk of a netlist, without a loop.
  const sim_el_pin* const p = el->pins;
  switch (n) {
    case 6:
      v[5] = p[5].value;
      [[fallthrough]];
    case 5:
      v[4] = p[4].value;
      [[fallthrough]];
    case 4:
      v[3] = p[3].value;
      [[fallthrough]];
    case 3:
      v[2] = p[2].value;
      [[fallthrough]];
    case 2:
      v[1] = p[1].value;
      break;
    default:
      for (int k = 1; k < n; ++k) v[k] = p[k].value;
  }
  if (x != nullptr) AssignDivergedPinValues(x, v);
  if (o != nullptr && o->pin > 1) v[o->pin - 1] = o->stuck_at;
  v[0] = static_cast<uint8_t>(new_out);
}

inline uint8_t cur_out(const fault_effect* x, const fault_origin* o) {
  return o != nullptr ? o->faulty_output : x->first.faulty_output;
}
inline uint8_t new_out(const fault_effect* x, const fault_origin* o) {
  return o != nullptr ? o->new_faulty_output : x->first.new_output;
}
inline uint8_t state_of(const fault_effect* x, const fault_origin* o) {
  return o != nullptr ? o->faulty_state : x->first.state;
}
inline void set_new_out(fault_effect* x, fault_origin* o, int v) {
  if (o != nullptr) o->new_faulty_output = static_cast<uint8_t>(v);
  else AssignNewOutVal(x, v);
}
inline event_link*& pending_of(fault_effect* x, fault_origin* o) { return o != nullptr ? o->pending : x->pending; }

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

// Stores output v of a faulty machine (effect x, or origin o for a fault
// at the element) by the output rule; `created`: x was made in this update.
[[gnu::always_inline]] inline void output_rule(sim_el* el, fault_effect* x, fault_origin* o, int v, int prev_new,
                                               bool created, sim_fault_out_rule rule) {
  const sim_net& out = sim_el_out_net(el);
  const int cur = cur_out(x, o);
  if (out.pending == nullptr || rule == sim_fault_out_rule::fast) {
    if (out.pending != nullptr) {
      set_new_out(x, o, v);
      sim_cancel_fault_event(pending_of(x, o));
    } else if (v != prev_new) {
      set_new_out(x, o, v);
      sim_cancel_fault_event(pending_of(x, o));
      if (v != cur) schedule_rec(el, x, o, v);
    }
    return;
  }
  if (created && o == nullptr) {
    set_new_out(x, o, v);
    if (v == cur || v == out.pending_value || (v == prev_new && out.pending_value == cur) ||
        at_good_event_time(el, out, v))
      return;
    schedule_rec(el, x, o, v);
    return;
  }
  if (v == prev_new) return;
  set_new_out(x, o, v);
  sim_cancel_fault_event(pending_of(x, o));
  if (v != cur && !at_good_event_time(el, out, v)) schedule_rec(el, x, o, v);
}

// The element's own fault origin of `fault` (fo, the fault's origin), or null.
inline fault_origin* origin_here(const sim_el* el, fault_id fault, fault_origin* fo) {
  return fault_id_element(fault) == sim_el_number(el) ? fo : nullptr;
}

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
  x = sim_get_fe_rec(F, el);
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
// Returns the fault, or 0 when it is no longer simulated.
fault_id start_event(event_link* e) {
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
  return sim_fault_is_simulated(sim_get_foa(f)->status) ? f : 0;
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

// eval_fault, inline where the fault stages evaluate (fo: the fault's
// origin, which the caller has at hand): the counts and a simple gate need
// no call.
[[gnu::always_inline]] inline int eval_fault_inline(sim_el* el, uint8_t* state, fault_id fault, fault_origin* fo) {
  ++fo->activity;
  ++fault_evaluation_count;
  if (fo->activity > hyper_eval_count_limit) [[unlikely]] {
    if (drop_hyperactive_fault(fault)) return sim_el_out_net(el).pending_value;
  }
  if (const int w = simple_gate_fault_output(el); w >= 0) return w;
  return eval_fault_element(el, state, fault);
}

// Evaluates x (or o) at el: an element that is_small_gate straight from its
// pins (after the counts and the hyperactive check of eval_fault), any
// other from the values filled into fault_val_array. Returns the output and
// stores the state; clears the new-effect marker.
[[gnu::always_inline]] inline int evaluate_into(sim_el* el, fault_effect* x, fault_origin* o, fault_id F,
                                               fault_origin* fo, int new_output, uint8_t& s) {
  int w;
  if (is_small_gate(el)) {
    ++fo->activity;
    ++fault_evaluation_count;
    if (fo->activity > hyper_eval_count_limit && drop_hyperactive_fault(F)) [[unlikely]]
      w = sim_el_out_net(el).pending_value;
    else
      w = small_gate_fault_output(el, x, o);
  } else {
    fill_values(el, x, o, new_output);
    w = eval_fault_inline(el, &s, F, fo);
  }
  if (x != nullptr) {
    AssignState(x, s);
    if (x->pending == dummy_fault_ptr) x->pending = nullptr;
  }
  if (o != nullptr) o->faulty_state = s;
  return w;
}

}  // namespace

int eval_fault(sim_el* el, uint8_t* state, fault_id fault) {
  return eval_fault_inline(el, state, fault, sim_get_foa(fault));
}

event_link* schedule_fault(int value, int net, sim_el* el, int kind, void* record) {
  event_link* e = alloc_event_link(net, value);
  // The pool's next record, so that the next event taken finds its link.
  if (event_link_pool != nullptr) __builtin_prefetch(event_link_pool, 1);
  e->owner = record;
  e->owner_kind = static_cast<uint8_t>(kind);
  e->cancelled = 0;
  insert_event_in_tq(e, el->delay[DELAY_TABLE[value]]);
  return e;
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

namespace {

// sim_evaluate_fe for a fault that is simulated.
template <sim_fault_out_rule rule>
fault_effect* evaluate_fe(sim_el* el, fault_effect* x, fault_effect* prev, bool diverged, fault_origin* fo) {
  const fault_id f = x->id;
  fault_origin* o = origin_here(el, f, fo);
  if (o != nullptr && o->pin == 1) return x;
  bool all_equal = !diverged, some_equal = false;
  for (const fault_effect_pin* r = &x->first; r != nullptr; r = r->next) {
    if (r->faulty_value != el->pins[r->pin - 1].value) all_equal = false;
    else some_equal = true;
  }
  const int prev_new = new_out(x, o);
  const bool created = x->pending == dummy_fault_ptr;
  uint8_t s = state_of(x, o);
  const int v = evaluate_into(el, x, o, f, fo, prev_new, s);
  output_rule(el, x, o, v, prev_new, created, rule);
  const sim_net& out = sim_el_out_net(el);
  if (s != el->state) all_equal = some_equal = false;
  if (rule == sim_fault_out_rule::accurate && o == nullptr && x->first.faulty_output != out.value)
    all_equal = some_equal = false;
  if (!all_equal && !some_equal) return x;
  if (o != nullptr || (out.pending_value == x->first.new_output && x->pending == nullptr))
    return converge_fault_effect(x, prev, el);
  return x;
}

}  // namespace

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
  const fault_id F = start_event(event);
  if (F == 0) return;
  const int n = event->net;
  sim_net& N = net_array[n];
  const int v = event->value;
  if (!sim_fault_counts_on(N.value, v)) {
    propagate_fault_fast_converge(n, F, v);
    return;
  }
  fault_origin* const fo = sim_get_foa(F);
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

void propagate_fault_fast_converge(int net, fault_id F, int v) {
  sim_net& N = net_array[net];
  fault_origin* const fo = sim_get_foa(F);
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

void propagate_fault_acc(event_link* event, fault_effect** placed, int room) {
  const fault_id F = start_event(event);
  if (F == 0) return;
  const int n = event->net;
  sim_net& N = net_array[n];
  const int v = event->value;
  if (!sim_fault_counts_on(N.value, v)) {
    propagate_fault_acc_converge(n, F, v, placed, room);
    return;
  }
  fault_origin* const fo = sim_get_foa(F);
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
