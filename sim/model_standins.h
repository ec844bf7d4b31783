// Stand-in for the circuit-model input reader that a later issue builds:
// the scan information file. The delay-file reader is model/sim_sdf_bind.h.
#pragma once

#include "sim/model/sim_sdf_bind.h"

// Reads the scan information file when a scan option asks for it.
// Stand-in: nothing.
void sim_read_scn_file();
// read_tgf_file (the toggle fault file) is model/sim_fault_load.h's.
#include "sim/model/sim_fault_load.h"
