// Time plates through the handle interface keep every storable time (0 up to
// one below maxTIME) as period and event time across close and reopen, and
// refuse maxTIME, negative and over-long times so the database always reopens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tester/pif/pi_channel.h"
#include "tester/pif/pi_database.h"
#include "tester/pif/pi_signal.h"
#include "tester/pif/pi_timeplate.h"
#include "tester/wdb/timeplate.h"
#include "tests/support/kyp_test.h"

namespace {

// Two tables of times drive the tests. A legal time is written as a period and as an event time to
// a plate of its own, then compared after a close and reopen. The illegal ones are tried on an
// open database, which must keep its former period and open again. A TIME is a pair of a high and
// a low part, where the low part runs from 0 to 999999999 and the next step carries into the high
// part.
constexpr TIME kLegal[] = {
    {0, 0}, {0, 1}, {1, 0}, {999999998, 999999999}, {999999999, 999999998},
};
// After the maxTIME mark, which inquiries return on failure, each entry breaks one bound: a
// negative high or low part, then a low or high part of 1000000000.
constexpr TIME kIllegal[] = {
    maxTIME, {-1, 0}, {0, -1}, {0, 1000000000}, {1000000000, 0},
};

std::string text(TIME t) { return std::to_string(t.hi) + ":" + std::to_string(t.lo); }

TEST(PifTimeRange, PeriodsAndEventsSurviveReopen) {
  kyp::test::TempDir tmp;
  setenv("QRBDIR", tmp.path().c_str(), 1);
  std::string dir = (tmp / "db").string();
  std::filesystem::create_directories(dir);
  PIFdbHandle db = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db, nullptr);
  PIFobjId sig = PIFsignalCreate(db, "A", 0);
  PIFobjId plates[std::size(kLegal)];
  for (size_t i = 0; i < std::size(kLegal); ++i) {
    TIME t = kLegal[i];
    SCOPED_TRACE(text(t));
    // The plate starts with a period outside the legal table, so a match after the reopen can come
    // only from PIFtimePlateSetPeriod.
    plates[i] = PIFtimePlateCreate(db, ("p" + std::to_string(i)).c_str(), TIME{0, 5});
    ASSERT_NE(plates[i], -1);
    ASSERT_EQ(PIFtimePlateSetPeriod(db, plates[i], t), 1);
    PIFchannel* ch = ChannelNew();
    ChannelAddSig(db, ch, sig, -1);
    ChannelSetDirection(db, ch, 0);
    // The event time equals the period, so an event at the very end of a plate is accepted, even
    // with a period of 0.
    ASSERT_EQ(ChannelAddEvent(db, ch, t, 'U'), 1);
    ASSERT_EQ(PIFtimePlateInsertChannel(db, plates[i], ch, -1), 1);
    ChannelDelete(ch);
  }
  // Creation stores a period by its own call, so the largest legal time is tried there as well.
  PIFobjId created = PIFtimePlateCreate(db, "made", kLegal[std::size(kLegal) - 1]);
  ASSERT_NE(created, -1);
  ASSERT_EQ(PIFdataBaseClose(db), 1);

  db = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db, nullptr) << "reopen failed";
  for (size_t i = 0; i < std::size(kLegal); ++i) {
    SCOPED_TRACE(text(kLegal[i]));
    EXPECT_EQ(PIFtimePlateInqPeriod(db, plates[i]), kLegal[i]);
    PIFchannel* ch = PIFtimePlateInqChannel(db, plates[i], 0);
    ASSERT_NE(ch, nullptr);
    // The count is asserted before event 0 is read, so a lost event ends the test here.
    ASSERT_EQ(ChannelInqEventCount(db, ch), 1);
    TIME t{};
    char c = 0;
    ChannelInqEventByPos(db, ch, 0, &t, &c);
    EXPECT_EQ(t, kLegal[i]);
    EXPECT_EQ(c, 'U');
    ChannelDelete(ch);
  }
  EXPECT_EQ(PIFtimePlateInqPeriod(db, created), kLegal[std::size(kLegal) - 1]);
  PIFdataBaseClose(db);
}

TEST(PifTimeRange, UnstorableTimesRefused) {
  kyp::test::TempDir tmp;
  setenv("QRBDIR", tmp.path().c_str(), 1);
  std::string dir = (tmp / "db").string();
  std::filesystem::create_directories(dir);
  PIFdbHandle db = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db, nullptr);
  PIFobjId tp = PIFtimePlateCreate(db, "tp", TIME{0, 100000});
  ASSERT_NE(tp, -1);
  PIFchannel* ch = ChannelNew();
  // The channel gets no signal, as it is not inserted into a plate and just has to take or refuse
  // events.
  ChannelSetDirection(db, ch, 0);
  for (TIME bad : kIllegal) {
    SCOPED_TRACE(text(bad));
    EXPECT_EQ(PIFtimePlateCreate(db, "bad", bad), -1);
    EXPECT_EQ(PIFtimePlateSetPeriod(db, tp, bad), 0);
    // This status belongs to the period call directly above; the event call below is checked
    // separately for the same 21.
    EXPECT_EQ(PIFerrorStatus(db, nullptr), 21);
    EXPECT_EQ(ChannelAddEvent(db, ch, bad, 'D'), 0);
    EXPECT_EQ(PIFerrorStatus(db, nullptr), 21);
  }
  EXPECT_EQ(ChannelInqEventCount(db, ch), 0);
  ChannelDelete(ch);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(PIFtimePlateInqPeriod(db, tp), (TIME{0, 100000}));
  ASSERT_EQ(PIFdataBaseClose(db), 1);
  db = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db, nullptr) << "reopen failed";
  EXPECT_EQ(PIFtimePlateInqPeriod(db, tp), (TIME{0, 100000}));
  PIFdataBaseClose(db);
}

}  // namespace
