// Stand-ins, with their final names, for the parts of the test generator
// and of its sequential search that are not built yet: the combinational
// search (Dirad and its result flags), the drivability measure, the loop
// analysis and flip-flop order, and the sequential search's per-fault
// entry, test completion, vector application and scan operations. They live
// in the generator's library because they reach its gate model and its
// fault loop. Each does the neutral thing said at it; none proves a fault
// untestable.
#pragma once

#include <cstdio>

#include "lib/xpt/sim_pools.h"

struct num_descr;
struct mod_link;

// ---- Combinational loops (loop analysis) ----

// One cut gate of a combinational loop (feedback list, newest first).
struct ffb_link {
  int gate;
  int value;  // the stored value
  ffb_link* next;
};
// The feedback list of the loop processing; empty.
extern ffb_link* ffb_list;
// Stand-in: dep_look_for_loops finds no loop (warning 301) and clears
// comb_loops_flag; the other two do nothing.
void dep_look_for_loops();
void cut_all_loops();
void create_feedback_list();

// The flip-flop order ff_list and are_faults_trapped_inFF.
#include "atg/atg_ff_order.h"

// ---- The combinational search ----

// The D-algorithm's frontier (front .. rear); empty.
struct frontier_rec;
extern frontier_rec* front;
extern frontier_rec* rear;

// The combinational driver Dirad and its loop flags are in atg_dirad.h.
#include "atg/atg_dirad.h"

// The drivability measure's target list and its computation. Stand-in:
// the list stays empty and DOUBTFUL is set, so the loop's 'U' for the
// target is a give-up (ATG_WONT), never a proof.
extern mod_link* tgt_list;
void comp_drivability();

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

// Sequential generation for the current target. Stand-in: with an empty
// tgt_list the reset for a new target (termination code 'D', a new CPU
// start, ff_drive_mark 255 on the ff_list gates); otherwise code 'U' with
// DOUBTFUL set (no search ran, so nothing is proven).
void process_fault();

// Completes the combinational search's test and applies it. Stand-in: 'U'
// when FAIL is set; otherwise code 'D', the known input values into
// incoming_vector_array (free inputs keep their previous character, or
// with -randomize_inps get a random bit) and vector_vozo.
void post_process_fault(int frames_exceeded, int target_frames_exceeded);

// Applies and fault-simulates incoming_vector_array. Stand-in: the freeze
// lists (assert_global_pin_freeze), the simulator vector, the timeplate
// assignment, atg_fault_controller, the per-vector counts of the report,
// and the vector limit (ERROR 15, end of run).
void vector_vozo();

// Records, in every feedback-list entry, the present simulated value of the
// gate driving its cut gate's first input. Stand-in: nothing (the stored
// values stay as they are).
void load_feedback_elems();

// Scan operations. Stand-ins: nothing is scanned (0 / nothing).
void classify_flip_flops();
void deactivate_SR(int selector);
int vozo_DO_change_these_FFs_to_given_vals(pin_cond** list, int check);
// Makes the listed scan elements receptive; 1 on success. Stand-in: 0.
int ps_deactivate_ffs(pin_cond* list);
void ps_enable_or_clock_scanFF(pin_cond* list);
int flush_faults_in_pscanFFs(int scan, int deactivate);
int process_waiting_scan_in_outs();
// The scan-violation section of the report. Stand-in: nothing (no scanned
// flip-flops with rule records).
void ps_report_on_scan_violations();

// ---- The per-fault search's state and the present state ----
// Stand-ins with their final names and behaviour, read and written by the
// implication, justification and back-frame stages until the per-fault
// entry and the vector-sequence stage are merged.
extern int forced_consis;        // justification entered only to backtrack
extern int no_frame_backups;     // frame restorations of this target
extern int clock_decision;       // retry the target with a clock decision
extern int clock_decision_used;
extern int fault_reached;        // the fault is excited or held in a flip-flop

extern int justification_completed;  // the earliest frame's state is available
extern int scan_in_values;           // the required state needs scan-in values

// Records the frame's known primary-input values in the current vector
// record. Stand-in: the known values only (no fill).
void add_new_inp_vals(int fill);
// Sets justification_completed. Stand-in: complete when no state element
// has a required value (nothing under FAIL).
void check_just_completion();
// Releases the whole vector sequence. Stand-in with the final behaviour.
void spool_vector_seq();
// Applies the sequence from its head and releases it. Stand-in: released,
// nothing applied.
void create_stimuli();
// Partial-scan stimuli and the sequence check. Stand-ins: nothing to drop
// (the argument back), nothing inserted, no conflict (0).
int discard_partial_scan_stimuli(int pass);
void insert_values();
int check_bidirectional_conflicts();

// Effect marks for a new frame: 0 for an element gate inside the fault's
// reach, 2 for the others and for every primary input.
void set_initial_relation();
// The present output value of an element (0, 1, 2): its first output
// net's simulated value.
int natg_get_el_out_active_state(int el);
