// Stand-ins for the test-mode, toggle and pattern-writer services that the
// simulation kernel uses: the value-change dump and the toggle totals. The
// test-mode subsystem replaces them when it is built.
#pragma once

#include <cstdint>
#include <cstdio>

// The open value-change dump, or null.
extern FILE* vcd_file;

// Writes one change of a traced net to the value-change dump; the stand-in
// writes "#<time>" when the time changed, then the value letter and the net
// number.
void sim_print_vcd_event(int net, int value);

// Toggle totals: nets that toggled at all, toggles to 0 and to 1.
extern int64_t total_net_toggled;
extern int64_t total_toggle_count_zero;
extern int64_t total_toggle_count_one;

// Toggle options and statistics: the toggle-list reader uses the set-up
// flag, the per-net toggle data (one byte per net, null when toggle
// selection is not in use) and the count of listed nets.
struct togs_descr {
  int setup_done;
  uint8_t* net_data;
  int listed_nets;
};
extern togs_descr togs_struct;
// The toggle list of the -tssin_file option, or null.
extern const char* toggle_file_name;
// 1 when toggle results are reported by cell ports.
extern int cell_level_on;
// Prepares toggle counting once; the stand-in marks it done and makes no
// per-net data (no toggle selection), unless a test installed some.
void sim_setup_togs_faults();
// The cell ports of a net one after another ("instance.port"), null at the
// end; the stand-in knows no cells and returns null.
const char* cl_first_any_port_from_net(int net);
const char* cl_next_any_port_from_net(int net);
