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
