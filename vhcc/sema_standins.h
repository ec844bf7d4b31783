// Stand-ins for routines of the semantic analysis that the interface and
// design-unit actions call and that are built later: the port routines
// (element identifiers of vector ports, modes, pin directions, pin
// numbers), the end-label check and the pin-number and register attributes.
// Final names and signatures; the port routines already behave as the
// grammar needs them, the others do nothing yet.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// The element identifiers name(i) of every port along the chain from `first`
// for i from left to right (either direction), declared in currentscope
// with the port's class and element type, port mode from `mode_token`;
// linked through `next` and returned as a list in that order. No pin
// numbers.
slisp_object* expand_vector_list(id_record* first, int left, int right, int mode_token);

// Port mode from the mode token (buffer/out 1, in 0, inout 2) along the
// chain; another token changes nothing. The two names are one operation.
void declare_pin_vector(id_record* first, int mode_token);
void build_mode(id_record* first, int mode_token);

// Port mode and pin direction (buffer/out 1, in 2, inout 3) along the chain;
// another token is compiler error 2 and changes nothing.
void set_pin_direction(id_record* first, int mode_token);

// A new pin number (inc_pin_number) under pkey_pin_nums for every identifier
// along the chain.
void declare_pin_list(id_record* first);

// End-label check of a design unit or subprogram (warnings 19 and 20): does
// nothing yet.
void check_labels(id_record* id, yystype_record* end_label, const char* what, int line);

// Pin-number and register attributes: do nothing yet.
void re_assign_pin_numbers(slisp_object* designators, slisp_object* values);
void declare_registers(slisp_object* designators);
void declare_other_vars_as_registers(int actual);
void declare_all_vars_as_registers();

}  // namespace vh
