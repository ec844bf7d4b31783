// A writer killed at any moment: the database reopens as a completed save.
//
// The writer adds, per generation g, kSignals signals "s<g>_<k>" and as many
// properties (type g, value "v<g>_<k>") to one property list, and kRows
// vector rows (repeat count 1000 g + k + 1) at the end of the main pattern,
// then saves. Property and row pages go through small caches, so evictions
// between saves write pages. After each kill the database is opened read-only (which must
// change nothing in its directory) and then writable (which finishes an
// interrupted save), and both must show exactly the state of one completed
// generation. WDB_CRASH_TRIALS raises the number of random kills.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/wdb.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/wdb/workcopy.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMask = WDB_PROPERTIES | WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS;
constexpr int kSignals = 40;
constexpr int kRows = 40;
constexpr int kGenerations = 4;

// What a database shows: sorted signal names and the property list's items.
struct State {
  std::vector<std::string> signals;
  std::vector<std::string> props;
  std::vector<int> rows;  // repeat counts in row order
  bool operator==(const State& o) const { return signals == o.signals && props == o.props && rows == o.rows; }
};

State expected(int generations) {
  State s;
  for (int g = 1; g <= generations; ++g)
    for (int k = 0; k < kSignals; ++k) {
      s.signals.push_back("s" + std::to_string(g) + "_" + std::to_string(k));
      s.props.push_back(std::to_string(g) + " v" + std::to_string(g) + "_" + std::to_string(k));
    }
  for (int g = 1; g <= generations; ++g)
    for (int k = 0; k < kRows; ++k) s.rows.push_back(1000 * g + k + 1);
  std::sort(s.signals.begin(), s.signals.end());
  std::sort(s.props.begin(), s.props.end());
  return s;
}

// The generation whose state the open database shows; -1 for none (a mix).
int generation_of(int slot) {
  State got;
  int n = 0;
  WDBsignalRec** all = WDBsignalInqAll(slot, &n);
  for (int i = 0; all && i < n; ++i)
    if (all[i] && all[i]->name && all[i]->name[0] == 's') got.signals.push_back(all[i]->name);
  int list = WDBinqProps(slot);
  if (list >= 0)
    for (WDBproperty* p = WDBpropInqFirst(slot, list, -1); p; p = WDBpropInqNext(slot, list, -1))
      got.props.push_back(std::to_string(p->type) + " " + (p->value ? p->value : "-"));
  for (int r = 0;; ++r) {
    WDBkey key = zeroKey;
    key.rows = r;
    WDBpatternRow* row = WDBpatternInqRow(slot, -1, &key, WDB_BY_ROW);
    if (!row) break;
    got.rows.push_back(row->repeat());
    WDBpatternFree(slot, row);
  }
  std::sort(got.signals.begin(), got.signals.end());
  std::sort(got.props.begin(), got.props.end());
  for (int g = 0; g <= kGenerations; ++g)
    if (got == expected(g)) return g;
  return -1;
}

// Adds generation g to the open database.
void add_generation(int slot, int g) {
  if (WDBinqProps(slot) < 0) WDBsetProps(slot, WDBpropListNew(slot));
  for (int k = 0; k < kSignals; ++k) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = strdup(("s" + std::to_string(g) + "_" + std::to_string(k)).c_str());
    r->type = 0;
    r->direction = 0;
    r->first = r->last = -1;
    if (WDBsignalAdd(slot, r) < 0) _exit(3);
    std::string value = "v" + std::to_string(g) + "_" + std::to_string(k);
    WDBproperty p{g, value.data()};
    if (WDBpropInsert(slot, WDBinqProps(slot), &p) != 0) _exit(3);
  }
  for (int k = 0; k < kRows; ++k) {
    WDBkey end = zeroKey;
    WDBpatternLength(slot, -1, &end);
    WDBpatternRow* row = WDBpatternNew(slot);
    row->setType(WDB_ROW_VECTOR);
    row->setRepeat(1000 * g + k + 1);
    WDBkey key = zeroKey;
    key.rows = end.rows;
    int id = WDBpatternInsert(slot, -1, &key, WDB_BY_ROW, row);
    WDBpatternFree(slot, row);
    if (id < 0) _exit(3);
  }
}

// Names, modes and bytes of every entry of a directory tree.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string v = std::to_string(st.st_mode) + ":";
    if (e.is_regular_file()) v += kyp::test::read_file(e.path());
    all[e.path().string()] = v;
  }
  return all;
}

class Crash : public ::testing::Test {
 protected:
  void SetUp() override {
    views_ = tmp_.path() / "views";
    fs::create_directories(views_);
    setenv("TMPDIR", views_.c_str(), 1);
    db_ = (tmp_.path() / "db").string();
  }
  void TearDown() override { unsetenv("TMPDIR"); }

  // Opens read-only, then writable; both must show one completed generation,
  // the same, and the read-only open must leave the directory as it was.
  int check_reopen(const std::string& trial) {
    SCOPED_TRACE(trial);
    // A writer killed before its open made the folder saved nothing: the
    // read-only open refuses the missing database and creates nothing.
    if (!fs::exists(db_)) {
      EXPECT_LT(WDBopen(db_.c_str(), 0, 4, 4, kMask), 0);
      EXPECT_FALSE(fs::exists(db_)) << "read-only open created the database";
      EXPECT_TRUE(fs::is_empty(views_)) << "read-only working copy left";
      return 0;
    }
    auto before = snapshot(db_);
    int slot = WDBopen(db_.c_str(), 0, 4, 4, kMask);
    EXPECT_GE(slot, 0) << "read-only open refused";
    if (slot < 0) return -1;
    int seen = generation_of(slot);
    EXPECT_GE(seen, 0) << "read-only open shows a mix";
    EXPECT_EQ(WDBclose(slot), 0);
    EXPECT_EQ(snapshot(db_), before) << "read-only open changed the database";
    slot = WDBopen(db_.c_str(), 1, 4, 4, kMask);
    EXPECT_GE(slot, 0) << "writable open refused";
    if (slot < 0) return -1;
    EXPECT_EQ(generation_of(slot), seen);
    EXPECT_EQ(WDBclose(slot), 0);
    EXPECT_TRUE(fs::is_empty(views_)) << "read-only working copy left";
    // The writable open removed the killed writer's working copy and
    // finished or dropped its stage.
    for (const auto& e : fs::directory_iterator(db_))
      EXPECT_EQ(e.path().filename().string().compare(0, 3, "wdb"), 0) << e.path();
    return seen;
  }

  kyp::test::TempDir tmp_;
  fs::path views_;
  std::string db_;
};

// Writer: generations from..kGenerations, each saved; `save_hook_at` >= 0
// kills the writer at that step of the save of generation `from`.
[[noreturn]] void writer(const std::string& db, int from, int save_hook_at) {
  static int target;
  static int count;
  target = save_hook_at;
  count = 0;
  int slot = WDBopen(db.c_str(), 1, 4, 4, kMask);
  if (slot < 0) _exit(2);
  for (int g = from; g <= kGenerations; ++g) {
    add_generation(slot, g);
    if (g == from && target >= 0)
      wdb::workCopyHook = [](const char*) {
        if (count++ == target) ::kill(::getpid(), SIGKILL);
      };
    if (WDBsave(slot) != 0) _exit(4);
    wdb::workCopyHook = nullptr;
    if (target >= 0) _exit(0);
  }
  WDBclose(slot);
  _exit(0);
}

int wait_child(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(Crash, KilledAtEveryStepOfASave) {
  // Generation 1 saved; the save of generation 2 killed at each of its steps.
  pid_t pid = fork();
  if (pid == 0) {
    int slot = WDBopen(db_.c_str(), 1, 4, 4, kMask);
    add_generation(slot, 1);
    _exit(WDBclose(slot) == 0 ? 0 : 1);
  }
  ASSERT_EQ(wait_child(pid), 0);
  auto saved = snapshot(db_);
  int points = 0;
  for (int step = 0;; ++step) {
    std::fflush(nullptr);
    pid = fork();
    if (pid == 0) writer(db_, 2, step);
    int status = wait_child(pid);
    bool killed = WIFSIGNALED(status);
    int seen = check_reopen("step " + std::to_string(step));
    EXPECT_TRUE(seen == 1 || seen == 2) << "step " << step << ": generation " << seen;
    if (!killed) {
      EXPECT_EQ(seen, 2);
      break;
    }
    ++points;
    // Back to generation 1 for the next step.
    fs::remove_all(db_);
    fs::create_directories(db_);
    for (const auto& [path, v] : saved) {
      std::string data = v.substr(v.find(':') + 1);
      std::FILE* f = std::fopen(path.c_str(), "wb");
      std::fwrite(data.data(), 1, data.size(), f);
      std::fclose(f);
    }
    ASSERT_LT(step, 500) << "the save never completed";
  }
  if (std::getenv("WDB_CRASH_VERBOSE")) std::fprintf(stderr, "%d kill points\n", points);
  // Copy writes, syncs, the manifest and its rename, the renames into place.
  EXPECT_GT(points, 8);
}

TEST_F(Crash, KilledAtRandomMoments) {
  const char* env = std::getenv("WDB_CRASH_TRIALS");
  int trials = env ? std::atoi(env) : 12;
  std::mt19937 rnd(92);
  // One whole run of the writer sets the span the kills are drawn from.
  auto start = std::chrono::steady_clock::now();
  std::fflush(nullptr);
  pid_t whole = fork();
  if (whole == 0) writer(db_, 1, -1);
  ASSERT_EQ(wait_child(whole), 0);
  ASSERT_EQ(check_reopen("whole run"), kGenerations);
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  fs::remove_all(db_);
  int last = 0;
  for (int t = 0; t < trials; ++t) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) writer(db_, last + 1 > kGenerations ? kGenerations : last + 1, -1);
    std::this_thread::sleep_for(std::chrono::microseconds(rnd() % (span.count() + 1)));
    ::kill(pid, SIGKILL);
    wait_child(pid);
    int seen = check_reopen("trial " + std::to_string(t));
    if (std::getenv("WDB_CRASH_VERBOSE")) std::fprintf(stderr, "trial %d: generation %d\n", t, seen);
    ASSERT_GE(seen, last) << "a completed save was lost";
    last = seen;
    if (last == kGenerations) {
      fs::remove_all(db_);
      last = 0;
    }
  }
}

TEST_F(Crash, ReadOnlyOpenRefusesWhatItCannotReadAndCreatesNothing) {
  std::string missing = (tmp_.path() / "missing").string();
  EXPECT_LT(WDBopen(missing.c_str(), 0, 4, 4, kMask), 0);
  EXPECT_FALSE(fs::exists(missing));
  int slot = WDBopen(db_.c_str(), 1, 4, 4, kMask);
  add_generation(slot, 1);
  ASSERT_EQ(WDBclose(slot), 0);
  // A read-only copy of the database (files 0444, folder 0555) opens alike.
  for (const auto& e : fs::directory_iterator(db_)) fs::permissions(e.path(), fs::perms::owner_read);
  fs::permissions(db_, fs::perms::owner_read | fs::perms::owner_exec);
  auto before = snapshot(db_);
  slot = WDBopen(db_.c_str(), 0, 4, 4, kMask);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(generation_of(slot), 1);
  add_generation(slot, 2);  // changes of a read-only open stay in its copy
  EXPECT_EQ(WDBsave(slot), 0);
  EXPECT_EQ(WDBclose(slot), 0);
  EXPECT_EQ(snapshot(db_), before);
  fs::permissions(db_, fs::perms::owner_all);
  // A store file that is a device is refused with its name.
  fs::remove(fs::path(db_) / "wdb.l");
  fs::create_symlink("/dev/zero", fs::path(db_) / "wdb.l");
  PBclearError();
  EXPECT_LT(WDBopen(db_.c_str(), 0, 4, 4, kMask), 0);
  ASSERT_GT(PBinqNumErrors(), 0);
  std::string why = PBerrorAt(PBinqNumErrors() - 1)->detail;
  EXPECT_NE(why.find("wdb.l: is not a regular file"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_empty(views_));
  // The pattern part points the process's temporary folder at the working
  // copy; after the close it names no removed folder.
  fs::remove(fs::path(db_) / "wdb.l");
  slot = WDBopen(db_.c_str(), 0, 4, 4, WDB_PATTERNS | WDB_SIGNALS);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(std::string(getQRB_tmpdir()), openDBs[slot].path);
  ASSERT_EQ(WDBclose(slot), 0);
  std::string shared = getQRB_tmpdir();
  EXPECT_TRUE(shared.empty() || fs::is_directory(shared)) << shared;
}

// A link planted under the stage's name is dropped, never followed: the
// folder it points at keeps its files.
TEST_F(Crash, PlantedStageLinkIsNotFollowed) {
  int slot = WDBopen(db_.c_str(), 1, 4, 4, kMask);
  add_generation(slot, 1);
  ASSERT_EQ(WDBclose(slot), 0);
  fs::path victim = tmp_.path() / "victim";
  fs::create_directories(victim);
  kyp::test::write_file(victim / "wdb.s", "keep");
  kyp::test::write_file(victim / "COMMIT", "WDBSAVE 1\nwdb.s\nEND\n");
  fs::create_directory_symlink(victim, fs::path(db_) / ".wdbsave");
  slot = WDBopen(db_.c_str(), 1, 4, 4, kMask);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(generation_of(slot), 1);
  ASSERT_EQ(WDBclose(slot), 0);
  EXPECT_EQ(kyp::test::read_file(victim / "wdb.s"), "keep");
  EXPECT_TRUE(fs::exists(victim / "COMMIT"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(db_) / ".wdbsave")));
}

TEST_F(Crash, SaveKeepsFileModesAndLeavesNoWorkingCopy) {
  int slot = WDBopen(db_.c_str(), 1, 4, 4, kMask);
  add_generation(slot, 1);
  ASSERT_EQ(WDBclose(slot), 0);
  for (const auto& e : fs::directory_iterator(db_))
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  slot = WDBopen(db_.c_str(), 1, 4, 4, kMask);
  add_generation(slot, 2);
  ASSERT_EQ(WDBclose(slot), 0);
  for (const auto& e : fs::directory_iterator(db_)) {
    EXPECT_EQ(e.path().filename().string().compare(0, 3, "wdb"), 0) << e.path();
    EXPECT_EQ(fs::status(e.path()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << e.path();
  }
}

// The handler's removal empties nested folders without following a link
// out of the copy.
TEST_F(Crash, HandlerRemovalTakesNestedFoldersAndNoLinkTarget) {
  fs::path copy = tmp_.path() / "copy";
  fs::create_directories(copy / "inner" / "deeper");
  for (int i = 0; i < 300; ++i) kyp::test::write_file(copy / ("f" + std::to_string(i)), "x");
  kyp::test::write_file(copy / "inner" / "deeper" / "g", "y");
  fs::path outside = tmp_.path() / "outside";
  fs::create_directories(outside);
  kyp::test::write_file(outside / "keep", "z");
  fs::create_directory_symlink(outside, copy / "link");
  wdb::workCopyRemoveInHandler(copy.c_str());
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(outside / "keep"));
}

}  // namespace
