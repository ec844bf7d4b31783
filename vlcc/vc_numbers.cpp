// Number token values (see vc_numbers.h).
#include "vlcc/vc_numbers.h"

#include <cmath>

namespace vc {

namespace {

// Turns the text of number tokens into values: a wrapped 32-bit integer, a double, or a string
// with one character per bit. The three conversions share no state and report no malformed text;
// characters they do not expect are mostly passed over. based_bits is the longest: it settles the
// width, reduces the digits to binary, octal or hexadecimal ones, and expands these from the
// right.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool unknown(char c) { return c == 'x' || c == 'z' || c == '?'; }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

std::int32_t unsized_value(std::string_view digits) {
  std::uint32_t v = 0;
  for (char c : digits) {
    // Unsigned arithmetic makes the wrap well defined: "4294967295" ends as -1.
    if (c >= '0' && c <= '9') v = v * 10u + static_cast<std::uint32_t>(c - '0');
  }
  return static_cast<std::int32_t>(v);
}

double real_value(std::string_view text) {
  double mantissa = 0.0;
  int fraction_digits = 0;
  bool after_point = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // The point only starts the count of fraction digits. "1_2.5e3" gives mantissa 125, one
      // fraction digit and exponent 3, hence 125 * 1000 / 10 = 12500.
      mantissa = mantissa * 10.0 + (c - '0');
      if (after_point) ++fraction_digits;
    } else if (c == '.') {
      after_point = true;
    } else if (c == 'e' || c == 'E') {
      break;
    }
  }
  long exponent = 0;
  bool negative = false;
  if (i < text.size()) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
      // Once the exponent reaches 100000 further digits are dropped, which keeps it below a
      // million and the long from overflowing.
      if (text[i] >= '0' && text[i] <= '9' && exponent < 100000) {
        exponent = exponent * 10 + (text[i] - '0');
      }
    }
  }
  if (negative) exponent = -exponent;
  return mantissa * std::pow(10.0, static_cast<double>(exponent)) /
         std::pow(10.0, static_cast<double>(fraction_digits));
}

std::string based_bits(std::string_view size, char base, std::string_view digits, bool* clipped) {
  if (clipped) *clipped = false;
  base = lower(base);
  // Width: the decimal value of the digits at the start of the size.
  std::int64_t width;
  if (!size.empty() && size[0] >= '0' && size[0] <= '9') {
    width = 0;
    for (char c : size) {
      if (c < '0' || c > '9') break;
      width = width * 10 + (c - '0');
      // Testing after every digit keeps width small, so a size of any length cannot overflow it.
      if (width > VC_MAX_NUMBER_WIDTH) {
        width = VC_MAX_NUMBER_WIDTH;
        if (clipped) *clipped = true;
        break;
      }
    }
  } else {
    width = base == 'b' ? 1 : 32;
  }

  std::string text;  // the digits, lowered, underscores and blanks dropped
  for (char c : digits) {
    c = lower(c);
    if (c != '_' && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') text += c;
  }
  int bits_per_digit = 4;
  if (base == 'b') {
    bits_per_digit = 1;
  } else if (base == 'o') {
    bits_per_digit = 3;
  } else if (base == 'd') {
    // The hexadecimal number of the same value (32 bits).
    std::uint32_t v = 0;
    for (char c : text) {
      if (c >= '0' && c <= '9') v = v * 10u + static_cast<std::uint32_t>(c - '0');
    }
    static const char hex[] = "0123456789abcdef";
    std::string h;
    // The body runs at least once, so the value 0 still yields the digit "0"; 26 yields "1a".
    do {
      h.insert(h.begin(), hex[v & 15u]);
      v >>= 4;
    } while (v != 0);
    text = h;
  }

  // Bits from the least significant position upwards.
  std::string lsb_first;
  for (auto it = text.rbegin(); it != text.rend() && static_cast<std::int64_t>(lsb_first.size()) < width; ++it) {
    const char c = *it;
    for (int b = 0; b < bits_per_digit; ++b) {
      // An unknown digit fills all its bits: a hexadecimal x becomes xxxx.
      lsb_first += unknown(c) ? c : static_cast<char>('0' + ((digit_value(c) >> b) & 1));
    }
  }
  // The last digit may overshoot the width: size 3 with hexadecimal f collects four bits and keeps
  // the lower three.
  if (static_cast<std::int64_t>(lsb_first.size()) > width) lsb_first.resize(static_cast<std::size_t>(width));
  // An unknown leftmost digit extends to the left, any other is padded with 0. Size 12 with
  // hexadecimal "x5" gives "xxxxxxxx0101". With no digits at all the result is all zeros.
  const char fill = !text.empty() && unknown(text.front()) ? text.front() : '0';
  lsb_first.resize(static_cast<std::size_t>(width), fill);
  return std::string(lsb_first.rbegin(), lsb_first.rend());
}

}  // namespace vc
