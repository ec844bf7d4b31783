// Scan rows to plain rows: cycle order of scan-in and scan-out values,
// X padding of a chain shorter than the row, inversion markers, Z/X kept
// through inversion, a bidirectional scan-in signal, a 0-cycle scan row,
// rows that are not scan rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tester/util/pb_files.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace {

class ScanRows : public ::testing::Test {
 protected:
  void SetUp() override {
    setQRB_tmpdir(tmp_.path().c_str());
    db_ = WDBopen((tmp_ / "db").c_str(), 1, 8, 8, WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS | WDB_SCANSTATES);
    ASSERT_GE(db_, 0);
    in_ = signal("SI", 2);  // bidirectional scan-in
    out_ = signal("SO", 1);
    other_ = signal("D", 0);
  }
  void TearDown() override { WDBclose(db_); }
  int signal(const char* name, int direction) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = strdup(name);
    r->direction = static_cast<char>(direction);
    return WDBsignalAdd(db_, r);
  }
  int column(int id, bool input) {
    WDBsignalRec* r = wdbSignalLookupId(db_, id);
    return input ? r->inputColumn : r->outputColumn;
  }
  // Inserts a scan row at row 0 with one run of type `type`, `cycles`
  // scan cycles, D = 1 and SI's output column = 1; converts it.
  int convert(int chain, int state, int type, int cycles, int* count) {
    WDBpatternRow* row = WDBpatternNew(db_);
    row->setType(WDB_ROW_SCAN);
    EXPECT_GE(WDBcreateScanRun(db_, row, type, chain, state), 0);
    row->setRepeat(cycles);
    WDBrowSetState(row, column(other_, true), 2);
    WDBrowSetState(row, column(in_, false), 2);
    WDBkey key = zeroKey;
    EXPECT_GE(WDBpatternInsert(db_, -1, &key, WDB_BY_ROW, row), 0);
    WDBpatternFree(db_, row);
    key = zeroKey;
    row = WDBpatternInqRowNoScan(db_, -1, &key, WDB_BY_ROW);
    int rc = WDBrowConvertToWaveform(db_, -1, row, &key, count);
    if (rc != 1) WDBpatternFree(db_, row);  // on success the buffer went with the row
    return rc;
  }
  // (type, state of column) of row i of the main pattern.
  int state_at(int i, int col, int* type = nullptr) {
    WDBkey key = zeroKey;
    key.rows = i;
    WDBpatternRow* row = WDBpatternInqRowNoScan(db_, -1, &key, WDB_BY_ROW);
    if (!row) return -1;
    int s = WDBrowState(row, col);
    if (type) *type = row->type();
    WDBpatternFree(db_, row);
    return s;
  }
  kyp::test::TempDir tmp_;
  int db_ = -1, in_ = -1, out_ = -1, other_ = -1;
};

// The expected value at cycle c, computed independently of scanrow.cpp.
int expected(const std::vector<int>& cells, const std::vector<int>& inv, int N, int c, bool in) {
  int L = static_cast<int>(cells.size());
  if (N > L && ((in && c < N - L) || (!in && c >= L))) return 4;
  int k = in ? N - c - 1 : L - c - 1;
  int v = cells[static_cast<size_t>(k)];
  return inv[static_cast<size_t>(k)] && (v == 1 || v == 2) ? 3 - v : v;
}

TEST_F(ScanRows, UnrollsInCycleOrder) {
  struct Case {
    int cycles;
    bool invertFront;
    std::vector<unsigned char> values;
  };
  const Case cases[] = {
      {4, false, {1, 2, 2, 1}},
      {6, false, {1, 2, 2, 1}},
      {4, true, {1, 2, 3, 4}},
      {5, true, {2, 2, 1, 3}},
  };
  int n = 0;
  for (const Case& cs : cases) {
    std::string tag = std::to_string(n++);
    int chain = WDBscanChainCreate(db_, ("C" + tag).c_str(), in_, out_);
    int reg = WDBscanRegisterCreate(db_, ("R" + tag).c_str(), 3, 0, 0);
    if (cs.invertFront) {
      ASSERT_EQ(WDBmemberInsert(db_, chain, -1, -1), 1);
    }
    ASSERT_EQ(WDBmemberInsert(db_, chain, -1, reg), 1);
    int state = WDBscanStateCreate(db_, ("S" + tag).c_str());
    ASSERT_EQ(WDBsetStateValue(db_, state, reg, cs.values.data()), 1);
    int count = -1;
    ASSERT_EQ(convert(chain, state, 2, cs.cycles, &count), 1) << tag;
    EXPECT_EQ(count, cs.cycles);
    std::vector<int> cells(cs.values.begin(), cs.values.end());
    std::vector<int> invIn(4, cs.invertFront ? 1 : 0), invOut(4, 0);
    for (int c = 0; c < cs.cycles; ++c) {
      int type = 0;
      EXPECT_EQ(state_at(c, column(in_, true), &type), expected(cells, invIn, cs.cycles, c, true)) << tag << " c" << c;
      EXPECT_EQ(type, WDB_ROW_VECTOR);
      EXPECT_EQ(state_at(c, column(out_, false)), expected(cells, invOut, cs.cycles, c, false)) << tag << " c" << c;
      EXPECT_EQ(state_at(c, column(other_, true)), 2);   // other columns keep the scan row's states
      EXPECT_EQ(state_at(c, column(in_, false)), 0);     // bidirectional scan-in: output cleared
    }
    // Drop the plain rows for the next case.
    for (int c = 0; c < cs.cycles; ++c) {
      WDBkey key = zeroKey;
      ASSERT_EQ(WDBpatternDelete(db_, -1, &key, WDB_BY_ROW), 0);
    }
    EXPECT_EQ(state_at(0, 0), -1);
  }
}

TEST_F(ScanRows, ManyConversionsKeepTheRowCacheFree) {
  int chain = WDBscanChainCreate(db_, "C", in_, out_);
  int reg = WDBscanRegisterCreate(db_, "R", 9, 0, 0);
  ASSERT_EQ(WDBmemberInsert(db_, chain, -1, reg), 1);
  int state = WDBscanStateCreate(db_, "S");
  ASSERT_EQ(WDBsetStateFmt(db_, state, reg, 0, "1011001110"), 1);
  // 8 cached row pages; 60 scan rows of 10 cycles converted one by one.
  for (int i = 0; i < 60; ++i) {
    int count = 0;
    ASSERT_EQ(convert(chain, state, 2, 10, &count), 1) << i;
  }
  WDBkey len;
  WDBpatternLength(db_, -1, &len);
  EXPECT_EQ(len.rows, 600);
  // Row 0 came last: its cycle 0 takes the last cell (0) in.
  EXPECT_EQ(state_at(0, column(in_, true)), 1);
  EXPECT_EQ(state_at(9, column(in_, true)), 2);
}

TEST_F(ScanRows, ZeroCyclesAndOtherRows) {
  int chain = WDBscanChainCreate(db_, "C", in_, out_);
  int state = WDBscanStateCreate(db_, "S");
  int count = -1;
  EXPECT_EQ(convert(chain, state, 0, 0, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(state_at(0, 0), -1);  // deleted, nothing inserted

  WDBpatternRow* row = WDBpatternNew(db_);
  WDBkey key = zeroKey;
  ASSERT_GE(WDBpatternInsert(db_, -1, &key, WDB_BY_ROW, row), 0);
  EXPECT_EQ(WDBrowConvertToWaveform(db_, -1, row, &key, &count), 0);
  EXPECT_EQ(count, -1);
  WDBpatternFree(db_, row);
  int type = 0;
  EXPECT_EQ(state_at(0, 0, &type), 0);
  EXPECT_EQ(type, WDB_ROW_VECTOR);  // a plain row is never deleted

  WDBpatternRow* scan = WDBpatternNew(db_);
  scan->setType(WDB_ROW_SCAN);
  scan->setRepeat(2);
  WDBpatternRow* target = WDBpatternNew(db_);
  EXPECT_EQ(WDBrowStateToWaveform(db_, scan, 2, target), 0);
  EXPECT_EQ(WDBerrorStatus(db_, nullptr), 19);
  EXPECT_EQ(WDBrowStateToWaveform(db_, nullptr, 0, target), 0);
  EXPECT_EQ(WDBerrorStatus(db_, nullptr), 10);
  int bad = WDBcreateScanRun(db_, scan, 0, chain, state);
  ASSERT_EQ(WDBsetType(db_, bad, 3), 1);
  EXPECT_EQ(WDBrowStateToWaveform(db_, scan, 0, target), 0);
  EXPECT_EQ(WDBerrorStatus(db_, nullptr), 18);
  WDBpatternFree(db_, scan);
  WDBpatternFree(db_, target);
  EXPECT_EQ(WDBrowConvertToState(), -1);
}

// A conversion whose final deletion fails leaves the scan row in place and
// its buffer still held by the caller: reading many other rows through the
// small page cache does not reuse it.
TEST_F(ScanRows, FailedDeletionLeavesTheBufferHeld) {
  for (int i = 0; i < 30; ++i) {
    WDBpatternRow* r = WDBpatternNew(db_);
    WDBkey k = zeroKey;
    k.rows = i;
    ASSERT_GE(WDBpatternInsert(db_, -1, &k, WDB_BY_ROW, r), 0);
    WDBpatternFree(db_, r);
  }
  WDBpatternRow* scan = WDBpatternNew(db_);
  scan->setType(WDB_ROW_SCAN);
  scan->setRepeat(0);
  WDBkey key = zeroKey;
  ASSERT_GE(WDBpatternInsert(db_, -1, &key, WDB_BY_ROW, scan), 0);
  WDBpatternFree(db_, scan);

  WDBpatternRow* row = WDBpatternInqRowNoScan(db_, -1, &key, WDB_BY_ROW);
  ASSERT_NE(row, nullptr);
  const int32_t id = row->rowId();
  WDBkey past = zeroKey;
  past.rows = 999;  // no row there: the deletion fails
  int count = -1;
  EXPECT_EQ(WDBrowConvertToWaveform(db_, -1, row, &past, &count), 0);
  EXPECT_EQ(count, 0);
  for (int i = 1; i <= 30; ++i) {
    WDBkey k = zeroKey;
    k.rows = i;
    WDBpatternRow* r = WDBpatternInqRowNoScan(db_, -1, &k, WDB_BY_ROW);
    ASSERT_NE(r, nullptr);
    WDBpatternFree(db_, r);
  }
  EXPECT_EQ(row->rowId(), id);
  EXPECT_EQ(row->type(), WDB_ROW_SCAN);
  WDBpatternFree(db_, row);
  int type = 0;
  state_at(0, 0, &type);
  EXPECT_EQ(type, WDB_ROW_SCAN);
}

}  // namespace
