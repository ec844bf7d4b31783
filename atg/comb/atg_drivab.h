// The drivability measure of the sequential search.
//
// Before the sequential search works on a target fault, comp_drivability
// estimates for every gate the fault can reach how expensive it is to bring
// the fault effect D or D-bar to its output (drive_d, drive_dbar), starting
// at the fault site and relaxing forward through the fan-out, and leaves
// the cost of 0 and 1 in the faulty circuit (fcost0, fcost1) in every gate.
// The observation points reached (gates driving a primary output, scan
// flip-flops whose input is observed) become the target list tgt_list,
// cheapest first. Costs come from the testability numbers cc0/cc1; every
// sum is formed in 64 bits and capped at ATG_IMPOSSIBLE (99999999), which
// means impossible.
#pragma once

struct mod_link;

// The observation targets of the present fault: modification links
// {gate, second = 23 (D) or 24 (D-bar), value = 1 unless the gate drives a
// primary output, next} in ascending order of the gate's present
// drivability for that value. Empty: the effect reaches no observation
// point (or the CPU limit stopped the propagation).
extern mod_link* tgt_list;

// Computes the measure for the fault in faulty_gate / faulty_net /
// stuck_val / gate_input_test / fan_no and fills tgt_list. Called by the
// fault loop once per target of the sequential search.
void comp_drivability();

// Propagates the drivabilities forward from gate g0 and enters the
// observation points reached into tgt_list; stops without targets when
// more than cpu_limit hundredths of a second have passed since
// begin_cpu_time (the coarse CPU clock, read on every 64th gate taken from
// the queue). Called by comp_drivability.
void prop_drive(int g0);

// Inserts (or moves) the target (gate, value 23/24) into tgt_list before
// the first link whose present drivability exceeds cost.
void insert_drivab(int gate, int cost, int value);
