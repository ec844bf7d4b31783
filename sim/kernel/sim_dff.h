// The edge-triggered flip-flop DFF1 (type 49: pin 1 Q, 2 D, 3 CK, 4 SET,
// 5 CLR; SET and CLR active at level 0), its internal state byte and its
// good- and faulty-machine evaluation.
//
// The state byte has the same layout in the element, in fault effects and
// in fault origins:
//   bits 7-6  data level seen at the last evaluation (0, 1, 2 = X)
//   bits 5-4  clock level seen then
//   bits 3-1  code of the last clock transition (CLK_EVENT_TABLE), 0 = none
//   bit  0    capture-uncertain flag: the data changed while the clock was X
// The initial state is 0xA0 (data X, clock X, no transition, flag clear).
//
// The evaluators return a level (0, 1, 2 = X); the caller turns it into a
// state with the element's drive strength (STRGCD) and schedules it.
#pragma once

#include <cstdint>

struct sim_el;
struct sim_el_pin;

// The Verilog-behaviour switch of DFF1 and DLATCH (the "vlbehavior"
// command), 0 by default. When set, a clock going X->1 counts as a rising
// edge, and SET and CLR both active (or SET active with CLR at X) give 1.
extern int32_t vl_bhvr_flag;

// The number of the current vector of the run (from 1; 0 before the first
// run). DFF1 reads it: at vector 1 the initial X levels of a fresh state
// byte are not taken as a clock edge or a data change. Owned by the run
// control.
extern int vector_count;

// The DFF1 state byte of a machine whose pin is held at `value` (0, 1, any
// other = X): pin 2 (D) gives data = value and clock X, pin 3 (CK) clock =
// value and data X, any other pin data X and clock X (0xA0, the initial
// state); no transition, flag clear. Called with (0, 2) when an element is
// set up, and with the stuck pin and value for a fault on D or CK.
uint8_t sim_get_dff1_init_state(int pin, int value);

// Good-machine evaluation of a DFF1 element: `pins` is its pin array, `el`
// its record. Reads the input pins' values and the output net's pending
// value (the present output), copies the state byte into `el->saved_state`
// and rewrites the state byte. Returns the new output level. With SET and
// CLR inactive, after vector 1 and without the Verilog behaviour the result
// comes from a table made once from the same rule.
int dff1(const sim_el_pin* pins, sim_el* el);

// The same for one faulty machine: the present output and the pins come
// from fault_val_array (slot 0 the output, slot k pin k + 1), the state byte
// is the fault's own (read and rewritten). Returns the output level.
int fault_dff1(uint8_t* state);
