// Scan elements and scan runs: registers and their ranges, names, chain
// signals and directions, run types, the scan-cycle counts of scan rows as
// runs come and go and as chains change (main pattern and subroutines),
// looping run links, deletion of a chain's runs, and the counters after a
// save and reopen.
#include "tester/wdb/scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_files.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/zip/page_file.h"
#include "tests/support/kyp_test.h"

namespace {

// Drives scan cells, registers, groups, chains, runs and iterators through a real database in a
// temporary directory, checking results together with the status code the last call left. The
// fixture builds chains and scan rows; tests then change a chain and read the stored row back, so
// a wrong count shows in the pattern itself. An id holds its class in bits 24 to 30 (5 cell, 6
// register, 8 state, 9 chain, 10 run) and its number in the low 24 bits. The iterator test opens
// its own database because it also needs scan states, which kMask leaves out.
constexpr int kMask = WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS;
constexpr int kState = 0x08000003;  // a scan-state id (runs only carry it)

// Holds the outcome of the latest call, so it has to be read before the next database call.
int status(int db) { return WDBerrorStatus(static_cast<unsigned>(db), nullptr); }

// Returns a copy, so a list taken before a range change can be compared with the one after it. An
// unknown id gives an empty list, the same as an element without members.
std::vector<int> members(int db, int id) {
  WDBsignalRec* r = wdbScanElementInqByID(db, id);
  return r ? std::vector<int>(r->members.ids, r->members.ids + r->members.len) : std::vector<int>{};
}

// A missing element and an element without a name both read as "".
std::string name_of(int db, int id) {
  WDBsignalRec* r = wdbScanElementInqByID(db, id);
  return r && r->name ? r->name : "";
}

class Scan : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (tmp_ / "db").string();
    setQRB_tmpdir(tmp_.path().c_str());
    db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db_, 0);
  }
  // The in-use check covers a test that stops between WDBclose and the next WDBopen, when db_
  // still holds the number of a closed database.
  void TearDown() override {
    if (db_ >= 0 && WDBinUse(db_)) WDBclose(db_);
  }
  // Direction 0 is input, 1 output, 2 bidirectional; chain creation checks it against the role of
  // the signal.
  int signal(const char* name, int direction) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = strdup(name);
    r->direction = static_cast<char>(direction);
    return WDBsignalAdd(db_, r);
  }
  // A scan row with runs of the given chains at row number pos of sub.
  int scan_row(int sub, int pos, const std::vector<int>& chains) {
    WDBpatternRow* row = WDBpatternNew(db_);
    row->setType(WDB_ROW_SCAN);
    row->setRepeat(0);
    // Run type 2 needs a chain with both a scan-in and a scan-out signal, so in_ and out_ must be
    // set before the chains are made. The row starts at 0 cycles and each run can raise it, so it
    // is inserted with its final count.
    for (int c : chains) EXPECT_GE(WDBcreateScanRun(db_, row, 2, c, kState), 0);
    WDBkey key = zeroKey;
    key.rows = pos;
    int id = WDBpatternInsert(db_, sub, &key, WDB_BY_ROW, row);
    WDBpatternFree(db_, row);
    return id;
  }
  // Reads the stored row anew instead of trusting a buffer the test still holds. -100 stands for
  // "no row" and cannot be mistaken for a count, since 0 is a valid one.
  int row_cycles(int sub, int pos) {
    WDBkey key = zeroKey;
    key.rows = pos;
    WDBpatternRow* row = WDBpatternInqRowNoScan(db_, sub, &key, WDB_BY_ROW);
    if (!row) return -100;
    int n = row->repeat();
    WDBpatternFree(db_, row);
    return n;
  }
  int chain(const char* name) { return WDBscanChainCreate(db_, name, in_, out_); }
  // The register runs from cells - 1 down to 0, so the chain is exactly `cells` cycles long.
  // Position -1 appends.
  int chain_of(const char* name, int cells) {
    int c = chain(name);
    int r = WDBscanRegisterCreate(db_, (std::string(name) + "_r").c_str(), cells - 1, 0, 0);
    EXPECT_EQ(WDBmemberInsert(db_, c, -1, r), 1);
    return c;
  }
  kyp::test::TempDir tmp_;
  std::string dir_;
  int db_ = -1;
  // -1 means no signal; a chain made while these are unset has neither scan-in nor scan-out.
  int in_ = -1, out_ = -1;
};

TEST_F(Scan, RegistersCellsAndRanges) {
  int r = WDBscanRegisterCreate(db_, "R", 7, 0, 3);
  ASSERT_EQ((r >> 24) & 0x7f, 6);
  std::vector<int> cells = members(db_, r);
  ASSERT_EQ(cells.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    // Members follow the range from its first bound to its last: for 7..0, cell 0 is R[7] and cell
    // 7 is R[0].
    EXPECT_EQ(name_of(db_, cells[i]), "R[" + std::to_string(7 - i) + "]");
    EXPECT_EQ(WDBinqRegisterParent(db_, cells[i]), r);
    // Columns start at 1 and follow member order, so R[7] has column 1 and R[0] column 8.
    EXPECT_EQ(wdbInqScanColumn(db_, cells[i]), i + 1);
  }
  EXPECT_EQ(wdbMemberInqNumCycles(db_, r), 8);
  int from = -1, to = -1;
  EXPECT_EQ(WDBinqRange(db_, r, &from, &to), 1);
  EXPECT_EQ(from, 7);
  EXPECT_EQ(to, 0);
  EXPECT_EQ(members(db_, WDB_ALLSCAN), std::vector<int>{r});  // cells of a register are not entered

  // 0..3 -> 2..5: R[0], R[1] leave, R[4], R[5] are appended.
  int q = WDBscanRegisterCreate(db_, "Q", 0, 3, 0);
  std::vector<int> old = members(db_, q);
  ASSERT_EQ(WDBsetRange(db_, q, 2, 5), 1);
  std::vector<std::string> names;
  for (int id : members(db_, q)) names.push_back(name_of(db_, id));
  EXPECT_EQ(names, (std::vector<std::string>{"Q[2]", "Q[3]", "Q[4]", "Q[5]"}));
  // Q[2] was third in 0..3 and is first in 2..5. States and columns hang on the cell, so a range
  // change must not recreate the cells that stay.
  EXPECT_EQ(members(db_, q)[0], old[2]);  // survivors keep their ids
  // Cells that leave the range are deleted, and their names are released from the name table as
  // well.
  EXPECT_EQ(wdbScanElementInqByID(db_, old[0]), nullptr);
  EXPECT_EQ(wdbSignalNSinqByName(db_, "Q[1]"), -1);
  EXPECT_EQ(status(db_), 8);

  // Bounds: 0 and 0x7fff make 32768 cells; 0x8000 creates nothing.
  int big = WDBscanRegisterCreate(db_, "BIG", 0, 0x7fff, 0);
  ASSERT_GE(big, 0);
  EXPECT_EQ(wdbMemberInqNumCycles(db_, big), 32768);
  EXPECT_EQ(name_of(db_, members(db_, big).back()), "BIG[32767]");
  // Columns of deleted cells are not given out again: R took 8, Q took 4 and then 2 more for Q[4]
  // and Q[5], BIG took 32768, which makes 32782.
  EXPECT_EQ(wdbInqMaxScanColumn(db_), 8 + 6 + 32768);
  EXPECT_EQ(WDBscanRegisterCreate(db_, "TOO", 0, 0x8000, 0), -1);
  EXPECT_EQ(status(db_), 14);
  // The bound is checked before anything is created, so the refused name stays free.
  EXPECT_EQ(wdbSignalNSinqByName(db_, "TOO"), -1);
  // WDBsetRange has the same limit but reports failure as 0, where the create calls return -1.
  EXPECT_EQ(WDBsetRange(db_, r, 0x8000, 0), 0);
  EXPECT_EQ(status(db_), 14);
  EXPECT_EQ(WDBinqRange(db_, r, nullptr, &to), 0);
  EXPECT_EQ(status(db_), 10);
}

TEST_F(Scan, NamesAndRenames) {
  EXPECT_GE(WDBscanRegisterCreate(db_, "R", 3, 0, 0), 0);
  // A name in use gives status 7, even when the new register has the same range.
  EXPECT_EQ(WDBscanRegisterCreate(db_, "R", 3, 0, 0), -1);
  EXPECT_EQ(status(db_), 7);
  // A free cell A[0] blocks the last cell of a register A: the register and
  // the cells made before it stay.
  int free_cell = WDBscanCellCreate(db_, "A[0]");
  ASSERT_GE(free_cell, 0);
  EXPECT_EQ(WDBscanRegisterCreate(db_, "A", 2, 0, 0), -1);
  EXPECT_EQ(status(db_), 7);
  int a = wdbSignalNSinqByName(db_, "A");
  ASSERT_GE(a, 0);
  // The cells are made in the order A[2], A[1], A[0], so two exist when the third is refused.
  EXPECT_EQ(members(db_, a).size(), 2u);
  EXPECT_EQ(WDBscanCellCreate(db_, ""), -1);
  EXPECT_EQ(status(db_), 9);
  EXPECT_EQ(WDBscanCellCreate(db_, nullptr), -1);
  EXPECT_EQ(status(db_), 10);

  int cell3 = wdbSignalNSinqByName(db_, "R[3]");
  // A register's cell takes its name from the register and index, so it cannot be renamed alone.
  // Both rename entry points refuse it with status 4.
  EXPECT_EQ(wdbSignalNSrename(db_, cell3, "X"), 0);
  EXPECT_EQ(status(db_), 4);
  EXPECT_EQ(WDBobjectRename(db_, cell3, "X"), 0);
  EXPECT_EQ(status(db_), 4);
  // Signals and scan elements share one name space: the signal S blocks a cell from taking that
  // name.
  signal("S", 0);
  EXPECT_EQ(wdbSignalNSrename(db_, free_cell, "S"), 0);
  EXPECT_EQ(status(db_), 7);
  EXPECT_EQ(WDBobjectRename(db_, free_cell, "FREE"), 1);
  EXPECT_EQ(wdbSignalNSinqByName(db_, "FREE"), free_cell);
  EXPECT_EQ(wdbSignalNSinqNameLen(db_, free_cell), 4);
}

TEST_F(Scan, ChainSignalsAndDirections) {
  int in = signal("IN", 0), out = signal("OUT", 1), bi = signal("BI", 2);
  // An output signal cannot drive scan-in, and an input signal cannot take scan-out; both give
  // status 16. A bidirectional signal passes as scan-out below.
  EXPECT_EQ(WDBscanChainCreate(db_, "C1", out, -1), -1);
  EXPECT_EQ(status(db_), 16);
  EXPECT_EQ(WDBscanChainCreate(db_, "C1", -1, in), -1);
  EXPECT_EQ(status(db_), 16);
  int c = WDBscanChainCreate(db_, "C1", 777777, bi);  // an id naming no signal is taken
  ASSERT_GE(c, 0);
  EXPECT_EQ((c >> 24) & 0x7f, 9);
  EXPECT_EQ(WDBinqInSignal(db_, c), 777777);
  EXPECT_EQ(WDBinqOutSignal(db_, c), bi);
  EXPECT_EQ(WDBsetInSignal(db_, c, in), 1);
  EXPECT_EQ(WDBsetOutSignal(db_, c, in), 0);
  EXPECT_EQ(status(db_), 16);
  EXPECT_EQ(WDBsetOutSignal(db_, c, out), 1);
  EXPECT_EQ(WDBinqOutSignal(db_, c), out);
  // An id of another class (5, a cell) is refused with status 6, although an unknown id without a
  // class byte was accepted at creation.
  EXPECT_EQ(WDBsetInSignal(db_, c, 0x05000001), 0);
  EXPECT_EQ(status(db_), 6);
  // Status 5 means the class is right but no such chain exists; status 6 means the id is not a
  // chain at all.
  EXPECT_EQ(WDBinqInSignal(db_, 0x09000077), -1);
  EXPECT_EQ(status(db_), 5);
  EXPECT_EQ(WDBinqInSignal(db_, in), -1);
  EXPECT_EQ(status(db_), 6);
}

TEST_F(Scan, RunsKeepTheRowCountOfTheLongestChain) {
  in_ = signal("IN", 0);
  out_ = signal("OUT", 1);
  int c10 = chain_of("C10", 10), c25 = chain_of("C25", 25);
  int only_in = WDBscanChainCreate(db_, "CI", in_, -1);
  EXPECT_EQ(WDBscanChainInqNumCycles(db_, c25), 25);

  WDBpatternRow* row = WDBpatternNew(db_);
  row->setType(WDB_ROW_SCAN);
  // Type checks.
  EXPECT_EQ(WDBcreateScanRun(db_, row, 3, c10, kState), -1);
  EXPECT_EQ(status(db_), 17);
  EXPECT_EQ(WDBcreateScanRun(db_, row, 1, only_in, kState), -1);
  EXPECT_EQ(status(db_), 17);
  EXPECT_EQ(WDBcreateScanRun(db_, row, 2, only_in, kState), -1);
  EXPECT_EQ(status(db_), 17);
  EXPECT_EQ(WDBcreateScanRun(db_, row, 0, -1, kState), -1);
  EXPECT_EQ(status(db_), 5);
  EXPECT_EQ(WDBcreateScanRun(db_, row, 0, c10, 0x07000001), -1);
  EXPECT_EQ(status(db_), 6);
  EXPECT_EQ(WDBcreateScanRun(db_, nullptr, 0, c10, kState), -1);
  EXPECT_EQ(status(db_), 10);
  // None of the refused calls may leave a run linked to the row.
  EXPECT_EQ(row->ref(), -1);

  int r10 = WDBcreateScanRun(db_, row, 0, c10, kState);
  int r25 = WDBcreateScanRun(db_, row, 2, c25, kState);
  int r7 = WDBcreateScanRun(db_, row, 7, only_in, kState);  // other types are stored
  ASSERT_GE(r10, 0);
  ASSERT_GE(r25, 0);
  ASSERT_GE(r7, 0);
  EXPECT_EQ((r10 >> 24) & 0x7f, 10);
  // The count is the longest chain among the runs, max(10, 25, 0), not their sum; CI has no
  // members and adds 0.
  EXPECT_EQ(row->repeat(), 25);
  EXPECT_EQ(WDBinqType(db_, r7), 7);
  EXPECT_EQ(WDBinqChain(db_, r25), c25);
  EXPECT_EQ(WDBinqStateVector(db_, r25), kState);
  // On a chain id the query returns 3, a type WDBcreateScanRun refuses, so it works as the failure
  // value.
  EXPECT_EQ(WDBinqType(db_, c25), 3);
  EXPECT_EQ(status(db_), 6);
  EXPECT_EQ(WDBdeleteScanRun(db_, row, r7), 1);
  EXPECT_EQ(row->repeat(), 25);

  // Removing the longest run makes the row look through the remaining ones: 25 drops to 10.
  EXPECT_EQ(WDBdeleteScanRun(db_, row, r25), 1);
  EXPECT_EQ(row->repeat(), 10);
  EXPECT_EQ(row->ref(), r10);
  // Deleting the shorter run leaves the count: recreate 25 then drop 10.
  r25 = WDBcreateScanRun(db_, row, 2, c25, kState);
  // r10 heads the list here, so its deletion must also move the row's first link on to r25.
  EXPECT_EQ(WDBdeleteScanRun(db_, row, r10), 1);
  EXPECT_EQ(row->repeat(), 25);
  EXPECT_EQ(row->ref(), r25);

  EXPECT_EQ(WDBsetType(db_, r25, 1), 1);
  EXPECT_EQ(WDBsetStateVector(db_, r25, 0x08000009), 1);
  EXPECT_EQ(WDBsetChain(db_, r25, c10), 1);
  EXPECT_EQ(WDBinqType(db_, r25), 1);
  EXPECT_EQ(WDBinqStateVector(db_, r25), 0x08000009);
  EXPECT_EQ(WDBinqChain(db_, r25), c10);

  // Run links in a circle end the walk with status 21.
  int r2 = WDBcreateScanRun(db_, row, 0, c10, kState);
  // The low 24 bits of a run id are its page number, and the link to the next run sits at offset
  // 12. Pointing r2 back at r25 closes the circle r25, r2, r25. Creating another run walks the
  // list and has to stop instead of looping.
  unsigned char* p = PageRead(openDBs[db_].runFile, r2 & 0xFFFFFF);
  xpt_put_be32s(p + 12, r25);
  PageWrite(openDBs[db_].runFile, r2 & 0xFFFFFF);
  PageUnreserve(openDBs[db_].runFile, r2 & 0xFFFFFF);
  EXPECT_EQ(WDBcreateScanRun(db_, row, 0, c10, kState), -1);
  EXPECT_EQ(status(db_), 21);
  WDBpatternFree(db_, row);
}

TEST_F(Scan, ChainChangesReachTheRowsOfEverySubroutine) {
  in_ = signal("IN", 0);
  out_ = signal("OUT", 1);
  int c = chain("C");
  int reg = WDBscanRegisterCreate(db_, "R", 3, 0, 0);
  ASSERT_EQ(WDBmemberInsert(db_, c, -1, reg), 1);
  int longer = chain_of("L", 5);
  int sub = WDBsubrNew(db_, "s");
  ASSERT_GE(sub, 0);
  // Subroutine -1 is the main pattern. The rows hold c alone (4 cycles), c with L (max of 4 and
  // 5), and c alone in a subroutine, so the update is tested across rows and patterns.
  scan_row(-1, 0, {c});
  scan_row(-1, 1, {c, longer});
  scan_row(sub, 0, {c});
  EXPECT_EQ(row_cycles(-1, 0), 4);
  EXPECT_EQ(row_cycles(-1, 1), 5);

  ASSERT_EQ(WDBsetRange(db_, reg, 5, 0), 1);
  EXPECT_EQ(row_cycles(-1, 0), 6);
  EXPECT_EQ(row_cycles(-1, 1), 6);
  EXPECT_EQ(row_cycles(sub, 0), 6);
  WDBkey total;
  WDBpatternLength(db_, -1, &total);
  // Both main rows now have 6 cycles. The subroutine's 6 are not part of this total.
  EXPECT_EQ(total.cycles, 12);  // the key tree's sums follow

  ASSERT_EQ(WDBsetRange(db_, reg, 1, 0), 1);
  EXPECT_EQ(row_cycles(-1, 0), 2);
  EXPECT_EQ(row_cycles(-1, 1), 5);  // the longer chain's length stays

  // A member inserted into the chain adds its cycles; a group in the chain
  // passes on its own changes.
  int g = WDBscanGroupCreate(db_, "G", 0);
  // The group is still empty here and adds nothing. The cell put into it afterwards has to reach
  // the rows through group and chain: 2 + 1 = 3.
  ASSERT_EQ(WDBmemberInsert(db_, c, -1, g), 1);
  int cell = WDBscanCellCreate(db_, "cell");
  ASSERT_EQ(WDBmemberInsert(db_, g, -1, cell), 1);
  EXPECT_EQ(row_cycles(sub, 0), 3);
  ASSERT_EQ(WDBmemberDelete(db_, g, 0), 1);
  EXPECT_EQ(row_cycles(sub, 0), 2);

  // Deleting the chain deletes its runs everywhere, then the chain.
  ASSERT_EQ(wdbScanChainDelete(db_, c), 1);
  EXPECT_EQ(wdbScanElementInqByID(db_, c), nullptr);
  WDBkey key = zeroKey;
  key.rows = 1;
  WDBpatternRow* row = WDBpatternInqRowNoScan(db_, -1, &key, WDB_BY_ROW);
  ASSERT_NE(row, nullptr);
  // Row 1 had c's run first; once that is gone, L's run heads the list and the count stays 5.
  EXPECT_EQ(WDBinqChain(db_, row->ref()), longer);
  WDBpatternFree(db_, row);
  EXPECT_EQ(row_cycles(-1, 1), 5);
  key = zeroKey;
  row = WDBpatternInqRowNoScan(db_, sub, &key, WDB_BY_ROW);
  ASSERT_NE(row, nullptr);
  // The row itself stays after losing its last run, with no link and 0 cycles.
  EXPECT_EQ(row->ref(), -1);
  EXPECT_EQ(row->repeat(), 0);
  WDBpatternFree(db_, row);
}

TEST_F(Scan, CountersSurviveSaveAndReopen) {
  in_ = signal("IN", 0);
  int r = WDBscanRegisterCreate(db_, "R", 0, 2, 0);
  int c = WDBscanChainCreate(db_, "C", in_, -1);
  ASSERT_EQ(WDBmemberInsert(db_, c, -1, r), 1);
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
  ASSERT_GE(db_, 0);
  EXPECT_EQ(WDBscanChainInqNumCycles(db_, c), 3);
  EXPECT_EQ(WDBinqInSignal(db_, c), in_);
  int cell = WDBscanCellCreate(db_, "new");
  // Numbering must go on after the reopen, or new elements would take over ids already stored. R
  // used columns 1 to 3, so the new cell gets 4.
  EXPECT_GT(cell & 0xFFFFFF, r & 0xFFFFFF);
  EXPECT_EQ(wdbInqScanColumn(db_, cell), 4);
  int c2 = WDBscanChainCreate(db_, "C2", -1, -1);
  EXPECT_EQ(c2, c + 1);
  // Chains are not entered in the list of all scan elements, and neither are the register's own
  // cells.
  std::vector<int> all = members(db_, WDB_ALLSCAN);
  EXPECT_EQ(all, (std::vector<int>{r, cell}));
}

}  // namespace

#include "tester/wdb/iterate.h"
#include "tester/wdb/scanstate.h"

namespace {

// Stops at the first -1, so it cannot tell a -1 stored as a member from the end of the iteration.
std::vector<int> walk(int db, WDBiterator* it) {
  std::vector<int> ids;
  for (int id = WDBfirst(db, it); id != -1; id = WDBnext(db, it)) ids.push_back(id);
  return ids;
}

TEST(ScanIterators, ClassesMembersAndStates) {
  kyp::test::TempDir tmp;
  setQRB_tmpdir(tmp.path().c_str());
  int db = WDBopen((tmp / "db").c_str(), 1, 8, 8, WDB_SIGNALS | WDB_PATTERNS | WDB_SCANSTATES);
  ASSERT_GE(db, 0);
  int r = WDBscanRegisterCreate(db, "R", 1, 0, 0);
  int g = WDBscanGroupCreate(db, "G", 0);
  int cell = WDBscanCellCreate(db, "C");
  ASSERT_EQ(WDBmemberInsert(db, g, -1, r), 1);
  ASSERT_EQ(WDBmemberInsert(db, g, -1, cell), 1);
  int ch = WDBscanChainCreate(db, "CH", -1, -1);
  ASSERT_EQ(WDBmemberInsert(db, ch, -1, g), 1);
  // A -1 member is an inversion marker inside the chain, not an element.
  ASSERT_EQ(WDBmemberInsert(db, ch, -1, -1), 1);
  ASSERT_EQ(WDBscanCellCreate(db, "D"), cell + 1);
  ASSERT_EQ(wdbScanElementDelete(db, cell + 1), 1);  // a hole in the handles

  WDBiterator* it = WDBcreateClassIterator(db, 5);
  std::vector<int> cells = walk(db, it);
  // R[1], R[0] and C; the number freed by deleting D is skipped.
  EXPECT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells.back(), cell);
  EXPECT_EQ(WDBiterationCount(db, it), 3);
  WDBdeleteIterator(db, it);
  it = WDBcreateClassIterator(db, 9);
  EXPECT_EQ(walk(db, it), std::vector<int>{ch});
  WDBdeleteIterator(db, it);
  it = WDBcreateMemberIterator(db, ch, 0);
  EXPECT_EQ(walk(db, it), std::vector<int>{g});  // the -1 marker reads as the end
  // The count includes the marker, so it is one more than the walk returned.
  EXPECT_EQ(WDBiterationCount(db, it), 2);
  WDBdeleteIterator(db, it);
  // With 1 as last argument, groups and registers are resolved down to cells: G gives R[1], R[0],
  // C.
  it = WDBcreateMemberIterator(db, ch, 1);
  std::vector<int> flat = walk(db, it);
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[2], cell);
  WDBdeleteIterator(db, it);
  // A cell has no members to iterate, and runs (class 10) have no class iterator; both are refused
  // with status 6.
  EXPECT_EQ(WDBcreateMemberIterator(db, cell, 0), nullptr);
  EXPECT_EQ(WDBerrorStatus(db, nullptr), 6);
  EXPECT_EQ(WDBcreateClassIterator(db, 10), nullptr);
  EXPECT_EQ(WDBerrorStatus(db, nullptr), 6);
  EXPECT_EQ(WDBdeleteIterator(db, nullptr), 0);
  EXPECT_EQ(WDBerrorStatus(db, nullptr), 10);

  int s1 = WDBscanStateCreate(db, "S1");
  WDBscanStateCreate(db, nullptr);
  int s3 = WDBscanStateCreate(db, "S3");
  it = WDBcreateClassIterator(db, 8);
  // The class iterator visits named states; the unnamed one between S1 and S3 is left out of the
  // walk and of the count.
  EXPECT_EQ(walk(db, it), (std::vector<int>{s1, s3}));
  EXPECT_EQ(WDBiterationCount(db, it), 2);
  WDBdeleteIterator(db, it);
  WDBclose(db);
}

}  // namespace
