// Vector-file line helpers: significant lines, line kinds, counting, the
// time field, and the logic-state letters and names.
#include "lib/xpt/xpt_vecline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/kyp_test.h"

namespace {

// A buffer whose current line is `text`, as after a read of file "vec.in"
// at line 7.
struct LineBuf {
  // The text goes straight into the buffer, so the time-field test can set up a current line
  // without writing a file.
  explicit LineBuf(const std::string& text) {
    xpt_init_file_buf(&buf, "vec.in", "r", nullptr, text.c_str(), nullptr);
    buf.line_num = 7;
  }
  ~LineBuf() { xpt_free_file_buf_mem(&buf); }
  xpt_file_buf buf;
};

// An accepted field is overwritten with blanks in place, so the line keeps its length: in "01
// @150ns" the five characters from the @ on become spaces. A refused field leaves the line
// untouched and stores 0.
TEST(VecLine, TimeField) {
  struct Case {
    std::string line;
    int rc;
    unsigned value;
    std::string after;
    bool warns;
  };
  // The largest accepted value is 4294967295, the top of a 32-bit unsigned; one more is refused.
  // Eleven digits are refused even when their value is only 1. Blanks may stand between the @ and
  // the digits, letters may not.
  const Case cases[] = {
      {"01XZ @ 150", 1, 150, "01XZ      ", false},
      {"01 @150ns", 1, 150, "01     ns", true},
      {"@4294967295 1", 1, 4294967295u, std::string(12, ' ') + "1", false},
      {"10 @4294967296", 0, 0, "10 @4294967296", false},
      {"10 @00000000001", 0, 0, "10 @00000000001", false},
      {"10 @ x5", 0, 0, "10 @ x5", false},
      {"0101", 0, 0, "0101", false},
      {"1 @  0", 1, 0, "1     ", false},
  };
  for (const auto& c : cases) {
    LineBuf lb(c.line);
    // Starts at 99 so that the 0 expected for a refused field must have been stored by the call.
    unsigned value = 99;
    testing::internal::CaptureStdout();
    EXPECT_EQ(xpt_get_vec_time_field(&lb.buf, &value), c.rc) << c.line;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(value, c.value) << c.line;
    EXPECT_EQ(std::string(lb.buf.line), c.after) << c.line;
    if (c.warns) {
      // Digits that run into other text, as in 150ns, still give their value, but the call warns
      // about it on standard output.
      EXPECT_NE(out.find("<502000> WARNING: Time or address field delimiter not found in vec.in at line 7.\n"),
                std::string::npos)
          << out;
    } else {
      EXPECT_EQ(out, "") << c.line;
    }
  }
}

// Keywords count in either case and after leading blanks. They must be complete, so SCAN without
// _IN falls back to kind 1, as do unknown text and an empty line.
TEST(VecLine, LineKinds) {
  EXPECT_EQ(xpt_get_vec_line_type("  scan_in 0101"), 2);
  EXPECT_EQ(xpt_get_vec_line_type("Strobe_Iddq"), 3);
  EXPECT_EQ(xpt_get_vec_line_type("BUSES a b"), 4);
  EXPECT_EQ(xpt_get_vec_line_type("\tvector x"), 5);
  EXPECT_EQ(xpt_get_vec_line_type("01XZ"), 1);
  EXPECT_EQ(xpt_get_vec_line_type("SCAN 01"), 1);
  EXPECT_EQ(xpt_get_vec_line_type("hello"), 1);
  EXPECT_EQ(xpt_get_vec_line_type(""), 1);
}

// The return value counts every line, comments included: 6 state lines, 1 scan line, 1 other line
// and 2 comment lines make 10.
TEST(VecLine, CountFile) {
  kyp::test::TempDir dir;
  const std::string body =
      "! header comment\n"
      "0101 @ 10\n"
      "SCAN_IN 0110\n"
      "   -- another comment\n"
      "1100\n"
      "VECTOR v\n"
      "XXXX ! trailing comment\n"
      "0000 // slashes\n"
      "1111 @20\n"
      "ZZZZ";
  // The last line must count whether or not a newline ends it.
  for (const std::string& ending : {std::string("\n"), std::string()}) {
    kyp::test::write_file(dir / "v.vec", body + ending);
    int s = -5, scan = -5, iddq = -5, other = -5;
    EXPECT_EQ(xpt_count_vec_file((dir / "v.vec").c_str(), &s, &scan, &iddq, &other), 10);
    EXPECT_EQ(s, 6);
    EXPECT_EQ(scan, 1);
    EXPECT_EQ(iddq, 0);
    EXPECT_EQ(other, 1);
  }
  kyp::test::write_file(dir / "empty.vec", "");
  int s = -5, scan = -5, iddq = -5, other = -5;
  EXPECT_EQ(xpt_count_vec_file((dir / "empty.vec").c_str(), &s, &scan, &iddq, &other), 0);
  EXPECT_EQ(s + scan + iddq + other, 0);
  s = -5;
  // On a file that cannot be opened the result is -1 and the count keeps its old value, unlike the
  // empty file, which sets the counts to 0.
  EXPECT_EQ(xpt_count_vec_file((dir / "missing.vec").c_str(), &s, &scan, &iddq, &other), -1);
  EXPECT_EQ(s, -5);
}

// Comments and the blanks before them are cut off. In the last line the leading backslash protects
// the first "--" up to the next blank, so only the second one starts a comment.
TEST(VecLine, SignificantLines) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "v.vec", "   ! only a comment\n\n  \t\nx -- y\na // b\n01 ! c\n\\a--b c--d\n");
  xpt_file_buf buf;
  ASSERT_EQ(xpt_open_file_buf(&buf, (dir / "v.vec").c_str(), "r", nullptr), 0);
  std::vector<std::string> lines;
  while (xpt_get_vec_file_line(&buf) == 1) lines.emplace_back(buf.line);
  EXPECT_EQ(lines, (std::vector<std::string>{"x", "a", "01", "\\a--b c"}));
  // Skipped lines are counted too: four lines were returned out of seven read.
  EXPECT_EQ(buf.line_num, 7);
  xpt_close_file_buf(&buf);
  xpt_free_file_buf_mem(&buf);
}

// Valid codes run from 0 to 22; 23 is the error code, which the lookups also return for anything
// they do not know.
TEST(VecLine, StateLettersAndNames) {
  EXPECT_EQ(xpt_get_vec_state_ch(0), '0');
  EXPECT_EQ(xpt_get_vec_state_ch(22), 'C');
  EXPECT_EQ(xpt_get_vec_state_ch(23), 'e');
  EXPECT_EQ(xpt_get_vec_state_ch(-1), 'e');
  EXPECT_STREQ(xpt_get_logic_state_st(9), "AP0");
  EXPECT_STREQ(xpt_get_logic_state_st(23), "error");
  EXPECT_EQ(xpt_lookup_vec_state_ch('x'), 23);
  EXPECT_EQ(xpt_lookup_vec_state_ch('\0'), 23);
  // Letters and names go back to their codes.
  for (int s = 0; s < 23; ++s) {
    EXPECT_EQ(xpt_lookup_vec_state_ch(xpt_get_vec_state_ch(s)), s);
    std::string lower = xpt_get_logic_state_st(s);
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(xpt_lookup_vec_state_st(lower.c_str()), s) << lower;
  }
  EXPECT_EQ(xpt_lookup_vec_state_st("X"), 2);
  // Only the start of the text has to match a name, so Xyz is taken as X and ap0x as AP0.
  EXPECT_EQ(xpt_lookup_vec_state_st("Xyz"), 2);
  EXPECT_EQ(xpt_lookup_vec_state_st("x"), 23);
  EXPECT_EQ(xpt_lookup_vec_state_st("ap0x"), 9);
  EXPECT_EQ(xpt_lookup_vec_state_st("sA0"), 0);
  EXPECT_EQ(xpt_lookup_vec_state_st("SA1"), 1);
  EXPECT_EQ(xpt_lookup_vec_state_st("U"), 21);
  EXPECT_EQ(xpt_lookup_vec_state_st("u"), 21);
  EXPECT_EQ(xpt_lookup_vec_state_st("Z"), 8);
  EXPECT_EQ(xpt_lookup_vec_state_st("z"), 23);
  EXPECT_EQ(xpt_lookup_vec_state_st(""), 23);
  EXPECT_EQ(xpt_lookup_vec_state_st(nullptr), 23);
}

}  // namespace
