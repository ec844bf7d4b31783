// Time-plate merge and compare against their tables: which channels a
// merge adds, a merge refused while "tempAbC" exists, no scratch plate
// left behind, spec variables of the destination kept, and the results of
// compare for equal, partial and differing plates.
#include "tester/pif/pi_tpmerge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tester/pif/pi_copy.h"
#include "tester/pif/pi_database.h"
#include "tester/pif/pi_signal.h"
#include "tester/pif/pi_timeplate.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/timeplate.h"
#include "tests/support/kyp_test.h"

namespace {

using Events = std::vector<std::pair<int, char>>;

// Builds small plates from lists of signals and events, merges or compares them, and reads
// channels back as plain values that can be compared whole. The signals a_, b_ and c_ are made
// once per test, and plates refer to them by id. Where the handle interface does not reach, the
// tests go to the wdb records, to look for the scratch plate by name and to set spec variables on
// events.
class PifTpMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
    a_ = PIFsignalCreate(db_, "A", 2);
    b_ = PIFsignalCreate(db_, "B", 2);
    c_ = PIFsignalCreate(db_, "C", 2);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  int status() { return PIFerrorStatus(db_, nullptr); }
  // The period is given in the low part of a TIME, where 1000 is one ns, so the default is 10 ns.
  PIFobjId plate(const char* name, int ps = 10000) { return PIFtimePlateCreate(db_, name, TIME{0, ps}); }
  // Signals and events are added in list order, and shape() returns them in channel order, so
  // order counts in comparisons.
  void channel(PIFobjId p, std::vector<PIFobjId> sigs, int dir, Events ev) {
    PIFchannel* ch = ChannelNew();
    for (PIFobjId s : sigs) ChannelAddSig(db_, ch, s, -1);
    ChannelSetDirection(db_, ch, dir);
    for (auto [t, e] : ev) ChannelAddEvent(db_, ch, TIME{0, t}, e);
    ASSERT_EQ(PIFtimePlateInsertChannel(db_, p, ch, -1), 1);
    ChannelDelete(ch);
  }
  // Channel c of a plate: direction, signals, events.
  struct Shape {
    int dir;
    std::vector<PIFobjId> sigs;
    Events ev;
    bool operator==(const Shape&) const = default;
  };
  // A position without a channel gives direction -9, which differs from the directions used here,
  // so a missing channel cannot pass for an empty one.
  Shape shape(PIFobjId p, int c) {
    Shape s{-9, {}, {}};
    PIFchannel* ch = PIFtimePlateInqChannel(db_, p, c);
    if (!ch) return s;
    s.dir = ChannelInqDirection(db_, ch);
    for (int i = 0; i < ChannelInqSigCount(db_, ch); ++i) s.sigs.push_back(ChannelInqSigByPos(db_, ch, i));
    for (int i = 0; i < ChannelInqEventCount(db_, ch); ++i) {
      TIME t{};
      char e = 0;
      ChannelInqEventByPos(db_, ch, i, &t, &e);
      s.ev.emplace_back(t.lo, e);
    }
    ChannelDelete(ch);
    return s;
  }
  // The new plate gets a period of 1, so a copy that left out the period would be seen to differ
  // from its source. The destination comes first in the copy call.
  PIFobjId copy_of(PIFobjId p, const char* name) {
    PIFobjId q = plate(name, 1);
    EXPECT_EQ(PIFobjCopy(db_, q, p), 1);
    return q;
  }
  bool scratch_left() { return WDBtimePlateInqByName(WDBtoWDBid(db_), "tempAbC") != nullptr; }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
  PIFobjId a_ = -1, b_ = -1, c_ = -1;
};

TEST_F(PifTpMerge, MergeAddsWhatTheDestinationLacks) {
  const Events sev{{1000, 'D'}, {2000, 'U'}};
  struct {
    const char* what;
    std::vector<PIFobjId> dsigs;
    int ddir;
    std::vector<PIFobjId> added;  // signals of the added channel, empty: none
  } cases[] = {
      {"D lacks A and B", {c_}, 0, {a_, b_}},
      {"D has A on input: stop at A", {a_}, 0, {}},
      {"D has B on input: A only", {b_}, 0, {a_}},
      {"D has A on output: whole channel", {a_}, 1, {a_, b_}},
  };
  int n = 0;
  // The source signals are taken in order, A then B, up to the first one the destination already
  // has in the same direction. With A present nothing is added, though B is lacking; with B
  // present A still goes in. A on output does not count, since the source channel is an input.
  for (const auto& c : cases) {
    // The declarators are evaluated in order and the counter steps in the second, so both names
    // carry the same number: S0 with D0, then S1 with D1.
    std::string sn = "S" + std::to_string(n), dn = "D" + std::to_string(n++);
    PIFobjId s = plate(sn.c_str()), d = plate(dn.c_str());
    channel(s, {a_, b_}, 0, sev);
    channel(d, c.dsigs, c.ddir, {{500, 'N'}});
    Shape before = shape(d, 0);
    ASSERT_EQ(PIFtimePlateMerge(db_, s, d), 1) << c.what;
    EXPECT_FALSE(scratch_left()) << c.what;
    EXPECT_EQ(shape(d, 0), before) << c.what;
    if (c.added.empty()) {
      EXPECT_EQ(PIFtimePlateInqChannelCount(db_, d), 1) << c.what;
    } else {
      ASSERT_EQ(PIFtimePlateInqChannelCount(db_, d), 2) << c.what;
      // The added channel goes behind the existing one, with the direction and events of the
      // source and not the destination's N at 500.
      EXPECT_EQ(shape(d, 1), (Shape{0, c.added, sev})) << c.what;
    }
    EXPECT_EQ(PIFtimePlateInqChannelCount(db_, s), 1);
  }
}

TEST_F(PifTpMerge, MergeRefusalsLeaveTheDestinationAlone) {
  PIFobjId s = plate("S"), d = plate("D");
  channel(s, {a_}, 0, {{10, 'D'}});
  channel(d, {b_}, 0, {{20, 'U'}});
  // A signal in the plate's place gives status 6; the call below has the plate class but an unused
  // number, hence 5.
  EXPECT_EQ(PIFtimePlateMerge(db_, s, a_), 0);
  EXPECT_EQ(status(), 6);
  EXPECT_EQ(PIFtimePlateMerge(db_, s, (3 << 24) | 77), 0);  // no such plate
  EXPECT_EQ(status(), 5);
  EXPECT_FALSE(scratch_left());
  // The test's own plate takes the scratch name. The merge must then refuse, without using or
  // deleting that plate.
  PIFobjId t = plate("tempAbC");
  ASSERT_NE(t, -1);
  EXPECT_EQ(PIFtimePlateMerge(db_, s, d), 0);
  // D lacks A, so a merge that went ahead would have made this 2.
  EXPECT_EQ(PIFtimePlateInqChannelCount(db_, d), 1);
  EXPECT_NE(WDBtimePlateInqByID(WDBtoWDBid(db_), PIFidtoWDBid(db_, t)), nullptr);  // the caller's plate stays
}

TEST_F(PifTpMerge, MergeKeepsTheDestinationsSpecVariables) {
  PIFobjId s = plate("S"), d = plate("D");
  channel(s, {a_}, 0, {{10, 'D'}});
  channel(d, {b_}, 0, {{20, 'U'}});
  WDBtimePlate* p = WDBtimePlateInqByID(WDBtoWDBid(db_), PIFidtoWDBid(db_, d));
  // The capacity check guards the write to entry 0 on the next line.
  ASSERT_GT(p->levels[0].tracks[0].capacity, 0);
  // Track 0 is the channel of b_ and entry 0 its event at 20, so the name is read back below at
  // channel 0, event 0.
  p->levels[0].tracks[0].edgeVariables[0] = PBcopyStr("tRise");
  ASSERT_EQ(PIFtimePlateMerge(db_, s, d), 1);
  PIFchannel* ch = PIFtimePlateInqChannel(db_, d, 0);
  ASSERT_NE(ch, nullptr);
  char* v = nullptr;
  ASSERT_EQ(ChannelInqEventVarByPos(db_, ch, 0, &v), 1);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "tRise");
  std::free(v);
  ChannelDelete(ch);
}

// The result depends on the order of the plates: 2 when the second has all that the first has, 1
// when it merely lacks channels, 0 when something present in both differs. So small against a
// gives 2 and a against small gives 1, while a signal found just in the second plate, as in extra,
// does no harm.
TEST_F(PifTpMerge, CompareAgreesWithItsTable) {
  PIFobjId a = plate("A");
  channel(a, {a_, b_}, 0, {{1000, 'D'}, {3000, 'U'}});
  channel(a, {c_}, 1, {{2000, 'L'}});
  PIFobjId same = copy_of(a, "same");
  PIFobjId lacks = plate("lacks");
  channel(lacks, {a_, b_}, 0, {{1000, 'D'}, {3000, 'U'}});
  PIFobjId period = copy_of(a, "period");
  // A difference of one unit, 10001 against 10000, is enough for 0.
  PIFtimePlateSetPeriod(db_, period, TIME{0, 10001});
  PIFobjId var = copy_of(a, "var");
  WDBtimePlate* p = WDBtimePlateInqByID(WDBtoWDBid(db_), PIFidtoWDBid(db_, var));
  // The event's time and character stay equal, so the variable name alone must make the plates
  // differ.
  p->levels[0].tracks[1].edgeVariables[0] = PBcopyStr("tStrobe");
  PIFobjId event = plate("event");
  // The last event is D instead of U, at the same time.
  channel(event, {a_, b_}, 0, {{1000, 'D'}, {3000, 'D'}});
  channel(event, {c_}, 1, {{2000, 'L'}});
  PIFobjId extra = copy_of(a, "extra");
  PIFobjId d = PIFsignalCreate(db_, "D", 0);
  channel(extra, {d}, 0, {{5, 'U'}});
  PIFobjId small = plate("small");
  channel(small, {c_}, 1, {{2000, 'L'}});
  struct {
    PIFobjId x, y;
    int want;
  } cases[] = {
      {a, a, 2}, {a, same, 2}, {a, lacks, 1}, {a, period, 0}, {a, var, 0},
      {a, event, 0}, {a, extra, 2}, {small, a, 2}, {a, small, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(PIFtimePlateCompare(db_, c.x, c.y), c.want) << c.x << " " << c.y;
  EXPECT_EQ(PIFtimePlateCompare(db_, a, a_), -1);
  EXPECT_EQ(status(), 6);
  // Finding a channel of a signal: direction counts; bad ids give none.
  PIFchannel* ch = pifFindChannelOfSignal(db_, a, c_, 1);
  ASSERT_NE(ch, nullptr);
  // The channel found is handed to the caller, who deletes it.
  ChannelDelete(ch);
  EXPECT_EQ(pifFindChannelOfSignal(db_, a, c_, 0), nullptr);
  EXPECT_EQ(pifFindChannelOfSignal(db_, -1, c_, 1), nullptr);
  // A plate stands where the signal belongs here, and a signal where the plate belongs in the next
  // call. Both give null.
  EXPECT_EQ(pifFindChannelOfSignal(db_, a, a, 1), nullptr);
  EXPECT_EQ(pifFindChannelOfSignal(db_, a_, c_, 1), nullptr);
  EXPECT_EQ(status(), 6);
}

}  // namespace
