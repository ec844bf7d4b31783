// Database directory operations: copy (fresh, into a database, refused
// into a foreign directory), copy without patterns (subroutine numbers and
// names kept, no rows, no pattern root, value-table pages carried), rename
// (only "wdb" entries move), a killed copy that leaves the source as it was,
// delete (refuses an open database, keeps other files) and dispose.
#include "tester/wdb/dirops.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/util/tests/util_test.h"
#include "tester/wdb/message.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/register.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

// Opens the parts that the tests look for in a copy. The pattern-free copy has to lose two of
// them, WDB_ATE and WDB_MESSAGES, so the source must hold both.
constexpr int kMask = WDB_PROPERTIES | WDB_PINS | WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS | WDB_ATE |
                      WDB_MESSAGES | WDB_LABELS;

// Reads the raw bytes of a file. A file that can't be opened gives an empty string, so a missing
// copy differs from any source file that has content.
std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class DirOps : public ::testing::Test {
 protected:
  // Builds and saves the source database and leaves it open in db_. DeleteAndDispose also calls it
  // by hand to rebuild the database after a delete.
  void SetUp() override {
    setQRB_tmpdir(tmp_.path().c_str());  // working copies of read-only opens
    src_ = (tmp_ / "src").string();
    db_ = WDBopen(src_.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db_, 0) << qrbtest::dump_error_stack();
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr("A");
    r->direction = 0;
    sig_ = WDBsignalAdd(db_, r);
    WDBtimePlate* p = WDBtimePlateNew();
    p->name = PBcopyStr("P");
    WDBtimePlateInsert(db_, p);
    for (const char* n : {"s0", "s1", "s2", "s3"}) WDBsubrNew(db_, n);
    // The gap at 1 matters: a copy that renumbered its subroutines would list 0, 1, 2 instead of
    // 0, 2, 3.
    WDBsubrDelete(db_, 1);  // subroutines 0, 2, 3
    // One vector row goes under each of -1, 0 and 2, while subroutine 3 stays without rows. The
    // caller frees its row buffer after each insert.
    for (int sub : {-1, 0, 2}) {
      WDBpatternRow* row = WDBpatternNew(db_);
      row->setType(WDB_ROW_VECTOR);
      row->setRepeat(1);
      WDBkey key = zeroKey;
      ASSERT_GE(WDBpatternInsert(db_, sub, &key, WDB_BY_ROW, row), 0);
      WDBpatternFree(db_, row);
    }
    WDBmsgParam p10{10, 5, 0, nullptr};
    WDBmessageParam(db_, &p10);
    ASSERT_EQ(WDBmessageInsert(db_, 1, 2), 0);
    WDBtesterReg* reg = WDBtesterRegNew(db_, 1, 2);
    reg->name = PBcopyStr("R");
    ASSERT_GE(WDBtesterRegPut(db_, reg), 0);
    WDBtesterRegFreeCopy(reg);
    // WDBcopy works from the directory path while db_ is still open, so the content has to be on
    // disk before a test starts.
    ASSERT_EQ(WDBsave(db_), 0);
  }
  // Closes whichever slots are still in use instead of relying on db_, so a test may return early
  // or leave a copy open. It runs before tmp_ is destroyed.
  void TearDown() override {
    for (int s = 0; s < WDB_MAX_OPEN; ++s)
      if (WDBinUse(s)) WDBclose(s);
  }
  kyp::test::TempDir tmp_;
  std::string src_;
  int db_ = -1;
  int sig_ = -1;
};

// Directory iteration has no defined order, so the names are sorted to make two listings
// comparable with ==.
std::vector<std::string> names(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(DirOps, CopyWholeAndRefusedTargets) {
  std::string dst = (tmp_ / "copy").string();
  ASSERT_EQ(WDBcopy(dst.c_str(), src_.c_str()), 0);
  for (const std::string& n : names(src_)) EXPECT_EQ(slurp(dst + "/" + n), slurp(src_ + "/" + n)) << n;
  // Into a database: overwritten; into a directory without wdb.h: refused.
  ASSERT_EQ(WDBcopy(dst.c_str(), src_.c_str()), 0);
  std::string foreign = (tmp_ / "foreign").string();
  fs::create_directories(foreign);
  // The refusal must come before the first write, hence the check that the directory is still
  // empty.
  EXPECT_EQ(WDBcopy(foreign.c_str(), src_.c_str()), -2);
  EXPECT_TRUE(fs::is_empty(foreign));
  int c = WDBopen(dst.c_str(), 0, 8, 8, kMask);
  ASSERT_GE(c, 0);
  EXPECT_EQ(WDBmessageCount(c, -1), 1);
  EXPECT_EQ(WDBtesterRegInqLength(c, "R"), 1);
  WDBkey len;
  WDBpatternLength(c, 2, &len);
  EXPECT_EQ(len.rows, 1);
}

TEST_F(DirOps, CopyWithoutPatternsKeepsSubroutineNumbers) {
  std::string dst = (tmp_ / "np").string();
  // Takes the open source's handle and returns the handle of the opened copy, unlike WDBcopy,
  // which takes two paths and returns 0.
  int c = WDBcopyNoPattern(dst.c_str(), db_);
  ASSERT_GE(c, 0);
  std::vector<int> subs;
  // WDBsubrInqNext gets only the database handle, so the position of the walk is kept by the
  // library. A negative number ends the walk.
  for (int s = WDBsubrInqFirst(c); s >= 0; s = WDBsubrInqNext(c)) subs.push_back(s);
  EXPECT_EQ(subs, (std::vector<int>{0, 2, 3}));
  EXPECT_STREQ(WDBsubrInqName(c, 2), "s2");
  for (int s : {-1, 0, 2}) {
    WDBkey len;
    WDBpatternLength(c, s, &len);
    EXPECT_EQ(len.rows, 0) << s;
  }
  // The id handed out by the source finds the signal in the copy too, so signal ids survive the
  // copy.
  EXPECT_NE(WDBsignalInqByID(c, sig_), nullptr);
  EXPECT_NE(WDBtimePlateInqByName(c, "P"), nullptr);
  EXPECT_EQ(openDBs[c].openParts & (WDB_ATE | WDB_MESSAGES), 0);
  int32_t header[4], status[4];
  ASSERT_EQ(ReadWDBheader(dst.c_str(), header, status, nullptr), 1);
  EXPECT_EQ(header[2], -1);  // no pattern root
  ASSERT_EQ(WDBclose(c), 0);
  EXPECT_FALSE(fs::exists(dst + "/wdbate.r"));
  EXPECT_EQ(slurp(dst + "/wdb.m"), slurp(src_ + "/wdb.m"));
  // An existing target is refused.
  EXPECT_EQ(WDBcopyNoPattern(dst.c_str(), db_), -1);
  int t = WDBopenTempCopy(db_);
  ASSERT_GE(t, 0);
  // The name is taken into a std::string before WDBdispose ends the slot, so the check below
  // doesn't depend on the slot.
  std::string tdir = WDBinqName(t);
  EXPECT_EQ(WDBdispose(t), 0);
  EXPECT_FALSE(fs::exists(tdir));
  // The source's spec sheet still writes to its own directory.
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = -1;
  EXPECT_TRUE(fs::exists(src_ + "/wdb.sdb"));
}

TEST_F(DirOps, RenameMovesOnlyWdbEntries) {
  ASSERT_EQ(WDBclose(db_), 0);
  std::ofstream(src_ + "/notes.txt") << "keep";
  // Listed after the close, so files written by closing are included. notes.txt is in the list too
  // and is taken out below to get the names expected in the target.
  std::vector<std::string> before = names(src_);
  std::string dst = (tmp_ / "moved").string();
  ASSERT_EQ(WDBrename(src_.c_str(), dst.c_str()), 0);
  EXPECT_EQ(names(src_), (std::vector<std::string>{"notes.txt"}));
  before.erase(std::find(before.begin(), before.end(), "notes.txt"));
  EXPECT_EQ(names(dst), before);
  int c = WDBopen(dst.c_str(), 0, 8, 8, kMask);
  ASSERT_GE(c, 0);
  EXPECT_EQ(WDBmessageCount(c, -1), 1);
  WDBclose(c);
  // A second rename into a fresh target removes the emptied source.
  std::string again = (tmp_ / "again").string();
  // dst holds nothing but moved entries, so its directory goes as well, whereas notes.txt kept
  // src_ in place above.
  ASSERT_EQ(WDBrename(dst.c_str(), again.c_str()), 0);
  EXPECT_FALSE(fs::exists(dst));
  // A failing move removes the target the rename created.
  EXPECT_EQ(WDBrename((tmp_ / "nosuch").string().c_str(), (tmp_ / "t2").string().c_str()), -2);
  EXPECT_FALSE(fs::exists(tmp_ / "t2"));
}

TEST_F(DirOps, KilledCopyLeavesTheSourceReadable) {
  ASSERT_EQ(WDBclose(db_), 0);
  const std::vector<std::string> all = names(src_);
  std::string before;
  for (const std::string& n : all) before += slurp(src_ + "/" + n);
  for (int k = 0; k < 6; ++k) {
    // Each round gets its own target, so what a killed copy left behind can't affect the next one.
    std::string dst = (tmp_ / ("k" + std::to_string(k))).string();
    pid_t pid = fork();
    if (pid == 0) {
      WDBcopy(dst.c_str(), src_.c_str());
      // _exit ends the child at once. Returning instead would run TearDown and the remaining tests
      // a second time in the child.
      _exit(0);
    }
    // The delays run from 0 to 1500 microseconds in steps of 300, to stop the copy at different
    // points. A child that has already finished stays a zombie until waitpid, so the kill still
    // addresses the right pid.
    usleep(static_cast<useconds_t>(k * 300));
    kill(pid, SIGKILL);
    int status = 0;
    // After this the child can no longer touch a file, so the source can be read. Its status isn't
    // checked, because both a killed and a completed copy are acceptable.
    waitpid(pid, &status, 0);
    std::string now;
    for (const std::string& n : names(src_)) now += slurp(src_ + "/" + n);
    EXPECT_EQ(now, before) << k;
  }
  int c = WDBopen(src_.c_str(), 0, 8, 8, kMask);
  ASSERT_GE(c, 0);
  EXPECT_EQ(WDBmessageCount(c, -1), 1);
}

TEST_F(DirOps, DeleteAndDispose) {
  EXPECT_EQ(WDBdelete(src_.c_str()), -2);  // open
  EXPECT_TRUE(fs::exists(src_ + "/wdb.h"));
  ASSERT_EQ(WDBclose(db_), 0);
  // WDBdelete removes this editor file along with the database, while WDBdispose below leaves
  // wdb.TEini behind.
  std::ofstream(src_ + "/wdb.SEini") << "x";
  std::ofstream(src_ + "/other.txt") << "x";
  EXPECT_EQ(WDBdelete(src_.c_str()), 0);
  EXPECT_EQ(names(src_), (std::vector<std::string>{"other.txt"}));
  fs::remove(src_ + "/other.txt");
  // A failing ASSERT inside SetUp leaves only SetUp, not this test; the checks that follow would
  // then fail.
  SetUp();
  ASSERT_EQ(WDBclose(db_), 0);
  EXPECT_EQ(WDBdelete(src_.c_str()), 0);
  EXPECT_FALSE(fs::exists(src_));
  // A directory that doesn't exist counts as deleted, not as an error.
  EXPECT_EQ(WDBdelete((tmp_ / "none").string().c_str()), 0);
  // Dispose removes every part file and wdb.h; editor files keep the directory.
  SetUp();
  std::ofstream(src_ + "/wdb.TEini") << "x";
  // Dispose takes the handle of an open database and frees its slot, whereas WDBdelete takes a
  // path and refuses while the database is open.
  EXPECT_EQ(WDBdispose(db_), 0);
  EXPECT_EQ(WDBinUse(db_), 0);
  EXPECT_EQ(names(src_), (std::vector<std::string>{"wdb.TEini"}));
}

}  // namespace
