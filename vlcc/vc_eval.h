// Constant expressions: the value of a parse-tree expression that must be
// constant. vc_eval_expr gives a 32-bit integer (ranges, selects, port
// checks); vc_eval_delexpr gives a double (delays), evaluated in the context
// of one module instance so that parameter values overridden for that
// instance are used. Parameters are evaluated afresh at every use.
#pragma once

#include <cstdint>

namespace vc {

struct vc_expr;
struct xpModInst;

// 32-bit two's complement value of `e` (0 for null). Parameters and specify
// parameters are followed to their value expressions; another identifier
// gives source warning 2 and 0; a bit or part select gives the warning and
// ends the program with status 1. A parameter whose value depends on itself
// gives source error 14 and 0; nesting deeper than 12,000 levels or than
// the evaluator's stack budget (parameters referring to one another) gives
// source error 12 and 0. Chains of binary operators down the left operands
// are folded without recursion.
std::int32_t vc_eval_expr(const vc_expr* e);

// Value of the delay expression `e` in the context of instance `context`
// (0.0 for null). Numbers, parameters (the context's overrides first),
// min:typ:max, unary + and -, + - * / %, and ?: are understood; anything else,
// a division by zero, a parameter that depends on itself and an expression
// nested too deeply give error 7 (in the module the context instantiates)
// and 0.0.
double vc_eval_delexpr(const xpModInst* context, const vc_expr* e);

}  // namespace vc
