// Stand-ins for the circuit-model input readers that later issues build: the
// scan information file, and the delay file (SDF).
// They carry their final names and signatures and neutral behaviour.
#pragma once

// The SDF reader's initialisation hook; does nothing.
void init_apf();
// Reads the scan information file when a scan option asks for it.
// Stand-in: nothing.
void sim_read_scn_file();
// Reads the delay file named by sdf_file_name: 1 read, 2 errors, 0 not
// opened. Stand-in: 0.
int sim_read_sdf();
// read_tgf_file (the toggle fault file) is model/sim_fault_load.h's.
#include "sim/model/sim_fault_load.h"
