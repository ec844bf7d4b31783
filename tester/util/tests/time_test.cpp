// TIME values: hand-worked cases, random arithmetic and formatting against
// Python integers in picoseconds, and seeded mutation of atoTIME input.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/qrb_time.h"
#include "tester/util/tests/util_test.h"

namespace {

// Checks TIME, a pair in which hi counts units of 10^9 picoseconds and lo holds the rest. This
// helper joins the formatted text and the returned length, so "100nS/5" checks both at once, and a
// negative result becomes "ERR" as in the Python script. Hand-worked cases come first, then values
// that carry the text of their equation, and then random values and mutated texts compared with
// Python integers.
std::string fmt(TIME t, char unit, int width, int decimals) {
  char buf[128];
  int n = PBformatTIME(buf, unit, width, decimals, &t);
  return n < 0 ? "ERR" : std::string(buf) + "/" + std::to_string(n);
}

TEST(QrbTime, Conversions) {
  EXPECT_EQ(atoTIME("  100000"), (TIME{0, 100000}));
  // Reading stops at the first character that is no digit, so 1.5 gives 1; ftoTIME below rounds
  // 1.5 to 2.
  EXPECT_EQ(atoTIME("1.5"), (TIME{0, 1}));
  EXPECT_EQ(atoTIME("1000000000"), (TIME{1, 0}));
  // Nineteen digits are more than the pair can hold and give maxTIME, which is itself the eighteen
  // nines of the next case.
  EXPECT_EQ(atoTIME("1234567890123456789"), maxTIME);
  EXPECT_EQ(atoTIME("999999999999999999"), maxTIME);
  EXPECT_EQ(atoTIME("ns"), zeroTIME);
  EXPECT_EQ(atoTIME(""), zeroTIME);
  // lo is padded to nine digits once hi is not zero: 1 and 000000005.
  EXPECT_STREQ(TIMEtoa(TIME{1, 5}), "1000000005");
  EXPECT_STREQ(TIMEtoa(TIME{0, 5}), "5");
  EXPECT_EQ(ltoTIME(2000000001), (TIME{2, 1}));
  EXPECT_EQ(ftoTIME(1.5), (TIME{0, 2}));
  EXPECT_EQ(ftoTIME(2999999999.4), (TIME{2, 999999999}));
  EXPECT_EQ(ftoTIME(1e30), maxTIME);
  EXPECT_EQ(TIMEtol(TIME{1, 5}), 1000000005);
  EXPECT_DOUBLE_EQ(TIMEtof(TIME{3, 7}), 3000000007.0);
  // Rounded to the nearest whole number: 33.3 gives 33 and 66.7 gives 67. A zero divisor gives
  // 100.
  EXPECT_EQ(percentTIMEtol(TIME{0, 1}, TIME{0, 3}), 33);
  EXPECT_EQ(percentTIMEtol(TIME{0, 2}, TIME{0, 3}), 67);
  EXPECT_EQ(percentTIMEtol(TIME{0, 5}, TIME{0, 0}), 100);
  EXPECT_EQ(percentTIMEtol(TIME{0, 0}, TIME{0, 3}), 0);
  int32_t base, hi, lo;
  // The parts come with the base they were made with. setTIMEinternals ends the process when
  // handed another base, as the 1000 at the end shows.
  getTIMEinternals(TIME{4, 2}, &base, &hi, &lo);
  EXPECT_EQ(base, 1000000000);
  TIME t{};
  setTIMEinternals(&t, base, hi, lo);
  EXPECT_EQ(t, (TIME{4, 2}));
  EXPECT_EXIT(setTIMEinternals(&t, 1000, 1, 1), testing::ExitedWithCode(1), "Internal Error");
}

TEST(QrbTime, Arithmetic) {
  // The sum of the low parts is 1100000000, which carries 1 into hi and leaves 100000000; the
  // subtraction below borrows the other way.
  EXPECT_EQ(addTIME({0, 600000000}, {0, 500000000}), (TIME{1, 100000000}));
  EXPECT_EQ(subTIME({1, 0}, {0, 1}), (TIME{0, 999999999}));
  EXPECT_EQ(divTIME({0, 7}, {0, 2}), (TIME{0, 3}));
  EXPECT_EQ(divTIME({0, 7}, zeroTIME), maxTIME);
  EXPECT_EQ(gcdTIME({0, 100000}, {0, 25000}), (TIME{0, 25000}));
  // Zero and maxTIME do not take part: the other operand comes back unchanged.
  EXPECT_EQ(gcdTIME({0, 0}, {0, 300}), (TIME{0, 300}));
  EXPECT_EQ(gcdTIME({0, 300}, maxTIME), (TIME{0, 300}));
}

TEST(QrbTime, Formatting) {
  EXPECT_EQ(fmt({0, 100000}, 'n', -1, -1), "100nS/5");
  // A width of -1 means no padding, and decimals of -1 print what is needed without trailing
  // zeros.
  EXPECT_EQ(fmt({0, 12500}, 'n', -1, -1), "12.5nS/6");
  EXPECT_EQ(fmt({0, 12345}, 'n', -1, 1), "12.3nS/6");
  // With '?' the unit follows from the number of digits: 1500 has four, and (4 - 1) / 3 = 1
  // selects n.
  EXPECT_EQ(fmt({0, 1500}, '?', -1, -1), "1.5nS/5");
  EXPECT_EQ(fmt(zeroTIME, '?', -1, -1), "0pS/3");
  // The text is already eight characters long; the width pads on the left and never cuts.
  EXPECT_EQ(fmt({0, 100000}, 'n', 8, 2), "100.00nS/8");
  EXPECT_EQ(fmt({0, 100000}, 'n', 10, 2), "  100.00nS/10");
  EXPECT_EQ(fmt({2, 0}, ' ', -1, -1), "0.002S/6");
  // Decimals are cut, not rounded: eighteen nines would otherwise become 1000K.
  EXPECT_EQ(fmt(maxTIME, '?', -1, 0), "999KS/5");
  PBclearError();
  char buf[64] = "untouched";
  TIME t{0, 1};
  EXPECT_EQ(PBformatTIME(buf, 'x', -1, -1, &t), -2);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(qrbtest::dump_error_stack(), "PBformatTIME: Error 0: Invalid units specified [errno 0]\n");
  PBclearError();
}

TEST(QrbTime, EquationsCarryTheirText) {
  // A null equation marks a plain value, which appears in a longer equation as its formatted time.
  eTIME a = assigneTIME(TIME{0, 100000}, nullptr);
  eTIME b = assigneTIME(TIME{0, 5000}, "tper");
  char* eq = BuildEquation(a, b, 7);
  EXPECT_STREQ(eq, "(100nS) + (tper)");
  std::free(eq);
  eTIME sum = addeTIME(a, b);
  EXPECT_EQ(sum.value, (TIME{0, 105000}));
  EXPECT_STREQ(sum.equation, "(100nS) + (tper)");
  eTIME diff = subeTIME(sum, b);
  EXPECT_STREQ(diff.equation, "((100nS) + (tper)) - (tper)");
  // Two plain operands give a plain result, so there is no text to free for it.
  eTIME plain = addeTIME(a, a);
  EXPECT_EQ(plain.equation, nullptr);
  // diveTIME frees what the pointer holds before storing its result, so the pointer must be null
  // or come from malloc. With two plain operands it ends up null.
  char* text = static_cast<char*>(std::malloc(4));
  EXPECT_EQ(diveTIME(a, a, &text), (TIME{0, 1}));
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(diveTIME(a, b, &text), (TIME{0, 20}));
  EXPECT_STREQ(text, "(100nS) / (tper)");
  // The order does not go by value alone: a has no text and comes before b, although 100000 is
  // more than 5000.
  EXPECT_EQ(cmpeTIME(a, b), -1);
  EXPECT_EQ(cmpeTIME(a, plain), -1);
  EXPECT_EQ(cmpeTIME(plain, a), 1);
  EXPECT_EQ(cmpeTIME(sum, sum), 0);
  std::free(text);
  std::free(sum.equation);
  std::free(diff.equation);
  std::free(b.equation);
}

// A quotient stored over an earlier one frees the earlier text: repeated
// divisions into one pointer keep the heap flat. The operand may hold the
// very text that is replaced.
TEST(QrbTime, DivisionReplacesTheOldEquationText) {
  eTIME a = assigneTIME(TIME{0, 100000}, nullptr);
  eTIME b = assigneTIME(TIME{0, 5000}, "tper");
  char* text = nullptr;
  // Done once before measuring, so that the text is already part of the count.
  diveTIME(a, b, &text);
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 10000; ++i) diveTIME(a, b, &text);
  // Keeping the old texts would add at least 17 bytes per round, or 170000 in all, far over the
  // 4096 allowed for other use of the heap.
  EXPECT_LT(mallinfo2().uordblks, before + 4096);
  EXPECT_STREQ(text, "(100nS) / (tper)");
  // chained.equation and text are the same pointer, so the new text must be built before the old
  // one is freed. After the call chained.equation must not be used, and text alone is freed.
  eTIME chained{TIME{0, 20}, text};
  EXPECT_EQ(diveTIME(chained, b, &text), (TIME{0, 0}));
  EXPECT_STREQ(text, "((100nS) / (tper)) / (tper)");
  std::free(text);
  std::free(b.equation);
}

// Does the same arithmetic on whole picosecond counts. Products wrap at 10^18. A negative
// difference keeps lo positive and puts the sign in hi: 0 - 1 is -1 and 999999999. The formatter
// cuts an 18-digit field at three digits per unit. The unit arrives as a character code because a
// blank would break the split.
const char* kTimeOracle = R"PY(
import sys, math
B = 10**9
MAX = 10**18 - 1
def split(v): return '%d %d' % divmod(v, B)
def fmt(v, unit, width, dec):
    s = str(v); L = len(s); field = s.rjust(18, '0'); units = 'pnum K'
    if unit == '?': idx = (L - 1) // 3
    elif unit in units: idx = units.index(unit)
    else: return 'ERR'
    I = 18 - 3 * idx
    t = field[:I].lstrip('0') or '0'
    strip = dec == -1
    nd = 18 - I if strip else dec
    if nd > 0:
        t += '.' + (field[I:] + '0' * nd)[:nd]
        if strip: t = t.rstrip('0').rstrip('.')
    if units[idx] != ' ': t += units[idx]
    t += 'S'
    if width != -1 and len(t) < width: t = t.rjust(width)
    return '%s/%d' % (t, len(t))
for line in sys.stdin:
    f = line.rstrip('\n').split(' ')
    a = int(f[0]) * B + int(f[1]); b = int(f[2]) * B + int(f[3])
    unit = chr(int(f[4])); width = int(f[5]); dec = int(f[6])
    r = [split(a + b), split(a - b), split(a * b % 10**18),
         split(MAX if b == 0 else a // b)]
    if b == 0 or b == MAX or a == b or a == MAX: g = a
    else: g = math.gcd(a, b)
    r.append(split(g))
    r.append(fmt(a, unit, width, dec))
    print(' | '.join(r))
)PY";

TEST(QrbTime, RandomValuesAgreeWithPythonIntegers) {
  std::mt19937_64 rng(20261217);
  auto random_time = [&]() -> TIME {
    switch (rng() % 6) {
      case 0: return maxTIME;
      case 1: return {0, static_cast<int32_t>(rng() % 1000)};
      // lo lies within ten of the base, so that sums carry and differences borrow often.
      case 2: return {static_cast<int32_t>(rng() % 3), 999999990 + static_cast<int32_t>(rng() % 10)};
      case 3: return {0, static_cast<int32_t>(rng() % 1000000000)};
      default:
        return {static_cast<int32_t>(rng() % 1000000000), static_cast<int32_t>(rng() % 1000000000)};
    }
  };
  const char units[] = "pnum K?";
  std::string in;
  std::string got;
  for (int i = 0; i < 4000; ++i) {
    TIME a = random_time();
    // Every fiftieth divisor is zero, to reach the maxTIME answer of divTIME.
    TIME b = i % 50 == 0 ? zeroTIME : random_time();
    // On odd rounds a maxTIME is replaced, which keeps some ordinary values against the same kinds
    // of b.
    if (a == maxTIME && i % 2) a = {0, 17};
    char unit = units[rng() % 7];
    int width = rng() % 3 == 0 ? static_cast<int>(rng() % 30) : -1;
    // From -1 to 20, so that more decimals are asked for than the 18 digits can supply and zeros
    // must follow.
    int dec = static_cast<int>(rng() % 22) - 1;
    in += std::to_string(a.hi) + " " + std::to_string(a.lo) + " " + std::to_string(b.hi) + " " +
          std::to_string(b.lo) + " " + std::to_string(static_cast<int>(unit)) + " " +
          std::to_string(width) + " " + std::to_string(dec) + "\n";
    auto s = [](TIME t) { return std::to_string(t.hi) + " " + std::to_string(t.lo); };
    // For a equal to maxTIME both sides write a itself, and gcdTIME is not called.
    TIME g = a == maxTIME ? a : gcdTIME(a, b);
    got += s(addTIME(a, b)) + " | " + s(subTIME(a, b)) + " | " + s(multTIME(a, b)) + " | " +
           s(divTIME(a, b)) + " | " + s(g) + " | " + fmt(a, unit, width, dec) + "\n";
  }
  EXPECT_EQ(qrbtest::run_python(kTimeOracle, in), got);
}

// Seeded mutations of valid time texts: atoTIME must read only its digits
// and agree with the reading rule.
const char* kAtoOracle = R"PY(
import sys
for line in sys.stdin:
    s = bytes.fromhex(line.strip()).decode('latin-1')
    i = 0
    while i < len(s) and s[i] in ' \t\n\v\f\r': i += 1
    j = i
    while j < len(s) and s[j] in '0123456789': j += 1
    d = s[i:j]
    v = 10**18 - 1 if len(d) > 18 else int(d or '0')
    print('%d %d' % divmod(v, 10**9))
)PY";

TEST(QrbTime, AtoTimeMutationFuzz) {
  std::mt19937 rng(7);
  // Starting points on both sides of the 18-digit limit, with blanks, units, leading zeros and no
  // text at all. The script counts leading zeros as digits when it applies the limit.
  const std::string seeds[] = {"100000", "  12.5ns", "999999999999999999", "1000000000000000000",
                               "\t42 ps", "0007", ""};
  std::string in;
  std::string got;
  for (int i = 0; i < 5000; ++i) {
    std::string s = seeds[rng() % 7];
    int edits = static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      unsigned op = rng() % 4;
      size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
      // op is fixed for the round, so one of the four edits is made; at may equal the size, which
      // insert and resize accept.
      if (op == 0) s.insert(at, 1, static_cast<char>(rng() % 256));
      if (op == 1) s.insert(at, 1, static_cast<char>('0' + rng() % 10));
      if (op == 2 && at < s.size()) s.erase(at, 1);
      if (op == 3) s.resize(at);
    }
    std::string hex;
    char h[3];
    // Sent as hex because a mutated text may hold a line end or a zero byte.
    for (unsigned char c : s) {
      std::snprintf(h, sizeof h, "%02x", c);
      hex += h;
    }
    in += hex + "\n";
    TIME t = atoTIME(s.c_str());
    // the C text ends at the first zero byte, as the oracle must too
    got += std::to_string(t.hi) + " " + std::to_string(t.lo) + "\n";
  }
  // Texts with an embedded zero byte are read up to it.
  std::string fixed_in;
  for (size_t p = 0; p < in.size();) {
    size_t e = in.find('\n', p);
    std::string line = in.substr(p, e - p);
    // Steps by whole bytes. The digits 300a contain 00 across two bytes, and a plain search would
    // wrongly cut there.
    for (size_t k = 0; k + 1 < line.size(); k += 2) {
      if (line.compare(k, 2, "00") == 0) {
        line.resize(k);
        break;
      }
    }
    fixed_in += line + "\n";
    p = e + 1;
  }
  EXPECT_EQ(qrbtest::run_python(kAtoOracle, fixed_in), got);
}

}  // namespace
