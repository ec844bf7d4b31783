// The scanner's input layer (see vc_lexinput.h).
#include "vlcc/vc_lexinput.h"

#include <utility>
#include <vector>

#include "lib/vcmsg/vcmsg.h"

namespace vc::lexin {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// A pushback entry above 255 marks the end of a macro expansion.
constexpr int kExpansionEnd = 256;

struct Stream {
  std::FILE* file = nullptr;
  std::vector<char> buf;
  std::size_t pos = 0;
  std::size_t len = 0;
  // Once set, fill does not touch the file again, so repeated calls of get keep returning END.
  bool ended = false;
};

struct Frame {
  Stream stream;
  int line = 0;
  std::string file_name;
  // May hold expansion marks, whose entries in `expansions` are not saved with the frame.
  std::vector<int> pushback;
};

Stream current;
std::vector<int> pushback;                 // read from the back
// Expansions whose text is being read, innermost last; each keeps the
// chain of macros it was used inside, itself included.
std::vector<ExpansionChain> expansions;
std::size_t expanded = 0;                  // characters of the current outermost use
std::vector<Frame> include_file_stack;
bool outer_ended = false;

bool fill() {
  if (!current.file || current.ended) return false;
  // A fresh Stream has an empty buffer, so the memory is allocated at its first read only.
  if (current.buf.size() != kBufferSize) current.buf.resize(kBufferSize);
  current.len = std::fread(current.buf.data(), 1, kBufferSize, current.file);
  current.pos = 0;
  if (current.len == 0) {
    current.ended = true;
    // The end of an included file leaves the flag alone, as its includer still has text.
    if (include_file_stack.empty()) outer_ended = true;
    return false;
  }
  return true;
}

}  // namespace

void begin(std::FILE* in) {
  end();
  current = Stream{};
  current.file = in;
  outer_ended = false;
}

void end() {
  while (!include_file_stack.empty()) pop_include();
  pushback.clear();
  expansions.clear();
}

int get() {
  int c;
  for (;;) {
    if (!pushback.empty()) {
      c = pushback.back();
      pushback.pop_back();
      if (c == kExpansionEnd) {
        // The list may already be empty: abandon_expansions clears it while marks can still lie in
        // a saved include frame.
        if (!expansions.empty()) expansions.pop_back();
        continue;
      }
      break;
    }
    if (current.pos == current.len && !fill()) return END;
    // The cast keeps byte 0xFF at 255; as a signed char it would be -1, the value of END.
    c = static_cast<unsigned char>(current.buf[current.pos++]);
    break;
  }
  if (c == '\n') ++yylineno;
  return c;
}

void unget(int c) {
  if (c == END) return;
  if (c == '\n') --yylineno;
  pushback.push_back(c);
}

void push_text(std::string_view text) {
  // Pushed last character first, since pushback is read from the back: for "ab", 'b' goes in, then
  // 'a', and get returns 'a' first.
  for (auto it = text.rbegin(); it != text.rend(); ++it) unget(static_cast<unsigned char>(*it));
}

// Returns a copy, so the caller's chain survives when reading on past a mark pops the expansion.
ExpansionChain expansion_chain() { return expansions.empty() ? ExpansionChain{} : expansions.back(); }

void push_expansion(std::string_view text, const void* macro, const ExpansionChain& chain) {
  if (chain.empty()) expanded = 0;
  // An outermost body of 10 characters followed by a nested one of 5 gives 15; the next use with
  // an empty chain starts again from 0.
  expanded += text.size();
  // Goes in before the text, so that it is reached only after the last character of the expansion.
  pushback.push_back(kExpansionEnd);
  ExpansionChain own = chain;
  own.push_back(macro);
  expansions.push_back(std::move(own));
  push_text(text);
}

std::size_t expanded_total() { return expanded; }

void abandon_expansions() {
  std::size_t marks = expansions.size();
  while (marks > 0 && !pushback.empty()) {
    const int c = pushback.back();
    pushback.pop_back();
    if (c == kExpansionEnd) {
      --marks;
    } else if (c == '\n') {
      ++yylineno;  // its newlines were counted back when pushed
    }
  }
  expansions.clear();
}

std::size_t pushback_size() { return pushback.size(); }

void push_include(std::FILE* in, const std::string& file) {
  Frame f;
  f.stream = std::move(current);
  f.line = yylineno;
  f.file_name = current_input_file;
  f.pushback = std::move(pushback);
  include_file_stack.push_back(std::move(f));
  // Moving a Stream leaves its pos and len as they were; without the reset, get would index into
  // the buffer just given away.
  current = Stream{};
  current.file = in;
  pushback.clear();
  current_input_file = file;
  yylineno = 1;
}

bool pop_include() {
  if (include_file_stack.empty()) return false;
  if (std::fclose(current.file) != 0) vcabort(8, current_input_file);
  // The reference is valid only until pop_back, so everything is moved out of the frame first.
  Frame& f = include_file_stack.back();
  current = std::move(f.stream);
  yylineno = f.line;
  current_input_file = std::move(f.file_name);
  pushback = std::move(f.pushback);
  include_file_stack.pop_back();
  return true;
}

std::size_t include_depth() { return include_file_stack.size(); }

bool at_end_of_input() { return outer_ended; }

}  // namespace vc::lexin
