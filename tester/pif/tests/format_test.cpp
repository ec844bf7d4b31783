// Pattern row formats: refusals with their statuses, sides and bidirectional
// columns, nested groups, the format cache, inverted rendering and widths.
#include "tester/pif/pi_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_member.h"
#include "tester/pif/pi_signal.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

class PifFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4);
    ASSERT_NE(db_, nullptr);
    a_ = PIFsignalCreate(db_, "A", 0);
    b_ = PIFsignalCreate(db_, "B", 1);
    c_ = PIFsignalCreate(db_, "C", 2);
    ASSERT_TRUE(a_ != -1 && b_ != -1 && c_ != -1);
    for (int i = 0; i < 2; ++i) ASSERT_NE(row(5, i), -1);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  int status() { return PIFerrorStatus(db_, nullptr); }
  PIFobjId row(int type, int at) {
    WDBkey k = zeroKey;
    k.type = static_cast<uint8_t>(type);
    k.rows = at;
    return PIFpatternRowCreate(db_, -1, &k, 0, -1);
  }
  PIFobjId group(const char* name) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr(name);
    r->type = WDB_GROUP;
    return WDBidtoPIFid(db_, WDBsignalCreate(WDBtoWDBid(db_), r), PIF_GROUP);
  }
  static WDBkey key(int at) {
    WDBkey k = zeroKey;
    k.rows = at;
    return k;
  }
  int put(std::vector<PIFobjId> sigs, int at, const char* v, int side, PIFfmtCache* cache = nullptr) {
    WDBkey k = key(at);
    return PIFpatternRowFmtPut(db_, sigs.empty() ? nullptr : sigs.data(), static_cast<int>(sigs.size()), -1, &k, 0, -1,
                               v, 0, -1, side, nullptr, cache);
  }
  std::string get(std::vector<PIFobjId> sigs, int at, int side, int radix = 0, int invert = 0) {
    WDBkey k = key(at);
    char* t = PIFpatternRowFmtGet(db_, sigs.data(), static_cast<int>(sigs.size()), -1, &k, 0, -1, radix, -1, side,
                                  nullptr, invert, nullptr);
    std::string out = t ? t : "<null>";
    std::free(t);
    return out;
  }
  int state(PIFobjId sig, int at, int side) {
    WDBkey k = key(at);
    return PIFpatternRowInqState(db_, -1, &k, 0, -1, sig, side);
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
  PIFobjId a_ = -1, b_ = -1, c_ = -1;
};

TEST_F(PifFormat, RefusalsAndStatuses) {
  PIFobjId sigs[] = {a_};
  WDBkey k = key(0);
  struct Case {
    PIFobjId row, sub, sym;
    const PIFobjId* sigs;
    int radix, at, status;
  } cases[] = {
      {a_, -1, -1, sigs, 0, 0, 6},           // row id of another class
      {-1, a_, -1, sigs, 0, 0, 6},           // subroutine of another class
      {-1, -1, a_, sigs, 4, 0, 6},           // symbol group that is a signal
      {-1, -1, -1, nullptr, 0, 0, 10},       // neither list nor cache
      {-1, -1, -1, sigs, 9, 0, 14},          // no such radix
      {-1, -1, -1, sigs, 0, 7, 5},           // no row 7
      {-1, -1, PIF_ALL + 50, sigs, 4, 0, 5},  // unknown group
  };
  for (const Case& c : cases) {
    k = key(c.at);
    EXPECT_EQ(PIFpatternRowFmtPut(db_, c.sigs, 1, c.row, &k, 0, c.sub, "0", c.radix, c.sym, 0, nullptr, nullptr), 0);
    EXPECT_EQ(status(), c.status) << c.status;
    k = key(c.at);
    EXPECT_EQ(PIFpatternRowFmtGet(db_, c.sigs, 1, c.row, &k, 0, c.sub, c.radix, c.sym, 0, nullptr, 0, nullptr),
              nullptr);
    EXPECT_EQ(status(), c.status) << c.status;
  }
  // No key: the row cannot be addressed; a null value is refused too.
  EXPECT_EQ(PIFpatternRowFmtPut(db_, sigs, 1, -1, nullptr, 0, -1, "0", 0, -1, 0, nullptr, nullptr), 0);
  EXPECT_EQ(status(), 10);
  k = key(0);
  EXPECT_EQ(PIFpatternRowFmtPut(db_, sigs, 1, -1, &k, 0, -1, nullptr, 0, -1, 0, nullptr, nullptr), 0);
  EXPECT_EQ(status(), 10);
  // A text that does not fit the columns is the store's refusal.
  EXPECT_EQ(put({a_}, 0, "011", 0), 0);
  EXPECT_EQ(status(), 21);
  // A loop row holds its name where states would go.
  ASSERT_NE(row(2, 2), -1);
  EXPECT_EQ(put({a_}, 2, "1", 0), 0);
  EXPECT_EQ(status(), 17);
  // Width and radix rendering refuse the same symbol groups.
  EXPECT_EQ(PIFpatternRowFmtWidth(db_, 8, 4, a_, 0), 0);
  EXPECT_EQ(status(), 6);
  EXPECT_EQ(PIFpatternRowFmtRadix(db_, nullptr, 0, 4, PIF_ALL + 50, 0, nullptr), nullptr);
  EXPECT_EQ(status(), 5);
}

TEST_F(PifFormat, SidesGroupsAndInvert) {
  // B is output only: skipped on side 0; C is bidirectional: kept on both.
  ASSERT_EQ(put({a_, b_, c_}, 0, "01", 0), 1);
  EXPECT_EQ(state(a_, 0, 0), 1);
  EXPECT_EQ(state(c_, 0, 0), 2);
  EXPECT_EQ(get({a_, b_, c_}, 0, 0), "01");
  EXPECT_EQ(get({a_, b_, c_}, 0, 0, 0, 1), "10");
  EXPECT_EQ(get({a_, b_, c_}, 0, 1), "--");  // B and C on the output side
  ASSERT_EQ(put({b_, c_}, 0, "1Z", 1), 1);
  EXPECT_EQ(state(b_, 0, 1), 2);
  EXPECT_EQ(state(c_, 0, 0), 2);  // the input side is untouched
  // A group holding A and a group holding C expands at the member's place.
  PIFobjId g = group("G"), h = group("H");
  ASSERT_EQ(PIFmemberInsert(db_, h, 0, c_, 0), 1);
  ASSERT_EQ(PIFmemberInsert(db_, g, 0, h, 0), 1);
  ASSERT_EQ(PIFmemberInsert(db_, g, 1, a_, 0), 1);
  EXPECT_EQ(get({g}, 0, 0), "10");
  EXPECT_EQ(get({g, b_}, 0, 1), "Z1");
  // Hexadecimal over four columns: A C A C on row 1.
  ASSERT_EQ(put({a_, c_, a_, c_}, 1, "1010", 0), 1);
  EXPECT_EQ(get({a_, c_}, 1, 0, 3), "2");
}

TEST_F(PifFormat, CacheServesLaterCallsOnItsSide) {
  PIFfmtCache* cache = PIFnewFmtCache(db_);
  ASSERT_EQ(put({a_, b_, c_}, 0, "10", 0, cache), 1);
  // No list: the cache's columns on the cache's side, whatever side is passed.
  ASSERT_EQ(put({}, 1, "01", 1, cache), 1);
  EXPECT_EQ(state(a_, 1, 0), 1);
  EXPECT_EQ(state(c_, 1, 0), 2);
  EXPECT_EQ(state(b_, 1, 1), 0);
  WDBkey k = key(1);
  char* t = PIFpatternRowFmtGet(db_, nullptr, 0, -1, &k, 0, -1, 0, -1, 1, nullptr, 0, cache);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "01");
  std::free(t);
  EXPECT_EQ(PIFdeleteFmtCache(db_, cache), 1);
  EXPECT_EQ(PIFdeleteFmtCache(db_, nullptr), 1);
}

TEST_F(PifFormat, WidthsAndRadixRendering) {
  struct {
    int count, radix, width;
  } cases[] = {{8, 0, 8}, {8, 1, 3}, {8, 2, 3}, {8, 3, 2}, {32, 2, 10}, {0, 0, 0}};
  for (auto c : cases) EXPECT_EQ(PIFpatternRowFmtWidth(db_, c.count, c.radix, -1, 0), c.width) << c.radix;
  EXPECT_EQ(PIFpatternRowFmtWidth(db_, -1, 0, -1, 0), 0);
  EXPECT_EQ(status(), 14);
  const unsigned char states[] = {2, 1, 2, 2};  // 1011
  char* t = PIFpatternRowFmtRadix(db_, states, 4, 3, -1, 0, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "B");
  std::free(t);
}

}  // namespace
