// The simulation settings commands: debug, maxdelta, oscillations, xaddr,
// the behaviour flags (vlbehavior, weak_cmos_x, supply_bidir), the
// unstable-event flags (unstableshow, unstablecancel, unstabledrop) and pwd.
// Each checks and stores its argument, then prints the value in force.
#pragma once

#include <cstdint>

// The settings these commands store (max_delta, the oscillation watch, the
// unstable-event flags, the CMOS behaviour) are the kernel's and the core's.
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/sim_control_settings.h"
#include "sim/stimulus/sim_stimulus_settings.h"

// The RAM X-address threshold, report limit and counter are the memory
// primitive's (kernel/sim_ram_gate.h).
#include "sim/kernel/sim_ram_gate.h"

void debug_cmd(char* args);
void maxdelta_cmd(char* args);
void oscillations_cmd(char* args);
void xaddr_cmd(char* args);
void vlbehavior_cmd(char* args);
void weak_cmos_x_cmd(char* args);
void supply_bidir_cmd(char* args);
void unstableshow_cmd(char* args);
void unstablecancel_cmd(char* args);
void unstabledrop_cmd(char* args);
void pwd_cmd(char* args);
