// The grammar actions of an architecture's statement part: statement
// labels, the statement list, port and generic map aspects, processes
// (behaviour models with pins and a pseudo-instance), concurrent signal
// assignments (conditional and selected), component instantiations
// (instance nodes (label component generic-map-list actual ...)), and the
// refused blocks and concurrent assertions. gram_action calls
// concurrent_action after expr_action; it returns true when it handled the
// production.
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// 1 while a generic map aspect is parsed.
extern int in_generic_map_aspect;

// Empties the conditional-assignment collectors (at the start of each file).
void reset_concurrent_collectors();

bool concurrent_action(int production, yystype_record* value, yystype_record* top, int length);

}  // namespace vh
