// Semantic actions of the sequential statements (productions 166-214 and
// 233-291): each statement becomes a node of the behaviour tree and the
// statements of a sequence a list; every statement opens and closes a
// statement level, also a failed one, so that before-lists stay balanced.
// Assertions, next, exit and wait timeouts are refused (error 101).
#pragma once

#include "vhcc/vh_tree.h"

namespace vh {

// Runs the action of a sequential-statement production; false when the
// production is not one of them.
bool seq_action(int production, yystype_record* value, yystype_record* top, int length);

}  // namespace vh
