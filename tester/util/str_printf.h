// printf-style formatting into a std::string of any length, for the
// library's own messages and report lines.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// The text `fmt` makes with the arguments (empty after a format error).
__attribute__((format(printf, 1, 2))) inline std::string str_printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  std::vsnprintf(s.data(), s.size(), fmt, again);
  va_end(again);
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}
