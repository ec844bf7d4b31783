// The combinational test generator's entry for one target fault.
#pragma once

struct pin_cond;

// Result flags beside FAIL, GAVE_UP_B and GAVE_UP_F (atg_dalg.h): the
// feedback state of a cut loop could not be re-justified; 1 while the
// feedback state found by the second attempt needs re-running.
extern int GAVE_UP_LOOP;
extern int set_fback_values_flag;

// Called, when set, at the end of every Dirad call (the benchmark's
// record of each target's outcome and give-up cause); null in the
// programs.
extern void (*dirad_observer)();

// Generates a test for the stuck-at fault (stuck_value) on `net` at pin
// `pin` of element gate `gate` (pin 1 the output), honouring the frozen
// inputs of `freeze` (may be null), with `cpu_limit` hundredths of a second.
// The outcome is in FAIL and the give-up flags; on success the test is in
// values[0] of the primary-input gates. Called once per target by the
// fault loop in combinational mode.
void Dirad(int gate, int net, int stuck_value, int pin, int cpu_limit, pin_cond* freeze);

// After a Dirad call that stopped at the backtrack or forward limit (not
// the time limit) without a test: when atg_proves_untestable proves the
// fault untestable, clears the give-up flags (FAIL stays 1), so the fault
// is filed untestable. Otherwise runs the search once more with both
// limits four times as high. After a test, a proven failure or a stop at
// the time limit, does nothing. The other arguments are those of the call
// just made. Called by the flip-flop-cut verdict after its Dirad.
void Dirad_deeper_on_give_up(int gate, int net, int stuck_value, int pin, int cpu_limit, pin_cond* freeze);

// Dirad with the fault loop's second chance at the forward limit: a search
// that stops at the forward limit without a test, unless the
// untestability proof settles the fault, runs once more with eight times
// that limit; a give-up at another limit (not the time limit) is judged by
// the proof alone. The search is deterministic, so it runs once, with the
// higher limit, and counts as having stopped at the lower one when a row
// took more failed steps than that: the outcome is the same, without
// repeating the steps below the lower limit. Called by the fault loop in
// combinational mode.
void Dirad_with_forward_retry(int gate, int net, int stuck_value, int pin, int cpu_limit, pin_cond* freeze);

// Re-justifies the feedback state that a successful second attempt left on
// the cut gates; GAVE_UP_LOOP on failure. Called by Dirad only.
void set_new_state();
