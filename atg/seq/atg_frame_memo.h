// The implication of a restored time frame, remembered within one target.
//
// When the justification backs up into an earlier frame it resets the
// circuit, restores that frame's state elements and inputs, queues them and
// implies the whole frame again (atg_consis_drivec.cpp). The search comes
// back to the same few restored states many times, and each time the
// implication gives the same outcome: it reads only the gates' values and
// effect marks, the queued entries, the target fault and its drivability.
// The first implication of a starting state is therefore remembered (the
// gates it changed, with their two values and effect mark) and replayed when
// the same starting state, queue and fault included, comes back; the
// drivability numbers change only between targets, where all is forgotten. A start whose
// implication ends in a conflict is never remembered: it is implied again.
// A target whose search rarely comes back to a state (fewer than one replay
// in eight of its first 128 lookups) stops remembering: its frames are
// implied each time, which leaves the same state.
//
// A replay leaves the gates' values, effect marks and queue marks, the
// queue and FAIL exactly as the implication would. It does not rebuild what
// the implication adds to the frontier lists and the assignment log
// (inc, dec, setco): their counts are left 0, for callers that pop a
// decision at once, which rewrites all three.
#pragma once

// Forgets every remembered frame. Called at the start of each target's
// search: the fault and its drivability numbers change there.
void frame_memo_clear();

// Works off the queue as imply_check does, or replays the remembered
// outcome of the same starting state; only for a queue that holds the
// whole frame's starting work after a reset (see above). The caller pops a
// decision right after (inc, dec and setco are rewritten there) and must not
// use the -quick XOR rule, which reads the simulator's net states.
void imply_restored_frame();
