// The dead-logic reports: counts and lists of the nets from which no
// observation point can be reached (the per-net `dead` mark and the counters
// of check_dead_ends), of undriven nets with fanout, and of dead latches,
// flip-flops and memories. "show deadlogic" and the advisor's "deadlogic"
// and "deadstates" commands print them on `sim_stdout`.
#pragma once

// The dead-logic report. The first token "all" (case ignored) also lists
// nets whose names end in "UNUSED" (cell outputs left open) and notifier
// nets; without it they are skipped. Reads the marks of the last
// check_dead_ends.
void deadlogic_cmd(char* args);

// The dead state elements (latches, flip-flops, memories) with their
// counts; takes no argument and filters no name.
void deadstates_cmd(char* args);
