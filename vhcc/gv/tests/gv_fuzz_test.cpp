// Seeded mutation fuzzing of the literal parser and what reads its results:
// texts grown, cut and corrupted from valid literals of every radix, parsed
// in every radix (with and without the debug shadows) and printed back. Run
// under AddressSanitizer in CI; every parse must keep the record's
// invariants and leave its globals inside the text.
#include <cstring>
#include <random>
#include <string>

#include "vhcc/gv/tests/gv_test_util.h"

namespace {

using namespace vh;

std::string mutate(std::mt19937& rng, std::string s) {
  static const std::string kBytes = std::string("01xXzZ-789aAfFgG \t\n\v\f\r") + '\x80' + '\xff' + '\x01';
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int e = 0; e < edits; ++e) {
    const std::size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 6) {
      case 0:  // insert a byte
        s.insert(pos, 1, rng() % 4 ? kBytes[rng() % kBytes.size()] : static_cast<char>(1 + rng() % 255));
        break;
      case 1:  // delete
        if (pos < s.size()) s.erase(pos, 1 + rng() % 3);
        break;
      case 2:  // replace
        if (pos < s.size()) s[pos] = kBytes[rng() % kBytes.size()];
        break;
      case 3:  // repeat a chunk (long texts)
        if (!s.empty() && s.size() < 90000) {
          const std::string chunk = s.substr(pos < s.size() ? pos : 0, 1 + rng() % 64);
          const std::size_t times = 1 + rng() % (rng() % 8 ? 4 : 1500);
          std::string rep;
          for (std::size_t k = 0; k < times; ++k) rep += chunk;
          s.insert(pos, rep);
        }
        break;
      case 4:  // truncate
        s.resize(pos);
        break;
      default:  // leading sign or zeros
        s.insert(0, rng() % 2 ? "-" : "000");
        break;
    }
  }
  return s;
}

void check_parse(const std::string& text, int radix) {
  wbvErrno = 123;
  Wbv* v = strToWbv(text.c_str(), radix);
  ASSERT_NE(v, nullptr);
  ASSERT_LE(v->numBits, v->capacity);
  ASSERT_LE(v->numBits, kWbvMaxBits);
  ASSERT_TRUE(wbvErrno == WBV_OK || wbvErrno == WBV_ILL_CHAR || wbvErrno == WBV_OVERFLOW) << wbvErrno;
  ASSERT_GE(wbvLastCharPtr, text.c_str());
  ASSERT_LE(wbvLastCharPtr, text.c_str() + text.size());
  ASSERT_GE(wbvNumCharParsed, 0);
  ASSERT_LE(static_cast<std::size_t>(wbvNumCharParsed), text.size());
  for (std::uint32_t k = 0; k < v->numBits; ++k) {
    const std::uint8_t c = v->bits[k];
    ASSERT_TRUE(c == 0 || c == 1 || c == 2 || c == 255);
  }
  if (v->numBits == 0) return;
  for (int out = 0; out < 4; ++out) {
    // The decimal text of a value holding x or z divides bit by bit, one
    // pass per digit: kept to moderate widths here.
    if (out == WBV_DECIMAL && v->numBits > 4096) continue;
    const char* t = wbvToStr(v, out);
    ASSERT_NE(t, nullptr);
    if (out == 0) {
      ASSERT_EQ(std::strlen(t), v->numBits);
    }
  }
  // Through the wide-value layer as the scanner and semantic analysis use it.
  Gv* g = gvNew(radix, text.c_str(), 0);
  Gv* h = gvDup(g);
  if (!text.empty()) gvAssign(h, (radix + 1) % 4, text.c_str());
  gvEQ(g, h);
  gvToString(gvLength(h) > 4096 ? 3 : 2, h);
  gvLength(g);
}

TEST(GvFuzz, ParserMutations) {
  const char* seeds[] = {"0101", "1x0z", "777", "17 ", "deadBEEF", "123456789", "-42", "0", "", "ffff0000ffff", "-",
                         "00012"};
  std::mt19937 rng(20261218);
  const int rounds = 2000;
  std::string text;
  // Silence the internal-error lines the writers print for x and z groups.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  for (int r = 0; r < rounds && !testing::Test::HasFatalFailure(); ++r) {
    text = mutate(rng, r % 5 ? seeds[rng() % std::size(seeds)] : text);
    wbvDebugCompile = r % 7 == 0 && text.size() < 5000;
    for (int radix = 0; radix < 4 && !testing::Test::HasFatalFailure(); ++radix) {
      SCOPED_TRACE("round " + std::to_string(r) + " radix " + std::to_string(radix) + " length " +
                   std::to_string(text.size()));
      check_parse(text, radix);
    }
    wbvDebugCompile = 0;
  }
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
}

}  // namespace
