// Iterators: the signal walk leaving out bus bits (but not a lone "x[1]"),
// groups without the implicit ones, muxes, time plates, subroutines,
// cycles, scan cells outside registers, registers, chains and scan runs;
// counts, restarts, the end, and the refusals.
#include "tester/pif/pi_iterate.h"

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
#include "tester/util/pb_string.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// Builds a fresh database in a temporary directory for each test and walks object classes with PIF
// iterators, comparing what they yield with the ids kept at creation. The walk helper does the
// common work: it creates an iterator for a class, takes First and then Next until -1, checks the
// count and deletes the iterator. Objects come partly from the PIF calls and partly straight from
// the store below them, so a store id is first turned into a PIF id. Because -1 ends a walk, a
// creation that failed with -1 cannot match any walked list.
class PifIterators : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the open and with overwrite on, so a value inherited from the environment cannot
    // stay in force.
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  int status() { return PIFerrorStatus(db_, nullptr); }
  // Returns a value, so it can only use EXPECT: gtest's ASSERT macros need a void function. That
  // is why a null iterator is reported first and then handled by returning an empty list.
  std::vector<PIFobjId> walk(int cls) {
    PIFiterator* it = PIFiteratorCreate(db_, cls, 0);
    EXPECT_NE(it, nullptr) << cls;
    std::vector<PIFobjId> out;
    if (!it) return out;
    for (PIFobjId id = PIFiteratorFirst(db_, it); id != -1; id = PIFiteratorNext(db_, it)) out.push_back(id);
    EXPECT_EQ(PIFiteratorNext(db_, it), -1);  // and stays at the end
    EXPECT_EQ(PIFiteratorCount(db_, it), static_cast<int>(out.size())) << cls;
    PIFiteratorDelete(db_, it);
    return out;
  }
  // Writes the record directly into the store. A group goes through WDBsignalCreate and other
  // types through WDBsignalAdd, and the same type number then serves as the class of the PIF id.
  PIFobjId add(int type, const char* name, int first = 0, int last = 0) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr(name);
    r->type = static_cast<char>(type);
    r->direction = 0;
    r->first = static_cast<short>(first);
    r->last = static_cast<short>(last);
    int slot = WDBtoWDBid(db_);
    return WDBidtoPIFid(db_, type == WDB_GROUP ? WDBsignalCreate(slot, r) : WDBsignalAdd(slot, r), type);
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
};

TEST_F(PifIterators, EmptyDatabaseAndRefusals) {
  for (int cls : {0, 1, 2, 3, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17}) EXPECT_TRUE(walk(cls).empty()) << cls;
  // Classes 4 and 10 and 11 lie inside the range but have no iterator; 18 and -1 lie outside it.
  // All five get the same refusal at creation.
  for (int cls : {4, 10, 11, 18, -1}) {
    EXPECT_EQ(PIFiteratorCreate(db_, cls, 0), nullptr);
    EXPECT_EQ(status(), 6);
  }
  // Class 0 is accepted with a third argument of 0, as in walk, so status 17 here comes from the 1
  // alone.
  EXPECT_EQ(PIFiteratorCreate(db_, 0, 1), nullptr);
  EXPECT_EQ(status(), 17);
  EXPECT_EQ(PIFiteratorFirst(db_, nullptr), -1);
  EXPECT_EQ(status(), 10);
  EXPECT_EQ(PIFiteratorCount(db_, nullptr), -1);
  // Deleting nothing answers 0, against 1 for the real iterator at the end of this test.
  EXPECT_EQ(PIFiteratorDelete(db_, nullptr), 0);
  // An iterator whose class was changed to one that cannot be walked.
  PIFiterator* it = PIFiteratorCreate(db_, 0, 0);
  ASSERT_NE(it, nullptr);
  for (int cls : {4, 11, 18}) {
    // Writing the field directly gets past the class check made at creation, so Next and Count
    // have to refuse the class themselves, with 21 instead of 6.
    it->cls = cls;
    pifStatus(db_, 0);
    EXPECT_EQ(PIFiteratorNext(db_, it), -1);
    EXPECT_EQ(status(), 21) << cls;
    // Cleared again between the two calls; otherwise the 21 left by Next could pass for the one
    // expected from Count.
    pifStatus(db_, 0);
    EXPECT_EQ(PIFiteratorCount(db_, it), -1);
    EXPECT_EQ(status(), 21) << cls;
  }
  EXPECT_EQ(PIFiteratorDelete(db_, it), 1);
}

TEST_F(PifIterators, EveryClassInOrder) {
  PIFobjId a = PIFsignalCreate(db_, "A", 0);
  PIFobjId bus = add(WDB_BUS, "B", 1, 0);
  PIFobjId lone = PIFsignalCreate(db_, "X[1]", 1);  // no "X" holds it
  PIFobjId c = PIFsignalCreate(db_, "C", 2);
  PIFobjId g = add(WDB_GROUP, "G");
  PIFobjId mux = PIFmuxCreate(db_, "M", 0, 0);
  PIFobjId mb = PIFmuxBusCreate(db_, "MB", 0, 0);
  ASSERT_NE(bus, -1);
  // The bus runs from 1 to 0, so B[1] and B[0] exist as signals too, yet only three ids come back.
  // X[1] is kept although its name looks like a bit.
  EXPECT_EQ(walk(0), (std::vector<PIFobjId>{a, lone, c}));
  EXPECT_EQ(walk(1), (std::vector<PIFobjId>{bus}));
  EXPECT_EQ(walk(2), (std::vector<PIFobjId>{g}));
  EXPECT_EQ(walk(12), (std::vector<PIFobjId>{mux}));
  EXPECT_EQ(walk(13), (std::vector<PIFobjId>{mb}));

  std::vector<PIFobjId> plates;
  for (const char* n : {"p0", "p1"}) {
    WDBtimePlate* p = WDBtimePlateNew();
    p->name = PBcopyStr(n);
    // The plates enter the store one after the other, and the walk is expected to give them in
    // that same order.
    plates.push_back(WDBidtoPIFid(db_, WDBtimePlateInsert(WDBtoWDBid(db_), p), PIF_TIMEPLATE));
  }
  EXPECT_EQ(walk(3), plates);
  PIFobjId s0 = PIFsubroutineCreate(db_, "S0"), s1 = PIFsubroutineCreate(db_, "S1");
  EXPECT_EQ(walk(14), (std::vector<PIFobjId>{s0, s1}));
  ASSERT_GE(WDBcycleCreate(WDBtoWDBid(db_), "cyc", TIME{0, 5000}), 0);
  // Only the number is compared, since the store id of the cycle was checked for success but not
  // kept.
  EXPECT_EQ(walk(17).size(), 1u);

  PIFobjId reg = PIFscanRegisterCreate(db_, "R", 1, 0, 0);
  PIFobjId cell = PIFscanCellCreate(db_, "CELL");
  PIFobjId sg = PIFscanGroupCreate(db_, "SG", 0);
  PIFobjId ch = PIFscanChainCreate(db_, "CH", a, -1);
  PIFobjId st = PIFscanStateCreate(db_, "ST");
  ASSERT_NE(st, -1);
  EXPECT_EQ(walk(5), (std::vector<PIFobjId>{cell}));
  EXPECT_EQ(walk(6), (std::vector<PIFobjId>{reg}));
  EXPECT_EQ(walk(7), (std::vector<PIFobjId>{sg}));
  EXPECT_EQ(walk(9), (std::vector<PIFobjId>{ch}));
  EXPECT_EQ(walk(8), (std::vector<PIFobjId>{st}));

  // Scan runs of a scan row, in list order; a vector row is refused.
  ASSERT_EQ(PIFmemberInsert(db_, ch, -1, reg, 0), 1);
  WDBkey k = zeroKey;
  k.type = 7;
  PIFobjId scan = PIFpatternRowCreate(db_, -1, &k, 0, -1);
  std::vector<PIFobjId> runs;
  // The three runs share row, chain and state, so only their ids tell them apart and the
  // comparison below really tests the order.
  for (int i = 0; i < 3; ++i) runs.push_back(PIFscanRunCreate(db_, scan, 0, ch, st));
  // This iterator belongs to one row and not to a class, so walk cannot make it. First, Next,
  // Count and Delete work on it as on the others.
  PIFiterator* it = PIFscanRunIteratorCreate(db_, scan);
  ASSERT_NE(it, nullptr);
  std::vector<PIFobjId> got;
  for (PIFobjId id = PIFiteratorFirst(db_, it); id != -1; id = PIFiteratorNext(db_, it)) got.push_back(id);
  EXPECT_EQ(got, runs);
  EXPECT_EQ(PIFiteratorCount(db_, it), 3);
  // The loop above ran to the end, so this shows that First rewinds an exhausted iterator.
  EXPECT_EQ(PIFiteratorFirst(db_, it), runs[0]);  // restarts
  PIFiteratorDelete(db_, it);
  // Starting from zeroKey again keeps anything of the scan row out of the new key; rows = 1 then
  // places the vector row behind it.
  k = zeroKey;
  k.type = 5;
  k.rows = 1;
  PIFobjId vec = PIFpatternRowCreate(db_, -1, &k, 0, -1);
  EXPECT_EQ(PIFscanRunIteratorCreate(db_, vec), nullptr);
  EXPECT_EQ(status(), 17);
}

}  // namespace
