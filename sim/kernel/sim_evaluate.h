// Gate evaluation: the new good-machine output of one element from the
// values on its pins, scheduled on its output net (assign_net, inertial).
// Each primitive type has its rule, built from the tables of sim_logic.h;
// storage, memory and user-defined primitives compute the level in their
// own evaluators and get their drive strength here. The delay is the
// element's delay for the new value's kind, or the pin-to-pin delay of a
// delay file. The oscillation watch counts the evaluations of each element
// per clock cycle.
#pragma once

#include <cstdint>

#include "sim/sim_fault.h"

struct sim_el;
struct sim_el_pin;
struct sim_net;

// Evaluations done.
extern uint64_t evaluation_count;
// The tester resolves unknown values on split bidirectional output ports.
extern int sim_supply_bidir;

// Marker of "no candidate" in the pin-to-pin delay choice.
inline constexpr uint32_t SIM_PP_NO_DELAY = 4026531839u;

// Evaluates the element and schedules its new output. Called by the run
// loops for every element taken off the evaluation list.
void evaluate(sim_el* el);
// Takes the whole evaluation list off and evaluates it from its head, each
// element then off the list. Evaluations only schedule events or start a
// new list, so the rest of this one is read ahead as it goes. Polls the
// interrupt key after each element.
void sim_evaluate_list();

// The value of sim_compute_output for an element type without a rule.
inline constexpr int SIM_NO_RULE = -1;

// The good-machine output of the element from its pins' current values, by
// the same type rules as evaluate (storage and memory primitives update
// their state; the tester's drive applies on split bidirectional ports),
// with nothing scheduled and no oscillation watch; SIM_NO_RULE for a type
// without a rule. For engines that propagate values outside the event
// wheel (the IDDQ fault-model generator).
int sim_compute_output(sim_el* el);

// The output of the element in the machine of fault `fault` by the same
// type rules, from `pins` (a copy of the element's pins holding the faulty
// values; pins[0] the faulty present output): storage, memory and
// user-defined primitives use their faulty twins, which read
// fault_val_array and update *state; no bidirectional rule, nothing
// scheduled, no oscillation watch; X for a type without a rule. Called by
// the fault simulation's eval_fault.
int sim_compute_fault_output(sim_el* el, sim_el_pin* pins, uint8_t* state, fault_id fault);

// The value a net with a timeplate channel shows once the tester's drive
// is taken into account: an X that is not floating-only becomes the
// driven level on a split bidirectional output port; else v unchanged.
int get_bid_driven_value(sim_net* net, int v);

// The delay of the element's pin-to-pin records for the output net
// changing to c at the current time; 0 when none applies.
uint32_t pin_to_pin_delay(sim_el* el, sim_net* net, int c);
