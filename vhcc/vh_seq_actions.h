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

// Checks a case statement's expression or a selected signal assignment's
// selector once it is parsed: an aggregate becomes a temporary vector; a
// direction or fill enumeration is error 117 and a type other than an
// integer, enumeration, array, register or bit/logic vector error 123 (the
// value's status then 0). Then opens the choices' scope, whose owner
// carries the expression's type for resolving the choices.
void case_expression(yystype_record* e);

}  // namespace vh
