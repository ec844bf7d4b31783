// The preprocessing half of the scanner: text macros (the `define
// directive and +define+ on the command line), conditional compilation
// (`ifdef, `ifndef, `elsif, `else, `endif) and the include directories of
// +incdir+. The macro table and the conditional stack live for the whole
// run: a macro defined in one file stays defined in all later files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lib/xpt/xlist.h"
#include "vlcc/vc_dict.h"

namespace vc {

// A text macro: formal names (list of char*, or null), body text, origin
// (0 the `define directive, 1 +define+ on the command line).
struct vc_macro {
  xreflist* formals;
  char* body;
  std::int32_t origin;
};

// macro name (case-sensitive) -> vc_macro.
extern vc_dict macrotab;
// directive name -> token code (int stored as a pointer).
extern vc_dict cdtab;

// A new macro record (arena) with copies of the texts.
vc_macro* makemacro(xreflist* formals, std::string_view body, std::int32_t origin);
// Defines the macro written in `text` (the rest of a `define line, or a
// +define+ piece): a name, optional formals in parentheses right after it,
// then the body. A second source definition of a source macro gives source
// warning 12 and replaces it; a source definition of a command-line macro
// gives source warning 13 and is dropped.
void define_macro(std::string_view text, std::int32_t origin);
// Removes a macro (the `undef directive); nothing when it is not defined.
void undefine_macro(std::string_view name);
// The text of a macro use with its actual arguments: the body in which
// every formal written as a whole identifier (not inside a string or an
// escaped name, not as part of a longer identifier) is replaced by its
// actual argument, all formals at once. Missing actuals are empty.
std::string expand_macro(const vc_macro* macro, const std::vector<std::string>& actuals);

// Handlers of the +define+ and +incdir+ words (the whole word given).
// "+define+A+B" defines A and B empty; "+define+N=text" defines N as the
// text after "=" ("+" included); "+define+A+N=text" both. "+incdir+d1+d2"
// appends d1 and d2 to `incdirs`.
void vc_plus_define(const char* word);
void vc_plus_incdir(const char* word);

// Opens `path` for reading when it names a file (not a directory); null
// otherwise.
std::FILE* open_source_file(const std::string& path);
// An open stream of the first `incdirs` directory, "/", name that can be
// read; null when none.
std::FILE* search_incdirs(const char* name);

// Lowers the upper-case letters of `text` in place; returns it.
char* utol(char* text);

// Conditional compilation. Scanner modes as these operations see them.
enum : int { LEX_NORMAL = 0, LEX_TABLE = 1, LEX_SKIP = 2 };
// The mode after `ifdef (cond = the name is defined) or `ifndef (cond = it
// is not) met in `mode`.
int cond_if(int mode, bool cond);
// The mode after `elsif (cond = the name is defined), `else and `endif; an
// empty stack gives source error 37 and keeps the mode.
int cond_elsif(int mode, bool cond);
int cond_else(int mode);
int cond_endif(int mode);
// Forgets the conditional stack (start-up).
void cond_reset();

}  // namespace vc
