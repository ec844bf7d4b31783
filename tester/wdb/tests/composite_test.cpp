// Groupings: member operations with their status codes, recursion, flatten
// modes, parents and the object queries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/wdb/tests/scratch_dir.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// An empty list gives an empty vector, since the range is ids to ids + len.
std::vector<int> ids(const WDBidList& l) { return std::vector<int>(l.ids, l.ids + l.len); }

class Groupings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The write flag is 0, yet the slot takes every edit the tests make.
    slot = WDBopen(scratch_dir((tmp / "db").c_str()), 0, 4, 0, WDB_SIGNALS);
    ASSERT_GE(slot, 0);
  }
  void TearDown() override {
    // Closing here comes before tmp is destroyed with the fixture, so no slot is left open on a
    // removed folder.
    WDBcloseAll(0);
    PBclearError(0);
  }
  int add(const char* name, int type, int direction = 0) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = strdup(name);
    r->type = type;
    r->direction = static_cast<char>(direction);
    return WDBsignalAdd(slot, r);
  }
  int status() { return WDBerrorStatus(slot, nullptr); }
  kyp::test::TempDir tmp;
  int slot = -1;
};

TEST_F(Groupings, MemberOperationsAndTheirStatuses) {
  int a = add("A", WDB_SCALAR), b = add("B", WDB_SCALAR), c = add("C", WDB_SCALAR);
  int g = add("G", WDB_GROUP), h = add("H", WDB_GROUP);
  // Position -1 appends and a position past the end is taken as the end: {a}, then {b, a}, then
  // {b, a, c}.
  EXPECT_EQ(WDBmemberInsert(slot, g, -1, a), 1);
  EXPECT_EQ(WDBmemberInsert(slot, g, 0, b), 1);
  EXPECT_EQ(WDBmemberInsert(slot, g, 99, c), 1);
  EXPECT_EQ(WDBmemberInqCount(slot, g), 3);
  EXPECT_EQ(WDBmemberInqByPos(slot, g, 0), b);
  EXPECT_EQ(WDBmemberMove(slot, g, 0, 3), 1);  // b to the end
  EXPECT_EQ(ids(WDBsignalInqByID(slot, g)->members), (std::vector<int>{a, c, b}));
  EXPECT_EQ(WDBmemberMove(slot, g, 2, 0), 1);
  EXPECT_EQ(ids(WDBsignalInqByID(slot, g)->members), (std::vector<int>{b, a, c}));
  // Replacing position 1 turns {b, a, c} into {b, h, c}, and the delete drops c. The nested group
  // h is what the recursion checks below need.
  EXPECT_EQ(WDBmemberReplace(slot, g, 1, h), 1);
  EXPECT_EQ(WDBmemberDelete(slot, g, 2), 1);
  EXPECT_EQ(ids(WDBsignalInqByID(slot, g)->members), (std::vector<int>{b, h}));

  // The call under test runs while its argument is evaluated, so status() in the body reads the
  // code that this call left.
  auto expect = [&](int result, int want_result, int want_status) {
    EXPECT_EQ(result, want_result);
    EXPECT_EQ(status(), want_status);
  };
  expect(WDBmemberInsert(slot, WDB_ALL, -1, a), 0, 3);
  expect(WDBmemberDelete(slot, WDB_ALLINPUT, 0), 0, 3);
  // A negative group, a negative member and an id that was never handed out all end in status 5.
  expect(WDBmemberInsert(slot, -1, -1, a), 0, 5);
  expect(WDBmemberInsert(slot, g, -1, -1), 0, 5);
  expect(WDBmemberInsert(slot, g, -1, 424242), 0, 5);
  expect(WDBmemberInsert(slot, a, -1, b), 0, 6);   // a scalar holds no members
  expect(WDBmemberInsert(slot, h, -1, g), 0, 15);  // g holds h: g in h would recurse
  expect(WDBmemberInsert(slot, g, -1, g), 0, 15);
  expect(WDBmemberInqByPos(slot, g, 5), -1, 14);
  // For a delete, -1 does not mean the end as it does for an insert; it is out of range.
  expect(WDBmemberDelete(slot, g, -1), 0, 14);
  expect(WDBmemberInsert(slot, 0x06000001, -1, a), 0, 6);  // a scan register takes no inserts
  expect(WDBmemberInsert(slot, 0x07000001, -1, 0x05000001), 0, 5);  // no such scan group
  // Slots run from 0 to 15, so 16 is refused. The status is not checked because status() reads the
  // fixture's own slot.
  EXPECT_EQ(WDBmemberInsert(16, g, -1, a), 0);
  // None of the refused calls may have changed g.
  EXPECT_EQ(ids(WDBsignalInqByID(slot, g)->members), (std::vector<int>{b, h}));
}

TEST_F(Groupings, FlattenParentsAndObjects) {
  int a = add("A", WDB_SCALAR), b = add("B", WDB_SCALAR);
  WDBsignalRec* mux = WDBsignalNew();
  mux->name = strdup("M");
  mux->type = WDB_MUX;
  mux->direction = 0;
  // The order of the sources matters: a is index 0 and b is index 1 for the flatten cases and the
  // parent query.
  WDBidInsert(&mux->sources, a);
  WDBidInsert(&mux->sources, b);
  int m = WDBsignalAdd(slot, mux);
  WDBsignalRec* bus = WDBsignalNew();
  bus->name = strdup("D");
  bus->type = WDB_BUS;
  // The range 1 to 0 spans two bits, and adding the bus creates a member for each. The record
  // stays reachable through this pointer, so the cases below read the member ids from it.
  bus->first = 1;
  bus->last = 0;
  int d = WDBsignalAdd(slot, bus);
  WDBidList list = NULL_LIST;
  for (int id : {m, d, 777}) WDBidInsert(&list, id);
  struct Case { int mode, index; std::vector<int> want; };
  // Mode 0 puts all sources in place of the mux, mode 1 keeps the mux itself and mode 2 takes the
  // one source at the index. Index 5 is past both sources, so the mux yields nothing. The bus is
  // expanded in each mode, and the unknown id 777 is dropped.
  for (const Case& c : std::vector<Case>{{0, 0, {a, b, bus->members.ids[0], bus->members.ids[1]}},
                                         {1, 0, {m, bus->members.ids[0], bus->members.ids[1]}},
                                         {2, 1, {b, bus->members.ids[0], bus->members.ids[1]}},
                                         {2, 5, {bus->members.ids[0], bus->members.ids[1]}}}) {
    WDBidList* f = WDBsignalListFlatten(slot, &list, c.mode, c.index);
    EXPECT_EQ(ids(*f), c.want) << c.mode << " " << c.index;
    // The caller owns the result and must release both the list's contents and the list object.
    WDBidListFree(f);
    delete f;
  }
  // b is not in the list itself; it is found through the sources of m.
  EXPECT_EQ(WDBsignalListContains(slot, &list, b), 1);
  WDBidListFree(&list);
  int pos = -1;
  EXPECT_EQ(WDBsignalInqBusParent(slot, bus->members.ids[1], &pos), bus);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(WDBsignalInqMuxParent(slot, b, &pos), mux);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(WDBsignalInqMuxParent(slot, d, &pos), nullptr);

  EXPECT_EQ(WDBobjectInqClass(slot, m), 12);
  EXPECT_EQ(WDBobjectInqClass(slot, d), 1);
  EXPECT_EQ(WDBobjectInqClass(slot, WDB_ALLSCAN), 7);
  EXPECT_EQ(WDBobjectInqClass(slot, 5555), -1);
  EXPECT_EQ(WDBerrorStatus(slot, nullptr), 5);
  EXPECT_EQ(WDBobjectInqByName(slot, "ALLSCAN", 0), WDB_ALLSCAN);
  EXPECT_EQ(WDBobjectInqByName(slot, "", 0), -1);
  EXPECT_EQ(WDBerrorStatus(slot, nullptr), 9);
  // The mux already holds the name M, so the rename fails and a keeps its name.
  EXPECT_EQ(WDBobjectRename(slot, a, "M"), 0);
  EXPECT_EQ(WDBerrorStatus(slot, nullptr), 7);
  EXPECT_EQ(WDBobjectRename(slot, a, "A2"), 1);
  char* name = WDBobjectName(slot, a);
  EXPECT_STREQ(name, "A2");
  std::free(name);
  EXPECT_EQ(WDBsignalInqByName(slot, "A"), nullptr);
}

}  // namespace
