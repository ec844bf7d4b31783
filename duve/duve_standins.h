// Stand-ins for advisor parts built later (command groups and handlers of
// the trace and tap-browsing commands, the trace of sources, module scan and the partial-scan advice options
// commands): final names, registering and printing nothing.
#pragma once

void initialize_trace();
void initialize_tap();
void trace_sources_cmd(char* args);
void modulescan_cmd(char* args);

// Advice options 2, 3 and X (partial scan): print nothing yet.
void advice_option2();
void advice_option3();
void advice_optionX();
