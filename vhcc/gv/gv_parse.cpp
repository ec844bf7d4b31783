// Wide bit vector parsing: binary, octal, decimal and hexadecimal text into a
// vector, and a vector from a 32-bit integer (see gv_wbv.h).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/xpt/xpt_sf.h"
#include "vhcc/gv/gv_decimal.h"
#include "vhcc/gv/gv_wbv.h"

namespace vh {

namespace {

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The letters ("0", "1", "x", "z") of the bits one character stands for in
// the radix, or 0 letters when the character is illegal there.
int digit_letters(int radix, char c, char out[4]) {
  const int width = radix == WBV_BINARY ? 1 : radix == WBV_OCTAL ? 3 : 4;
  if (c == 'x' || c == 'X' || c == 'z' || c == 'Z') {
    for (int k = 0; k < width; ++k) out[k] = (c == 'x' || c == 'X') ? 'x' : 'z';
    return width;
  }
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (radix == WBV_HEX && c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (radix == WBV_HEX && c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (value < 0 || value >= (1 << width)) return 0;
  for (int k = 0; k < width; ++k) out[k] = (value >> (width - 1 - k)) & 1 ? '1' : '0';
  return width;
}

// Appends the bits of one legal character; false (nothing appended) when
// they do not fit the width limit.
bool append_letters(Wbv* v, const char* letters, int n) {
  if (v->numBits + static_cast<std::uint32_t>(n) > kWbvMaxBits) return false;
  for (int k = 0; k < n; ++k) wbvAppendChar(v, letters[k]);
  return true;
}

// Binary, octal and hexadecimal (steps 4 and 5 of the parse).
void parse_digits(Wbv* v, const char* text, int radix) {
  bool held_illegal = false;
  const char* p = text;
  for (; *p; ++p) {
    char letters[4];
    const int n = digit_letters(radix, *p, letters);
    if (n == 0) {
      wbvErrno = WBV_ILL_CHAR;
      if (radix != WBV_OCTAL) {
        if (is_white(*p)) wbvErrno = WBV_OK;
        wbvLastCharPtr = p;
        return;
      }
      // Octal skips the character; the count stops at the first one.
      held_illegal = true;
      wbvLastCharPtr = p + 1;
      continue;
    }
    if (!append_letters(v, letters, n)) {
      wbvErrno = WBV_OVERFLOW;
      wbvLastCharPtr = p;
      return;
    }
    wbvLastCharPtr = p + 1;
    if (!held_illegal) ++wbvNumCharParsed;
  }
  if (held_illegal) {
    wbvLastCharPtr = p - 1;
    if (is_white(*wbvLastCharPtr)) wbvErrno = WBV_OK;
  }
}

}  // namespace

Wbv* strToWbv(const char* text, int radix) {
  Wbv* v = wbvInit(32);
  wbvNumCharParsed = 0;
  if (radix < WBV_BINARY || radix > WBV_HEX) {
    wbvLastCharPtr = text;
    wbvErrno = WBV_ILL_BASE;
    return nullptr;
  }
  wbvErrno = WBV_OK;
  wbvLastCharPtr = text;
  if (radix != WBV_DECIMAL) {
    parse_digits(v, text, radix);
  } else {
    const char* p = text;
    while (*p == '-' || (*p >= '0' && *p <= '9')) ++p;
    wbvLastCharPtr = p;
    wbvNumCharParsed = static_cast<int>(p - text);
    // A "-" after the first character is accepted by the scan but is no
    // part of a number: such a text converts like any other non-digit.
    const char* body = text + (*text == '-' ? 1 : 0);
    const bool inner_minus = p > body && std::memchr(body, '-', static_cast<std::size_t>(p - body)) != nullptr;
    if (*p || inner_minus) {
      Wbv* z = wbvInit(1);
      wbvAppendCode(z, WBV_Z);
      v = z;
    } else {
      const int saved_count = wbvNumCharParsed;
      const char* saved_ptr = wbvLastCharPtr;
      if (!decimalToWbv(v, text)) {
        // The value needs more bits than a vector holds: nothing is parsed.
        v->numBits = 0;
        wbvErrno = WBV_OVERFLOW;
        wbvNumCharParsed = 0;
        wbvLastCharPtr = text;
      } else {
        wbvNumCharParsed = saved_count;
        wbvLastCharPtr = saved_ptr;
      }
    }
  }
  if (wbvDebugCompile) {
    const int saved = wbvErrno;
    strToHex(v);
    // The shadow's "?" must not turn a good parse into a failed one.
    if (saved != WBV_OK || wbvErrno == WBV_INVALID_NUMBER) wbvErrno = saved;
  }
  return v;
}

Wbv* decimalToWbv(Wbv* v, const char* text) {
  if (!text) {
    std::fputs("Internal Error: decimalToWbv error, convert null string to wide bit vector \n", stderr);
    return nullptr;
  }
  // Normalise a copy (the caller's text stays as it is).
  std::string copy(text);
  copy.push_back('\0');
  copy.push_back('\0');
  const char* norm = skipLeadingZero(copy.data());
  const bool negative = norm[0] == '-';
  const char* digits = negative ? norm + 1 : norm;
  const std::size_t len = std::strlen(digits);
  // 10^19729 > 2^65536: a longer number cannot fit, and is not converted.
  if (len > 19730) {
    std::fprintf(stderr, "Internal Error in decimalToWbv, value of %zu digits exceeds the limit of %u bits\n", len,
                 kWbvMaxBits);
    return nullptr;
  }
  // The working area is the shared text buffer: a decimal parse overwrites
  // the text a writer left there.
  if (outputs.size() < len + 2) outputs.resize(len + 2);
  if (negative) {
    decimalMin1(outputs.data(), digits);
  } else {
    std::memcpy(outputs.data(), digits, len + 1);
  }
  std::vector<std::uint8_t> bits = gv_detail::decimal_to_bits(outputs.data(), std::strlen(outputs.data()), false);
  if (negative) {
    for (std::uint8_t& b : bits) b = b == 1 ? 0 : 1;
    bits.insert(bits.begin(), 1);
  }
  if (bits.size() > kWbvMaxBits) {
    std::fprintf(stderr, "Internal Error in decimalToWbv, value of %zu bits exceeds the limit of %u\n",
                 bits.size(), kWbvMaxBits);
    return nullptr;
  }
  // Room as right-justified building leaves it: steps of 16 above 32.
  const std::uint32_t n = static_cast<std::uint32_t>(bits.size());
  wbvGrowTo(v, n);
  std::memcpy(v->bits, bits.data(), n);
  v->numBits = n;
  v->sign = negative ? 1 : 0;
  v->carry = 0;
  if (wbvDebugCompile) {
    wbvRefreshDebug(v);
    strToOctal(v);
    strToDecimal(v);
  }
  return v;
}

char* skipLeadingZero(char* text) {
  char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  while (*p == '0') ++p;
  if (*p == '\0') {
    text[0] = '0';
    text[1] = '\0';
    return text;
  }
  if (negative) {
    p[-1] = '-';
    return p - 1;
  }
  return p;
}

void decimalMin1(char* dst, const char* src) {
  const std::size_t n = std::strlen(src);
  bool borrow = true;
  for (std::size_t i = n; i-- > 0;) {
    char c = src[i];
    if (borrow) {
      if (c != '0') {
        c = static_cast<char>(c - 1);
        borrow = false;
      } else {
        c = '9';
      }
    }
    dst[i] = c;
  }
  dst[n] = '\0';
  if (n > 1 && dst[0] == '0') std::memmove(dst, dst + 1, n);
}

void decimalPlus1(char* text) {
  const std::size_t n = std::strlen(text);
  for (std::size_t i = n; i-- > 0;) {
    if (text[i] == '9') {
      text[i] = '0';
    } else {
      text[i] = static_cast<char>(text[i] + 1);
      return;
    }
  }
  std::memmove(text + 1, text, n + 1);
  text[0] = '1';
}

Wbv* intToWbv(int value) {
  Wbv* v = wbvInit(32);
  const std::uint32_t u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 32; ++i) v->bits[31 - i] = static_cast<std::uint8_t>(u >> i & 1);
  v->numBits = 32;
  v->sign = v->bits[0];
  wbvRefreshDebug(v);
  return v;
}

int wbvFitsInInt(const char* text, int base) {
  int count = 0;
  if (base == 2) {
    for (const char* p = text; *p == '0' || *p == '1' || *p == 'x'; ++p) {
      if (++count > 32) return 0;
    }
    return 1;
  }
  if (base == 16) {
    for (const char* p = text; std::isxdigit(static_cast<unsigned char>(*p)) || *p == 'x'; ++p) {
      if (++count > 8) return 0;
    }
    return 1;
  }
  return 0;
}

}  // namespace vh
