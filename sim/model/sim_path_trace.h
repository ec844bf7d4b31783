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
//
// The delay-file binding asks the second question: does a net reach another
// net at all, passing only elements of one design instance (and delay
// elements and wired nets)? That search is always depth-first with the same
// cap. Both searches use explicit stacks, so paths of any length are safe.
#pragma once

struct pin_cond;
struct xpt_nam_inst;

// Sets *found to 1 when a combinational path leads from `start_net` to
// `target_net` (0: none) or to pin `target_pin` (0: any) of
// `target_el` (0: none), carrying `target_value` there (1: the path does
// not invert, 0: it inverts), with the nets of `conditions` held at their
// states; else 0.
void sim_find_comb_net_path(int start_net, int target_net, int target_el, int target_pin, int target_value,
                            pin_cond* conditions, int* found);

// 1 when a path of nets leads from `start_net` to `target_net` through
// fanout elements, each of which belongs to `inst` (null: any element) or is
// a delay element or wired net, found within the step cap; else 0.
// Polarity, held nets and storage elements play no part.
int sim_find_net_path(int start_net, int target_net, const xpt_nam_inst* inst);

// Releases the tracer's work memory (the breadth-first queues stay); the
// next search recomputes the constants. Returns its argument.
void* sim_free_path_trace_mem(void* arg = nullptr);
