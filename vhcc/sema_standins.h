// Stand-ins for routines of the semantic analysis that the grammar actions
// call and that are built later: the pin-number and register attributes.
// Final names and signatures; they do nothing yet.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// Pin-number and register attributes: do nothing yet.
void re_assign_pin_numbers(slisp_object* designators, slisp_object* values);
void declare_registers(slisp_object* designators);
void declare_other_vars_as_registers(int actual);
void declare_all_vars_as_registers();

}  // namespace vh
