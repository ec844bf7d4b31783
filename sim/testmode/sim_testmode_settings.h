// Settings only the test modes read that the simulator options and the
// output file commands set: the serial fault simulator's good and faulty
// runs, the given flag of -suppress_unused and the VCD net selection.
// Defined here with their initial values (in brackets).
#pragma once

#include <cstdint>

extern int sfsim_good_run;                // -sfg [0]
extern int sfsim_falt_run;                // -sff [0]
// -suppress_unused was given.
extern int sim_cmd_suppress_unused_selected;

// 1 once vcd_dumpvars selected a net [0].
extern int vcd_dumpvars_flag;
// Net flag: selected for the VCD file by vcd_dumpvars.
inline constexpr uint8_t SIM_NET_VCD_SELECT = 0x80;
