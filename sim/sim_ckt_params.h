// The parameter words of a compiled element: delays and drive strengths.
// Used by the circuit loader (sim_read_circuit.cpp).
#pragma once

#include <cstdint>

// What the parameter words of all elements tell about the run.
struct sim_param_state {
  bool vhdl = false;             // the circuit was compiled from VHDL
  bool wrong_count_seen = false; // some element had a wrong parameter count
  bool load_flag = false;        // a VHDL element with a non-zero LOAD
  bool fanout_delay_flag = false;// a VHDL element with a non-zero TPLHF or TPHLF
};

// Applies the `count` parameter words of element `el` (its type and pins
// already set): delays in time units and the strength code. A count that
// is not expected for the type, or above 31, leaves the element without
// parameters; the first such element in the file is warned about (21512).
void sim_apply_element_params(int el, const int32_t* words, int count, sim_param_state& state);
