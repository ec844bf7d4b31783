// Faults the advisor proves undetectable from the testability numbers, and
// the two undetectable-fault counts of the circuit summary.
//
// A stuck-at-v fault cannot be detected when its site can never take the
// value not-v (no vector excites it) or when the value at the site can
// never be observed: the site net's observability is infinite, or, for an
// input-pin fault, the element's output is unobservable or a side input of
// an and/nand (or/nor) gate can never be 1 (0). The testability numbers
// give "infinite" only where no assignment reaches the value, so each such
// mark is a proof. The marks are made only when every element of the
// circuit is of a type whose numbers are computed in full (gates, buffers,
// delays, flip-flops and latches, supplies); with other elements (switches,
// buses, memories, user-defined primitives) no fault is marked.
#pragma once

// Marks UNDETECTABLE every undetected fault that the rules above prove
// undetectable. Needs the testability numbers (compute_tap). Called once,
// by compute_summary; returns the number of faults marked.
int mark_structural_undetectables();

// Sets summary_undetectable_count (faults whose status is UNDETECTABLE) and
// summary_advisor_undetectable_count (those that became UNDETECTABLE after
// the fault list was read). Call before the counts are printed.
void count_undetectables();
