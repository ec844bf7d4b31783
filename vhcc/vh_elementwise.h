// Element-wise expressions and concatenation: element i of a vector
// expression (i from 1, the leftmost element in written order, to the
// width), the width of a vector type, and concatenations a & b as
// parenthesised element lists (lparen_tok e1 e2 ...).
//
// Bit reads of variables are (z_extract V k k); elements of signals and
// ports are their element identifiers' process-local copies, marked read.
// Element i of a named aggregate (rparen_tok association ...) stands for
// index current_left + (i - 1) (current_left < current_right) or
// current_left - (i - 1).
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// The one-bit expression for element i, or NULL (constants, non-bitwise
// operators, predefined calls); a user function call is returned whole.
// Changes the expression in place: pass a copy. Operator chains of any
// length take no machine stack.
slisp_object* replace_expression(slisp_object* expression, int i);
// The same for an expression headed by a token.
slisp_object* replace_simple_expression(slisp_object* expression, int i);
// Element i of a vector variable ((z_extract V k k)), signal or port (its
// element's copy; error 80 for a signal that is no vector).
slisp_object* replace_variable(id_record* id, int i);
// Element i of a signal slice (arrayref S (to|downto low high)).
slisp_object* replace_signal_or_port(slisp_object* slice, int i);
// Element i of a named aggregate: the positional part first, then the
// first association whose choices cover the index (others matches any).
slisp_object* replace_aggregate(slisp_object* associations, int i);

// The one-bit elements of a concatenation operand in written order, or
// NULL (a vector wider than the dialect's 8192 elements gives NULL).
slisp_object* convert_to_sequence(slisp_object* operand);

// The node for left & right: a parenthesised element list in written order
// (the left operand's own list, extended, when it already is one).
slisp_object* concat(yystype_record* left, yystype_record* right);

// The number of elements of a vector type: for a memory type the width of
// its word type, else |right - left| + 1 of the first index range; the
// maximum int when the type has no index range or a bound is open
// (2147483647) or the count exceeds an int.
int vector_width(type_record* type);

}  // namespace vh
