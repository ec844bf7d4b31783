// The output file commands: spt (print file, opened at once, falling back to
// the default file), spt_trace, spt_watch, spt_prtime, the tvc/wgl/qvtl/vcd
// family (the name is stored; the next run opens the file), vcd_dumpvars,
// dct and outflt. At time 0 in a start-up file, spt, spt_trace and
// spt_prtime keep what the command line chose. While a vector file's
// command block runs, spt, tvc, wgl, qvtl, vcd and dct accept only plain
// file names (no "/", not beginning with "."): 21851 otherwise.
#pragma once

#include <cstdint>
#include <cstdio>

// The output files, their names and the dct/vcd_dumpvars choices are the
// lower floors' settings.
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/sim_control_settings.h"
#include "sim/stimulus/sim_stimulus_settings.h"
#include "sim/testmode/sim_testmode_settings.h"

void spt_cmd(char* args);
void spt_trace_cmd(char* args);
void spt_watch_cmd(char* args);
void spt_prtime_cmd(char* args);
void tvc_cmd(char* args);
void wgl_cmd(char* args);
void qvtl_cmd(char* args);
void vcd_cmd(char* args);
void vcd_dumpvars_cmd(char* args);
void dct_cmd(char* args);
void outflt_cmd(char* args);
