// Time stamps and track matching.
#include "tester/wdb/wdbutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tester/wdb/timeplate.h"

namespace {

TEST(TimeStamp, TextReadAndCompare) {
  WDBtimeStamp s{99, 2, 5, 14, 7, 9};
  EXPECT_STREQ(WDBtimeStampString(&s), "99 2 5 14 7 9 ");
  WDBtimeStamp none{-1, 0, 0, 0, 0, 0};
  EXPECT_EQ(WDBtimeStampString(&none), nullptr);
  EXPECT_EQ(WDBtimeStampString(nullptr), nullptr);
  FILE* f = std::tmpfile();
  std::fputs("99 2 5 14 7 9 \n", f);
  std::rewind(f);
  WDBtimeStamp back = readTimeStamp(f);
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
  std::fclose(f);
  f = std::tmpfile();
  std::fputs("99 2 5 14 7", f);
  std::rewind(f);
  EXPECT_EQ(readTimeStamp(f).year, -1);
  std::fclose(f);
  EXPECT_EQ(readTimeStamp(nullptr).year, -1);
  WDBtimeStamp later = s;
  later.second = 10;
  EXPECT_EQ(WDBtimeStampCompare(&later, &s), 1);
  EXPECT_EQ(WDBtimeStampCompare(&s, &later), 0);
  EXPECT_EQ(WDBtimeStampCompare(&s, &s), 0);
  WDBtimeStamp now = WDBtimeStampMake();
  EXPECT_GT(now.year, 100);
}

TEST(MatchTrack, GroupsAndWildcards) {
  struct Case {
    const char* pattern;
    const char* track;
    int wildcard;
    bool match;
  };
  const Case cases[] = {
      {"{ab}", "abab", 0, true}, {"{ab}", "aba", 0, false}, {"ab", "ab?", 1, true},  {"ab", "ab?", 0, false},
      {"ab", "ab", 0, true},     {"ab", "abc", 0, false},   {"abc", "ab", 0, false}, {"a{b}", "abbb", 0, true},
      {"ab", "", 0, false},      {"a?b", "a?b", 0, true},   {"ab", "a?b", 1, true},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> states(c.track, c.track + std::strlen(c.track));
    WDBtrack track{};
    track.states = states.data();
    track.stateCount = static_cast<int>(states.size());
    WDBlevel level{};
    level.tracks = &track;
    level.trackCount = 1;
    WDBtimePlate plate{};
    plate.levels = &level;
    plate.levelCount = 1;
    std::string other = "zz";
    char* patterns[2] = {other.data(), const_cast<char*>(c.pattern)};
    EXPECT_EQ(WDBmatchTrack(patterns, 2, &plate, 0, c.wildcard), c.match ? 1 : -1) << c.pattern << " " << c.track;
  }
}

}  // namespace
