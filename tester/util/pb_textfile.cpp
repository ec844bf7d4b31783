/*
 * Turns physical lines into the lines callers work on, while keeping the raw text so that messages
 * can quote it. Opening a file registers a state under its descriptor, and the other calls look
 * that state up from the stream, so a stream opened elsewhere gets an error result. Reading fills
 * the state's buffers and hands out pointers into them. The message functions use the state left
 * by the latest read, so they must run before the next read or the close.
 */
#include "tester/util/pb_textfile.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"
#include "tester/util/qrb_progress.h"

namespace {

constexpr const char* kForeign = "file not opened by textio package";
constexpr const char* kForeignText = "File not opened by textio package";

struct TextState {
  bool interpret = false;
  int physical = 0;
  int logical_start = 0;
  std::string path;
  std::vector<std::string> raws;  // the physical lines of the current logical line
  std::string last_raw;
  std::string line;
  std::string comment;
};

std::map<int, TextState> g_files;

TextState* state_of(FILE* stream) {
  if (!stream) return nullptr;
  auto it = g_files.find(fileno(stream));
  return it == g_files.end() ? nullptr : &it->second;
}

bool is_trailing_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
// A vertical tab counts as white space when looking for blank lines and continuations, but it is
// not trimmed from the end of a line.
bool is_space(char c) { return is_trailing_space(c) || c == '\v'; }

// Reads one physical line with its line end (if any). false at the end.
bool read_physical(FILE* stream, TextState& st, std::string& raw, bool& error) {
  raw.clear();
  int c;
  while ((c = std::getc(stream)) != EOF) {
    raw += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (std::ferror(stream)) {
    error = true;
    return false;
  }
  // End of file counts as the end only when no character came before it, so a last line without a
  // line end is still counted and kept.
  if (raw.empty()) return false;
  ++st.physical;
  st.raws.push_back(raw);
  st.last_raw = raw;
  return true;
}

// True when only white space follows position i of raw.
bool only_space_after(const std::string& raw, size_t i) {
  for (size_t k = i; k < raw.size(); ++k) {
    if (!is_space(raw[k])) return false;
  }
  return true;
}

}  // namespace

FILE* PBopenTextFile(const char* path, const char* /*mode*/, int interpret) {
  FILE* f = std::fopen(path, "r");
  if (!f) {
    PBpushError("PBopenTextFile", 81, path);
    return nullptr;
  }
  TextState& st = g_files[fileno(f)];
  // Clears whatever an earlier stream with the same descriptor number left behind.
  st = TextState{};
  st.interpret = interpret != 0;
  st.path = path;
  return f;
}

int PBreadTextLine(FILE* stream, char** line, char** comment) {
  if (line) *line = nullptr;
  if (comment) *comment = nullptr;
  TextState* st = state_of(stream);
  if (!st) {
    PBpushError("PBreadTextLine", 106, kForeign);
    return -2;
  }
  bool want_comment = comment != nullptr;
  std::string raw;
  bool error = false;
  for (;;) {  // one logical line; blank ones are skipped in interpret mode
    st->raws.clear();
    // Taken before reading, so a line joined from several physical lines is reported under the
    // number of its first one.
    st->logical_start = st->physical + 1;
    st->line.clear();
    st->comment.clear();
    if (!read_physical(stream, *st, raw, error)) {
      if (error) {
        PBpushError("PBreadTextLine", 87, st->path.c_str());
        return -2;
      }
      return -1;
    }
    if (!st->interpret) {
      st->line = raw;
      break;
    }
    bool has_comment = false;
    for (size_t i = 0; i < raw.size();) {
      char c = raw[i];
      if (c == '#') {
        has_comment = true;
        st->comment = raw.substr(i);
        while (!st->comment.empty() && st->comment.back() == '\n') st->comment.pop_back();
        break;
      }
      if (c == '\\') {
        // A joining backslash becomes one blank, then raw is replaced by the next physical line
        // and scanning restarts at its first character. "ab\" followed by "cd" is delivered as "ab
        // cd" plus the line end, length 6.
        if (only_space_after(raw, i + 1)) {
          st->line += ' ';
          if (!read_physical(stream, *st, raw, error)) {
            if (error) {
              PBpushError("PBreadTextLine", 87, st->path.c_str());
              return -2;
            }
            // The file ended after a joining backslash: what was gathered so far goes on to the
            // blank test below.
            break;
          }
          i = 0;
          continue;
        }
        // Reading raw[i + 1] stays in range, because the failed white space test proves that a
        // character follows the backslash.
        st->line += raw[i + 1];
        i += 2;
        continue;
      }
      st->line += c;
      ++i;
    }
    // A line holding only a comment is delivered when the caller asked for comments, and is
    // otherwise skipped like a blank one.
    if (has_comment && want_comment) break;
    bool blank = true;
    for (char c : st->line) {
      if (!is_space(c)) blank = false;
    }
    if (!blank) break;
  }
  std::string& l = st->line;
  while (l.size() > 1 && is_trailing_space(l.back())) l.pop_back();
  l += '\n';
  QRBprogressKludge(stream, static_cast<long>(l.size() - 1 + 1 + st->comment.size()));
  if (line) *line = l.data();
  if (comment) *comment = st->comment.data();
  return static_cast<int>(l.size());
}

int PBgetTextLineNumber(FILE* stream) {
  TextState* st = state_of(stream);
  if (!st) {
    PBpushError("PBgetTextLineNumber", 106, kForeign);
    return -2;
  }
  return st->physical;
}

int PBcloseTextFile(FILE* stream) {
  TextState* st = state_of(stream);
  if (!st) {
    PBpushError("PBcloseTextFile", 106, kForeign);
    return -2;
  }
  // The entry goes first because fileno needs a stream that is still open; a failing close
  // therefore also leaves no state behind.
  g_files.erase(fileno(stream));
  if (std::fclose(stream) != 0) {
    PBpushError("PBcloseTextFile", 106, "unable to close file");
    return -2;
  }
  return 0;
}

const char* PBtextErrorLine(FILE* stream) {
  TextState* st = state_of(stream);
  if (!st) return kForeignText;
  // last_raw is used here because raws is emptied at the start of each read, even one that meets
  // the end of the file. At most 511 characters are quoted.
  std::string raw = st->last_raw.substr(0, 511);
  return PBerrorLine(st->path.c_str(), st->physical, raw.c_str());
}

// Walks the raw lines by the reader's own rules, counting delivered characters in k and screen
// columns in col, until k reaches index. For raw text a\#b the delivered line is a#b, and index 1
// gives column 2, the place of the '#'. A change to the escape or continuation rules in
// PBreadTextLine has to be repeated here.
char* QRBtextError(FILE* stream, int index) {
  TextState* st = state_of(stream);
  if (!st) return const_cast<char*>(kForeignText);
  size_t which = 0;
  int col = 0;
  int k = 0;  // index into the delivered line
  bool found = false;
  // A tab moves to the next multiple of 8, so column 3 becomes 8.
  auto advance_col = [&](char c) { col = c == '\t' ? (col / 8 + 1) * 8 : col + 1; };
  for (; which < st->raws.size() && !found; ++which) {
    const std::string& r = st->raws[which];
    col = 0;
    size_t i = 0;
    while (i < r.size()) {
      char c = r[i];
      if (st->interpret && c == '#') break;
      if (st->interpret && c == '\\') {
        if (only_space_after(r, i + 1)) {
          // The joining backslash stands for the one blank delivered in its place, so an index on
          // that blank points at the backslash.
          if (k == index) found = true;
          ++k;
          break;  // the count goes on in the next raw line
        }
        advance_col(c);
        ++i;
        c = i < r.size() ? r[i] : ' ';
      }
      if (k == index) {
        found = true;
        break;
      }
      advance_col(c);
      ++k;
      ++i;
    }
    if (found) break;
  }
  // An index past the delivered text falls back to the last raw line, with the column where the
  // walk stopped.
  if (which >= st->raws.size()) which = st->raws.empty() ? 0 : st->raws.size() - 1;
  std::string raw = st->raws.empty() ? std::string() : st->raws[which];
  std::string text = "(" + st->path + ") line " + std::to_string(st->logical_start) + ":\n" + raw;
  if (raw.empty() || raw.back() != '\n') text += '\n';
  text.append(static_cast<size_t>(col), '.');
  text += '^';
  char* out = static_cast<char*>(XMalloc(text.size() + 1));
  if (!out) {
    PBpushError("QRBtextError", 82, nullptr);
    return nullptr;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}
