// The model query interface: every subsystem reads the circuit model
// through these functions instead of touching its records. They validate
// element and net numbers (an invalid number never fails: each function
// returns the default stated for it), apply the supply-net and frozen-pin
// rules when a value is read, classify elements by primitive type and give
// printable names.
//
// The value of net N is 1 when the net is tied to supply 1, 0 when tied to
// supply 0, otherwise its current logic state; 2 (X) for an invalid N. The
// active form of a value is its level 0, 1 or 2 (ACTIVE). Names are the
// symbol table's own strings ("(null)" when missing); functions that format
// or escape a name return a static buffer that their next call overwrites.
#pragma once

#include <cstdint>

#include "sim/sim_fault.h"

struct sim_el;
struct sim_net;
struct xpt_nam_inst;
struct num_descr;

// ---- Element and net access ----

sim_el* sim_get_valid_el_ptr(int el);    // null when out of range
sim_net* sim_get_valid_net_ptr(int net); // null when out of range
const char* sim_get_el_name(int el);     // "(null)" when invalid or unnamed
const char* sim_get_net_name(int net);
// The name for printing: unchanged for VHDL circuits, else escaped.
const char* sim_get_esc_el_name(int el);
const char* sim_get_esc_net_name(int net);
const char* sim_make_escaped_name(const char* name);
int sim_get_el_primitive_type(int el);        // 0 when invalid
int sim_get_el_out_net_num(int el);           // 0 when invalid or without pins
int sim_get_el_pin_net_num(int el, int pin);  // 0 when invalid
// The first driver's element: -1 for an invalid net or a missing list,
// 0 when the net has no driver.
int sim_get_net_driver_el_num(int net);
// The element of the first connection entry; -1 when invalid or no list.
int sim_get_net_target_el_num(int net);
// The spare 16-bit field of the element's symbol (-1 until set); 0 when
// invalid or unnamed. The put has no effect then.
int sim_get_el_kb_num(int el);
void sim_put_el_kb_num(int el, int value);
// 1 when the element is in the instance's list of elements.
int sim_is_el_num_in_cinst(int el, const xpt_nam_inst* inst);

// ---- Values ----

int sim_get_net_state(int net);
int sim_get_net_active_state(int net);
int sim_get_el_out_state(int el);         // 2 when invalid or without pins
int sim_get_el_out_active_state(int el);
// The value on pin P; a frozen input pin (P > 1) reads its own value.
int sim_get_el_pin_state(int el, int pin);
int sim_get_el_pin_active_state(int el, int pin);
// The value of the wired element the net alone feeds, else the net's own.
int sim_get_net_wired_state(int net);
// The element's output value in the machine of fault F.
int sim_get_el_out_fault_state(int el, fault_id f);
// The value qualified by the element's drive strengths (STRGCD); tri-state
// primitives give Z when not enabled; other types give the value unchanged.
int sim_assign_el_strength(int el, int value, int enabled);

// ---- Predicates (1 or 0; 0 for an invalid number) ----

int sim_el_has_state(int el);
int sim_el_can_scan_in(int el);
int sim_el_inverts(int el, int pin);
int sim_el_has_one_active_strg(int el);
int sim_el_has_two_active_strg(int el);
int sim_el_has_an_inactive_strg(int el);
// 1 when some fanout element is a wired primitive; its output net is stored
// through `out_net` (nothing is stored for 0).
int sim_net_drives_wired_gate(int net, int* out_net);
int sim_net_drives_logic_gate(int net);

// ---- Names and name maps ----

// "%s%c%-3s": element name, '.', the pin's name; static buffer.
const char* sim_make_el_pin_name(int el, int pin);
// The name shown to the tester from the model's "name_map" file, or the
// name unchanged.
const char* sim_get_name_map_name(const char* name);
const char* sim_get_name_map_net_name(int net);
const char* sim_get_name_map_el_name(int el);

// ---- Bidirectional ports and conflicts ----

// The input-side net (name + "___I") of a split bidirectional output net;
// the net itself otherwise.
int sim_get_bid_input_net_num(int net);
// The output-side net of a split bidirectional input net; the net itself
// otherwise.
int sim_get_bid_output_net_num(int net);
// Nets in the conflict state C; *bidir_count gets how many of them are
// output sides of split bidirectional ports. With `bidir_only` both are 0
// unless a net of ALLBIDIRVEC is in conflict.
int sim_count_conflict_nets(int* bidir_count, int bidir_only);

// ---- Isolation ----

void sim_isolate_elements(const num_descr* list);
void sim_unisolate_elements(const num_descr* list);
