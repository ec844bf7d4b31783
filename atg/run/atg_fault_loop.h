// The fault loop of the test generator: one target fault at a time, the
// search chosen for it, the retry ladder of the sequential search, the
// one-letter outcome, the verdicts on given-up and untestable faults, the
// outcome counters and the CPU-time histogram that the end of run prints;
// and the separate full-scan loop of the combinational generator.
#pragma once

#include <cstdint>

#include "atg/atg_run_state.h"

// ---- Outcome counters (printed by the summary and the end of run) ----
extern int ntotal;             // targets attempted
extern int ntermD;             // 'D' and the fault detected
extern int ntermM;             // 'D' but the fault not detected
extern int ntermS;             // 'S': sequential frame limit
extern int ntermS_gave_up;     // 'S' targets whose fault stayed undetected
extern int ntermT;             // 'T': CPU time per fault
extern int ntermU;             // 'U': no test
extern int nfltD;              // targets detected by the end of their attempt
extern int nfltUND;            // targets still undetected after it
// Bin k (0..19): attempts that took k/20 .. (k+1)/20 of cpu_limit; bin 20:
// cpu_limit or more. The array has room for 22.
extern int cpu_time_histogram[22];

// The present target and the flags its search leaves: atg_run_state.h.

// The compaction flag and the search mode of the full-scan loop.
extern int compact_flag;
extern int atg_mode;
// 1 while scan elements are enabled or clocked with joined clocks.
extern int ps_join_clocks_flag;

// Runs the fault loop until every fault is detected or no target is left.
// Called once by the entry.
void scontrol();

// Runs the generator for the current target (cur_flt_el_num,
// cur_flt_origin_num) and leaves termination_code.
void call_process_fault();

// The full-scan loop of the combinational generator: returns at once on a
// circuit without state elements; otherwise walks every fault once and
// ends the run with status 0.
void new_random_scan();

// Turns the generator's input and scan element values into the next vector
// and the scan-in values (X filled with random bits).
void fill_scan_vector();

// Scans in the combinational generator's test (inputs and scan elements
// from values[0], X filled with random bits) and applies it with the scan
// elements clocked. Full-scan runs only.
void atg_apply_scan_test();

// The histogram bin of an attempt that took `used` hundredths of a second.
int atg_histogram_bin(int used, int limit);

// Files the outcome of the attempt on fault `index` of `element` by
// termination_code: counters, the termination line, and the verdict on a
// fault still UNDETECTED (a search stopped by a limit gives up; only one
// that tried everything marks the fault untestable).
void atg_file_outcome(int element, int index);
