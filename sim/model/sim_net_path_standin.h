// Stand-in of the circuit's path search that a later issue builds with the
// simulator's utilities: enough for the delay-file binding's relinking of
// port paths.
#pragma once

// The tracer's memory release (sim_free_path_trace_mem).
#include "sim/testmode/sim_path_trace.h"

struct xpt_nam_inst;

// 1 when a path of nets through the circuit's elements leads from the start
// net to the goal net (within the instance when one is given), else 0.
// Stand-in: a breadth-first search over fanout elements, limited to 100000
// steps.
int sim_find_net_path(int from_net, int to_net, const xpt_nam_inst* inst);
