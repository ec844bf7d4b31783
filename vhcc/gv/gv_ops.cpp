// Wide bit vector arithmetic, logic, shifts and compares (see gv_wbv.h).
//
// Every bit operation is a lookup in a table over the four values 0, 1, x, z
// indexed first * 4 + second; a stored code of 3 or more is looked up as z.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vhcc/gv/gv_wbv.h"

namespace vh {

namespace {

// Works on vectors that hold one code per byte, most significant first, with results read from
// small four-valued tables. The logic, add, subtract, multiply and extract routines build a new
// vector, while not and the shifts change their argument and return it. Compares first call
// operandLength, which leaves the aligned operands in the shared bits1, bits2 and resultBits, so a
// later compare overwrites them. Bad shift or extract arguments give a null result and set
// wbvErrno; a sum or product over the width limit gives null with a message.
constexpr std::uint8_t Z = WBV_Z;

// A 0 decides an AND whatever the other bit is, so 0 with x gives 0. With 1 and x the index is 1 *
// 4 + 2 = 6, which holds 2, the code of x.
constexpr std::uint8_t wbvAndTable[16] = {0, 0, 0, 0, 0, 1, 2, Z, 0, 2, 2, Z, 0, Z, Z, Z};
constexpr std::uint8_t wbvOrTable[16] = {0, 1, 2, Z, 1, 1, 1, 1, 2, 1, 2, Z, Z, 1, Z, Z};
constexpr std::uint8_t wbvNandTable[16] = {1, 1, 1, 1, 1, 0, 2, Z, 1, 2, 2, Z, 1, Z, Z, Z};
constexpr std::uint8_t wbvNorTable[16] = {1, 0, 2, Z, 0, 0, 0, Z, 2, 0, 2, Z, Z, Z, Z, Z};
constexpr std::uint8_t wbvXorTable[16] = {0, 1, 2, Z, 1, 0, 2, Z, 2, 2, 2, Z, Z, Z, Z, Z};
constexpr std::uint8_t wbvNotTable[4] = {1, 0, 2, Z};
// Half adder: pairs carry, sum.
constexpr std::uint8_t wbvAdditionTable[16][2] = {
    {0, 0}, {0, 1}, {0, 2}, {0, Z},  //
    {0, 1}, {1, 0}, {0, 2}, {0, Z},  //
    {0, 2}, {0, 2}, {0, 2}, {0, Z},  //
    {0, Z}, {0, Z}, {0, Z}, {0, Z},
};
// Product of two bits (the pairs' first element is never read).
constexpr std::uint8_t wbvMultiplyTable[16][2] = {
    {0, 0}, {0, 0}, {0, 0}, {0, 0},  //
    {0, 0}, {0, 1}, {0, 2}, {0, Z},  //
    {0, 0}, {0, 2}, {0, 2}, {0, Z},  //
    {0, 0}, {0, Z}, {0, Z}, {0, Z},
};

// Clamping keeps every table index within 0 to 15, whatever byte is stored.
inline unsigned ix(std::uint8_t code) { return code < 3 ? code : 3u; }
inline unsigned ix2(std::uint8_t a, std::uint8_t b) { return ix(a) * 4 + ix(b); }

// Bit k counted from the least significant end, 0 beyond the width.
inline std::uint8_t bit_at(const std::uint8_t* bits, std::uint32_t n, std::uint32_t k) {
  // This is how a narrower operand is widened with zeros without being copied: for 101, k = 3
  // already yields 0.
  return k < n ? bits[n - 1 - k] : std::uint8_t{0};
}

Wbv* too_wide(const char* routine, std::size_t n) {
  std::fprintf(stderr, "Internal Error in %s, result of %zu bits exceeds the limit of %u bits\n", routine, n,
               kWbvMaxBits);
  return nullptr;
}

Wbv* bitwise(const Wbv* a, const Wbv* b, const std::uint8_t (&table)[16]) {
  // The result is as wide as the wider operand. Both operands must be non-null, since their widths
  // are read at once.
  const std::uint32_t n = a->numBits > b->numBits ? a->numBits : b->numBits;
  Wbv* r = wbvInit(static_cast<int>(n));
  for (std::uint32_t k = 0; k < n; ++k) {
    r->bits[n - 1 - k] = table[ix2(bit_at(a->bits, a->numBits, k), bit_at(b->bits, b->numBits, k))];
  }
  r->numBits = n;
  wbvRefreshDebug(r);
  return r;
}

// The sum of two code strings (most significant first) as the adder forms
// it: max width, one bit more when the final carry is 1 and `widen`.
std::vector<std::uint8_t> add_codes(const std::uint8_t* a, std::uint32_t na, const std::uint8_t* b,
                                    std::uint32_t nb, bool widen, std::uint8_t* carry_out) {
  const std::uint32_t n = na > nb ? na : nb;
  // One slot more than the width is reserved at the front for the final carry.
  std::vector<std::uint8_t> r(n + 1, 0);
  std::uint8_t c = 0;
  for (std::uint32_t k = 0; k < n; ++k) {
    // A full adder from two half adders: the carry meets bit a, then that sum meets bit b. For 1 +
    // 1 + 1 the first gives carry 1, sum 0 and the second carry 0, sum 1, so the bit is 1 and the
    // carry 1.
    const auto& p1 = wbvAdditionTable[ix2(c, bit_at(a, na, k))];
    const auto& p2 = wbvAdditionTable[ix2(p1[1], bit_at(b, nb, k))];
    r[n - k] = p2[1];
    // The two half adders cannot both carry, so the sum column is enough to join their carries.
    // Sums with x or z carry 0 in the table, so an unknown bit does not spread upward.
    c = wbvAdditionTable[ix2(p1[0], p2[0])][1];
  }
  *carry_out = c;
  // With `widen`, 11 + 01 gives 100; without it the result is 00 and the 1 survives only in
  // carry_out.
  if (c == 1 && widen) {
    r[0] = 1;
  } else {
    r.erase(r.begin());
  }
  return r;
}

Wbv* vector_of(const std::vector<std::uint8_t>& codes, std::uint32_t capacity) {
  Wbv* r = wbvInit(static_cast<int>(capacity));
  // The copy is not checked against `capacity`, so callers must pass at least the number of codes.
  if (!codes.empty()) std::memcpy(r->bits, codes.data(), codes.size());
  r->numBits = static_cast<std::uint32_t>(codes.size());
  return r;
}

// The hex trace of the subtraction's steps (lclDebug only).
void trace_hex(int line, const std::vector<std::uint8_t>& codes) {
  if (!lclDebug) return;
  static const char kDigits[] = "0123456789abcdef";
  // Pads on the left to whole bytes: 10 codes get 6 zeros and print as 4 digits. A group of four
  // with an x or z prints as a question mark.
  const std::size_t pad = (8 - codes.size() % 8) % 8;
  std::string hex;
  for (std::size_t k = 0; k < codes.size() + pad; k += 4) {
    unsigned value = 0;
    bool unknown = false;
    for (std::size_t j = 0; j < 4; ++j) {
      const std::uint8_t c = k + j < pad ? 0 : codes[k + j - pad];
      unknown = unknown || c >= 2;
      value = value * 2 + (c & 1u);
    }
    hex.push_back(unknown ? '?' : kDigits[value]);
  }
  std::printf("%d:hex:\"%s\"\n", line, hex.c_str());
}

bool bad_shift(Wbv* v, int count) {
  if (!v) {
    wbvErrno = WBV_INVALID_NUMBER;
    return true;
  }
  // The sign is tested before the cast, which would turn a negative count into a large one. A
  // count equal to the width is allowed and shifts out every bit.
  if (count < 0 || static_cast<std::uint32_t>(count) > v->numBits) {
    wbvErrno = WBV_ILL_SHIFT_COUNT;
    return true;
  }
  return false;
}

int compare_aligned(const Wbv* a, const Wbv* b, int equal_result) {
  const int n = operandLength(a, b);
  for (int k = 0; k < n; ++k) {
    // The highest differing position decides. Raw codes are compared, so the sign field plays no
    // part and x, code 2, ranks above 1.
    if (bits1[k] != bits2[k]) return bits1[k] > bits2[k] ? 1 : 0;
  }
  return equal_result;
}

}  // namespace

Wbv* wbvAnd(const Wbv* a, const Wbv* b) { return bitwise(a, b, wbvAndTable); }
Wbv* wbvNand(const Wbv* a, const Wbv* b) { return bitwise(a, b, wbvNandTable); }
Wbv* wbvOr(const Wbv* a, const Wbv* b) { return bitwise(a, b, wbvOrTable); }
Wbv* wbvNor(const Wbv* a, const Wbv* b) { return bitwise(a, b, wbvNorTable); }
Wbv* wbvXor(const Wbv* a, const Wbv* b) { return bitwise(a, b, wbvXorTable); }

// Inverts in place, so the caller's vector changes and the returned pointer is the same one. An x
// stays x, and the sign follows the new top bit.
Wbv* wbvNot(Wbv* v) {
  if (!v) {
    wbvErrno = WBV_INVALID_NUMBER;
    return nullptr;
  }
  for (std::uint32_t k = 0; k < v->numBits; ++k) v->bits[k] = wbvNotTable[ix(v->bits[k])];
  if (v->numBits) v->sign = v->bits[0];
  wbvRefreshDebug(v);
  wbvErrno = WBV_OK;
  return v;
}

Wbv* wbvAdd(const Wbv* a, const Wbv* b) {
  std::uint8_t carry = 0;
  // The sum may grow by a bit only when both sign fields are 0; otherwise the carry out of the top
  // is dropped from the bits and kept in the carry field.
  const std::vector<std::uint8_t> sum =
      add_codes(a->bits, a->numBits, b->bits, b->numBits, !a->sign && !b->sign, &carry);
  if (sum.size() > kWbvMaxBits) return too_wide("wbvAdd", sum.size());
  const std::uint32_t n = a->numBits > b->numBits ? a->numBits : b->numBits;
  Wbv* r = vector_of(sum, n + 1);
  r->carry = carry;
  wbvRefreshDebug(r);
  return r;
}

Wbv* wbvSub(const Wbv* a, const Wbv* b) {
  const std::uint32_t n = a->numBits > b->numBits ? a->numBits : b->numBits;
  // c = not b, b first widened with zeros to a's width.
  std::vector<std::uint8_t> c(n, 0);
  const std::uint32_t cw = b->numBits < a->numBits ? a->numBits : b->numBits;
  c.resize(cw);
  // Copies b right-aligned, so that the zeros in front are inverted with it in the next step.
  for (std::uint32_t k = 0; k < b->numBits; ++k) c[cw - b->numBits + k] = b->bits[k];
  trace_hex(712, c);
  for (std::uint8_t& code : c) code = wbvNotTable[ix(code)];
  const std::uint8_t csign = c.empty() ? 0 : c[0];
  wbvErrno = WBV_OK;
  trace_hex(715, c);
  std::uint8_t carry = 0;
  // Subtraction is a + not b + 1. For 101 - 011 the complement is 100, whose top bit forbids
  // widening: the sum is 001, and adding one gives 010.
  const std::vector<std::uint8_t> r1 = add_codes(a->bits, a->numBits, c.data(), cw, !a->sign && !csign, &carry);
  trace_hex(718, r1);
  const std::uint8_t one = 1;
  std::vector<std::uint8_t> r =
      add_codes(r1.data(), static_cast<std::uint32_t>(r1.size()), &one, 1, true, &carry);
  std::uint8_t sign = 0;
  // The added one can carry past the width: 11 - 11 gives 11 + 00 = 11, then 100, which is cut
  // back to 00.
  if (r.size() > n) {
    // The carry bit at the top goes; sign is the new top bit.
    r.erase(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(r.size() - n));
    sign = r.empty() ? 0 : r[0];
  }
  Wbv* v = vector_of(r, n);
  v->sign = sign;
  v->carry = r.empty() ? 0 : r[0];
  wbvRefreshDebug(v);
  return v;
}

Wbv* wbvMultiply(const Wbv* a, const Wbv* b) {
  const std::uint32_t na = a->numBits, nb = b->numBits;
  // Computed in 64 bits so that adding the two widths cannot wrap before the limit is checked.
  const std::uint64_t w = static_cast<std::uint64_t>(na) + nb + 1;
  if (na == 0) return wbvInit(static_cast<int>(w));
  if (w > kWbvMaxBits) return too_wide("wbvMultiply", static_cast<std::size_t>(w));
  // r least significant first; each partial product i * b is added at
  // position i, and a carry runs on until it stops (it never leaves w bits).
  std::vector<std::uint8_t> r(w, 0);
  // Schoolbook multiplication: 11 * 11 first stores 3, then adds 3 at position 1, which is 6, and
  // reaches 9, or 01001 in the five reserved bits.
  for (std::uint32_t i = 0; i < na; ++i) {
    const std::uint8_t ai = a->bits[na - 1 - i];
    if (ai == 0) continue;  // a zero partial product leaves r as it is
    std::uint8_t c = 0;
    std::uint32_t k = i;
    for (std::uint32_t j = 0; j < nb; ++j, ++k) {
      const std::uint8_t p = wbvMultiplyTable[ix2(ai, b->bits[nb - 1 - j])][1];
      const auto& p1 = wbvAdditionTable[ix2(c, r[k])];
      const auto& p2 = wbvAdditionTable[ix2(p1[1], p)];
      r[k] = p2[1];
      c = wbvAdditionTable[ix2(p1[0], p2[0])][1];
    }
    // Only the carry is left to add; it moves on through 1 bits and is absorbed by the first 0, x
    // or z.
    for (; c && k < w; ++k) {
      const auto& p1 = wbvAdditionTable[ix2(c, r[k])];
      r[k] = p1[1];
      c = p1[0];
    }
  }
  Wbv* v = wbvInit(static_cast<int>(w));
  // r grew from the least significant end, so it is reversed into the stored order.
  for (std::uint32_t k = 0; k < w; ++k) v->bits[w - 1 - k] = r[k];
  v->numBits = static_cast<std::uint32_t>(w);
  wbvRefreshDebug(v);
  return v;
}

Wbv* wbvLeftShift(Wbv* v, int count, int fill) {
  if (bad_shift(v, count)) return nullptr;
  const std::uint32_t n = v->numBits, cnt = static_cast<std::uint32_t>(count);
  if (cnt > 0) {
    // The carry field keeps the last bit pushed out: shifting 1011 left by 2 drops 10, so it takes
    // the 0 at index 1.
    v->carry = v->bits[cnt - 1];
    std::memmove(v->bits, v->bits + cnt, n - cnt);
    std::uint8_t code;
    // A letter or digit is translated to its bit code; other values are stored as codes unchanged,
    // so both '1' and 1 can be passed.
    if (fill >= 0 && fill < 256 && std::isalnum(fill)) code = mapAsciiToBV[static_cast<unsigned>(fill)];
    else code = static_cast<std::uint8_t>(fill);
    std::memset(v->bits + (n - cnt), code, cnt);
  }
  if (n) v->sign = v->bits[0];
  wbvRefreshDebug(v);
  wbvErrno = WBV_OK;
  return v;
}

Wbv* wbvRightLogicalShift(Wbv* v, int count, int fill) {
  if (bad_shift(v, count)) return nullptr;
  const std::uint32_t n = v->numBits, cnt = static_cast<std::uint32_t>(count);
  if (cnt > 0) {
    v->carry = v->bits[n - cnt];
    std::memmove(v->bits + cnt, v->bits, n - cnt);
    // The fill must be a bit code here, as no character is translated. Shifting 1011 right by 2
    // with 0 gives 0010, and the carry field gets the 1 at index 2.
    std::memset(v->bits, static_cast<std::uint8_t>(fill), cnt);
  }
  v->sign = 0;
  wbvRefreshDebug(v);
  wbvErrno = WBV_OK;
  return v;
}

Wbv* wbvRightArithmeticShift(Wbv* v, int count) {
  if (bad_shift(v, count)) return nullptr;
  const std::uint32_t n = v->numBits, cnt = static_cast<std::uint32_t>(count);
  if (n) v->sign = v->bits[0];
  if (cnt > 0) {
    const std::uint8_t top = v->bits[0];
    v->carry = v->bits[n - cnt];
    std::memmove(v->bits + cnt, v->bits, n - cnt);
    // The vacated places repeat the old top bit: 1010 shifted by 1 becomes 1101 with a carry field
    // of 0. A count equal to the width leaves copies of that bit alone.
    std::memset(v->bits, top, cnt);
  }
  wbvRefreshDebug(v);
  wbvErrno = WBV_OK;
  return v;
}

Wbv* wbvFieldExtract(const Wbv* v, int start, int size) {
  // The end of the field is computed in 64 bits so that a large start plus size cannot overflow.
  // An empty field is refused as well.
  if (!v || start < 0 || static_cast<std::uint32_t>(start) >= v->numBits || size <= 0 ||
      static_cast<std::int64_t>(start) + size > static_cast<std::int64_t>(v->numBits)) {
    wbvErrno = WBV_INVALID_NUMBER;
    return nullptr;
  }
  Wbv* r = wbvInit(size);
  // `start` counts from the least significant end, so it is converted to an offset from the front:
  // start 2, size 3 in 110100 copies from index 6 - 2 - 3 = 1 and gives 101.
  std::memcpy(r->bits, v->bits + (v->numBits - static_cast<std::uint32_t>(start) - static_cast<std::uint32_t>(size)),
              static_cast<std::size_t>(size));
  r->numBits = static_cast<std::uint32_t>(size);
  r->sign = r->bits[0];
  wbvRefreshDebug(r);
  return r;
}

// Points bits1 and bits2 at operands of equal width and returns that width. Only the narrower one
// is copied, with zeros in front; the other pointer refers to the operand itself, so both hold
// only until the next call or until that operand changes.
int operandLength(const Wbv* a, const Wbv* b) {
  const std::uint32_t na = a->numBits, nb = b->numBits;
  const std::uint32_t n = na > nb ? na : nb;
  // The scratch only grows here; a resize may move it, which invalidates pointers from an earlier
  // call.
  if (resultBits.size() < n) resultBits.resize(n);
  if (na < n) {
    std::memset(resultBits.data(), 0, n - na);
    if (na) std::memcpy(resultBits.data() + (n - na), a->bits, na);
    bits1 = resultBits.data();
    bits2 = b->bits;
  } else if (nb < n) {
    std::memset(resultBits.data(), 0, n - nb);
    if (nb) std::memcpy(resultBits.data() + (n - nb), b->bits, nb);
    bits1 = a->bits;
    bits2 = resultBits.data();
  } else {
    bits1 = a->bits;
    bits2 = b->bits;
  }
  return static_cast<int>(n);
}

int wbvEQ(const Wbv* a, const Wbv* b) {
  // Two null operands count as equal, one null as different. wbvGT and wbvGE make no such test and
  // need both operands.
  if (!a || !b) return !a && !b ? 1 : 0;
  const int n = operandLength(a, b);
  // Codes are compared as bytes, so x equals x, and 011 equals 11 after widening.
  return n == 0 || std::memcmp(bits1, bits2, static_cast<std::size_t>(n)) == 0 ? 1 : 0;
}

// The last argument is the answer for equal operands, the only point where this and wbvGE differ.
int wbvGT(const Wbv* a, const Wbv* b) { return compare_aligned(a, b, 0); }
int wbvGE(const Wbv* a, const Wbv* b) { return compare_aligned(a, b, 1); }

}  // namespace vh
