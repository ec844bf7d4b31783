// Decimal <-> binary conversions by words (see gv_decimal.h).
#include "vhcc/gv/gv_decimal.h"

#include <algorithm>

namespace vh::gv_detail {

namespace {

// Converts between decimal text and bit strings through little-endian vectors of 32-bit words,
// multiplying or dividing the whole number by a power of ten per group of digits. One billion is
// the largest power of ten that fits in a word, hence groups of nine. Both directions trim high
// zero words, so an empty vector means zero.
constexpr std::uint32_t kBillion = 1000000000u;

// words: least significant first.
void mul_add(std::vector<std::uint32_t>& words, std::uint32_t mul, std::uint32_t add) {
  // The addend enters as the first carry. A word times `mul` plus a carry below 2^32 stays within
  // 64 bits, so at most one new word is needed at the end. Zero added to an empty vector leaves it
  // empty.
  std::uint64_t carry = add;
  for (std::uint32_t& w : words) {
    const std::uint64_t t = static_cast<std::uint64_t>(w) * mul + carry;
    w = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  if (carry) words.push_back(static_cast<std::uint32_t>(carry));
}

// Divides in place, returns the remainder; drops leading zero words.
std::uint32_t div_small(std::vector<std::uint32_t>& words, std::uint32_t d) {
  std::uint64_t rem = 0;
  for (std::size_t i = words.size(); i-- > 0;) {
    // The remainder is below `d`, so the quotient of each step fits in 32 bits. `d` must not be
    // zero.
    const std::uint64_t cur = (rem << 32) | words[i];
    words[i] = static_cast<std::uint32_t>(cur / d);
    rem = cur % d;
  }
  while (!words.empty() && words.back() == 0) words.pop_back();
  return static_cast<std::uint32_t>(rem);
}

}  // namespace

std::vector<std::uint8_t> decimal_to_bits(const char* digits, std::size_t len, bool minus_one) {
  std::vector<std::uint32_t> words;
  std::size_t i = 0;
  // The odd-sized group goes first so that the others hold nine digits: 20 digits are taken as 2,
  // 9 and 9.
  const std::size_t first = len % 9 ? len % 9 : 9;
  while (i < len) {
    const std::size_t take = i == 0 ? std::min(first, len) : 9;
    std::uint32_t chunk = 0, scale = 1;
    for (std::size_t k = 0; k < take; ++k) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i + k] - '0');
      scale *= 10;
    }
    // For "12345678901" the first pass stores 12; the second computes 12 * 10^9 + 345678901,
    // giving the words 3755744309 and 2.
    mul_add(words, scale, chunk);
    i += take;
  }
  while (!words.empty() && words.back() == 0) words.pop_back();
  if (minus_one && !words.empty()) {
    for (std::uint32_t& w : words) {
      // The test sees the value before the decrement: a zero word wraps to all ones and the borrow
      // moves on, so {0, 1} becomes {4294967295, 0}.
      if (w--) break;  // borrow stops at the first nonzero word
    }
    while (!words.empty() && words.back() == 0) words.pop_back();
  }
  std::vector<std::uint8_t> bits;
  if (words.empty()) return {0};
  const std::uint32_t top = words.back();
  int top_bits = 32;
  while (top_bits > 1 && !(top >> (top_bits - 1) & 1)) --top_bits;
  bits.reserve((words.size() - 1) * 32 + static_cast<std::size_t>(top_bits));
  for (int b = top_bits - 1; b >= 0; --b) bits.push_back(static_cast<std::uint8_t>(top >> b & 1));
  // The top word was written without its leading zeros; the lower words need all 32 bits, as their
  // zeros are significant.
  for (std::size_t w = words.size() - 1; w-- > 0;) {
    for (int b = 31; b >= 0; --b) bits.push_back(static_cast<std::uint8_t>(words[w] >> b & 1));
  }
  return bits;
}

std::string bits_to_decimal(const std::uint8_t* bits, std::size_t n) {
  std::vector<std::uint32_t> words((n + 31) / 32, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t pos = n - 1 - k;  // bit number from the least significant end
    if (bits[k] & 1) words[pos / 32] |= 1u << (pos % 32);
  }
  while (!words.empty() && words.back() == 0) words.pop_back();
  if (words.empty()) return "0";
  std::string rev;  // digits, least significant first
  while (!words.empty()) {
    std::uint32_t r = div_small(words, kBillion);
    for (int k = 0; k < 9; ++k) {
      rev.push_back(static_cast<char>('0' + r % 10));
      r /= 10;
      // Only the last group may end early. For 5000000007 the first remainder, 7, is padded to
      // nine digits, and the second adds just the 5.
      if (words.empty() && r == 0) break;
    }
  }
  while (rev.size() > 1 && rev.back() == '0') rev.pop_back();
  return std::string(rev.rbegin(), rev.rend());
}

}  // namespace vh::gv_detail
