/*
 * Does arithmetic on times of up to 18 decimal digits, held as two parts where hi counts units of
 * TIME_BASE and lo holds the nine low digits. Division and the common divisor are built from the
 * compare, add, subtract and multiply functions. The eTIME variants compute the same values and
 * also carry a text of the expression, which BuildEquation puts together. Most functions expect
 * both parts to be non-negative and lo to stay below TIME_BASE.
 */
#include "tester/util/qrb_time.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"

const eTIME zeroeTIME{zeroTIME, nullptr};
const eTIME maxeTIME{maxTIME, nullptr};

// Indexed by operator code; the functions below use 7 for +, 8 for - and 11 for /. Entries must
// keep their positions.
const char* const TIMEoperatorText[27] = {"=",  "<>", ">=", "<=",      ">",        "<",  "~",
                                          "+",  "-",  "or", "*",       "/",        "%",  "..",
                                          "and", "",  ",",  "max()",   "min()",    "select()",
                                          "",   "",   "",   "T",       "",         "",   "("};

namespace {

// Each position is a factor of 1000, starting at picoseconds, the unit a TIME counts in. The blank
// at index 4 means plain seconds.
constexpr char kUnits[6] = {'p', 'n', 'u', 'm', ' ', 'K'};
// Doubling a divisor below this limit keeps it under 18 digits, which also ends the recursion in
// divide.
constexpr TIME kHalfRange{500000000, 0};

bool is_zero(TIME t) { return t.hi == 0 && t.lo == 0; }

// Tries ever larger doublings first and takes them off the shared remainder on the way back. For 7
// / 2 it reaches 8, which is too big; 4 fits, giving 2 and leaving 3; then 2 fits, giving 3 and
// leaving 1.
TIME divide(TIME& remainder, TIME divisor, TIME unit) {
  if (cmpTIME(remainder, divisor) < 0) return zeroTIME;
  TIME r = zeroTIME;
  if (cmpTIME(divisor, kHalfRange) < 0) r = divide(remainder, addTIME(divisor, divisor), addTIME(unit, unit));
  if (cmpTIME(remainder, divisor) >= 0) {
    r = addTIME(r, unit);
    remainder = subTIME(remainder, divisor);
  }
  return r;
}

char* copy_text(const std::string& s) {
  char* p = static_cast<char*>(XMalloc(s.size() + 1));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

}  // namespace

int cmpTIME(TIME a, TIME b) {
  if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
  if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
  return 0;
}

TIME atoTIME(const char* text) {
  const char* p = text;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  char digits[19];
  int n = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    // A nineteenth digit means too large, even if the leading digits are zeros. Text without
    // digits, such as one starting with a minus sign, gives zero.
    if (n == 18) return maxTIME;
    digits[n++] = *p++;
  }
  char field[19];
  std::memset(field, '0', 18);
  // Right-aligns the digits among zeros so that the fixed split works: "1234567890" becomes hi 1
  // and lo 234567890.
  std::memcpy(field + 18 - n, digits, static_cast<size_t>(n));
  TIME t{0, 0};
  for (int i = 0; i < 9; ++i) t.hi = t.hi * 10 + (field[i] - '0');
  for (int i = 9; i < 18; ++i) t.lo = t.lo * 10 + (field[i] - '0');
  return t;
}

TIME ltoTIME(int32_t n) { return {n / TIME_BASE, n % TIME_BASE}; }

TIME ftoTIME(double x) {
  double c = x + 0.5;
  // Written as a negation so that a NaN, which fails every comparison, also gives maxTIME.
  if (!(c > -2.0e18 && c < 1.0e18)) return maxTIME;  // outside the representable range
  auto hi = static_cast<int32_t>(c / 1e9);
  auto lo = static_cast<int32_t>(c - static_cast<double>(hi) * 1e9);
  return {hi, lo};
}

int32_t TIMEtol(TIME t) {
  // Unsigned arithmetic wraps instead of overflowing, so only the low 32 bits survive: {4,
  // 294967296} is 2^32 and gives 0.
  return static_cast<int32_t>(static_cast<uint32_t>(t.hi) * 1000000000u + static_cast<uint32_t>(t.lo));
}

double TIMEtof(TIME t) { return static_cast<double>(t.hi) * 1e9 + static_cast<double>(t.lo); }

const char* TIMEtoa(TIME t) {
  static char buf[32];
  if (t.hi != 0) {
    // The low part is padded to nine digits, or {1, 5} would print as 15 instead of 1000000005.
    // The buffer is overwritten by the next call.
    std::snprintf(buf, sizeof buf, "%ld%09ld", static_cast<long>(t.hi), static_cast<long>(t.lo));
  } else {
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(t.lo));
  }
  return buf;
}

TIME assignTIME(TIME t) { return t; }

eTIME assigneTIME(TIME t, const char* equation) {
  return {t, equation ? copy_text(equation) : nullptr};
}

const char* assignVar(eTIME e) { return e.equation; }

void getTIMEinternals(TIME t, int32_t* base, int32_t* hi, int32_t* lo) {
  *base = TIME_BASE;
  *hi = t.hi;
  *lo = t.lo;
}

void setTIMEinternals(TIME* t, int32_t base, int32_t hi, int32_t lo) {
  if (base != TIME_BASE) PBassertFail("time", 642);
  t->hi = hi;
  t->lo = lo;
}

TIME addTIME(TIME a, TIME b) {
  int64_t lo = static_cast<int64_t>(a.lo) + b.lo;
  int32_t carry = 0;
  if (lo > 999999999) {
    lo -= TIME_BASE;
    carry = 1;
  }
  return {static_cast<int32_t>(static_cast<int64_t>(a.hi) + b.hi + carry), static_cast<int32_t>(lo)};
}

TIME subTIME(TIME a, TIME b) {
  int64_t lo = static_cast<int64_t>(a.lo) - b.lo;
  int32_t borrow = 0;
  // Borrowing keeps lo non-negative even when the result is below zero: 0 - 1 gives {-1,
  // 999999999}, which cmpTIME still orders before zero.
  if (lo < 0) {
    lo += TIME_BASE;
    borrow = 1;
  }
  return {static_cast<int32_t>(static_cast<int64_t>(a.hi) - b.hi - borrow), static_cast<int32_t>(lo)};
}

// Multiplies by hand in six base-1000 digits, so the sums fit easily in 64 bits. 1500 * 2000 has
// digits 500, 1 and 0, 2; the sums 1000 and 2 become 0 and 3 after the carry, giving 3000000.
TIME multTIME(TIME a, TIME b) {
  auto split = [](TIME t, int32_t d[6]) {
    // d[0] least significant base-1000 digit
    d[0] = t.lo % 1000;
    d[1] = t.lo / 1000 % 1000;
    d[2] = t.lo / 1000000;
    d[3] = t.hi % 1000;
    d[4] = t.hi / 1000 % 1000;
    d[5] = t.hi / 1000000;
  };
  int32_t x[6];
  int32_t y[6];
  split(a, x);
  split(b, y);
  int64_t acc[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    // Products beyond the sixth digit are left out, so the result is kept modulo 10^18.
    for (int j = 0; i + j < 6; ++j) acc[i + j] += static_cast<int64_t>(x[i]) * y[j];
  }
  int64_t carry = 0;
  int32_t d[6];
  for (int i = 0; i < 6; ++i) {
    int64_t v = acc[i] + carry;
    carry = v / 1000;
    d[i] = static_cast<int32_t>(v % 1000);
  }
  return {d[5] * 1000000 + d[4] * 1000 + d[3], d[2] * 1000000 + d[1] * 1000 + d[0]};
}

TIME divTIME(TIME a, TIME b) {
  if (is_zero(b)) return maxTIME;
  // Times are never negative; a negative divisor would never end the doubling.
  if (cmpTIME(b, zeroTIME) < 0) return maxTIME;
  TIME remainder = a;
  return divide(remainder, b, TIME{0, 1});
}

TIME gcdTIME(TIME a, TIME b) {
  // Zero and maxTIME act as "no value" here: the other operand comes back unchanged.
  if (is_zero(b) || b == maxTIME || a == b) return a;
  if (a == maxTIME) return b;
  TIME big = cmpTIME(a, b) >= 0 ? a : b;
  TIME small = cmpTIME(a, b) >= 0 ? b : a;
  if (is_zero(small)) return big;
  // Euclid's method: for 18 and 12 the remainder is 6, then 12 and 6 leave 0, so 6 is returned.
  for (;;) {
    TIME q = divTIME(big, small);
    TIME r = subTIME(big, multTIME(q, small));
    if (cmpTIME(r, zeroTIME) <= 0) return small;
    big = small;
    small = r;
  }
}

int32_t percentTIMEtol(TIME part, TIME whole) {
  double p = TIMEtof(part);
  double w = TIMEtof(whole);
  // Tested before the whole, so 0 of 0 is 0 percent; a positive part of an empty whole is 100.
  if (p <= 0) return 0;
  if (p >= w || w <= 0) return 100;
  return static_cast<int32_t>(p * 100.0 / w + 0.5);
}

int PBformatTIME(char* out, char unit, int width, int decimals, const TIME* t) {
  int index = -1;
  for (int i = 0; i < 6; ++i) {
    if (kUnits[i] == unit) index = i;
  }
  std::string digits = TIMEtoa(*t);
  if (digits.size() > 18) digits = digits.substr(digits.size() - 18);
  int L = static_cast<int>(digits.size());
  if (unit == '?') {
    // Picks the largest unit that leaves at least one digit before the point. 1500 has 4 digits,
    // so index 1 is chosen and the text becomes 1.5nS.
    index = (L - 1) / 3;
    if (index < 0) index = 0;
    if (index > 5) index = 5;
  } else if (index < 0) {
    PBpushError("PBformatTIME", 0, "Invalid units specified");
    return -2;
  }
  std::string field = std::string(18 - digits.size(), '0') + digits;
  int I = 18 - 3 * index;
  std::string text = field.substr(0, static_cast<size_t>(I));
  size_t nz = text.find_first_not_of('0');
  text = nz == std::string::npos ? "0" : text.substr(nz);
  bool strip = decimals == -1;
  // Minus one asks for all decimals without trailing zeros. A fixed number cuts instead of
  // rounding: 1999 in 'n' with one decimal is 1.9nS.
  int ndec = strip ? 18 - I : decimals;
  if (ndec > 0) {
    text += '.';
    for (int k = 0; k < ndec; ++k) {
      size_t pos = static_cast<size_t>(I + k);
      text += pos < field.size() ? field[pos] : '0';
    }
    if (strip) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
  }
  if (kUnits[index] != ' ') text += kUnits[index];
  text += 'S';
  // Width only pads on the left and never shortens, so out needs room for the longer of the two
  // and the closing null.
  if (width != -1 && static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

char* BuildEquation(eTIME a, eTIME b, int op) {
  auto operand = [](const eTIME& e) {
    // An operand without text is written as its value in nanoseconds: "a" plus 1500 with code 7
    // gives "(a) + (1.5nS)".
    if (e.equation) return std::string(e.equation);
    char buf[64];
    PBformatTIME(buf, 'n', -1, -1, &e.value);
    return std::string(buf);
  };
  const char* optext = (op >= 0 && op < 27) ? TIMEoperatorText[op] : "";
  return copy_text("(" + operand(a) + ") " + optext + " (" + operand(b) + ")");
}

eTIME addeTIME(eTIME a, eTIME b) {
  eTIME r{addTIME(a.value, b.value), nullptr};
  // Two plain values get no text, so nothing is allocated for them.
  if (a.equation || b.equation) r.equation = BuildEquation(a, b, 7);
  return r;
}

eTIME subeTIME(eTIME a, eTIME b) {
  eTIME r{subTIME(a.value, b.value), nullptr};
  if (a.equation || b.equation) r.equation = BuildEquation(a, b, 8);
  return r;
}

TIME diveTIME(eTIME a, eTIME b, char** equation) {
  TIME q = divTIME(a.value, b.value);
  // The new text is built before the old one goes: an operand may hold the
  // very text being replaced.
  char* text = a.equation || b.equation ? BuildEquation(a, b, 11) : nullptr;
  // On entry *equation must be null or heap memory, since it is freed here.
  std::free(*equation);
  *equation = text;
  return q;
}

int cmpeTIME(eTIME a, eTIME b) {
  if (a.equation && b.equation) {
    int c = std::strcmp(a.equation, b.equation);
    return (c > 0) - (c < 0);
  }
  // A text against a plain value gives -1 in either order, so this result says only that they
  // differ.
  if (a.equation || b.equation) return -1;
  return cmpTIME(a.value, b.value);
}
