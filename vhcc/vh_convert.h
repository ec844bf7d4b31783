// The dialect's conversions between integers and bit vectors (decode /
// int2bit, int2vec / int2vlb, encode / bit2int) and the edge functions
// up_edge and down_edge: their calls are checked and rewritten into
// statements on compiler temporaries (the first form of a C-or-BIF node;
// NULL leaves only the plain second form the grammar builds).
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// First form of decode(target, value): a block, or NULL (errors 66, 67).
slisp_object* int2bit_or_decode(slisp_object* arguments);
// First form of target := int2vec(value) given (target value): a block, or
// NULL (errors 69, 70).
slisp_object* int2vlb_or_int2vec(slisp_object* arguments);
// The block storing an integer into a vector signal or signal slice
// through a temporary: the leftmost element gets the most significant bit.
slisp_object* replace_signal_decode(slisp_object* target, slisp_object* value);
// The same into a one-bit signal.
slisp_object* replace_simple_signal_decode(slisp_object* target, slisp_object* value);
// Fills the result of encode(A) / bit2int(A): (c_or_bif A A) for a bit or
// a vector variable ending at bit 0, else through a temporary filled in the
// current before-list (error 65 for a count other than one; an argument
// with an open bound is error 65 too). Type integer, bounds 1 and 1.
void bit2int_or_encode(id_record* function, yystype_record* result, yystype_record* arguments);
// Fills the result of int2vec(value) / int2vlb(value) inside an
// expression: the value itself, marked by `id` as an int2vec call, of the
// unconstrained bit-vector type (bounds 0 and the open bound); the
// assignment that receives it does the conversion. More than one argument
// is error 69 and the call goes on with the first.
void int2vec_function(id_record* function, yystype_record* result, yystype_record* arguments);
// Fills the result of up_edge(s) / down_edge(s): (function s), boolean;
// errors 45/46 outside a model body, 47 for a count other than one, 48 for
// an argument that is no one-bit signal (the node is built anyway).
void up_edge_or_down_edge(id_record* function, yystype_record* result, yystype_record* arguments);

}  // namespace vh
