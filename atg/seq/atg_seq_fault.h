// The per-fault entry of the sequential search and the completion of a
// found test: the start of process_fault (its reset for a new fault, and
// the empty-target return the combinational path relies on),
// post_process_fault (the combinational path's completion), applying the
// finished vector sequence, and the test of whether the state the earliest
// frame needs is available (check_just_completion).
#pragma once

#include "atg/atg_run_state.h"

// Search state shared by the sequential search (see each line).
extern int justification_completed;  // the earliest frame's state is available
extern int fault_reached;            // the fault is excited or held in a flip-flop
extern int forced_consis;            // justification entered only to backtrack
extern int scan_in_values;           // the required state needs scan-in values
extern int no_frame_backups;         // frame restorations of this target
extern int clock_decision;           // retry the target with a clock decision
extern int clock_decision_used;

// The sequential search for the current fault (fault-site globals and
// tgt_list filled by the driver). Resets the per-fault state (the
// completion flags and back_frames too, which the combinational path's
// completion reads); an empty tgt_list returns at once with
// termination_code 'D' and FAIL unchanged.
void process_fault();

// Completes the combinational search's test (the driver passes 0, 0):
// records the inputs, decides the termination code and, without FAIL,
// applies the sequence; else releases it and sets FAIL.
void post_process_fault(int frames_exceeded, int target_frames_exceeded);

// Applies the finished vector sequence (scan-ins, supplementary vectors,
// the sequence check, then each record through vector_vozo); `scan_out`
// is passed to the scan-out step.
void apply_vector_sequence(int scan_out);

// Sets justification_completed (and scan_in_values, fault_reached) from
// the required and the present state of every flip-flop; nothing under
// FAIL.
void check_just_completion();
