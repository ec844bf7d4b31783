// The concurrent fault simulation run loop: the good machine and every
// fault share one pass over the event wheel. Each delta applies the good
// events (sim_apply_fault_chain, the logic simulator's chain loop, which in
// fast mode counts pending fault events only in the zone of the faulty
// machines), evaluates the good machine (sim_evaluate_list, the logic
// simulator's loop) and then brings
// the faults up to date in the fault stage: the delta's fault events are
// executed and the fanouts of the changed nets updated
// (sim_fault_goods.h), passing over elements without faulty machines.
// Garbage collection of dropped faults runs at the points the loop names.
#pragma once

#include "lib/xpt/sim_pools.h"

// Runs until sim_stop_flag is set; the reason stays there.
void run_vozo();
// The fault stage of one delta: `faults` the delta's fault-event list,
// `goods` its good-event list (already applied; with `only_counted` by a
// zoned chain, see sim_fault_goods_fast). Returns every link of both lists
// to event_link_pool.
void process_fault_events_fast(event_link* faults, event_link* goods, bool only_counted = false);
void process_fault_events_acc(event_link* faults, event_link* goods);
// Whether accurate mode's solving takes the effects its placing noted
// (the default) or looks each one up, as it did before the notes (tests
// compare the two paths).
void sim_acc_use_noted_effects(bool on);
// The test generator's run: a trial good-machine run or a fault
// simulation; reasons 0, 2, 6 and 11 stay, 7, 8 and 10 end the test
// generator's run, any other is reported and cleared. With
// `good_machine_only` the good machine alone is simulated outside a trial
// too: the strobes and the run's files see it, no fault moves.
void fault_controller(bool good_machine_only = false);
