// Operand type rules: the multi-valued-logic (MVL) type predicates.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// 1 for an MVL enumeration: an enumeration whose type-name identifier
// carries the pkey_MVL property; else 0 (also for NULL).
int is_MVL_type(const type_record* type);
// 1 for an MVL vector: a type with an index list that is, or is based on, an
// array whose first element type is an MVL enumeration; else 0.
int is_MVL_vector_type(const type_record* type);

}  // namespace vh
