// The statistics report of a simulator or test-generator run: model
// parameters and gate-type counts, command settings, scheduler counters,
// and the scan, test-mode, fault-simulation, IDDQ, toggle-select and
// serial cross-check sections when those features are active, closed by
// the command line. It only reads state.
#pragma once

#include <cstdio>

// The environment variable that switches the MEMORY USAGE PARAMETERS
// section on (any value); off when unset.
inline constexpr const char* kSimMemoryStatsVariable = "KYP_SIM_MEMORY_STATS";

// Writes the whole report to the stream (nothing for a null stream).
void print_stat(FILE* stream);
