// Labels: the label file (versions, trailing data, counted fields that
// run past the file), rebinding by row id after rows moved, bursts, name
// lookup, removal, the loop test, and a save that keeps the old file when
// it fails.
#include "tester/wdb/label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/wdb/pattern.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
namespace {

constexpr int kMask = WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS | WDB_LABELS;

std::string slurp(const std::string& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::string& p, const std::string& text) { std::ofstream(p) << text; }

class Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (tmp_ / "db").string();
    setQRB_tmpdir(tmp_.path().c_str());
    open();
  }
  void TearDown() override {
    if (db_ >= 0 && WDBinUse(db_)) WDBclose(db_);
  }
  void open() {
    db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db_, 0);
  }
  int put(int sub, int pos, int type = WDB_ROW_VECTOR) {
    WDBpatternRow* row = WDBpatternNew(db_);
    row->setType(type);
    WDBkey key = zeroKey;
    key.rows = pos;
    int id = WDBpatternInsert(db_, sub, &key, WDB_BY_ROW, row);
    WDBpatternFree(db_, row);
    return id;
  }
  kyp::test::TempDir tmp_;
  // The working copy the open database reads and writes.
  std::string work() const { return openDBs[db_].path; }
  std::string dir_;
  int db_ = -1;
};

TEST_F(Labels, FileVersionsAndTrailingData) {
  for (int i = 0; i < 3; ++i) put(-1, i);
  ASSERT_EQ(WDBlabelSave(db_, nullptr), 0);
  EXPECT_EQ(slurp(work() + "/wdb.lb"), "LABEL 2 0\n");
  ASSERT_EQ(WDBclose(db_), 0);
  struct Case {
    const char* text;
    int opens;   // 1: opens, 0: refused
    int labels;  // when it opens
  };
  const Case cases[] = {
      {"LABEL 1 1\n5\nStart\n-1\n0\n-5\n0\n", 1, 1},
      {"LABEL 2 1\n5\nStart\n-1\n0\n-5\n0\n4\nMC 1\n", 1, 1},
      {"LABEL 2 1\n5\nStart\n-1\n0\n-5\n0\n4\nMC 1\n\n", 0, 0},   // one newline too many
      {"LABEL 2 1\n5\nStart\n-1\n0\n-5\n0\n0\n\n\n", 1, 1},       // after an empty micro code: taken
      {"LABEL 2 1\n5\nStart\n-1\n0\n-5\n0\n0\nx", 0, 0},
      {"LABEL 3 0\n", 0, 0},
      {"LABLE 2 0\n", 0, 0},
      {"LABEL 2 2\n5\nStart\n-1\n0\n-5\n0\n0\n", 0, 0},          // fewer labels than counted
      {"LABEL 2 1\n-5\nStart\n-1\n0\n-5\n0\n0\n", 0, 0},         // negative length
      {"LABEL 2 1\n999999\nStart\n-1\n0\n-5\n0\n0\n", 0, 0},     // longer than the file
      {"LABEL 2 1\n5\nStart\n-1\n0\n-5\n0\n99\nMC\n", 0, 0},     // micro code past the end
      {"LABEL 2 1\n5\nSt\nrt\n-1\n0\n-5\n0\n0\n", 0, 0},         // newline inside a counted text
      {"LABEL 2 1\n5\nStart\n-1\n7\n-5\n0\n0\n", 1, 0},          // type 7: skipped
      {"LABEL 2 1\n7\n  Start\n-1\n0\n-5\n0\n0\n", 1, 1},        // leading blanks kept
  };
  for (const Case& c : cases) {
    spit(dir_ + "/wdb.lb", c.text);
    int db = WDBopen(dir_.c_str(), 0, 8, 8, kMask);
    if (!c.opens) {
      EXPECT_LT(db, 0) << c.text;
      continue;
    }
    ASSERT_GE(db, 0) << c.text;
    EXPECT_EQ(WDBlabelInq(db)->count, c.labels) << c.text;
    WDBclose(db);
  }
  spit(dir_ + "/wdb.lb", "LABEL 2 1\n7\n  Start\n-1\n0\n-5\n0\n4\nMC 1\n");
  open();
  ASSERT_EQ(WDBlabelFirst(db_), 1);
  const WDBlabelInfo* info = WDBlabelInq(db_);
  EXPECT_STREQ(info->name, "  Start");
  EXPECT_STREQ(info->microCode, "MC 1");
  EXPECT_EQ(info->rowNumber, 0);
  WDBkey key = zeroKey;
  WDBpatternRow* row0 = WDBpatternInqRowNoScan(db_, -1, &key, WDB_BY_ROW);
  ASSERT_NE(row0, nullptr);
  EXPECT_EQ(info->rowId, row0->rowId());  // a label at row 0 takes the id of the row now there
  WDBpatternFree(db_, row0);
}

TEST_F(Labels, RebindFollowsRowIdsAndBursts) {
  std::vector<int> ids;
  for (int i = 0; i < 25; ++i) ids.push_back(put(-1, i));
  int sub = WDBsubrNew(db_, "s");
  int subRow = put(sub, 0);
  put(sub, 1);
  ASSERT_EQ(WDBlabelInsert(db_, -1, "A", 0, 5), 0);
  EXPECT_EQ(WDBlabelInq(db_)->rowId, ids[5]);
  ASSERT_EQ(WDBlabelInsert(db_, -1, "Zero", 0, 0), 0);
  ASSERT_EQ(WDBlabelInsert(db_, sub, "InSub", 0, 0), 0);
  ASSERT_EQ(WDBlabelInsert(db_, -1, "Gone", 0, 7), 0);
  ASSERT_EQ(WDBclose(db_), 0);
  // Move rows behind the labels' backs: rewrite the file with stale row
  // numbers (A claims row 6, Zero row 0 with a foreign id, InSub row 1 of
  // the main pattern, Gone a row id nowhere).
  std::string f = "LABEL 2 4\n1\nA\n-1\n0\n" + std::to_string(ids[5]) + "\n6\n0\n" + "4\nZero\n-1\n0\n999\n0\n0\n" +
                  "5\nInSub\n-1\n0\n" + std::to_string(subRow) + "\n1\n0\n" + "4\nGone\n-1\n0\n77777\n9\n0\n";
  spit(dir_ + "/wdb.lb", f);
  open();
  ASSERT_EQ(WDBlabelInqByName(db_, "a", 0), 1);
  EXPECT_EQ(WDBlabelInq(db_)->rowNumber, 5);
  ASSERT_EQ(WDBlabelInqByName(db_, "ZERO", 0), 1);
  EXPECT_EQ(WDBlabelInq(db_)->rowId, ids[0]);
  ASSERT_EQ(WDBlabelInqByName(db_, "insub", 0), 1);
  EXPECT_EQ(WDBlabelInq(db_)->subroutine, sub);
  EXPECT_EQ(WDBlabelInq(db_)->rowNumber, 0);
  EXPECT_EQ(WDBlabelInqByName(db_, "Gone", 0), 0);
  EXPECT_EQ(WDBlabelInqByName(db_, "A", 1), 0);
  EXPECT_EQ(WDBlabelInq(db_)->count, 3);

  // Bursts at rows 0 and 10 of 25 rows end at 9 and 24; a second update
  // moves the ends.
  ASSERT_EQ(WDBlabelInsert(db_, -1, "B1", 1, 0), 0);
  ASSERT_EQ(WDBlabelInsert(db_, -1, "B2", 1, 10), 0);
  ASSERT_EQ(WDBlabelUpdateBursts(db_), 0);
  ASSERT_EQ(WDBlabelInqByName(db_, "b1", 2), 1);
  EXPECT_EQ(WDBlabelInq(db_)->rowNumber, 9);
  EXPECT_EQ(WDBlabelInq(db_)->rowId, ids[9]);
  ASSERT_EQ(WDBlabelInqByName(db_, "B2", 2), 1);
  EXPECT_EQ(WDBlabelInq(db_)->rowNumber, 24);
  ASSERT_EQ(WDBlabelInqByName(db_, "B2", 1), 1);
  WDBlabelSetRowNum(db_, 12);
  WDBlabelSetRowId(db_, ids[12]);
  ASSERT_EQ(WDBlabelUpdateBursts(db_), 0);
  EXPECT_EQ(WDBlabelInq(db_)->count, 7);
  ASSERT_EQ(WDBlabelInqByName(db_, "B1", 2), 1);
  EXPECT_EQ(WDBlabelInq(db_)->rowNumber, 11);

  EXPECT_EQ(WDBlabelRemove(db_, "nobody", 0), -2);
  EXPECT_EQ(WDBlabelInq(db_)->count, 7);
  EXPECT_EQ(WDBlabelRemove(db_, "b2", 0), 0);
  EXPECT_EQ(WDBlabelRemoveByType(db_, 2), 0);
  EXPECT_EQ(WDBlabelRemoveAllSubr(db_), 0);
  EXPECT_EQ(WDBlabelInq(db_)->count, 3);
  EXPECT_EQ(WDBlabelRemoveByType(db_, 5), -2);
  ASSERT_EQ(WDBlabelInqByName(db_, "A", 0), 1);
  WDBlabelSetMicroCode(db_, "go");
  ASSERT_EQ(WDBclose(db_), 0);
  open();
  ASSERT_EQ(WDBlabelInqByName(db_, "A", 0), 1);
  char* mc = WDBlabelInqMicroCode(db_);
  EXPECT_STREQ(mc, "go");
  std::free(mc);

  // Binding drops labels whose rows are gone (two adjacent ones).
  ASSERT_EQ(WDBlabelInsert(db_, -1, "X1", 0, 100), 0);
  ASSERT_EQ(WDBlabelInsert(db_, -1, "X2", 0, 101), 0);
  ASSERT_EQ(WDBlabelBind(db_), 0);
  EXPECT_EQ(WDBlabelInq(db_)->count, 3);
}

TEST_F(Labels, LoopTest) {
  // rows: 0 v, 1 LS(outer) ... body rows are in a separate tree, so the
  // main pattern holds v LS LE v v.
  put(-1, 0);
  WDBpatternRow* ls = WDBpatternNew(db_);
  ls->setType(WDB_ROW_LOOP_START);
  WDBkey key = zeroKey;
  key.rows = 1;
  ASSERT_GE(WDBpatternInsert(db_, -1, &key, WDB_BY_ROW, ls), 0);
  WDBpatternFree(db_, ls);
  put(-1, 3);
  put(-1, 4);
  EXPECT_EQ(WDBlabelIsInLoop(db_, -1, 0), -1);
  WDBkey len;
  WDBpatternLength(db_, -1, &len);
  ASSERT_EQ(len.rows, 5);  // v LS LE v v: the loop end came with its start
  EXPECT_EQ(WDBlabelIsInLoop(db_, -1, 1), -1);  // a loop's own start is not inside it
  EXPECT_EQ(WDBlabelIsInLoop(db_, -1, 2), 1);   // its end is
  EXPECT_EQ(WDBlabelIsInLoop(db_, -1, 3), -1);
  EXPECT_EQ(WDBlabelIsInLoop(db_, -1, 4), -1);
}

}  // namespace

#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "tester/wdb/fmt.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"

namespace {

// A save killed at each step of the whole-file write leaves the old file.
TEST_F(Labels, KilledSaveKeepsTheOldFile) {
  put(-1, 0);
  ASSERT_EQ(WDBlabelInsert(db_, -1, "old", 0, 0), 0);
  ASSERT_EQ(WDBlabelSave(db_, nullptr), 0);
  std::string before = slurp(dir_ + "/wdb.lb");
  ASSERT_EQ(WDBlabelInsert(db_, -1, "new", 0, 0), 0);
  std::string other = (tmp_ / "other").string();
  fs::create_directories(other);
  ASSERT_EQ(WDBlabelSave(db_, other.c_str()), 0);
  std::string after = slurp(other + "/wdb.lb");
  for (int step = 0; step < 4; ++step) {
    pid_t pid = fork();
    if (pid == 0) {
      static int target;
      target = step;
      wdb::safeFileHook = [](int s) {
        if (s == target) _exit(9);
      };
      WDBlabelSave(db_, nullptr);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string now = slurp(dir_ + "/wdb.lb");
    EXPECT_TRUE(now == before || now == after) << step << ": " << now;  // never a torn file
    before = now;
  }
}

// Random texts into the label reader, the format writer and the scan-state
// setters: refused or accepted, never a fault (run under the sanitizers).
TEST_F(Labels, SeededFuzzOfReadersAndSetters) {
  std::mt19937 rng(20116);
  const std::string alphabet = "LABEL 0123456789-\n\n\n ABCxyz?*XZ";
  put(-1, 0);
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask | WDB_SCANSTATES);
  int reg = WDBscanRegisterCreate(db_, "R", 37, 0, 3);
  int state = WDBscanStateCreate(db_, "S");
  ASSERT_GE(state, 0);
  ASSERT_EQ(WDBclose(db_), 0);
  std::string base = "LABEL 2 2\n3\nabc\n-1\n0\n5\n0\n2\nmc\n1\nx\n-1\n1\n5\n0\n0\n";
  for (int round = 0; round < 150; ++round) {
    std::string text = base;
    for (int k = rng() % 4; k >= 0; --k) {
      size_t at = rng() % (text.size() + 1);
      if (rng() % 2 && at < text.size())
        text[at] = alphabet[rng() % alphabet.size()];
      else
        text.insert(at, 1, alphabet[rng() % alphabet.size()]);
    }
    spit(dir_ + "/wdb.lb", text);
    int db = WDBopen(dir_.c_str(), 0, 8, 8, kMask | WDB_SCANSTATES);
    if (db >= 0) WDBclose(db);
  }
  std::remove((dir_ + "/wdb.lb").c_str());
  db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask | WDB_SCANSTATES);
  if (db_ < 0) PBdumpErrors();
  ASSERT_GE(db_, 0);
  std::vector<int> cols(40);
  for (int i = 0; i < 40; ++i) cols[static_cast<size_t>(i)] = i;
  WDBidList l{cols.data(), 40, 40};
  std::vector<unsigned char> row(WDB_ROW_HEAD + 24, 0);
  const std::string chars = "0123456789ABCDEFabcdefxXzZ?!*.- \t-";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int k = rng() % 14; k > 0; --k) text += chars[rng() % chars.size()];
    int radix = static_cast<int>(rng() % 6);
    l.len = static_cast<int>(rng() % 41);
    WDBfmtPut(-1, &l, reinterpret_cast<WDBpatternRow*>(row.data()), text.c_str(), radix, nullptr, 0, nullptr);
    WDBsetStateFmt(db_, state, reg, radix, text.c_str());
    std::free(WDBinqStateFmt(db_, state, reg, radix));
  }
}

}  // namespace

#include "tester/wdb/wdbutil.h"

namespace {

TEST_F(Labels, RowsAndCyclesOfTheMainPattern) {
  for (int i = 0; i < 4; ++i) {
    WDBpatternRow* row = WDBpatternNew(db_);
    row->setRepeat(i == 1 ? 3 : 1);  // row 1 takes cycles 1..3
    WDBkey key = zeroKey;
    key.rows = i;
    ASSERT_GE(WDBpatternInsert(db_, -1, &key, WDB_BY_ROW, row), 0);
    WDBpatternFree(db_, row);
  }
  EXPECT_EQ(WDBrowToCycle(db_, 2), 4);
  EXPECT_EQ(WDBcycleToRow(db_, 2), 1);
  EXPECT_EQ(WDBcycleToRow(db_, 5), 3);
  EXPECT_EQ(WDBrowToCycle(db_, 9), -1);
  EXPECT_EQ(WDBcycleToRow(db_, 99), -1);
}

}  // namespace
