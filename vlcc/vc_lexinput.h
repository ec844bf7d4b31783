// The scanner's input: the current stream with its own read buffer, the
// pushback (characters returned to the input and macro expansions, read
// before the stream), and the stack of include frames. Every newline read
// raises yylineno, every newline pushed back lowers it, so line numbers stay
// those of the text as written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vc::lexin {

// What `get` returns at the end of the current stream (pushback empty).
inline constexpr int END = -1;

// Makes `in` the outermost input (not closed by the scanner) and forgets
// every pushback, expansion and include frame left over.
void begin(std::FILE* in);
// Closes the include files still open and forgets the pushback; the
// outermost stream is left to its owner.
void end();

// Next character (0-255) or END. Ends of macro expansions pass by unseen.
int get();
// Returns one character read by `get` (END is ignored).
void unget(int c);
// Pushes `text` back so that it is read next, in order.
void push_text(std::string_view text);
// Pushes a macro expansion: its text, then a mark that pops the expansion
// off the active list when the reader passes it.
void push_expansion(std::string_view text, const void* macro);
// The number of macro expansions whose text is still being read, and
// whether `macro` is among the first `depth` of them.
std::size_t active_expansions();
bool expansion_active(const void* macro, std::size_t depth);
// Characters in the pushback (guards against runaway expansions).
std::size_t pushback_size();

// The include stack. `push_include` saves the current stream, line, file
// name and pushback, makes `in` (opened by the caller) the current stream
// with `file` as current_input_file, line 1. `pop_include` closes the
// current stream (abort 8 when that fails) and restores the saved frame;
// false when the stack is empty.
void push_include(std::FILE* in, const std::string& file);
bool pop_include();
std::size_t include_depth();

// True once the outermost stream has ended.
bool at_end_of_input();

}  // namespace vc::lexin
