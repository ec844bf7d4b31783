// Invariant checks of the fault origins read_flt_file builds, for the
// checking build (lib/xpt/xpt_invariant.h; see sim/sim_load_checks.h for
// the circuit model's). Aborts on the first violation, naming what must
// hold; reads only. Call it through KYP_RUN_CHECK, so that other builds do
// not run it.
#pragma once

#include "lib/xpt/xpt_invariant.h"

// The fault origins: the elements' slices of fault_origin_array are
// consecutive, within it, disjoint and together cover the fault_total
// origins; each origin's id names its element and place in the slice,
// its pin is a pin of the element and its net the net on that pin, its
// stuck-at value is 0 or 1; no element holds a fault effect yet.
void sim_check_fault_origins();
