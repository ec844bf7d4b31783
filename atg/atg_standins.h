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
// Circuit initialisation (classes, SR_PI_pin_nbr), the scan operations
// and the scan-rule report.
#include "atg/atg_init.h"
#include "atg/atg_pscan.h"
#include "atg/atg_scan_report.h"
