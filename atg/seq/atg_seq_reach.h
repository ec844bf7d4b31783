// The binary values each gate can ever take in the good circuit, as the
// sequential search may rely on them.
//
// Three-valued simulation from a state with unknown flip-flops never gives
// some gates a binary value: a flip-flop whose data input can never be 1
// (given what the other flip-flops can hold) stays X or 0 for good. A
// requirement of such a value can never be met in any earlier frame, yet
// the search would only learn that after backing up through every frame
// and every choice. The table is a sound over-approximation: a gate
// value it rules out cannot occur in any good-circuit simulation from the
// present state with any inputs, so a search step that requires it fails
// at once without losing a test.
//
// The table is computed per fault from the present state of the state
// elements (a fixed point over the gates, each input taken independently)
// and used only where the state changes by vectors alone: not with scan,
// partial scan, cut combinational loops or the combinational generator.
#pragma once

#include <cstdint>

// Per gate: bit 0 set when the good value 0 can occur, bit 1 for 1; null
// when no table is in force.
extern const uint8_t* seq_reach_table;

// True when the good value v (0 or 1) of the gate can never occur.
inline bool seq_reach_rules_out(int gate, int v) {
  return seq_reach_table != nullptr && (v == 0 || v == 1) && (seq_reach_table[gate] & (1u << v)) == 0;
}

// Computes the table from the present state and puts it in force, or none
// when the run's mode changes the state other than by vectors (scan,
// partial scan, cut loops, scan elements) or uses the combinational
// generator.
void seq_reach_prepare();

// Takes the table out of force (the search of the fault is over).
void seq_reach_release();
