// Names of primitives and their pins as the user sees and types them, and
// the special net names of compiled circuits.
//
// Primitive names follow the style of the loaded circuit: VHDL-style
// (AND_GATE) when kyp_env.vhdl_names is set, Verilog-style (and) otherwise.
// Codes 4097 + i name the user-defined primitives of the circuit's primitive
// library, which these functions load on first need (xpt_udp_load).
//
// Computed names (positional and address pins, "PIN_%d", "BEH_%d") live in
// one static buffer that the next computed name overwrites: copy a name you
// keep. Not reentrant.
#pragma once

#include <cstdint>
#include <cstdio>

// The name of a primitive type code, or "Unknown Gate Type".
const char* xpt_comp_type_name(int code);

// The type code of a typed primitive name, or -1 (also for null). VHDL-style
// circuits compare ignoring case: VHDL names, then Verilog names, then the
// user-defined primitives. Verilog circuits compare Verilog names exactly,
// then the user-defined primitives exactly, then ignoring case the names of
// DLATCH, DFF1, RAM, MPRAM, CRAM, CMPRAM and DEL.
int xpt_name_to_comp_type(const char* name);

// 1 when the code is 4097 + i with i below the primitive count of the
// circuit's primitive library, else 0.
int xpt_gate_type_is_valid_udp(int code);

// The name of pin `pin` (from 1, outputs first) of a primitive type:
// positional pins Z, A .. Y, AA .. ZZ, PIN_<n>; memory address pins A0, A1 ..
// after the named ones; pins of user-defined primitives from the library;
// "BEH_<pin-6>" for behaviour-model codes; "PIN_NAME_UNKNOWN" otherwise.
const char* xpt_name_of_pin(int code, int pin);

// The pin number of a typed pin name: a number (leading digits) within
// 1..pin_count, or the first pin whose name matches the name as a wildcard
// pattern with case ignored. A null name continues the previous wildcard
// search after the pin it returned. 0 when none.
uint16_t xpt_pin_of_name(int code, int pin_count, const char* name);

// Prints one description line of a built-in primitive (name, parameter
// list, pins); nothing for a null stream or an invalid code.
void xpt_print_primitive(FILE* stream, int code);

// Prints the primitive listing of the command "info primitives" for the
// circuit's naming style; nothing for a null stream.
void xpt_primitives_info(FILE* stream);

// Special net names: "UNUSED" (or a name ending in it), ignoring case.
int xpt_netname_is_UNUSED(const char* name);
// "KYP_SUPPLY0" (or a longer name ending in it), case counts.
int xpt_netname_is_KYP_SUPPLY0(const char* name);
// "KYP_SUPPLY1" (or a longer name ending in it), case counts.
int xpt_netname_is_KYP_SUPPLY1(const char* name);
// Either of the two supply names.
int xpt_netname_is_KYP_SUPPLY(const char* name);
// A timing-check notifier: the name, or the text after its last ".", begins
// with "notif" ignoring case.
int xpt_netname_is_notifier(const char* name);

// One cell of a supply-net list, newest first.
struct xpt_supply_net {
  xpt_supply_net* next;
  int32_t net;
};

// The supply-0 and supply-1 nets of the loaded circuit (they only grow).
extern xpt_supply_net* xpt_supply0_nets_ptr;
extern xpt_supply_net* xpt_supply1_nets_ptr;

// Net types of supply nets as the circuit reader passes them.
constexpr int XPT_NET_SUPPLY0 = 8;
constexpr int XPT_NET_SUPPLY1 = 9;

// Puts the net at the head of the supply-0 list (type 8) or the supply-1
// list (type 9); other types change nothing. Returns the net number.
int xpt_add_supply_net(int net, int type);
