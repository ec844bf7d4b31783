#include "tester/util/lineout.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

struct Writer {
  int width = 72;
  int indent = 8;
  int back_off = 8;
  int continuation = 0;
  bool upper = false;
  bool breaks[128] = {};
  std::string buf;  // the current line; its size is the current position
  Writer() {
    for (char c : std::string("\t ,:;")) breaks[static_cast<unsigned char>(c)] = true;
  }
};

Writer g;

bool is_break(char c) {
  auto u = static_cast<unsigned char>(c);
  return u < 128 && g.breaks[u];
}

void put(FILE* stream, const char* text, const char* prefix) {
  for (const char* t = text; t && *t; ++t) {
    char c = *t;
    if (g.upper && std::islower(static_cast<unsigned char>(c))) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    g.buf += c;
    if (c == '\n') {
      std::fprintf(stream, "%s", g.buf.c_str());
      g.buf.clear();
      continue;
    }
    int pos = static_cast<int>(g.buf.size()) - 1;
    if (pos < g.width) continue;
    int width = g.width < 1 ? 1 : g.width;
    int last = width - 1;
    // A continuation character setting keeps the last column free, for
    // comment lines as well.
    if (g.continuation && last > 0) --last;
    int end = last + 1;  // the line ends just before `end`
    if (!is_break(g.buf[static_cast<size_t>(last)])) {
      int lowest = width - 1 - g.back_off;
      if (lowest < 0) lowest = 0;
      for (int k = last - 1; k >= lowest; --k) {
        if (is_break(g.buf[static_cast<size_t>(k)])) {
          end = k + 1;
          break;
        }
      }
    }
    std::fprintf(stream, "%.*s", end, g.buf.c_str());
    if (prefix) {
      std::fprintf(stream, "\n%s", prefix);
    } else {
      if (g.continuation) std::fprintf(stream, "%c", g.continuation);
      std::fputc('\n', stream);
    }
    std::string carried = g.buf.substr(static_cast<size_t>(end));
    int indent = g.indent < 0 ? 0 : g.indent;
    // An indent that leaves no room would break forever; keep one column.
    if (indent >= width) indent = width - 1;
    g.buf.assign(static_cast<size_t>(indent), ' ');
    g.buf += carried;
  }
}

}  // namespace

void SetUpLineOut(int width, int indent, int continuation, int upper_case, const char* breaks,
                  int back_off) {
  g.width = width;
  g.indent = indent;
  g.continuation = continuation;
  g.upper = upper_case != 0;
  g.back_off = back_off;
  std::memset(g.breaks, 0, sizeof g.breaks);
  for (const char* p = breaks; p && *p; ++p) {
    auto u = static_cast<unsigned char>(*p);
    if (u < 128) g.breaks[u] = true;
  }
}

void LineOut(FILE* stream, const char* text) { put(stream, text, nullptr); }

void CommentLineOut(FILE* stream, const char* text, const char* prefix) {
  put(stream, text, prefix ? prefix : "");
}
