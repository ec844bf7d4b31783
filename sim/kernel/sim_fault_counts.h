// Fault counts, the fault-effect count of each fault, the drops of the
// fault simulator (oscillating, hyperactive, hypertrophic) with their
// reports, fault names, and the limits of fault simulation with the
// choice of the fault-difference table.
//
// A fault is simulated while its status is UNDETECTED, ATG_GAVE_UP or
// ATG_WONT. A fault that passes the hypertrophic or the hyperactive limit
// is simulated to the end of that vector and dropped after its strobes
// (sim_apply_limit_drops), so that the limit's own vector can still detect
// it. Drops change the status only; the fault's records go at the
// next garbage collection (vozo_garbage_collection), which the run loop
// calls because the drop sets collect_vozo_garbage_flag.
#pragma once

#include <cstdint>

#include "sim/kernel/sim_fault_zone.h"
#include "sim/kernel/sim_fe_pool.h"
#include "sim/sim_fault.h"
#include "sim/sim_model.h"

// ---- Counters ----
extern int fault_total;                  // fault origins loaded
extern uint64_t FO_count;                // fault origins allocated
extern int sig_faults;                   // faults counting for coverage
extern int total_faults_detected;        // hard detected at least once
extern int total_faults_detdrop;         // dropped as DETECTED
extern int probable_detected;            // PROBABLE
extern int base_total_faults_detected;   // the two counts right after loading
extern int base_probable_detected;
extern int undetectable_faults;
extern int oscillating_faults;
extern int hyperactive_faults;           // hyperactive and hypertrophic drops
extern int suspended_faults;
extern uint64_t active_FE_count;         // fault-effect records in use
extern uint64_t FE_pool_activity_count;  // convergences and collections
extern int64_t fault_events_canceled;
extern uint64_t fault_evaluation_count;  // faulty-machine evaluations
extern fault_origin* fault_origin_array; // all origins, in fault-list order
extern int collect_vozo_garbage_flag;    // faults were dropped: collect

// ---- Limits and settings (defaults as given) ----
extern int hyperactive_limit;            // 500 percent; <= 0 no limit
extern int hypertrophic_limit;           // -1 automatic; 0 no limit
extern uint32_t hyper_FE_count_limit;    // computed by sim_compute_hyper_limits
extern uint32_t hyper_eval_count_limit;  // 2147483647; recomputed every delta
extern int sim_accelerate_vozo_mode;     // 1: 0 accurate, 1 fast, 2 fast without X effects
extern int detection_threshold;          // 1
extern int probable_threshold;           // 5
extern int keepsim_probables;            // 0
extern int keepsim_undetectables;        // 0
extern int ignore_strg_detect;           // 0
extern int tester_detects_z;             // 1
extern int sort_lists_limit;             // 60
extern int sort_lists_flag;              // 0

// 1 for the statuses that are simulated (0, 4, 9).
inline bool sim_fault_is_simulated(int status) { return status == 0 || status == 4 || status == 9; }

// The origin a fault_id names (trusted: element and index must exist).
inline fault_origin* sim_get_foa(fault_id f) {
  return &el_array[fault_id_element(f)].faults[fault_id_origin_index(f)];
}

// Counts one more fault effect or pin record of F; when the count passes
// hyper_FE_count_limit, F is dropped as hypertrophic after the current
// vector's strobes.
void increment_fault_effect_count(fault_id f);
// Counts n records of F fewer (not below 0); active_FE_count falls by n.
void decrement_fault_effect_count(fault_id f, int n);
// What counting one more record of F (origin o) rarely asks for: o listed
// for the collections, F dropped as hypertrophic after the vector. Out of
// line, so that the counting itself keeps few registers.
void sim_count_effect_rarely(fault_id f);

// increment_fault_effect_count for F's origin o.
inline void sim_count_effect(fault_origin* o, fault_id f) {
  ++o->fe_count;
  ++active_FE_count;
  if (static_cast<uint32_t>(o->fe_count) > hyper_FE_count_limit || o->collect_mark == 0) [[unlikely]]
    sim_count_effect_rarely(f);
}

// A cleared fault effect of F (a loaded fault: its id is not checked; o
// its origin, which the fault stages have at hand) for
// element `el` (near its first effect), counted like
// increment_fault_effect_count, `el` joining the zone of the faulty
// machines (sim_fault_zone.h); the caller links it in. Inline: the fault
// stages make an effect at many of the effects they pass.
inline fault_effect* sim_get_fe_rec(fault_id f, fault_origin* o, sim_el* el) {
  fault_effect* x = new_fe(&el->effects);
  x->id = f;
  sim_count_effect(o, f);
  sim_fault_zone_gains_effect(el);
  return x;
}
// The same for a caller without F's origin o (sim_get_foa(f)) at hand.
inline fault_effect* sim_get_fe_rec(fault_id f, sim_el* el) { return sim_get_fe_rec(f, sim_get_foa(f), el); }

// Drops F as oscillating when it has fault effects (zero_delay: the
// oscillation was at one time step); a detected or probable fault becomes
// DETECTED or PROBABLE instead. Reports the drop.
void drop_oscillating_fault(fault_id f, int zero_delay);
// Notes F to be dropped as hyperactive after the current vector's strobes
// (sim_apply_limit_drops); a fault_id that names no loaded origin, or a
// fault no longer simulated, is ignored. A noted fault whose activity
// count passes twice hyper_eval_count_limit is dropped at once (true is
// returned: the caller stops evaluating it).
bool drop_hyperactive_fault(fault_id f);
// Drops the faults that passed a limit since the last call, in the order
// they passed it: each becomes DETECTED or PROBABLE when the strobes
// detected it, else HYPERACTIVE with its report line. Called at the end of
// every vector cycle, after the strobes, and before the final statuses.
void sim_apply_limit_drops();

// "<element>.<pin> SA<v>" in a static buffer that the next call overwrites;
// checks the fault_id (pin 0 and value 2 when it names no origin).
const char* sim_make_foa_name(fault_id f);

// hyper_FE_count_limit from hypertrophic_limit and the live nets (only in
// fault simulation); called once the dead ends are known.
void sim_compute_hyper_limits();
// The activity limit for `count` good evaluations (0: evaluation_count,
// noting a restored, smaller count).
uint32_t sim_compute_hyper_eval_count_limit(uint64_t count);
// FAULT_TABLE := the table of sim_accelerate_vozo_mode.
void sim_set_vozo_accelerate_mode();

// Resets every counter above to its start value (tests).
void sim_reset_fault_counts();
