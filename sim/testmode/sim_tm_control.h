// Virtual test-mode logic: the test-mode controls ("TM 0"/"TM 1" lines,
// SINGLE pins and coded TM GROUPs) and the observation nets (TPO, and
// SCN_OUT under scan) of the scan file, added to the loaded model as
// ordinary gates, nets and ports when the test-mode option -st is on.
//
// The scan file reader fills `tm_control_struct` (sim/kernel/sim_scan_descr.h)
// with the entries and groups and `pscan_struct.scan_out_nets` with the
// observation nets. The build adds the pin records below, checks the data,
// grows the model arrays once, adds per pin an input port with a buffer and
// an inverter, an XOR tree (or one buffer) whose root is a new output port,
// an AND and a NAND decoder gate per code of each used group, and one OR
// (TM 1) or AND (TM 0) gate spliced into each controlled net; then it
// rebuilds the port vectors and writes `<outmodel>.tme`, naming every added
// port and gate (Verilog or VHDL comment form).
//
// Fields of `tm_control_struct` this module keeps: `tm_flags[0]` the pin
// count, `tm_flags[1]` the group count, `tm_counter` the decoder count
// (all three printed by the statistics report), `word` the flags below.
#pragma once

#include <cstdint>
#include <cstdio>

// One virtual test pin.
struct tm_pin {
  tm_pin* next;
  char* name;       // own copy (allocator memory), compared ignoring case
  int32_t pin_net;  // the input net named like the pin
  int32_t buf_net;  // output of the pin's buffer
  int32_t inv_net;  // output of the pin's inverter
};

// Bits of `tm_control_struct.word`.
inline constexpr uint64_t TM_PINS_IN_CIRCUIT = 1;  // every test pin already is an input port
inline constexpr uint64_t TM_BUILT = 2;            // the virtual logic has been added

// Validates the scan file's test-mode and observation data and adds the
// virtual logic once; call right after the scan file was read and before
// dead ends, delay files and the print order. Does nothing without -st,
// without entries and observation nets, or when already built. Invalid data
// ends the run (messages 22100-22144).
void sim_tm_control_build();

// The first test pin / test group whose name equals `name` ignoring case,
// or null.
tm_pin* sim_lookup_tm_pin(const char* name);
struct tm_group;
tm_group* sim_lookup_tm_group(const char* name);

// With -st on: schedules L (passive 0) on every test pin's net and records
// it as the net's stimulus state.
void sim_init_tm_pin_values();

// One element as a gate line of the updates file, VHDL or Verilog form;
// nothing for an element number out of range or an element without pins.
void sim_print_el_vhdl(std::FILE* stream, int el);
void sim_print_el_ver(std::FILE* stream, int el);
