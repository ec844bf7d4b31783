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

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/kernel/sim_run_state.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"

// The Verilog-behaviour switch of DFF1 and DLATCH (the "vlbehavior"
// command), 0 by default. When set, a clock going X->1 counts as a rising
// edge, and SET and CLR both active (or SET active with CLR at X) give 1.
extern int32_t vl_bhvr_flag;

// DFF1 reads vector_count (sim_run_state.h): at vector 1 the initial X levels
// of a fresh state byte are not taken as a clock edge or a data change.

// The initial state byte of a machine, sim_get_dff1_init_state, is the
// model's (sim/sim_model.h): the loading sets it.

// dff1's rule with SET and CLR inactive, after vector 1 and without the
// Verilog behaviour, as a table made from the rule before main: entry
// state byte x 27 + D x 9 + CK x 3 + present output (levels) holds the
// output level in bits 5-4 and the low four bits of the new state (whose
// data and clock levels are D and CK).
extern const std::array<uint8_t, 256 * 27> sim_plain_dff1_table;

// The entry of sim_plain_dff1_table for the state byte and the levels of
// D, CK and the present output.
inline uint8_t sim_plain_dff1_entry(uint8_t state, int D, int CK, int Qnow) {
  return sim_plain_dff1_table[static_cast<size_t>(state * 27 + D * 9 + CK * 3 + Qnow)];
}

// The state byte after an evaluation by the table: the levels of D and CK
// with the low four bits of the table's entry.
inline uint8_t sim_plain_dff1_state(int D, int CK, uint8_t entry) {
  return static_cast<uint8_t>((D << 6) | (CK << 4) | (entry & 0x0F));
}

// Whether the table applies to an evaluation: SET and CLR at level 1 and
// `plain_run`, which is vector_count != 1 && vl_bhvr_flag == 0.
inline bool sim_plain_dff1_applies(int SET, int CLR, bool plain_run) {
  // Of the levels 0, 1 and 2 only 1 & 1 gives 1.
  return ((SET & CLR) == 1) & plain_run;
}

// The levels of SET and CLR (pins 4 and 5), 1 for a pin the element lacks.
inline int sim_dff1_set_level(const sim_el_pin* pins, const sim_el* el) {
  return el->inputs >= 3 ? ACTIVE[pins[3].value] : 1;
}
inline int sim_dff1_clr_level(const sim_el_pin* pins, const sim_el* el) {
  return el->inputs >= 4 ? ACTIVE[pins[4].value] : 1;
}

// dff1 when the table does not apply: the levels of the five pins, the
// state byte read and rewritten.
int sim_dff1_by_rule(int D, int CK, int SET, int CLR, int Qnow, uint8_t* state);

// Good-machine evaluation of a DFF1 element: `pins` is its pin array, `el`
// its record. Reads the input pins' values and the output net's pending
// value (the present output), copies the state byte into `el->saved_state`
// and rewrites the state byte. Returns the new output level. Inline, so
// that the evaluation loop takes the common case without a call.
inline int dff1(const sim_el_pin* pins, sim_el* el) {
  const int D = ACTIVE[pins[1].value];
  const int CK = ACTIVE[pins[2].value];
  const int SET = sim_dff1_set_level(pins, el);
  const int CLR = sim_dff1_clr_level(pins, el);
  const int Qnow = ACTIVE[net_array[pins[0].net].pending_value];
  el->saved_state = el->state;
  // One test of the four conditions: they hold nearly always.
  if (sim_plain_dff1_applies(SET, CLR, (vector_count != 1) & (vl_bhvr_flag == 0))) {
    const uint8_t e = sim_plain_dff1_entry(el->state, D, CK, Qnow);
    el->state = sim_plain_dff1_state(D, CK, e);
    return e >> 4;
  }
  return sim_dff1_by_rule(D, CK, SET, CLR, Qnow, &el->state);
}

// The same for one faulty machine: the present output and the pins come
// from fault_val_array (slot 0 the output, slot k pin k + 1), the state byte
// is the fault's own (read and rewritten). Returns the output level.
int fault_dff1(uint8_t* state);
