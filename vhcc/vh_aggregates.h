// Aggregate choices and static values.
//
// A named aggregate (rparen_tok association ...) is accepted only as the
// value of an assignment whose target is known: its first association may
// be the positional part (NIL e1 ... ek); every other one is (choices .
// value), a choice being an integer constant, a range node (to|downto low
// high) or others_tok. Positions are counted in a table of 8192 counters
// (indices 0..8191) against the target bounds current_left/current_right.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "vhcc/vh_tree.h"

namespace vh {

inline constexpr int POSITION_TABLE_SIZE = 8192;
using position_table = std::array<std::int32_t, POSITION_TABLE_SIZE>;

// The number of distinct positions the associations cover (0..8192) after
// reporting positions given more than once (error 90 or 91). The
// positional part fills the target range from its lower bound up; `others`
// fills what is still free in the target range. A choice outside the target
// range (reported as error 96 when it was parsed) is not counted.
int count_vector_association(slisp_object* associations);

// Reports the positions counted more than once: error 90 for one, error 91
// with the list text (runs as "a to b", others joined by ", ") for several.
void check_vector_association(const position_table& counters);

// The error 91 text of the positions whose counter exceeds 1 ("" for none).
std::string duplicate_positions_text(const position_table& counters);

// Replaces every range choice of the list in place by the integer constants
// it covers, ascending; an empty range is dropped. Returns the list (its
// first cell may have been dropped).
slisp_object* replace_range_by_enumeration(slisp_object* choices);

// The integer, wide bit-vector or boolean constant a static expression
// folds to, or NULL: the generator's static evaluation `evaluate`
// (bmg/bg_generator.h) of the expression with its named constants replaced
// by their values; an integer gives an integer constant, a wide value a
// wide bit-vector constant, a boolean a boolean constant.
const_record* const_from_static_expr(slisp_object* expression);

}  // namespace vh
