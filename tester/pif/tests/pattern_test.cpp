// Pattern rows: refusals of creation and row addresses with their statuses,
// states per column and side, attributes per row type, loops, the row key
// cache's replacement order, parents and finding the next row of a kind.
#include "tester/pif/pi_pattern.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_signal.h"
#include "tester/pif/pi_subroutine.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/timeplate.h"
#include "tests/support/kyp_test.h"

namespace {

// Creates pattern rows of several types in the main pattern and in subroutines, then sets and
// reads their states and attributes, finds neighbours and parents, and exercises the row key
// cache. A row is addressed in one of two ways: by its id with a null key and method -1, or by id
// -1 with a key and method 0. A subroutine of -1 stands for the main pattern. Where a call may
// succeed without touching the status, the tests preset a status first and see whether it
// survives.
class PifRows : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  int status() { return PIFerrorStatus(db_, nullptr); }
  // Rows are placed by number, so callers add them in ascending order. The last argument matters
  // for call rows of type 4, which need the subroutine they call.
  PIFobjId add(int type, int at, PIFobjId sub = -1, PIFobjId called = -1) {
    WDBkey k = zeroKey;
    k.type = static_cast<uint8_t>(type);
    k.rows = at;
    return PIFpatternRowCreate(db_, sub, &k, 0, called);
  }
  // The plate goes straight into the store, and the store id is then given its class so that row
  // calls accept it.
  PIFobjId plate(const char* name, int ps) {
    WDBtimePlate* p = WDBtimePlateNew();
    p->name = PBcopyStr(name);
    p->period = TIME{0, ps};
    return WDBidtoPIFid(db_, WDBtimePlateInsert(WDBtoWDBid(db_), p), PIF_TIMEPLATE);
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
};

TEST_F(PifRows, CreationAndAddressRefusals) {
  WDBkey k = zeroKey;
  k.type = 9;
  EXPECT_EQ(PIFpatternRowCreate(db_, -1, &k, 1, -1), -1);
  EXPECT_EQ(status(), 27);  // before the method
  // With a valid type the method is now the only thing wrong, so 28 replaces 27.
  k.type = 5;
  EXPECT_EQ(PIFpatternRowCreate(db_, -1, &k, 1, -1), -1);
  EXPECT_EQ(status(), 28);
  EXPECT_EQ(PIFpatternRowCreate(db_, PIF_ALL, &k, 0, -1), -1);
  EXPECT_EQ(status(), 6);
  EXPECT_EQ(PIFpatternRowCreate(db_, -1, nullptr, 0, -1), -1);
  EXPECT_EQ(status(), 10);
  PIFobjId r0 = add(5, 0);
  ASSERT_NE(r0, -1);
  EXPECT_EQ(PIFobjInqClass(db_, r0), PIF_ROW);
  EXPECT_EQ(add(5, 3), -1);  // row count + 2
  EXPECT_EQ(status(), 14);
  EXPECT_EQ(add(5, -1), -1);
  EXPECT_EQ(status(), 14);
  // Position 1 is valid, so the refusal comes from the called object, which is a group and no
  // subroutine.
  EXPECT_EQ(add(4, 1, -1, PIF_ALL), -1);
  EXPECT_EQ(status(), 6);
  // One row exists, so number 1 appends directly behind it. This is the same position the refused
  // call row asked for.
  EXPECT_NE(add(5, 1), -1);

  // An id together with method 0 mixes the two ways of addressing a row, and is refused although
  // r0 exists.
  EXPECT_EQ(PIFpatternRowInqRepeat(db_, r0, nullptr, 0, -1), -1);
  EXPECT_EQ(status(), 28);
  // The class is still that of a row but no such row exists, which gives 5; an id of another class
  // gives 6 below.
  EXPECT_EQ(PIFpatternRowInqRepeat(db_, r0 + 1000, nullptr, -1, -1), -1);
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(PIFpatternRowInqRepeat(db_, PIF_ALL, nullptr, -1, -1), -1);
  EXPECT_EQ(status(), 6);
  WDBkey q = zeroKey;
  EXPECT_EQ(PIFpatternRowInqRepeat(db_, -1, &q, 7, -1), -1);
  EXPECT_EQ(status(), 28);
  // Two rows exist, so number 5 is a well-formed address that finds nothing.
  q.rows = 5;
  EXPECT_EQ(PIFpatternRowInq(db_, &q, 0, -1), -1);
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(PIFpatternRowInq(db_, nullptr, 0, -1), -1);
  q.rows = 0;
  EXPECT_EQ(PIFpatternRowInq(db_, &q, 0, -1), r0);
  // The look-up completes the caller's key: q went in without a type being set and now carries the
  // type of the row found.
  EXPECT_EQ(q.type, 5);
  WDBkey* key = PIFpatternRowInqKey(db_, r0);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->rows, 0);
  // The key is handed out as a heap copy that the caller frees.
  std::free(key);
  EXPECT_EQ(PIFpatternRowInqKey(db_, PIF_ALL), nullptr);
  EXPECT_EQ(status(), 6);
}

TEST_F(PifRows, StatesPerColumnAndSide) {
  PIFobjId in = PIFsignalCreate(db_, "I", 0), out = PIFsignalCreate(db_, "O", 1), bi = PIFsignalCreate(db_, "B", 2);
  PIFobjId r = add(5, 0);
  ASSERT_NE(r, -1);
  // Side 0 is the input column and side 1 the output column. An input signal has no side 1 and no
  // signal has a side 2, which gives 16. States 5 and -1 give 26. A group as signal gives 6 and
  // the missing signal 999 gives 5.
  struct Case {
    PIFobjId sig;
    int side, state, ok, status;
  } cases[] = {
      {in, 0, 2, 1, 0},    {in, 1, 1, 0, 16},  {out, 1, 4, 1, 0},  {bi, 0, 3, 1, 0},   {bi, 1, 1, 1, 0},
      {bi, 1, 5, 0, 26},   {bi, 2, 1, 0, 16},  {bi, 0, -1, 0, 26}, {PIF_ALL, 0, 1, 0, 6},
      {(0 << 24) | 999, 0, 1, 0, 5},
  };
  for (const Case& c : cases) {
    // Reset for every case, so that the expected 0 of an accepted state cannot be spoiled by the
    // refusal before it.
    pifStatus(db_, 0);
    EXPECT_EQ(PIFpatternRowSetState(db_, r, nullptr, -1, -1, c.sig, c.side, c.state), c.ok) << c.sig << c.side;
    EXPECT_EQ(status(), c.status) << c.sig << " " << c.side << " " << c.state;
  }
  WDBkey k = zeroKey;
  // Written by row id and read by row number, so both ways of addressing must reach the same row.
  EXPECT_EQ(PIFpatternRowInqState(db_, -1, &k, 0, -1, in, 0), 2);
  EXPECT_EQ(PIFpatternRowInqState(db_, -1, &k, 0, -1, out, 1), 4);
  // The refused states left nothing behind: side 0 still holds 3 after the attempt with -1, and
  // side 1 holds 1 after the attempt with 5.
  EXPECT_EQ(PIFpatternRowInqState(db_, -1, &k, 0, -1, bi, 0), 3);
  EXPECT_EQ(PIFpatternRowInqState(db_, -1, &k, 0, -1, bi, 1), 1);
  // The preset 7 shows that reading a missing column is no error: it answers 0 and leaves the
  // status alone, whereas writing to it was refused with 16.
  pifStatus(db_, 7);
  EXPECT_EQ(PIFpatternRowInqState(db_, -1, &k, 0, -1, in, 1), 0);  // no output column
  EXPECT_EQ(status(), 7);
  EXPECT_EQ(PIFpatternRowInqState(db_, r, nullptr, -1, -1, in, 2), -1);
  EXPECT_EQ(status(), 16);
  // A state written through the same completed key is read back at once.
  EXPECT_EQ(PIFpatternRowSetState(db_, -1, &k, 0, -1, in, 0, 1), 1);
  EXPECT_EQ(PIFpatternRowInqState(db_, -1, &k, 0, -1, in, 0), 1);
  // Read by id this time, so the write through the key is not visible to that key alone.
  EXPECT_EQ(PIFpatternRowInqState(db_, r, nullptr, -1, -1, in, 0), 1);
  PIFobjId loop = add(2, 1);
  // A loop row has no state columns, and -1 keeps this apart from the 0 of a missing column.
  EXPECT_EQ(PIFpatternRowInqState(db_, loop, nullptr, -1, -1, in, 0), -1);
  EXPECT_EQ(status(), 17);
  // The states survive a close and reopen.
  std::string dir = (tmp_ / "db").string();
  ASSERT_EQ(PIFdataBaseClose(db_), 1);
  db_ = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db_, nullptr);
  // The ids of row and signals are used unchanged after the reopen, so they must be stable in the
  // saved database.
  EXPECT_EQ(PIFpatternRowInqState(db_, r, nullptr, -1, -1, out, 1), 4);
  EXPECT_EQ(PIFpatternRowInqState(db_, r, nullptr, -1, -1, bi, 0), 3);
}

TEST_F(PifRows, AttributesByRowType) {
  PIFobjId tp = plate("tp", 20000);
  PIFobjId sub = PIFsubroutineCreate(db_, "S");
  PIFobjId v = add(5, 0), ai = add(6, 1), call = add(4, 2, -1, sub), ls = add(2, 3);
  ASSERT_NE(ls, -1);
  // Only the start of the loop was added. Creating it also made the end row, and each of the two
  // finds the other.
  PIFobjId le = PIFpatternRowInqLoopMatch(db_, ls, nullptr, -1, -1);
  ASSERT_NE(le, -1);
  EXPECT_EQ(PIFpatternRowInqLoopMatch(db_, le, nullptr, -1, -1), ls);

  // A new vector row has no time plate, and -1 says so.
  EXPECT_EQ(PIFpatternRowInqTimePlate(db_, v, nullptr, -1, -1), -1);
  EXPECT_EQ(PIFpatternRowSetTimePlate(db_, v, nullptr, -1, -1, tp), 1);
  EXPECT_EQ(PIFpatternRowInqTimePlate(db_, v, nullptr, -1, -1), tp);
  // The plate itself is valid, so 17 concerns the row type; below, a subroutine passed as plate
  // gives 6.
  EXPECT_EQ(PIFpatternRowSetTimePlate(db_, ai, nullptr, -1, -1, tp), 0);
  EXPECT_EQ(status(), 17);
  EXPECT_EQ(PIFpatternRowSetTimePlate(db_, v, nullptr, -1, -1, sub), 0);
  EXPECT_EQ(status(), 6);
  EXPECT_EQ(PIFpatternRowInqSubroutine(db_, call, nullptr, -1, -1), sub);
  EXPECT_EQ(PIFpatternRowInqSubroutine(db_, v, nullptr, -1, -1), -1);
  EXPECT_EQ(status(), 17);

  // A loop has one repeat count: it is set at the start row and can be read from either end, but
  // setting it at the end row is refused.
  EXPECT_EQ(PIFpatternRowSetRepeat(db_, ls, nullptr, -1, -1, 3), 1);
  EXPECT_EQ(PIFpatternRowInqRepeat(db_, le, nullptr, -1, -1), 3);
  EXPECT_EQ(PIFpatternRowSetRepeat(db_, le, nullptr, -1, -1, 4), 0);
  EXPECT_EQ(status(), 17);
  EXPECT_EQ(PIFpatternRowSetRepeat(db_, v, nullptr, -1, -1, 5), 1);
  EXPECT_EQ(PIFpatternRowInqRepeat(db_, v, nullptr, -1, -1), 5);
  EXPECT_EQ(PIFpatternRowInqRepeat(db_, ai, nullptr, -1, -1), -1);
  EXPECT_EQ(status(), 17);

  // Type 6 does take an increment, so this refusal is about the value 0.
  EXPECT_EQ(PIFpatternRowSetAddrInc(db_, ai, nullptr, -1, -1, 0), 0);
  EXPECT_EQ(status(), 14);
  EXPECT_EQ(PIFpatternRowSetAddrInc(db_, v, nullptr, -1, -1, 2), 0);
  EXPECT_EQ(status(), 17);
  EXPECT_EQ(PIFpatternRowSetAddrInc(db_, ai, nullptr, -1, -1, 6), 1);
  EXPECT_EQ(PIFpatternRowInqAddrInc(db_, ai, nullptr, -1, -1), 6);
  TIME d{0, 7000};
  EXPECT_EQ(PIFpatternRowSetDuration(db_, ai, nullptr, -1, -1, &d), 1);
  EXPECT_TRUE(PIFpatternRowInqDuration(db_, ai, nullptr, -1, -1) == d);
  // A row type without a duration answers maxTIME. The simulation time uses the same value for
  // "not set yet".
  EXPECT_TRUE(PIFpatternRowInqDuration(db_, v, nullptr, -1, -1) == maxTIME);

  EXPECT_TRUE(PIFpatternRowInqSimTime(db_, v, nullptr, -1, -1) == maxTIME);  // a new row's
  TIME t{0, 123};
  EXPECT_EQ(PIFpatternRowSetSimTime(db_, v, nullptr, -1, -1, &t), 1);
  EXPECT_TRUE(PIFpatternRowInqSimTime(db_, v, nullptr, -1, -1) == t);
  EXPECT_EQ(PIFpatternRowSetSimTime(db_, v, nullptr, -1, -1, nullptr), 0);
  EXPECT_EQ(status(), 10);

  // Here the call itself clears the preset 9, so -1 with status 0 means "no cycle" and not a
  // failure.
  pifStatus(db_, 9);
  EXPECT_EQ(PIFpatternRowInqCycle(db_, v, nullptr, -1, -1), -1);
  EXPECT_EQ(status(), 0);
  for (int index : {3, 36000}) {
    // No cycle is created in this test: the row stores the number without asking whether such a
    // cycle exists.
    PIFobjId cyc = WDBidtoPIFid(db_, index, PIF_CYCLE);
    EXPECT_EQ(PIFpatternRowSetCycle(db_, ai, nullptr, -1, -1, cyc), 1);
    EXPECT_EQ(PIFpatternRowInqCycle(db_, ai, nullptr, -1, -1), cyc);
  }
  // The class is right but the number is too large to be stored, hence 21 and not 6; 36000 above
  // still came back unchanged.
  EXPECT_EQ(PIFpatternRowSetCycle(db_, ai, nullptr, -1, -1, WDBidtoPIFid(db_, 36864, PIF_CYCLE)), 0);
  EXPECT_EQ(status(), 21);
  EXPECT_EQ(PIFpatternRowSetCycle(db_, ai, nullptr, -1, -1, tp), 0);
  EXPECT_EQ(status(), 6);
  // Passing -1 takes the cycle away again.
  EXPECT_EQ(PIFpatternRowSetCycle(db_, ai, nullptr, -1, -1, -1), 1);
  EXPECT_EQ(PIFpatternRowInqCycle(db_, ai, nullptr, -1, -1), -1);

  pifStatus(db_, 9);
  // Null with status 0 tells an unnamed loop from a failed inquiry.
  EXPECT_EQ(PIFpatternRowInqName(db_, ls, nullptr, -1, -1), nullptr);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(PIFpatternRowSetName(db_, ls, nullptr, -1, -1, "outer"), 1);
  char* n = PIFpatternRowInqName(db_, ls, nullptr, -1, -1);
  EXPECT_STREQ(n, "outer");
  std::free(n);
  // A name of 64 characters is too long and is refused with 25.
  EXPECT_EQ(PIFpatternRowSetName(db_, ls, nullptr, -1, -1, std::string(64, 'x').c_str()), 0);
  EXPECT_EQ(status(), 25);
  EXPECT_EQ(PIFpatternRowSetName(db_, v, nullptr, -1, -1, "v"), 0);
  EXPECT_EQ(status(), 17);

  // Unbinding a plate no row uses changes nothing; the used one goes.
  PIFobjId other = plate("other", 30000);
  // Success is reported even when no row had the plate, so the return value does not tell whether
  // anything was unbound.
  EXPECT_EQ(PIFpatternRowUnbindTimePlate(db_, other), 1);
  EXPECT_EQ(PIFpatternRowInqTimePlate(db_, v, nullptr, -1, -1), tp);
  EXPECT_EQ(PIFpatternRowUnbindTimePlate(db_, tp), 1);
  EXPECT_EQ(PIFpatternRowInqTimePlate(db_, v, nullptr, -1, -1), -1);
  EXPECT_EQ(PIFpatternRowUnbindTimePlate(db_, sub), 0);
  EXPECT_EQ(status(), 6);
}

TEST_F(PifRows, ParentsFindNextAndKeyCacheOrder) {
  PIFobjId sub = PIFsubroutineCreate(db_, "S");
  PIFobjId tp = plate("tp", 20000);
  // The main pattern becomes vector, call, vector, vector in rows 0 to 3. Only m3 gets a time
  // plate, so each search below has exactly one right answer.
  PIFobjId m0 = add(5, 0), m1 = add(4, 1, -1, sub), m2 = add(5, 2), m3 = add(5, 3);
  PIFobjId s0 = add(5, 0, sub);
  ASSERT_NE(s0, -1);
  ASSERT_EQ(PIFpatternRowSetTimePlate(db_, m3, nullptr, -1, -1, tp), 1);
  // Creating rows and setting the plate may leave entries behind. Emptying the caches forces the
  // first parent inquiry for s0 to scan.
  invalidateCache(db_);
  pifStatus(db_, 9);
  // A row of the main pattern has no parent: -1 with status 0. An unknown row also gives -1, but
  // with status 5.
  EXPECT_EQ(PIFpatternRowInqParent(db_, m2), -1);
  EXPECT_EQ(status(), 0);
  pifStatus(db_, 9);
  // The preset 9 makes the route visible: it survives a scan, while an answer from the cache sets
  // 0. The same call made twice thus shows that the first one filled the cache.
  EXPECT_EQ(PIFpatternRowInqParent(db_, s0), sub);  // by scanning: status kept
  EXPECT_EQ(status(), 9);
  EXPECT_EQ(PIFpatternRowInqParent(db_, s0), sub);  // from the cache: status 0
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(PIFpatternRowInqParent(db_, m0 + 1000), -1);
  EXPECT_EQ(status(), 5);

  // The search starts behind the given row, so m0 itself is not returned, and m1 is passed over
  // because it is a call row.
  EXPECT_EQ(PIFpatternRowFindNext(db_, -1, m0, 5, -1), m2);
  // The last argument narrows the search. For vector rows it is the time plate, which rules out
  // m2; for call rows it is the subroutine called.
  EXPECT_EQ(PIFpatternRowFindNext(db_, -1, m0, 5, tp), m3);
  EXPECT_EQ(PIFpatternRowFindNext(db_, -1, m0, 4, sub), m1);
  EXPECT_EQ(PIFpatternRowFindNext(db_, -1, m3, 5, -1), -1);

  // Five entries, most recent first; a sixth replaces the least recent
  // unless it was looked up again.
  invalidateCache(db_);
  WDBkey k = zeroKey;
  const PIFobjId ids[] = {m0, m1, m2, m3, s0};
  // After the loop s0 is the most recent entry and m0 the least recent.
  for (PIFobjId id : ids) pifRowKeyCacheInsert(db_, id, &k, -1);
  // The look-up counts as a use and moves m0 to the front, which leaves m1 as the oldest entry.
  EXPECT_NE(pifRowKeyCacheLookup(db_, m0, nullptr), nullptr);
  // The sixth entry pushes out m1. Row 777 does not exist, which does not matter: the cache stores
  // the id as given.
  pifRowKeyCacheInsert(db_, WDBidtoPIFid(db_, 777, PIF_ROW), &k, -1);
  EXPECT_EQ(pifRowKeyCacheLookup(db_, m1, nullptr), nullptr);
  // This loop also sets up the next step: it refreshes the four old entries in turn, so 777
  // becomes the least recent and is the one replaced by 778.
  for (PIFobjId id : {m0, m2, m3, s0}) EXPECT_NE(pifRowKeyCacheLookup(db_, id, nullptr), nullptr);
  pifRowKeyCacheInsert(db_, WDBidtoPIFid(db_, 778, PIF_ROW), &k, -1);
  EXPECT_EQ(pifRowKeyCacheLookup(db_, WDBidtoPIFid(db_, 777, PIF_ROW), nullptr), nullptr);
}

TEST_F(PifRows, KeyCacheSwitchedOffStillAnswers) {
  PIFobjId sub = PIFsubroutineCreate(db_, "S");
  PIFobjId s0 = add(5, 0, sub);
  pifDisablePatternKeyCache();
  WDBkey k = zeroKey;
  // With the cache off the entry is dropped, so the look-up after it finds nothing.
  pifRowKeyCacheInsert(db_, s0, &k, sub);
  EXPECT_EQ(pifRowKeyCacheLookup(db_, s0, nullptr), nullptr);
  // The answer now has to come from scanning the patterns.
  EXPECT_EQ(PIFpatternRowInqParent(db_, s0), sub);
}

}  // namespace

namespace {

// Cached keys belong to the database they were made in: a database opened
// later in the same slot, whose rows reuse the same ids, is not answered
// from them.
TEST_F(PifRows, ClosingEmptiesTheCachesOfItsSlot) {
  PIFobjId sub = PIFsubroutineCreate(db_, "S");
  PIFobjId inSub = add(5, 0, sub);
  ASSERT_EQ(PIFpatternRowInqParent(db_, inSub), sub);  // now cached
  ASSERT_EQ(PIFdataBaseClose(db_), 1);
  // A different directory gives an empty database, so nothing of the subroutine "S" can be found
  // in it legitimately.
  db_ = PIFdataBaseOpen((tmp_ / "other").string().c_str(), 1, 16, 4);
  ASSERT_NE(db_, nullptr);
  // A row made by the store itself, so that no interface call empties the
  // caches on the way.
  int slot = WDBtoWDBid(db_);
  WDBpatternRow* row = WDBpatternNew(slot);
  WDBkey at = zeroKey;
  // Inserted with -1 as subroutine, so this row belongs to the main pattern, while the old row
  // with that id was inside a subroutine.
  PIFobjId inMain = WDBidtoPIFid(db_, WDBpatternInsert(slot, -1, &at, WDB_BY_ROW, row), PIF_ROW);
  // The insertion leaves the row record with the caller, who still has to free it.
  WDBpatternFree(slot, row);
  // The whole test depends on this: if the ids differed, a leftover entry could not be hit and the
  // checks below would prove nothing.
  ASSERT_EQ(inMain, inSub);  // the same page number in the new database
  // A leftover entry would answer with the old subroutine's id instead of -1.
  EXPECT_EQ(PIFpatternRowInqParent(db_, inMain), -1);
  WDBkey* k = PIFpatternRowInqKey(db_, inMain);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->rows, 0);
  std::free(k);
}

}  // namespace
