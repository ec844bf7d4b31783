// Builders for interface declarations and type marks that the grammar
// actions share: identifier lists and modes of ports and parameters, the
// type mark of a subtype indication, constrained array types and the
// memory-type test.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// Set by the type-declaration actions after a refused type definition;
// while set, build_type_mark leaves its value alone.
extern int declaration_suppressed;
// The identifier class of the declaration being parsed (9 signal, 11 port
// signal, ...); build_type_mark checks signal types by it.
extern int current_idclass;

// The list of `id` and of the identifiers chained behind it through `next`,
// in order; NULL for NULL.
slisp_object* make_idlist(id_record* id);

// Stores `mode` under pkey_mode on each identifier of the chain from `id`.
void bind_mode(id_record* id, const_record* mode);

// Stores the mode of a procedure parameter under pkey_mode on each
// identifier of the chain: 1 for buffer and out, 0 for in, 2 for inout;
// any other token code stores nothing.
void bind_proc_param_mode(id_record* id, int mode_token);

// Resolves the type mark of a subtype indication: bit_vector (error 55) and
// logic_vector become 0 to 8191 vectors; for a signal or port only the
// signal types are accepted (error 92, vtype NULL). Returns the value.
yystype_record* build_type_mark(yystype_record* value);

// A constrained array type from an index-constraint list (one range
// (to L R) or (downto L R)) and the element subtype's value; NULL after
// error 98 or without an element type. More than one constraint: error 101,
// the first is used.
type_record* build_array_type(slisp_object* constraints, yystype_record* element);

// 1 when `type` is an array whose element type is named bit_vector or
// logic_vector, or is a multi-valued-logic vector type; else 0.
int is_memory_type(const type_record* type);

}  // namespace vh
