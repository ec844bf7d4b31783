// Convergence, dead ends and garbage collection of concurrent fault
// simulation: a fault effect (or some of its pin records) goes as soon as
// the faulty machine agrees with the good one at an element; nets from
// which no observation point can be reached are marked dead so that the
// fault stage spends nothing on them; a collection pass removes the fault
// effects of faults that are no longer simulated.
#pragma once

#include <cstdint>

#include "lib/xpt/xpt_prim.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fe_index.h"
#include "sim/sim_fault.h"
#include "sim/sim_model.h"

// Whether type t is a random-access memory (the primitives the primitive
// table marks memory: RAM, MPRAM, CRAM and CMPRAM), by one range test on
// the code instead of two reads of the table; the removal of an effect
// asks it for its element. Tests check it against the table.
inline bool sim_is_memory_type(int t) { return t >= RAM && t <= CMPRAM; }

extern int dead_net_count;
// Dead-logic statistics of check_dead_ends.
extern int undriven_net_count, dead_el_inp_count, dead_undriven_count, dead_input_count, dead_logic_count,
    dead_dff_count, dead_dlatch_count, dead_ram_count;

// Counts `count` converged records of the fault whose origin is o off
// that origin (not below 0) and off the active count: every convergence
// counts through it.
inline void sim_count_converged(fault_origin* o, int count) {
  ++FE_pool_activity_count;
  o->fe_count = o->fe_count > count ? o->fe_count - count : 0;
  active_FE_count -= static_cast<uint64_t>(count);
}

// Whether effect x of element `el`, its first record back at the good
// value, converges by the common step (sim_converge_lone): it has no
// further record, and el is not a memory (whose contents converge too).
inline bool sim_converges_lone(const fault_effect* x, const sim_el* el) {
  return x->first.next == nullptr && !sim_is_memory_type(el->type);
}

// The common convergence (sim_converges_lone): effect x counted off its
// fault's origin o and taken off el's list (`prev` as for
// converge_fault_effect). Returns the effect that followed x.
inline fault_effect* sim_converge_lone(fault_effect* x, fault_effect* prev, sim_el* el, fault_origin* o) {
  sim_count_converged(o, 1);
  return sim_fe_unlink_free(el, x, prev);
}

// Removes from fault effect x of element `el` every pin record equal to the
// good value of its pin, and x itself when nothing differs any more
// (`prev`: x's predecessor on the element's list, anything when x is the
// head). Returns x when it survived, else the effect that followed it.
fault_effect* converge_fault_effect(fault_effect* x, fault_effect* prev, sim_el* el);

// Recomputes the dead flags of all nets (dead: no observation point is
// reachable), dead_net_count and the statistics. Observation points: the
// nets of ALLOUTPUTVEC, timeplate channels with a second or third track,
// and in scan modes the output of every scan element. Call after loading
// and whenever one of these changes.
void check_dead_ends();

// Removes the fault effects of every fault that is no longer simulated,
// when the dropped-fault counters changed since the previous collection;
// clears collect_vozo_garbage_flag. Each dropped fault is looked for until
// a collection has swept it (and again if it gains an effect afterwards);
// an element with a table and more effects than there are such faults has
// each of them looked up in its table instead of a walk of its list. Only
// the origins listed by sim_collection_note are looked at, not every one.
void vozo_garbage_collection();

// Lists origin o (of fault f) for the collections: called as o's count of
// effects and pin records rises while o->collect_mark is 0 (the counts'
// one place, increment_fault_effect_count). An origin stays listed while
// it holds an effect or pin record, or while its last sweep left it some;
// a fault whose origin is not listed has nothing to collect.
void sim_collection_note(fault_id f, fault_origin* o);

// Forgets which dropped faults were swept and where each element's origins
// start among all of them; call whenever the fault list or the fault-effect
// pool is replaced.
void sim_forget_swept_faults();

// Forgets the previous collection's sum (tests).
void sim_reset_garbage_memory();
