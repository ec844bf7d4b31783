// Frame requirements of the sequential search: imposing the close-latch
// and previous-frame requirements on the model, moving the previous-frame
// requirements into supplementary list 5, voiding a clock vector that
// implicit clocks make needless, and scanning in the partial-scan stimuli.
#pragma once

// Every close-latch requirement (gate, machine, value) is given to the
// model, logged and queued for backward implication with the gate as
// origin.
void impose_close_latch_reqs();

// Sets up the previous frame from the previous-frame requirements: lists
// emptied, model reset (supplies implied, effect marks, the output fault
// re-applied), every requirement imposed as above; the previous-frame
// count, sol_num and the inc, dec and setco counts cleared.
void xform_prev_to_current_frame();

// Moves every previous-frame requirement into supplementary list 5 and
// clears the previous-frame count.
void transfer_prev_to_supp5();

// With implicit clocks: when every entry of the current vector record
// equals its input's good value or belongs to a declared clock input, the
// clock inputs that differ take their clock's on value in the model and
// the record is emptied. Otherwise nothing changes.
void void_vector_if_necessary();

// Under full or partial scan: scans in the pending partial-scan stimuli
// when their flip-flops can be made receptive.
void vozo_partial_scan_stimulus();
