// The search over time frames of process_fault: per propagation target of
// tgt_list (cheapest first) the fault frame, then earlier frames until the
// state the earliest frame needs is present (or can be scanned in), the
// frame limit, a clock-decision retry of a failed target, and the
// completion (termination code, the sequence applied). The per-fault time
// limit is read before every earlier frame and before every further
// target, so a fault whose frames never backtrack still ends at it ('T').
#pragma once

// Runs the targets of tgt_list for the current fault; called by
// process_fault after its per-fault reset with a non-empty tgt_list.
// Leaves termination_code, FAIL and DOUBTFUL.
void seq_search_targets();
