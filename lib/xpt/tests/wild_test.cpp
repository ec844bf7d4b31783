// Wildcard names translated into POSIX basic regular expressions, and
// matching against the one compiled expression.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/xpt/xpt_wild.h"

namespace {

std::string pattern(const char* name, int ignore_case) {
  char* p = xpt_make_pattern(name, ignore_case);
  std::string s = p ? p : "(null)";
  xpt_free_pattern(p);
  return s;
}

// Compiles the wildcard and tells which candidate names match.
std::vector<bool> matches(const char* wildcard, int ignore_case, const std::vector<const char*>& names) {
  char* p = xpt_make_pattern(wildcard, ignore_case);
  EXPECT_EQ(xpt_regcomp(p), 0) << p;
  xpt_free_pattern(p);
  std::vector<bool> out;
  for (const char* n : names) out.push_back(xpt_regexec(n) == 1);
  return out;
}

}  // namespace

TEST(XptWild, Translation) {
  EXPECT_EQ(pattern("top.u*.q", 0), "^top[\\.]u[^.]*[\\.]q$");
  EXPECT_EQ(pattern("ab", 1), "^[aA][bB]$");
  EXPECT_EQ(pattern("a1", 1), "^[aA]1$");
  EXPECT_EQ(pattern("#", 0), "^[0-9][0-9]*$");
  EXPECT_EQ(pattern("#", 0).size(), 13u);
  EXPECT_EQ(pattern("x~", 0), "^x.*$");
  EXPECT_EQ(pattern("a]b[", 0), "^a[]]b[\\[]$");
  EXPECT_EQ(pattern("a\\*", 0), "^a[^.]*$");  // an escaped star still acts as a wildcard
  EXPECT_EQ(pattern("a\\\\\\", 0), "^a$");     // backslashes at the end end the pattern
  EXPECT_EQ(pattern("", 0), "^$");
  EXPECT_EQ(xpt_make_pattern(nullptr, 0), nullptr);
}

TEST(XptWild, IsWild) {
  EXPECT_EQ(xpt_is_wild("top.u*"), 1);
  EXPECT_EQ(xpt_is_wild("bus~"), 1);
  EXPECT_EQ(xpt_is_wild("d#"), 1);
  EXPECT_EQ(xpt_is_wild("\\*"), 1);
  EXPECT_EQ(xpt_is_wild("top.u1[3]"), 0);
  EXPECT_EQ(xpt_is_wild(nullptr), 0);
}

TEST(XptWild, Matching) {
  EXPECT_EQ(matches("top.u*.q", 0, {"top.u12.q", "top.u1.x.q", "top.u.q", "topXu1.q", "Top.u1.q"}),
            (std::vector<bool>{true, false, true, false, false}));
  EXPECT_EQ(matches("bus~", 0, {"bus", "bus.a.b", "bus[3]", "xbus"}),
            (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(matches("data#", 0, {"data7", "data123", "data", "data7a"}),
            (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(matches("ck", 1, {"CK", "cK", "ck", "ckx"}), (std::vector<bool>{true, true, true, false}));
  // Punctuation is taken literally; "]" and "[" in bus bit names.
  EXPECT_EQ(matches("d[3]", 0, {"d[3]", "d3", "dx3]"}), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(matches("a-b^c$", 0, {"a-b^c$", "ab^c$"}), (std::vector<bool>{true, false}));
}

TEST(XptWild, OneCompiledExpressionAtATime) {
  ASSERT_EQ(xpt_regcomp("^a"), 0);
  EXPECT_EQ(xpt_regexec("abc"), 1);
  ASSERT_EQ(xpt_regcomp("c$"), 0);  // replaces the first
  EXPECT_EQ(xpt_regexec("abc"), 1);
  EXPECT_EQ(xpt_regexec("cab"), 0);
  // A failed compilation leaves nothing compiled: nothing matches.
  EXPECT_NE(xpt_regcomp("a\\{1"), 0);
  EXPECT_EQ(xpt_regexec("abc"), 0);
  EXPECT_EQ(xpt_regexec(nullptr), 0);
}

// Runs of stars and tildes fold into one wildcard, so a name of many stars
// stays a short expression; an expression past the limit is refused.
TEST(XptWild, RunsOfWildcardsFoldAndLongPatternsAreRefused) {
  EXPECT_EQ(pattern("a***b", 0), "^a[^.]*b$");
  EXPECT_EQ(pattern("a*~*b", 0), "^a.*b$");
  EXPECT_EQ(pattern("a*\\*.*", 0), "^a[^.]*[\\.][^.]*$");
  EXPECT_EQ(pattern(std::string(100000, '*').c_str(), 0), "^[^.]*$");
  EXPECT_EQ(matches("t**.*q", 0, {"top.uq", "top.u.q", "tq"}), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(pattern(std::string(XPT_MAX_PATTERN, '.').c_str(), 0), "(null)");
}
