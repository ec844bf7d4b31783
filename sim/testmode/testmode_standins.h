// Stand-ins for the test-mode and toggle services that the simulation core
// uses: the toggle totals, toggle strobing, the IDDQ command registrar. The
// test-mode subsystem replaces them when it is built. The value-change dump,
// the QVTL and WGL writers, the IDDQ fault simulation, the cell-level lookups
// and the virtual test-mode logic are real (sim_vcd.h, sim_qvtl.h,
// sim_wgl.h, sim_iddq.h, sim_cell_level.h, sim_tm_control.h, included for
// callers).
#pragma once

#include <cstdint>
#include <cstdio>

#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_tm_control.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_wgl.h"

// Toggle totals: nets that toggled at all, toggles to 0 and to 1.
extern int64_t total_net_toggled;
extern int64_t total_toggle_count_zero;
extern int64_t total_toggle_count_one;

// --- pattern writers, IDDQ and toggle strobing used by the run control ---

// The pattern writers: sim_wgl.h and sim_qvtl.h.

// Toggle options and statistics: the toggle-list reader uses the set-up
// flag, the per-net toggle data (one byte per net, null when toggle
// selection is not in use) and the count of listed nets.
struct sim_togs_rec {
  int32_t active = 0;
  int32_t report_option = 0;       // the toggle strobe check's report: 1 summary
  int32_t exclude_submodules = 0;  // submodules left out of toggle reporting
  int setup_done = 0;
  uint8_t* net_data = nullptr;
  int listed_nets = 0;
  // Settings and counters of the statistics report's toggle-select sections.
  int32_t select_on = 0;  // IDDQ toggle select is in use
  int32_t strobe_limit = 0, check_level = 0, check_report = 0, allow_events = 0, allow_charged = 0;
  char* results_file = nullptr;
  int32_t nets = 0, det0 = 0, det1 = 0, vectors = 0, last_strobe_vector = 0;
};
using togs_descr = sim_togs_rec;
extern sim_togs_rec togs_struct;

// Toggle set-up: the stand-in marks it done and makes no per-net data (no
// toggle selection), unless a test installed some.
void sim_setup_togs_faults();
void sim_clear_togs_strobe_options();
// The toggle-select strobe of one vector. Stand-in: nothing.
void sim_strobe_togs_faults();
// Toggle reports and files of the end of run. Stand-ins: nothing.
void sim_print_toggle_select_files();
void sim_print_tog_file();
void sim_print_togs_stat(FILE* stream, int flag);
// One toggle-coverage curve line ("EOF" on the final call). Stand-in: nothing.
void sim_print_ttt_file(int final);

// ---- start-up services of the test modes ----

// The toggle_count command, its help text and its report option (0
// io_reg_only, 1 no_io_reg, 2 all). Stand-in: prints nothing.
void toggle_count_cmd(char* args);
extern const char* const toggle_count_help;
extern int toggle_count_report_option;

// Registers the IDDQ commands. Stand-in: nothing.
void initialize_iddq_cmd();

