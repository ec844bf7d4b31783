// Stand-ins for counts of the circuit model that a later issue fills: the
// behavioural-model elements. The scan file reader is model/sim_scan_file.h,
// the delay-file reader model/sim_sdf_bind.h.
#pragma once

#include "sim/model/sim_scan_file.h"
#include "sim/model/sim_sdf_bind.h"

// Number of behavioural-model elements of the circuit. Stand-in: 0 (the
// circuit loader refuses behavioural elements).
extern int sim_bhvr_gate_type_count;
// read_tgf_file (the toggle fault file) is model/sim_fault_load.h's.
#include "sim/model/sim_fault_load.h"
