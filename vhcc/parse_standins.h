// Stand-ins for the parser and its actions: `yyparse`, which reads tokens to
// the end of the input and returns 0, so that the driver runs the scanner
// over whole sources, and the work-library path `work_libpath`. Final names;
// the grammar's own files replace this one.
#pragma once

namespace vh {

// The work library's directory ("." : the current directory).
extern const char* work_libpath;

// Runs the parser's first action (program_init), then reads every token of
// the source, keeping the last values on a small value stack that the
// scanner's statement-start tests read (each token shifted, nothing
// reduced). Returns 0.
int yyparse();

}  // namespace vh
