// Output sets: all targets new or all as they were, temporary files removed
// on signals and by the next run (xpt_outset.h, xpt_tempfiles.h).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_outset.h"
#include "lib/xpt/xpt_tempfiles.h"
#include "lib/xpt/tests/xpt_test_util.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::read_file;
using kyp::test::write_file;

using xpt_test::names;

TEST(XptOutset, AllTargetsChangeTogetherOrNoneDoes) {
  kyp::test::TempDir dir;
  const std::string a = (dir / "p.0.flt").string(), b = (dir / "p.1.flt").string(), c = (dir / "p.2.flt").string();
  write_file(a, "old a\n");
  write_file(b, "old b\n");
  fs::create_directory(c);  // the last rename fails: the first two are put back
  {
    xpt_outset set;
    for (const std::string* t : {&a, &b, &c}) std::fputs("new\n", set.open(*t));
    std::string failed;
    EXPECT_FALSE(set.commit(&failed));
    EXPECT_EQ(failed, c);
  }
  EXPECT_EQ(read_file(a), "old a\n");
  EXPECT_EQ(read_file(b), "old b\n");
  EXPECT_EQ(names(dir.path()), (std::set<std::string>{"p.0.flt", "p.1.flt", "p.2.flt"}));

  // A target that did not exist before is removed again.
  fs::remove(a);
  {
    xpt_outset set;
    for (const std::string* t : {&a, &b, &c}) std::fputs("new\n", set.open(*t));
    EXPECT_FALSE(set.commit());
  }
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(read_file(b), "old b\n");

  fs::remove(c);
  xpt_outset set;
  for (const std::string* t : {&a, &b, &c}) std::fputs("new\n", set.open(*t));
  EXPECT_EQ(read_file(b), "old b\n");  // nothing changes before the commit
  ASSERT_TRUE(set.commit());
  for (const std::string* t : {&a, &b, &c}) EXPECT_EQ(read_file(*t), "new\n");
  EXPECT_EQ(names(dir.path()).size(), 3u);
}

// A FIFO target is written through and stays a FIFO (a device such as
// /dev/null is written the same way: a rename would replace the node); a
// symbolic link stays and the file it names is replaced; a link under /dev
// is written through, whatever it leads to (/dev/stdout).
TEST(XptOutset, SpecialTargetsAreWrittenThroughAndKept) {
  kyp::test::TempDir dir;
  const std::string fifo = (dir / "out.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = read_file(fifo); });
  const std::string real = (dir / "real.flt").string(), link = (dir / "link.flt").string();
  write_file(real, "old\n");
  fs::create_symlink("real.flt", link);
  {
    xpt_outset set;
    std::FILE* f = set.open(fifo);
    ASSERT_NE(f, nullptr);
    std::fputs("through the fifo\n", f);
    std::fputs("new\n", set.open(link));
    EXPECT_TRUE(set.commit());
  }
  reader.join();
  EXPECT_EQ(received, "through the fifo\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(real), "new\n");
  EXPECT_EQ(names(dir.path()), (std::set<std::string>{"out.fifo", "real.flt", "link.flt"}));

  for (const char* name : {"/dev/null", "/dev/stdout", "/dev/fd/1"}) {
    std::string final_name;
    bool direct = false;
    ASSERT_TRUE(xpt_output_target(name, &final_name, &direct)) << name;
    EXPECT_TRUE(direct) << name;
    EXPECT_EQ(final_name, name);
  }
}

// A removal in the set goes with the renames: undone when a rename fails,
// done when the set commits; a target already gone is passed over.
TEST(XptOutset, RemovalsGoWithTheSet) {
  kyp::test::TempDir dir;
  const std::string a = (dir / "p.0.flt").string(), stale = (dir / "p.5.flt").string();
  const std::string bad = (dir / "p.1.flt").string();
  write_file(stale, "old part\n");
  fs::create_directory(bad);
  {
    xpt_outset set;
    std::fputs("new\n", set.open(a));
    set.remove(stale);
    std::fputs("new\n", set.open(bad));
    EXPECT_FALSE(set.commit());
  }
  EXPECT_EQ(read_file(stale), "old part\n");
  EXPECT_EQ(names(dir.path()), (std::set<std::string>{"p.1.flt", "p.5.flt"}));
  fs::remove(bad);
  xpt_outset set;
  std::fputs("new\n", set.open(a));
  set.remove(stale);
  set.remove((dir / "p.9.flt").string());
  ASSERT_TRUE(set.commit());
  EXPECT_EQ(names(dir.path()), std::set<std::string>{"p.0.flt"});
}

// A file cut by a file-size limit (as by a full disk) fails the commit:
// no target changes, no temporary file stays.
TEST(XptOutset, AFailedWriteChangesNothing) {
  kyp::test::TempDir dir;
  const std::string a = (dir / "a").string(), b = (dir / "b").string();
  write_file(a, "old\n");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    xpt_outset set;
    std::fputs("new\n", set.open(a));
    std::FILE* fb = set.open(b);
    for (int i = 0; i < 1000; ++i) std::fputs("0123456789\n", fb);
    std::string failed;
    ::_exit(!set.commit(&failed) && failed == b ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(a), "old\n");
  EXPECT_EQ(names(dir.path()), std::set<std::string>{"a"});
}

// A run ended by each cleanup signal before its commit leaves the targets
// and no temporary file; it ends by the signal, as without the handler.
TEST(XptOutset, SignalsRemoveTheTemporaryFiles) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    kyp::test::TempDir dir;
    const std::string a = (dir / "a.flt").string();
    write_file(a, "old\n");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      xpt_outset set;
      std::fputs("new\n", set.open(a));
      std::fputs("new\n", set.open((dir / "b.flt").string()));
      std::fflush(nullptr);
      ::raise(sig);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"a.flt"}) << sig;
    EXPECT_EQ(read_file(a), "old\n");
  }
}

// What a run killed outright left is removed by the next run that writes
// the same target; a run still going keeps its files.
TEST(XptTempfiles, TheNextRunRemovesLeftoversOfDeadRuns) {
  kyp::test::TempDir dir;
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string left = ".x.flt." + std::to_string(dead) + ".Ab12Cd";
  const std::string live = ".x.flt." + std::to_string(::getppid()) + ".Ab12Cd";
  const std::string other = ".y.flt." + std::to_string(dead) + ".Ab12Cd";
  for (const std::string* n : {&left, &live, &other}) write_file((dir / *n).string(), "");
  std::string temp;
  const int fd = xpt_temp_create((dir / "x.flt").string(), &temp);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const auto got = names(dir.path());
  EXPECT_FALSE(got.count(left));
  EXPECT_TRUE(got.count(live));
  EXPECT_TRUE(got.count(other));
  EXPECT_TRUE(got.count(fs::path(temp).filename().string()));
  xpt_temp_remove(temp);
  EXPECT_FALSE(fs::exists(temp));
}

}  // namespace
