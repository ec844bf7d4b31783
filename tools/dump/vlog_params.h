// How vlogdump prints an element's parameter words: which strength clause
// and which delay clause, by primitive group, word count and the circuit's
// origin (Verilog or VHDL).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/dump/prt_circuit.h"

struct vlog_plan {
  enum Strength { STRENGTH_NONE, STRENGTH_PAIR, STRENGTH_PULL1, STRENGTH_PULL0 };
  enum Delay { DELAY_NONE, DELAY_TWO, DELAY_THREE, DELAY_TWO_MTM, DELAY_THREE_MTM, DELAY_LIST };
  Strength strength = STRENGTH_NONE;
  int32_t s0 = 0;  // strength0 code
  int32_t s1 = 0;  // strength1 code
  Delay delay = DELAY_NONE;
  std::vector<int32_t> values;  // the delay values in print order
  int three_estimate = 10;      // column estimate of a three-delay list
};

// The clauses of one element (types 1..127 and user-defined primitives).
vlog_plan vlog_plan_of(const comp_rec& c, bool vhdl_circuit);

// The strength words of codes 0..7 ("highz0  " .. "supply1 ").
const char* vlog_strength0(int32_t code);
const char* vlog_strength1(int32_t code);

// Refuses, before anything is printed (status 50, naming the element), an
// element with more than 14 parameter words or a strength code outside
// 0..7 that would be printed.
void vlog_check_params();

// The parameter words of element `element` (1..nbr_comps) as a new list,
// or nothing for an element type that carries none (outside 1..127 and
// 4097..6144) or an element number outside the table.
std::optional<std::vector<int32_t>> get_par_list(int32_t element);
