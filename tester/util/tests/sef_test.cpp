// State-event characters: the built tables against the published table.
#include <gtest/gtest.h>

#include <string>

#include "tester/util/sef.h"

namespace {

// Checks the state-event character tables and their lookup functions against a hand-written table.
// The first test walks the 256 byte values: one with a row must give that row's index, bits and
// texts, and one without must give the "no event" answers. The second takes the bit word apart and
// pins the numbers given to pairs of events.
struct Row {
  char c;
  int index;
  int bits;
  const char* full;
};

const Row kTable[] = {
    {'D', 0, 0x28, "force low"}, {'U', 1, 0x29, "force high"}, {'N', 2, 0x2A, "force unknown level"},
    {'Z', 3, 0x2B, "force hi-Z"}, {'L', 4, 0x20, "expect low"}, {'H', 5, 0x21, "expect high"},
    {'X', 6, 0x22, "expect unknown level"}, {'T', 7, 0x23, "expect hi-Z"},
    {'0', 8, 0x30, "unknown direction low"}, {'1', 9, 0x31, "unknown direction high"},
    {'?', 10, 0x32, "unknown direction unknown level"}, {'F', 11, 0x33, "unknown direction hi-Z"},
    {'d', 12, 0x38, "monitor low"}, {'u', 13, 0x39, "monitor high"},
    {'n', 14, 0x3A, "monitor unknown level"}, {'z', 15, 0x3B, "monitor hi-Z"},
    {'S', 16, 0x4C, "force sample"}, {'P', 17, 0x4E, "force previous"},
    {'C', 18, 0x4D, "force complement"}, {'s', 19, 0x5C, "monitor sample"},
    {'p', 20, 0x5E, "monitor previous"}, {'c', 21, 0x5D, "monitor complement"},
    {'Q', 22, 0x44, "expect sample"}, {'R', 23, 0x45, "expect complement"},
    {',', 24, 0x47, "expect previous pattern"}, {'.', 25, 0x4F, "force previous pattern"},
};

TEST(QrbStateEvents, TablesMatchEveryCharacter) {
  int valid = 0;
  for (int c = 0; c < 256; ++c) {
    const Row* row = nullptr;
    for (const Row& r : kTable) {
      if (static_cast<unsigned char>(r.c) == c) row = &r;
    }
    if (!row) {
      // The index needs 255 as its "none" mark because 0 belongs to 'D'. Zero can serve for the
      // bits, since no row has it.
      EXPECT_EQ(SEFtoIndex[static_cast<size_t>(c)], 255) << c;
      EXPECT_EQ(stateBits[static_cast<size_t>(c)], 0) << c;
      EXPECT_EQ(SEFtoString(c), nullptr);
      EXPECT_EQ(SEFtoChar(c), 0);
      continue;
    }
    ++valid;
    EXPECT_EQ(SEFtoIndex[static_cast<size_t>(c)], row->index) << row->c;
    EXPECT_EQ(stateBits[static_cast<size_t>(c)], row->bits) << row->c;
    EXPECT_STREQ(SEFtoString(c), row->full);
    // The full text is the direction, a blank and the level ("pattern"
    // belongs to the level text only in the full text).
    std::string full = row->full;
    std::string expected = std::string(SEFtoDirection(c)) + " " + SEFtoLevel(c);
    EXPECT_EQ(full.substr(0, expected.size()), expected);
    EXPECT_EQ(SEFtoChar(c), c);
  }
  // This counts characters, not rows: a character entered twice in kTable would bring it down to
  // 25.
  EXPECT_EQ(valid, 26);
}

TEST(QrbStateEvents, BitsAndPairs) {
  // Mask 0x18 takes the direction and 7 the level: 'C' is 0x4D, which gives 0x08 (force) and 5
  // (complement).
  EXPECT_EQ(stateBits['C'] & 0x18, 0x08);
  EXPECT_EQ(stateBits['C'] & 7, 5);
  EXPECT_EQ(SEFevent('L', 'H'), 1);
  // The pair numbers here fit first * 12 + second, with 'L', 'H' as 0, 1, '0', '1' as 8, 9 and 'F'
  // as 11: 8 * 12 + 9 = 105. These are not the values of the index column.
  EXPECT_EQ(SEFevent('0', '1'), 105);
  EXPECT_EQ(SEFevent('F', 'F'), 143);
  EXPECT_EQ(SEFevent('S', 'L'), 156);
  EXPECT_EQ(SEFevent('L', 0), 156);
  EXPECT_EQ(SEFtoChar('A'), 0);
  EXPECT_EQ(SEFtoLevel(','), std::string("previous"));
}

}  // namespace
