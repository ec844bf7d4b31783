// The primitive (gate type) table: for every built-in primitive type code its
// names in both naming styles, pin and parameter-word counts, delay count,
// behaviour class flags, parameter lists and pin names. The circuit reader
// checks element records against it, the simulation kernel and the test
// generator consult its class flags, printers and commands take names from
// it. A second, constant table (kyp_prim_desc, through xpt_GetPrimitive)
// gives the netlist back-end tools a smaller description per primitive.
#pragma once

#include <cstdint>

// Primitive type codes of element records. Codes 128..1024 are
// behaviour-model elements; 4097 + i is user-defined primitive i of the
// circuit's primitive library; every other code is invalid.
enum kyp_prim_type : int {
  AND_GATE = 16,
  NAND_GATE = 17,
  OR_GATE = 18,
  NOR_GATE = 19,
  BUF = 22,
  INV = 23,
  XOR_GATE = 24,
  XNOR_GATE = 25,
  TSB = 31,
  TSI = 32,
  WIRED_AND = 33,
  WIRED_OR = 34,
  WIRED_BUS = 35,
  DEL = 36,
  WIRED_REG = 37,
  WIRED_F0 = 38,
  WIRED_F1 = 39,
  WIRED_TRI0 = 40,
  WIRED_TRI1 = 41,
  BUFIF0 = 42,
  BUFIF1 = 43,
  NOTIF0 = 44,
  NOTIF1 = 45,
  NAND_LATCH = 46,
  NOR_LATCH = 47,
  DLATCH = 48,
  DFF1 = 49,
  MEMCELL = 50,
  RAM = 65,
  MPRAM = 66,
  CRAM = 67,
  CMPRAM = 68,
  NMOS = 90,
  PMOS = 91,
  RNMOS = 92,
  RPMOS = 93,
  BUFF = 95,
  INVF = 96,
  CMOS = 98,
  RCMOS = 99,
  PULLUP = 103,
  PULLDOWN = 104,
  X_GATE = 126,
};

inline constexpr int KYP_PRIM_TABLE_SIZE = 128;  // kyp_prim is indexed 0..127
inline constexpr int KYP_BML_FIRST = 128;        // behaviour-model elements
inline constexpr int KYP_BML_LAST = 1024;
inline constexpr int KYP_UDP_FIRST = 4097;       // user-defined primitive 0
inline constexpr int KYP_UDP_LAST = 6144;
inline constexpr int KYP_PRIM_MAX_PINS = 7;      // named pins kept per entry

// One entry of kyp_prim. Texts are constant and live for the process; null
// where a primitive has none.
struct kyp_prim_rec {
  int32_t code;               // the type code (equal to the index)
  int32_t outputs;            // output pins, first in an element's pin list
  int32_t min_inputs;         // minimum input pins
  int32_t vhdl_words;         // parameter words of an element compiled from VHDL
  int32_t verilog_words;      // ... from Verilog with single delay values
  int32_t verilog_mtm_words;  // ... from Verilog with min:typ:max delays
  int32_t delay_count;        // 2 (rise, fall), 3 (and turn-off) or 0
  uint8_t var_inputs;         // may have more inputs than min_inputs
  uint8_t strength_drive;     // output always drives and carries strengths
  uint8_t tristate;           // tri-state driver with an enable pin
  uint8_t wired;              // wired (multi-driver resolution) primitive
  uint8_t switch_gate;        // MOS switch
  uint8_t memory;             // random-access memory
  uint8_t storage;            // latch, flip-flop or memory cell
  uint8_t valid;              // 1 for every built-in primitive
  uint8_t vhdl_listed;        // shown by "info primitives" for VHDL circuits
  uint8_t verilog_listed;     // shown for Verilog circuits
  uint8_t positional_pins;    // pins named by position (Z, A, B ...)
  const char* vhdl_name;      // AND_GATE
  const char* verilog_name;   // and
  const char* vhdl_generics;  // generic names of the VHDL form, or null
  const char* verilog_params; // parameter names of the Verilog form, or null
  const char* pin_names[KYP_PRIM_MAX_PINS];  // pins 1..7, outputs first
};

// The primitive table, indexed by type code; entries of codes that are not
// built-in primitives are all zero (valid 0).
extern kyp_prim_rec kyp_prim[KYP_PRIM_TABLE_SIZE];

// Fills kyp_prim once per process (sets kyp_env.prim_table_built); later
// calls return at once. Called by xpt_init_xpt_env.
void xpt_init_kyp_prim();

// The constant description of a primitive for the netlist back-end tools.
struct kyp_prim_desc {
  int16_t code;
  int8_t outputs;
  int8_t inputs;         // the fixed input count
  int8_t optional_pins;  // 0 everywhere: required pins = outputs + inputs - this
  int8_t generic_words;  // parameter words of the VHDL form
  int8_t var_inputs;     // 1 when more inputs are allowed
  const char* name;      // AND, NAND ... (the source writer appends "_GATE" to some)
};

// The kyp_prim_desc record of a code, or null for a code without one
// (MEMCELL, RCMOS, X_GATE and every non-built-in code).
const kyp_prim_desc* xpt_GetPrimitive(int code);

// The record's input and output counts, or -1 for a code without a record.
int xpt_GetKypNbrInputs(int code);
int xpt_getKypNbrOutputs(int code);
