// Wildcard names translated into POSIX basic regular expressions, and the
// one process-wide compiled expression.
#include "lib/xpt/xpt_wild.h"

#include <regex.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/xpt_sf.h"

namespace {

// The one compiled expression of the process.
regex_t g_regex;
bool g_compiled = false;

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); }
char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c); }

}  // namespace

int xpt_is_wild(const char* name) {
  if (!name) return 0;
  return std::strpbrk(name, "*~#") != nullptr ? 1 : 0;
}

char* xpt_make_pattern(const char* name, int ignore_case) {
  if (!name) return nullptr;
  std::string out = "^";
  out.reserve(11 * std::strlen(name) + 3);
  for (const char* p = name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\') continue;  // escapes are dropped; the next character translates as usual
    if (c == '~' || c == '*') {
      // A run of stars and tildes matches what one of them matches: one
      // tilde when the run holds one, else one star. Folding keeps the
      // expression (and the matcher's work) small whatever the run's length.
      bool tilde = false;
      for (; *p == '~' || *p == '*' || *p == '\\'; ++p) tilde = tilde || *p == '~';
      --p;
      out += tilde ? ".*" : "[^.]*";
    } else if (c == '#') {
      out += "[0-9][0-9]*";
    } else if (c >= '0' && c <= '9') {
      out += static_cast<char>(c);
    } else if (is_letter(c)) {
      if (ignore_case) {
        out += '[';
        out += lower(c);
        out += upper(c);
        out += ']';
      } else {
        out += static_cast<char>(c);
      }
    } else if (c == ']') {
      out += "[]]";
    } else {
      // In a bracket expression the backslash is an ordinary character: the
      // bracket matches the character itself (or a backslash).
      out += "[\\";
      out += static_cast<char>(c);
      out += ']';
    }
  }
  out += '$';
  if (out.size() > XPT_MAX_PATTERN) return nullptr;
  char* result = static_cast<char*>(sf_malloc(out.size() + 1));
  std::memcpy(result, out.c_str(), out.size() + 1);
  return result;
}

void xpt_free_pattern(char* pattern) { sf_free(pattern); }

int xpt_regcomp(const char* expression) {
  if (g_compiled) {
    regfree(&g_regex);
    g_compiled = false;
  }
  if (!expression) return REG_BADPAT;
  const int rc = regcomp(&g_regex, expression, 0);
  g_compiled = (rc == 0);
  return rc;
}

int xpt_regexec(const char* text) {
  if (!g_compiled || !text) return 0;
  return regexec(&g_regex, text, 0, nullptr, 0) == 0 ? 1 : 0;
}
