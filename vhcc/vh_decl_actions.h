// The grammar actions of type and object declarations: type and subtype
// declarations, enumeration literals, ranges and their checks, array type
// definitions and index constraints, attribute declarations, and constant,
// signal and variable declarations with their identifier lists, type
// bindings and initial values. gram_action calls decl_action after
// interface_action; it returns true when it handled the production.
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// 1 when behaviour models are generated (option word 2, never set here):
// statement trees then carry line-number constants.
extern int need_line_number;
// 1 inside a subprogram body or a process (set by their actions).
extern int in_sequential_body;
// 1 inside a range constraint and inside the index constraint of an array
// type definition: bounds may then reach 2147483647 instead of 8191.
extern int not_in_vector_index;
// Depth of open parentheses in the expression being parsed.
extern int expression_level;
// The first identifier of the object declaration being processed, then the
// target of the statement being parsed, with its type and index bounds (1
// and 1 for scalars).
extern id_record* target_id;
extern type_record* current_type;
extern std::int32_t current_left, current_right;

// Where the grammar is (set by the design-unit and subprogram actions).
extern int in_architecture_declarations;
extern int in_subprogram_body;

// The largest index of a vector outside range and array-index constraints.
inline constexpr std::int32_t MAX_VECTOR_INDEX = 8191;

// The expression a value stands for: its list when that is an operation
// (headed by a token), a call, a bit read or a slice; else the list's
// element; an identifier or constant held as the head itself; else its
// constant; else NULL.
slisp_object* expression_object(const yystype_record* value);

// Runs the action of `production` when it is a type or object declaration
// production (see gram_action for the arguments). Returns false for any
// other production.
bool decl_action(int production, yystype_record* value, yystype_record* top, int length);

}  // namespace vh
