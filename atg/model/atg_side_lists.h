// Start-up side lists of the test generator: built once after the gate
// model exists, read (and their counters updated) by the later stages,
// never rebuilt.
//
//   bidir_struct_list_bidis  bidirectional ports (input side "..___I",
//                            output side, the wired bus between them)
//   wire_bus_list            internal buses: wired elements with two or
//                            more tri-state drivers, newest first, each with
//                            its drivers, their enables' off values and the
//                            classes of the enables' sources
//   clock_input_list         inputs that a timeplate pulses, newest first
//   tri_state_POs            outputs driven by a tri-state primitive
//   PO_transition_count_list one transition counter per output
#pragma once

#include <cstdint>

#include "atg/atg_pools.h"

// One accepted bidirectional port.
struct bidir_port_rec {
  int32_t input_gate;   // the input side's pseudo gate
  int32_t input_net;
  int32_t output_gate;  // the gate driving the matching output
  int32_t output_net;
  int32_t feed_net;     // the net by which the input reaches the bus
  int32_t bus_gate;     // the wired gate the input drives
  int32_t bus_net;
  bidir_port_rec* next;
};

// Source classes of an enable.
inline constexpr uint8_t ATG_SRC_INPUT = 1;      // a primary input
inline constexpr uint8_t ATG_SRC_SCANNED = 2;    // a scanned state element
inline constexpr uint8_t ATG_SRC_UNSCANNED = 4;  // a state element that is not scanned

// Off values of a bus driver besides 0 and 1.
inline constexpr uint8_t ATG_OFF_UNDRIVEN_DEL = 42;  // input through delays from an undriven net
inline constexpr uint8_t ATG_OFF_NONE = 255;         // no driving element or another type

// One tri-state input of an internal bus.
struct wire_driver {
  int32_t input_net;    // the bus input net
  int32_t control_net;  // the enable of the driving primitive
  uint8_t off_value;    // enable value at which the driver is off
  uint8_t classes;      // ATG_SRC_* of the enable's sources
  double_link* sources; // source gates (gate field)
  wire_driver* next;
};

// One clock input implied by the timeplates.
struct clock_input_rec {
  int32_t gate;
  int32_t position;  // among the inputs not tied to a supply, from 1
  char first;        // '1' then '0': returns to zero; '0' then '1': returns to one
  char second;
  clock_input_rec* next;
};

// One output driven by a tri-state primitive.
struct tri_state_po_rec {
  int32_t net;
  int32_t run;    // consecutive vectors at high impedance
  int32_t total;  // vectors at high impedance
  tri_state_po_rec* next;
};

// Transition counters of one output.
struct po_transition_rec {
  int32_t net;
  int32_t to0;
  int32_t to1;
  int32_t vectors1;
  int32_t vectors0;
  int16_t last;  // 2 (X) at start: the first vector counts no transition
  po_transition_rec* next;
};

extern bidir_port_rec* bidir_struct_list_bidis;
extern int bidir_struct_no_bidis;
extern wire_link* wire_bus_list;
extern wire_link* check_wire_bus_list;  // the list the conflict checks use (empty when off)
extern clock_input_rec* clock_input_list;
extern int implicit_clock_flag;
extern int timeplate_forces_clock;
extern tri_state_po_rec* tri_state_POs;
extern po_transition_rec* PO_transition_count_list;

// Finds the bidirectional ports (warnings 717, 718, 719 for ports named as
// bidirectional without the structure). After the gate model is built.
void find_bids();

// Finds the internal buses with their drivers and enable sources. After
// the gate model is built and the scan marks are set.
void find_wire_bus_list();

// Lists the inputs whose timeplate track pulses them (rz, r1 and the forced
// kinds). After the start-up command files.
void extract_timepl_info();

// Lists the outputs driven by a tri-state primitive.
void create_tri_state_list();

// Makes one transition counter per output.
void make_PO_transition_count_list();
