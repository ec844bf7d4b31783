// Object copy: refusals with their statuses, property lists never shared,
// signals, groups, time plates (only the first slot replaced), scan states,
// pattern rows with scan runs, loop starts that keep their own bodies, and
// rows copied between two databases, both reread after a reopen.
#include "tester/pif/pi_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tester/pif/pi_channel.h"
#include "tester/pif/pi_database.h"
#include "tester/pif/pi_generic.h"
#include "tester/pif/pi_iterate.h"
#include "tester/pif/pi_member.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_property.h"
#include "tester/pif/pi_scan.h"
#include "tester/pif/pi_signal.h"
#include "tester/pif/pi_subroutine.h"
#include "tester/pif/pi_timeplate.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

using Props = std::vector<std::pair<int, std::string>>;

class PifCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = open("a", 1);
    ASSERT_NE(db_, nullptr);
  }
  void TearDown() override {
    if (other_) PIFdataBaseClose(other_);
    PIFdataBaseClose(db_);
  }
  PIFdbHandle open(const char* name, int mode) {
    return PIFdataBaseOpen((tmp_ / name).string().c_str(), mode, 16, 4);
  }
  int status(PIFdbHandle db = nullptr) { return PIFerrorStatus(db ? db : db_, nullptr); }
  PIFobjId list(PIFdbHandle db, Props props) {
    PIFobjId l = PIFpropertyListCreate(db);
    for (auto it = props.rbegin(); it != props.rend(); ++it) PIFpropertyListAdd(db, l, it->second.c_str(), it->first);
    return l;
  }
  Props props(PIFdbHandle db, PIFobjId l) {
    Props out;
    for (int i = 0; i < PIFpropertyListInqCount(db, l); ++i) {
      const char* v = PIFpropertyListInqValue(db, l, i);
      std::string text = v ? v : "";  // the store's text lasts until the next call
      out.emplace_back(PIFpropertyListInqType(db, l, i), text);
    }
    return out;
  }
  PIFobjId row(PIFdbHandle db, int type, int at) {
    WDBkey k = zeroKey;
    k.type = static_cast<uint8_t>(type);
    k.rows = at;
    return PIFpatternRowCreate(db, -1, &k, 0, -1);
  }
  PIFobjId plate(PIFdbHandle db, const char* name, int ps, PIFobjId sig, std::vector<std::pair<int, char>> events) {
    PIFobjId p = PIFtimePlateCreate(db, name, TIME{0, ps});
    PIFchannel* ch = ChannelNew();
    ChannelAddSig(db, ch, sig, -1);
    ChannelSetDirection(db, ch, 0);
    for (auto [t, e] : events) ChannelAddEvent(db, ch, TIME{0, t}, e);
    EXPECT_EQ(PIFtimePlateInsertChannel(db, p, ch, -1), 1);
    ChannelDelete(ch);
    return p;
  }
  std::vector<std::pair<int, char>> events(PIFdbHandle db, PIFobjId p, int c) {
    std::vector<std::pair<int, char>> out;
    PIFchannel* ch = PIFtimePlateInqChannel(db, p, c);
    if (!ch) return out;
    for (int i = 0; i < ChannelInqEventCount(db, ch); ++i) {
      TIME t{};
      char e = 0;
      ChannelInqEventByPos(db, ch, i, &t, &e);
      out.emplace_back(t.lo, e);
    }
    ChannelDelete(ch);
    return out;
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
  PIFdbHandle other_ = nullptr;
};

TEST_F(PifCopy, RefusalsAndStatuses) {
  PIFobjId a = PIFsignalCreate(db_, "A", 0), b = PIFsignalCreate(db_, "B", 1);
  PIFobjId sub = PIFsubroutineCreate(db_, "S"), sub2 = PIFsubroutineCreate(db_, "T");
  WDBsignalRec* r = WDBsignalNew();
  r->name = PBcopyStr("BUS");
  r->type = WDB_BUS;
  r->direction = 0;
  r->first = 1;
  r->last = 0;
  PIFobjId bus = WDBidtoPIFid(db_, WDBsignalAdd(WDBtoWDBid(db_), r), PIF_BUS);
  PIFobjId r0 = row(db_, 5, 0), loop = row(db_, 2, 1);
  struct {
    PIFobjId dst, src;
    int result, status;
  } cases[] = {
      {-1, a, 0, 5},
      {a, -1, 0, 5},
      {PIF_ALL, PIF_ALLINPUT, 0, 3},       // a predefined group
      {PIF_ALLSCAN, PIF_ALLSCAN + 1, 0, 3},
      {bus, a, 0, 6},                      // a signal onto a bus
      {(0 << 24) | 4444, a, 0, 5},         // no such signal
      {r0, loop, 0, 17},                   // rows of different types
      {(19 << 24) | 1, (19 << 24) | 2, 0, 6},  // a class without a copy
      {sub, sub2, 1, -1},                  // nothing to copy
      {b, b, 1, -1},                       // onto itself
  };
  for (const auto& c : cases) {
    pifStatus(db_, 0);
    EXPECT_EQ(PIFobjCopy(db_, c.dst, c.src), c.result) << std::hex << c.dst;
    if (c.status >= 0) {
      EXPECT_EQ(status(), c.status) << std::hex << c.dst;
    }
  }
  other_ = open("b", 1);
  ASSERT_NE(other_, nullptr);
  EXPECT_EQ(PIFobjCopyBetweenWdbs(other_, a, db_, a), 0);  // signals stay within one database
  EXPECT_EQ(status(other_), 6);
  EXPECT_EQ(PIFobjCopyBetweenWdbs(other_, -1, db_, r0), 0);
  EXPECT_EQ(status(other_), 5);
  EXPECT_EQ(PIFpatternRowCopy(other_, 0, db_, 9), 0);  // no row 9
}

TEST_F(PifCopy, SignalsGroupsAndPropertyListsNeverShared) {
  PIFobjId a = PIFsignalCreate(db_, "A", 0), b = PIFsignalCreate(db_, "B", 2), c = PIFsignalCreate(db_, "C", 1);
  Props want{{3, "x"}, {7, ""}, {3, "y"}};
  ASSERT_EQ(PIFobjSetPropertyList(db_, a, list(db_, want)), 1);
  ASSERT_EQ(PIFobjSetPropertyList(db_, b, list(db_, {{9, "old"}})), 1);
  ASSERT_EQ(PIFsignalSetIStrobe(db_, a, "ist"), 1);
  ASSERT_EQ(PIFsignalSetInitialP(db_, a, 2), 1);
  ASSERT_EQ(PIFobjCopy(db_, b, a), 1);
  PIFobjId la = PIFobjInqPropertyList(db_, a), lb = PIFobjInqPropertyList(db_, b);
  EXPECT_NE(la, lb);
  EXPECT_EQ(props(db_, lb), want);
  EXPECT_EQ(PIFobjInqDirection(db_, b), 0);
  EXPECT_EQ(PIFsignalInqInitialP(db_, b), 2);
  char* s = PIFsignalInqIStrobe(db_, b);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "ist");
  std::free(s);
  // The copy is independent of the source's list.
  ASSERT_EQ(PIFpropertyListAdd(db_, la, "new", 1), 1);
  EXPECT_EQ(props(db_, lb), want);
  // A source without a list: the destination's list goes, the copy succeeds.
  ASSERT_EQ(PIFobjCopy(db_, b, c), 1);
  EXPECT_EQ(PIFobjInqPropertyList(db_, b), -1);
  EXPECT_EQ(status(), 0);
  // Property list onto a list, and onto itself.
  PIFobjId l2 = list(db_, {{1, "q"}, {5, "r"}});
  ASSERT_NE(l2, la);
  Props withNew = props(db_, la);
  ASSERT_EQ(withNew.size(), 4u);
  ASSERT_EQ(PIFobjCopy(db_, l2, la), 1);
  EXPECT_EQ(props(db_, l2), withNew);
  ASSERT_EQ(PIFobjCopy(db_, l2, l2), 1);
  EXPECT_EQ(props(db_, l2), withNew);
  // Group members.
  WDBsignalRec* g1 = WDBsignalNew();
  g1->name = PBcopyStr("G1");
  g1->type = WDB_GROUP;
  PIFobjId g = WDBidtoPIFid(db_, WDBsignalCreate(WDBtoWDBid(db_), g1), PIF_GROUP);
  WDBsignalRec* g2 = WDBsignalNew();
  g2->name = PBcopyStr("G2");
  g2->type = WDB_GROUP;
  PIFobjId h = WDBidtoPIFid(db_, WDBsignalCreate(WDBtoWDBid(db_), g2), PIF_GROUP);
  ASSERT_EQ(PIFmemberInsert(db_, g, 0, a, 0), 1);
  ASSERT_EQ(PIFmemberInsert(db_, g, 1, c, 0), 1);
  ASSERT_EQ(PIFmemberInsert(db_, h, 0, b, 0), 1);
  ASSERT_EQ(PIFobjCopy(db_, h, g), 1);
  ASSERT_EQ(PIFmemberInqCount(db_, h, 0), 2);
  EXPECT_EQ(PIFmemberInqByPos(db_, h, 0, 0), a);
  EXPECT_EQ(PIFmemberInqByPos(db_, h, 1, 0), c);
}

TEST_F(PifCopy, TimePlateReplacesOnlyTheFirstSlot) {
  PIFobjId a = PIFsignalCreate(db_, "A", 0), b = PIFsignalCreate(db_, "B", 0);
  PIFobjId src = plate(db_, "SRC", 40000, a, {{1000, 'D'}, {2000, 'U'}});
  PIFobjId dst = plate(db_, "DST", 50000, b, {{5000, 'N'}});
  ASSERT_EQ(PIFobjSetPropertyList(db_, src, list(db_, {{4, "tp"}})), 1);
  WDBtimePlate* d = WDBtimePlateInqByID(WDBtoWDBid(db_), PIFidtoWDBid(db_, dst));
  ASSERT_EQ(WDBallocAsNecessary(d, 1, 0), 0);  // a second slot
  ASSERT_EQ(WDBtrackInsert(&d->levels[1].tracks[0], -1, TIME{0, 7}, 'D'), 0);
  ASSERT_EQ(PIFobjCopy(db_, dst, src), 1);
  EXPECT_EQ(PIFtimePlateInqPeriod(db_, dst).lo, 40000);
  ASSERT_EQ(PIFtimePlateInqChannelCount(db_, dst), 1);
  EXPECT_EQ(events(db_, dst, 0), (std::vector<std::pair<int, char>>{{1000, 'D'}, {2000, 'U'}}));
  PIFchannel* ch = PIFtimePlateInqChannel(db_, dst, 0);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ChannelInqSigByPos(db_, ch, 0), a);
  ChannelDelete(ch);
  EXPECT_EQ(props(db_, PIFobjInqPropertyList(db_, dst)), (Props{{4, "tp"}}));
  EXPECT_NE(PIFobjInqPropertyList(db_, dst), PIFobjInqPropertyList(db_, src));
  d = WDBtimePlateInqByID(WDBtoWDBid(db_), PIFidtoWDBid(db_, dst));
  ASSERT_EQ(d->levelCount, 2);
  EXPECT_EQ(d->levels[1].tracks[0].edgeCount, 1);
  // Source and destination survive a reopen unchanged.
  PIFdataBaseClose(db_);
  db_ = open("a", 0);
  ASSERT_NE(db_, nullptr);
  EXPECT_EQ(events(db_, dst, 0), events(db_, src, 0));
  EXPECT_EQ(PIFtimePlateInqPeriod(db_, src).lo, 40000);
}

TEST_F(PifCopy, RowsWithinAndBetweenDatabases) {
  PIFobjId a = PIFsignalCreate(db_, "A", 0);
  PIFobjId tp = plate(db_, "T1", 30000, a, {{0, 'D'}});
  PIFobjId tpOnlyHere = plate(db_, "T2", 20000, a, {{0, 'U'}});
  PIFobjId r0 = row(db_, 5, 0), r1 = row(db_, 5, 1), r2 = row(db_, 5, 2);
  WDBkey k = zeroKey;
  ASSERT_EQ(PIFpatternRowSetState(db_, r0, nullptr, -1, -1, a, 0, 2), 1);
  ASSERT_EQ(PIFpatternRowSetRepeat(db_, r0, nullptr, -1, -1, 4), 1);
  ASSERT_EQ(PIFpatternRowSetTimePlate(db_, r0, nullptr, -1, -1, tp), 1);
  ASSERT_EQ(PIFpatternRowSetTimePlate(db_, r2, nullptr, -1, -1, tpOnlyHere), 1);
  ASSERT_EQ(PIFobjSetPropertyList(db_, r0, list(db_, {{2, "row"}})), 1);
  ASSERT_EQ(PIFobjCopy(db_, r1, r0), 1);
  EXPECT_EQ(PIFpatternRowInqState(db_, r1, nullptr, -1, -1, a, 0), 2);
  EXPECT_EQ(PIFpatternRowInqRepeat(db_, r1, nullptr, -1, -1), 4);
  EXPECT_EQ(PIFpatternRowInqTimePlate(db_, r1, nullptr, -1, -1), tp);
  EXPECT_EQ(props(db_, PIFobjInqPropertyList(db_, r1)), (Props{{2, "row"}}));
  // The row sums follow: row 2 starts after 4 + 4 cycles.
  k.rows = 2;
  ASSERT_NE(PIFpatternRowInq(db_, &k, 0, -1), -1);
  EXPECT_EQ(k.cycles, 8);

  other_ = open("b", 1);
  ASSERT_NE(other_, nullptr);
  PIFobjId b = PIFsignalCreate(other_, "A", 0);
  PIFobjId tpB = plate(other_, "T1", 30000, b, {{0, 'D'}});
  PIFobjId s0 = row(other_, 5, 0), s1 = row(other_, 5, 1);
  ASSERT_EQ(PIFobjCopyBetweenWdbs(other_, s0, db_, r0), 1);
  ASSERT_EQ(PIFobjCopyBetweenWdbs(other_, s1, db_, r2), 1);
  EXPECT_EQ(PIFpatternRowInqTimePlate(other_, s0, nullptr, -1, -1), tpB);  // matched by name
  EXPECT_EQ(PIFpatternRowInqTimePlate(other_, s1, nullptr, -1, -1), -1);   // no namesake
  EXPECT_EQ(PIFpatternRowInqState(other_, s0, nullptr, -1, -1, b, 0), 2);
  ASSERT_EQ(PIFpatternRowCopy(other_, 0, db_, 0), 1);  // a new first row
  EXPECT_EQ(PIFdataBaseRowCount(other_), 3);

  // Both databases read back what was written, and the source is intact.
  PIFdataBaseClose(other_);
  PIFdataBaseClose(db_);
  db_ = open("a", 0);
  other_ = open("b", 0);
  ASSERT_TRUE(db_ && other_);
  k = zeroKey;
  PIFobjId first = PIFpatternRowInq(other_, &k, 0, -1);
  EXPECT_EQ(PIFpatternRowInqRepeat(other_, first, nullptr, -1, -1), 4);
  EXPECT_EQ(PIFpatternRowInqState(other_, first, nullptr, -1, -1, b, 0), 2);
  EXPECT_EQ(props(other_, PIFobjInqPropertyList(other_, s0)), (Props{{2, "row"}}));
  EXPECT_EQ(PIFpatternRowInqRepeat(other_, s0, nullptr, -1, -1), 4);
  EXPECT_EQ(PIFpatternRowInqRepeat(db_, r0, nullptr, -1, -1), 4);
  EXPECT_EQ(PIFpatternRowInqState(db_, r1, nullptr, -1, -1, a, 0), 2);
  EXPECT_EQ(props(db_, PIFobjInqPropertyList(db_, r0)), (Props{{2, "row"}}));
}

TEST_F(PifCopy, ScanRowsScanStatesAndRuns) {
  PIFobjId in = PIFsignalCreate(db_, "SI", 0), out = PIFsignalCreate(db_, "SO", 1);
  PIFobjId chain = PIFscanChainCreate(db_, "CH", in, out);
  PIFobjId reg = PIFscanRegisterCreate(db_, "R", 2, 0, 0);
  ASSERT_EQ(PIFmemberInsert(db_, chain, -1, reg, 0), 1);
  PIFobjId st = PIFscanStateCreate(db_, "S1"), st2 = PIFscanStateCreate(db_, "S2");
  const unsigned char vals[3] = {1, 2, 2};
  ASSERT_EQ(PIFscanStateSetValue(db_, st, reg, vals), 1);
  ASSERT_EQ(PIFobjCopy(db_, st2, st), 1);
  unsigned char got[3] = {};
  ASSERT_EQ(PIFscanStateInqValue(db_, st2, reg, got), 1);
  EXPECT_EQ(std::vector<unsigned char>(got, got + 3), std::vector<unsigned char>(vals, vals + 3));

  PIFobjId src = row(db_, 7, 0), dst = row(db_, 7, 1);
  PIFobjId run = PIFscanRunCreate(db_, src, 2, chain, st);
  ASSERT_NE(run, -1);
  PIFobjId old = PIFscanRunCreate(db_, dst, 0, chain, st2);
  ASSERT_NE(old, -1);
  ASSERT_EQ(PIFobjCopy(db_, dst, src), 1);
  std::vector<PIFobjId> runs;
  PIFiterator* it = PIFscanRunIteratorCreate(db_, dst);
  ASSERT_NE(it, nullptr);
  for (PIFobjId r = PIFiteratorFirst(db_, it); r != -1; r = PIFiteratorNext(db_, it)) runs.push_back(r);
  PIFiteratorDelete(db_, it);
  ASSERT_EQ(runs.size(), 1u);  // the old run is replaced, not kept
  EXPECT_NE(runs[0], run);     // a run of its own
  EXPECT_EQ(PIFscanRunInqType(db_, runs[0]), 2);
  EXPECT_EQ(PIFscanRunInqScanState(db_, runs[0]), st);
  EXPECT_EQ(PIFpatternRowInqScanCycles(db_, dst), PIFpatternRowInqScanCycles(db_, src));
  // Deleting the source row leaves the copy's run alone.
  ASSERT_EQ(PIFobjDelete(db_, src), 1);
  EXPECT_EQ(PIFscanRunInqScanChain(db_, runs[0]), chain);
  // Scan runs: type, chain and state.
  PIFobjId other = PIFscanRunCreate(db_, dst, 0, chain, st2);
  ASSERT_NE(other, -1);
  ASSERT_EQ(PIFobjCopy(db_, other, runs[0]), 1);
  EXPECT_EQ(PIFscanRunInqType(db_, other), 2);
  EXPECT_EQ(PIFscanRunInqScanState(db_, other), st);

  // A scan row inserted into another database gets runs of its own there
  // (the chain and state ids are the source's: built in the same order).
  other_ = open("b", 1);
  ASSERT_NE(other_, nullptr);
  PIFobjId in2 = PIFsignalCreate(other_, "SI", 0), out2 = PIFsignalCreate(other_, "SO", 1);
  ASSERT_EQ(PIFscanChainCreate(other_, "CH", in2, out2), chain);
  PIFobjId reg2 = PIFscanRegisterCreate(other_, "R", 2, 0, 0);
  ASSERT_EQ(PIFmemberInsert(other_, chain, -1, reg2, 0), 1);
  ASSERT_EQ(PIFscanStateCreate(other_, "S1"), st);
  ASSERT_EQ(PIFpatternRowCopy(other_, 0, db_, 0), 1);  // dst is row 0 now
  WDBkey k = zeroKey;
  PIFobjId copied = PIFpatternRowInq(other_, &k, 0, -1);
  ASSERT_NE(copied, -1);
  PIFiterator* it2 = PIFscanRunIteratorCreate(other_, copied);
  ASSERT_NE(it2, nullptr);
  std::vector<int> types;
  for (PIFobjId r = PIFiteratorFirst(other_, it2); r != -1; r = PIFiteratorNext(other_, it2))
    types.push_back(PIFscanRunInqType(other_, r));
  PIFiteratorDelete(other_, it2);
  EXPECT_EQ(types, (std::vector<int>{2, 2}));  // the second run was made a copy of the first above
  EXPECT_EQ(PIFpatternRowInqScanCycles(other_, copied), PIFpatternRowInqScanCycles(db_, dst));
}

}  // namespace

// A loop start copied onto another keeps its own loop body: only a call
// row takes the source's reference word, which for a loop start names the
// body's tree.
TEST_F(PifCopy, LoopStartKeepsItsOwnBody) {
  PIFobjId a = row(db_, 2, 0);  // loop A: rows 0 and 1
  ASSERT_NE(a, -1);
  ASSERT_NE(row(db_, 5, 1), -1);  // inside loop A
  ASSERT_EQ(PIFdataBaseRowCount(db_), 3);
  PIFobjId b = row(db_, 2, 3);  // loop B after loop A, empty
  ASSERT_NE(b, -1);
  ASSERT_EQ(PIFdataBaseRowCount(db_), 5);
  ASSERT_EQ(PIFpatternRowSetRepeat(db_, a, nullptr, -1, -1, 3), 1);
  ASSERT_EQ(PIFobjCopy(db_, b, a), 1);
  EXPECT_EQ(PIFpatternRowInqRepeat(db_, b, nullptr, -1, -1), 3);
  EXPECT_EQ(PIFdataBaseRowCount(db_), 5);  // B's body is still empty
  // Row 1 is A's body row; deleting it leaves B untouched.
  WDBkey k = zeroKey;
  k.rows = 1;
  PIFobjId inner = PIFpatternRowInq(db_, &k, 0, -1);
  ASSERT_NE(inner, -1);
  ASSERT_EQ(PIFobjDelete(db_, inner), 1);
  EXPECT_EQ(PIFdataBaseRowCount(db_), 4);
  std::string dir = (tmp_ / "a").string();
  ASSERT_EQ(PIFdataBaseClose(db_), 1);
  db_ = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db_, nullptr);
  EXPECT_EQ(PIFdataBaseRowCount(db_), 4);
}
