// String routines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_string.h"

namespace {

// Pins the results of the string helpers: case changes and comparison, formatting into a bounded
// buffer, line wrapping, right alignment, growing strings and escaping of signal names. Most
// checks are single calls, but the case and append checks work on one buffer step by step, so
// their order matters. Texts returned in allocated memory are freed by the test.
TEST(QrbStrings, CaseCompareAndSearch) {
  char t[] = "AbC dE\tF";
  EXPECT_STREQ(PBfoldstr(t), "abc de\tf");
  EXPECT_STREQ(PBupperCaseStr(t), "ABC DE\tF");
  EXPECT_STREQ(PBstripstr(t), "ABCDEF");
  EXPECT_EQ(PBstrcasecmp("Abc", "aBd"), -1);
  EXPECT_EQ(PBstrcasecmp(nullptr, nullptr), 0);
  EXPECT_EQ(PBstrcasecmp(nullptr, "a"), -1);
  EXPECT_EQ(PBstrcasecmp("a", nullptr), 1);
  EXPECT_EQ(PBstrcasecmp("ab", "AB"), 0);
  EXPECT_GT(PBstrcasecmp("abc", "AB"), 0);
  EXPECT_EQ(PBcmpStrNoCase("Pin", "PIN"), 1);
  EXPECT_EQ(PBstrContains("xabc", "abc"), 1);
  EXPECT_EQ(PBstrContains("aab", "ab"), 0);
  EXPECT_STREQ(PBfindstr("xabc", "bc"), "bc");
  EXPECT_EQ(PBfindstr("xabc", "q"), nullptr);
  char* c = PBcopyStr("copy");
  EXPECT_STREQ(c, "copy");
  std::free(c);
  EXPECT_EQ(PBcopyStr(nullptr), nullptr);
}

TEST(QrbStrings, FormattingIsBounded) {
  // Must stay longer than PB_FORMAT_BUFFER, or nothing would be cut and both length checks would
  // fail.
  std::string big(10000, 'z');
  const char* r = PBformatStr("%s-%d", big.c_str(), 5);
  EXPECT_EQ(std::strlen(r), PB_FORMAT_BUFFER - 1);
  EXPECT_STREQ(PBformatStr("%d:%s", 7, "x"), "7:x");
  EXPECT_EQ(std::strlen(PBwrapStr(big.c_str(), 100000)), PB_FORMAT_BUFFER - 1);
}

TEST(QrbStrings, Wrapping) {
  struct Case {
    const char* text;
    int first, indent, width;
    const char* out;
  };
  // In "aa bb cc" the first line has indent 2, and "  aa bb" would need 7 of 6 columns, so it
  // breaks; " bb cc" fills exactly 6. A word longer than the width is cut into pieces, and a line
  // end in the text starts a new line with the later indent.
  const Case cases[] = {
      {"one two three", 0, 0, 8, "one two\nthree\n"},
      {"abcdefghij", 0, 0, 4, "abcd\nefgh\nij\n"},
      {"aa bb cc", 2, 1, 6, "  aa\n bb cc\n"},
      {"one\ntwo", 0, 2, 20, "one\n  two\n"},
      {"word   next", 0, 0, 5, "word \nnext\n"},
      {"", 0, 0, 5, "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(PBwrapStrIndented(c.text, c.first, c.indent, c.width), c.out) << c.text;
  }
}

TEST(QrbStrings, RightAlignGrowAndEscape) {
  char d[16];
  // A text that does not fit keeps its end: one place goes to the < mark and three to "def".
  EXPECT_STREQ(QRBrightStr(d, "abcdef", 4), "<def");
  EXPECT_STREQ(QRBrightStr(d, "ab", 4), "  ab");
  PBstrBuf b{nullptr, 0};
  PBappendToStr(&b, "ab", 0);
  // Appending null adds no text and just grows the buffer to the size asked for; "ab" must survive
  // the move.
  PBappendToStr(&b, nullptr, 64);
  EXPECT_GE(b.size, 64u);
  EXPECT_STREQ(PBappendToStr(&b, "cd", 0), "abcd");
  std::free(b.text);
  char* s = nullptr;
  // Starts from a null pointer, and takes the address because the text may move as it grows.
  PBstrdcat(&s, "x");
  EXPECT_STREQ(PBstrdcat(&s, "yz"), "xyz");
  std::free(s);
  char e[10];
  EXPECT_EQ(escapeSigName("a#b", e, 10), 0);
  EXPECT_STREQ(e, "a\\#b");
  testing::internal::CaptureStderr();
  EXPECT_EQ(escapeSigName("abcdefghijkl", e, 10), -2);
  // Nine characters and the zero byte would fit in 10, but the escaped backslash needs one more.
  // The output is left with the eight characters before it.
  EXPECT_EQ(escapeSigName("abcdefgh\\", e, 10), -2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Signal name too long\nSignal name too long to escape\n");
  EXPECT_EQ(std::strlen(e), 8u);
}

}  // namespace
