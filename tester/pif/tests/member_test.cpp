// Member lists: implicit groups refused but movable, recursion refused,
// list types of pins, positions past the end, moves, mux buses spreading a
// bus over indexed muxes, a signal leaving and rejoining "ALL" through a
// mux, containment.
#include "tester/pif/pi_member.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_names.h"
#include "tester/pif/pi_signal.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

// Edits member lists of groups, signals, muxes and mux buses and reads them back by position,
// count and name. The last argument of the member calls picks the list: 0 for signals and nested
// objects, 2 for DUT pins, 4 for the muxes of a mux bus. Refusals are checked as a return value
// followed by the recorded status, so the status has to be read before the next call. Several
// checks look at the implicit groups, whose content changes as a side effect of edits made
// elsewhere. The slot number gives the helpers direct access to the store and is valid only after
// the open.
class PifMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
    slot_ = WDBtoWDBid(db_);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  PIFobjId group(const char* name) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr(name);
    r->type = WDB_GROUP;
    return WDBidtoPIFid(db_, WDBsignalCreate(slot_, r), PIF_GROUP);
  }
  // WDBsignalAdd also makes the indexed bits, so a bus "B" brings B[2] and its neighbours, which
  // the mux bus test relies on.
  PIFobjId bus(const char* n, int first, int last) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr(n);
    r->type = WDB_BUS;
    r->direction = 0;
    r->first = static_cast<short>(first);
    r->last = static_cast<short>(last);
    return WDBidtoPIFid(db_, WDBsignalAdd(slot_, r), PIF_BUS);
  }
  // The count is asked again on every pass. A refused count of -1 ends the loop at once, so an
  // invalid list type shows up as an empty list.
  std::vector<PIFobjId> members(PIFobjId o, int type) {
    std::vector<PIFobjId> out;
    for (int i = 0; i < PIFmemberInqCount(db_, o, type); ++i) out.push_back(PIFmemberInqByPos(db_, o, i, type));
    return out;
  }
  // Each name is a heap string that the caller frees. A missing one becomes "?", which keeps the
  // list as long as the member list.
  std::vector<std::string> names(PIFobjId o, int type) {
    std::vector<std::string> out;
    for (PIFobjId m : members(o, type)) {
      char* n = PIFobjName(db_, m);
      out.push_back(n ? n : "?");
      std::free(n);
    }
    return out;
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
  int slot_ = -1;
};

TEST_F(PifMembers, GroupsImplicitGroupsAndMoves) {
  // The declarators are evaluated from left to right, so the signals enter the implicit group as
  // a, b, c. The move below depends on that order.
  PIFobjId a = PIFsignalCreate(db_, "a", 0), b = PIFsignalCreate(db_, "b", 0), c = PIFsignalCreate(db_, "c", 0);
  EXPECT_EQ(PIFmemberInsert(db_, PIF_ALL, 0, a, 0), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 3);
  // Reordering an implicit group is allowed although inserting into it is not. Target -1 means the
  // end: a, b, c becomes b, c, a.
  EXPECT_EQ(PIFmemberMove(db_, PIF_ALL, 0, -1, 0), 1);
  EXPECT_EQ(members(PIF_ALL, 0), (std::vector<PIFobjId>{b, c, a}));
  PIFobjId g = group("G"), h = group("H");
  for (PIFobjId s : {a, b, c}) ASSERT_EQ(PIFmemberInsert(db_, g, 5, s, 0), 1);  // past the end: appended
  // The target counts in the list as it was before the move: position 2 held c, so a lands just
  // before c and b, a, c results, not b, c, a.
  EXPECT_EQ(PIFmemberMove(db_, g, 0, 2, 0), 1);
  EXPECT_EQ(members(g, 0), (std::vector<PIFobjId>{b, a, c}));
  EXPECT_EQ(PIFmemberMove(db_, g, 0, -1, 0), 1);
  EXPECT_EQ(members(g, 0), (std::vector<PIFobjId>{a, c, b}));
  // Three members occupy positions 0 to 2, so 3 is no valid source.
  EXPECT_EQ(PIFmemberMove(db_, g, 3, 0, 0), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 14);
  EXPECT_EQ(PIFmemberInsert(db_, g, 0, g, 0), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 15);
  ASSERT_EQ(PIFmemberInsert(db_, h, 0, g, 0), 1);
  EXPECT_EQ(PIFmemberInsert(db_, g, 0, h, 0), 0);  // g is inside h
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 15);
  // With 1 as the last argument the search goes down into nested groups and finds a through g;
  // with 0 only direct members count.
  EXPECT_EQ(PIFobjContains(db_, h, a, 1), 1);
  EXPECT_EQ(PIFobjContains(db_, h, a, 0), 0);
  EXPECT_EQ(PIFmemberInqByPos(db_, h, 0, 0), g);
  EXPECT_EQ(PIFmemberInqPos(db_, g, c, 0), 1);
  // A position exists only for direct members. c is in h through g alone, so the answer is -1.
  EXPECT_EQ(PIFmemberInqPos(db_, h, c, 0), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 5);
  EXPECT_EQ(PIFmemberInqByPos(db_, g, 7, 0), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 14);
  // The same member may stand in a list twice: a, c, b becomes b, c, b. Deleting position 0
  // afterwards removes one of the two entries.
  EXPECT_EQ(PIFmemberReplace(db_, g, 0, b, 0), 1);
  EXPECT_EQ(members(g, 0), (std::vector<PIFobjId>{b, c, b}));
  EXPECT_EQ(PIFmemberDelete(db_, g, 0, 0), 1);
  EXPECT_EQ(PIFmemberDelete(db_, g, 5, 0), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 14);
  EXPECT_EQ(PIFmemberDelete(db_, PIF_ALL, 0, 0), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 3);
  // The id carries its class in the top byte, here 3. No time plate was created in this test, so
  // 13 shows that the class is judged before the object is looked up.
  EXPECT_EQ(PIFmemberInsert(db_, g, 0, (3 << 24) | 1, 0), 0);  // a time plate in a group
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 13);
  EXPECT_EQ(PIFmemberInsert(db_, (3 << 24) | 1, 0, a, 0), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 6);
  // A group has no list of type 1, which gives -1, distinct from the 0 of an empty list.
  EXPECT_EQ(PIFmemberInqCount(db_, g, 1), -1);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 32);
}

TEST_F(PifMembers, PinsOfSignals) {
  PIFobjId s = PIFsignalCreate(db_, "s", 0);
  WDBpinRec* p = WDBpinNew();
  p->name = PBcopyStr("dp");
  int pid = WDBDUTpinInsert(slot_, p);
  ASSERT_GE(pid, 0);
  PIFobjId dut = WDBidtoPIFid(db_, pid, PIF_DUTPIN);
  // The pin exists, but list 1 does not take a DUT pin; list 2 in the next insertion does.
  EXPECT_EQ(PIFmemberInsert(db_, s, 0, dut, 1), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 32);
  EXPECT_EQ(PIFmemberInsert(db_, s, 0, dut, 2), 1);
  EXPECT_EQ(PIFmemberInqByPos(db_, s, 0, 2), dut);
  EXPECT_EQ(PIFobjInqClass(db_, PIFmemberInqByPos(db_, s, 0, 2)), PIF_DUTPIN);
  // No list type is passed here, so containment has to look through the pin lists as well.
  EXPECT_EQ(PIFobjContains(db_, s, dut, 0), 1);
}

TEST_F(PifMembers, MuxesAndMuxBuses) {
  PIFobjId s = PIFsignalCreate(db_, "s", 1);
  PIFobjId m = PIFmuxCreate(db_, "mx", 1, 0);
  ASSERT_EQ(PIFmemberInsert(db_, m, 0, s, 0), 1);
  // Entering a mux takes the output signal out of both implicit groups that held it; the deletion
  // below puts it back into both.
  EXPECT_EQ(PIFobjContains(db_, PIF_ALL, s, 0), 0);
  EXPECT_EQ(PIFobjContains(db_, PIF_ALLOUTPUT, s, 0), 0);
  ASSERT_EQ(PIFmemberDelete(db_, m, 0, 0), 1);
  EXPECT_EQ(PIFobjContains(db_, PIF_ALL, s, 0), 1);
  EXPECT_EQ(PIFobjContains(db_, PIF_ALLOUTPUT, s, 0), 1);

  PIFobjId b = bus("B", 3, 0);
  PIFobjId mb = PIFmuxBusCreate(db_, "M", 0, 0);
  ASSERT_EQ(PIFmemberInsert(db_, mb, 0, b, 0), 1) << PIFerrorStatus(db_, nullptr);
  // One mux is made per bus bit, listed from the bus's last index to its first: 3 to 0 gives M[0]
  // up to M[3]. The bus 0 to 3 further down gives N[3] down to N[0].
  EXPECT_EQ(names(mb, 4), (std::vector<std::string>{"M[0]", "M[1]", "M[2]", "M[3]"}));
  EXPECT_EQ(PIFobjContains(db_, PIF_ALL, b, 0), 0);
  PIFobjId m2 = PIFobjInqByName(db_, "M[2]", 0);
  // Bits and muxes are paired by index and not by place in the list, so M[2] holds B[2].
  EXPECT_EQ(names(m2, 0), (std::vector<std::string>{"B[2]"}));
  EXPECT_EQ(PIFobjContains(db_, PIF_ALLMUX, m2, 0), 0);
  PIFobjId b2 = bus("C", 0, 3);
  PIFobjId mc = PIFmuxBusCreate(db_, "N", 0, 0);
  ASSERT_EQ(PIFmemberInsert(db_, mc, 0, b2, 0), 1);
  EXPECT_EQ(names(mc, 4), (std::vector<std::string>{"N[3]", "N[2]", "N[1]", "N[0]"}));
  // A bus of another direction is refused.
  WDBsignalInqByID(slot_, PIFidtoWDBid(db_, b2))->direction = 1;
  // The new mux bus has direction 0 while the bus now has direction 1.
  PIFobjId mo = PIFmuxBusCreate(db_, "O", 0, 0);
  EXPECT_EQ(PIFmemberInsert(db_, mo, 0, b2, 0), 0);
  EXPECT_EQ(PIFerrorStatus(db_, nullptr), 16);
  // Deleting the bus from the mux bus empties the indexed muxes and brings it back.
  ASSERT_EQ(PIFmemberDelete(db_, mb, 0, 0), 1);
  // A count of 0 and not -1 shows that M[2] still exists and has only lost its bit.
  EXPECT_EQ(PIFmemberInqCount(db_, m2, 0), 0);
  EXPECT_EQ(PIFobjContains(db_, PIF_ALL, b, 0), 1);
  // A mux put into a mux bus's mux list leaves "ALL" and comes back when removed.
  PIFobjId x = PIFmuxCreate(db_, "X", 0, 0);
  ASSERT_EQ(PIFmemberInsert(db_, mb, -1, x, 4), 1);
  EXPECT_EQ(PIFobjContains(db_, PIF_ALL, x, 0), 0);
  EXPECT_EQ(PIFobjContains(db_, PIF_ALLINPUT, x, 0), 0);
  // The position is asked for, since it depends on the muxes already in the list.
  ASSERT_EQ(PIFmemberDelete(db_, mb, PIFmemberInqPos(db_, mb, x, 4), 4), 1);
  EXPECT_EQ(PIFobjContains(db_, PIF_ALL, x, 0), 1);
  EXPECT_EQ(PIFobjContains(db_, PIF_ALLINPUT, x, 0), 1);
}

}  // namespace
