// Gate evaluation (see sim_evaluate.h).
#include "sim/kernel/sim_evaluate.h"

#include <cstring>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_prim.h"
#include "lib/xpt/xpt_prim_names.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_dff.h"
#include "sim/kernel/sim_el_shape.h"
#include "sim/kernel/sim_interrupt_poll.h"
#include "sim/sim_fault_vals.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/kernel/sim_latch.h"
#include "sim/kernel/sim_pp_delay.h"
#include "sim/kernel/sim_ram_gate.h"
#include "sim/kernel/sim_run_links.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/sim_timepl_data.h"
#include "sim/sim_udp.h"

uint64_t evaluation_count = 0;
int sim_supply_bidir = 0;

namespace {

constexpr int kNoValue = -1;  // the element's type has no rule

inline bool floating_only(int v) { return v == LS_F0 || v == LS_F1 || v == LS_FX; }

// Folds a two-input table over the inputs after pin 2 (p[1] is pin 2).
inline int fold(const logic_table& table, int start, const sim_el_pin* p, int inputs) {
  int l = start;
  for (int i = 2; i <= inputs; ++i) l = table[l][p[i].value];
  return l;
}

int bidir_rule(sim_net* net, int c) {
  if (net == nullptr || !sim_supply_bidir || ACTIVE[c] != LS_AX || floating_only(c)) return c;
  const timepl_chan* ch = net->chan;
  if (ch == nullptr || net->port_kind != SIM_PORT_OUTPUT || !(net->flags & SIM_NET_SPLIT_BIDIR)) return c;
  if (ch->driven == 0 || ch->driven == 1) return ch->driven;
  return c;
}

// A tri-state output: drives `on` when the enable level is `active`, Z at
// the other level, the range of both at X.
inline int tristate(int en, int active, int on) {
  const int l = ACTIVE[en];
  if (l == LS_AX) return STRG_RANGE[on][LS_FX];
  return l == active ? on : LS_FX;
}

// A switch passing S when its gate is at the conducting level.
inline int mos(int s, int g, int conducting, int off) {
  const int l = ACTIVE[g];
  if (l == LS_AX) return STRG_RANGE[s][off];
  return l == conducting ? s : off;
}

int cmos(int s, int ng, int pg, int off) {
  const int n = ACTIVE[ng], p = ACTIVE[pg];
  if (n == LS_A1 && p == LS_A0) return s;
  if (n == LS_A0 && p == LS_A1) return off;
  if ((n == LS_A1 && p != LS_A0) || (p == LS_A0 && n != LS_A1))
    return weak_cmos_x_bhvr_flag ? WEAK_CMOS_X_TABLE[s] : s;
  return STRG_RANGE[s][off];
}

// The new output of the element by its type, kNoValue for types without a
// rule. `p` holds the pin values (p[0] pin 1, the output; p[1] pin 2, ...):
// the element's own pins, or for a faulty machine (fstate non-null, the
// fault's state byte) a copy holding the faulty values, evaluated with the
// faulty twins and without the bidirectional rule. Inlined into each
// caller, so that the good machine's evaluation carries no faulty branch.
[[gnu::always_inline]] inline int compute(sim_el* el, sim_el_pin* p, sim_net* out, uint8_t* fstate = nullptr,
                                          fault_id fault = 0) {
  const int n = el->inputs;
  const int s = el->strength;
  const auto& drive = STRGCD[s];
  const auto& idrive = INV_STRGCD[s];
  const int in1 = n >= 1 ? p[1].value : static_cast<int>(LS_AX);
  switch (el->type) {
    case AND_GATE: return drive[fold(AND_TABLE, ACTIVE[in1], p, n)];
    case OR_GATE: return drive[fold(OR_TABLE, ACTIVE[in1], p, n)];
    case XOR_GATE: return drive[fold(XOR_TABLE, ACTIVE[in1], p, n)];
    case NAND_GATE: return idrive[fold(AND_TABLE, in1, p, n)];
    case NOR_GATE: return idrive[fold(OR_TABLE, in1, p, n)];
    case XNOR_GATE: return idrive[fold(XOR_TABLE, in1, p, n)];
    case BUF: return drive[in1];
    case INV: return idrive[in1];
    case TSB: return tristate(in1, LS_A1, drive[p[2].value]);
    case TSI: return tristate(in1, LS_A0, drive[p[2].value]);
    case BUFIF1: return tristate(p[2].value, LS_A1, drive[in1]);
    case BUFIF0: return tristate(p[2].value, LS_A0, drive[in1]);
    case NOTIF1: return tristate(p[2].value, LS_A1, idrive[in1]);
    case NOTIF0: return tristate(p[2].value, LS_A0, idrive[in1]);
    case WIRED_AND: return bidir_rule(out, fold(WIRED_AND_TABLE, in1, p, n));
    case WIRED_OR: return bidir_rule(out, fold(WIRED_OR_TABLE, in1, p, n));
    case WIRED_BUS: return bidir_rule(out, fold(WIRED_BUS_TABLE, in1, p, n));
    case WIRED_REG: {
      const int c = fold(WIRED_REG_TABLE, in1, p, n);
      if (floating_only(c)) return FLOAT[p[0].value];
      return bidir_rule(out, c);
    }
    case WIRED_F0: return bidir_rule(out, fold(WIRED_F0_TABLE, WIRED_F0_TABLE[in1][in1], p, n));
    case WIRED_F1: return bidir_rule(out, fold(WIRED_F1_TABLE, WIRED_F1_TABLE[in1][in1], p, n));
    case WIRED_TRI0: return bidir_rule(out, fold(WIRED_TRI0_TABLE, WIRED_TRI0_TABLE[in1][in1], p, n));
    case WIRED_TRI1: return bidir_rule(out, fold(WIRED_TRI1_TABLE, WIRED_TRI1_TABLE[in1][in1], p, n));
    case DEL: return in1;
    case NAND_LATCH: return drive[fstate ? fault_nand_latch() : nand_latch(p, el)];
    case NOR_LATCH: return drive[fstate ? fault_nor_latch() : nor_latch(p, el)];
    case DLATCH: return drive[fstate ? fault_dlatch() : dlatch(p)];
    case DFF1: return drive[fstate ? fault_dff1(fstate) : dff1(p, el)];
    case MEMCELL: return drive[fstate ? fault_memcell() : memcell(p)];
    case RAM: case CRAM: return drive[fstate ? fault_ram_gate(fstate, fault, el) : ram_gate(p, el)];
    case MPRAM: case CMPRAM: return drive[fstate ? fault_mpram_gate(fstate, fault, el) : mpram_gate(p, el)];
    case NMOS: case PMOS: case RNMOS: case RPMOS: {
      const int off = s ? FLOAT[p[0].value] : static_cast<int>(LS_FX);
      const int src = (el->type == RNMOS || el->type == RPMOS) ? RMOS_TABLE[in1] : in1;
      return mos(src, p[2].value, (el->type == NMOS || el->type == RNMOS) ? LS_A1 : LS_A0, off);
    }
    case CMOS: case RCMOS: {
      const int off = s ? FLOAT[p[0].value] : static_cast<int>(LS_FX);
      const int c = cmos(in1, p[2].value, p[3].value, off);
      return el->type == RCMOS ? RMOS_TABLE[c] : c;
    }
    case BUFF: return BUFF_STRGCD[s][in1];
    case INVF: return BUFF_STRGCD[s][INVSTRG_TABLE[in1]];
    case PULLUP: return drive[LS_A1];
    case PULLDOWN: return drive[LS_A0];
    default:
      if (el->type >= 4097 && el->type <= 6144) return drive[fstate ? fault_udp_gate(fstate, el) : udp_gate(p, el)];
      return kNoValue;
  }
}

// AND, NAND, OR and NOR gates of two inputs, the bulk of gate-level
// netlists, are evaluated without the type switch (by compute's rules).
// The type and the input count lie side by side and are read as one word:
// the gate's index in TWO_INPUT_GATE_TABLE is the word's distance from
// that of a two-input AND, one unsigned comparison telling whether it is
// one of the four.
inline uint32_t two_input_index(const sim_el* el) { return shape_index(el, AND_GATE, 2, 4); }
// The combined table takes the inputs' levels, so AND and OR need not take
// pin 2's level first as compute does; one look-up by type, strength and
// the two inputs, without a branch on the type, since the gate types of a
// netlist come in no order.
inline int two_input_output(uint32_t index, const sim_el* el, const sim_el_pin* p) {
  return TWO_INPUT_GATE_TABLE[index][el->strength][p[1].value][p[2].value];
}
static_assert(AND_GATE + 1 == NAND_GATE && NAND_GATE + 1 == OR_GATE && OR_GATE + 1 == NOR_GATE &&
              (NAND_GATE & 1) == (NOR_GATE & 1) && (AND_GATE & 1) != (NAND_GATE & 1));

// The oscillation watch; returns true when the evaluation is replaced by
// driving X.
[[gnu::noinline]] bool oscillation_watch(sim_el* el, sim_net* out) {
  const int n = static_cast<int>(el - el_array);
  if (n < 1 || n > element_count) return false;
  int16_t& osc_count = el_supp_array[n].osc_count;
  ++osc_count;
  if (osc_count <= osc_threshold) return false;
  unstable_flag = 1;
  if (!trial_lsimg && osc_count == osc_threshold + 1) {
    sim_print_log("\nDuring vector %d at time %6.0f. Gate name: %s\n", vector_count, wheel_timestep, sim_get_el_name(n));
    if (oscillation_set_to_x_flag)
      sim_print_log("Oscillation counter = %d. Gate output set_to_x.\n", osc_count);
    else
      sim_print_log("Oscillation counter = %d\n", osc_count);
    const int pins = el->outputs + el->inputs;
    for (int i = 0; i < pins; ++i) {
      const int net = el->pins[i].net;
      const int v = net >= 0 && net <= net_count ? net_array[net].value : static_cast<int>(LS_AX);
      sim_print_log("Pin %-3s is at %3s, and is connected to net %s\n", xpt_name_of_pin(el->type, i + 1),
                    logic_state_str[v < LOGIC_STATE_COUNT ? v : static_cast<int>(LS_AX)], sim_get_net_name(net));
    }
  }
  if (oscillation_set_to_x_flag) {
    assign_net(out, LS_AX, 0);
    return true;
  }
  if (!trial_lsimg && max_oscillations != 0 && osc_count > max_oscillations) {
    sim_print_log("Number of oscillations exceeds oscillation limit = %d\n", max_oscillations);
    sim_links.exit_simulation(18);
  }
  return false;
}

// Whether the oscillation watch counts evaluations.
inline bool watching_oscillations() { return oscillation_flag && osc_threshold != 0; }

// What an evaluation of the list counts in registers, added to
// evaluation_count, zero_delay_events and events_created before anything
// out of line that may read them (the oscillation watch, the interrupt
// handler) and at the end; nothing else the evaluations call reads them.
struct list_counts {
  uint64_t evaluations = 0;
  uint64_t zero_delay = 0;  // first events queued straight onto the current slot
  void flush() {
    evaluation_count += evaluations;
    zero_delay_events += zero_delay;
    events_created += zero_delay;
    evaluations = zero_delay = 0;
  }
};

// evaluate, inlined into the evaluation of the list; `now` is the current
// time's slot (sim_current_slot), `t` the current time (wheel_timestep),
// `nets` net_array, `osc` watching_oscillations(). The caller keeps the
// globals in locals: the byte stores of an evaluation may alias any
// global, which the compiler would read again after each.
[[gnu::always_inline]] inline void evaluate_one(sim_el* el, wheel_slot* now, double t, sim_net* nets, bool osc,
                                                list_counts& counts) {
  ++counts.evaluations;
  if (el->pins == nullptr) return;  // an element without pins has no output
  const int n = el->pins[0].net;
  sim_net* out = &nets[n];
  el->pending_output = out->pending_value;
  if (osc) {
    counts.flush();
    if (oscillation_watch(el, out)) return;
  }
  const uint32_t two = two_input_index(el);
  const int c = two < 4u ? two_input_output(two, el, el->pins) : compute(el, el->pins, out);
  if (c == kNoValue) return;
  if (c == out->value || !el->pp_delayed) {
    counts.zero_delay += sim_assign_net_at(out, n, c, el->delay[DELAY_TABLE[c]], now, t);
  } else if (out->pending != nullptr && out->pending->value == c) {
    // already on its way
  } else {
    counts.zero_delay += sim_assign_net_at(out, n, c, pin_to_pin_delay(el, out, c), now, t);
  }
}

// The end of the evaluation list for sim_evaluate_list's look-ahead: an
// element of no list whose pin 1 is on net 0 and which links to nothing
// (its own end), so that the elements ahead are read without a test each.
struct list_end {
  sim_el el{};
  sim_el_pin pin{};
  list_end() { el.pins = &pin; }
};
list_end end_of_list;

inline sim_el* or_end(sim_el* el) { return el != nullptr ? el : &end_of_list.el; }

}  // namespace

void evaluate(sim_el* el) {
  list_counts counts;
  evaluate_one(el, sim_current_slot(), wheel_timestep, net_array, watching_oscillations(), counts);
  counts.flush();
}

namespace {

// Whether the element's type is one evaluate_common computes: an AND, OR,
// NAND or NOR gate, an inverter or a buffer, with an input.
inline bool common_type(const sim_el* el) {
  if (two_input_index(el) < 4u) return true;
  switch (el->type) {
    case INV: case BUF: case AND_GATE: case OR_GATE: case NAND_GATE: case NOR_GATE: return el->inputs >= 1;
    default: return false;
  }
}

// compute for the types of common_type (kNoValue for any other): a gate
// of two inputs by its combined table, the others by compute's rules.
inline int common_output(const sim_el* el, const sim_el_pin* p) {
  const uint32_t two = two_input_index(el);
  if (two < 4u) return two_input_output(two, el, p);
  const int n = el->inputs;
  if (n < 1) return kNoValue;
  const int s = el->strength;
  const int in1 = p[1].value;
  switch (el->type) {
    case INV: return INV_STRGCD[s][in1];
    case BUF: return STRGCD[s][in1];
    case AND_GATE: return STRGCD[s][fold(AND_TABLE, ACTIVE[in1], p, n)];
    case OR_GATE: return STRGCD[s][fold(OR_TABLE, ACTIVE[in1], p, n)];
    case NAND_GATE: return INV_STRGCD[s][fold(AND_TABLE, in1, p, n)];
    case NOR_GATE: return INV_STRGCD[s][fold(OR_TABLE, in1, p, n)];
    default: return kNoValue;
  }
}

// A DFF1 evaluation by sim_plain_dff1_table, the element left as it is:
// the new output at the element's strength (kNoValue when the table does
// not apply) and the state byte to store.
struct plain_dff1 {
  int output;
  uint8_t state;
};

// Whether the element is a DFF1 with all four inputs (D, CK, SET, CLR),
// told by one comparison of the type and input count read as one word.
inline bool four_input_dff1(const sim_el* el) { return shape_word(el) == shape_of(DFF1, 4); }

// dff1 and compute for a DFF1 of four_input_dff1 whose output net is
// `out`, in a run where the table may apply (vector_count != 1,
// vl_bhvr_flag == 0), with the state's update left to the caller, which
// makes it once it knows it finishes the evaluation.
inline plain_dff1 plain_dff1_output(const sim_el* el, const sim_el_pin* p, const sim_net* out) {
  if (!sim_plain_dff1_applies(ACTIVE[p[3].value], ACTIVE[p[4].value], true)) return {kNoValue, 0};
  const int D = ACTIVE[p[1].value];
  const int CK = ACTIVE[p[2].value];
  const uint8_t e = sim_plain_dff1_entry(el->state, D, CK, ACTIVE[out->pending_value]);
  return {STRGCD[el->strength][e >> 4], sim_plain_dff1_state(D, CK, e)};
}

// Whether any of the element's four delays is not zero, told by two loads
// (the common path takes elements without delay only, whatever the value).
inline bool has_delay(const sim_el* el) {
  static_assert(sizeof el->delay == 2 * sizeof(uint64_t));
  uint64_t d[2];
  std::memcpy(d, el->delay, sizeof d);
  return (d[0] | d[1]) != 0;
}

// Where evaluate_common stands: the element it evaluates next and the two
// after it on the list, and the counts of the list's evaluation.
struct list_state {
  sim_el* el;
  sim_el* n1;
  sim_el* n2;
  list_counts counts;
};

// Why evaluate_common returned.
enum class list_stop { end, uncommon, interrupt };

// The kinds of element evaluate_common takes, one kind per loop: the
// gates of common_type, or DFF1 flip-flops of four_input_dff1 where
// sim_plain_dff1_table applies. The flip-flops take a loop of their own,
// so that the gates' loop keeps its registers for the gates; both come in
// long runs on the list (a clock's fanouts, a cone of gates).
enum class common_kind { gates, dffs };

// Evaluates the list from s.el while each element takes the common path:
// an element of the loop's kind whose output net has nothing pending and,
// when the output changes, is scheduled on the current slot `now`, the
// element having no delay and not being pin-to-pin delayed, with a record
// in the event pool. It does what evaluate_one and the loop of evaluate_from
// do for such an element (a DFF1's state is rewritten only once the
// element is known to take the path); it stops before the first element
// that does not take that path (`uncommon`), at the end of the list, or
// after an element when the interrupt key was hit, `s` then standing at
// the next element. It calls nothing, so that it keeps the list, the event
// pool and the slot's list in registers, which it writes back when it
// returns; the counts, which it does not read, it keeps in `s` as it goes.
template <common_kind kind>
[[gnu::noinline]] list_stop evaluate_common(list_state& s, wheel_slot* now, double t, sim_net* nets) {
  sim_el* const end = &end_of_list.el;
  sim_el* el = s.el;
  sim_el* n1 = s.n1;
  sim_el* n2 = s.n2;
  event_link* pool = event_link_pool;
  event_link* slot = now->good;
  // The counts, which the loop only adds to: a local each, so that `s`
  // takes no register in the loop.
  uint64_t queued = 0;
  uint64_t unqueued = 0;
  // The flip-flops' table applies to no DFF1 of the run; only commands
  // change the two, never an evaluation.
  if constexpr (kind == common_kind::dffs)
    if (vector_count == 1 || vl_bhvr_flag != 0) return list_stop::uncommon;
  list_stop stop = list_stop::end;
  // The end of the list is an element of no type with pin 1 on net 0,
  // which the loop's own tests stop at as it would at an uncommon one:
  // the end needs no test of its own.
  for (;;) {
    sim_el* n3 = or_end(n2->next_eval);
    __builtin_prefetch(n3);
    if (n2->pins != nullptr) __builtin_prefetch(&nets[n2->pins[0].net]);
    sim_el_pin* const pins = el->pins;
    if (pins == nullptr) {
      stop = list_stop::uncommon;
      break;
    }
    const int n = pins[0].net;
    sim_net* out = &nets[n];
    int c;
    [[maybe_unused]] uint8_t next_state = 0;
    if constexpr (kind == common_kind::dffs) {
      if (!four_input_dff1(el)) {
        stop = list_stop::uncommon;
        break;
      }
      const plain_dff1 d = plain_dff1_output(el, pins, out);
      c = d.output;
      next_state = d.state;
    } else {
      c = common_output(el, pins);
    }
    if (c == kNoValue || out->pending != nullptr) {
      stop = list_stop::uncommon;
      break;
    }
    const bool changes = c != out->value;
    const bool queue = changes || (out->flags & SIM_NET_FORCED);
    if (queue && ((changes && el->pp_delayed) || has_delay(el) || pool == nullptr)) {
      stop = list_stop::uncommon;
      break;
    }
    el->pending_output = out->pending_value;
    if constexpr (kind == common_kind::dffs) {
      el->saved_state = el->state;
      el->state = next_state;
    }
    // One count per evaluation: the queued ones are added to the
    // evaluations when the loop returns.
    if (queue) {
      sim_queue_now_from(out, n, c, pool, slot, t);
      ++queued;
    } else {
      ++unqueued;
    }
    el->on_list = 0;  // an element off the list is reached by no next_eval
    el = n1;
    n1 = n2;
    n2 = n3;
    if (sim_interrupt_polled()) {
      stop = list_stop::interrupt;
      break;
    }
  }
  if (stop == list_stop::uncommon && el == end) stop = list_stop::end;
  s.counts.evaluations += queued + unqueued;
  s.counts.zero_delay += queued;
  s.el = el;
  s.n1 = n1;
  s.n2 = n2;
  event_link_pool = pool;
  now->good = slot;
  return stop;
}

// Runs evaluate_common's loops from w.el, each while the elements are of
// its kind, until neither takes the element the list stands at
// (`uncommon`), the list ends or the interrupt key was hit.
inline list_stop evaluate_commons(list_state& w, wheel_slot* now, double t, sim_net* nets) {
  list_stop stop = list_stop::uncommon;
  for (;;) {
    const sim_el* at = w.el;
    if (at->pins == nullptr) break;
    if (common_type(at))
      stop = evaluate_common<common_kind::gates>(w, now, t, nets);
    else if (four_input_dff1(at))
      stop = evaluate_common<common_kind::dffs>(w, now, t, nets);
    else
      break;
    if (stop != list_stop::uncommon || w.el == at) break;
  }
  return stop;
}

// Evaluates the list from `el` on (the oscillation watch on or off as
// `osc` says, known at compile time) until its end, or until the
// interrupt handler turns the watch the other way; returns where it
// stopped, with its counts flushed. Without the watch, the elements of
// the common path go through evaluate_common.
template <bool osc>
[[gnu::noinline]] sim_el* evaluate_from(sim_el* el) {
  sim_el* const end = &end_of_list.el;
  wheel_slot* now = sim_current_slot();
  double t = wheel_timestep;
  sim_net* nets = net_array;
  list_state w{el, or_end(el->next_eval), nullptr, {}};
  w.n2 = or_end(w.n1->next_eval);
  list_counts& counts = w.counts;
  // Three elements ahead the element record is asked for, two ahead its pin
  // array, one ahead its output net.
  while (w.el != end) {
    bool interrupted = false;
    // An element evaluate_common would not take is not handed to it.
    if (!osc && now != nullptr) {
      const list_stop stop = evaluate_commons(w, now, t, nets);
      if (stop == list_stop::end) break;
      interrupted = stop == list_stop::interrupt;
    }
    if (!interrupted) {
      sim_el* n3 = or_end(w.n2->next_eval);
      __builtin_prefetch(n3);
      __builtin_prefetch(w.n2->pins);
      if (w.n1->pins != nullptr) __builtin_prefetch(&nets[w.n1->pins[0].net]);
      evaluate_one(w.el, now, t, nets, osc, counts);
      w.el->on_list = 0;  // an element off the list is reached by no next_eval
      w.el = w.n1;
      w.n1 = w.n2;
      w.n2 = n3;
      interrupted = sim_interrupt_trapped_flag != 0;
    }
    if (interrupted) {
      counts.flush();
      sim_run_links.interrupt_handler();
      if (watching_oscillations() != osc) break;
      now = sim_current_slot();
      t = wheel_timestep;
      nets = net_array;
    }
  }
  counts.flush();
  return w.el;
}

}  // namespace

void sim_evaluate_list() {
  sim_el* el = or_end(evaluation_list);
  evaluation_list = nullptr;
  while (el != &end_of_list.el) el = watching_oscillations() ? evaluate_from<true>(el) : evaluate_from<false>(el);
}

int sim_compute_output(sim_el* el) {
  const int c = compute(el, el->pins, &net_array[el->pins[0].net]);
  return c == kNoValue ? SIM_NO_RULE : c;
}

int sim_compute_fault_output(sim_el* el, sim_el_pin* pins, uint8_t* state, fault_id fault) {
  const int c = compute(el, pins, nullptr, state, fault);
  return c == kNoValue ? static_cast<int>(LS_AX) : c;
}

int get_bid_driven_value(sim_net* net, int v) {
  const timepl_chan* ch = net->chan;
  if (ch == nullptr || ACTIVE[v] != LS_AX || floating_only(v)) return v;
  if (net->port_kind != SIM_PORT_OUTPUT || !(net->flags & SIM_NET_SPLIT_BIDIR)) return v;
  if (ch->driven == 0 || ch->driven == 1) return ch->driven;
  return v;
}

uint32_t pin_to_pin_delay(sim_el* el, sim_net* net, int c) {
  const int k = PP_DELAY_TABLE12[PP_DELAY_STATE_TABLE[c]][PP_DELAY_STATE_TABLE[net->value]];
  if (k == 12 || !el->pp_delayed) return 0;
  uint32_t u = SIM_PP_NO_DELAY, a0d = SIM_PP_NO_DELAY, a0t = SIM_PP_NO_DELAY, a1d = SIM_PP_NO_DELAY,
           a1t = SIM_PP_NO_DELAY;
  bool a0_true = false, a0_default = false, a1_true = false, a1_default = false;
  for (const pp_delay_path* r = sim_el_supp_of(el).pp_delays; r != nullptr; r = r->next) {
    if (r->source_net < 0 || r->source_net > net_count) continue;
    if (net_array[r->source_net].change_time != wheel_timestep) continue;
    const uint32_t d = r->delay[k];
    const bool added = (r->kind & 0xC0) != 0;
    if (r->cond == nullptr) {
      if (d < u) u = d;
    } else if (r->cond->type == PP_COND_ELSE) {
      if (added) {
        a1d = d;
        a1_default = true;
      } else {
        a0d = d;
        a0_default = true;
      }
    } else if (sim_is_pp_cond_true(r->cond)) {
      if (added) {
        if (d < a1t) a1t = d;
        a1_true = true;
      } else {
        if (d < a0t) a0t = d;
        a0_true = true;
      }
    }
  }
  const uint32_t e = a1_true ? a1t : (a1_default ? a1d : 0);
  uint32_t result;
  if (a0_true)
    result = (u < a0t ? u : a0t) + e;
  else if (a0_default)
    result = (u < a0d ? u : a0d) + e;
  else
    result = u;
  return result == SIM_PP_NO_DELAY ? 0 : result;
}
