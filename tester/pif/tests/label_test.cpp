// Labels and bursts: statuses and refusals, identifier rules, one name set
// compared without case, burst ends kept up to date, removal, and the table
// across a reopen.
#include "tester/pif/pi_label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tester/pif/pi_database.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_subroutine.h"
#include "tester/wdb/label.h"
#include "tests/support/kyp_test.h"

namespace {

class PifLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QRBDIR", tmp_.path().c_str(), 1);
    open(1);
    for (int i = 0; i < 20; ++i) ASSERT_NE(add(i, -1), -1);
    sub_ = PIFsubroutineCreate(db_, "S");
    ASSERT_NE(sub_, -1);
    for (int i = 0; i < 2; ++i) ASSERT_NE(add(i, sub_), -1);
  }
  void TearDown() override { PIFdataBaseClose(db_); }
  void open(int mode) {
    db_ = PIFdataBaseOpen((tmp_ / "db").string().c_str(), mode, 16, 4);
    ASSERT_NE(db_, nullptr);
  }
  int status() { return PIFerrorStatus(db_, nullptr); }
  PIFobjId add(int at, PIFobjId sub) {
    WDBkey k = key(at);
    k.type = 5;
    return PIFpatternRowCreate(db_, sub, &k, 0, -1);
  }
  static WDBkey key(int at) {
    WDBkey k = zeroKey;
    k.rows = at;
    return k;
  }
  int label(const char* name, int at, PIFobjId sub = -1) {
    WDBkey k = key(at);
    return PIFlabelInsert(db_, name, -1, &k, 0, sub);
  }
  int burst(const char* name, int at) {
    WDBkey k = key(at);
    return PIFburstInsert(db_, name, -1, &k, 0);
  }
  std::string name(int at, bool isBurst, PIFobjId sub = -1) {
    WDBkey k = key(at);
    char* n = isBurst ? PIFburstInqName(db_, -1, &k, 0) : PIFlabelInqName(db_, -1, &k, 0, sub);
    std::string out = n ? n : "<none>";
    std::free(n);
    return out;
  }
  // Row number of the end entry of a burst, -1 when it has none.
  int end_of(const char* burstName) {
    int slot = WDBtoWDBid(db_);
    return WDBlabelInqByName(slot, burstName, 2) == 1 ? WDBlabelInq(slot)->rowNumber : -1;
  }
  kyp::test::TempDir tmp_;
  PIFdbHandle db_ = nullptr;
  PIFobjId sub_ = -1;
};

TEST_F(PifLabels, InsertionRulesAndStatuses) {
  PIFerrorStatus(db_, nullptr);
  EXPECT_EQ(label(nullptr, 3), 0);
  EXPECT_EQ(status(), 9);
  EXPECT_EQ(PIFburstInsert(db_, nullptr, -1, nullptr, 0), 0);
  EXPECT_EQ(status(), 9);
  EXPECT_EQ(PIFlabelInsert(db_, "L", -1, nullptr, 0, -1), 0);
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(label("L", 40), 0);
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(PIFlabelInsert(db_, "L", (4 << 24) | 0x7fff, nullptr, 0, -1), 0);  // no such row id
  EXPECT_EQ(status(), 5);
  EXPECT_EQ(PIFlabelInsert(db_, "L", sub_, nullptr, 0, -1), 0);  // a subroutine as row
  EXPECT_EQ(status(), 6);
  // Inquiries with no row find nothing and record nothing.
  pifStatus(db_, 0);
  EXPECT_EQ(PIFlabelExists(db_, -1, nullptr, 0, -1), 0);
  EXPECT_EQ(PIFburstInqName(db_, -1, nullptr, 0), nullptr);
  EXPECT_EQ(status(), 0);

  struct {
    const char* name;
    int at;
    PIFobjId sub;
    int want;
  } cases[] = {
      {"L0", 0, -1, 0},        // row 0 of the main pattern
      {"S0", 0, sub_, 1},      // row 0 of a subroutine
      {"9lives", 1, -1, 0},    // digit first
      {"a-b", 1, -1, 0},       // minus sign
      {"_x9", 1, -1, 1},       // underscore, letter, digit
      {"second", 1, -1, 0},    // row 1 has a label already
      {"_X9", 2, -1, 0},       // the same name in another case
      {"s0", 3, -1, 0},        // a name of a subroutine's label
  };
  for (const auto& c : cases) EXPECT_EQ(label(c.name, c.at, c.sub), c.want) << c.name;
  EXPECT_EQ(name(1, false), "_x9");
  EXPECT_EQ(name(0, false, sub_), "S0");
  // Bursts: names are not checked for identifiers but share the name set.
  EXPECT_EQ(burst("4th", 4), 1);
  EXPECT_EQ(burst("X", 1), 0);     // row 1 carries a label
  EXPECT_EQ(burst("_X9", 6), 0);   // a label's name
  EXPECT_EQ(label("4TH", 7), 0);   // a burst begun on another row, any case
  EXPECT_EQ(label("next", 4), 0);  // row 4 carries a burst begin
  // Row 19 is only the last row of burst 4th (its end entry): a label fits.
  EXPECT_EQ(end_of("4th"), 19);
  EXPECT_EQ(label("last", 19), 1);
}

TEST_F(PifLabels, BurstEndsFollowInsertionsAndRemoval) {
  ASSERT_EQ(burst("B10", 10), 1);
  EXPECT_EQ(end_of("B10"), 19);
  ASSERT_EQ(burst("B4", 4), 1);
  EXPECT_EQ(end_of("B4"), 9);
  EXPECT_EQ(end_of("B10"), 19);
  EXPECT_EQ(name(4, true), "B4");
  EXPECT_EQ(PIFburstExists(db_, -1, nullptr, 0), 0);
  WDBkey k = key(10);
  PIFobjId r10 = PIFpatternRowInq(db_, &k, 0, -1);
  ASSERT_NE(r10, -1);
  EXPECT_EQ(PIFburstExists(db_, r10, nullptr, 0), 1);  // by row id
  EXPECT_EQ(PIFburstRemove(db_, r10, nullptr, 0), 1);
  EXPECT_EQ(PIFburstExists(db_, r10, nullptr, 0), 0);
  EXPECT_EQ(end_of("B10"), -1);
  EXPECT_EQ(PIFburstRemove(db_, r10, nullptr, 0), 0);
  // The name is free again.
  EXPECT_EQ(label("B10", 12), 1);
}

TEST_F(PifLabels, RenameMicroCodeAndReopen) {
  ASSERT_EQ(label("L5", 5), 1);
  ASSERT_EQ(label("L6", 6), 1);
  ASSERT_EQ(burst("Bu", 8), 1);
  WDBkey k = key(5);
  EXPECT_EQ(PIFlabelSetName(db_, "l6", -1, &k, 0, -1), 0);   // another row's label
  EXPECT_EQ(PIFlabelSetName(db_, "BU", -1, &k, 0, -1), 0);   // a burst's name
  EXPECT_EQ(PIFlabelSetName(db_, "5L", -1, &k, 0, -1), 0);   // no identifier
  EXPECT_EQ(PIFlabelSetName(db_, "l5", -1, &k, 0, -1), 1);   // its own name, new spelling
  EXPECT_EQ(name(5, false), "l5");
  EXPECT_EQ(PIFlabelSetName(db_, nullptr, -1, &k, 0, -1), 0);
  EXPECT_EQ(status(), 9);
  k = key(7);
  EXPECT_EQ(PIFlabelSetName(db_, "Q", -1, &k, 0, -1), 0);  // row 7 has no label
  k = key(8);
  EXPECT_EQ(PIFburstSetName(db_, "2nd-burst", -1, &k, 0), 1);
  EXPECT_EQ(name(8, true), "2nd-burst");
  EXPECT_EQ(end_of("Bu"), 19);  // the end keeps the old name

  k = key(5);
  EXPECT_EQ(PIFlabelRemoveMicroCode(db_, -1, &k, 0, -1), 0);
  EXPECT_EQ(PIFlabelInqMicroCode(db_, -1, &k, 0, -1), nullptr);
  EXPECT_EQ(PIFlabelSetMicroCode(db_, nullptr, -1, &k, 0, -1), 0);
  EXPECT_EQ(status(), 10);
  EXPECT_EQ(PIFlabelSetMicroCode(db_, "jmp 3", -1, &k, 0, -1), 1);
  k = key(8);
  EXPECT_EQ(PIFburstSetMicroCode(db_, "halt", -1, &k, 0), 1);
  k = key(7);
  EXPECT_EQ(PIFlabelSetMicroCode(db_, "x", -1, &k, 0, -1), 0);  // no label

  // The table is saved with the database and read back.
  PIFdataBaseClose(db_);
  open(0);
  k = key(5);
  char* m = PIFlabelInqMicroCode(db_, -1, &k, 0, -1);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m, "jmp 3");
  std::free(m);
  EXPECT_EQ(PIFlabelRemoveMicroCode(db_, -1, &k, 0, -1), 1);
  EXPECT_EQ(PIFlabelRemoveMicroCode(db_, -1, &k, 0, -1), 0);
  k = key(8);
  m = PIFburstInqMicroCode(db_, -1, &k, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m, "halt");
  std::free(m);
  EXPECT_EQ(name(6, false), "L6");
  k = key(6);
  EXPECT_EQ(PIFlabelRemove(db_, -1, &k, 0, -1), 1);
  EXPECT_EQ(PIFlabelExists(db_, -1, &k, 0, -1), 0);
  EXPECT_EQ(PIFlabelRemove(db_, -1, &k, 0, -1), 0);
}

}  // namespace
