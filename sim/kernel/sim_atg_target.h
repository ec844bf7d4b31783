// The test generator's target fault: announcing it (detection then
// considers that fault only, and with the suspend option every other
// undetected fault is suspended) and validating after its vectors that it
// was detected.
#pragma once

#include "sim/sim_fault.h"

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
