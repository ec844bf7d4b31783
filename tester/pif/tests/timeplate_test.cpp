// Time plates: creation against names in use, periods (fixed, from a spec
// variable, followed by the rows' times), channels inserted, read back,
// deleted and replaced with their signals, events, variables, strobe and
// property list, unchecked positions refused, final transitions and the
// checkpoint.
#include "tester/pif/pi_timeplate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_names.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_signal.h"
#include "tester/wdb/timeplate.h"
#include "tests/support/kyp_test.h"

namespace {

// Builds times, channels and plates in small units and checks them through the handle interface,
// on databases whose directories already hold a spec sheet. A channel is an object apart from its
// plate: it is filled first, then inserted, and an inquiry hands out another one to be deleted.
// The tests therefore compare channels by a text description and not by pointer. A TIME counts
// 1000 per nanosecond in its low part, so ns(80) is {0, 80000}.
TIME ns(int v) { return TIME{0, v * 1000}; }

// t2 is an expression on tper, 80ns / 4 = 20ns, so reading 20 for it shows that the sheet was
// evaluated and not just looked up.
constexpr const char* kSheet =
    "version specdatabase 0 1 0;\n"
    "sheet Sheet1 {\n    variable tper ;\n    variable t2 ;\n\n"
    "    set Set1 {\n        tper = \"80ns\";\n        t2 = \"tper/4\";\n    \t}\n\n\t}\n";

// Both directories get the sheet, so the checkpoint test can open a second database beside the
// first. Plate tp_ starts with a fixed period of 100 ns and no channels.
class PifPlates : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    for (const char* d : {"db", "db2"}) {
      std::string dir = (tmp_ / d).string();
      std::filesystem::create_directories(dir);
      // The temporary stream closes at the end of this statement, so the sheet is written out
      // before the database is opened.
      std::ofstream(dir + "/wdb.sdb") << kSheet;
    }
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
    a_ = PIFsignalCreate(db_, "A", 0);
    b_ = PIFsignalCreate(db_, "B", 1);
    tp_ = PIFtimePlateCreate(db_, "tp", ns(100));
    ASSERT_NE(tp_, -1);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  int status() { return PIFerrorStatus(db_, nullptr); }
  // A channel of one signal with events at the given ns times.
  PIFchannel* channel(PIFobjId sig, int dir, std::initializer_list<int> at, int strobe = 1) {
    // The caller owns the channel and deletes it, even after inserting it into a plate.
    PIFchannel* ch = ChannelNew();
    ChannelAddSig(db_, ch, sig, -1);
    ChannelSetDirection(db_, ch, dir);
    // Events take these characters in turn, so {10, 50} becomes 10:D 50:U. At most four times can
    // be given.
    const char* c = "DUNZ";
    for (int t : at) ChannelAddEvent(db_, ch, ns(t), *c++);
    ChannelSetStrobe(db_, ch, strobe);
    return ch;
  }
  // Signal, direction, events (time:char) and strobe of channel pos.
  std::string describe(int pos) {
    PIFchannel* ch = PIFtimePlateInqChannel(db_, tp_, pos);
    if (!ch) return "none";
    // The mask strips the class byte from the signal id. Just the first signal is described, which
    // is enough for channels of one signal.
    std::string s = std::to_string(ChannelInqSigByPos(db_, ch, 0) & 0xFFFFFF) + " d" +
                    std::to_string(ChannelInqDirection(db_, ch)) + " s" + std::to_string(ChannelInqStrobe(db_, ch));
    for (int e = 0; e < ChannelInqEventCount(db_, ch); ++e) {
      TIME t{};
      char c = 0;
      ChannelInqEventByPos(db_, ch, e, &t, &c);
      // Dividing by 1000 turns the low part back into the ns given to channel(). The high part is
      // left out, as these times do not reach it.
      s += " " + std::to_string(t.lo / 1000) + ":" + c;
    }
    ChannelDelete(ch);
    return s;
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
  PIFobjId a_ = -1, b_ = -1, tp_ = -1;
};

TEST_F(PifPlates, CreationPeriodsAndMultiplier) {
  EXPECT_EQ(PIFtimePlateCreate(db_, "tp", ns(5)), -1);
  // Cycles and plates share their names: the plate "cyc" is refused because a cycle has that name.
  ASSERT_GE(WDBcycleCreate(WDBtoWDBid(db_), "cyc", ns(5)), 0);
  EXPECT_EQ(PIFtimePlateCreate(db_, "cyc", ns(5)), -1);
  EXPECT_TRUE(PIFtimePlateInqPeriod(db_, tp_) == ns(100));
  // The failed inquiry gives maxTIME, and the status tells why: 6 for the signal a_, 5 for the
  // unused plate number 55.
  EXPECT_TRUE(PIFtimePlateInqPeriod(db_, a_) == maxTIME);
  EXPECT_EQ(status(), 6);
  EXPECT_TRUE(PIFtimePlateInqPeriod(db_, WDBidtoPIFid(db_, 55, PIF_TIMEPLATE)) == maxTIME);
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(PIFtimePlateInqMultiplier(db_, tp_), 1);
  EXPECT_EQ(PIFtimePlateSetMultiplier(db_, tp_, 3), 1);
  EXPECT_EQ(PIFtimePlateInqMultiplier(db_, tp_), 3);

  // A row of this plate, repeated twice: its second cycle follows the period.
  WDBkey k = zeroKey;
  k.type = 5;
  PIFobjId row = PIFpatternRowCreate(db_, -1, &k, 0, -1);
  ASSERT_EQ(PIFpatternRowSetTimePlate(db_, row, nullptr, -1, -1, tp_), 1);
  ASSERT_EQ(PIFpatternRowSetRepeat(db_, row, nullptr, -1, -1, 2), 1);
  // The period changes after the row was tied to the plate, so the row's times must follow
  // although the row itself is not touched.
  EXPECT_EQ(PIFtimePlateSetPeriod(db_, tp_, ns(40)), 1);
  WDBkey q = zeroKey;
  // Cycles count from 0. The row covers cycles 0 and 1, so cycle 1 finds the same row, starting
  // one period in, at 40 ns.
  q.cycles = 1;
  ASSERT_EQ(PIFpatternRowInq(db_, &q, 1, -1), row);
  EXPECT_TRUE(q.duration == ns(40));

  // An unknown variable leaves both the 40 ns period and the absence of a variable as they were.
  EXPECT_EQ(PIFtimePlateSetPeriodVar(db_, tp_, "nosuch"), 0);
  EXPECT_EQ(status(), 21);
  EXPECT_TRUE(PIFtimePlateInqPeriod(db_, tp_) == ns(40));
  EXPECT_EQ(PIFtimePlateInqPeriodVar(db_, tp_), nullptr);
  // Setting a known variable also replaces the period at once, 40 ns by tper's 80 ns.
  EXPECT_EQ(PIFtimePlateSetPeriodVar(db_, tp_, "tper"), 1);
  EXPECT_TRUE(PIFtimePlateInqPeriod(db_, tp_) == ns(80));
  char* v = PIFtimePlateInqPeriodVar(db_, tp_);
  EXPECT_STREQ(v, "tper");
  std::free(v);
  // A null name does not clear the variable: it is refused like an unknown one.
  EXPECT_EQ(PIFtimePlateSetPeriodVar(db_, tp_, nullptr), 0);
  EXPECT_EQ(status(), 21);
}

TEST_F(PifPlates, ChannelsInOrderAndRoundTrip) {
  PIFchannel* unset = ChannelNew();
  // A channel straight from ChannelNew, with no signal or direction set, is refused and the plate
  // stays empty.
  EXPECT_EQ(PIFtimePlateInsertChannel(db_, tp_, unset, -1), 0);
  EXPECT_EQ(status(), 16);
  EXPECT_EQ(PIFtimePlateInqChannelCount(db_, tp_), 0);
  ChannelDelete(unset);
  EXPECT_EQ(PIFtimePlateInsertChannel(db_, tp_, nullptr, -1), 0);
  EXPECT_EQ(status(), 10);

  const int ai = a_ & 0xFFFFFF, bi = b_ & 0xFFFFFF;
  PIFchannel* c0 = channel(a_, 0, {10, 50});
  PIFchannel* c1 = channel(b_, 1, {30}, 0);
  PIFchannel* c2 = channel(a_, 1, {5, 15, 25});
  // Position -1 appends and 0 inserts in front, so the plate ends up holding c2, c0, c1.
  ASSERT_EQ(PIFtimePlateInsertChannel(db_, tp_, c0, -1), 1);
  ASSERT_EQ(PIFtimePlateInsertChannel(db_, tp_, c1, -1), 1);
  ASSERT_EQ(PIFtimePlateInsertChannel(db_, tp_, c2, 0), 1);  // moves the others up
  EXPECT_EQ(PIFtimePlateInqChannelCount(db_, tp_), 3);
  EXPECT_EQ(describe(0), std::to_string(ai) + " d1 s1 5:D 15:U 25:N");
  EXPECT_EQ(describe(1), std::to_string(ai) + " d0 s1 10:D 50:U");
  EXPECT_EQ(describe(2), std::to_string(bi) + " d1 s0 30:D");
  // Unchecked positions are refused.
  EXPECT_EQ(PIFtimePlateInsertChannel(db_, tp_, c1, 7), 0);
  EXPECT_EQ(status(), 14);
  EXPECT_EQ(PIFtimePlateInsertChannel(db_, tp_, c1, -2), 0);
  EXPECT_EQ(status(), 14);
  EXPECT_EQ(PIFtimePlateInqChannel(db_, tp_, 3), nullptr);
  EXPECT_EQ(status(), 5);
  // Deleting past the end reports success and removes nothing, whereas a negative position fails.
  // The count of 3 below covers both.
  EXPECT_EQ(PIFtimePlateDeleteChannel(db_, tp_, 7), 1);
  EXPECT_EQ(PIFtimePlateDeleteChannel(db_, tp_, -1), 0);
  EXPECT_EQ(PIFtimePlateInqChannelCount(db_, tp_), 3);

  // Read, delete and insert again: the same channel comes back.
  PIFchannel* copy = PIFtimePlateInqChannel(db_, tp_, 1);
  // The variable overrides the event's own time, moving it from 10 to 20 ns. That is still ahead
  // of the event at 50, so the order of events holds.
  ASSERT_EQ(ChannelSetEventVarByPos(db_, copy, 0, "t2"), 1);
  ASSERT_EQ(ChannelSetPropertyList(db_, copy, (PIF_PROPLIST << 24) | 4), 1);
  // Replacing keeps the position and the count, so the neighbours at 0 and 2 are not moved.
  ASSERT_EQ(PIFtimePlateReplaceChannel(db_, tp_, copy, 1), 1);
  EXPECT_EQ(PIFtimePlateInqChannelCount(db_, tp_), 3);
  EXPECT_EQ(describe(1), std::to_string(ai) + " d0 s1 20:D 50:U");  // t2 = 80ns/4
  PIFchannel* back = PIFtimePlateInqChannel(db_, tp_, 1);
  char* var = nullptr;
  ASSERT_EQ(ChannelInqEventVarByPos(db_, back, 0, &var), 1);
  EXPECT_STREQ(var, "t2");
  std::free(var);
  EXPECT_EQ(ChannelInqPropertyList(db_, back), (PIF_PROPLIST << 24) | 4);
  ChannelDelete(back);
  ChannelDelete(copy);

  // Final transitions by direction.
  TIME t{};
  unsigned char prev = 0, last = 0;
  // Signal a_ has a channel in each direction. Direction 1 ends at 25 with U then N; taking the
  // other channel would give 50.
  ASSERT_EQ(PIFtimePlateInqFinalTransition(db_, tp_, a_, 1, &t, &prev, &last), 1);
  EXPECT_TRUE(t == ns(25));
  EXPECT_EQ(prev, 'U');
  EXPECT_EQ(last, 'N');
  ASSERT_EQ(PIFtimePlateInqFinalTransition(db_, tp_, b_, 1, &t, &prev, &last), 1);
  // The channel of b_ has a single event, so there is no earlier one, and 255 marks that.
  EXPECT_EQ(prev, 255);
  EXPECT_EQ(PIFtimePlateInqFinalTransition(db_, tp_, b_, 0, &t, &prev, &last), 0);
  EXPECT_EQ(status(), 5);

  // The channels survive a close and reopen.
  std::string dir = (tmp_ / "db").string();
  // The descriptions are taken before the close because describe() reads through db_.
  std::string want0 = describe(0), want2 = describe(2);
  ASSERT_EQ(PIFdataBaseClose(db_), 1);
  db_ = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db_, nullptr);
  EXPECT_EQ(describe(0), want0);
  EXPECT_EQ(describe(2), want2);

  // Removing the first channel moves the others down, so the one described as want2 is now at 1.
  EXPECT_EQ(PIFtimePlateDeleteChannel(db_, tp_, 0), 1);
  EXPECT_EQ(PIFtimePlateInqChannelCount(db_, tp_), 2);
  EXPECT_EQ(describe(1), want2);
  // These channels were made before the reopen and are still the test's own, since closing the
  // database does not release them.
  ChannelDelete(c0);
  ChannelDelete(c1);
  ChannelDelete(c2);
}

// The checkpoint remembers its plate and its database. Another database sees none, and opening and
// closing that one must not disturb it, as the restores further down rely on it.
TEST_F(PifPlates, CheckPointBelongsToOneDatabase) {
  PIFobjId other = PIFtimePlateCreate(db_, "other", ns(10));
  PIFobjId third = PIFtimePlateCreate(db_, "third", ns(20));
  EXPECT_EQ(PIFtimePlateRestoreAvailable(db_), -1);
  EXPECT_EQ(PIFtimePlateRestore(db_, third), 0);
  ASSERT_EQ(PIFtimePlateCheckPoint(db_, other), 1);
  EXPECT_EQ(PIFtimePlateRestoreAvailable(db_), other);
  PIFdbHandle db2 = PIFdataBaseOpen((tmp_ / "db2").string().c_str(), 1, 16, 4);
  ASSERT_NE(db2, nullptr);
  EXPECT_EQ(PIFtimePlateRestoreAvailable(db2), -1);
  PIFdataBaseClose(db2);
  ASSERT_EQ(PIFtimePlateSetPeriod(db_, other, ns(99)), 1);
  // The period goes from 99 back to the 10 ns held at the checkpoint. The checkpoint is not used
  // up, so the next restore can take it again.
  ASSERT_EQ(PIFtimePlateRestore(db_, other), 1);
  EXPECT_TRUE(PIFtimePlateInqPeriod(db_, other) == ns(10));
  // Restored into another plate: the timing is copied, the name stays.
  ASSERT_EQ(PIFtimePlateRestore(db_, third), 1);
  EXPECT_TRUE(PIFtimePlateInqPeriod(db_, third) == ns(10));
  char* name = PIFobjName(db_, third);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "third");
  std::free(name);
  // Looking up both names shows that the restore did not make the name index point to the wrong
  // plate.
  EXPECT_EQ(PIFobjInqByName(db_, "third", 1), third);
  EXPECT_EQ(PIFobjInqByName(db_, "other", 1), other);
  // A checkpoint of an unused plate number fails and also drops the earlier one, so nothing is
  // left to restore.
  EXPECT_EQ(PIFtimePlateCheckPoint(db_, WDBidtoPIFid(db_, 77, PIF_TIMEPLATE)), 0);
  EXPECT_EQ(PIFtimePlateRestoreAvailable(db_), -1);
}

}  // namespace
