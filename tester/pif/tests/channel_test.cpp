// Channels: signal list positions and statuses, edges kept ascending with
// their characters and spec-variable bindings, strobe, direction and
// property list, and the null-channel results.
#include "tester/pif/pi_channel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_signal.h"
#include "tests/support/kyp_test.h"

namespace {

// Exercises the channel functions on one new channel per test, with a temporary database that
// supplies signals, spec variables and the status code. Within a test the calls build on each
// other, so an added or removed call shifts the positions and counts expected further down. A
// status is checked directly after the call that sets it, because the next call may replace it.
// Times are written in nanoseconds and scaled by 1000, so 50 becomes a low part of 50000.
TIME ns(int v) { return TIME{0, v * 1000}; }

// Gives tper 100 ns and t2 a quarter of it, 25 ns; the event test relies on both values.
constexpr const char* kSheet =
    "version specdatabase 0 1 0;\n"
    "sheet Sheet1 {\n    variable tper ;\n    variable t2 ;\n\n"
    "    set Set1 {\n        tper = \"100ns\";\n        t2 = \"tper/4\";\n    \t}\n\n\t}\n";

class PifChannels : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    std::string dir = (tmp_ / "db").string();
    std::filesystem::create_directories(dir);
    // The sheet has to be in the directory before the database is opened there.
    std::ofstream(dir + "/wdb.sdb") << kSheet;
    db_ = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
    ch_ = ChannelNew();
    ASSERT_NE(ch_, nullptr);
  }
  void TearDown() override {
    ChannelDelete(ch_);
    PIFdataBaseClose(db_);
  }
  int status() { return PIFerrorStatus(db_, nullptr); }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
  PIFchannel* ch_ = nullptr;
};

TEST_F(PifChannels, SignalListPositionsAndStatuses) {
  PIFobjId a = PIFsignalCreate(db_, "A", 0), b = PIFsignalCreate(db_, "B", 1), c = PIFsignalCreate(db_, "C", 2);
  EXPECT_EQ(ChannelAddSig(db_, ch_, a, 0), 1);
  EXPECT_EQ(ChannelAddSig(db_, ch_, b, 7), 1);   // past the end appends
  EXPECT_EQ(ChannelAddSig(db_, ch_, c, 0), 1);   // inserted first
  EXPECT_EQ(ChannelAddSig(db_, ch_, a, -1), 1);  // listed twice
  EXPECT_EQ(ChannelInqSigCount(db_, ch_), 4);
  // The list grows as A, then A B, then C A B, then C A B A.
  const PIFobjId order[] = {c, a, b, a};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ChannelInqSigByPos(db_, ch_, i), order[i]) << i;
  // Four entries occupy positions 0 to 3, so 4 is the first one outside.
  EXPECT_EQ(ChannelInqSigByPos(db_, ch_, 4), -1);
  EXPECT_EQ(status(), 14);
  EXPECT_EQ(ChannelInqSigByPos(db_, ch_, -1), -1);
  // A stands at 1 and 3; the lower position is returned.
  EXPECT_EQ(ChannelInqPosBySig(db_, ch_, a), 1);
  EXPECT_EQ(ChannelInqPosBySig(db_, ch_, -1), -1);
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(ChannelAddSig(db_, ch_, -1, 0), 0);
  EXPECT_EQ(status(), 5);
  // A scan group has class 7, while a channel takes signals, buses and groups.
  EXPECT_EQ(ChannelAddSig(db_, ch_, PIF_ALLSCAN, 0), 0);
  EXPECT_EQ(status(), 6);
  EXPECT_EQ(ChannelAddSig(db_, ch_, PIF_ALL, -1), 1);  // groups are allowed
  EXPECT_EQ(ChannelInqSigByPos(db_, ch_, 4), PIF_ALL);
  // Removes both entries of A in one call, which takes the list from 5 to 3: C, B, PIF_ALL.
  EXPECT_EQ(ChannelDeleteSig(db_, ch_, a), 1);
  EXPECT_EQ(ChannelInqSigCount(db_, ch_), 3);
  EXPECT_EQ(ChannelInqPosBySig(db_, ch_, a), -1);
  EXPECT_EQ(ChannelDeleteSig(db_, ch_, a), 1);  // none left is still success
  EXPECT_EQ(ChannelDeleteSigByPos(db_, ch_, 3), 0);
  EXPECT_EQ(status(), 14);
  EXPECT_EQ(ChannelDeleteSigByPos(db_, ch_, -5), 0);
  // Drops C, so B moves up to position 0.
  EXPECT_EQ(ChannelDeleteSigByPos(db_, ch_, 0), 1);
  EXPECT_EQ(ChannelInqSigByPos(db_, ch_, 0), b);
  // An id of a record that is gone.
  EXPECT_EQ(ChannelAddSig(db_, ch_, (0 << 24) | 4321, -1), 1);
  // Adding did not look the signal up; the absent record shows only when the position is queried.
  EXPECT_EQ(ChannelInqSigByPos(db_, ch_, 2), -1);
  EXPECT_EQ(status(), 5);
}

TEST_F(PifChannels, EventsAscendingWithVariables) {
  EXPECT_EQ(ChannelAddEvent(db_, ch_, ns(50), 'U'), 1);
  EXPECT_EQ(ChannelAddEvent(db_, ch_, ns(10), 'D'), 1);
  EXPECT_EQ(ChannelAddEvent(db_, ch_, ns(30), 'N'), 1);
  EXPECT_EQ(ChannelAddEvent(db_, ch_, ns(30), 'Z'), 1);  // same time: character only
  EXPECT_EQ(ChannelAddEvent(db_, ch_, TIME{1, 0}, 'X'), 1);  // high part orders first
  EXPECT_EQ(ChannelAddEvent(db_, ch_, ns(60), '#'), 0);       // no state-event character
  EXPECT_EQ(status(), 26);
  // Six calls leave four events: the second one at 30 ns replaced the first, and '#' was refused.
  ASSERT_EQ(ChannelInqEventCount(db_, ch_), 4);
  const int at[] = {10, 30, 50};
  const char chars[] = {'D', 'Z', 'U'};
  for (int i = 0; i < 3; ++i) {
    TIME t{};
    char e = 0;
    ASSERT_EQ(ChannelInqEventByPos(db_, ch_, i, &t, &e), 1);
    EXPECT_TRUE(t == ns(at[i])) << i;
    EXPECT_EQ(e, chars[i]);
  }
  TIME t{};
  char e = 0;
  EXPECT_EQ(ChannelInqEventByPos(db_, ch_, 4, &t, &e), 0);
  EXPECT_EQ(status(), 14);
  EXPECT_EQ(ChannelInqEventByPos(db_, ch_, 0, nullptr, &e), 0);
  EXPECT_EQ(status(), 10);
  // Ascending order puts 50 ns at position 2 although it was added first.
  EXPECT_EQ(ChannelInqPosByEvent(db_, ch_, ns(50)), 2);
  EXPECT_EQ(ChannelInqPosByEvent(db_, ch_, ns(51)), -1);
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(ChannelDeleteEvent(db_, ch_, TIME{1, 0}), 1);
  // No event lies at 77 ns, yet the call succeeds; the count falls to 3 only through the delete
  // before it.
  EXPECT_EQ(ChannelDeleteEvent(db_, ch_, ns(77)), 1);
  EXPECT_EQ(ChannelInqEventCount(db_, ch_), 3);

  // Variables on edges 1 and 2; binding sets the time without reordering.
  EXPECT_EQ(ChannelSetEventVarByPos(db_, ch_, 1, "t2"), 1);
  EXPECT_EQ(ChannelSetEventVarByPos(db_, ch_, 2, "tper"), 1);
  ASSERT_EQ(ChannelInqEventByPos(db_, ch_, 1, &t, &e), 1);
  // The binding moved this event from 30 ns to the 25 ns of t2.
  EXPECT_TRUE(t == ns(25));
  ASSERT_EQ(ChannelInqEventByPos(db_, ch_, 2, &t, &e), 1);
  // Likewise moved from 50 ns to the 100 ns of tper.
  EXPECT_TRUE(t == ns(100));
  EXPECT_EQ(ChannelSetEventVarByPos(db_, ch_, 0, "nosuch"), 0);
  EXPECT_EQ(status(), 21);
  EXPECT_EQ(ChannelSetEventVarByPos(db_, ch_, 0, nullptr), 0);
  EXPECT_EQ(status(), 21);
  EXPECT_EQ(ChannelSetEventVarByPos(db_, ch_, 3, "t2"), 0);
  EXPECT_EQ(status(), 14);
  char* name = nullptr;
  ASSERT_EQ(ChannelInqEventVarByPos(db_, ch_, 0, &name), 1);
  // An event without a variable is a successful query that yields null.
  EXPECT_EQ(name, nullptr);
  // The event at position 2 moves down to 1 and must take its variable along, which the next check
  // confirms.
  EXPECT_EQ(ChannelDeleteEventByPos(db_, ch_, 1), 1);
  ASSERT_EQ(ChannelInqEventVarByPos(db_, ch_, 1, &name), 1);
  EXPECT_STREQ(name, "tper");
  std::free(name);
  EXPECT_EQ(ChannelInqEventCount(db_, ch_), 2);
  EXPECT_EQ(ChannelDeleteEventByPos(db_, ch_, 2), 0);
  EXPECT_EQ(status(), 14);
  EXPECT_EQ(ChannelDeleteEventByPos(db_, ch_, -1), 0);
}

TEST_F(PifChannels, DirectionStrobePropertyListAndNullChannel) {
  // The values of a new channel; ChannelClear has to bring the same ones back further down.
  EXPECT_EQ(ChannelInqStrobe(db_, ch_), 1);
  EXPECT_EQ(ChannelInqDirection(db_, ch_), -1);
  EXPECT_EQ(ChannelInqPropertyList(db_, ch_), -1);
  EXPECT_EQ(ChannelSetStrobe(db_, ch_, 0), 1);
  EXPECT_EQ(ChannelSetDirection(db_, ch_, 2), 1);
  // No such list exists in the database; the call accepts the id on its class alone.
  PIFobjId list = (PIF_PROPLIST << 24) | 3;
  EXPECT_EQ(ChannelSetPropertyList(db_, ch_, list), 1);
  EXPECT_EQ(ChannelSetPropertyList(db_, ch_, PIF_ALL), 0);
  EXPECT_EQ(status(), 6);
  EXPECT_EQ(ChannelInqDirection(db_, ch_), 2);
  // The refusal above left 6, so this shows that a successful query resets the status to 0.
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(ChannelInqStrobe(db_, ch_), 0);
  EXPECT_EQ(ChannelInqPropertyList(db_, ch_), list);
  ChannelAddEvent(db_, ch_, ns(5), 'D');
  ChannelAddSig(db_, ch_, PIF_ALL, -1);
  EXPECT_EQ(ChannelClear(ch_), 1);
  EXPECT_EQ(ChannelInqStrobe(db_, ch_), 1);
  EXPECT_EQ(ChannelInqDirection(db_, ch_), -1);
  EXPECT_EQ(ChannelInqEventCount(db_, ch_), 0);
  EXPECT_EQ(ChannelInqSigCount(db_, ch_), 0);
  EXPECT_EQ(ChannelInqPropertyList(db_, ch_), -1);

  // 0 and 1 are real strobe values, so a null channel is reported as 2.
  EXPECT_EQ(ChannelInqStrobe(db_, nullptr), 2);
  EXPECT_EQ(status(), 10);
  EXPECT_EQ(ChannelInqSigCount(db_, nullptr), -1);
  EXPECT_EQ(ChannelAddEvent(db_, nullptr, ns(1), 'D'), 0);
  // Clear and delete take no database handle, so the return value 0 is the only sign of a null
  // channel.
  EXPECT_EQ(ChannelClear(nullptr), 0);
  EXPECT_EQ(ChannelDelete(nullptr), 0);
}

}  // namespace
