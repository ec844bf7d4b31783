// Neutral stand-ins (see duve_standins.h).
#include "duve/duve_standins.h"

void initialize_trace() {}
void initialize_tap() {}
void trace_sources_cmd(char*) {}
