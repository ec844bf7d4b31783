// The fault stage of a delta's good events: after the good machine has
// applied a good event to net N and evaluated, N's driver's faulty machines
// take the new output and every fanout connection of N gets its update
// (sim_fanout_update.h). An element holds a faulty machine when it has a
// fault effect or a fault origin that is not quiet; the update of a fanout
// that holds none, on a net whose driver holds none, would change nothing
// but the fanout's pending fault input count, so it is passed over, and the
// count falls as the update would lower it.
//
// A fault origin is quiet when its fault is not simulated, it has no
// pending fault event and its faulty output is its new faulty output:
// nothing changes such an origin until its fault is simulated again, which
// only a new fault list or sim_activate_fault_origin does. An element found
// with quiet origins only is remembered as such until then.
#pragma once

#include "lib/xpt/sim_pools.h"
#include "sim/sim_model.h"

// Fast mode: for each event of the delta's good-event list in order, the
// updates of the fanouts of its net (a dead net's fanouts only have their
// pending fault input counts lowered); then the event goes back to
// event_link_pool and the interrupt key is polled. With `only_counted`
// (the list of a zoned chain, sim_apply_fault_chain) an event whose
// fanouts gained no pending fault event is passed over: nothing of the
// faulty machines lies at its net.
void sim_fault_goods_fast(event_link* goods, bool only_counted = false);
// Accurate mode's placing: the updates of the fanouts of the good event's
// net without evaluation (at a dead net the counts are lowered).
void sim_fault_goods_acc(const event_link* e);
// Accurate mode's solving: each fanout of the good event's net whose
// pending fault input count is not zero is solved (solve_net), or, holding
// no faulty machine, has its count set to zero.
void sim_fault_goods_solve(const event_link* e);

// Forgets every element's quiet origins (a new fault list; called by
// sim_fe_index_clear), or those of element `el` (a fault of it is
// simulated again; the element joins the zone of the faulty machines).
void sim_quiet_origins_forget();
void sim_quiet_origins_forget(int el);
// Whether element e (1..element_count) holds a faulty machine: a fault
// effect, or an origin that is not quiet (remembered as in the fault
// stage). The zone of the faulty machines is made from it.
bool sim_el_holds_machines(int e);
// Calls visit for each element 1..element_count, in order, that holds a
// faulty machine (as sim_el_holds_machines tells it): one pass for the
// making of the zone, without a call per element.
void sim_each_machine_holder(void (*visit)(sim_el&));
// Whether no fault origin of element e (its number, el = el_array[e]) is
// simulated: remembered, beside the quiet origins and forgotten with them,
// so that an element whose faults have all dropped is told by one
// comparison. The fanout update calls it to pass over the walks of the
// origins of its driver and of its fanout element (a fault not simulated
// is neither evaluated nor spread, and only a new fault list or
// sim_activate_fault_origin makes it simulated again).
bool sim_el_origins_dormant(const sim_el& el, int e);
