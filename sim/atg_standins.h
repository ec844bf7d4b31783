// Stand-ins for the test generator's settings that the simulation kernel
// reads. The test generator replaces them when it is built.
#pragma once

// The program hooks (call_atg_terminate, alloc_num_descr, spool_num_list)
// and the identity flags (natg_flag) are the simulator control's.
#include "sim/control/sim_program_hooks.h"
#include "sim/control/sim_startup.h"

#include <cstdint>

struct num_descr;

// 1 while the test generator runs a trial good-machine simulation.
extern int8_t trial_lsimg;
// When set, the unsettled events of a trial simulation are printed.
extern int8_t trial_dbug;
// Set to 1 by the test generator's -sp; the scan file reader clears it for
// behavioural circuits.
extern int save_use_partial_scan_flag;
// The target fault's announcement and validation are the kernel's.
#include "sim/kernel/sim_atg_target.h"
