// The scan operations of a full-scan (-sf) or partial-scan (-sp) run:
// whether a scan element can take a value, the parallel scan-in with its
// completion and chain order, the scan-out of held fault effects, the
// pending scan-in after a scan-out, deactivation of set/clear/enable pins,
// enabling or clocking after a scan-in, the chain toggle and set/clear
// tests, and the random phase of a full-scan run.
#pragma once

#include <cstdint>

struct num_descr;
struct pin_cond;

// Run-once flags of the chain tests.
extern int toggle_test_done;
extern int set_clear_test_done;

// 1 when the run uses full or partial scan.
int ps_scan_on();
// 1 when SET and CLR of scan element g are 1 and, for a latch, EN is 0.
int is_ff_receptive_to_pscan(int g);
// Whether scan element g can take value w (2 none) with check flag c; *r is
// the value it would hold (2 when free); with count set the refusals and
// alterations are counted in its rule record. 1 unless blocked.
int ps_scan_in_allowed(int g, int w, int c, int* r, int count);
// Scan-in of *list (completed and put in chain order in place); 1 when an
// element's present value differs from its requested one, 0 when nothing
// changes or the scan-in is refused.
int vozo_DO_change_these_FFs_to_given_vals(pin_cond** list, int check);
// Appends an entry for every scan element missing from *list; 0 when one
// of them cannot take a value (nothing appended then).
int append_other_pscan_FFs(pin_cond** list);
// Completes *list and puts it into scan-list order.
void order_pscan_stimuli_by_chain(pin_cond** list);
// Scan-out of the fault effects held in the scan elements; 1 when done.
int flush_faults_in_pscanFFs(int scan, int deactivate);
// After a scan-out, scans the present state back in; 1 when it did.
int process_waiting_scan_in_outs();
// Rebuilds the stimulus list from the search's values of the scan elements.
void insert_values();
// Empties the stimulus list; returns its argument.
int discard_partial_scan_stimuli(int value);
// Writes the inactive set/reset input values of the scan elements (0: the
// scan list; nonzero: the stimulus list) into the input vector.
void deactivate_SR(int selector);
// Makes the elements of list (the scan list, or the elements of a
// stimulus list) receptive; 1 when all can take a value.
int ps_deactivate_ffs(num_descr* list);
int ps_deactivate_ffs(pin_cond* list);
// The set/clear test of the scan chain; 1 when it ran.
int ps_test_set_clear_pins_partial_scan();
// The chain toggle test and, until it once succeeds, the set/clear test;
// 0 without scan, else 1.
int get_toggle_tests_for_pscan_chain();
// Enables or clocks the elements of list after a scan-in.
void ps_enable_or_clock_scanFF(pin_cond* list);
// The random phase of a full-scan run.
void random_scan();

// One iteration's bits of the random phase (generator of atg_random_phase.h): '0' + bit into save[p] for
// every input position p below nbr_PI that is not a supply position, then
// one bit into each entry of the stimulus list for the positions from
// nbr_PI to nbr_PI + ff_count - 1, stopping at the list's end. Returns the
// number of bits drawn.
int random_scan_fill(char* save, pin_cond* entries);

// The random-phase budgets for n elements: budget1 = min(n, max(10, n/25)),
// budget2 = n/7 when that is not below budget1, else 2 * budget1.
void random_scan_budgets(int n, int* budget1, int* budget2);
