// Two-machine implication of the sequential search.
//
// Within one time frame every gate holds a good value (values[0]) and a
// faulty value (values[1]), each 0, 1, 2 (X) or 8 (Z). A gate whose two
// drivability numbers are both ATG_IMPOSSIBLE lies outside the fault's
// reach: an X faulty value there reads as the good value (the effective
// faulty value). The engine works off the queue `modin` of
// atg_search_lists.h (backward entries before forward ones) until it is
// empty or a conflict sets FAIL; DOUBTFUL is set beside FAIL when the
// gate the rule names is a tri-state, bus-driver or switch type, so that
// the driver gives the fault up instead of calling it untestable. State
// elements are never crossed: the frame mechanism carries their values.
//
// Every assignment is logged on setco (the undo log) and queues further
// work: forward from a gate whose output was set, backward on a gate set
// from its output side.
#pragma once

#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"

// ---- values (shared with the justification search) ----
// Inline: every rule of the implication reads them for each input.

// 1 when either drivability number of the gate is finite.
inline bool seq_in_reach(int gate) {
  const atg_gate* r = gate_buf[gate];
  return r->drive_d < ATG_IMPOSSIBLE || r->drive_dbar < ATG_IMPOSSIBLE;
}
// The gate's value in the machine (0 good, 1 faulty), the faulty value
// read as the effective value.
inline int seq_value(int gate, int machine) {
  const atg_gate* r = gate_buf[gate];
  if (machine == 1 && r->values[1] == ATG_VX && r->drive_d >= ATG_IMPOSSIBLE && r->drive_dbar >= ATG_IMPOSSIBLE)
    return r->values[0];
  return r->values[machine];
}
// Value of input `pin` of `gate` in the machine: the stuck value for the
// faulted input of an input fault in the faulty machine, else the input
// gate's (effective) value.
inline int seq_input_value(int gate, int pin, int machine) {
  if (machine == 1 && gate == faulty_gate && gate_input_test != 0 && pin == fan_no) return stuck_val & 0xff;
  return seq_value(gate_buf[gate]->fanin[pin], machine);
}
// 1 for the tri-state, bus-driver and switch types whose conflicts are
// doubtful (31, 32, 42..45, 90..93, 98, 99).
bool seq_doubtful_type(int type);
// 1 for the tri-state and switch driver types of the table above.
bool seq_tri_type(int type);
// Fan-in index of the enable of a tri-state or switch type (0 for TSB and
// TSI, else 1), its data index, its enabling level, and 1 for the
// inverting NOTIF0/NOTIF1.
int seq_enable_pin(int type);
int seq_data_pin(int type);
int seq_enable_level(int type);
bool seq_tri_inverts(int type);
// 1 when a bus driver of this type takes Z instead of the bus value (not a
// valid primitive, wired, switch or DEL).
bool seq_driver_takes_z(int type);
// Sets FAIL, and DOUBTFUL when the gate's type is doubtful.
void seq_conflict(int gate);
// Gives the gate the value in the machine, logs it and queues backward
// implication (source `source`); a faulty-machine value outside the
// fault's reach is copied into the good machine (force_eqv_machine).
void seq_set_backward(int gate, int machine, int value, int source);

// ---- forward implication ----

// Works off modin until it is empty or FAIL is set; callers test FAIL (the
// queue keeps its remaining entries on a conflict).
void imply_check();
// Forward implication of one gate in one machine.
void forw_imply(int gate, int machine);
// Forward implication of a tri-state or switch gate.
void CforwardImplyTRI(int gate, int machine);
// After `value` was given to `gate` in `machine`, gives the other machine
// of a gate outside the fault's reach the same value (conflict, doubtful
// by the gate's type, when it holds another known value).
void force_eqv_machine(int gate, int machine, int value);

// ---- backward implication and sensitisation checks ----

// Backward implication of one gate whose value in the machine is known:
// sets inputs that must take a value, or puts the gate on the inc list
// when the choice is open.
void back_imply(int gate, int machine);
void back_imply_and(int gate, int machine);
void back_imply_or(int gate, int machine);
// Backward implication of the faulty machine at the site of an input fault.
void imply_faulty_gate();
// 1 when the -quick XOR sensitisation applies to the gate.
int sens_xor_test(int gate);
// The -quick XOR sensitisation, in place of back_imply.
void imply_xor(int gate, int machine);
// A gate whose two machines differ must be able to carry the fault effect
// (drivability); sets its effect mark. check_sens_vals is the form for
// state elements (no Z cases).
void check_back_sensit(int gate);
void check_sens_vals(int gate);
// After backward implication: marks the inputs by their two machines and
// checks that a gate carrying the effect gets it from an input or is the
// fault site.
void check_back_equiv(int gate);
// The difference check without the Z cases; not called by the search.
void check_forw_equiv(int gate);
