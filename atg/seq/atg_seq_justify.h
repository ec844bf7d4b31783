// Justification search of the sequential search and the frame boundary
// records it backs up into.
//
// consis_drivec empties the justification frontier jfront of one time
// frame: one frontier entry per step, the still unassigned inputs of the
// entry's gate as candidates (ordered by drivability or controllability),
// each real choice pushed on the decision stack (store), every conflict
// undone through the step's setco log and the next alternative tried
// (backup_in_consis). With the state check on, a justified frame is
// compared with the frames built before (a repeated state is a failure)
// and saved (store_state, store_frame_status); when no alternative is left
// in the frame the search backs up into the nearest earlier frame that
// made a decision. The bound is the CPU time per fault, checked at each
// backtracking step (and by the search over frames before each frame and
// each further target), under full scan also a number of backtracks
// (seq_time_limit_reached). The interrupt key is polled there too.
#pragma once

#include <cstdint>

// Decision-stack depth at the start of the current justification's
// decisions (absolute depth).
extern int no_stores;
// The value code of the first XOR alternative when drivability decides,
// by parity x 8 + machine x 4 + k.
extern const int drv_xor[16];
// The frame records (newest first). forced_consis (the caller asks the
// search to back up into the previous frame first) and no_frame_backups
// (frame restorations of this target) belong to the per-fault search.
struct frame_status;
extern frame_status* frame_backup;

// Justifies the frontier; `check_state` 1 checks and saves the justified
// frame and may back up into earlier frames, 0 does neither. Outcome in
// FAIL (0 justified), DOUBTFUL, cpu_bound / termination_code 'T'. The
// result is FAIL.
int consis_drivec(int check_state);
// Justifies a frame's frontier with the state check, or, when nothing is
// left to justify, saves the frame (state rows and frame record).
void justify_frame();
// Justifies the frontier without the state check, then pops the decisions
// it pushed, so only the values stay (the clock actions of a back frame).
// FAIL tells whether the justification failed.
void justify_and_pop();

// Backtracking steps of the present attempt (process_fault clears it with
// begin_cpu_time).
extern int64_t seq_backtracks;

// The per-fault time limit: true, with FAIL 1, cpu_bound 1 and
// termination_code 'T', once more than cpu_limit hundredths of a second of
// CPU time have passed since begin_cpu_time, or, under full scan, once
// seq_backtracks exceeds 200 for each hundredth of a second of cpu_limit
// (a bound that decides alike on every machine; with the default limit of
// half a second 10,000 backtracks, a few hundredths of a second here).
bool seq_time_limit_reached();

// Removes the first frontier record of the gate and records (gate,
// machine) on dec; nothing with an empty frontier.
void advance_jfront(int gate, int machine);

// Backtracks until an alternative is ready (1, FAIL 0; the step to retry
// in *gate / *machine, its alternative in tag) or none is left (0, FAIL
// 1). `frames` allows backing up into earlier frames; *baseline is the
// decision depth at which the current frame's decisions begin.
int backup_in_consis(int* baseline, int* gate, int* machine, int frames);

// Pushes the boundary of the present frame: the decision depth, back_frames,
// per flip-flop its good value, effective faulty value and effect mark, per
// primary input its good value.
void store_frame_status(int depth);

// Pops the top frame record, restores back_frames, the flip-flops and the
// primary inputs (queuing their forward implication) and returns the
// stored decision depth; with `relink` it drops up to two vector records
// of the abandoned frame. The stack must not be empty (callers check
// frame_backup).
int restore_previous_frame(int relink);

// Frees every frame record (before a new target).
void clear_frame_backup();
