// Invariant checks of the simulation kernel's structures, for the checking
// build (lib/xpt/xpt_invariant.h): the event wheel with its overflow queue
// and the nets' pending lists, the event pool, the fault-effect pool and
// the fault-effect lists with their index. Each check aborts on the first
// violation it finds, naming what must hold; each reads only, so that a
// checking run prints exactly what an unchecked one prints.
//
// Call them through KYP_RUN_CHECK, so that other builds do not run them.
// The slot checks are cheap and go where the run loops move time; the
// full checks walk whole structures and go where a vector or a run ends
// (sim_check_kernel_at_boundary, which spaces them out by the work done).
#pragma once

#include "lib/xpt/xpt_invariant.h"

// The run loop leaves slot `idx` (the current time's) for a later time:
// both of its lists are empty. An event left behind would execute one
// wheel round late, at the wrong time.
void sim_check_slot_left(int idx);

// The run loop has reached slot `idx` at wheel_timestep: it is the
// current time's slot, and each event waiting there is due now (its time
// lies in [wheel_timestep, floor(wheel_timestep) + 1)): an earlier one was
// missed, a later one would run early.
void sim_check_slot_reached(int idx);

// The whole wheel and queue: every event in slot s has a time whose slot
// is s, within the wheel's span from the current time ([wheel_timestep,
// floor(wheel_timestep) + size)): nothing lies below the current time;
// the overflow queue's times rise strictly, none lies before the next
// round of the wheel (update_tq moves them in when the round begins), its
// events carry their node's time, and it ends with the closing node at
// 9e15; good events belong to the good machine (no owner) and fault
// events to a fault; the counters agree: good events queued =
// events_created - events_deleted, fault lists = fault_lists_created -
// fault_lists_deleted (sim_events_pending trusts them to end runs and
// to jump in time); every net's pending list names queued good events of
// that net in rising time, each exactly once, and its first event's value
// is the net's pending_value (scheduling, deletion and the state
// snapshots go by these lists). Between deltas only.
void sim_check_event_wheel();

// The event pool: free events + queued events = event records made (a
// record lost or freed while still queued shows here), the other pools
// end. Between deltas only.
void sim_check_event_pools();

// The fault-effect pool: slots free + slots in use = slots of the blocks
// handed out; the given-back list is doubly linked, each of its slots
// marked free and inside a block, and with the slots not yet handed out
// it makes the free count.
void sim_check_fault_effect_pool();

// The fault effects: every element's list ends and holds live (not
// freed) records of distinct faults that name a loaded origin; the index
// counts the list, finds each effect under its fault, its table holds
// exactly the list's effects with their predecessors noted, its fault bits
// cover the list; each effect's further pin records name pins of the
// element and agree with its first record on output and state; each
// origin's fe_count is its effects plus their further records, their sum
// is active_FE_count, and the pool's slots in use are the effects' slots.
void sim_check_fault_effects();

// Every full check above.
void sim_check_kernel();

// Where a vector or a run ends: the O(1) agreements of the counters
// always, and sim_check_kernel when the events made since the last full
// check outweigh the structures it walks (a checking run so spends a
// bounded share of its time in the checks).
void sim_check_kernel_at_boundary();
