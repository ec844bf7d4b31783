// Stand-ins for kernel services that later issues build: the scan-chain
// cell of an element (the scan file reader builds chains). Every other
// kernel service named here before is now real; this header includes the
// files that hold them, so that existing callers keep compiling:
// the debug dumps and joined nets (sim_debug_dumps.h), the fault commands'
// registration (`initialize_flt_cmd`, sim_fault_cmds.cpp), the memory
// primitives and their contents (sim_ram_gate.h, sim_ram_access.h) and the
// pin-to-pin delay record of the delay-file binding (model/sim_pp_delay.h).
#pragma once

#include <cstdint>

#include "sim/kernel/sim_debug_dumps.h"
#include "sim/kernel/sim_ram_access.h"
#include "sim/kernel/sim_ram_gate.h"
#include "sim/model/sim_pp_delay.h"
#include "sim/sim_fault.h"

// Registers the fault-simulation commands of help class 4 (sim_fault_cmds.cpp).
void initialize_flt_cmd();

// The scan-chain cell of an element over every chain, or null. Stand-in
// until the scan file builds chains: null (no element is a chain cell).
struct sim_scan_cell;
sim_scan_cell* sim_get_scan_el_cell_ptr(int el);
