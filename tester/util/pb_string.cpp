#include "tester/util/pb_string.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

char g_format_buf[PB_FORMAT_BUFFER];
char g_wrap_buf[PB_FORMAT_BUFFER];

}  // namespace

char* PBfoldstr(char* text) {
  for (char* p = text; *p; ++p) *p = lower(*p);
  return text;
}

char* PBlowerCaseStr(char* text) { return PBfoldstr(text); }

char* PBupperCaseStr(char* text) {
  for (char* p = text; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return text;
}

char* PBstripstr(char* text) {
  char* w = text;
  for (char* r = text; *r; ++r) {
    if (!is_space(*r)) *w++ = *r;
  }
  *w = '\0';
  return text;
}

const char* PBfindstr(const char* text, const char* pattern) { return std::strstr(text, pattern); }

int PBstrContains(const char* text, const char* pattern) {
  const char* p = pattern;
  if (!*p) return 1;
  for (const char* t = text; *t; ++t) {
    if (*t == *p) {
      if (!*++p) return 1;
    } else {
      p = pattern;
    }
  }
  return 0;
}

char* PBcopyStr(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(XMalloc(n));
  if (!p) {
    PBpushError("PBcopyStr", 82, nullptr);
    return nullptr;
  }
  std::memcpy(p, text, n);
  return p;
}

int PBstrcasecmp(const char* a, const char* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  for (;; ++a, ++b) {
    if (*a == *b) {
      if (!*a) return 0;
      continue;
    }
    signed char x = static_cast<signed char>(std::isupper(static_cast<unsigned char>(*a)) ? lower(*a) : *a);
    signed char y = static_cast<signed char>(std::isupper(static_cast<unsigned char>(*b)) ? lower(*b) : *b);
    if (x != y) return x - y;
  }
}

int PBcmpStrNoCase(const char* a, const char* b) { return PBstrcasecmp(a, b) == 0 ? 1 : 0; }

const char* PBformatStr(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(g_format_buf, sizeof g_format_buf, format, ap);
  va_end(ap);
  return g_format_buf;
}

const char* PBwrapStr(const char* text, int width) { return PBwrapStrIndented(text, 0, 0, width); }

const char* PBwrapStrIndented(const char* text, int first_indent, int indent, int width) {
  enum State { kWord, kAfterBlank, kSkipping };
  if (first_indent < 0) first_indent = 0;
  if (indent < 0) indent = 0;
  std::string out(static_cast<size_t>(first_indent), ' ');
  int col = first_indent;
  int line_start_col = first_indent;  // a line holding only its indent is never full
  State st = kWord;
  size_t bp_in = 0;
  size_t bp_out = 0;
  bool broke = false;
  auto new_line = [&](bool is_break) {
    out += '\n';
    out.append(static_cast<size_t>(indent), ' ');
    col = line_start_col = indent;
    if (is_break) broke = true;
  };
  // A blank in a word or after a blank: a break where the line is full
  // (the blanks after it skipped), else a possible break point.
  auto take_blank = [&](size_t i, char c, bool full) {
    if (full) {
      new_line(true);
      st = kSkipping;
    } else {
      bp_in = i;
      bp_out = out.size();
      out += c;
      ++col;
      st = kAfterBlank;
    }
  };
  size_t n = text ? std::strlen(text) : 0;
  for (size_t i = 0; i < n;) {
    char c = text[i];
    bool full = col >= width && col > line_start_col;
    bool nl = c == '\n';
    bool ws = !nl && is_space(c);
    switch (st) {
      case kWord:
        if (nl) {
          new_line(false);
          ++i;
        } else if (ws) {
          take_blank(i, c, full);
          ++i;
        } else if (full) {
          new_line(true);  // hard break inside an over-long word
        } else {
          out += c;
          ++col;
          ++i;
        }
        break;
      case kAfterBlank:
        if (nl) {
          new_line(false);
          st = kWord;
          ++i;
        } else if (ws) {
          take_blank(i, c, full);
          ++i;
        } else if (!full) {
          out += c;
          ++col;
          ++i;
        } else {
          out.resize(bp_out);
          new_line(true);
          i = bp_in + 1;
          st = kWord;
        }
        break;
      case kSkipping:
        if (nl) {
          new_line(false);
          ++i;
        } else if (ws) {
          ++i;
        } else {
          st = kWord;
        }
        break;
    }
  }
  if (broke) {
    std::string tail = "\n" + std::string(static_cast<size_t>(indent), ' ');
    if (out.size() >= tail.size() && out.compare(out.size() - tail.size(), tail.size(), tail) == 0) {
      out.resize(out.size() - tail.size());
    }
  }
  out += '\n';
  size_t len = std::min(out.size(), PB_FORMAT_BUFFER - 1);
  std::memcpy(g_wrap_buf, out.data(), len);
  g_wrap_buf[len] = '\0';
  return g_wrap_buf;
}

char* QRBrightStr(char* dest, const char* text, int width) {
  if (width < 0) width = 0;
  int len = static_cast<int>(std::strlen(text));
  if (len > width) {
    if (width > 0) {
      dest[0] = '<';
      std::memcpy(dest + 1, text + len - (width - 1), static_cast<size_t>(width - 1));
    }
  } else {
    std::memset(dest, ' ', static_cast<size_t>(width - len));
    std::memcpy(dest + (width - len), text, static_cast<size_t>(len));
  }
  dest[width] = '\0';
  return dest;
}

char* PBappendToStr(PBstrBuf* buf, const char* text, size_t min_size) {
  size_t old = buf->text ? std::strlen(buf->text) : 0;
  size_t add = text ? std::strlen(text) : 0;
  size_t need = std::max(old + add + 1, min_size);
  if (need > buf->size || !buf->text) {
    char* p = static_cast<char*>(XRealloc(buf->text, need));
    if (!p) return nullptr;
    if (!buf->text) p[0] = '\0';
    buf->text = p;
    buf->size = need;
  }
  if (add) std::memcpy(buf->text + old, text, add);
  buf->text[old + add] = '\0';
  return buf->text;
}

char* PBstrdcat(char** text, const char* more) {
  size_t old = *text ? std::strlen(*text) : 0;
  size_t add = more ? std::strlen(more) : 0;
  char* p = static_cast<char*>(XRealloc(*text, old + add + 1));
  if (!*text) p[0] = '\0';
  if (add) std::memcpy(p + old, more, add);
  p[old + add] = '\0';
  *text = p;
  return p;
}

int escapeSigName(const char* name, char* dest, int size) {
  if (size <= 0) return -2;
  int w = 0;
  for (const char* p = name; *p; ++p) {
    bool esc = *p == '#' || *p == '\\';
    if (esc) {
      if (w + 2 >= size) {
        dest[w < size ? w : size - 1] = '\0';
        std::fprintf(stderr, "%s\n", "Signal name too long to escape");
        return -2;
      }
      dest[w++] = '\\';
    } else if (w + 1 >= size) {
      dest[size - 1] = '\0';
      std::fprintf(stderr, "%s\n", "Signal name too long");
      return -2;
    }
    dest[w++] = *p;
  }
  dest[w] = '\0';
  return 0;
}
