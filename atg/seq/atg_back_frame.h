// Back-frame justification of state elements: the values a justified
// frame requires at the outputs of flip-flops, latches, memory cells and
// memories become requirements on the previous frame (prev_frame),
// supplementary frames (supp_frame1..5, memories), close-latch
// requirements and the clock-request flags of each element's
// flip_flop_rec; set_another_back_frame then resets the model and imposes
// the current frame's clock and enable actions.
#pragma once

// clock_decision (the driver retries a target after a clock decision) and
// clock_decision_used (set here when the clock path took the first choice)
// belong to the per-fault search.

// Runs the routine of every state element, adds the forced clocks, resets
// the model for the current frame (fault re-applied) and imposes the clock
// actions the flags ask for. Called once per back frame before the
// implication of the current frame's clocking requirements.
void set_another_back_frame();

// The routines per element kind; the argument is the element's gate.
void dff_justify(int gate);
void dlatch_justify(int gate);
void memcell_justify(int gate);

// Memories (atg_mem_justify.cpp).
void ram_justify(int gate);
void mpram_justify_A(int gate);
void mpram_justify_B(int gate);
// mpram_justify_B when which_ram is set, else mpram_justify_A.
void mpram_justify(int gate);
// The element's present address from its (read) address pins: a pin
// counts 1 when its simulated value is 1, the last pin is the most
// significant bit.
int get_present_addr(int element);
// One random bit per applied vector: the same bit while vector_count
// stays the same.
int constant_rand();
