// The scanner's input: the current stream with its own read buffer, the
// pushback (characters returned to the input and macro expansions, read
// before the stream), and the stack of include frames. Every newline read
// raises yylineno, every newline pushed back lowers it, so line numbers stay
// those of the text as written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
// The macros whose expansions the text now being read comes from: the
// innermost expansion still being read and every expansion it came from
// (kept even when an outer expansion's text has been read to its end, so
// that a use in the tail of a body still counts as nested). Call it at the
// grave accent of a macro use, before the name is read.
using ExpansionChain = std::vector<const void*>;
ExpansionChain expansion_chain();
// Pushes the expansion of `macro`, used inside the expansions of `chain`:
// its text, then a mark that pops the expansion off the active list when
// the reader passes it. An empty chain starts a new outermost use and
// resets `expanded_total`.
void push_expansion(std::string_view text, const void* macro, const ExpansionChain& chain);
// Characters expanded since the outermost macro use now being read began
// (bounds the total work of nested expansions, not only the pushback).
std::size_t expanded_total();
// Forgets every macro expansion still being read, with the text left of it;
// characters returned to the input before the outermost one stay.
void abandon_expansions();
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
