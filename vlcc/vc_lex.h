// The scanner: turns the characters of a Verilog source or library file into
// the tokens of the grammar (vc_gram.y), doing all preprocessing on the way
// (comments, macros, conditional compilation, inclusion; vc_preproc.h).
//
// Modes: normal; table (inside a UDP table every character is a token of
// its own); skip (a branch of a conditional that is not compiled). The
// driver (vc_parse) makes a file the current input and runs the parser,
// which calls the scanner for every token.
#pragma once

#include <cstdio>

namespace vc {

// Creates the macro table, the directive table and the conditional and
// include stacks. Called once at start-up, before the command line is
// read (+define+ fills the macro table).
void init_scanner();
// Puts the scanner back into normal mode; called before each file.
void lexinit();
// The end of the current stream: 1 when the outermost input has ended, 0
// when an included file was closed and the including file resumes.
int yywrap();
// The text of the token read last (what a syntax error quotes).
const char* vc_token_text();

}  // namespace vc

// The scanner entry the parser calls: the code of the next token (0 at the
// end of the outermost input); its value goes to vcyylval.
int vcyylex();
