// Scan-in application: the expected scan-out comparison with its marking
// of the observation list, the parallel scan-in that forces the SCAN_IN
// values onto the scan cells' outputs, the cells that scanning disturbs set
// to X (good and faulty machines), and the test generator's vector hand-over
// to the timeplates.
//
// The scan-in list (pscan_struct.scan_in_list) holds one pin_cond per scan
// cell, in the order of the cell list: object = element, value = scan-in
// value (0, 1, 2 X), state = previous output state, pin = expected scan-out
// state (0, 1, 2 X, 5 do not compare, 23 none), attachment = the cell's
// chain cell once the serial scan-in has looked it up.
#pragma once

#include <cstdint>

#include "sim/kernel/sim_scan_chain.h"

struct pin_cond;
struct num_descr;

// The scan set-up's cell and observation lists and its scan-out check flag:
// kernel/sim_scan_chain.h.

extern uint64_t sim_num_scan_compare_match;
extern uint64_t sim_num_scan_compare_mismatch;

// Creates the scan-in list from the cell list (expected state 23), or
// resets it (upper four flag bits cleared, expected state 23).
void sim_allocate_ps_stimulus_list();
// Parallel scan-in of a list's values.
void sim_assign_pscan_vector(pin_cond* list);
// Compares the expected scan-out states (when output comparison is on) and
// marks mismatching and X-expected cells in the observation list.
void validate_expected_scan_out(pin_cond* list, num_descr* observed);
// Sets the cells of the three set-to-X lists to X.
void sim_assign_set_to_x_vector();
// The faulty-machine part of setting one cell to X.
void sim_set_x_cell_faults(int el);
// The accepted SCAN_IN line of the vector reader: scan-out check (from
// vector 2 on), then the serial shift (1 when a first shift vector was
// loaded) or the parallel scan-in (0).
int sim_apply_scan_in_line();
// The test generator's vectors: copy the current vector to the previous
// one; apply the current vector through the timeplate.
void copy_to_old_vec();
void vector_assign();
