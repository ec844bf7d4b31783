// Muxes and names: implicit groups of muxes, look-up in the name spaces,
// names of each class, renames (buses with their indexed bits, refusals),
// unique names.
#include "tester/pif/pi_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_signal.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// Creates objects of many classes, looks them up by name in numbered name spaces, reads names back
// from ids and renames them. The last argument of the look-up is the name space, so equal names
// can live side by side in different spaces. Objects that PIF calls do not make here are put
// straight into the store through the slot number and their ids converted. Some renames are
// checked a second time after the database was closed and opened again, which works because ids
// stay the same across that.
class PifNames : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
    slot_ = WDBtoWDBid(db_);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  // Reads the member list in the store record itself, which holds store ids; the PIF id is
  // therefore converted before it is compared. The group is given by its store number too.
  bool member(int group, PIFobjId id) {
    const WDBidList& m = WDBsignalInqByID(slot_, group)->members;
    for (int i = 0; i < m.len; ++i)
      if (m.ids[i] == PIFidtoWDBid(db_, id)) return true;
    return false;
  }
  // Copies the returned heap string and frees it. A null name becomes "(null)", so a failed call
  // can be compared like any other result.
  std::string name(PIFobjId id) {
    char* n = PIFobjName(db_, id);
    std::string s = n ? n : "(null)";
    std::free(n);
    return s;
  }
  // Besides the bus itself, WDBsignalAdd makes the bits: first 1 and last 0 give [1] and [0].
  PIFobjId bus(const char* n, int first, int last) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr(n);
    r->type = WDB_BUS;
    r->direction = 0;
    r->first = static_cast<short>(first);
    r->last = static_cast<short>(last);
    return WDBidtoPIFid(db_, WDBsignalAdd(slot_, r), PIF_BUS);
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
  int slot_ = -1;
};

TEST_F(PifNames, MuxesAndLookUps) {
  PIFobjId m = PIFmuxCreate(db_, "M", 1, 0);
  ASSERT_NE(m, -1);
  EXPECT_EQ(PIFobjInqClass(db_, m), PIF_MUX);
  // A mux created with direction 1 is entered in three implicit groups at once, which are named
  // here by their store numbers.
  EXPECT_TRUE(member(100000, m));
  EXPECT_TRUE(member(100004, m));
  EXPECT_TRUE(member(100002, m));
  // The lower-level call with these arguments yields a valid mux that the implicit groups do not
  // list.
  PIFobjId hidden = _muxCreate(db_, "M[0]", 0, 1, 0);
  ASSERT_NE(hidden, -1);
  EXPECT_FALSE(member(100000, hidden));
  EXPECT_FALSE(member(100004, hidden));
  PIFobjId mb = PIFmuxBusCreate(db_, "MB", 2, 0);
  EXPECT_EQ(PIFobjInqClass(db_, mb), PIF_MUXBUS);
  EXPECT_EQ(PIFmuxCreate(db_, "M", 1, 0), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 7);

  EXPECT_EQ(PIFobjInqByName(db_, "ALL", 0), PIF_ALL);
  EXPECT_EQ(PIFobjInqByName(db_, "M", 0), m);
  // Space 6 is no name space, hence 11. An existing space without the name gives 8, as the next
  // look-up shows.
  EXPECT_EQ(PIFobjInqByName(db_, "M", 6), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 11);
  EXPECT_EQ(PIFobjInqByName(db_, "nothing", 0), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 8);
  WDBtimePlate* p = WDBtimePlateNew();
  p->name = PBcopyStr("TP");
  int tp = WDBtimePlateInsert(slot_, p);
  int cyc = WDBcycleCreate(slot_, "CY", ltoTIME(5));
  EXPECT_EQ(PIFobjInqByName(db_, "TP", 1), WDBidtoPIFid(db_, tp, PIF_TIMEPLATE));
  // Time plates and cycles are both searched in space 1, and the class in the returned id tells
  // them apart.
  EXPECT_EQ(PIFobjInqByName(db_, "CY", 1), WDBidtoPIFid(db_, cyc, PIF_CYCLE));
  int sub = WDBsubrNew(slot_, "SUB");
  EXPECT_EQ(PIFobjInqByName(db_, "SUB", 3), WDBidtoPIFid(db_, sub, PIF_SUBROUTINE));
  // Space 4 is valid but holds no pins yet, so this is "not found" and not a bad name space.
  EXPECT_EQ(PIFobjInqByName(db_, "pin", 4), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 8);

  EXPECT_EQ(name(m), "M");
  EXPECT_EQ(name(WDBidtoPIFid(db_, tp, PIF_TIMEPLATE)), "TP");
  EXPECT_EQ(name(WDBidtoPIFid(db_, cyc, PIF_CYCLE)), "CY");
  EXPECT_EQ(name(WDBidtoPIFid(db_, sub, PIF_SUBROUTINE)), "SUB");
  // The top bit is set, so the id is negative and carries no usable class: status 6. Class 15 with
  // index 9, below, passes the class check and fails with 5 because there is no such object.
  EXPECT_EQ(name(static_cast<PIFobjId>(0x80000005u)), "(null)");
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 6);
  EXPECT_EQ(name((15 << 24) | 9), "(null)");
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 5);

  const char* u = PIFgenUniqueName(db_, 0, "M");
  ASSERT_NE(u, nullptr);
  // The generated name is the stem plus a six-digit number, starting at 000000.
  EXPECT_STREQ(u, "M000000");
  // Taking the first proposal forces the generator to move on to 000001.
  PIFsignalCreate(db_, "M000000", 0);
  EXPECT_STREQ(PIFgenUniqueName(db_, 0, "M"), "M000001");
  EXPECT_EQ(PIFgenUniqueName(db_, 7, "M"), nullptr);
}

TEST_F(PifNames, Renames) {
  PIFobjId b = bus("B", 1, 0);
  ASSERT_NE(b, -1);
  // Makes sure the bit exists under the old name, so that its absence after the rename means
  // something.
  ASSERT_NE(PIFobjInqByName(db_, "B[1]", 0), -1);
  EXPECT_EQ(PIFobjRename(db_, b, "C"), 1);
  EXPECT_NE(PIFobjInqByName(db_, "C[1]", 0), -1);
  EXPECT_NE(PIFobjInqByName(db_, "C[0]", 0), -1);
  EXPECT_EQ(PIFobjInqByName(db_, "B[0]", 0), -1);
  EXPECT_EQ(name(b), "C");
  PIFobjId s = PIFsignalCreate(db_, "S", 0);
  // The bus owns "C" by now, and signals and buses share one space, so the signal cannot take it.
  EXPECT_EQ(PIFobjRename(db_, s, "C"), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 7);
  // An empty name and a null name are told apart: 9 for the first, 10 for the second.
  EXPECT_EQ(PIFobjRename(db_, s, ""), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 9);
  EXPECT_EQ(PIFobjRename(db_, s, nullptr), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 10);
  EXPECT_EQ(PIFobjRename(db_, static_cast<PIFobjId>(0x80000001u), "R"), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 6);
  // Class 0 is valid, so the missing index 4444 is what gets refused, with 5 and not 6.
  EXPECT_EQ(PIFobjRename(db_, (0 << 24) | 4444, "R"), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 5);
  // A time plate may take a cycle's name; not another plate's.
  WDBtimePlate* p = WDBtimePlateNew();
  p->name = PBcopyStr("P1");
  int tp1 = WDBtimePlateInsert(slot_, p);
  p = WDBtimePlateNew();
  p->name = PBcopyStr("P2");
  WDBtimePlateInsert(slot_, p);
  WDBcycleCreate(slot_, "CY", ltoTIME(5));
  PIFobjId t1 = WDBidtoPIFid(db_, tp1, PIF_TIMEPLATE);
  EXPECT_EQ(PIFobjRename(db_, t1, "CY"), 1);
  EXPECT_EQ(PIFobjRename(db_, t1, "P2"), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 7);
  int sub = WDBsubrNew(slot_, "SUB");
  EXPECT_EQ(PIFobjRename(db_, WDBidtoPIFid(db_, sub, PIF_SUBROUTINE), "SUB2"), 1);
  // The store finds the same number under the new name, so the rename did not create a second
  // subroutine.
  EXPECT_EQ(WDBsubrInqByName(slot_, "SUB2"), sub);
  // Renames survive a close and reopen.
  std::string dir = (tmp_ / "db").string();
  // The close has to succeed first, since what is checked next comes from the reopened database.
  ASSERT_EQ(PIFdataBaseClose(db_), 1);
  db_ = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  EXPECT_NE(PIFobjInqByName(db_, "C[1]", 0), -1);
  // A plate and a cycle are both called CY now, and the look-up in space 1 answers with the plate.
  EXPECT_EQ(PIFobjInqByName(db_, "CY", 1), t1);
}

// Tester and device pins are renamed in their own name tables: the new name
// finds the pin, the old one nothing; another pin's name and an unknown pin
// are refused; the name survives a close and reopen.
TEST_F(PifNames, PinRenames) {
  // Ties together the name space, the id class and the store's insert function of one kind of pin,
  // so one loop body serves both kinds.
  struct Kind {
    int ns, cls;
    int (*insert)(int, WDBpinRec*);
  };
  const Kind kinds[] = {{4, PIF_ATEPIN, WDBATEpinInsert}, {5, PIF_DUTPIN, WDBDUTpinInsert}};
  std::string dir = (tmp_ / "db").string();
  PIFobjId renamed[2];
  for (int k = 0; k < 2; ++k) {
    // Adds the name space number to failure messages, as both passes run the same lines.
    SCOPED_TRACE(kinds[k].ns);
    auto make = [&](const char* n) {
      WDBpinRec* p = WDBpinNew();
      p->name = PBcopyStr(n);
      return WDBidtoPIFid(db_, kinds[k].insert(slot_, p), kinds[k].cls);
    };
    PIFobjId a = make("PA"), b = make("PB");
    ASSERT_EQ(PIFobjInqByName(db_, "PA", kinds[k].ns), a);
    EXPECT_EQ(PIFobjRename(db_, a, "PC"), 1);
    EXPECT_EQ(PIFobjInqByName(db_, "PC", kinds[k].ns), a);
    EXPECT_EQ(PIFobjInqByName(db_, "PA", kinds[k].ns), -1);
    EXPECT_EQ(PIFerrorStatus(db_, nullptr), 8);
    EXPECT_EQ(name(a), "PC");
    // A pin's own name does not count as a duplicate, so renaming it to itself succeeds.
    EXPECT_EQ(PIFobjRename(db_, a, "PC"), 1);  // its own name again
    EXPECT_EQ(PIFobjRename(db_, a, "PB"), 0);
    EXPECT_EQ(PIFerrorStatus(db_, nullptr), 7);
    EXPECT_EQ(PIFobjInqByName(db_, "PB", kinds[k].ns), b);
    EXPECT_EQ(PIFobjRename(db_, (kinds[k].cls << 24) | 4444, "PD"), 0);
    EXPECT_EQ(PIFerrorStatus(db_, nullptr), 5);
    renamed[k] = a;
  }
  ASSERT_EQ(PIFdataBaseClose(db_), 1);
  db_ = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db_, nullptr);
  // Both kinds have a pin called PC. Each look-up returns its own one, so the two tables stayed
  // separate in the saved database.
  EXPECT_EQ(PIFobjInqByName(db_, "PC", 4), renamed[0]);
  EXPECT_EQ(PIFobjInqByName(db_, "PC", 5), renamed[1]);
}

}  // namespace
