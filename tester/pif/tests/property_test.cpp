// Property lists (count, types and texts by position, deletion by type and
// text, the list of each kind of object, old lists kept or deleted) and
// ranges (bus members created and deleted to match, order of the bounds).
#include "tester/pif/pi_property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_member.h"
#include "tester/pif/pi_names.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_scan.h"
#include "tester/pif/pi_signal.h"
#include "tester/pif/pi_timeplate.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// Every test gets its own store in a fresh temporary directory. TearDown runs before the members
// are destroyed, so the handle is closed while tmp_ still exists.
class PifProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the open so that it is in place when the store is created; the last argument 1
    // replaces a value left by an earlier test.
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    // A fatal failure in SetUp keeps the test body from running with a null handle.
    ASSERT_NE(db_, nullptr);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  int status() { return PIFerrorStatus(db_, nullptr); }
  std::vector<std::string> names(PIFobjId o) {
    std::vector<std::string> out;
    for (int i = 0; i < PIFmemberInqCount(db_, o, 0); ++i) {
      // The caller owns the returned name, so it is copied into the vector and then freed; a null
      // name shows up as "?" instead of crashing the string constructor.
      char* n = PIFobjName(db_, PIFmemberInqByPos(db_, o, i, 0));
      out.push_back(n ? n : "?");
      std::free(n);
    }
    return out;
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
};

TEST_F(PifProperties, ListsAndTheirObjects) {
  PIFobjId l = PIFpropertyListCreate(db_);
  ASSERT_NE(l, -1);
  EXPECT_EQ(PIFobjInqClass(db_, l), PIF_PROPLIST);
  EXPECT_EQ(PIFpropertyListAdd(db_, l, "x", 1), 1);
  EXPECT_EQ(PIFpropertyListAdd(db_, l, "y", 1), 1);
  // The text "x" now stands under types 1 and 2, which lets the deletion below show that both type
  // and text must match.
  EXPECT_EQ(PIFpropertyListAdd(db_, l, "x", 2), 1);
  EXPECT_EQ(PIFpropertyListAdd(db_, l, nullptr, 2), 0);
  EXPECT_EQ(status(), 10);
  EXPECT_EQ(PIFpropertyListAdd(db_, PIF_ALL, "x", 2), 0);
  EXPECT_EQ(status(), 6);
  EXPECT_EQ(PIFpropertyListInqCount(db_, l), 3);
  // With three entries the valid positions are 0 to 2, so 3 is the first one past the end and
  // gives type 0 and a null text.
  EXPECT_EQ(PIFpropertyListInqType(db_, l, 3), 0);
  EXPECT_EQ(PIFpropertyListInqValue(db_, l, 3), nullptr);
  EXPECT_EQ(PIFpropertyListDelete(db_, l, "x", 1), 1);
  ASSERT_EQ(PIFpropertyListInqCount(db_, l), 2);
  std::vector<std::string> left;
  for (int i = 0; i < 2; ++i) {
    std::string type = std::to_string(PIFpropertyListInqType(db_, l, i));
    left.push_back(type + PIFpropertyListInqValue(db_, l, i));  // valid until the next property call
  }
  // Sorting keeps the check independent of the order in which the deletion leaves the remaining
  // entries.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"1y", "2x"}));

  PIFobjId a = PIFsignalCreate(db_, "A", 0);
  PIFobjId tp = PIFtimePlateCreate(db_, "tp", TIME{0, 1000});
  PIFobjId st = PIFscanStateCreate(db_, "S");
  WDBkey k = zeroKey;
  k.type = 5;
  PIFobjId row = PIFpatternRowCreate(db_, -1, &k, 0, -1);
  for (PIFobjId o : {a, tp, st, row}) {
    // Seeding a nonzero status proves that the query resets it: -1 with status 0 means "no list
    // yet", while -1 with 5 or 6 further down is an error.
    pifStatus(db_, 9);
    EXPECT_EQ(PIFobjInqPropertyList(db_, o), -1) << o;
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(PIFobjSetPropertyList(db_, o, l), 1) << o;
    EXPECT_EQ(PIFobjInqPropertyList(db_, o), l) << o;
  }
  EXPECT_EQ(PIFobjSetPropertyList(db_, a, -1), 0);
  EXPECT_EQ(status(), 6);
  // A subroutine id is refused for its class (6), whereas the next id fails because no such object
  // exists (5).
  EXPECT_EQ(PIFobjInqPropertyList(db_, WDBidtoPIFid(db_, 3, PIF_SUBROUTINE)), -1);
  EXPECT_EQ(status(), 6);
  EXPECT_EQ(PIFobjInqPropertyList(db_, (0 << 24) | 4444), -1);
  EXPECT_EQ(status(), 5);
  // A second list on the signal leaves the first in the store.
  PIFobjId l2 = PIFpropertyListCreate(db_);
  EXPECT_EQ(PIFobjSetPropertyList(db_, a, l2), 1);
  EXPECT_EQ(PIFpropertyListInqCount(db_, l), 2);
  // Lists survive a close and reopen.
  std::string dir = (tmp_ / "db").string();
  ASSERT_EQ(PIFdataBaseClose(db_), 1);
  // Storing the new handle in db_ lets TearDown close the reopened store. The ids taken before the
  // close are used again unchanged.
  db_ = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db_, nullptr);
  EXPECT_EQ(PIFobjInqPropertyList(db_, a), l2);
  EXPECT_EQ(PIFobjInqPropertyList(db_, row), l);
  EXPECT_EQ(PIFpropertyListInqCount(db_, l), 2);
}

TEST_F(PifProperties, BusRanges) {
  WDBsignalRec* r = WDBsignalNew();
  r->name = PBcopyStr("B");
  r->type = WDB_BUS;
  r->direction = 0;
  r->first = 0;
  r->last = 3;
  PIFobjId b = WDBidtoPIFid(db_, WDBsignalAdd(WDBtoWDBid(db_), r), PIF_BUS);
  ASSERT_NE(b, -1);
  // Members run from the highest bit down although first is 0 and last is 3.
  EXPECT_EQ(names(b), (std::vector<std::string>{"B[3]", "B[2]", "B[1]", "B[0]"}));
  EXPECT_EQ(PIFobjSetRange(db_, b, 3, 0), 1);  // same span: nothing changes
  int x = 0, y = 0;
  ASSERT_EQ(PIFobjInqRange(db_, b, &x, &y), 1);
  // The call passed 3, 0 but the stored bounds stay 0, 3, because a reversed pair covering the
  // same bits is not written.
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 3);
  EXPECT_EQ(PIFobjSetRange(db_, b, 0, 7), 1);
  EXPECT_EQ(PIFmemberInqCount(db_, b, 0), 8);
  EXPECT_NE(PIFobjInqByName(db_, "B[7]", 0), -1);
  // Shrinking from 0..7 to 3..2 drops bits 0, 1 and 4 to 7. They are deleted as objects too, so
  // looking up their names fails afterwards.
  EXPECT_EQ(PIFobjSetRange(db_, b, 3, 2), 1);
  EXPECT_EQ(names(b), (std::vector<std::string>{"B[3]", "B[2]"}));
  EXPECT_EQ(PIFobjInqByName(db_, "B[0]", 0), -1);
  EXPECT_EQ(PIFobjInqByName(db_, "B[5]", 0), -1);
  ASSERT_EQ(PIFobjInqRange(db_, b, &x, &y), 1);
  // Here the span did change, so the bounds are kept in the order given, 3 before 2.
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(PIFobjInqRange(db_, b, nullptr, &y), 0);
  EXPECT_EQ(status(), 10);
  EXPECT_EQ(PIFobjSetRange(db_, PIF_ALL, 0, 1), 0);
  EXPECT_EQ(status(), 6);
  // Registers follow the same rule as buses: going from 0..1 to 0..3 adds two cells.
  PIFobjId reg = PIFscanRegisterCreate(db_, "R", 0, 1, 0);
  EXPECT_EQ(PIFobjSetRange(db_, reg, 0, 3), 1);
  EXPECT_EQ(PIFmemberInqCount(db_, reg, 0), 4);
}

}  // namespace
