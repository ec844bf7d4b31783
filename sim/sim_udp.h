// User-defined primitives (UDPs) of the loaded circuit: one descriptor per
// UDP type that an element uses, built from the circuit's primitive library
// after loading. Element type 4097 + i is UDP i of the library.
//
// A descriptor holds the table converted to internal symbols
// (sim_udp_table.h), split into level rows and up to five per-input edge
// tables, and, for up to 8 levels (inputs plus state), a direct lookup
// table of 3^levels outputs. A UDP sees each value as its level (ACTIVE);
// the state of a sequential UDP is the level of its output.
//
// The state byte of a UDP element with edge tables holds the levels its
// edge-table inputs had at the last evaluation, in base 3 (table 0 the
// least significant digit); a fault origin keeps the same byte for its
// faulty machine.
#pragma once

#include <cstdint>

struct fault_origin;
struct sim_el;
struct sim_el_pin;

// The rows of one input's edge table.
struct udp_edge_table {
  int32_t column;  // input column, from 0 (the pin is column + 2)
  int32_t rows;
  uint8_t* data;   // rows x row width internal symbols, in library order
};

struct udp_type {
  int32_t lib_index;      // type code - 4097
  int32_t type;           // type code
  int32_t inputs;         // 1..16
  int32_t has_state;      // 0 combinational, 1 sequential
  int32_t init_output;    // 0, 1, or 23 for none
  int32_t row_width;      // inputs + 1, or inputs + 2 with state
  int32_t level_rows;
  uint8_t* levels;        // level rows (row width symbols each), or null
  uint8_t* direct;        // 3^(inputs + has_state) outputs, or null; digit 1
                          // (most significant) is input 1, the last the state
  int32_t edge_tables;    // 0..5
  udp_edge_table edge[5];
};

// Indexed by type code - 4097, up to the highest UDP type of the circuit;
// null for types no element uses.
extern udp_type** udp_type_ptr_array;
extern int udp_type_ptr_count;

// Builds the descriptor of every UDP type an element uses, with its tables (`highest`: the
// highest UDP type code in the circuit, 0 when there is none). A library
// that cannot be loaded is fatal (22221), so is an element whose type is
// not in it (22222), has no table (22223) or more than 16 inputs (22224),
// and so are the table errors of sim_udp_table.h (22225, 22228, 22229).
// Contradicting rows (22230, 22231) and ignored edge inputs (22226, 22227)
// are warnings. Called by the circuit loading.
void sim_build_udp_types(int highest);

// Nonzero when the UDP element has more than 16 inputs or an input count
// other than its type's (or no descriptor).
int sim_setup_udp(int el);

// 1 for a valid UDP element whose descriptor has state, else 0.
int sim_udp_el_has_state(int el);

// Good-machine evaluation of UDP element `el` (`pins` its pin array, pin 1
// the output): the state is the level of the output net's pending value;
// copies the element's state byte into `el->saved_state` and updates it.
// Returns the new output level (0, 1, 2 = X).
int udp_gate(const sim_el_pin* pins, sim_el* el);

// The same for one faulty machine: the inputs come from fault_val_array
// (slots 1..n), the state is the level of slot 0 (the faulty output) and
// `state` is the fault's state byte (read and rewritten).
int fault_udp_gate(uint8_t* state, const sim_el* el);

// Initial output and state of UDP element `el`: when its type declares an
// initial output and `init_value` is given, *init_value := that level (0 or
// 1) and *flag := 1 (the caller applies it without delay); with edge tables
// the state byte gets the levels of the edge-table inputs (their pins' own
// values). Called when the circuit state is initialised.
void sim_initialize_udp(int el, int* init_value, int* flag);

// The same for the faulty machine of fault origin `origin` at UDP element
// `el`: the origin's new faulty output gets the initial output (unless the
// fault is on the output), and its faulty state byte the edge-table input
// levels with the origin's own input pin at the stuck-at value.
void sim_initialize_udp_foa(int el, fault_origin* origin);
