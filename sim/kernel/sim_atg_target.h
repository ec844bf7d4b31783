// The test generator's target fault: announcing it (detection then
// considers that fault only, and with the suspend option every other
// undetected fault is suspended) and validating after its vectors that it
// was detected. Also the generator's switches that the core reads (trial
// simulations, partial scan).
#pragma once

#include <cstdint>

#include "sim/sim_fault.h"

// 1 while the test generator runs a trial good-machine simulation.
extern int8_t trial_lsimg;
// When set, the unsettled events of a trial simulation are printed.
extern int8_t trial_dbug;
// Set to 1 by the test generator's -sp; the scan file reader clears it for
// behavioural circuits.
extern int save_use_partial_scan_flag;

// Set by the test generator's options: announcing a target suspends every
// other undetected fault.
extern int sim_atg_rtest_use_suspend_flag;
// 1 while the test generator validates its target faults (the detected-fault
// list says so in its header, and the end of run validates the last one).
extern int atg_target_validation_flag;

// Records F (0: none) as the target from the current vector on.
void sim_atg_rtest_new_target_fault_ID(fault_id f);
// Warning 22801 and a marked detected-fault line when the target was not
// detected since it was announced.
void sim_atg_rtest_validate_detection();
