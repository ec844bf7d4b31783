// Stand-ins, with their final names, for the parts of the sequential
// search that are not built yet: its per-fault entry, test completion,
// vector application and scan operations. They live
// in the generator's library because they reach its gate model and its
// fault loop. Each does the neutral thing said at it; none proves a fault
// untestable.
#pragma once

#include <cstdio>

#include "lib/xpt/sim_pools.h"

struct num_descr;
struct mod_link;

// The loop analysis (ffb_list) and the drivability measure (tgt_list).
#include "atg/atg_drivab.h"
#include "atg/atg_loops.h"

// The flip-flop order ff_list and are_faults_trapped_inFF.
#include "atg/atg_ff_order.h"

// ---- The combinational search ----

// The D-algorithm's frontier (front .. rear); empty.
struct frontier_rec;
extern frontier_rec* front;
extern frontier_rec* rear;

// The combinational driver Dirad and its loop flags are in atg_dirad.h.
#include "atg/atg_dirad.h"

// ---- The sequential search (subsystem 9) ----

// Flags the sequential search leaves for the retry ladder; all 0.
extern int clock_fail_flag;
extern int which_ram_used;
extern int which_ram;
extern int deferred_scan_used;
// The compaction flag and the search mode of the full-scan loop.
extern int compact_flag;
extern int atg_mode;
// Set/reset inputs of the scan elements (input position; value); empty.
extern pin_cond* SR_PI_pin_nbr;
// 1 while scan elements are enabled or clocked with joined clocks.
extern int ps_join_clocks_flag;

// The sequential search's entry and completion are in atg_seq_fault.h,
// vector application in atg_vozo.h, the feedback values in atg_vecseq.h.
#include "atg/atg_seq_fault.h"
#include "atg/atg_vecseq.h"
#include "atg/atg_vozo.h"

// ---- Vector sequences and initialisation not built yet ----

// The supplementary vectors and the feedback elements' new state are in
// atg_this_vector.h.
#include "atg/atg_this_vector.h"
// The strategy sequence that initialises the state elements and its
// report. Stand-ins: nothing.
void circuit_RESET();
void print_uninitialized_ff_list();

// Scan operations. Stand-ins with the results the Parts give without
// full or partial scan: nothing is scanned or written (0 / nothing).
void classify_flip_flops();
// Builds the stimulus list from the search's values. Stand-in: nothing.
void insert_values();
// Empties the stimulus list; returns its argument. Stand-in: the argument.
int discard_partial_scan_stimuli(int pass);
// Makes the listed scan elements receptive; 1 on success. Stand-in: 0.
int ps_deactivate_ffs(pin_cond* list);
// The chain toggle and set/clear tests. Stand-in: 0 (no scan).
int get_toggle_tests_for_pscan_chain();
void deactivate_SR(int selector);
int vozo_DO_change_these_FFs_to_given_vals(pin_cond** list, int check);
void ps_enable_or_clock_scanFF(pin_cond* list);
int flush_faults_in_pscanFFs(int scan, int deactivate);
int process_waiting_scan_in_outs();
// The scan-violation section of the report. Stand-in: nothing (no scanned
// flip-flops with rule records).
void ps_report_on_scan_violations();
