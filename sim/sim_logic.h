// The 23 logic states of the simulators and the constant tables through
// which the kernel combines them.
//
// A state is a logic value together with a drive strength, or a range of
// such values. The strength scale has six points, from strong 0 to strong 1:
// A0 (active 0), P0 (passive 0), F0 (floating 0), F1, P1, A1. States 0..20
// are exactly the 21 closed intervals of that scale; 21 is U (never
// initialised) and 22 is C (conflict). Every table here is indexed directly
// by state codes; a two-dimensional table T[a][b] is stored row by row
// (entry a x 23 + b). The tables are built from their defining rules at
// compile time (sim_logic.cpp), so their contents are constants.
#pragma once

#include <array>
#include <cstdint>

// State codes. The letter of each state is in logic_state_chr, its name in
// logic_state_str.
enum logic_state : uint8_t {
  LS_A0 = 0,    // 0
  LS_A1 = 1,    // 1
  LS_AX = 2,    // X   A0..A1
  LS_P0 = 3,    // L
  LS_P1 = 4,    // H
  LS_PX = 5,    // W   P0..P1
  LS_F0 = 6,    // V
  LS_F1 = 7,    // A
  LS_FX = 8,    // Z   F0..F1
  LS_AP0 = 9,   // N   A0..P0
  LS_AP1 = 10,  // P   P1..A1
  LS_PF0 = 11,  // Q   P0..F0
  LS_PF1 = 12,  // J   F1..P1
  LS_AF0 = 13,  // G   A0..F0
  LS_AF1 = 14,  // K   F1..A1
  LS_PFX = 15,  // R   F0..P1
  LS_FPX = 16,  // F   P0..F1
  LS_AFX = 17,  // T   F0..A1
  LS_FAX = 18,  // B   A0..F1
  LS_APX = 19,  // D   P0..A1
  LS_PAX = 20,  // E   A0..P1
  LS_U = 21,    // U   never initialised
  LS_C = 22,    // C   conflict
};

// Number of states; also the "no value" mark of value buffers and channels.
inline constexpr int LOGIC_STATE_COUNT = 23;
inline constexpr uint8_t LOGIC_STATE_NONE = 23;

// Strength classes (STRENGTH table).
enum logic_strength_class : int {
  LS_STRENGTH_ACTIVE = 0,
  LS_STRENGTH_PASSIVE = 1,
  LS_STRENGTH_FLOATING = 2,
  LS_STRENGTH_UNKNOWN_ACTIVE = 3,
  LS_STRENGTH_UNKNOWN_PASSIVE = 4,
};

// Delay kinds (DELAY_TABLE), the index into an element's four delays.
enum logic_delay_kind : int { LS_DELAY_FALL = 0, LS_DELAY_RISE = 1, LS_DELAY_TURN_OFF = 2, LS_DELAY_MIN = 3 };

using logic_row = std::array<uint8_t, LOGIC_STATE_COUNT>;
using logic_table = std::array<logic_row, LOGIC_STATE_COUNT>;
using logic_int_row = std::array<int, LOGIC_STATE_COUNT>;
using logic_int_table = std::array<logic_int_row, LOGIC_STATE_COUNT>;
using logic_strength_table = std::array<logic_row, 9>;  // by drive strength code 0..8

// ---- Text forms, indexed by state code ----

// The state letters "01XLHWVAZNPQJGKRFTBDEUC" (used to read and print values).
extern const char logic_state_chr[LOGIC_STATE_COUNT + 1];
// The state names A0, A1, AX, P0, ... U, C (reports and debug prints).
extern const char* const logic_state_str[LOGIC_STATE_COUNT];

// The value of a state letter among the first 21, -1 otherwise.
int convl(int ch);
// The value of a state word ("0", "1", "X", "Z" by first character, the
// state names, "SA0", "SA1", then the first 21 letters); -1 when none.
int sim_get_value(const char* word);

// The level of each state as a letter, "01X01X01X010101XXXXXXXX".
extern const char logic_level_chr[LOGIC_STATE_COUNT + 1];
// The strength-class names "active", "passive", "floating",
// "unknown_active", "unknown_passive", indexed by strength class.
extern const char* const logic_strength_str[5];

// ---- Gate tables: the result is the active state 0, 1 or X ----

extern const logic_table AND_TABLE;  // level of AND of the two levels
extern const logic_table OR_TABLE;   // level of OR
extern const logic_table XOR_TABLE;  // level of XOR (any X gives X)
extern const logic_row INV_TABLE;    // level of NOT
extern const logic_row ACTIVE;       // the level of a state (0, 1 or 2)
extern const logic_row FLOAT;        // the level at floating strength (F0, F1, FX)

// The mirrored state: value inverted, strengths kept (L <-> H, N <-> P ...).
extern const logic_row INVSTRG_TABLE;
// The smallest interval covering both states (U with U gives U, C with C
// gives C, any other pair with U or C gives X).
extern const logic_table STRG_RANGE;

// ---- Wired-net resolution of two driver states ----

extern const logic_table WIRED_BUS_TABLE;
extern const logic_table WIRED_REG_TABLE;   // charge-storing net: Z is neutral
extern const logic_table WIRED_AND_TABLE;
extern const logic_table WIRED_OR_TABLE;
extern const logic_table WIRED_F0_TABLE;    // floating results read F0
extern const logic_table WIRED_F1_TABLE;    // ... F1
extern const logic_table WIRED_TRI0_TABLE;  // ... P0
extern const logic_table WIRED_TRI1_TABLE;  // ... P1

// ---- Switches and drive strengths ----

// The state after a resistive switch (active points become passive).
extern const logic_row RMOS_TABLE;
// The X state at the strongest strength of the state (X, W or Z).
extern const logic_row WEAK_CMOS_X_TABLE;
// [drive strength code][state]: the driven output state. The code is
// s0 + 3 x s1, each 0 strong, 1 pull, 2 high impedance.
extern const logic_strength_table STRGCD;       // drives the level of the state
extern const logic_strength_table INV_STRGCD;   // drives the inverted level
extern const logic_strength_table BUFF_STRGCD;  // keeps floating ends (BUFF, INVF)
// [type - AND_GATE][drive strength code][input 1][input 2]: the output of
// a two-input AND, NAND, OR or NOR gate, the gate table and the drive in
// one look-up (STRGCD or INV_STRGCD of AND_TABLE or OR_TABLE). Rows of 32
// entries (those past the last state unused), so that a row is found by a
// shift.
using two_input_gate_table =
    std::array<std::array<std::array<std::array<uint8_t, 32>, LOGIC_STATE_COUNT>, 9>, 4>;
extern const two_input_gate_table TWO_INPUT_GATE_TABLE;
// The strength class of each state (logic_strength_class).
extern const logic_int_row STRENGTH;

// ---- Delays ----

// The delay kind for a new output state (logic_delay_kind).
extern const logic_int_row DELAY_TABLE;
// The path class of a state: 0, 1, 2 (x) or 3 (z).
extern const logic_int_row PP_DELAY_STATE_TABLE;
// [new class][old class]: the index of the transition in the twelve path
// delays 01, 10, 0z, z1, 1z, z0, 0x, x1, 1x, x0, xz, zx; 12 when equal.
extern const std::array<std::array<int, 4>, 4> PP_DELAY_TABLE12;

// ---- Storage elements ----

// [old clock level][new clock level], levels 0, 1, 2 (X), 3 (no previous
// clock): 0 no change, 4 0->1, 1 0->X, 7 1->0, 5 1->X, 6 X->0, 2 X->1, 3
// whenever either level is 3.
extern const std::array<std::array<int, 4>, 4> CLK_EVENT_TABLE;
// [SET state][CLR state] (both active low): 1 neither active, 2 clear,
// 3 set, 4 both, 7 CLR at X, 8 SET at X, 5 any other pair with an X.
extern const logic_int_table SETRESET_TABLE;

// ---- Faults: [good state][faulty state] ----

extern const logic_int_table FAULT_TABLE_ACC;   // 1 when the states differ
extern const logic_int_table FAULT_TABLE_FAST;  // 1 unless faulty lies within good
extern const logic_int_table FAULT_TABLE_SUPX;  // as FAST, but X faulty values never count
// The working copy of one of the three above (accurate until the
// fault-simulation mode chooses another).
extern logic_int_table FAULT_TABLE;
// Detection at a strobe: 0 not detected, 1 detected, 2 possibly detected.
// DETECT_TABLE for a tester that cannot see Z, Z_DETECT_TABLE for one that can.
extern const logic_int_table DETECT_TABLE;
extern const logic_int_table Z_DETECT_TABLE;
