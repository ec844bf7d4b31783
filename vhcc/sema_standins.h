// Stand-ins for routines of the semantic analysis that the grammar actions
// call and that are built later: the pin-number and register attributes
// (doing nothing). Final names and signatures.
#pragma once

#include "vhcc/vh_convert.h"
#include "vhcc/vh_shift.h"
#include "vhcc/vh_tree.h"

namespace vh {

// Pin-number and register attributes: do nothing yet.
void re_assign_pin_numbers(slisp_object* designators, slisp_object* values);
void declare_registers(slisp_object* designators);
void declare_other_vars_as_registers(int actual);
void declare_all_vars_as_registers();

// Marks a process identifier (the value's) as a process: its `mark` 'P'.
void add_process_property(yystype_record* label, yystype_record* process);


}  // namespace vh
