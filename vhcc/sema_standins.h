// Stand-ins for routines of the semantic analysis that the grammar actions
// call and that are built later: the pin-number and register attributes
// (doing nothing), shift/rotate calls (empty) and inc/dec calls (NULL). Final names and
// signatures.
#pragma once

#include "vhcc/vh_convert.h"
#include "vhcc/vh_tree.h"

namespace vh {

// Pin-number and register attributes: do nothing yet.
void re_assign_pin_numbers(slisp_object* designators, slisp_object* values);
void declare_registers(slisp_object* designators);
void declare_other_vars_as_registers(int actual);
void declare_all_vars_as_registers();

// Marks a process identifier (the value's) as a process: its `mark` 'P'.
void add_process_property(yystype_record* label, yystype_record* process);

// Calls of the predefined shift and rotate functions: empty results (list
// NULL, status 0) until those rewritings are built.
void shift_func(yystype_record* result, yystype_record* arguments);
void rotate_func(yystype_record* result, yystype_record* arguments);


// Increment and decrement calls: not validated yet (NULL).
slisp_object* inc_or_dec(id_record* procedure, slisp_object* arguments);

}  // namespace vh
