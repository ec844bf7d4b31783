// Pin and register attributes, process marks and the unused-identifier
// warnings of a finished procedure-or-function scope.
//
// The PIN_NO attribute renumbers a port's pins (pkey_pin_nums, element by
// element in index order of the declared direction); the MAPPING attribute
// files a process's variables as registers ((x) type) under pkey_registers
// or pkey_pseudo_registers of the pof scope's owner.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// PIN_NO: designators' first identifier gets the pin numbers of values
// (XLPAREN c ...). A vector port's list must have one value per element:
// otherwise the line "Error in re_assign_pin_numbers" and error 154.
void re_assign_pin_numbers(slisp_object* designators, slisp_object* values);
// The pin number of element name(index).
void assign_pin_number(const char* name, int index, slisp_object* constant);
// Files the designated bit/logic objects and vectors as registers.
void declare_registers(slisp_object* designators);
// Files every qualifying variable of the owner's pkey_var list.
void declare_all_vars_as_registers();
// Files the variables not yet registers: actual 1 as registers, 0 as pseudo
// registers.
void declare_other_vars_as_registers(int actual);
// Marks the process identifier ('P') and links it to its label.
void add_process_property(yystype_record* label, yystype_record* process);
// Warns about identifiers of the current pof scope that were never used.
void check_for_warnings();
// The pre-order walk of check_for_warnings.
void check_id_for_warnings(id_record* node);

}  // namespace vh
