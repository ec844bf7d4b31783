// Column line output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tester/util/lineout.h"

namespace {

// Everything LineOut writes in one call sequence.
struct Capture {
  // open_memstream brings buf and len up to date on a flush or close, so text() flushes first.
  // Both must be declared before f: members are initialised in order, and later initialisers would
  // overwrite what the stream stored.
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  std::string text() {
    std::fflush(f);
    return std::string(buf, len);
  }
  // The stream is closed first because it still uses the buffer, which is the caller's to free.
  ~Capture() {
    std::fclose(f);
    std::free(buf);
  }
};

// The settings are global, so tests that change them call this again at the end.
void defaults() { SetUpLineOut(72, 8, 0, 0, "\t ,:;", 8); }

TEST(QrbLineOut, HardBreakKeepsTheRestIndented) {
  defaults();
  Capture c;
  // 72 characters go out at once; the other 28 wait until a newline arrives.
  LineOut(c.f, std::string(100, 'a').c_str());
  EXPECT_EQ(c.text(), std::string(72, 'a') + "\n");
  LineOut(c.f, "\n");
  EXPECT_EQ(c.text(), std::string(72, 'a') + "\n" + std::string(8, ' ') + std::string(28, 'a') + "\n");
}

TEST(QrbLineOut, BreaksAfterABreakCharacter) {
  defaults();
  Capture c;
  // The space is in column 70, within the 8 columns searched, and stays at the end of its line.
  std::string text = std::string(69, 'b') + " " + std::string(10, 'c') + "\n";
  LineOut(c.f, text.c_str());
  EXPECT_EQ(c.text(), std::string(69, 'b') + " \n" + std::string(8, ' ') + std::string(10, 'c') + "\n");
}

TEST(QrbLineOut, ContinuationCharacterAndUpperCase) {
  SetUpLineOut(72, 8, '-', 1, " ", 8);
  Capture c;
  // The hyphen takes one of the 72 columns, so 71 X are printed and 80 - 71 = 9 move on.
  LineOut(c.f, (std::string(80, 'x') + "\n").c_str());
  EXPECT_EQ(c.text(), std::string(71, 'X') + "-\n" + std::string(8, ' ') + std::string(9, 'X') + "\n");
  defaults();
}

TEST(QrbLineOut, BackOffLimitsTheSearch) {
  SetUpLineOut(72, 3, 0, 0, " ", 15);
  {
    // Column 60 is 12 left of 72, inside the back-off of 15; column 50 below is 22 left and
    // outside it.
    Capture c;
    std::string t = std::string(60, 'd');
    t[59] = ' ';  // column 60
    t += std::string(20, 'e') + "\n";
    LineOut(c.f, t.c_str());
    EXPECT_EQ(c.text().substr(0, 61), t.substr(0, 60) + "\n");
  }
  {
    Capture c;
    std::string t = std::string(80, 'd');
    t[49] = ' ';  // column 50: too far left, the line is broken hard
    t += "\n";
    LineOut(c.f, t.c_str());
    EXPECT_EQ(c.text().substr(0, 73), t.substr(0, 72) + "\n");
  }
  defaults();
}

TEST(QrbLineOut, CommentPrefixAndShortLines) {
  defaults();
  Capture c;
  LineOut(c.f, "");
  EXPECT_EQ(c.text(), "");
  LineOut(c.f, "short\n");
  EXPECT_EQ(c.text(), "short\n");
  // The prefix goes before the indent of continued lines only; the first line gets none.
  CommentLineOut(c.f, (std::string(75, 'z') + "\n").c_str(), "# ");
  EXPECT_EQ(c.text(), "short\n" + std::string(72, 'z') + "\n# " + std::string(8, ' ') + "zzz\n");
  // A continuation character set: the comment line still stops a column
  // early but carries no continuation character.
  SetUpLineOut(72, 8, '-', 0, " ", 8);
  Capture d;
  CommentLineOut(d.f, (std::string(75, 'z') + "\n").c_str(), "# ");
  EXPECT_EQ(d.text(), std::string(71, 'z') + "\n# " + std::string(8, ' ') + "zzzz\n");
  defaults();
}

}  // namespace
