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
// 1 while the test generator validates its target faults (the detected-fault
// list says so, and the end of run validates the last detection).
extern int atg_target_validation_flag;
// Checks that the target fault was detected by the last vector.
void sim_atg_rtest_validate_detection();
