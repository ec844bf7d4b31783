// Wide bit vector text writers and the conversion to a 32-bit integer (see
// gv_wbv.h). Every text goes to the shared buffer `outputs`, which grows
// with the value.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/xpt_sf.h"
#include "vhcc/gv/gv_decimal.h"
#include "vhcc/gv/gv_wbv.h"

namespace vh {

namespace {

// The buffer grows but never shrinks, and each writer starts again at its first byte. A pointer
// returned by an earlier writer therefore holds overwritten text after the next call, and dangles
// if that call had to grow the buffer.
char* out_buffer(std::size_t n) {
  if (outputs.size() < n) outputs.resize(n);
  return outputs.data();
}

// Position k counts from the least significant end, while bits[0] is the most significant code.
// Positions above the top read as 0, which lets the octal and hex writers ask for a full group
// when the width is no multiple of 3 or 4.
inline unsigned code_at(const Wbv* v, std::uint32_t k) { return k < v->numBits ? v->bits[v->numBits - 1 - k] : 0u; }

// Weighted value of a group of bits from the least significant end; each
// code counts as the number it is stored as.
unsigned group_value(const Wbv* v, std::uint32_t first, std::uint32_t width) {
  unsigned value = 0;
  for (std::uint32_t j = 0; j < width; ++j) value += code_at(v, first + j) << j;
  return value;
}

// The decimal digits of a code string that holds x or z: repeated division
// by ten with the 4- and 5-bit window, each code weighted as a number.
std::string window_digits(std::vector<std::uint8_t> a) {
  // The division consumes the vector in place, hence the parameter by value. Each pass yields the
  // lowest remaining decimal digit and leaves the quotient in b, which the swap makes the next
  // dividend, so the digits collect in reverse order.
  int n = static_cast<int>(a.size());
  if (n <= 5 && bin2Dec(a.data(), n) >= 0 && bin2Dec(a.data(), n) < 10) {
    return std::string(1, static_cast<char>('0' + bin2Dec(a.data(), n)));
  }
  if (n < 4) return std::string(1, static_cast<char>('0' + bin2Dec(a.data(), n)));
  std::vector<std::uint8_t> b(a.size(), 0);
  std::string rev;
  do {
    int qn = 0;
    const int rem = binDiv1010(a.data(), &n, b.data(), &qn);
    rev.push_back(static_cast<char>('0' + rem));
    std::swap(a, b);
    n = qn;
  } while (n >= 4);
  // Fewer than four codes are too short for another division, so they form the leading digit
  // themselves; a zero here is dropped.
  const int last = bin2Dec(a.data(), n);
  if (last != 0) rev.push_back(static_cast<char>('0' + last));
  return std::string(rev.rbegin(), rev.rend());
}

}  // namespace

const char* wbvToStr(const Wbv* v, int radix) {
  // Zero width is refused here, whereas the binary, octal and hex writers give an empty text for
  // it when called directly.
  if (!v || !v->bits || v->numBits == 0) {
    std::fputs("Internal Error: wbvToStr error, wbvp or wbvp->bits is nil\n", stderr);
    return nullptr;
  }
  switch (radix) {
    case WBV_BINARY: return wbvToBinary(v);
    case WBV_OCTAL: return wbvToOctal(v);
    case WBV_DECIMAL: return wbvToDecimal(v);
    case WBV_HEX: return wbvToHex(v);
    default:
      std::fputs("Internal Error: wbvToStr error, without base \n", stderr);
      return nullptr;
  }
}

const char* wbvToBinary(const Wbv* v) {
  if (!v) return nullptr;
  char* out = out_buffer(v->numBits + 1);
  for (std::uint32_t k = 0; k < v->numBits; ++k) out[k] = mapBVToAscii[v->bits[k]];
  out[v->numBits] = '\0';
  return out;
}

const char* wbvToOctal(const Wbv* v) {
  if (!v) return nullptr;
  // The digit count rounds up: 8 bits give (8 + 2) / 3 = 3 digits, the first of them built from
  // two bits and a 0 from above the top.
  const std::uint32_t digits = (v->numBits + 2) / 3;
  char* out = out_buffer(digits + 1);
  for (std::uint32_t d = 0; d < digits; ++d) {
    out[digits - 1 - d] = static_cast<char>(static_cast<unsigned char>('0' + group_value(v, 3 * d, 3)));
  }
  out[digits] = '\0';
  return out;
}

const char* wbvToHex(const Wbv* v) {
  if (!v) return nullptr;
  const std::uint32_t digits = (v->numBits + 3) / 4;
  char* out = out_buffer(digits + 1);
  for (std::uint32_t d = 0; d < digits; ++d) {
    out[digits - 1 - d] = valToHexASCII(static_cast<int>(group_value(v, 4 * d, 4)));
  }
  out[digits] = '\0';
  return out;
}

const char* wbvToDecimal(const Wbv* v) {
  if (!v || !v->bits) {
    std::fputs("Internal Error: wbvToDecimal error, convert null wide bit vector \n", stderr);
    return nullptr;
  }
  std::vector<std::uint8_t> codes;
  if (!v->sign) {
    std::uint32_t k = 0;
    while (k < v->numBits && v->bits[k] == 0) ++k;
    codes.assign(v->bits + k, v->bits + v->numBits);
  } else {
    // A negative value is printed as its magnitude: complement, drop the sign position, convert,
    // then add one in decimal. For 1011 the complement is 0100, dropping the first code leaves
    // 100, which is 4, and adding one gives "-5".
    Wbv* copy = wbvDup(v);
    leftShiftOneBit(onesComplement(copy));
    std::uint32_t k = 0;
    while (k + 1 < copy->numBits && copy->bits[k] == 0) ++k;
    codes.assign(copy->bits + k, copy->bits + copy->numBits);
    // The copy is this routine's own: nobody else sees it.
    sf_free(copy->bits);
    sf_free(copy->binaryText);
    sf_free(copy->octalText);
    sf_free(copy->decimalText);
    sf_free(copy->hexText);
    sf_free(copy);
    // A signed vector of one bit is empty once its sign position is gone; the 0 put here becomes 1
    // after the increment, giving "-1".
    if (codes.empty()) codes.push_back(0);
  }
  // Values of 0 and 1 bits (every signed value, after the complement) by
  // words; values holding x or z by the bit-wise division.
  const bool binary = std::all_of(codes.begin(), codes.end(), [](std::uint8_t c) { return c < 2; });
  const std::string digits =
      binary ? gv_detail::bits_to_decimal(codes.data(), codes.size()) : window_digits(codes);
  // The three extra bytes are for the "-", the terminator and the digit that decimalPlus1 adds
  // when it carries out of the top, as from 999 to 1000.
  char* out = out_buffer(digits.size() + 3);
  char* p = out;
  if (v->sign) *p++ = '-';
  std::memcpy(p, digits.c_str(), digits.size() + 1);
  if (v->sign) decimalPlus1(p);
  // Tidy: zeros after an optional "-" go; an all-zero text is "0".
  char* q = p;
  while (*q == '0') ++q;
  if (*q == '\0') return std::strcpy(out, "0");
  if (q != p) std::memmove(p, q, std::strlen(q) + 1);
  return out;
}

char valToHexASCII(int value) {
  if (value >= 0 && value <= 9) return static_cast<char>('0' + value);
  if (value >= 10 && value <= 15) return static_cast<char>('A' + value - 10);
  std::fputs("Internal Error in valToHexASCII \n", stderr);
  return 0;
}

// The most significant code comes first, so 1, 0, 1 gives 5. A length outside 1 to 5 gives -1,
// which binGE10 takes as below ten.
int bin2Dec(const std::uint8_t* codes, int n) {
  if (n < 1 || n > 5) {
    std::fputs("Internal Error in bin2dec, convert 0 or 5 digits \n", stderr);
    return -1;
  }
  int value = 0;
  for (int k = 0; k < n; ++k) value = value * 2 + codes[k];
  return value;
}

// When the window is at least ten, subtracts ten in place and returns the quotient bit 1. The
// difference goes to the codes after the first: 1101 is 13, so the last three become 011. The
// first code keeps its stale value, and the caller must step past it.
int binGE10(std::uint8_t* codes, int n) {
  const int value = bin2Dec(codes, n);
  if (value < 10) return 0;
  if (n == 4 && value <= 15) {
    for (int k = 0; k < 3; ++k) codes[1 + k] = static_cast<std::uint8_t>((value - 10) >> (2 - k) & 1);
  } else if (n == 5 && value <= 19) {
    for (int k = 0; k < 4; ++k) codes[1 + k] = static_cast<std::uint8_t>((value - 10) >> (3 - k) & 1);
  } else if (n == 4) {
    std::fputs("Internal Error in binGE10, difference over 5 for 4 bits \n", stderr);
  } else if (n == 5) {
    std::fputs("Internal Error in binGE10, difference over 9 for 5 bits \n", stderr);
  }
  return 1;
}

// Long division by ten, one quotient code per window position, so n codes give n - 3 of quotient.
// It needs at least four codes and overwrites src. For 10111, the window 1011 gives 1 and leaves
// 001; the next window 0011 gives 0, so 23 yields quotient 10 and remainder 3.
int binDiv1010(std::uint8_t* src, const int* dividend_len, std::uint8_t* dst, int* quotient_len) {
  int count = *dividend_len;
  int start = 0, size = 4, q = 0, last = 0;
  while (count >= 4) {
    const int ge = binGE10(src + start, size);
    --count;
    dst[q++] = static_cast<std::uint8_t>(ge);
    last = ge;
    if (ge) {
      ++start;
    } else if (count >= 4) {
      // After a failed subtraction the four-code window must widen to take in the next code. A
      // five-code window below ten starts with a 0, so it can slide instead.
      if (size == 4) size = 5;
      else ++start;
    }
  }
  // A final successful subtraction moved start past the stale first code, so the remainder is one
  // code shorter than the window.
  if (last == 1) --size;
  *quotient_len = q;
  if (size != 1 && size != 3 && size != 4 && size != 5) return bin2Dec(src + start, 0);
  return bin2Dec(src + start, size);
}

// Works in place over the whole capacity, and turns x and z into 1 as well as 0.
Wbv* onesComplement(Wbv* v) {
  for (std::uint32_t k = 0; k < v->capacity; ++k) v->bits[k] = v->bits[k] == 1 ? 0 : 1;
  return v;
}

// Removes the most significant code and narrows the vector by one; the value is not doubled, as
// the remaining codes keep their weights. 0100 becomes 100.
Wbv* leftShiftOneBit(Wbv* v) {
  if (v->numBits == 0) return v;
  std::memmove(v->bits, v->bits + 1, v->capacity - 1);
  v->bits[v->capacity - 1] = 0;
  --v->numBits;
  return v;
}

// Collects the low 32 bits without looking at the sign flag, so a signed 1011 gives 11. An x or z
// ends the conversion with WBV_OVERFLOW and returns the bits below it: 1x01 gives 1. Nonzero codes
// above bit 31 also set WBV_OVERFLOW, but the low 32 bits are still returned.
int wbvToInt(const Wbv* v) {
  wbvErrno = WBV_OK;
  std::uint32_t result = 0;
  std::uint32_t i = 0;
  for (; i < v->numBits && i < 32; ++i) {
    const std::uint8_t c = v->bits[v->numBits - 1 - i];
    if (c == 1) {
      result |= 1u << i;
    } else if (c != 0) {
      wbvErrno = WBV_OVERFLOW;
      return static_cast<int>(result);
    }
  }
  for (; i < v->numBits; ++i) {
    if (v->bits[v->numBits - 1 - i] != 0) wbvErrno = WBV_OVERFLOW;
  }
  return static_cast<int>(result);
}

}  // namespace vh
