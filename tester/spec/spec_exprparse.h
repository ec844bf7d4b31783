// Scanner and parser of spec expressions: turns an expression text into a
// SpecExpr tree, looking names up in the current instance. Three levels of
// expression (expression, logical, arith) with the precedence, lowest
// first: ?: (from the right), ||, &&, == !=, < > <= >=, + -, * / %, ^ (from
// the left), unary - +. A syntax error on line 1 reports code 12 with the
// text and the offending character bracketed; on later lines a line goes to
// the error stream. Nesting deeper than SPEC_PARSE_MAX_DEPTH fails with
// "yacc stack overflow". Process-wide state; one parse at a time.
#pragma once

#include <cstddef>

#include "tester/spec/spec_expr.h"

inline constexpr int SPEC_PARSE_MAX_DEPTH = 1000;

extern SpecInstance* c_ss_current;
extern const char* c_ss_entryString;
extern SpecExpr* c_ss_returnExpr;
extern int c_ss_exlineno;
extern int c_ss_extokenpos;

// Parses c_ss_entryString in c_ss_current: 0 with the tree in
// c_ss_returnExpr, 1 on a syntax error (no tree).
int c_ss_exparse();
// The error report for `message` at the current token position.
void c_ss_exerror(const char* message);
int c_ss_exwrap();
const char* lex_syntaxError(const char* message);
// Length of the decimal number (digits, fraction, exponent, scale letter,
// unit letter, "z") at p; 0 when none starts there. Shared with the SDB scanner.
size_t c_ss_numberLength(const char* p);
// Convenience: parses text in instance; the tree or null.
SpecExpr* ss_parseExpression(SpecInstance* in, const char* text);
