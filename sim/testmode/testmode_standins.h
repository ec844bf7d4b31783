// Stand-ins for the test-mode and pattern-writer services that the
// simulation core uses: the toggle totals, the WGL and QVTL writers, the
// virtual test-mode logic. The test-mode subsystem replaces them when it is
// built. The value-change dump, the IDDQ fault simulation and commands, the
// cell-level lookups and the toggle analysis are real (sim_vcd.h,
// sim_iddq.h, sim_cell_level.h and sim_toggle.h, included for callers).
#pragma once

#include <cstdint>
#include <cstdio>

#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_vcd.h"

// Toggle totals: nets that toggled at all, toggles to 0 and to 1.
extern int64_t total_net_toggled;
extern int64_t total_toggle_count_zero;
extern int64_t total_toggle_count_one;

// --- pattern writers, IDDQ and toggle strobing used by the run control ---

// The WGL and QVTL pattern files and their names ("null" or null: none).
extern FILE* wgl_file;
extern char* wgl_file_name;
extern FILE* qvtl_file;
extern char* qvtl_file_name;

// Headers of the just opened WGL and QVTL files, the current vector into
// the pattern files, and their end. Stand-ins: nothing.
void sim_print_wgl_header();
void sim_print_qvtl_header();
void sim_print_wgl_file();
void sim_print_qvtl_file();
void sim_print_wgl_end();
void sim_print_qvtl_end();

// ---- start-up services of the test modes ----

// Builds the virtual test-mode logic from the scan file. Stand-in: nothing.
void sim_tm_control_build();

// Patterns written to the open WGL and QVTL files (their end routine runs
// only when this is not 0).
extern int32_t wgl_file_vector_count;
extern int32_t qvtl_file_vector_count;
