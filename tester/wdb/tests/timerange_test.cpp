// Times kept in wdb.tp: every storable value (0 up to one below maxTIME)
// survives save and reopen as period, slot length, edge time and cycle time;
// maxTIME (the invalid-time marker), negative and over-long times are refused
// by the setters, and a save never writes one into a file it could not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/timeplate.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

constexpr TIME kLegal[] = {
    {0, 0}, {0, 1}, {0, 999999999}, {1, 0}, {999999998, 999999999}, {999999999, 999999998},
};
// maxTIME marks an invalid time; the file has no sign and at most 18 digits.
constexpr TIME kIllegal[] = {
    maxTIME, {-1, 0}, {0, -1}, {0, 1000000000}, {1000000000, 0}, {-1, 999999999},
};

std::string text(TIME t) { return std::to_string(t.hi) + ":" + std::to_string(t.lo); }

TEST(TimeRange, StorableTimesSurviveReopen) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  int n = 0;
  int plates[std::size(kLegal)], cycles[std::size(kLegal)];
  for (TIME t : kLegal) {
    SCOPED_TRACE(text(t));
    EXPECT_TRUE(WDBtimeStorable(t));
    WDBtimePlate* p = WDBtimePlateNew();
    p->name = PBcopyStr(("p" + std::to_string(n)).c_str());
    p->period = t;
    ASSERT_EQ(WDBtimeStateInsert(p, 0, 0, -1, zeroTIME, 'D'), 0);
    ASSERT_EQ(WDBtimeStateInsert(p, 0, 0, -1, t, 'U'), 0);
    p->levels[0].length = t;
    plates[n] = WDBtimePlateInsert(db, p);
    ASSERT_GE(plates[n], 0);
    cycles[n] = WDBcycleCreate(db, ("c" + std::to_string(n)).c_str(), t);
    ASSERT_GT(cycles[n], 0);
    ++n;
  }
  ASSERT_EQ(WDBclose(db), 0);
  PBclearError();
  db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0) << "reopen failed";
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(text(kLegal[i]));
    const WDBtimePlate* p = WDBtimePlateInqByID(db, plates[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->period, kLegal[i]);
    EXPECT_EQ(p->levels[0].length, kLegal[i]);
    ASSERT_EQ(p->levels[0].tracks[0].edgeCount, 2);
    EXPECT_EQ(p->levels[0].tracks[0].edges[1], kLegal[i]);
    TIME c{};
    ASSERT_NE(WDBcycleInqById(db, cycles[i], &c), nullptr);
    EXPECT_EQ(c, kLegal[i]);
  }
  WDBclose(db);
}

TEST(TimeRange, SettersRefuseUnstorableTimes) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  WDBtimePlate* p = WDBtimePlateNew();
  p->name = PBcopyStr("p");
  p->period = TIME{0, 100000};
  ASSERT_EQ(WDBtimeStateInsert(p, 0, 0, -1, TIME{0, 10}, 'D'), 0);
  ASSERT_EQ(WDBtimeStateInsertVar(p, 0, 0, -1, TIME{0, 20}, 'U', nullptr), 0);
  ASSERT_EQ(WDBtimePlateInsert(db, p), 1);
  int cyc = WDBcycleCreate(db, "c", TIME{0, 5000});
  ASSERT_GT(cyc, 0);
  WDBtrack& t = p->levels[0].tracks[0];
  for (TIME bad : kIllegal) {
    SCOPED_TRACE(text(bad));
    EXPECT_FALSE(WDBtimeStorable(bad));
    EXPECT_EQ(WDBtrackInsert(&t, -1, bad, 'X'), -2);
    EXPECT_EQ(WDBtrackInsertVar(&t, 0, bad, 'X', "v"), -2);
    EXPECT_EQ(WDBtimeStateInsert(p, 1, 3, -1, bad, 'X'), -2);
    EXPECT_EQ(WDBtimeStateInsertVar(p, 0, 0, -1, bad, 'X', nullptr), -2);
    WDBtimeStateReplace(p, 0, 0, 1, bad, 'X');
    EXPECT_EQ(WDBcycleCreate(db, "bad", bad), -1);
    EXPECT_EQ(WDBerrorStatus(db, nullptr), 21);
    EXPECT_EQ(WDBcycleSetValue(db, cyc, bad), -2);
    EXPECT_EQ(WDBerrorStatus(db, nullptr), 21);
  }
  // Nothing was changed or grown by the refused calls.
  EXPECT_EQ(p->levelCount, 1);
  ASSERT_EQ(t.edgeCount, 2);
  EXPECT_EQ(t.stateCount, 2);
  EXPECT_EQ(t.edges[1], (TIME{0, 20}));
  EXPECT_EQ(t.states[1], 'U');
  TIME c{};
  WDBcycleInqById(db, cyc, &c);
  EXPECT_EQ(c, (TIME{0, 5000}));
  EXPECT_EQ(WDBcycleInqByName(db, "bad", nullptr), -1);
  ASSERT_EQ(WDBclose(db), 0);
  db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  WDBclose(db);
}

// A time written straight into a record is caught by the save: the old file
// stays and the database still opens.
TEST(TimeRange, SaveRefusesUnstorableRecordAndKeepsOldFile) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  WDBtimePlate* p = WDBtimePlateNew();
  p->name = PBcopyStr("p");
  p->period = TIME{0, 100000};
  ASSERT_EQ(WDBtimeStateInsert(p, 0, 0, -1, TIME{0, 10}, 'D'), 0);
  ASSERT_EQ(WDBtimePlateInsert(db, p), 1);
  ASSERT_EQ(WDBtimePlateSave(db, nullptr), 0);
  const fs::path work = openDBs[db].path;  // the part saves into the working copy
  std::string before = kyp::test::read_file(work / "wdb.tp");
  TIME* fields[] = {&p->period, &p->levels[0].length, &p->levels[0].tracks[0].edges[0]};
  for (TIME* f : fields) {
    for (TIME bad : kIllegal) {
      SCOPED_TRACE(text(bad));
      TIME keep = *f;
      *f = bad;
      PBclearError();
      EXPECT_EQ(WDBtimePlateSave(db, nullptr), -2);
      bool can_not_write = false;
      for (int i = 0; i < PBinqNumErrors(); ++i) can_not_write |= PBerrorAt(i)->number == 85;
      EXPECT_TRUE(can_not_write);
      EXPECT_EQ(kyp::test::read_file(work / "wdb.tp"), before);
      *f = keep;
    }
  }
  ASSERT_EQ(WDBclose(db), 0);
  db = WDBopen(dir.c_str(), 1, 8, 4, WDB_TIMEPLATES);
  ASSERT_GE(db, 0);
  EXPECT_EQ(WDBtimePlateInqByID(db, 1)->period, (TIME{0, 100000}));
  WDBclose(db);
}

}  // namespace
