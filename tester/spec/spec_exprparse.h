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

// Token codes of c_ss_exlex: a single character is its own code, 0 ends
// the text.
enum SpecExprToken {
  SPEC_TOK_END = 0,
  SPEC_TOK_GE = 257, SPEC_TOK_LE, SPEC_TOK_EQ, SPEC_TOK_NE, SPEC_TOK_AND, SPEC_TOK_OR, SPEC_TOK_INC, SPEC_TOK_DEC,
  SPEC_TOK_NUMBER, SPEC_TOK_VARIABLE, SPEC_TOK_FIELD, SPEC_TOK_CONSTANT, SPEC_TOK_FUNCTION1, SPEC_TOK_FUNCTION2,
  SPEC_TOK_UNDEFINED, SPEC_TOK_SETNAME, SPEC_TOK_SHEETNAME, SPEC_TOK_STRING
};

// The value of the token c_ss_exlex returned last: the number's value, or
// the name's symbol and field column (5 to 8, 9 for none). The symbol of an
// unknown name is new and not entered in any table: the caller owns it.
struct SpecExprLval {
  SpecValue value{};
  SpecSymbol* symbol = nullptr;
  int field = 9;
};

extern SpecInstance* c_ss_current;
extern const char* c_ss_entryString;
extern SpecExpr* c_ss_returnExpr;
extern int c_ss_exlineno;
extern int c_ss_extokenpos;
extern int c_ss_exfval;  // field column of the last name looked up
extern SpecExprLval c_ss_exlval;

// Makes the scanner read a new text: draws it whole through
// c_ss_getExprChars (it becomes c_ss_entryString, valid until the next
// restart), line 1, token position 0. Returns `any`. Call before
// c_ss_exlex, or before c_ss_exparse to parse the text so drawn.
void* c_ss_exrestartLex(void* any);
// The next token of the text being scanned, its value in c_ss_exlval;
// names are looked up in c_ss_current.
int c_ss_exlex();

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
