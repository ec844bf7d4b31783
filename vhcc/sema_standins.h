// Stand-ins for routines of the semantic analysis that the grammar actions
// call and that are built later: the pin-number and register attributes
// (doing nothing) and edge/encode/shift/rotate calls (empty). Final names and
// signatures.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// Pin-number and register attributes: do nothing yet.
void re_assign_pin_numbers(slisp_object* designators, slisp_object* values);
void declare_registers(slisp_object* designators);
void declare_other_vars_as_registers(int actual);
void declare_all_vars_as_registers();

// Marks a process identifier (the value's) as a process: its `mark` 'P'.
void add_process_property(yystype_record* label, yystype_record* process);

// Calls of the predefined edge, encode/bit2int, shift and rotate functions:
// empty results (list NULL, status 0) until those rewritings are built.
void up_edge_or_down_edge(id_record* function, yystype_record* result, yystype_record* arguments);
void bit2int_or_encode(id_record* function, yystype_record* result, yystype_record* arguments);
void shift_func(yystype_record* result, yystype_record* arguments);
void rotate_func(yystype_record* result, yystype_record* arguments);


// Conversion and increment procedures inside statements: no rewritten
// statements yet (NULL).
slisp_object* int2vlb_or_int2vec(slisp_object* arguments);
slisp_object* int2bit_or_decode(slisp_object* arguments);
slisp_object* inc_or_dec(id_record* procedure, slisp_object* arguments);

}  // namespace vh
