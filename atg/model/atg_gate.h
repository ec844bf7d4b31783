// The test generator's gate model.
//
// The generator does not search on the simulator's element and net tables:
// at start-up it builds a model of its own, one gate record per circuit
// element, per primary input and per supply net, with explicit fan-in and
// fan-out gate lists, two value bytes (good and faulty circuit), the search
// marks, the testability numbers and the drivability costs. Every search
// reads and writes the records through `gate_buf`.
//
// Gate numbering (fixed for the whole run):
//   0                              a constant record: type 124, value X;
//                                  every undriven input points to it
//   1 .. no_comp                   the circuit's elements (gate = element)
//   no_comp+1 .. no_comp+nbr_PI    the primary inputs, one pseudo gate per
//                                  input port in port order (input vector
//                                  position g - no_comp - 1)
//   .. no_gate-1                   one pseudo gate per supply1 net, then per
//                                  supply0 net, for each supply net that no
//                                  primary input drives
//
// Value codes (one signed byte): 0, 1, 2 (X), 8 (Z), 23 (D: 1 in the good
// circuit, 0 in the faulty one), 24 (D-bar). The D-calculus tables index
// values as 0, 1, 2 (X), 3 (D), 4 (D-bar), 5 (conflict), 6 (Z); a result
// index goes back to a value code through D_TRANSLATE (non-inverting
// output) or DN_TRANSLATE (inverting output).
//
// Everything is allocated zero-filled from the core's allocator and lives
// until the process ends.
#pragma once

#include <cstdint>

#include "sim/sim_vec.h"  // num_descr

// Value codes.
inline constexpr int8_t ATG_V0 = 0;
inline constexpr int8_t ATG_V1 = 1;
inline constexpr int8_t ATG_VX = 2;
inline constexpr int8_t ATG_VZ = 8;
inline constexpr int8_t ATG_VD = 23;
inline constexpr int8_t ATG_VDBAR = 24;

// Pseudo-gate types.
inline constexpr int ATG_PI_GATE = 122;    // primary-input and supply pseudo gates
inline constexpr int ATG_PO_MARK = 123;    // po_mark of a gate driving a primary output ('{')
inline constexpr int ATG_CONST_GATE = 124; // record 0
inline constexpr int ATG_X_GATE = 126;     // an element the build turned into a constant X

// The largest accepted input count of one element.
inline constexpr int ATG_MAX_FANIN = 4096;

// Cost meaning impossible in every controllability and drivability number.
inline constexpr int32_t ATG_IMPOSSIBLE = 99999999;

// One gate of the model.
struct atg_gate {
  int32_t ff_index;      // state-element number (index into flip_flop_array); 0 otherwise
  int16_t type;          // primitive type, or ATG_PI_GATE / ATG_CONST_GATE / ATG_X_GATE
  // The five bytes every reset of the search writes for each gate lie side
  // by side (values, walk marks, queue marks, relation), so that a reset
  // stores them in two writes instead of five.
  int8_t values[2];      // [0] good (or composite) value, [1] faulty (or trial) value
  int8_t jmarks;         // walk and frontier marks
  int8_t modin_mark;     // marks of the modification queue
  int8_t relation;       // how good and faulty value relate (sequential search)
  int8_t po_mark;        // ATG_PO_MARK when the first output net is a primary output
  int8_t assigned;       // set by the line justification
  int8_t scan_mark;      // 3 for a scan flip-flop of the scan list, else 0
  int32_t mark;          // queued / observation-point mark of the drivability propagation
  int32_t set_depth[2];  // decision depth at which values[0] / values[1] were set
  int16_t ctrl_class;    // 1 AND/WIRED_AND, 4 NAND, 2 OR/WIRED_OR, 8 NOR, else 0
  int16_t no_fanin;
  int32_t no_fanout;     // 32 bits: a clock or reset net has far more than 32767 readers
  int16_t no_outputs;
  uint8_t ff_drive_mark; // state elements: 255 before each fault, 2 once driven
  int32_t* fanin;        // per input: the gate driving the input's net (0: none)
  int32_t* fanout;       // readers in ascending gate order, per reader in input order
  int32_t* in_nets;      // per input: its net
  int32_t* out_nets;     // the output nets in pin order
  int32_t cc0, cc1;              // controllabilities of the first output net
  int32_t cc0_order, cc1_order;  // ordering keys of the justification frontier
  int32_t fcost0, fcost1;        // faulty-circuit costs of 0 / 1 for the current fault
  int32_t drive_d, drive_dbar;   // drivability of D / D-bar for the current fault
};

// One output port of the circuit.
struct atg_out_fan {
  int16_t port;  // port number
  int32_t net;
  int32_t gate;  // the element driving the net, 0 when none
};

// One state element of the model (indexed by the gate's ff_index).
struct flip_flop_rec {
  int32_t gate;              // the state element's gate
  int8_t set_value;          // classification, filled by the sequential search
  int8_t reset_value;
  int32_t set_input;
  int32_t reset_input;
  int32_t clock_input;
  int32_t transitions0;      // vector bookkeeping: transitions to 0 / to 1
  int32_t transitions1;
  int32_t vectors0;          // vectors with value 0 / 1
  int32_t vectors1;
  int32_t distance;          // sequential distance from the outputs
  int8_t last_value;         // output after the previous vector (2 before the first)
  int16_t ff_class;          // set/reset class 0..8 (classify_flip_flops)
  // Clock-request flags of the back-frame justification: 1 / 2 the good /
  // faulty machine needs the clock or enable action in the current frame,
  // 4 / 8 the faulty / good clock stays 0, 0x10 / 0x20 close fan-in 1 / 3.
  int32_t clk_req_flags;
  double clock_time;         // time of the last clock seen under full scan
};

// The model's tables.
extern atg_gate** gate_buf;     // per gate number, the record
extern int no_gate;             // gates including record 0
extern int no_comp;             // elements
extern int nbr_PI, nbr_PO;      // input and output ports
extern int no_net;              // nets
extern int32_t* net_gate_map;   // per net 0..no_net: the gate driving it, 0 none
extern int32_t* input_nets;     // per net 0..no_net: element input pins reading it
extern atg_out_fan* out_fans;   // nbr_PO records, in port order
extern int32_t* PI_pin_map;     // per input gate g: at g - no_comp its port number
extern int max_no_fanin;        // the largest input count of any element
extern int32_t* matrix_pdcf;    // max_no_fanin x (max_no_fanin + 1) cells
extern int size_pdcf;           // max_no_fanin + 1
extern int ff_count;            // state elements with every input driven
extern flip_flop_rec* flip_flop_array;  // ff_count records (made by the entry)

// Supply nets of the model (the first supply1 / supply0 net; 0 none).
extern int VCC_net_num, GND_net_num;

// Flip-flop state store: ff_count x (MAX_BACK_FRAMES + 1) bytes (row r =
// frame r) and the state being formed. Byte bits: 0..2 good value 0/1/X,
// 3..5 faulty value 0/1/X, 6 relation is 1, 7 always 0.
extern uint8_t* state_value;
extern uint8_t* state_temp;

// D-calculus tables (indices above).
extern const int8_t D_TRANSLATE[7];
extern const int8_t DN_TRANSLATE[7];
extern const int32_t D_AND[5][5];
extern const int32_t D_OR[5][5];
extern const int32_t D_EXOR[5][5];
// Wired net: [accumulated][next driver] over 0..8; accumulation starts at 8;
// 5 is a conflict between two drivers.
extern const int32_t W_AND[9][9];

// Builds the whole model from the loaded circuit; called once by the entry
// after the circuit is loaded and before the testability numbers are read.
// An element with more than ATG_MAX_FANIN inputs ends the run (ABORT 714).
void gen_gate_structure_from_vozo();

// Second half of the build (fan-out lists, output marks, state-element
// numbers, undriven inputs); called only by gen_gate_structure_from_vozo.
void complete_gate_structure();

// 1 when a cell of the chain holds n, else 0.
int is_num_in_num_list(int n, const num_descr* chain);

// 1 when gate g is in GND_gate_num_list / VCC_gate_num_list / either.
int is_supply0_gate_num(int g);
int is_supply1_gate_num(int g);
int is_supply_gate_num(int g);

// Copies CC0 and CC1 of every gate's first output net from `tapnums` into
// cc0/cc0_order and cc1/cc1_order; called after the numbers file is read.
void load_scoap_numbers();

// Allocates state_value and state_temp (both null when the store is empty).
// A store of more than INT32_MAX bytes ends the program with status 92.
void alloc_state_info();

// Encodes the present values of every state element into state_temp.
void store_state_temp();

// Copies state_temp into row back_frames of state_value; with loop
// processing on and try_present_state 0 also records the feedback values.
void store_state();

// 1 when state_temp equals one of the rows 0 .. back_frames-1 in the low six
// bits of every byte; 0 when back_frames is 0.
int compare_states();
