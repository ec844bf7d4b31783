// The pin-to-pin delay record that the delay-file binding hangs on an
// element (sim_el_supp::pp_delays, set by sim_set_el_pp_delays) and the
// kernel chooses delays from.
#pragma once

#include <cstdint>

#include "sim/kernel/sim_sdf_cond.h"

// One pin-to-pin delay of an element. source_net: the net whose change
// starts the path. cond: the run-time path condition, or null. kind: the
// top two bits 1 when an INCREMENT entry created the record and no
// ABSOLUTE entry changed it since (an added delay), 0 otherwise (an
// alternative path delay). The twelve delays are in time units in the order
// 01 10 0z z1 1z z0 0x x1 1x x0 xz zx.
struct pp_delay_path {
  pp_delay_path* next;
  int32_t source_net;
  pp_cond_node* cond;
  uint8_t kind;
  uint32_t delay[12];
};
inline constexpr uint8_t PP_KIND_ADDED = 0xC0;
