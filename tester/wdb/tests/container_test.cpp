// The database container: wdb.h read and written (checked by an
// independent Python reader), the fixed part orders with parts
// that fail, the status texts, working copies, and a save killed midway.
#include "tester/wdb/wdb.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/tests/util_test.h"
#include "tester/wdb/safefile.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

// Python reader of wdb.h: prints the nine words, or the fields present.
const char* kHeaderReader = R"(
import struct, sys
data = open(sys.stdin.read().strip(), 'rb').read()
assert len(data) == 36, len(data)
print(' '.join(str(x) for x in struct.unpack('>9i', data)))
)";

// The reader takes the path on stdin and fails unless the file has exactly 36 bytes. Its print
// adds a newline, which is why the expected texts end in one.
std::string py_header(const fs::path& dir) {
  return qrbtest::run_python(kHeaderReader, (dir / "wdb.h").string());
}

// Builds header bytes as big-endian words; cut then shortens them to a byte count. Nine words cut
// at 34 lose the last two bytes of the ninth word.
std::string be_words(std::vector<int32_t> words, size_t cut = std::string::npos) {
  std::string s(words.size() * 4, '\0');
  for (size_t i = 0; i < words.size(); ++i)
    xpt_put_be32s(reinterpret_cast<unsigned char*>(s.data()) + 4 * i, words[i]);
  return s.substr(0, cut);
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before a test compares them.
  std::sort(names.begin(), names.end());
  return names;
}

// Searches the whole error list, because the expected error need not be the last one pushed.
bool has_error(int number) {
  for (int i = 0; i < PBinqNumErrors(); ++i)
    if (PBerrorAt(i) && PBerrorAt(i)->number == number) return true;
  return false;
}

// Fake parts recording their calls; a part whose name is in `failing`
// fails every operation.
std::vector<std::string> calls;
// Holds part indexes, which are compared with the template argument P.
std::vector<int> failing;
// The operations are plain function pointers that carry no context, so each part index needs its
// own instantiation to know which part was called.
template <int P>
struct Fake {
  // The call is recorded before the result is chosen, so failing calls show up too: opening part 3
  // logs "3o" whether it returns 0 or -2.
  static int r(const char* op) {
    calls.push_back(std::to_string(P) + op);
    return std::find(failing.begin(), failing.end(), P) != failing.end() ? -2 : 0;
  }
  static int open(int, int, int) { return r("o"); }
  static int reload(int) { return r("r"); }
  static int save(int, const char*) { return r("s"); }
  static int copy(const char*, const char*) { return r("c"); }
  static int close(int) { return r("x"); }
  static int destroy(int) { return r("d"); }
  static int del(const char*) { return r("D"); }
  // The initializers are positional and must follow the field order of WDBpartOps.
  static constexpr WDBpartOps ops{open, reload, save, copy, close, destroy, del};
};

// Fills entries 0 to WDBP_COUNT - 1. The table keeps only pointers, which stay valid because each
// ops is static.
template <int... P>
void install(std::integer_sequence<int, P...>) {
  ((wdbPartTable[P] = &Fake<P>::ops), ...);
}

// The part table is global to the process, so the fixture saves it, lets a test change it and puts
// it back.
class Container : public ::testing::Test {
 protected:
  void SetUp() override {
    PBclearError(0);
    calls.clear();
    failing.clear();
    std::copy(std::begin(wdbPartTable), std::end(wdbPartTable), saved);
    // Tests start with no parts at all; an open with mask 0 still works and handles just the
    // folder and wdb.h.
    for (auto& p : wdbPartTable) p = nullptr;
  }
  void TearDown() override {
    // Must come before the table is restored: slots opened through the fakes have to be closed
    // through them, not through parts that never opened them.
    WDBcloseAll(0);
    std::copy(std::begin(saved), std::end(saved), wdbPartTable);
    PBclearError(0);
  }
  const WDBpartOps* saved[WDBP_COUNT];
  kyp::test::TempDir tmp;
};

TEST_F(Container, NewDatabaseWritesHeaderOnClose) {
  fs::path db = tmp / "new.wdb";
  int slot = WDBopen(db.c_str(), 1, 24, 8, 0);
  ASSERT_EQ(slot, 0);
  EXPECT_TRUE(fs::is_directory(db));
  // The folder is there but wdb.h is not until the close, so the database does not count as
  // existing yet.
  EXPECT_EQ(WDBexists(db.c_str()), 0);
  EXPECT_EQ(getWDBOpenState(), 0);
  EXPECT_STREQ(WDBstatusMsg(slot), "WDBCHECKER utility has not been run\n");
  *WDBinqStatus(slot) = {0, 2, 1, 0};
  WDBsetProps(slot, 77);
  // Same path again: same slot, first open's columns and write flag kept.
  EXPECT_EQ(WDBopen(db.c_str(), 0, 99, 8, 0), slot);
  EXPECT_EQ(openDBs[slot].columns, 24);
  EXPECT_EQ(openDBs[slot].writable, 1);
  // One close frees the slot although the path was opened twice; opens are not counted.
  EXPECT_EQ(WDBclose(slot), 0);
  EXPECT_EQ(WDBinUse(slot), 0);
  // After the two version words and -1 come the 24 columns, the four status words 0 2 1 0 and the
  // property list 77.
  EXPECT_EQ(py_header(db), "9 6 -1 24 0 2 1 0 77\n");
  EXPECT_EQ(WDBexists(db.c_str()), 1);
  EXPECT_EQ(WDBcompatible(db.c_str()), 1);

  // The 5 passed here loses to the 24 stored in the header.
  slot = WDBopen(db.c_str(), 0, 5, 8, 0);
  EXPECT_EQ(WDBinqProps(slot), 77);
  EXPECT_EQ(openDBs[slot].initialColumns, 24);
  // From {0, 2, 1, 0}, the second word gives the 2 timing errors and the third the 1 pattern
  // warning.
  EXPECT_STREQ(WDBstatusMsg(slot),
               "2 errors in timing\nno warnings in timing\nno errors in patterns\n1 warning in patterns\n");
  // A change makes the stored check counts stale, so the text goes back to saying the checker has
  // not run.
  WDBsetModified(slot);
  EXPECT_STREQ(WDBstatusMsg(slot), "WDBCHECKER utility has not been run\n");
  *WDBinqStatus(slot) = {-1, 0, -1, -3};
  EXPECT_STREQ(WDBstatusMsg(slot), "no errors in timing\nunknown number of warnings in timing\npatterns have not been checked\n");
  *WDBinqStatus(slot) = {0, 0, 0, 0};
  EXPECT_STREQ(WDBstatusMsg(slot), "no errors or warnings\n");
  EXPECT_EQ(WDBclose(slot), 0);
  EXPECT_EQ(py_header(db), "9 6 -1 24 0 2 1 0 77\n");  // read-only: unchanged
}

TEST_F(Container, HeaderVariants) {
  struct Case {
    std::string bytes;
    int open_ok;
    int error;         // error number pushed, 0 none
    std::string after; // Python view of wdb.h after a writable close
  };
  // Older headers are accepted and rewritten as version 9, and a second word of 3 becomes 6 while
  // 8 is kept. Version 1 has no status words, so its fifth word, 42, is the property list and the
  // four counts become -1. A missing or cut ninth word reads as -1. A second word of 7 gives error
  // 124; a first word of 0, 10 or -5, or too few words, gives 125.
  const std::vector<Case> cases = {
      {be_words({1, 3, 5, 10, 42}), 1, 0, "9 6 5 10 -1 -1 -1 -1 42\n"},
      {be_words({4, 3, 5, 10, 1, 2, 3, 4, 9}), 1, 0, "9 6 5 10 1 2 3 4 9\n"},
      {be_words({5, 8, -1, 10, 0, 0, 0, 0}), 1, 0, "9 8 -1 10 0 0 0 0 -1\n"},
      {be_words({9, 6, 1, 2, 0, 0, 0, 0, 5}, 34), 1, 0, "9 6 1 2 0 0 0 0 -1\n"},
      {be_words({5, 7, -1, 10, 0, 0, 0, 0, -1}), 0, 124, ""},
      {be_words({10, 6, -1, 10, 0, 0, 0, 0, -1}), 0, 125, ""},
      {be_words({0, 6, -1, 10, 0, 0, 0, 0, -1}), 0, 125, ""},
      {be_words({-5, 6, -1, 10}), 0, 125, ""},
      {be_words({9, 6, -1, 10, 0, 0}), 0, 125, ""},
      {be_words({9, 6}), 0, 125, ""},
      {"", 0, 125, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The trace keeps n from before the increment below, so trace 3 belongs to folder h3.
    SCOPED_TRACE(n);
    fs::path db = tmp / ("h" + std::to_string(n++));
    fs::create_directory(db);
    kyp::test::write_file(db / "wdb.h", c.bytes);
    PBclearError(0);
    // Columns are passed as 0, so the 10 or 2 in the rewritten header can only come from the file.
    int slot = WDBopen(db.c_str(), 1, 0, 0, 0);
    if (!c.open_ok) {
      EXPECT_EQ(slot, -1);
      EXPECT_TRUE(has_error(c.error));
      // A refused open frees its slot and leaves the folder as it was, even though it asked for
      // write access.
      EXPECT_EQ(WDBalreadyOpen(db.c_str()), -1);
      EXPECT_EQ(kyp::test::read_file(db / "wdb.h"), c.bytes);
      EXPECT_EQ(listing(db), std::vector<std::string>{"wdb.h"});
      // 0 means the header was read but does not fit; -1 means it could not be read as a header.
      EXPECT_EQ(WDBcompatible(db.c_str()), c.error == 124 ? 0 : -1);
      continue;
    }
    ASSERT_GE(slot, 0);
    // No change was made in between: a writable close writes the header anyway.
    EXPECT_EQ(WDBclose(slot), 0);
    EXPECT_EQ(py_header(db), c.after);
  }
}

TEST_F(Container, StatusCodes) {
  // The folder has to exist first, because the open below is read-only.
  fs::create_directories(tmp / "s");
  int slot = WDBopen((tmp / "s").c_str(), 0, 0, 0, 0);
  const char* text = "untouched";
  EXPECT_EQ(WDBerrorStatus(slot, &text), 0);
  EXPECT_STREQ(text, "Successful completion");
  wdbSetStatus(slot, 34);
  EXPECT_EQ(WDBerrorStatus(slot, &text), 34);
  EXPECT_STREQ(text, "Invalid expression entered");
  // A code beyond the message table is reported as 21 with that entry's text.
  wdbSetStatus(slot, 99);
  EXPECT_EQ(WDBerrorStatus(slot, &text), 21);
  EXPECT_STREQ(text, "INTERNAL ERROR: Error table out of date");
  wdbClearStatus(slot);
  EXPECT_EQ(WDBerrorStatus(slot, nullptr), 0);
  text = "untouched";
  // Slot 15 is in range but not open and 16 is out of range. Both give 1 and leave the text
  // pointer alone, so callers must set it beforehand.
  EXPECT_EQ(WDBerrorStatus(15, &text), 1);
  EXPECT_EQ(WDBerrorStatus(16, &text), 1);
  EXPECT_STREQ(text, "untouched");
  wdbSetStatus(16, 3);  // no effect, no crash
}

TEST_F(Container, PartsRunInFixedOrdersAndFailuresGoOn) {
  install(std::make_integer_sequence<int, WDBP_COUNT>());
  fs::path db = tmp / "parts";
  int slot = WDBopen(db.c_str(), 1, 0, 0, 0x3ff);
  ASSERT_GE(slot, 0);
  // properties, pins, signals, pin groups, spec sheet, time plates,
  // patterns, tester data, messages, scan states, labels
  EXPECT_EQ(calls, (std::vector<std::string>{"0o", "1o", "3o", "2o", "5o", "4o", "6o", "7o", "8o", "9o", "10o"}));
  EXPECT_EQ(openDBs[slot].openParts, 0x3ff);

  calls.clear();
  // Only part 2, which depends on part 1, is left out of the save. The failure of part 4 holds
  // nothing back, and the slot stays modified so that the save can be repeated.
  failing = {1, 4};
  WDBsetModified(slot);
  EXPECT_EQ(WDBsave(slot), -2);
  // Pin groups are skipped after the pins failed; everything else saved.
  EXPECT_EQ(calls, (std::vector<std::string>{"0s", "1s", "3s", "4s", "5s", "6s", "7s", "8s", "9s", "10s"}));
  EXPECT_EQ(WDBinqModified(slot), 1);
  failing.clear();
  EXPECT_EQ(WDBsave(slot), 0);
  EXPECT_EQ(WDBinqModified(slot), 0);

  calls.clear();
  failing = {2};
  WDBsetModified(slot);
  // The reload visits the parts in the order of the open, goes on after a failure and keeps the
  // modified flag set.
  EXPECT_EQ(WDBreload(slot), -2);
  EXPECT_EQ(calls, (std::vector<std::string>{"0r", "1r", "3r", "2r", "5r", "4r", "6r", "7r", "8r", "9r", "10r"}));
  EXPECT_EQ(WDBinqModified(slot), 1);

  calls.clear();
  // Pins are not closed when the pin groups' close failed; the slot is
  // freed anyway and wdb.h written.
  EXPECT_EQ(WDBclose(slot), -2);
  EXPECT_EQ(calls, (std::vector<std::string>{"0x", "2x", "4x", "5x", "3x", "6x", "7x", "8x", "9x", "10x"}));
  EXPECT_EQ(WDBinUse(slot), 0);
  EXPECT_EQ(openDBs[slot].path, nullptr);
  EXPECT_TRUE(fs::exists(db / "wdb.h"));

  // A failing part open closes the parts it opened (latest first) and
  // frees the slot.
  calls.clear();
  failing = {3};
  EXPECT_EQ(WDBopen(db.c_str(), 1, 0, 0, 0x7), -1);
  EXPECT_EQ(WDBalreadyOpen(db.c_str()), -1);
  EXPECT_EQ(calls, (std::vector<std::string>{"0o", "1o", "3o", "1x", "0x"}));
}

TEST_F(Container, PartsNotBuiltAreRefused) {
  // All other entries are null from SetUp. A mask that names such a part is refused as a whole,
  // before the folder is created.
  wdbPartTable[WDBP_PROPERTIES] = &Fake<0>::ops;
  fs::path db = tmp / "refused";
  EXPECT_EQ(WDBopen(db.c_str(), 1, 0, 0, 0x5), -1);
  EXPECT_EQ(WDBopen(db.c_str(), 1, 0, 0, 0x8), -1);  // time plates need the spec sheet
  EXPECT_EQ(WDBopenTimeplates(db.c_str(), 1, 0, 0), -1);
  EXPECT_EQ(WDBalreadyOpen(db.c_str()), -1);
  EXPECT_FALSE(fs::exists(db));
  EXPECT_GE(WDBopen(db.c_str(), 1, 0, 0, 0x1 | 0x400), 0);  // bits above 0x200 ignored
}

TEST_F(Container, SaveAsCopiesPartsThatAreNotOpen) {
  // Only this part is open, so it saves itself; the files of the closed parts are copied. The
  // editor file wdb.SEini is not carried over.
  wdbPartTable[WDBP_PROPERTIES] = &Fake<0>::ops;
  fs::path db = tmp / "src", other = tmp / "dst";
  fs::create_directory(db);
  kyp::test::write_file(db / "wdb.s", "signals");
  kyp::test::write_file(db / "wdb.pd", "rows");
  kyp::test::write_file(db / "wdb.SEini", "editor");
  int slot = WDBopen(db.c_str(), 0, 0, 0, 0x1);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(WDBsaveAs(slot, other.c_str()), 0);
  EXPECT_EQ(listing(other), (std::vector<std::string>{"wdb.h", "wdb.pd", "wdb.s"}));
  EXPECT_EQ(kyp::test::read_file(other / "wdb.s"), "signals");
  // The slot stays on the source database after the copy.
  EXPECT_STREQ(WDBinqName(slot), db.c_str());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "0s"), 1);
  EXPECT_EQ(WDBclose(slot), 0);
  EXPECT_FALSE(fs::exists(db / "wdb.h"));  // read-only: nothing written
}

TEST_F(Container, SlotsRunOut) {
  std::vector<int> slots;
  fs::create_directories(tmp / "one-more");
  for (int i = 0; i < 16; ++i) {
    fs::create_directories(tmp / ("d" + std::to_string(i)));
    slots.push_back(WDBopen((tmp / ("d" + std::to_string(i))).c_str(), 0, 0, 0, 0));
  }
  EXPECT_EQ(slots.front(), 0);
  EXPECT_EQ(slots.back(), 15);
  EXPECT_EQ(WDBopen((tmp / "one-more").c_str(), 0, 0, 0, 0), -1);
  // With all 16 slots taken, the freed one is the only place the next open can go.
  EXPECT_EQ(WDBclose(3), 0);
  EXPECT_EQ(WDBopen((tmp / "one-more").c_str(), 0, 0, 0, 0), 3);
}

TEST_F(Container, BackupFileIsAnExclusiveCopy) {
  fs::path db = tmp / "b", work = tmp / "work";
  fs::create_directories(db);
  fs::create_directories(work);
  kyp::test::write_file(db / "wdb.s", "content");
  char* copy = BackupFile(db.c_str(), "wdb.s", work.c_str());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(fs::path(copy).parent_path(), work);
  EXPECT_EQ(kyp::test::read_file(copy), "content");
  // A missing source file still gives a new, empty backup with its own name; null is returned when
  // the work folder does not exist.
  char* empty = BackupFile(db.c_str(), "wdb.none", work.c_str());
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(std::string(copy), empty);
  EXPECT_TRUE(fs::exists(empty));
  EXPECT_EQ(fs::file_size(empty), 0u);
  std::free(copy);
  std::free(empty);
  EXPECT_EQ(BackupFile(db.c_str(), "wdb.s", (tmp / "missing").c_str()), nullptr);
}

// A child saves a database and is killed before each write and before the
// rename; the reopened database has either the old or the new header.
TEST_F(Container, KilledSaveKeepsOldOrNewHeader) {
  fs::path db = tmp / "crash";
  int slot = WDBopen(db.c_str(), 1, 3, 0, 0);
  WDBsetProps(slot, 1);
  ASSERT_EQ(WDBclose(slot), 0);
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    // The save runs in a child so that SIGKILL ends only that process and the test can inspect
    // what is left.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Static, so that the hook's lambda can use it without a capture.
      static int kill_at;
      kill_at = k;
      wdb::safeFileHook = [](int step) {
        if (step == kill_at) ::kill(::getpid(), SIGKILL);
      };
      int s = WDBopen(db.c_str(), 1, 3, 0, 0);
      WDBsetProps(s, 2);
      WDBsave(s);
      // Leaves without running destructors; a normal return would let the child's copy of the
      // fixture remove the folder that the parent still needs.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The save reaches four hook steps. With k = 5 the hook never fires and the child exits
    // normally.
    EXPECT_EQ(WIFSIGNALED(status), k <= 4);
    int32_t header[4], check[4];
    int props = 0;
    PBclearError(0);
    EXPECT_EQ(ReadWDBheader(db.c_str(), header, check, &props), 1);
    // All four kills come before the new header is in place, so props stays 1 and the next round
    // starts from the same state. Only the complete save at k = 5 shows 2.
    EXPECT_EQ(props, k <= 4 ? 1 : 2);
    EXPECT_EQ(fs::file_size(db / "wdb.h"), 36u);
  }
}

}  // namespace
