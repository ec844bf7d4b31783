// Fault-effect evaluation and propagation: the execution of fault events
// (a fault machine's output net takes a faulty value), the evaluation of
// one element in one fault's machine, and the helpers that the fanout
// updates (sim_fanout_update.h) share with it.
//
// Fast mode (sim_accelerate_vozo_mode non-zero) evaluates each fanout
// element at once (propagate_fault_fast); accurate mode first places the
// faulty values of every event of the delta (propagate_fault_acc) and
// evaluates afterwards (solve_fault_of), once the good events are in place.
#pragma once

#include <cstdint>

#include "lib/xpt/sim_pools.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/sim_fault.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"

// The element's output in the faulty machine of `fault` from
// fault_val_array (slot 0 the element's new faulty output, slot k pin
// k + 1); `state` is the state byte used and updated by storage
// primitives. Counts the evaluation on the fault; past
// hyper_eval_count_limit the fault is noted to be dropped as hyperactive
// after the vector's strobes (it is still evaluated until then); past twice
// the limit it is dropped at once and the output net's pending value is
// returned unevaluated.
int eval_fault(sim_el* el, uint8_t* state, fault_id fault);

// Schedules a fault event of `record` (kind 1 fault origin, 2 fault effect)
// putting `value` on `net`, with the element's delay for that value.
event_link* schedule_fault(int value, int net, sim_el* el, int kind, void* record);

// Adds a pin record (step mark 2) right after the effect's first one and
// counts it on the fault.
void diverge_mult(fault_id fault, int value, int pin, int faulty_output, int new_output, int state,
                  fault_effect* effect);

// Execute one fault event that is not cancelled.
void propagate_fault_fast(event_link* event);
// Accurate mode's first step: places the event's value at its fanouts and
// notes in placed[i], for each fanout i < room of the event's net (the
// entries null on entry), the fault's effect there that it placed or
// found, or where a fault's value stops counting and no effect is there,
// sim_noted_none of the fanout element; entries stay null where the
// fanout's output is dead or the fault's origin at the fanout decides.
void propagate_fault_acc(event_link* event, fault_effect** placed, int room);
// The second step of an accurate-mode fault event, for the fault `fault`
// the event carried when it was propagated: the fanouts' evaluation (the
// owner of the event may have converged away since, yet the fanouts still
// need it). placed[i] for fanout i < noted: what the first step noted
// there. Between the two steps of a delta effects are only added, at the
// heads of the lists, never moved; the only ones freed are those this
// step's convergences free, and this step makes none. So a noted effect
// is the fault's effect there while it is live (freed, none is), and a
// noted "none" holds while the element's list has the head it had then
// (every effect added since has gone again). A null entry, a changed
// head, or a fanout from `noted` on is looked up.
void solve_fault_of(event_link* event, fault_id fault, fault_effect* const* placed, int noted);
// The note "no effect of the fault here" for element el: its list's head
// with the low bit set (an effect's address is a multiple of 8).
inline fault_effect* sim_noted_none(const sim_el* el) {
  return reinterpret_cast<fault_effect*>(reinterpret_cast<uintptr_t>(el->effects) | 1);
}
inline bool sim_noted_is_none(const fault_effect* x) { return (reinterpret_cast<uintptr_t>(x) & 1) != 0; }
// The fault of a fault event's owner (the event not yet executed).
inline fault_id sim_fault_event_fault(const event_link* e) {
  return e->owner_kind == 2 ? static_cast<const fault_effect*>(e->owner)->id
                            : static_cast<const fault_origin*>(e->owner)->id;
}
// The walks over a net's fanouts when a fault's value there stops counting
// (placed, room and noted as for propagate_fault_acc and solve_fault_of).
void propagate_fault_fast_converge(int net, fault_id fault, int value);
void propagate_fault_acc_converge(int net, fault_id fault, int value, fault_effect** placed, int room);
void solve_fault_converge(int net, fault_id fault, fault_effect* const* placed, int noted);

// ---- Shared by the propagation and the fanout updates ----

// 1 when a faulty value v on a net whose good value is g is a fault effect.
inline bool sim_fault_counts_on(int g, int v) { return FAULT_TABLE[g][v] != 0; }

// Cancels the pending fault event a record points to (not the marker of a
// new fault effect) and clears the pointer.
inline void sim_cancel_fault_event(event_link*& pending) {
  if (pending != nullptr && pending != dummy_fault_ptr) {
    pending->cancelled = 1;
    ++fault_events_canceled;
  }
  pending = nullptr;
}

// The fault effect of `fault` on the element's list (its predecessor
// through prev), or null; looked up in the index, without a walk.
inline fault_effect* sim_find_fe(sim_el* el, fault_id fault, fault_effect** prev = nullptr) {
  return sim_fe_index_find(el, fault, prev);
}

// The element's number and its output net.
inline int sim_el_number(const sim_el* el) { return static_cast<int>(el - el_array); }
inline sim_net& sim_el_out_net(const sim_el* el) { return net_array[el->pins[0].net]; }

// How a faulty machine's output values are stored after an evaluation.
enum class sim_fault_out_rule {
  fast,     // no event while the output has a pending good event
  accurate  // events unless they fall at the pending good event's time
};

// Evaluates fault effect x (predecessor prev on the element's list) in its
// fault's machine: the good input values with x's pin records over them,
// for a fault at the element its origin's stuck value and output values;
// stores the state and the new output and schedules a fault event as the
// rule says; then tries convergence. `diverged`: a pin record was added to
// x in this update. Returns x, or the effect that followed it when x
// converged away. Effects of faults no longer simulated are left alone:
// the fanout updates meet many of them between two collections, so that
// test is made inline, before any call.
// (fo: the fault's origin, read by that test.)
fault_effect* sim_evaluate_fe_fast(sim_el* el, fault_effect* x, fault_effect* prev, bool diverged, fault_origin* fo);
fault_effect* sim_evaluate_fe_accurate(sim_el* el, fault_effect* x, fault_effect* prev, bool diverged,
                                       fault_origin* fo);
inline fault_effect* sim_evaluate_fe(sim_el* el, fault_effect* x, fault_effect* prev, bool diverged,
                                     sim_fault_out_rule rule) {
  fault_origin* const fo = sim_get_foa(x->id);
  if (!sim_fault_is_simulated(fo->status)) return x;
  return rule == sim_fault_out_rule::fast ? sim_evaluate_fe_fast(el, x, prev, diverged, fo)
                                          : sim_evaluate_fe_accurate(el, x, prev, diverged, fo);
}

// Evaluates fault origin o of the element (an input-pin fault without a
// fault effect there) from the good input values and its stuck value, and
// stores its output as the rule says.
void sim_evaluate_foa_fast(sim_el* el, fault_origin* o);
void sim_evaluate_foa_accurate(sim_el* el, fault_origin* o);
inline void sim_evaluate_foa(sim_el* el, fault_origin* o, sim_fault_out_rule rule) {
  if (rule == sim_fault_out_rule::fast) sim_evaluate_foa_fast(el, o);
  else sim_evaluate_foa_accurate(el, o);
}
