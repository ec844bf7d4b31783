// Kernel services named here before are now real; this header includes the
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

// The scan-chain cell of an element (sim_get_scan_el_cell_ptr).
#include "sim/stimulus/sim_scan_chain.h"
