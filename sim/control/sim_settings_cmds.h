// The simulation settings commands: debug, maxdelta, oscillations, xaddr,
// the behaviour flags (vlbehavior, weak_cmos_x, supply_bidir), the
// unstable-event flags (unstableshow, unstablecancel, unstabledrop) and pwd.
// Each checks and stores its argument, then prints the value in force.
#pragma once

#include <cstdint>

// ---- Settings the kernel reads (defaults in brackets) ----
extern int max_delta;                    // delta steps allowed per time [2000]
extern int osc_threshold;                // evaluations per cycle before a report [0: off]
extern int max_oscillations;             // evaluations per cycle that end the run [0]
extern int oscillation_set_to_x_flag;    // drive X instead of ending the run [0]
extern int oscillation_flag;             // the oscillation watch is on [0]
extern int weak_cmos_x_bhvr_flag;        // CMOS with one active control gives X [0]
// The RAM X-address threshold, report limit and counter are the memory
// primitive's (kernel/sim_ram_gate.h).
#include "sim/kernel/sim_ram_gate.h"
// Unstable-event flags [1] and their default marks [1: not set by the user;
// the vector reader may change a flag only while its mark is 1].
extern int unstable_show_events;
extern int unstable_cancel_good_events;
extern int unstable_drop_fault_events;
extern int unstable_show_default;
extern int unstable_cancel_default;
extern int unstable_drop_default;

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
