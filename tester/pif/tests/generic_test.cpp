// Generic operations: deletion per class with its refusals (predefined
// groups, subroutines with rows), buses with their bits, rows, scan runs
// and the scan-cycle count, directions moving objects between the direction
// groups, varieties and radixes with their statuses.
#include "tester/pif/pi_generic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_member.h"
#include "tester/pif/pi_names.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_scan.h"
#include "tester/pif/pi_signal.h"
#include "tester/pif/pi_subroutine.h"
#include "tester/pif/pi_timeplate.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// Opens a new database in a fresh directory for each test, so names such as "A" and "B" can be
// reused and row positions start at 0. The helpers build buses and rows and read back the status
// that a refusal leaves.
class PifGeneric : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  // Reading does not clear the code, so a check must directly follow the call it is about, or an
  // older failure could satisfy it.
  int status() { return PIFerrorStatus(db_, nullptr); }
  bool in(PIFobjId group, PIFobjId id) { return PIFobjContains(db_, group, id, 0) == 1; }
  // Fills a signal record by hand and adds it through the store. The bits come with it and are
  // found by name: first 1 and last 0 give B[1] and B[0]. The record and its copied name are not
  // freed here.
  PIFobjId bus(const char* n, int first, int last, int dir) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr(n);
    r->type = WDB_BUS;
    r->direction = static_cast<char>(dir);
    r->first = static_cast<short>(first);
    r->last = static_cast<short>(last);
    return WDBidtoPIFid(db_, WDBsignalAdd(WDBtoWDBid(db_), r), PIF_BUS);
  }
  // Inserts a row at the zero-based position at; a sub of -1 means the main pattern, otherwise the
  // row belongs to that subroutine.
  PIFobjId row(int type, int at, PIFobjId sub = -1) {
    WDBkey k = zeroKey;
    k.type = static_cast<uint8_t>(type);
    k.rows = at;
    return PIFpatternRowCreate(db_, sub, &k, 0, -1);
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
};

// Walks through the classes, telling apart three refusals: 3 for a predefined group, 5 for an
// object that does not exist or is already deleted, 6 for a class that cannot be deleted.
TEST_F(PifGeneric, DeletionPerClass) {
  for (PIFobjId g : {PIF_ALL, PIF_ALLINPUT, PIF_ALLOUTPUT, PIF_ALLBIDIR, PIF_ALLMUX}) {
    EXPECT_EQ(PIFobjDelete(db_, g), 0);
    EXPECT_EQ(status(), 3);
  }
  EXPECT_EQ(PIFobjDelete(db_, -1), 0);
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(PIFobjDelete(db_, 18 << 24), 0);
  EXPECT_EQ(status(), 6);
  PIFobjId a = PIFsignalCreate(db_, "A", 0);
  EXPECT_EQ(PIFobjDelete(db_, a), 1);
  EXPECT_FALSE(in(PIF_ALL, a));
  EXPECT_FALSE(in(PIF_ALLINPUT, a));
  EXPECT_EQ(PIFobjDelete(db_, a), 0);
  EXPECT_EQ(status(), 5);

  PIFobjId b = bus("B", 1, 0, 0);
  ASSERT_NE(b, -1);
  // The bit is looked up first to prove that it existed; otherwise the -1 after the deletion would
  // show nothing.
  PIFobjId bit = PIFobjInqByName(db_, "B[1]", 0);
  ASSERT_NE(bit, -1);
  EXPECT_EQ(PIFobjDelete(db_, b), 1);
  EXPECT_EQ(PIFobjInqByName(db_, "B[1]", 0), -1);
  EXPECT_EQ(PIFobjInqByName(db_, "B", 0), -1);

  PIFobjId sub = PIFsubroutineCreate(db_, "S");
  // This one row blocks the deletion of the subroutine with status 30. Once r is deleted the same
  // call succeeds.
  PIFobjId r = row(5, 0, sub);
  EXPECT_EQ(PIFobjDelete(db_, sub), 0);
  EXPECT_EQ(status(), 30);
  PIFobjId m0 = row(5, 0), m1 = row(5, 1);
  EXPECT_EQ(PIFobjDelete(db_, r), 1);
  EXPECT_EQ(PIFobjDelete(db_, sub), 1);
  EXPECT_EQ(PIFobjDelete(db_, sub), 0);
  EXPECT_EQ(PIFobjDelete(db_, m0), 1);
  WDBkey k = zeroKey;
  // A row id names the row and not its position: m1 was created at 1 and keeps its id when m0
  // goes.
  EXPECT_EQ(PIFpatternRowInq(db_, &k, 0, -1), m1);  // moved up to row 0

  PIFobjId tp = PIFtimePlateCreate(db_, "tp", TIME{0, 5000});
  ASSERT_EQ(PIFpatternRowSetTimePlate(db_, m1, nullptr, -1, -1, tp), 1);
  // Unlike a subroutine with rows, a time plate in use can be deleted; the row that refers to it
  // falls back to -1.
  EXPECT_EQ(PIFobjDelete(db_, tp), 1);
  EXPECT_EQ(PIFpatternRowInqTimePlate(db_, m1, nullptr, -1, -1), -1);
  EXPECT_EQ(PIFobjDelete(db_, tp), 0);
  EXPECT_EQ(status(), 5);

  PIFobjId reg = PIFscanRegisterCreate(db_, "R", 0, 2, 0);
  // Fetched while the register still exists, since afterwards there is nothing to ask for its
  // first cell. Both have to leave PIF_ALLSCAN.
  PIFobjId cell = PIFmemberInqByPos(db_, reg, 0, 0);
  EXPECT_EQ(PIFobjDelete(db_, reg), 1);
  EXPECT_EQ(PIFobjContains(db_, PIF_ALLSCAN, reg, 0), 0);
  EXPECT_EQ(PIFobjContains(db_, PIF_ALLSCAN, cell, 0), 0);
}

// The cycle count of a row is that of its longest chain, not the sum: runs over 8 and 5 cells give
// 8, then 5 once the longer run is deleted, then 0 with no run left.
TEST_F(PifGeneric, ScanRunsAndCycleCounts) {
  PIFobjId si = PIFsignalCreate(db_, "SI", 0);
  PIFobjId st = PIFscanStateCreate(db_, "S");
  // Builds a chain holding one register numbered from cells - 1 down to 0, so 8 gives bits 7 to 0.
  // EXPECT is used because ASSERT returns without a value, which a lambda returning an id does not
  // allow.
  auto chain = [&](const char* n, int cells) {
    PIFobjId c = PIFscanChainCreate(db_, n, si, -1);
    PIFobjId r = PIFscanRegisterCreate(db_, (std::string(n) + "r").c_str(), cells - 1, 0, 0);
    EXPECT_EQ(PIFmemberInsert(db_, c, -1, r, 0), 1);
    return c;
  };
  PIFobjId c8 = chain("c8", 8), c5 = chain("c5", 5);
  PIFobjId other = row(7, 0);
  PIFobjId scan = row(7, 1);
  PIFobjId r8 = PIFscanRunCreate(db_, scan, 0, c8, st);
  PIFobjId r5 = PIFscanRunCreate(db_, scan, 0, c5, st);
  PIFobjId ro = PIFscanRunCreate(db_, other, 0, c5, st);
  ASSERT_NE(ro, -1);
  EXPECT_EQ(PIFpatternRowInqScanCycles(db_, scan), 8);
  // A run of another row is not taken from this one.
  EXPECT_EQ(PIFpatternRowDeleteScanRun(db_, ro, scan), 0);
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(PIFscanRunInqScanChain(db_, ro), c5);
  EXPECT_EQ(PIFpatternRowDeleteScanRun(db_, r8, scan), 1);
  EXPECT_EQ(PIFpatternRowInqScanCycles(db_, scan), 5);
  // The generic deletion has to update the count just as PIFpatternRowDeleteScanRun does.
  EXPECT_EQ(PIFobjDelete(db_, r5), 1);
  EXPECT_EQ(PIFpatternRowInqScanCycles(db_, scan), 0);
  EXPECT_EQ(PIFobjDelete(db_, r5), 0);
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(PIFpatternRowInqScanCycles(db_, other), 5);
}

TEST_F(PifGeneric, DirectionVarietyRadix) {
  PIFobjId a = PIFsignalCreate(db_, "A", 0);
  // Plants a marker code. Setting the direction the signal already has succeeds without touching
  // the status, so the 9 survives.
  pifStatus(db_, 9);
  EXPECT_EQ(PIFobjSetDirection(db_, a, 0), 1);
  EXPECT_EQ(status(), 9);
  EXPECT_TRUE(in(PIF_ALLINPUT, a));
  // A real change moves the signal between the implicit groups: 0 belongs to PIF_ALLINPUT, 1 to
  // PIF_ALLOUTPUT and 2 to PIF_ALLBIDIR.
  EXPECT_EQ(PIFobjSetDirection(db_, a, 2), 1);
  EXPECT_TRUE(in(PIF_ALLBIDIR, a));
  EXPECT_FALSE(in(PIF_ALLINPUT, a));
  EXPECT_EQ(PIFobjInqDirection(db_, a), 2);
  PIFobjId b = bus("B", 0, 1, 0);
  // A bus does not take direction 3, and the refusal must come before anything is moved, so b is
  // still in PIF_ALLINPUT.
  EXPECT_EQ(PIFobjSetDirection(db_, b, 3), 0);
  EXPECT_EQ(status(), 16);
  EXPECT_TRUE(in(PIF_ALLINPUT, b));
  EXPECT_EQ(PIFobjSetDirection(db_, b, 1), 1);
  EXPECT_TRUE(in(PIF_ALLOUTPUT, b));
  EXPECT_EQ(PIFobjInqDirection(db_, PIFobjInqByName(db_, "B[0]", 0)), 1);
  EXPECT_EQ(PIFobjSetDirection(db_, PIF_ALL, 1), 0);
  EXPECT_EQ(status(), 6);
  // Class 0 with an unused index: the class is acceptable, so the answer is 5 for no such object
  // and not 6.
  EXPECT_EQ(PIFobjInqDirection(db_, (0 << 24) | 9999), -1);
  EXPECT_EQ(status(), 5);

  EXPECT_EQ(PIFobjSetVariety(db_, a, 5), 0);
  EXPECT_EQ(status(), 29);
  EXPECT_EQ(PIFobjSetVariety(db_, b, 3), 1);
  EXPECT_EQ(PIFobjInqVariety(db_, b), 3);
  EXPECT_EQ(PIFobjInqVariety(db_, PIFobjInqByName(db_, "B[1]", 0)), 3);

  PIFobjId tp = PIFtimePlateCreate(db_, "tp", TIME{0, 5000});
  // The radix is checked before the class: 5 is out of range and gives 12 even on a time plate,
  // while the valid radix 1 gets as far as the class check and gives 6.
  EXPECT_EQ(PIFobjSetRadix(db_, tp, 5), 0);
  EXPECT_EQ(status(), 12);
  EXPECT_EQ(PIFobjSetRadix(db_, tp, 1), 0);
  EXPECT_EQ(status(), 6);
  PIFobjId reg = PIFscanRegisterCreate(db_, "R", 0, 2, 0);
  EXPECT_EQ(PIFobjSetRadix(db_, reg, 3), 1);
  EXPECT_EQ(PIFobjInqRadix(db_, reg), 3);
  // A predefined group takes a radix although it refuses a direction.
  EXPECT_EQ(PIFobjSetRadix(db_, PIF_ALL, 2), 1);
  EXPECT_EQ(PIFobjInqRadix(db_, PIF_ALL), 2);
}

// A mux passes a new direction and variety on to its signals, a mux bus on
// to its buses and their bits, which stay out of the implicit groups.
TEST_F(PifGeneric, MuxDirectionAndVarietyReachMembers) {
  PIFobjId s = PIFsignalCreate(db_, "S", 0);
  PIFobjId m = PIFmuxCreate(db_, "M", 0, 0);
  ASSERT_EQ(PIFmemberInsert(db_, m, -1, s, 0), 1);
  // The signal was created with direction 0, so reading 1 from it below can come only from the
  // mux.
  EXPECT_EQ(PIFobjSetDirection(db_, m, 1), 1);
  EXPECT_EQ(PIFobjInqDirection(db_, m), 1);
  EXPECT_EQ(PIFobjInqDirection(db_, s), 1);
  EXPECT_EQ(PIFobjSetVariety(db_, m, 2), 1);
  EXPECT_EQ(PIFobjInqVariety(db_, s), 2);

  PIFobjId b = bus("B", 0, 1, 0);
  PIFobjId mb = PIFmuxBusCreate(db_, "MB", 0, 0);
  ASSERT_EQ(PIFmemberInsert(db_, mb, -1, b, 0), 1);
  EXPECT_EQ(PIFobjSetDirection(db_, mb, 2), 1);
  PIFobjId bit = PIFobjInqByName(db_, "B[1]", 0);
  EXPECT_EQ(PIFobjInqDirection(db_, b), 2);
  EXPECT_EQ(PIFobjInqDirection(db_, bit), 2);
  EXPECT_EQ(PIFobjInqDirection(db_, PIFobjInqByName(db_, "MB[1]", 0)), 2);
  // On its own a bus with direction 2 would be in PIF_ALLBIDIR. As a member of a mux bus it must
  // be in none of these, even after its direction has changed.
  for (PIFobjId g : {PIF_ALL, PIF_ALLINPUT, PIF_ALLOUTPUT, PIF_ALLBIDIR}) EXPECT_FALSE(in(g, b));
  // The value has to travel two levels, from the mux bus to B and from there to B[1], and also
  // reach the mux bus's own bits such as MB[0].
  EXPECT_EQ(PIFobjSetVariety(db_, mb, 4), 1);
  EXPECT_EQ(PIFobjInqVariety(db_, b), 4);
  EXPECT_EQ(PIFobjInqVariety(db_, bit), 4);
  EXPECT_EQ(PIFobjInqVariety(db_, PIFobjInqByName(db_, "MB[0]", 0)), 4);
}

}  // namespace
