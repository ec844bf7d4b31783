// The VHDL scanner: turns a source into the parser's tokens (vh_tokens.h),
// skips comments, obeys the comment pragmas ("off"/"on" regions, function
// bodies replaced by an empty body) and builds the constant of each literal
// in `yylval`.
//
// Lexemes of any length are read whole: the matched text `yytext` and the
// pushback area grow as needed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "vhcc/vh_tree.h"

namespace vh {

// Scanner state shared with the driver and the parser.
extern std::FILE* yyin;           // the input; standard input when NULL
extern int yylineno;              // current line: +1 per newline read, -1 per newline pushed back
extern yystype_record yylval;     // the value of the token returned last
extern std::FILE* yyout;          // the scanner's output stream (standard output)
extern std::string yytext;        // the text of the token returned last
extern int procedure_call_ok;     // set while a procedure name may start a statement
extern id_record* current_funcid; // the function whose declaration is parsed, or NULL

// The parser's value stack as the scanner reads it: the parser points these
// at the first entry and at the top entry of its stack after every shift and
// reduction. Empty while either is NULL or top lies below base.
extern yystype_record* yyvs_base;
extern yystype_record* yyvs_top;

// The next token code, 0 at the end of the input (in every state, and again
// on every later call); fills yylval and yytext.
int yylex();

// The normal state and a fresh input: call after pointing yyin at a source.
void lexinit();

// Set / clear procedure_call_ok (grammar actions).
void procedure_call_allowed();
void procedure_call_not_allowed();

// 1 when the top of the parser's value stack says the next token starts a
// statement: its token is begin, select, loop, then, else, ":" or ";", or it
// is choices_tok with "when" below it. Else 0.
int begin_of_statement();
// 1 when the top of the value stack holds the "." token.
int after_dot();
// The record for "<=": sigassign_tok when the value below the top (the
// target's predecessor) starts a statement as in begin_of_statement, else
// le_tok.
token_record* signal_or_le_tok();

// 1 when the digit text is longer than a 32-bit value's digits in the base
// (2, 8, 10, 16), or as long and greater as text than the largest such
// value (leading zeros count); 0 otherwise and for other bases.
int big_integer(const char* digits, int base);

// Literal builders; each fills yylval and returns the token code.
int based_literal_atoi(const char* text);        // "16#FF#": 360
int bit_string_literal(const char* text);        // X"F_F": 362
int string_literal(const char* text);            // "0101": 362
int read_string_literal(int quote);              // reads after the opening quote: 361
void init_integer_token(std::int32_t value);
void init_big_integer_token(int ignored, const char* digits, int radix);
void init_bit_string(const char* digits, int radix);
void init_bit_token(int bit);
int init_string_token(int code, const char* text);

}  // namespace vh
