// The cell implication and backtrace engine of the IDDQ fault-model
// generator: immediate value propagation over the loaded circuit model
// (sim/sim_model.h) without the event wheel, a trial layer that can be
// committed or discarded, and the justification of an element's output
// by backtracing to its inputs.
//
// Values are logic_state codes (sim/sim_logic.h). Codes with a special role:
// 0 and 1, 2 (X, also "no trial value"), 8 (the floating unknown FX,
// written Z by the generator) and 21 (U, a request for any known value).
//
// Two layers:
// - the current layer: net values (`sim_net::value`, kept equal to
//   `pending_value` since nothing is pending once the circuit settled) and
//   pin values (`sim_el_pin::value`); the IDDQ detection reads it;
// - the trial layer, held by the engine: a trial value per net, a trial
//   byte per pin, a backtrace flag per input pin, an unknown-input count
//   and a visit count per element. `clear_implication_layer` resets it
//   before each port combination.
//
// Elements are evaluated by the kernel's own rules (sim_compute_output,
// sim/kernel/sim_evaluate.h). A type the generator has no rule for
// (MEMCELL, X_GATE, user-defined primitives, unused codes) ends the
// program: "Unknown element type in the cell \n" on standard output and
// exit status 18.
//
// Everything runs on the one thread of the generator; the engine's arrays
// are sized by the loaded model at the first `clear_implication_layer`.
#pragma once

// Visits of one element allowed per combination in trial implication.
inline constexpr int CELL_IMPLY_VISIT_LIMIT = 20000;

// The output value of element `el` from its pins' current values, by the
// rule of its primitive type (storage primitives update their state byte
// as the kernel does). Ends the program for a type without a rule.
int evaluate_element(int el);

// Resets the trial layer for a new combination: every net's trial value and
// every pin's trial byte X, every input pin's backtrace flag 1, every
// element's unknown-input count its input count and its visit count 0; the
// pins' current values are taken from their nets. Call after the
// zero-time reset and settling.
void clear_implication_layer();

// Forward implication on the current layer: net `net` takes `value`, every
// fanout pin follows (unknown-input counts kept), and every fanout element
// whose output changes carries the change on, depth first.
void update_net(int net, int value);

// Trial implication: `value` becomes the trial value of `net` and spreads
// through the trial bytes of the fanout elements. Each element may be
// visited CELL_IMPLY_VISIT_LIMIT times per combination; a visit beyond that
// sets `oscillation_flag` and stops the net being implied there. Returns 1
// when the limit was passed among `net`'s own fanouts, else 0. Runs on an
// explicit stack, so a ring oscillator costs no recursion depth.
int imply_net(int net, int value);

// Commits the trial layer reachable from `net` into the current layer
// (nothing when the net has no trial value).
void transfer_net_value(int net);

// Discards the trial layer reachable from `net` (nothing when the net has
// no trial value).
void reset_implied_net_value(int net);

// The single value of input pin `pin` (from 2) of `el` that gives the output
// `wanted`: 0, 1 or 8; 2 when none or more than one does. The pin's value is
// restored.
int suggest_input(int el, int pin, int wanted);

// Justifies `wanted` on `net` through its driver; 1 when the net has none.
int net_backtrace(int net, int wanted);

// Justifies `wanted` (0, 1, 8, or 21 for any known value) at the output of
// `el` by assigning values to its unknown inputs, backwards through their
// drivers. Returns 0 when the justification failed, 1 when it is done or
// there was nothing to do. A request that comes back through a loop to an
// element still being justified for the same value, with nothing changed
// since, does nothing and returns 1 (it would repeat without end).
int element_backtrace(int el, int wanted);

// The zero-time state of the generator: pending events dropped, every
// non-supply net forced, undriven nets Z, supply nets 0 and 1, every
// element's internal state cleared and its initial output scheduled at the
// current time. Follow with sim_settle_time_slot (sim/stimulus/sim_run.h).
void initialize_circuit_at_time_zero();

// The hook run just before the program ends at an element type without a
// rule (the generator removes its unfinished output there); may be null.
extern void (*cell_engine_exit_hook)();

// Read-only views of the trial layer, for tests.
int cell_engine_unknown_inputs(int el);
int cell_engine_net_trial(int net);
