// Handles of the predefined environment: the predefined types, the shared
// constants and the predefined VHDL scope. The start-up of the predefined
// world fills them; until then they are NULL, and the constructors and
// lookups that read them (new_const, make_integer, search_all_IDtrees) give
// NULL types, NULL shared constants and no predefined scope.
#pragma once

#include <array>

#include "vhcc/vh_tree.h"

namespace vh {

// Predefined types.
extern type_record* ptr2int;
extern type_record* ptr2bool;
extern type_record* ptr2bit_vector;
extern type_record* ptr2unknown;

// The 33 shared integer constants 0..32, index = value (make_integer).
extern std::array<const_record*, 33> predefined_const;
// The nil constant (constant kind 8).
extern const_record* ptr2nilconst;

// The predefined VHDL scope: the last scope of every lookup.
extern scope_record* predefined_VHDL_scope;

}  // namespace vh
