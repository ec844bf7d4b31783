// Stand-ins for the globals of the compiler's front end (driver, scanner,
// grammar actions) that the semantic layer reads, declared with their start
// values. The front end's own files take them over as they are built.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "vhcc/vh_tree.h"

namespace vh {

// Driver.
extern char* file_name;                   // the source being read (message prefixes); NULL at start
extern std::FILE* log_file;               // the open log, NULL when not open
extern std::array<std::int32_t, 8> option;  // option words: 4, 6 and 7 are 1 at start
extern char* bmlc_name;                   // program name (argv[0]); "vhcc" at start
extern int in_yyparse;                    // 1 while the parser runs

// Scanner.
extern int yylineno;                      // current source line
extern yystype_record yylval;             // the scanner's current value
extern std::FILE* yyout;                  // the scanner's output stream (standard output)

// Grammar actions.
extern int in_case_item;                  // set while the choices of a case alternative are parsed
extern int in_process;                    // set while a process statement is parsed
extern int in_model;                      // set inside an entity declaration or architecture body

}  // namespace vh
