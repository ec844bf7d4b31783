// Literal values against Python's int(text, base) on seeded random decimal,
// based and bit-string literals around the 32-bit limits, and a seeded fuzz
// of the scanner over random bytes and fragments (it must always reach the
// end of the input).
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vhcc/bmg/bg_generator.h"
#include "vhcc/tests/vh_scan_env.h"

namespace vh::test {
namespace {

class Literals : public ::testing::Test {
 protected:
  void SetUp() override { init_scan_world(); }
};

// Digits of value v in the base, at least `min` of them (leading zeros).
std::string digits_of(unsigned long long v, int base, std::size_t min, bool lower) {
  const char* alphabet = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), alphabet[v % static_cast<unsigned>(base)]);
    v /= static_cast<unsigned>(base);
  } while (v);
  while (s.size() < min) s.insert(s.begin(), '0');
  return s;
}

// The scanned literal's value as a decimal text: the integer constant, or
// the wide value's bits read as a binary number (Python does the reading).
std::string value_text(const Tok& t) {
  if (t.constant->wide) return std::string("0b") + gvToString(0, t.constant->wide);
  return std::to_string(t.constant->value.i);
}

TEST_F(Literals, ValuesMatchPythonInt) {
  std::mt19937_64 rng(1217);
  // Values around the limits: 2^31 +- a little, 2^32 +- a little, small and huge.
  auto pick = [&]() -> unsigned long long {
    const unsigned long long anchors[] = {0, 1, 0x7fffffffULL, 0x80000000ULL, 0xffffffffULL,
                                          0x100000000ULL, 0xffffffffffULL};
    const unsigned long long a = anchors[rng() % std::size(anchors)];
    const unsigned long long delta = rng() % 7;  // a - 3 .. a + 3
    return a >= 3 ? a - 3 + delta : a + delta;
  };
  std::string source;
  std::vector<std::string> python;
  for (int i = 0; i < 400; ++i) {
    const unsigned long long v = pick();
    const int kind = static_cast<int>(rng() % 4);
    const std::size_t zeros = rng() % 3;
    std::string lit, py;
    if (kind == 0) {
      lit = digits_of(v, 10, 0, false);
      lit.insert(0, zeros, '0');
      py = "int('" + lit + "', 10)";
    } else if (kind == 1) {
      const int bases[] = {2, 8, 10, 16};
      const int base = bases[rng() % 4];
      std::string d = digits_of(v, base, 0, rng() % 2 == 0);
      d.insert(0, zeros, '0');
      py = "int('" + d + "', " + std::to_string(base) + ")";
      if (d.size() > 2 && rng() % 2) d.insert(1, "_");
      lit = std::to_string(base) + "#" + d + "#";
    } else if (kind == 2) {
      const char letters[] = {'B', 'O', 'X', 'x'};
      const char letter = letters[rng() % 4];
      const int base = letter == 'B' ? 2 : letter == 'O' ? 8 : 16;
      std::string d = digits_of(v, base, 0, false);
      py = "int('" + d + "', " + std::to_string(base) + ")";
      if (d.size() > 3) d.insert(2, "_");
      lit = std::string(1, letter) + "\"" + d + "\"";
    } else {
      const std::string d = digits_of(v, 2, 0, false);
      py = "int('" + d + "', 2)";
      lit = "\"" + d + "\"";
    }
    source += lit + "\n";
    python.push_back(py);
  }
  std::string errors;
  auto toks = scan(source, &errors);
  ASSERT_EQ(errors, "");
  ASSERT_EQ(toks.size(), python.size());
  std::ostringstream script;
  script << "bad = 0\n";
  for (std::size_t i = 0; i < toks.size(); ++i) {
    const std::string got = value_text(toks[i]);
    script << "got = int('" << got << "', 0) if '" << got << "'.startswith('0b') else int('" << got
           << "')\n";
    script << "want = " << python[i] << "\n";
    script << "if got != want: bad += 1; print('line " << i + 1 << "', want, got)\n";
  }
  script << "print('mismatches', bad)\n";
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "check.py", script.str());
  auto r = kyp::test::run({"python3", (dir / "check.py").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("mismatches 0\n"), std::string::npos) << r.out;
}

TEST_F(Literals, FuzzedInputAlwaysEnds) {
  std::mt19937 rng(42);
  const char* fragments[] = {"--", "-- pragma translate_off\n", "-- pragma translate_on\n",
                             "pragma translate_on", "-- ombrel LOGIC_TYPE_CONVERSION\n",
                             "-- pragma built_in SYN_FEED_THRU\n", "end;", "END f ;", "\"", "\"\"",
                             "'", "#", "16#", "2#1", "X\"", "0x", "0b", "1.", "1.5e", "<=",
                             "begin ", "null ", "\n", "\r", "" /* a NUL byte */, "_",
                             "$", "f", "end", ";", " "};
  current_funcid = make_id(IC_FUNCTION, save_string("f"));
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int pieces = 1 + static_cast<int>(rng() % 60);
    for (int p = 0; p < pieces; ++p) {
      if (rng() % 3 == 0) {
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < n; ++k) text.push_back(static_cast<char>(rng() & 0xff));
      } else {
        const char* f = fragments[rng() % std::size(fragments)];
        text += *f ? std::string(f) : std::string(1, '\0');
      }
    }
    scan(text);  // ends, and returns 0 again after the end
  }
  current_funcid = nullptr;
}

}  // namespace
}  // namespace vh::test
