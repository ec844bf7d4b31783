// User-defined primitives (UDPs) of the loaded circuit: one descriptor per
// UDP type that an element uses, built from the circuit's primitive library
// after loading. Element type 4097 + i is UDP i of the library.
//
// Built now: the descriptor's type fields and the library checks that make
// a circuit unloadable. The table conversion (level rows, edge tables, the
// direct lookup table) and the evaluation belong to the kernel's UDP
// evaluation and are filled in there.
#pragma once

#include <cstdint>

// The rows of one input's edge table.
struct udp_edge_table {
  int32_t column;  // input column, from 0 (the pin is column + 2)
  int32_t rows;
  uint8_t* data;   // rows x row width internal symbols
};

struct udp_type {
  int32_t lib_index;      // type code - 4097
  int32_t type;           // type code
  int32_t inputs;         // 1..16
  int32_t has_state;      // 0 combinational, 1 sequential
  int32_t init_output;    // 0, 1, or 23 for none
  int32_t row_width;      // inputs + 1, or inputs + 2 with state
  int32_t level_rows;
  uint8_t* levels;        // level rows, or null
  uint8_t* direct;        // direct lookup table, or null
  int32_t edge_tables;    // 0..5
  udp_edge_table edge[5];
};

// Indexed by type code - 4097, up to the highest UDP type of the circuit;
// null for types no element uses.
extern udp_type** udp_type_ptr_array;
extern int udp_type_ptr_count;

// Builds the descriptor of every UDP type an element uses (`highest`: the
// highest UDP type code in the circuit, 0 when there is none). A library
// that cannot be loaded is fatal (22221), so is an element whose type is
// not in it (22222), has no table (22223) or more than 16 inputs (22224).
void sim_build_udp_types(int highest);

// Nonzero when the UDP element has more than 16 inputs or an input count
// other than its type's (or no descriptor).
int sim_setup_udp(int el);

// 1 for a valid UDP element whose descriptor has state, else 0.
int sim_udp_el_has_state(int el);
