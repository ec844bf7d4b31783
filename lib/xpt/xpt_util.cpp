// Text, memory and diagnostic helpers (see xpt_util.h).
#include "lib/xpt/xpt_util.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/xpt/xpt_sf.h"

namespace {

// The result is unsigned, so bytes from 128 up keep positive values and order after ASCII in
// xpt_strcasecmp. The explicit A to Z range keeps the locale out of it.
inline unsigned char fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

inline bool is_white(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Compares two names skipping backslashes, folding case when asked.
int name_equal(const char* a, const char* b, bool ignore_case) {
  if (!a || !b) return 0;
  for (;;) {
    while (*a == '\\') ++a;
    while (*b == '\\') ++b;
    // At least one name has ended here, so they are equal only when both have. Backslashes were
    // skipped first, so "abc\" still equals "abc".
    if (!*a || !*b) return *a == *b;
    if (ignore_case ? fold(*a) != fold(*b) : *a != *b) return 0;
    ++a;
    ++b;
  }
}

}  // namespace

int xpt_streq(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

int xpt_strneq(const char* a, const char* b, int n) {
  if (!a || !b) return 0;
  if (n <= 0) return 1;
  return std::strncmp(a, b, static_cast<size_t>(n)) == 0;
}

int xpt_strcaseeq(const char* a, const char* b) {
  if (!a || !b) return 0;
  for (; *a && *b; ++a, ++b) {
    if (fold(*a) != fold(*b)) return 0;
  }
  // The loop stops when either text ends, so this holds only when both stand at their terminators.
  return *a == *b;
}

int xpt_strncaseeq(const char* a, const char* b, int n) {
  if (!a || !b) return 0;
  for (int i = 0; i < n; ++i) {
    if (fold(a[i]) != fold(b[i])) return 0;
    // The folded characters are equal, so b has ended too; going on would read past both
    // terminators.
    if (!a[i]) return 1;  // both ended here
  }
  return 1;
}

int xpt_nameeq(const char* a, const char* b) { return name_equal(a, b, false); }

int xpt_namecaseeq(const char* a, const char* b) { return name_equal(a, b, true); }

int xpt_strcasecmp(const char* a, const char* b) {
  if (!a) return 1;
  if (!b) return -1;
  for (;; ++a, ++b) {
    int d = fold(*a) - fold(*b);
    // With d equal to 0, a terminator in a means one in b as well, so one test ends the loop for
    // both texts.
    if (d != 0 || !*a) return d;
  }
}

char* xpt_str_toupper(char* text) {
  if (!text) return nullptr;
  for (; *text; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
  return text;
}

char* xpt_str_tolower(char* text) {
  if (!text) return nullptr;
  for (; *text; ++text) *text = static_cast<char>(fold(*text));
  return text;
}

// For example, "a \b--c d--e" becomes "a \b--c d": the first "--" lies in the escaped identifier,
// and the blank after c ends the escape. A mixed "-/" does not cut.
char* xpt_str_zero_double_dash_comment(char* line) {
  if (!line) return nullptr;
  bool escaped = false;
  char* p = line;
  for (; *p; ++p) {
    if (*p == '\\') {
      escaped = true;
    } else if (is_white(*p)) {
      escaped = false;
    } else if (!escaped && (p[0] == '-' || p[0] == '/') && p[1] == p[0]) {
      *p = '\0';
      return p;
    }
  }
  return p;
}

char* xpt_str_zero_trail_white(char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  while (n > 0 && is_white(text[n - 1])) --n;
  // This write happens even when nothing was trimmed, so the text must be writable. A text of
  // blanks becomes empty.
  text[n] = '\0';
  return text;
}

int xpt_str_isdigitstr(const char* text) {
  if (!text) return 0;
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') return 0;
  }
  return 1;
}

int xpt_is_name_word(const char* text, size_t length) {
  if (!text || length == 0) return 0;
  for (size_t i = 0; i < length; ++i) {
    // Taken as unsigned, bytes from 128 up pass the test below, so UTF-8 names are accepted; a
    // signed char would make them look like control characters.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= ' ' || c == 0x7f) return 0;
  }
  return 1;
}

char* xpt_itostr(int32_t value, char* buffer) {
  // The longest result, "-2147483648", has 11 characters and needs 12 bytes with its terminator.
  std::snprintf(buffer, 12, "%d", static_cast<int>(value));
  return buffer;
}

int32_t xpt_strtoi(const char* text, char** end, int base) {
  if (!text) {
    if (end) *end = nullptr;
    return 0;
  }
  // The casts keep the low 32 bits. Where long has 64 bits, "0xFFFFFFFF" in base 16 therefore
  // gives -1 instead of being clamped.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(std::strtol(text, end, base))));
}

double xpt_strtod(const char* text, char** end) {
  if (!text) {
    if (end) *end = nullptr;
    return 0.0;
  }
  return std::strtod(text, end);
}

char* xpt_strdup(const char* text) { return text ? strdup(text) : nullptr; }

void* xpt_memcopy(void* dest, const void* src, int32_t n) {
  if (dest && src && n > 0) std::memmove(dest, src, static_cast<size_t>(n));
  return dest;
}

int xpt_memeq(const void* a, const void* b, int32_t n) {
  // The length is tested before the pointers, so two null pointers with n = 0 count as equal.
  if (n <= 0) return 1;
  if (!a || !b) return 0;
  return std::memcmp(a, b, static_cast<size_t>(n)) == 0;
}

void* xpt_memzero(void* buffer, unsigned n) {
  if (buffer && n) std::memset(buffer, 0, n);
  return buffer;
}

void* xpt_memff(void* buffer, int32_t n) {
  if (buffer && n > 0) std::memset(buffer, 0xFF, static_cast<size_t>(n));
  return buffer;
}

char* xpt_const_str_alloc(size_t length) {
  constexpr size_t kBlock = 4000;
  static char* block = nullptr;  // the current block; earlier ones are kept
  static size_t left = 0;
  size_t need = length + 1;
  // A text of 3999 characters needs exactly 4000 bytes and still goes through the shared block. A
  // longer one leaves block and left as they were, so the current block stays in use.
  if (need > kBlock) return static_cast<char*>(sf_malloc(need));  // a block of its own
  // The rest of the old block is given up: with 10 bytes left, a text of 10 characters needs 11
  // and starts a new block. Texts handed out earlier stay valid.
  if (!block || left < need) {
    block = static_cast<char*>(sf_malloc(kBlock));
    left = kBlock;
  }
  char* room = block + (kBlock - left);
  left -= need;
  return room;
}

void xpt_assert_warn_print(const char* source, int line, const char* expression) {
  std::printf("Assertion warning: %4d in %-12s  '%s'\n", line, source, expression);
  std::fflush(stdout);
}

void xpt_assert_fail_print(const char* source, int line, const char* expression) {
  std::printf("Assertion failure: %4d in %-12s  '%s'\n", line, source, expression);
  std::fflush(stdout);
}
