// Operand, port and label checks: small questions the grammar actions and
// the rewriting routines ask of the tree objects they hold. None changes
// the tree; a NULL argument answers 0 (or reports nothing).
//
// Expression nodes are lists whose car is an operator token or a function
// identifier. The operation predicates look through parenthesis nodes
// (XLPAREN e ...), continuing with e, and through C-or-BIF nodes
// (XC_or_BIF first second), continuing with the form use_bif() selects.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// 1 when the identifier is one of the predefined constants l, r, s, U or C
// (their handles), else 0.
int is_predefined_constid(const id_record* id);

// 1 when e is an arithmetic operation (mod / - + * & and the shifts and
// rotates, slash), a logical one (and nand not or nor xor) or a relational
// one (= >= > <= < /=); else 0.
int check_arithmetic(slisp_object* e);
int check_logical(slisp_object* e);
int check_relational(slisp_object* e);

// 1 when e is a call of the predefined z_extract function (a bit read of an
// array variable).
int check_extract(slisp_object* e);
// 1 when e is a parenthesis node of two or more elements whose first is a
// constant, an identifier or a z_extract call.
int is_aggregate(slisp_object* e);
// 1 when e is (arrayref S (to|downto low high)) with S a signal or port.
int check_signal_slice(slisp_object* e);
// 1 when e (after the first form of each C-or-BIF node) is a variable of an
// array type.
int check_vector_variable(slisp_object* e);
// 1 when e is a signal or port of an array type, or a C-or-BIF node whose
// first form (stepping through nested ones) is a variable of an array type.
int check_vector_signal(slisp_object* e);
// 1 when the value's vtype is a port type (class 22) and its head is an
// identifier itself rather than a list.
int is_scalar_port(const yystype_record* value);

// 1 when x is an identifier of an array type based on bit_vector or
// logic_vector.
int check_logic_or_bit_vector(slisp_object* x);
// 1 when x is an identifier whose type is named exactly "logic_state" or
// "bit", or is an MVL enumeration.
int check_logic_state_or_bit(slisp_object* x);

// 1 when the index ranges l1..r1 and l2..r2 (either direction) share an
// index, except when they are equal or the first lies strictly inside the
// second (0 then).
int check_overlap(int l1, int r1, int l2, int r2);

// Port-mode checks on the port or signal an operand names (itself, the
// signal a process-local copy stands for, or the array of a slice):
// warning 16 when an input port is written, warning 17 when an output port
// is read, error 112 when a port passed to inc or dec is not inout.
void check_input_port(slisp_object* target);
void check_output_port(slisp_object* expression);
void check_inout_port(slisp_object* argument);

// End-label check of a design unit or subprogram: warning 19 when the end
// label differs from the begin name (letter case ignored), warning 20 when
// only the end label is given. `line` is the line of the construct's first
// keyword.
void check_labels(id_record* begin, yystype_record* end_label, const char* what, int line);

}  // namespace vh
