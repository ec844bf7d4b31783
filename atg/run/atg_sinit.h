// Circuit initialisation services of the sequential search: the supply
// positions of the input vector, the start of the initialisation phase,
// joined-signal propagation, writing an input list into the vector, and
// the single-gate helpers the conflict checks and justifications share
// (model reset, assigning a value back through buffers and inverters,
// forward propagation of present state values).
//
// In these helpers a gate's values[0] is its assigned value (what a
// justification assigns) and values[1] its implied value (what forward
// propagation of present values implies).
#pragma once

#include <cstdint>
#include <vector>

#include "atg/atg_run_state.h"

struct double_link;
struct net_short;
struct num_descr;

// Supply records: the named supply nets' gate, input port number and
// vector position (0 / -1 when none), and the per-polarity lists of port
// numbers.
extern int VCC_gate_num, VCC_pin_num, VCC_vec_index;
extern int GND_gate_num, GND_pin_num, GND_vec_index;
extern num_descr* VCC_pin_num_list;
extern num_descr* GND_pin_num_list;
// Parity of inverters met by the last trace to a source.
extern int inversion_count;
// 1 when PI_link holds assignable primary inputs (justification helpers).
extern int inputs_assignable;

// One flag per input position 0 .. size - 1 into `flags`: 1 where the
// position is on VCC_vec_index_list or GND_vec_index_list, and with
// `gates` also where the input gate at the position (no_comp + 1 + p) is on
// VCC_gate_num_list or GND_gate_num_list. One walk of each list, so that a
// loop over every input position asks no list per position (the lists of
// a netlist with many tied pins are long and a vector is built often).
void atg_mark_supply_positions(std::vector<char>& flags, int size, bool gates);

// Once after the gate model: input positions 0 .. in_pin_count to 'X',
// the supply lists rebuilt and the supply positions written.
void identify_VCC_GND_clr_vectors();

// The initialisation phase before test generation: every input '1',
// supply-0 positions '0', timeplate clocks idle; without state elements
// and seed vectors nothing more; the seed vectors are read when named.
void sinit_input();

// Copies a value assigned to input `gate` onto the inputs joined to it
// (sim_join_clocks_list), recursively; `from` is the join entry it was
// reached from (null at the outermost call); target 0 writes the vector,
// 1 the partners' assigned values. More than 2000 assignments below one
// outermost call end the run (message 18).
void natg_assign_join_clocks(int gate, int value, const net_short* from, int target);

// Writes the known primary-input values of an input list into the vector
// (joined inputs updated); nonzero when a position changed or vector_count
// is below 2.
int make_vector_from_PI_list(const double_link* list);

// Both value bytes of every gate X / every gate's frontier mark cleared.
void zap_gate_buf();
void zap_jfront();

// Traces a gate to its source through buffers (unchanged) and inverters
// (toggling inversion_count); a gate met twice (a ring) stops the trace
// like logic. Returns the source.
int find_set_reset_source(int gate);

// Assigns the value to the gate and back through buffers and inverters
// (complemented at inverters); a primary input reached takes the value in
// its PI_link entry (inserted with cost 0 when absent). Stops at any other
// gate, and at a gate met before (a ring of buffers).
void imply_value(int gate, int value);

// Forward-implies the present simulated value of a state element or input
// through the combinational logic (state elements are not crossed). A
// conflict with an assigned value (the gate's own included), or an implied value that would flip
// (an oscillating loop), sets FAIL (and DOUBTFUL near tri-state and switch
// primitives) and ends the propagation.
void propagate_value(int gate);
// The same from a known value v (0 or 1) of the gate.
void propagate_known_value(int gate, int v);

// Takes every state element off PI_link and propagates its present value;
// returns the removed gates as a number list (pool cells) and updates
// inputs_assignable.
num_descr* propagate_DFF_values();

// Applying one vector: the trial check and, without conflict, vector_vozo.
void atg_apply_vector();
