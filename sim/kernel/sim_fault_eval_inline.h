// The evaluation of one faulty machine at one element, inline for the
// loops that make it for most of the effects they pass: the fanout updates
// (sim_fanout_update.cpp) and the propagation of fault events
// (sim_fault_eval.cpp). A call per effect cost the entry and exit, and the
// reload of what the loop keeps at hand, on every evaluation.
//
// The helpers read and write only the element, its fault effect or origin
// and the evaluation scratch (fault_val_array); an output event goes
// through schedule_fault.
#pragma once

#include <array>
#include <cstdint>

#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_el_shape.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fault_eval.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/sim_fault_vals.h"

namespace sim_fault_eval_detail {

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

// The values of a gate's first two inputs (pins 2 and 3) in a faulty
// machine: `good` (the pins' values), x's records over them, then o's
// stuck value (as fill_values places them).
struct input_pair {
  uint8_t a, b;
};
[[gnu::always_inline]] inline input_pair faulty_inputs(input_pair good, const fault_effect* x,
                                                      const fault_origin* o) {
  if (x != nullptr)
    for (const fault_effect_pin* r = &x->first; r != nullptr; r = r->next) {
      if (r->pin == 2) good.a = r->faulty_value;
      else if (r->pin == 3) good.b = r->faulty_value;
    }
  if (o != nullptr) {
    if (o->pin == 2) good.a = o->stuck_at;
    else if (o->pin == 3) good.b = o->stuck_at;
  }
  return good;
}

// simple_gate_fault_output for an element that is_small_gate, from its
// input pins with x's records and then o's stuck value over them (as
// fill_values places them), without fault_val_array.
[[gnu::always_inline]] inline int small_gate_fault_output(const sim_el* el, const fault_effect* x,
                                                         const fault_origin* o) {
  const bool two = el->inputs == 2;
  const auto [a, b] = faulty_inputs({el->pins[1].value, two ? el->pins[2].value : uint8_t{0}}, x, o);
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

// The index in TWO_INPUT_GATE_TABLE of an element of one output that is
// a two-input AND, NAND, OR or NOR gate (the commonest elements of
// gate-level netlists); 4 or more for any other, told by the type and the
// input count read as one word (shape_index).
inline uint32_t two_input_gate_index(const sim_el* el) {
  static_assert(AND_GATE + 1 == NAND_GATE && NAND_GATE + 1 == OR_GATE && OR_GATE + 1 == NOR_GATE);
  return el->outputs == 1 ? shape_index(el, AND_GATE, 2, 4) : 4u;
}

// The same for a one-input BUF (0) or INV (1) of one output; 2 or more for
// any other element.
inline uint32_t one_input_gate_index(const sim_el* el) {
  static_assert(BUF + 1 == INV);
  return el->outputs == 1 ? shape_index(el, BUF, 1, 2) : 2u;
}

// The drive row of a gate of one_input_gate_index `index` (below 2) at
// the element's drive strength: fixed for an element, like gate_rows_of.
inline const logic_row& drive_row_of(uint32_t index, const sim_el* el) {
  return (index != 0 ? INV_STRGCD : STRGCD)[el->strength];
}

// small_gate_fault_output for a gate whose drive row (drive_row_of) is
// `drive`: the drive of pin 2's value.
[[gnu::always_inline]] inline int one_input_gate_fault_output(const logic_row& drive, const sim_el* el,
                                                             const fault_effect* x, const fault_origin* o) {
  return drive[faulty_inputs({el->pins[1].value, 0}, x, o).a];
}

// The same for a gate of one_input_gate_index `index` (below 2).
[[gnu::always_inline]] inline int one_input_gate_fault_output(uint32_t index, const sim_el* el,
                                                             const fault_effect* x, const fault_origin* o) {
  return one_input_gate_fault_output(drive_row_of(index, el), el, x, o);
}

// The rows of TWO_INPUT_GATE_TABLE for a gate of index `index` (below 4)
// at the element's drive strength: fixed for an element, so that a loop
// evaluating many faulty machines at one element finds them once.
using gate_rows = std::array<std::array<uint8_t, 32>, LOGIC_STATE_COUNT>;
inline const gate_rows& gate_rows_of(uint32_t index, const sim_el* el) {
  return TWO_INPUT_GATE_TABLE[index][el->strength];
}

// small_gate_fault_output for a gate whose rows (gate_rows_of) are
// `rows`, by one look-up in the table of the gate rule and the drive
// together (which gives what the rule and the drive give one after the
// other).
[[gnu::always_inline]] inline int two_input_gate_fault_output(const gate_rows& rows, const sim_el* el,
                                                             const fault_effect* x, const fault_origin* o) {
  const auto [a, b] = faulty_inputs({el->pins[1].value, el->pins[2].value}, x, o);
  return rows[a][b];
}

// The same for a gate of two_input_gate_index `index` (below 4).
[[gnu::always_inline]] inline int two_input_gate_fault_output(uint32_t index, const sim_el* el,
                                                             const fault_effect* x, const fault_origin* o) {
  return two_input_gate_fault_output(gate_rows_of(index, el), el, x, o);
}

// The index (0 AND, 1 NAND, 2 OR, 3 NOR) of an element of one output that
// is an AND, NAND, OR or NOR gate of three to five inputs; 4 or more for
// any other element.
inline uint32_t wide_gate_index(const sim_el* el) {
  if (el->outputs != 1 || static_cast<uint32_t>(el->inputs - 3) >= 3u) return 4u;
  return static_cast<uint32_t>(el->type - AND_GATE);
}

// simple_gate_fault_output for a gate of wide_gate_index `index` (below 4),
// from its input pins with x's records and then o's stuck value over them
// (as fill_values places them) in a local copy instead of fault_val_array:
// the same values folded through the same table in the same order, without
// the scratch's size check or a switch on the type.
// `rows` are the gate's rows (gate_rows_of).
[[gnu::always_inline]] inline int wide_gate_fault_output(uint32_t index, const gate_rows& rows, const sim_el* el,
                                                        const fault_effect* x, const fault_origin* o) {
  const int n = el->inputs;
  const sim_el_pin* const p = el->pins;
  // Slot k holds pin k + 1; a record or stuck pin names one of the
  // element's pins, the output's slot 0 is never read.
  uint8_t v[8];
  v[1] = p[1].value;
  v[2] = p[2].value;
  v[3] = p[3].value;
  v[4] = n > 3 ? p[4].value : uint8_t{0};
  v[5] = n > 4 ? p[5].value : uint8_t{0};
  if (x != nullptr) AssignDivergedPinValues(x, v);
  if (o != nullptr && o->pin > 1) v[o->pin - 1] = o->stuck_at;
  // AND and NAND fold by the AND rule, OR and NOR by the OR rule; AND and
  // OR start from the first input's level, NAND and NOR from its value. The
  // last input and the drive take one look-up in TWO_INPUT_GATE_TABLE,
  // whose rows start from the level of the fold so far, which the rule's
  // results already are.
  const logic_table& table = index < 2u ? AND_TABLE : OR_TABLE;
  int l = (index & 1u) != 0 ? v[1] : ACTIVE[v[1]];
  l = table[l][v[2]];
  if (n > 3) l = table[l][v[3]];
  if (n > 4) l = table[l][v[4]];
  return rows[l][v[n]];
}

// The same for a gate of wide_gate_index `index` (below 4).
[[gnu::always_inline]] inline int wide_gate_fault_output(uint32_t index, const sim_el* el, const fault_effect* x,
                                                        const fault_origin* o) {
  return wide_gate_fault_output(index, gate_rows_of(index, el), el, x, o);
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

// Schedules the output event of value v of origin o (a fault at the
// element), else of effect x.
void schedule_rec(sim_el* el, fault_effect* x, fault_origin* o, int v);

// 1 when an event of value v from the element would fall at the time of
// the output's pending good event.
bool at_good_event_time(const sim_el* el, const sim_net& out, int v);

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

// eval_fault for elements other than the simple gates: their pins copied
// with the faulty values, through the element evaluation.
int eval_fault_element(sim_el* el, uint8_t* state, fault_id fault);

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

// How evaluate_into takes an element's faulty output, told by its type,
// input and output counts, which never change: made once per element where
// a loop evaluates many faulty machines at one element (the fanout
// update), so that each evaluation does not tell it again.
struct gate_shape {
  uint32_t two;   // two_input_gate_index
  uint32_t one;   // one_input_gate_index, or 2 for a two-input gate
  uint32_t wide;  // wide_gate_index, or 4 for a one- or two-input gate
  bool direct;    // taken straight from the pins (one of the three, or is_small_gate)
  const gate_rows* rows;    // a two-input or wide gate's rows (gate_rows_of), else null
  const logic_row* drive;   // a one-input gate's drive row (drive_row_of), else null
};
[[gnu::always_inline]] inline gate_shape shape_of_gate(const sim_el* el) {
  gate_shape g;
  g.two = two_input_gate_index(el);
  g.one = g.two < 4u ? 2u : one_input_gate_index(el);
  g.wide = g.two < 4u || g.one < 2u ? 4u : wide_gate_index(el);
  g.direct = g.two < 4u || g.one < 2u || g.wide < 4u || is_small_gate(el);
  g.rows = g.two < 4u ? &gate_rows_of(g.two, el) : g.wide < 4u ? &gate_rows_of(g.wide, el) : nullptr;
  g.drive = g.one < 2u ? &drive_row_of(g.one, el) : nullptr;
  return g;
}

// Evaluates x (or o) at el, of shape g: an element that is_small_gate
// straight from its pins (a two-input AND, NAND, OR or NOR by
// two_input_gate_fault_output, a BUF or INV by one_input_gate_fault_output),
// and so an AND, NAND, OR or NOR of three to five inputs
// (wide_gate_fault_output), after the counts and the hyperactive check of
// eval_fault; any other from the values filled into fault_val_array.
// Returns the output and stores the state; clears the new-effect marker.
[[gnu::always_inline]] inline int evaluate_into(const gate_shape& g, sim_el* el, fault_effect* x, fault_origin* o,
                                               fault_id F, fault_origin* fo, int new_output, uint8_t& s) {
  int w;
  if (g.direct) {
    ++fo->activity;
    ++fault_evaluation_count;
    if (fo->activity > hyper_eval_count_limit && drop_hyperactive_fault(F)) [[unlikely]]
      w = sim_el_out_net(el).pending_value;
    else if (g.two < 4u)
      w = two_input_gate_fault_output(*g.rows, el, x, o);
    else if (g.one < 2u)
      w = one_input_gate_fault_output(*g.drive, el, x, o);
    else if (g.wide < 4u)
      w = wide_gate_fault_output(g.wide, *g.rows, el, x, o);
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

// evaluate_into for an element whose shape the caller has not at hand.
[[gnu::always_inline]] inline int evaluate_into(sim_el* el, fault_effect* x, fault_origin* o, fault_id F,
                                               fault_origin* fo, int new_output, uint8_t& s) {
  return evaluate_into(shape_of_gate(el), el, x, o, F, fo, new_output, s);
}

// converge_fault_effect for effect x of the fault whose origin is fo, one
// of whose records holds the good value again: an effect of one record at
// a gate, the common convergence of the evaluations, is counted off fo,
// which the evaluation has at hand, and taken off its list without a call
// of its own or a second test of its record.
[[gnu::always_inline]] inline fault_effect* converge_evaluated(fault_effect* x, fault_effect* prev, sim_el* el,
                                                              fault_origin* fo) {
  if (sim_converges_lone(x, el)) [[likely]]
    return sim_converge_lone(x, prev, el, fo);
  return converge_fault_effect(x, prev, el);
}

// sim_evaluate_fe for a fault that is simulated.
template <sim_fault_out_rule rule>
[[gnu::always_inline]] inline fault_effect* evaluate_fe(const gate_shape& g, sim_el* el, fault_effect* x,
                                                       fault_effect* prev, bool diverged, fault_origin* fo) {
  const fault_id f = x->id;
  fault_origin* o = origin_here(el, f, fo);
  if (o != nullptr && o->pin == 1) return x;
  // Whether the effect has just diverged changes nothing below: it then
  // has a pin record that differs from the good value, and the effect
  // converges only where one of its records holds the good value again.
  static_cast<void>(diverged);
  const int prev_new = new_out(x, o);
  const bool created = x->pending == dummy_fault_ptr;
  uint8_t s = state_of(x, o);
  const int v = evaluate_into(g, el, x, o, f, fo, prev_new, s);
  output_rule(el, x, o, v, prev_new, created, rule);
  const sim_net& out = sim_el_out_net(el);
  if (s != el->state) return x;
  if (rule == sim_fault_out_rule::accurate && o == nullptr && x->first.faulty_output != out.value) return x;
  if (o == nullptr && (out.pending_value != x->first.new_output || x->pending != nullptr)) return x;
  // The pin records are read after the evaluation, which changes neither
  // their values nor the good ones; the first that holds the good value
  // decides (when every record does, the first does).
  for (const fault_effect_pin* r = &x->first; r != nullptr; r = r->next)
    if (r->faulty_value == el->pins[r->pin - 1].value) return converge_evaluated(x, prev, el, fo);
  return x;
}

// evaluate_fe for an element whose shape the caller has not at hand.
template <sim_fault_out_rule rule>
[[gnu::always_inline]] inline fault_effect* evaluate_fe(sim_el* el, fault_effect* x, fault_effect* prev, bool diverged,
                                                       fault_origin* fo) {
  return evaluate_fe<rule>(shape_of_gate(el), el, x, prev, diverged, fo);
}

}  // namespace sim_fault_eval_detail

// sim_evaluate_fe in fast mode, inline: evaluates fault effect x
// (predecessor prev) at el as sim_evaluate_fe_fast does, for a fault
// that is simulated (fo: its origin). Call it where an evaluation is made
// per effect of a list; elsewhere sim_evaluate_fe.
[[gnu::always_inline]] inline fault_effect* sim_evaluate_fe_fast_inline(sim_el* el, fault_effect* x, fault_effect* prev,
                                                                       bool diverged, fault_origin* fo) {
  return sim_fault_eval_detail::evaluate_fe<sim_fault_out_rule::fast>(el, x, prev, diverged, fo);
}

// The same for an element of shape g (shape_of_gate(el)), for a loop over
// many effects of one element.
[[gnu::always_inline]] inline fault_effect* sim_evaluate_fe_fast_inline(const sim_fault_eval_detail::gate_shape& g,
                                                                       sim_el* el, fault_effect* x, fault_effect* prev,
                                                                       bool diverged, fault_origin* fo) {
  return sim_fault_eval_detail::evaluate_fe<sim_fault_out_rule::fast>(g, el, x, prev, diverged, fo);
}

// sim_evaluate_foa_fast, inline: evaluates fault origin o of the element
// (an input-pin fault without a fault effect there) and stores its output
// by the fast rule. For the same loops as sim_evaluate_fe_fast_inline.
// g: el's shape (shape_of_gate).
[[gnu::always_inline]] inline void sim_evaluate_foa_fast_inline(const sim_fault_eval_detail::gate_shape& g, sim_el* el,
                                                               fault_origin* o) {
  using namespace sim_fault_eval_detail;
  const int prev_new = o->new_faulty_output;
  uint8_t s = o->faulty_state;
  const int v = evaluate_into(g, el, nullptr, o, o->id, o, prev_new, s);
  output_rule(el, nullptr, o, v, prev_new, false, sim_fault_out_rule::fast);
}
