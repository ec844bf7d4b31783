// The grammar's semantic actions, run by the parser on every reduction.
#pragma once

#include "vhcc/vh_scanner.h"
#include "vhcc/vh_tree.h"

namespace vh {

// Runs the action of production `production` (0..524). `value` is the
// reduction's new value (a copy of the production's first symbol, cleared
// for an empty production); `top` is the value-stack top before the
// production's `length` symbols are popped (so $k is top[k - length], and
// in a mid-rule action top[0] is the value to its left). Statement and
// label values get the ";" and ":" token records the scanner's
// statement-start tests look for.
void gram_action(int production, yystype_record* value, yystype_record* top, int length);

// The parser's scanner hook: reads the next token (a negative code is the
// end of input, 0) and copies its value into *lval. The parser points
// yyvs_base/yyvs_top at its value stack before the call.
int gram_lex(yystype_record* lval);

// The parse loop over the generated tables (vh_gram.y), with the trace on
// standard output when `trace` is not 0. Called by yyparse.
int gram_parse(int trace);

// The parser's error hook: the message layer's yyerror; a syntax error in a
// generate statement or an entity instantiation is error 101 naming it.
void gram_error(const char* text);

// Called by the action of a statement the parser's error recovery has
// skipped to its end: the recovery is over (the parse loop reads it back
// with take_recovered_statement and reports the next syntax error at once).
void recovered_statement();
// True, once, after recovered_statement was called.
bool take_recovered_statement();

// The parser: parses the current source (the driver sets in_yyparse around
// the call); 0 when accepted, 1 when abandoned (unrecoverable syntax error,
// stack overflow). The trace level is read from YYDEBUG at each call.
int yyparse();

// The work library's directory: $WORK, or "." (set at each source).
extern const char* work_libpath;

// Parse state the actions keep and the semantic layer reads.
extern int in_case_item;          // set while the choices of a case alternative are parsed
extern int in_process;            // set while a process statement is parsed
extern int in_model;              // set inside an entity declaration or architecture body
extern int in_port_map_aspect;    // set while a port map aspect is parsed
extern const char* program_name;  // the design file's module name ("No_Name" at each parse)
// Concurrent signal assignments collected in an architecture's statement
// part (cleared when the architecture opens).
extern slisp_object* concur_sig_assignments;

}  // namespace vh
