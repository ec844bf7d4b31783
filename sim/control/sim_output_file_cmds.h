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

// The vector output file (written per vector) and its name ("null": none).
extern FILE* tvc_file;
extern char* tvc_file_name;
// The detected-fault list of a fault simulation and its name.
extern FILE* dct_file;
extern char* dct_file_name;

// The compact line form of the detected-fault list (numbers, not names).
extern int sim_dct_compact;
// 1 once vcd_dumpvars selected a net.
extern int vcd_dumpvars_flag;
// Net flag: selected for the VCD file by vcd_dumpvars.
inline constexpr uint8_t SIM_NET_VCD_SELECT = 0x80;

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
