// Stand-ins for advisor parts built later (command groups and handlers of
// the trace, tap-browsing, advice and module-scan
// commands): final names, registering and printing nothing.
#pragma once

void initialize_trace();
void initialize_tap();
void trace_sources_cmd(char* args);
void advice_cmd(char* args);
void modulescan_cmd(char* args);
void obsoutflt_cmd(char* args);
void dft_outflt_cmd(char* args);
