// Text, memory and number helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_util.h"

// Checks the helpers with tables and single calls, including null pointers, empty text and bytes
// above 127. Equality tests answer 1 or 0, while the ordering function returns a signed
// difference. Helpers that edit in place get writable arrays or string buffers, and most of those
// calls also have their returned pointer checked. The block allocator keeps its current block
// between calls, so the order of its allocations matters.
TEST(XptUtil, Comparisons) {
  struct Case {
    const char* a;
    const char* b;
    int eq, caseeq, nameeq, namecaseeq;
  };
  // Name comparisons skip backslashes wherever they stand: "a\b\" and "\ab" both reduce to "ab".
  // Case folding covers ASCII letters only, so \xc4 and \xe4 differ. A null equals nothing, not
  // even another null.
  const Case cases[] = {
      {"abc", "abc", 1, 1, 1, 1},       {"abc", "ABC", 0, 1, 0, 1},       {"\\abc", "abc", 0, 0, 1, 1},
      {"\\ABC", "abc", 0, 0, 0, 1},     {"a\\b\\", "\\ab", 0, 0, 1, 1},   {"ab", "abc", 0, 0, 0, 0},
      {"", "", 1, 1, 1, 1},             {"\\", "", 0, 0, 1, 1},           {"\xc4", "\xe4", 0, 0, 0, 0},
      {nullptr, "a", 0, 0, 0, 0},       {"a", nullptr, 0, 0, 0, 0},       {nullptr, nullptr, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
    EXPECT_EQ(xpt_streq(c.a, c.b), c.eq);
    EXPECT_EQ(xpt_strcaseeq(c.a, c.b), c.caseeq);
    EXPECT_EQ(xpt_nameeq(c.a, c.b), c.nameeq);
    EXPECT_EQ(xpt_namecaseeq(c.a, c.b), c.namecaseeq);
  }
  EXPECT_EQ(xpt_strneq("abcd", "abxy", 2), 1);
  EXPECT_EQ(xpt_strneq("abcd", "abxy", 3), 0);
  // The comparison stops at the terminator even though the limit of 10 lies beyond it.
  EXPECT_EQ(xpt_strneq("ab", "ab", 10), 1);
  EXPECT_EQ(xpt_strneq("a", "b", 0), 1);
  // Null is unequal even for zero characters, where two different texts count as equal.
  EXPECT_EQ(xpt_strneq(nullptr, "b", 0), 0);
  // The option parser's prefix test: the typed word abbreviates the name.
  EXPECT_EQ(xpt_strncaseeq("vector_file", "VEC", 3), 1);
  EXPECT_EQ(xpt_strncaseeq("Ab", "aB", 5), 1);
  EXPECT_EQ(xpt_strncaseeq("Ab", "aBc", 5), 0);
  EXPECT_EQ(xpt_strncaseeq("x", "y", 0), 1);
}

TEST(XptUtil, CaseInsensitiveOrdering) {
  EXPECT_EQ(xpt_strcasecmp("abc", "ABC"), 0);
  EXPECT_LT(xpt_strcasecmp("abc", "ABD"), 0);
  EXPECT_EQ(xpt_strcasecmp("b", "A"), 1);       // 'b' - 'a'
  EXPECT_EQ(xpt_strcasecmp("ab", "a"), 'b');    // the terminator differs
  // Folding to upper case would reverse this order, since 'A' is 65.
  EXPECT_LT(xpt_strcasecmp("_", "A"), 0);       // '_' (95) against 'a' (97) after folding
  EXPECT_EQ(xpt_strcasecmp("x", nullptr), -1);  // null orders after any text
  EXPECT_EQ(xpt_strcasecmp(nullptr, "x"), 1);
  // Two nulls do not compare as 0, so this function cannot serve as an equality test for them.
  EXPECT_EQ(xpt_strcasecmp(nullptr, nullptr), 1);
}

TEST(XptUtil, InPlaceChanges) {
  char s[] = "Ab-9z\xe4";
  // The result points at the terminator, and the byte above 127 stays unchanged.
  EXPECT_EQ(xpt_str_toupper(s), s + std::strlen(s));
  EXPECT_STREQ(s, "AB-9Z\xe4");
  EXPECT_EQ(xpt_str_tolower(s), s + std::strlen(s));
  EXPECT_STREQ(s, "ab-9z\xe4");
  EXPECT_EQ(xpt_str_toupper(nullptr), nullptr);

  struct Cut {
    const char* line;
    const char* kept;
  };
  // A backslash starts a name that runs to the next white space, and comment marks inside it do
  // not count. In "\a--b c--d" the first dashes belong to the name and the second pair cuts the
  // line.
  const Cut cuts[] = {
      {"a--b", "a"},         {"x // y", "x "},           {"\\a--b c", "\\a--b c"}, {"\\a--b c--d", "\\a--b c"},
      {"a-b/c", "a-b/c"},    {"--all", ""},              {"a\t\\x//y\tz//w", "a\t\\x//y\tz"}, {"", ""},
  };
  for (const auto& c : cuts) {
    std::string buf = c.line;
    char* end = xpt_str_zero_double_dash_comment(buf.data());
    // The string object keeps its old size after the cut, so the text is compared only up to the
    // new terminator.
    EXPECT_STREQ(buf.c_str(), c.kept) << c.line;
    EXPECT_EQ(end, buf.data() + std::strlen(c.kept)) << c.line;
  }
  char w[] = "text \t\n";
  EXPECT_STREQ(xpt_str_zero_trail_white(w), "text");
  // With nothing but white space, the backward scan has to stop at the start of the buffer.
  char blank[] = " \t ";
  EXPECT_STREQ(xpt_str_zero_trail_white(blank), "");
}

TEST(XptUtil, Conversions) {
  EXPECT_EQ(xpt_str_isdigitstr("0123"), 1);
  // Empty text passes because it holds no other character; a caller that needs a number must check
  // for it separately.
  EXPECT_EQ(xpt_str_isdigitstr(""), 1);
  EXPECT_EQ(xpt_str_isdigitstr("12a"), 0);
  EXPECT_EQ(xpt_str_isdigitstr("-1"), 0);
  EXPECT_EQ(xpt_str_isdigitstr(nullptr), 0);

  // Room for the longest 32-bit value, "-2147483648", which has 11 characters, and its terminator.
  char buf[12];
  EXPECT_STREQ(xpt_itostr(-120, buf), "-120");
  EXPECT_STREQ(xpt_itostr(0, buf), "0");
  EXPECT_STREQ(xpt_itostr(INT32_MAX, buf), "2147483647");

  char* end = nullptr;
  const char* t = "0x1Fz";
  // Base 0 takes the base from the prefix: 0x1F is 31 and stops at 'z', offset 4, while 017 is
  // octal, 8 + 7 = 15.
  EXPECT_EQ(xpt_strtoi(t, &end, 0), 31);
  EXPECT_EQ(end, t + 4);
  EXPECT_EQ(xpt_strtoi("017", nullptr, 0), 15);
  EXPECT_EQ(xpt_strtoi("-42", nullptr, 10), -42);
  // 4294967297 is 2^32 + 1, so the low 32 bits are 1.
  EXPECT_EQ(xpt_strtoi("4294967297", nullptr, 10), 1);  // truncated to 32 bits
  // A junk value shows that the null written to end comes from the call.
  end = reinterpret_cast<char*>(1);
  EXPECT_EQ(xpt_strtoi(nullptr, &end, 10), 0);
  EXPECT_EQ(end, nullptr);
  const char* d = "2.5e3x";
  EXPECT_DOUBLE_EQ(xpt_strtod(d, &end), 2500.0);
  EXPECT_EQ(end, d + 5);
  EXPECT_EQ(xpt_strtod(nullptr, &end), 0.0);
  EXPECT_EQ(end, nullptr);
}

TEST(XptUtil, Memory) {
  char* c = xpt_strdup("copy");
  EXPECT_STREQ(c, "copy");
  sf_free(c);
  EXPECT_EQ(xpt_strdup(nullptr), nullptr);

  char a[8] = "abcdefg";
  char b[8] = "abcXefg";
  EXPECT_EQ(xpt_memeq(a, b, 3), 1);
  EXPECT_EQ(xpt_memeq(a, b, 4), 0);
  EXPECT_EQ(xpt_memeq(nullptr, b, 0), 1);
  EXPECT_EQ(xpt_memeq(nullptr, b, 1), 0);
  // A plain forward byte copy would read bytes it had just written and give "aaaaefg".
  EXPECT_EQ(xpt_memcopy(a + 1, a, 3), a + 1);  // overlapping
  EXPECT_STREQ(a, "aabcefg");
  EXPECT_EQ(xpt_memcopy(a, nullptr, 3), a);
  xpt_memcopy(a, "zz", 0);
  EXPECT_STREQ(a, "aabcefg");
  xpt_memzero(a + 5, 2);
  // All 8 bytes are compared, because a text comparison would stop at the first zero.
  EXPECT_EQ(std::memcmp(a, "aabce\0\0", 8), 0);
  xpt_memff(a, 2);
  EXPECT_EQ(static_cast<unsigned char>(a[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(a[1]), 0xFF);
  EXPECT_EQ(a[2], 'b');
  // A negative count must do nothing; converted to size_t it would be huge.
  xpt_memff(a, -1);
  EXPECT_EQ(a[2], 'b');
}

TEST(XptUtil, ConstantTextsComeFromBlocks) {
  char* first = xpt_const_str_alloc(10);
  char* second = xpt_const_str_alloc(20);
  // 10 characters and a terminator take 11 bytes, with no padding for alignment.
  EXPECT_EQ(second, first + 11);  // packed behind the first in the same block
  std::memset(first, 'a', 11);
  std::memset(second, 'b', 21);
  char* big = xpt_const_str_alloc(3999);  // does not fit the rest: a new block
  std::memset(big, 'c', 4000);
  char* huge = xpt_const_str_alloc(10000);  // longer than a block: its own
  std::memset(huge, 'd', 10001);
  EXPECT_NE(big, second + 21);
  // The first and second texts must survive the later fills, which reach the last byte of each
  // allocation.
  EXPECT_EQ(first[0], 'a');
  EXPECT_EQ(second[20], 'b');
}

TEST(XptUtil, EscapedNames) {
  struct Case {
    const char* name;
    int no_dots, no_index, blank;
    const char* want;
  };
  // A plain name is a dotted path of identifiers with at most a final index; anything else gets a
  // leading backslash. Thus "q[3]" passes but "q[3].x" is escaped, and "top..x" fails on its empty
  // part. The flags withdraw the dot or index allowance, and the last adds a closing blank to
  // escaped names only, never a second one.
  const Case cases[] = {
      {"top.u1.q", 0, 0, 0, "top.u1.q"},
      {"top.u1.q[3]", 0, 0, 0, "top.u1.q[3]"},
      {"q[]", 0, 0, 0, "q[]"},
      {"q[3].x", 0, 0, 0, "\\q[3].x"},
      {"3abc", 0, 0, 0, "\\3abc"},
      {"$x", 0, 0, 0, "\\$x"},
      {"a$1_", 0, 0, 0, "a$1_"},
      {"a-b", 0, 0, 0, "\\a-b"},
      {"a-b", 0, 0, 1, "\\a-b "},
      {"top..x", 0, 0, 0, "\\top..x"},
      {"top.", 0, 0, 0, "\\top."},
      {".top", 0, 0, 0, "\\.top"},
      {"[3]", 0, 0, 0, "\\[3]"},
      {"q[3]", 0, 1, 0, "\\q[3]"},
      {"top.u1", 1, 0, 0, "\\top.u1"},
      {"\\a-b ", 0, 0, 1, "\\a-b "},
      {"", 0, 0, 1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(xpt_make_escaped_name(c.name, c.no_dots, c.no_index, c.blank), c.want) << c.name;
  }
  EXPECT_STREQ(xpt_make_escaped_name(nullptr, 0, 0, 0), "(null)");
  // 2047 characters is the longest name returned; one more yields the fixed text.
  std::string long_name(2047, 'n');
  EXPECT_EQ(xpt_make_escaped_name(long_name.c_str(), 0, 0, 0), long_name);
  long_name += 'n';
  EXPECT_STREQ(xpt_make_escaped_name(long_name.c_str(), 0, 0, 0), "(name_too_long)");
}

TEST(XptUtil, AssertionLines) {
  testing::internal::CaptureStdout();
  // Short values are padded, the number to 4 places and the file name to 12; longer ones are
  // printed in full and push the rest along.
  xpt_assert_warn_print("sim_run.cpp", 42, "n > 0");
  xpt_assert_fail_print("a_very_long_source_name.cpp", 12345, "p");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Assertion warning:   42 in sim_run.cpp   'n > 0'\n"
            "Assertion failure: 12345 in a_very_long_source_name.cpp  'p'\n");
}
