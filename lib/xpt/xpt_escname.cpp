// Names in printable Verilog form (see xpt_make_escaped_name in xpt_util.h).
#include <cstring>
#include <string>

#include "lib/xpt/xpt_util.h"

namespace {

inline bool is_alnum_(char c) {
  // Explicit ASCII ranges keep the answer independent of the locale.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when `name` can be printed as it is.
bool is_plain(const char* name, size_t len, bool no_dots, bool no_index) {
  if (name[0] == '$' || is_digit(name[0])) return false;
  for (size_t i = 0; i < len; ++i) {
    char c = name[i];
    if (is_alnum_(c) || c == '$') continue;
    // Reading one past `i` is within bounds: at the last character it meets the terminator, which
    // is not alphanumeric, so "a.b" is plain but "a." is not.
    if (c == '.' && !no_dots && i > 0 && is_alnum_(name[i + 1])) continue;
    if (c == '[' && !no_index && i > 0) {
      size_t k = i + 1;
      while (is_digit(name[k])) ++k;
      // "bus[3]" passes, while "bus[3][1]" fails because its first "]" is not the last character.
      if (name[k] == ']' && k == len - 1) return true;  // a final "[digits]"
    }
    return false;
  }
  return true;
}

}  // namespace

const char* xpt_make_escaped_name(const char* name, int no_dots, int no_index, int trailing_blank) {
  // Each call overwrites this buffer, so a caller that needs two names at once must copy the
  // first.
  static std::string result;
  if (!name) return "(null)";
  size_t len = std::strlen(name);
  if (len >= 2048) return "(name_too_long)";
  // A name that already starts with a backslash is returned unchanged, without the trailing blank
  // even when one is asked for.
  if (len == 0 || name[0] == '\\' || is_plain(name, len, no_dots, no_index)) {
    result.assign(name, len);
  } else {
    result = "\\";
    result.append(name, len);
    if (trailing_blank) result += ' ';
  }
  return result.c_str();
}
