// What the files of the virtual test-mode logic share among themselves
// (sim_tm_control.cpp: checks and build order; sim_tm_control_gates.cpp:
// the additions; sim_tm_control_file.cpp: the updates file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/model/sim_scan_records.h"

// The per-group tables of a used group, kept in `tm_group::arrays`.
enum tm_group_array : int {
  TM_GROUP_CODES = 0,  // int32_t per code: 1 when a GROUP entry assigns it
  TM_GROUP_AND = 1,    // int32_t per code: output net of the AND decoder
  TM_GROUP_NAND = 2,   // int32_t per code: output net of the NAND decoder
  TM_GROUP_BUF = 3,    // int32_t per group pin: the pin's buffered net
  TM_GROUP_INV = 4,    // int32_t per group pin: the pin's inverted net
};
inline int32_t* tm_group_table(tm_group* g, int which) { return static_cast<int32_t*>(g->arrays[which]); }

// The three numbering counters of one build (the last net, element and port
// numbers handed out) and the sizes of the connection lists it grew.
struct tm_counters {
  int net = 0;
  int el = 0;
  int port = 0;
  std::vector<int> capacity;  // per net: allocated connection entries, once grown here
};

// Steps of the build after the model arrays reached their final size:
// pin inputs, observation tree, group decoders, control gates, in that
// order (it fixes the numbers of the added nets and elements).
void tm_build_pin_inputs(tm_counters& c);
void tm_build_observation_tree(tm_counters& c, const std::vector<int>& obs);
void tm_build_group_decoders(tm_counters& c);
void tm_build_control_gates(tm_counters& c);

// Writes `<outmodel>.tme` (not in the testability-number program).
void tm_write_updates_file();
