// Cleaning up a circuit that does not settle: the pending good events are
// deleted and the faults with pending fault events are dropped as
// oscillating, slot by slot, until nothing is pending.
#include <cmath>

#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_atg_target.h"
#include "sim/kernel/sim_debug_dumps.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_run_state.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_fault.h"

namespace {

// Cleans one slot or overflow node; returns true once nothing is pending.
bool clean(event_link** good, event_link** fault, bool drop_faults, int zero_delay) {
  // Each pass must take the head off the slot, or the loop would not end: either delete_event has
  // moved the head on, or the branch below unlinks it by hand and does the counting itself.
  if (unstable_cancel_good_events && *good != nullptr) {
    while (*good != nullptr) {
      event_link* e = *good;
      delete_event(e->net, e->time);
      if (*good == e) {  // not a pending event of its net: take it off anyway
        *good = e->next;
        e->next = event_link_pool;
        event_link_pool = e;
        ++events_deleted;
        ++events_canceled;
      }
    }
    // Set only when this slot held good events to cancel.
    unstable_flag = 1;
  }
  if (!sim_events_pending()) return true;
  if (trial_lsimg) return events_created == events_deleted;  // fault events stay
  if (drop_faults && *fault != nullptr) {
    // The list is detached from the slot first, then walked to its end so that the whole of it,
    // cancelled events included, can go to the pool in one splice.
    event_link* list = *fault;
    *fault = nullptr;
    event_link* last = list;
    for (event_link* e = list; e != nullptr; e = e->next) {
      last = e;
      if (e->cancelled) continue;
      ++fault_events_executed;
      fault_id id = 0;
      if (e->owner_kind == 1) {
        auto* o = static_cast<fault_origin*>(e->owner);
        // The owner's pointer is cleared because the event record is about to return to the pool
        // for reuse.
        o->pending = nullptr;
        id = o->id;
      } else if (e->owner_kind == 2) {
        auto* fe = static_cast<fault_effect*>(e->owner);
        fe->pending = nullptr;
        id = fe->id;
      }
      drop_oscillating_fault(id, zero_delay);
    }
    last->next = event_link_pool;
    event_link_pool = list;
    ++fault_lists_deleted;
  }
  return !sim_events_pending();
}

}  // namespace

// At the delta limit only the current slot is cleaned. Otherwise the walk covers the whole wheel
// and then the overflow list, stopping as soon as clean reports true.
void set_to_x(int at_delta_limit) {
  // The fraction of the time is cut off: a time of SIM_TIME_WHEEL_SIZE + 5.7 gives slot 5.
  const int s = static_cast<int>(static_cast<int64_t>(wheel_timestep) % SIM_TIME_WHEEL_SIZE);
  if (unstable_show_events && (!trial_lsimg || trial_dbug)) {
    if (at_delta_limit) {
      if (time_wheel[s].good != nullptr) {
        sim_xpt_err(2, 21104, "Simulation did not stabilize within the maxdelta limit of %d\nduring vector %d at time %6.0f.",
                    max_delta, vector_count, wheel_timestep);
        tq_dump(0);
      }
    } else if (sim_events_pending()) {
      sim_xpt_err(2, 21105,
                  "Simulation did not stabilize by the end of the clock cycle during\nvector %d at time %6.0f. There are %d events still pending.",
                  vector_count, wheel_timestep, static_cast<int>(events_created - events_deleted));
      tq_dump(1);
    }
  }
  if (!sim_events_pending()) return;
  if (at_delta_limit) {
    // Faults are dropped here whatever unstable_drop_fault_events says; that option governs only
    // the full walk below.
    clean(&time_wheel[s].good, &time_wheel[s].fault, true, 1);
    return;
  }
  const bool drop = unstable_drop_fault_events != 0;
  // Slots s to the end come first, then 0 to s - 1, which hold the times after the wheel wraps.
  for (int i = s; i < SIM_TIME_WHEEL_SIZE; ++i)
    if (clean(&time_wheel[i].good, &time_wheel[i].fault, drop, 0)) return;
  for (int i = 0; i < s; ++i)
    if (clean(&time_wheel[i].good, &time_wheel[i].fault, drop, 0)) return;
  for (upd_link* node = macro_tq_hd; node != nullptr; node = node->next)
    if (clean(&node->good_events, &node->fault_events, drop, 0)) return;
}
