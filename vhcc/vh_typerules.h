// Operand type rules: which operand types the logical operators accept and
// which two types are compatible for an assignment-like comparison or a
// relational operator. The accepted types are bit, boolean, logic_state,
// bit_vector and logic_vector (and types based on them), multi-valued-logic
// (MVL) enumerations and vectors of them, and integers.
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// 1 for an MVL enumeration: an enumeration whose type-name identifier
// carries the pkey_MVL property; else 0 (also for NULL).
int is_MVL_type(const type_record* type);
// 1 for an MVL vector: a type with an index list that is, or is based on, an
// array whose first element type is an MVL enumeration; else 0.
int is_MVL_vector_type(const type_record* type);

// The operand type to use for a scalar logical operand (bit, boolean,
// logic_state, an MVL enumeration; for a port signal its pkey_porttype), or
// NULL. The value's type must be a single type record.
type_record* valid_logical_operand_scalar_type(const yystype_record* value);
// The same for a vector operand (based on bit_vector or logic_vector, an
// MVL vector; for a memory of such words the word type), or NULL.
type_record* valid_logical_operand_vector_type(const yystype_record* value);
// Any scalar or vector operand type above except the memory and port-signal
// cases; for a port type (class 22) the identifier's pkey_porttype; or NULL.
type_record* valid_logical_operand_type(const yystype_record* value);

// 1 when a value of type b may stand where type a is expected (constant
// declarations, assignments): the same record, states/logic_state, vectors
// based on bit_vector (or an MVL vector against one) or on logic_vector of
// equal widths.
int type_equivalent(slisp_object* a, slisp_object* b);
// 1 when the two types may be compared by a relational operator (the rows
// of type_equivalent, integers, bit against logic_state or MVL, and MVL
// vectors); a failed width test goes on to the later rows.
int relop_type_equivalent(slisp_object* a, slisp_object* b);

}  // namespace vh
