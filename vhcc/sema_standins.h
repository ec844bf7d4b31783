// Stand-ins for the predefined environment and the type builders of the
// semantic analysis that the front end calls: the start-up `environment_init`,
// the per-parse reset `program_init`, the closing of a parse's scopes
// `program_terminate`, the predefined bit type `ptr2bit` and the vector type
// builder `build_vector_type`. Final names and signatures; the semantic
// analysis' own files replace this one.
#pragma once

#include <cstdint>

#include "vhcc/vh_tree.h"

namespace vh {

// The predefined bit type (an enumeration); NULL before environment_init.
extern type_record* ptr2bit;

// Builds the predefined world once per run: the list kernel, the token
// records, the predefined types (integer, boolean, bit, bit_vector,
// unknown), the shared integer constants 0..32 and an empty predefined VHDL
// scope. Leaves no scope open.
void environment_init();

// The per-parse reset, run by the parser's first action: the model state
// (`in_model`) and the per-parse message counts.
void program_init();

// Closes scopes with leave_old_scope while the current scope's level is 0 or
// more, down to the outermost scope.
void program_terminate();

// A new array type over `base` (ptr2bit_vector: bit elements) with one index
// range left..right (2147483647 for an open bound).
type_record* build_vector_type(std::int32_t left, std::int32_t right, type_record* base);

}  // namespace vh
