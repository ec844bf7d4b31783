/*
 * Formats a failure text in two passes, one to measure and one to write, and keeps only the latest
 * in a global string.
 */
#include "kyptcl/problem.h"

#include <cstdarg>
#include <cstdio>

std::string problemReport;

void setProblem(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // vsnprintf uses up its va_list, so the measuring pass gets a copy.
  va_list copy;
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, ap);
  va_end(ap);
  // Assigned last, so an argument may point into the old problemReport.
  problemReport = std::move(text);
}
