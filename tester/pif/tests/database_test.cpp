// Handle-interface conventions (id layout, conversions, statuses) and the
// database operations: open/create, reopen of the same path, modes 1 and 0
// (a mode-0 database leaves its directory's files byte for byte), save,
// copy without patterns, rename, delete, check status and property list.
#include "tester/pif/pi_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tester/util/pb_files.h"
#include "tester/wdb/message.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

// Maps the bare name of each entry in dir to its full contents, read in binary so that two
// snapshots compare byte for byte. The map sorts by name, so the order in which the directory is
// walked does not matter, and an added or removed file shows up as well as a changed one.
std::map<std::string, std::string> files(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream s;
    // Inserting an empty file's buffer sets the fail bit on s, but str() still gives an empty
    // string, so the file keeps its entry.
    s << f.rdbuf();
    out[e.path().filename().string()] = s.str();
  }
  return out;
}

// An id carries its class in the high bits and a 24-bit index below; a set top bit marks a row.
// PIF_ALLSCAN is 117640512 = (7 << 24) + 200000, and unlike PIF_ALL it passes through PIFidtoWDBid
// unchanged.
TEST(PifIds, LayoutAndConversions) {
  PIFobjId row5 = static_cast<PIFobjId>(0x80000005u);
  EXPECT_EQ(PIFobjInqClass(nullptr, row5), PIF_ROW);
  EXPECT_EQ(PIFidtoWDBid(nullptr, row5), 5);
  EXPECT_EQ(WDBidtoPIFid(nullptr, 5, PIF_ROW), row5);
  EXPECT_EQ(WDBidtoPIFid(nullptr, 100000, PIF_GROUP), PIF_ALL);
  EXPECT_EQ(PIFidtoWDBid(nullptr, PIF_ALL), 100000);
  EXPECT_EQ(PIFidtoWDBid(nullptr, PIF_ALLSCAN), PIF_ALLSCAN);
  EXPECT_EQ(PIF_ALLSCAN, 117640512);
  EXPECT_EQ(PIFobjInqClass(nullptr, PIF_ALLSCAN), PIF_SCANGROUP);
  // As bits, -1 has the row marker set, so it has to be recognised before the class is decoded, or
  // it would pass for a row.
  EXPECT_EQ(PIFobjInqClass(nullptr, -1), -1);
  EXPECT_EQ(WDBidtoPIFid(nullptr, -1, PIF_GROUP), -1);
  EXPECT_EQ(PIFidtoWDBid(nullptr, -1), -1);
  // An index wider than 24 bits is masked: 0x1234567 loses its leading 1 and becomes 0x234567, so
  // it cannot spill into the class bits.
  EXPECT_EQ(WDBidtoPIFid(nullptr, 0x1234567, PIF_TIMEPLATE), (3 << 24) | 0x234567);
  EXPECT_EQ(WDBtoWDBid(nullptr), -1);
  EXPECT_EQ(WDBidtoWDB(-1), nullptr);
  // Slot 7 has no database here: a handle can be made for a slot that is not open, and -1 and null
  // stand for each other.
  EXPECT_EQ(WDBtoWDBid(WDBidtoWDB(7)), 7);
  const char* text = nullptr;
  EXPECT_EQ(PIFerrorStatus(WDBidtoWDB(15), &text), 1);  // not open
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(PIFsetFsync(0), 1);
}

// Gives each test its own directory and points QRBDIR at it. The table of open slots outlives a
// test, so TearDown, which also runs after a failed ASSERT, closes what is still open before tmp_
// is destroyed.
class PifDatabase : public ::testing::Test {
 protected:
  void SetUp() override { setenv("QRBDIR", tmp_.path().c_str(), 1); }
  void TearDown() override {
    for (int s = 0; s < WDB_MAX_OPEN; ++s)
      if (WDBinUse(s)) WDBclose(s);
  }
  kyp::test::TempDir tmp_;
};

TEST_F(PifDatabase, FailedStartUpTouchesNothing) {
  // Earlier tests in the same process may already have gone through start-up, so it is reset to
  // make the open below depend on the variable again. The next SetUp sets QRBDIR anew.
  QRBinitReset();
  unsetenv("QRBDIR");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PIFdataBaseOpen((tmp_ / "db").string().c_str(), 1, 16, 4), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("QRBDIR is not set"), std::string::npos);
  EXPECT_FALSE(fs::exists(tmp_ / "db"));
  for (int s = 0; s < WDB_MAX_OPEN; ++s) EXPECT_EQ(WDBinUse(s), 0);
}

TEST_F(PifDatabase, OpenCreateStatusAndClose) {
  std::string dir = (tmp_ / "db").string();
  fs::create_directories(dir);
  // An existing but empty directory does not count as a database.
  EXPECT_EQ(PIFdataBaseExists(dir.c_str()), 0);
  PIFdbHandle db = PIFdataBaseOpen(dir.c_str(), 1, 16, 1);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(PIFdataBaseOpen(dir.c_str(), 1, 16, 1), db);  // same path, same handle
  EXPECT_EQ(PIFdataBaseAlreadyOpen(dir.c_str()), WDBtoWDBid(db));
  // The mask 0x3FF covers bits 0 to 9; higher bits may have any value.
  EXPECT_EQ(db->openParts & 0x3FF, 0x3FF);  // every part, spec sheet included
  EXPECT_TRUE(fs::exists(std::string(db->path) + "/wdb.sdb"));  // in the working copy until saved
  // Status: a code stays until another failure overwrites it.
  EXPECT_EQ(PIFdataBaseSetPropertyList(db, PIF_ALL), 0);
  const char* text = nullptr;
  EXPECT_EQ(PIFerrorStatus(db, &text), 6);
  EXPECT_STREQ(text, "Object class incompatible with function");
  // A success leaves the earlier 6 in place, whereas the property list query further down answers
  // -1 for no list and sets the status to 0.
  EXPECT_EQ(PIFdataBaseSetPmode(db, 42), 1);
  EXPECT_EQ(PIFerrorStatus(db, nullptr), 6);
  EXPECT_EQ(PIFdataBaseInqPmode(db), 42);
  EXPECT_EQ(PIFdataBaseInqPropertyList(db), -1);
  EXPECT_EQ(PIFerrorStatus(db, nullptr), 0);
  EXPECT_EQ(PIFdataBaseSetPropertyList(db, (11 << 24) | 3), 1);
  EXPECT_EQ(PIFdataBaseInqPropertyList(db), (11 << 24) | 3);
  // Writes a code beyond the table straight into the handle; the lookup must answer with 21 and
  // its text instead of reading past the end.
  db->status = 99;
  EXPECT_EQ(PIFerrorStatus(db, &text), 21);
  EXPECT_STREQ(text, "INTERNAL ERROR: Error table out of date");
  // Check status: never checked, then checked clean, then modified.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(PIFdataBaseInqStatusValue(db, k), -1) << k;
  EXPECT_EQ(PIFdataBaseInqStatus(db), 0);
  std::FILE* sink = std::tmpfile();
  EXPECT_EQ(PIFdataBaseCheck(db, 1, 1, sink), 1);
  std::fclose(sink);
  EXPECT_EQ(PIFdataBaseInqStatusValue(db, 1), 0);
  EXPECT_EQ(PIFdataBaseInqStatusValue(db, 3), 1);  // no time plates
  // Returns the database id, not 1, and throws away the check results, so value 3 goes from 1 back
  // to -1.
  EXPECT_EQ(PIFdataBaseSetModified(db), WDBtoWDBid(db));
  EXPECT_EQ(PIFdataBaseInqModified(db), 1);
  EXPECT_EQ(PIFdataBaseInqStatusValue(db, 3), -1);
  char* name = PIFdataBaseInqName(db);
  EXPECT_EQ(std::string(name), dir);
  // The name is a heap string that the caller frees.
  std::free(name);
  EXPECT_EQ(PIFdataBaseRowCount(db), 0);
  EXPECT_EQ(PIFdataBaseDeferUpdate(db), 1);
  EXPECT_EQ(PIFdataBaseResumeUpdate(db), 1);
  EXPECT_EQ(PIFdataBaseClose(db), 1);
  // Nothing saved explicitly, yet the directory that held no database at the start holds one now:
  // the close wrote the working copy back.
  EXPECT_EQ(PIFdataBaseExists(dir.c_str()), 1);
  EXPECT_EQ(PIFdataBaseCompatible(dir.c_str()), 1);
  EXPECT_EQ(PIFdataBaseCompatible((tmp_ / "none").string().c_str()), -1);
  EXPECT_EQ(PIFdataBaseCompatible(nullptr), -1);
}

TEST_F(PifDatabase, ModeZeroLeavesTheDirectoryAlone) {
  std::string dir = (tmp_ / "db").string();
  PIFdbHandle db = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db, nullptr);
  WDBmsgParam p{10, 1, 0, nullptr};
  WDBmessageParam(WDBtoWDBid(db), &p);
  ASSERT_EQ(WDBmessageInsert(WDBtoWDBid(db), 1, 1), 0);
  ASSERT_EQ(PIFdataBaseClose(db), 1);
  // Taken after the close, because the close is what writes the files; an earlier snapshot would
  // not hold the message.
  auto before = files(dir);
  db = PIFdataBaseOpen(dir.c_str(), 0, 16, 4);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(WDBmessageCount(WDBtoWDBid(db), -1), 1);
  ASSERT_EQ(PIFdataBaseClose(db), 1);
  EXPECT_EQ(files(dir), before);
  // Reopened in mode 1 it reads back the same.
  db = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  EXPECT_EQ(WDBmessageCount(WDBtoWDBid(db), -1), 1);
  // A save into another directory makes a database there.
  std::string other = (tmp_ / "saved").string();
  EXPECT_EQ(PIFdataBaseSave(db, other.c_str()), 1);
  EXPECT_EQ(PIFdataBaseExists(other.c_str()), 1);
  // A null path is accepted as well. The database stays open here and is left to TearDown.
  EXPECT_EQ(PIFdataBaseSave(db, nullptr), 1);
}

TEST_F(PifDatabase, CopyRenameDelete) {
  std::string dir = (tmp_ / "db").string();
  PIFdbHandle db = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(PIFdataBaseClose(db), 1);
  std::string np = (tmp_ / "np").string();
  // The target comes first and the source second. This form takes paths and leaves the copy
  // closed; PIFdataBaseCopyNoPattern2 takes an open source and returns an open handle that needs
  // its own close.
  EXPECT_EQ(PIFdataBaseCopyNoPattern(np.c_str(), dir.c_str()), 1);
  EXPECT_EQ(PIFdataBaseExists(np.c_str()), 1);
  EXPECT_EQ(PIFdataBaseAlreadyOpen(np.c_str()), -1);
  EXPECT_EQ(PIFdataBaseCopyNoPattern(np.c_str(), dir.c_str()), 0);  // exists
  db = PIFdataBaseOpen(dir.c_str(), 1, 16, 4);
  PIFdbHandle copy = PIFdataBaseCopyNoPattern2((tmp_ / "np2").string().c_str(), db);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, db);
  EXPECT_EQ(PIFdataBaseClose(copy), 1);
  EXPECT_EQ(PIFdataBaseClose(db), 1);
  // Renaming a database onto itself, or from a null or empty path, is refused and must leave dir
  // intact for the real rename below.
  EXPECT_EQ(PIFdataBaseRename(dir.c_str(), dir.c_str()), 0);
  EXPECT_EQ(PIFdataBaseRename(nullptr, dir.c_str()), 0);
  EXPECT_EQ(PIFdataBaseRename("", dir.c_str()), 0);
  std::string moved = (tmp_ / "moved").string();
  EXPECT_EQ(PIFdataBaseRename(dir.c_str(), moved.c_str()), 1);
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_EQ(PIFdataBaseExists(moved.c_str()), 1);
  // A null path is a failure, while a path whose directory is already gone counts as success, so
  // deleting twice is harmless.
  EXPECT_EQ(PIFdataBaseDelete(nullptr), 0);
  EXPECT_EQ(PIFdataBaseDelete(moved.c_str()), 1);
  EXPECT_FALSE(fs::exists(moved));
  EXPECT_EQ(PIFdataBaseDelete(moved.c_str()), 1);  // no directory: nothing to do
}

}  // namespace
