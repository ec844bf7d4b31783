// Values of value symbol tables: signal-side values stored as row pages,
// read back and looked up (with the value-text checks), and scan tables
// whose deleted entries delete their scan states and the runs using them.
#include "tester/wdb/tablevalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tester/util/pb_files.h"
#include "tester/wdb/fmt.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tests/support/kyp_test.h"

namespace {

class TableValues : public ::testing::Test {
 protected:
  void SetUp() override {
    setQRB_tmpdir(tmp_.path().c_str());
    db_ = WDBopen((tmp_ / "db").c_str(), 1, 8, 8, WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS | WDB_SCANSTATES);
    // A fatal failure in SetUp skips the test body, so the tests can take db_ for a valid slot.
    ASSERT_GE(db_, 0);
  }
  void TearDown() override { WDBclose(db_); }
  // A group of n input signals.
  WDBsignalRec* group(const char* name, int n) {
    WDBsignalRec* g = WDBsignalNew();
    g->name = strdup(name);
    g->type = WDB_GROUP;
    int gid = WDBsignalAdd(db_, g);
    for (int i = 0; i < n; ++i) {
      WDBsignalRec* s = WDBsignalNew();
      s->name = strdup((std::string(name) + std::to_string(i)).c_str());
      s->direction = 0;
      // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
      EXPECT_EQ(WDBmemberInsert(db_, gid, -1, WDBsignalAdd(db_, s)), 1);
    }
    return wdbSignalLookupId(db_, gid);
  }
  kyp::test::TempDir tmp_;
  int db_ = -1;
};

TEST_F(TableValues, SetInquireAndLookUp) {
  WDBsignalRec* g = group("H", 6);
  // Radix 3 is hexadecimal: six signals take two digits, and the top digit stands for two of them,
  // so 3F is the largest value. 4F and the three-digit 3F0 do not fit and give -2; 2F fits but is
  // not in the table and gives -1.
  g->tables[0].radix = 3;
  ASSERT_EQ(WDBtableValueSet(db_, g, 0, 0, "3F", DefaultPatMap), 0);
  ASSERT_EQ(WDBtableSymbolSet(g, 0, 0, "ALL1"), 0);
  ASSERT_EQ(WDBtableValueSet(db_, g, 0, 1, "5", DefaultPatMap), 0);
  EXPECT_STREQ(WDBtableValueInq(db_, g, 0, 0, DefaultPatMap), "3F");
  EXPECT_STREQ(WDBtableValueInq(db_, g, 0, 1, DefaultPatMap), "-5");  // padded with the first state character
  EXPECT_EQ(WDBtableValueSet(db_, g, 0, 2, "123", DefaultPatMap), -2);  // longer than the width
  EXPECT_EQ(WDBtableValueLookup(db_, g, 0, "3F", DefaultPatMap), 0);
  EXPECT_EQ(WDBtableValueLookup(db_, g, 0, "4F", DefaultPatMap), -2);
  EXPECT_EQ(WDBtableValueLookup(db_, g, 0, "3F0", DefaultPatMap), -2);
  EXPECT_EQ(WDBtableValueLookup(db_, g, 0, "2F", DefaultPatMap), -1);
  EXPECT_EQ(WDBtableSymbolLookup(g, 0, "ALL1"), 0);
  // The 4 comes from the symbol ALL1; the value texts are two characters wide.
  EXPECT_EQ(WDBtableWidth(db_, g, 0), 4);

  WDBsignalRec* d = group("D", 4);
  // Radix 2 is decimal: four signals hold 0 to 15, so 16 does not fit. XX is well formed but
  // matches no entry.
  d->tables[0].radix = 2;
  ASSERT_EQ(WDBtableValueSet(db_, d, 0, 0, "15", DefaultPatMap), 0);
  EXPECT_EQ(WDBtableValueLookup(db_, d, 0, "15", DefaultPatMap), 0);
  EXPECT_EQ(WDBtableValueLookup(db_, d, 0, "16", DefaultPatMap), -2);
  EXPECT_EQ(WDBtableValueLookup(db_, d, 0, "XX", DefaultPatMap), -1);
  WDBsignalRec* wide = group("W", 40);
  wide->tables[0].radix = 2;
  ASSERT_EQ(WDBtableSymbolSet(wide, 0, 0, "S"), 0);
  ASSERT_EQ(WDBtableValueSet(db_, wide, 0, 0, "X", DefaultPatMap), 0);  // wider than 32: "?" text, still stored
  EXPECT_EQ(WDBtableValueLookup(db_, wide, 0, "1", DefaultPatMap), -2);
  WDBtableDelete(db_, d, 0, 0, 1);
  EXPECT_EQ(d->tables[0].length, 0);
}

// Entry 0 ties the symbol RESET to the scan state of that name. Removing the entry reaches
// further: the state goes, and so does the reference to its run in a stored pattern row.
TEST_F(TableValues, ScanTableEntriesOwnTheirStates) {
  int reg = WDBscanRegisterCreate(db_, "R", 1, 0, 0);
  int sig = [&] {
    WDBsignalRec* s = WDBsignalNew();
    s->name = strdup("IN");
    s->direction = 0;
    return WDBsignalAdd(db_, s);
  }();
  int chain = WDBscanChainCreate(db_, "C", sig, -1);
  ASSERT_EQ(WDBmemberInsert(db_, chain, -1, reg), 1);
  int state = WDBscanStateCreate(db_, "RESET");
  ASSERT_EQ(WDBscanTableSymbolSet(db_, reg, 0, "RESET"), 0);
  ASSERT_EQ(WDBscanTableValueSet(db_, reg, 0, state), 0);
  EXPECT_EQ(WDBscanTableValueInq(db_, reg, 0), state);
  EXPECT_STREQ(WDBtableSymbolInq(db_, reg, 0), "RESET");
  EXPECT_EQ(WDBtableLen(db_, reg), 1);
  // An input signal in place of the register gives -2.
  EXPECT_EQ(WDBscanTableSymbolLookup(db_, sig, "RESET"), -2);
  EXPECT_EQ(WDBtableRadixInq(db_, sig), 5);

  // The symbol radix of the scan-state text forms goes through this table.
  ASSERT_EQ(WDBtableRadixSet(db_, reg, 0), 0);
  ASSERT_EQ(WDBsetStateFmt(db_, state, reg, 0, "10"), 1);
  int other = WDBscanStateCreate(db_, nullptr);
  // In the symbol form RESET is looked up in the table, and the bits of its state, 10, go into the
  // other state. Read back, those bits lead to the symbol again. The bits 01 match no entry, so
  // they come back as plain digits.
  ASSERT_EQ(WDBsetStateFmt(db_, other, reg, 4, "RESET"), 1);
  wdbSignalLookupId(db_, reg)->radix = 4;
  char* text = WDBinqStateFmt(db_, other, reg, 4);
  EXPECT_STREQ(text, "RESET");
  // The text is the caller's to free.
  std::free(text);
  ASSERT_EQ(WDBsetStateFmt(db_, other, reg, 4, "01"), 1);
  text = WDBinqStateFmt(db_, other, reg, 4);
  EXPECT_STREQ(text, "01");
  std::free(text);

  WDBpatternRow* row = WDBpatternNew(db_);
  row->setType(WDB_ROW_SCAN);
  ASSERT_GE(WDBcreateScanRun(db_, row, 0, chain, state), 0);
  WDBkey key = zeroKey;
  ASSERT_GE(WDBpatternInsert(db_, -1, &key, WDB_BY_ROW, row), 0);
  WDBpatternFree(db_, row);
  WDBscanTableDelete(db_, reg, 0, 1);
  EXPECT_EQ(WDBtableLen(db_, reg), 0);
  EXPECT_EQ(wdbScanStateInqByName(db_, "RESET"), -1);
  // The insert took the key by pointer and may have moved it, so it starts from zero again.
  key = zeroKey;
  row = WDBpatternInqRowNoScan(db_, -1, &key, WDB_BY_ROW);
  ASSERT_NE(row, nullptr);
  // The row itself stays; -1 means that it no longer refers to a scan run.
  EXPECT_EQ(row->ref(), -1);
  WDBpatternFree(db_, row);
}

}  // namespace
