// Combinational path tracing over the loaded model: can a signal travel
// from a net through combinational logic to a net, or to a given input pin
// of an element, with a given polarity, while condition nets (scan mode
// enables, controls) and supply nets hold their values? The scan chain
// code traces and validates the actual scan chains with it.
//
// The search is breadth-first; with the environment variable
// KYP_TRACE_DFS set it is depth-first (all simple paths, at most 9,000,000
// net visits per search). The tracer keeps its work memory (path marks,
// the constant table of the held nets) between searches with the same
// conditions; call sim_free_path_trace_mem when done.
#pragma once

struct pin_cond;

// Sets *found to 1 when a combinational path leads from `start_net` to
// `target_net` (0: none) or to pin `target_pin` (0: any) of
// `target_el` (0: none), carrying `target_value` there (1: the path does
// not invert, 0: it inverts), with the nets of `conditions` held at their
// states; else 0.
void sim_find_comb_net_path(int start_net, int target_net, int target_el, int target_pin, int target_value,
                            pin_cond* conditions, int* found);

// Releases the tracer's work memory (the breadth-first queues stay); the
// next search recomputes the constants. Returns its argument.
void* sim_free_path_trace_mem(void* arg = nullptr);
