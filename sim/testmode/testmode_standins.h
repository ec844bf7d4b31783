// Stand-ins for the test-mode and toggle services that the simulation core
// uses: the toggle totals, IDDQ and toggle strobing, the virtual test-mode
// logic. The test-mode subsystem replaces them when it is built. The
// value-change dump and the QVTL and WGL writers are real (sim_vcd.h,
// sim_qvtl.h, sim_wgl.h, included for callers).
#pragma once

#include <cstdint>
#include <cstdio>

#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_wgl.h"

// Toggle totals: nets that toggled at all, toggles to 0 and to 1.
extern int64_t total_net_toggled;
extern int64_t total_toggle_count_zero;
extern int64_t total_toggle_count_one;

// --- pattern writers, IDDQ and toggle strobing used by the run control ---

// The pattern writers: sim_wgl.h and sim_qvtl.h.

// IDDQ and toggle-select strobing: the active flags of their records.
struct sim_iddq_rec {
  int32_t active = 0;
  int32_t last_detect_strobe_vector = 0;   // the last vector whose IDDQ strobe detected faults
  int32_t last_request_strobe_vector = 0;  // the last vector that requested an IDDQ strobe
  int32_t report_option = 0;               // the strobe check's report: 1 summary
  int32_t exclude_submodules = 0;          // submodules left out of the report
  // Settings and counters of the statistics report's IDDQ sections.
  int32_t count_each_vec = 0, detect_each_vec = 0, detect_percent = 0, strobe_limit = 0;
  int32_t detect_stuck_at = 0, detect_conflicts = 0, check_level = 0;
  int32_t allow_events = 0;
  int32_t allow_charged = 0;               // charged floating nets are not floating
  char* models_file = nullptr;
  char* results_file = nullptr;
  int32_t total_faults = 0, faults_detected = 0, shorts = 0, short_detects = 0, sa_detected = 0;
  int32_t strobes = 0, strobes_detecting = 0, prim_insts = 0, cell_insts = 0;
};
// The IDDQ set net (0 none): with one named no STROBE_IDDQ line is written.
extern int sim_iddq_set_net_num;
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
extern sim_iddq_rec iddq_struct;
extern sim_togs_rec togs_struct;

// Sets up IDDQ faults and toggle counting once (active stays 0 when that
// fails); switches their strobe options off. Stand-ins: set up succeeds.
void sim_setup_iddq_faults();
void sim_clear_iddq_strobe_options();
// Toggle set-up: the stand-in marks it done and makes no per-net data (no
// toggle selection), unless a test installed some.
void sim_setup_togs_faults();
void sim_clear_togs_strobe_options();
// The strobes of one vector. Stand-ins: nothing.
void sim_strobe_iddq_faults();
void sim_strobe_togs_faults();
// Releases the net forced by iddq_set_net. Stand-in: nothing.
void sim_unset_iddq_set_net_num();
// Reports and files of the end of run. Stand-ins: nothing.
void sim_print_iddq_stat(FILE* stream, int final);
void sim_print_iut_file();
void sim_print_fmd_out_file();
void sim_print_toggle_select_files();
void sim_print_tog_file();
void sim_print_togs_stat(FILE* stream, int flag);
// One toggle-coverage curve line ("EOF" on the final call). Stand-in: nothing.
void sim_print_ttt_file(int final);

// ---- start-up services of the test modes ----

// Builds the virtual test-mode logic from the scan file. Stand-in: nothing.
void sim_tm_control_build();
// The toggle_count command, its help text and its report option (0
// io_reg_only, 1 no_io_reg, 2 all). Stand-in: prints nothing.
void toggle_count_cmd(char* args);
extern const char* const toggle_count_help;
extern int toggle_count_report_option;

// Registers the IDDQ commands. Stand-in: nothing.
void initialize_iddq_cmd();
// The checkpoint registrar (registers nothing).
void initialize_chkpt();
// 1 when toggle results are reported by cell ports.
extern int cell_level_on;
// The cell ports of a net one after another ("instance.port"), null at the
// end; the stand-in knows no cells and returns null.
const char* cl_first_any_port_from_net(int net);
const char* cl_next_any_port_from_net(int net);

// The toggle commands the simulation command module registers:
// "report_cell_level" and "toggle_exclude_submodule". Stand-ins: print
// "<name>: not available yet." on the command output.
void report_cell_level_cmd(char* args);
void toggle_exclude_submodule_cmd(char* args);

