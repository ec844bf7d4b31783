// Whole-file writes of the store killed part-way: a SafeFile save and the
// property strip. A signal the process can catch leaves the old file and no
// temporary file; one it cannot (SIGKILL) leaves the old file and a
// temporary file that the next write of the same file removes.
#include "tester/wdb/safefile.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/qrb_hooks.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/wdb.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

// Every entry of a folder with its contents.
std::map<std::string, std::string> entries(const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::directory_iterator(dir)) all[e.path().filename().string()] = kyp::test::read_file(e.path());
  return all;
}

// Runs `body` in a child and returns the signal that ended it (0 when it
// ended otherwise).
template <class Body>
int killed_by(Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

int save(const fs::path& dir, const std::string& text) {
  wdb::SafeFile f;
  if (!f.open(dir.c_str(), "x") || !f.write(text.data(), text.size())) return -2;
  return f.commit();
}

int g_signal = 0;
int g_step = 0;

struct Kill {
  int signal;
  int step;  // 1: before the write, 2: before the rename
};

void PrintTo(const Kill& k, std::ostream* os) { *os << sigabbrev_np(k.signal) << " at step " << k.step; }

class SafeWrite : public ::testing::TestWithParam<Kill> {
 protected:
  void TearDown() override {
    wdb::safeFileHook = nullptr;
    PBclearError(0);
  }
  kyp::test::TempDir tmp;
};

TEST_P(SafeWrite, SaveKilledKeepsOldFile) {
  kyp::test::write_file(tmp.path() / "x", "old");
  g_signal = GetParam().signal;
  g_step = GetParam().step;
  int sig = killed_by([&] {
    wdb::safeFileHook = [](int step) {
      if (step == g_step) ::raise(g_signal);
    };
    save(tmp.path(), "new");
  });
  ASSERT_EQ(sig, g_signal);
  if (g_signal != SIGKILL) {
    EXPECT_EQ(entries(tmp.path()), (std::map<std::string, std::string>{{"x", "old"}}));
    return;
  }
  // The killed run's temporary file is left; the next save removes it.
  EXPECT_EQ(entries(tmp.path()).size(), 2u);
  EXPECT_EQ(kyp::test::read_file(tmp.path() / "x"), "old");
  ASSERT_EQ(save(tmp.path(), "newer"), 0);
  EXPECT_EQ(entries(tmp.path()), (std::map<std::string, std::string>{{"x", "newer"}}));
}

// The strip builds new wdb.l and wdb.v beside the old ones; its first
// allocation comes after both exist, and is where the test kills it.
TEST(PropertyStrip, KilledKeepsOldFiles) {
  kyp::test::TempDir tmp;
  fs::create_directories(tmp.path() / "work");
  setQRB_tmpdir((tmp.path() / "work").c_str());
  for (int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    fs::path db = tmp.path() / sigabbrev_np(signal);
    int slot = WDBopen(db.c_str(), 1, 0, 4, WDB_PROPERTIES);
    ASSERT_GE(slot, 0);
    int list = WDBpropListNew(slot);
    WDBproperty p{3, const_cast<char*>("value")};
    ASSERT_EQ(WDBpropInsert(slot, list, &p), 0);
    ASSERT_EQ(WDBclose(slot), 0);
    const auto before = entries(db);
    g_signal = signal;
    int sig = killed_by([&] {
      QRBgetHooks().sys_malloc = [](size_t) -> void* {
        ::raise(g_signal);
        return nullptr;
      };
      QRBgetHooks().sys_calloc = [](size_t, size_t) -> void* {
        ::raise(g_signal);
        return nullptr;
      };
      wdbPropStrip(db.c_str());
    });
    ASSERT_EQ(sig, signal);
    if (signal != SIGKILL) {
      EXPECT_EQ(entries(db), before);
      continue;
    }
    // Both new files are left; the next strip removes them.
    EXPECT_EQ(entries(db).size(), before.size() + 2);
    ASSERT_EQ(wdbPropStrip(db.c_str()), 0);
    EXPECT_EQ(entries(db).size(), before.size());
  }
  PBclearError(0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SafeWrite,
                         ::testing::Values(Kill{SIGTERM, 1}, Kill{SIGINT, 2}, Kill{SIGHUP, 1}, Kill{SIGKILL, 1},
                                           Kill{SIGKILL, 2}),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param.signal)) + "_step" +
                                  std::to_string(info.param.step);
                         });

}  // namespace
