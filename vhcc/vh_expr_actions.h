// The grammar actions of names and expressions: names, indexed and sliced
// names, attributes, targets, operators with their operand checks,
// literals, aggregates and choices, and named associations. They build the
// expression trees (an operation is the list (operator-token operand ...))
// and fill each value's type, bounds (index range of a vector, 1 and 1 for
// scalars) and status (0 failed, 1 expression, 2 literal, 3 parenthesised
// list, 6 aggregate). gram_action calls expr_action after decl_action; it
// returns true when it handled the production.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

bool expr_action(int production, yystype_record* value, yystype_record* top, int length);

// Forgets the indexed name last read in a port map as a possible formal
// (see the "=>" of a named association). Called where a port map begins,
// so that no name of an earlier map or source is taken for a formal.
void forget_indexed_formal();

}  // namespace vh
