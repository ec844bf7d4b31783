// Tester states, directions, track types and the tester-format comment rule.
#include <gtest/gtest.h>

#include <string>

#include "lib/xpt/xpt_zolt.h"

// A state's code is its place in `letters`, counted from 1: 'D' is 1, 'L' is 8 and '?' is 17. The
// loop checks the lookup, the way back and both class predicates against that string, so
// reordering it changes what the codes are expected to mean.
TEST(XptZolt, StatesLettersAndClasses) {
  const std::string letters = "DUNZSCPLHXTQR01F?";
  for (int code = 1; code <= 17; ++code) {
    char letter = letters[code - 1];
    EXPECT_EQ(xpt_lookup_zolt_state(letter), code) << letter;
    // Only letters have a second case to try; '0', '1' and '?' skip this check.
    if (letter >= 'A' && letter <= 'Z') {
      EXPECT_EQ(xpt_lookup_zolt_state(letter - 'A' + 'a'), code);
    }
    EXPECT_EQ(xpt_get_zolt_state_ch(code), code == 17 ? '?' : letter);
    EXPECT_EQ(xpt_zolt_state_is_assign(code), code <= 7 ? 1 : 0) << code;
    // Code 10, 'X', falls in the gap: like 14 to 17 it is neither an assign nor a strobe state.
    bool strobe = code == 8 || code == 9 || (code >= 11 && code <= 13);
    EXPECT_EQ(xpt_zolt_state_is_strobe(code), strobe ? 1 : 0) << code;
  }
  for (int c : {'A', 'a', 'y', '2', ' ', '\0', '#'}) EXPECT_EQ(xpt_lookup_zolt_state(c), 0) << c;
  // '?' is also the letter of the valid code 17, so the returned character alone can't tell a bad
  // code from that state.
  for (int code : {0, -1, 18, 100}) {
    EXPECT_EQ(xpt_get_zolt_state_ch(code), '?');
    EXPECT_EQ(xpt_zolt_state_is_assign(code), 0);
    EXPECT_EQ(xpt_zolt_state_is_strobe(code), 0);
  }
}

TEST(XptZolt, DirectionsAndTrackTypes) {
  EXPECT_EQ(xpt_lookup_zolt_direction("input"), 1);
  EXPECT_EQ(xpt_lookup_zolt_direction("OutPut"), 2);
  EXPECT_EQ(xpt_lookup_zolt_direction("BIDIR"), 3);
  EXPECT_EQ(xpt_lookup_zolt_direction("inout"), 0);
  EXPECT_EQ(xpt_lookup_zolt_direction("in"), 0);
  EXPECT_EQ(xpt_lookup_zolt_direction(nullptr), 0);
  EXPECT_STREQ(xpt_get_zolt_direction_str(1), "input");
  EXPECT_STREQ(xpt_get_zolt_direction_str(2), "output");
  EXPECT_STREQ(xpt_get_zolt_direction_str(3), "bidir");
  EXPECT_STREQ(xpt_get_zolt_direction_str(0), "ERROR");
  const char* tracks[] = {"out_strobe", "in_sample", "in_forced", "rz",        "r1",         "rc",         "sbc",
                          "clk",        "mclk",      "rz_forced", "r1_forced", "clk_forced", "mclk_forced"};
  for (int code = 1; code <= 13; ++code) EXPECT_STREQ(xpt_get_zolt_track_type_str(code), tracks[code - 1]);
  EXPECT_STREQ(xpt_get_zolt_track_type_str(0), "ERROR");
  EXPECT_STREQ(xpt_get_zolt_track_type_str(14), "ERROR");
}

TEST(XptZolt, CommentRule) {
  struct Case {
    const char* line;
    const char* kept;
  };
  // An unclosed quote shields the rest of its line. An escaped name ends at the blank, so in the
  // `\esc` case the quoted "#" belongs to the name and the second one cuts.
  const Case cases[] = {
      {"a # b", "a "},
      {"say \"x # y\" # c", "say \"x # y\" "},  // a quoted "#" keeps its text
      {"\\a#b c#d", "\\a#b c"},                 // the first "#" is inside the escaped name
      {"a - b / c", "a - b / c"},               // single "-" and "/" start no comment
      {"a--b", "a"},
      {"a//b", "a"},
      {"#all", ""},
      {"\"open # quote", "\"open # quote"},
      {"\\esc\"#\" #x", "\\esc\"#\" "},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The function cuts the text in place, so each case needs a writable copy of its literal.
    std::string buf = c.line;
    xpt_str_zero_zolt_comment(buf.data());
    EXPECT_STREQ(buf.c_str(), c.kept) << c.line;
  }
  // No expectation follows: the call only has to return for a null pointer.
  xpt_str_zero_zolt_comment(nullptr);
}
