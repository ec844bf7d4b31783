// Stand-ins for advisor parts built later (command groups and handlers of
// the trace and tap-browsing commands, the trace of sources
// commands): final names, registering and printing nothing.
#pragma once

void initialize_trace();
void initialize_tap();
void trace_sources_cmd(char* args);
