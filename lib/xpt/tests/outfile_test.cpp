// Complete-or-absent output files, the name-or-extension openers, and the
// fault-list reader's range checks on the values read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <string>

#include "lib/xpt/xpt_fltio.h"
#include "lib/xpt/xpt_outfile.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::read_file;
using kyp::test::write_file;

size_t entries(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(XptOutfile, CommitReplacesTheTargetAtOnce) {
  kyp::test::TempDir dir;
  const std::string target = (dir / "x.flt").string();
  write_file(target, "old\n");
  xpt_outfile out;
  ASSERT_TRUE(out.open(target));
  std::fputs("new\n", out.fp());
  EXPECT_EQ(read_file(target), "old\n");  // untouched while being written
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(read_file(target), "new\n");
  EXPECT_EQ(entries(dir.path()), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(XptOutfile, AbandonAndDestructionLeaveTheTarget) {
  kyp::test::TempDir dir;
  const std::string target = (dir / "x.flt").string();
  write_file(target, "old\n");
  {
    xpt_outfile out;
    ASSERT_TRUE(out.open(target));
    std::fputs("partial", out.fp());
  }
  EXPECT_EQ(read_file(target), "old\n");
  EXPECT_EQ(entries(dir.path()), 1u);
  xpt_outfile missing;
  EXPECT_FALSE(missing.open((dir / "no" / "x.flt").string()));
  EXPECT_FALSE(missing.commit());
}

TEST(XptOutfile, AFailedWriteIsReportedAndLeavesTheTarget) {
  kyp::test::TempDir dir;
  const std::string target = (dir / "x.flt").string();
  write_file(target, "old\n");
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  xpt_outfile out;
  ASSERT_TRUE(out.open(target));
  for (int i = 0; i < 1000; ++i) std::fputs("0123456789\n", out.fp());
  const bool ok = out.commit();
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(ok);
  EXPECT_EQ(read_file(target), "old\n");
  EXPECT_EQ(entries(dir.path()), 1u);
}

// What each special target becomes after a committed write.
struct SpecialTarget {
  const char* name;
  // Makes the target in `dir` and returns the path to open.
  std::function<std::string(const fs::path& dir)> make;
  // Checks the outcome after "new\n" was committed.
  std::function<void(const fs::path& dir, const std::string& target)> check;
};

TEST(XptOutfile, SpecialTargetsAreWrittenThroughAndKept) {
  const SpecialTarget cases[] = {
      {"relative symlink to a file",
       [](const fs::path& d) {
         write_file(d / "real.flt", "old\n");
         fs::create_symlink("real.flt", d / "link.flt");
         return (d / "link.flt").string();
       },
       [](const fs::path& d, const std::string& t) {
         EXPECT_TRUE(fs::is_symlink(t));
         EXPECT_EQ(fs::read_symlink(t), "real.flt");
         EXPECT_EQ(read_file(d / "real.flt"), "new\n");
         EXPECT_EQ(entries(d), 2u);
       }},
      {"chain of links into another folder",
       [](const fs::path& d) {
         fs::create_directory(d / "far");
         write_file(d / "far" / "real.flt", "old\n");
         fs::create_symlink(d / "far" / "real.flt", d / "mid");
         fs::create_symlink("mid", d / "link.flt");
         return (d / "link.flt").string();
       },
       [](const fs::path& d, const std::string& t) {
         EXPECT_TRUE(fs::is_symlink(t));
         EXPECT_TRUE(fs::is_symlink(d / "mid"));
         EXPECT_EQ(read_file(d / "far" / "real.flt"), "new\n");
         EXPECT_EQ(entries(d / "far"), 1u);
       }},
      {"dangling symlink",
       [](const fs::path& d) {
         fs::create_symlink("made.flt", d / "link.flt");
         return (d / "link.flt").string();
       },
       [](const fs::path& d, const std::string& t) {
         EXPECT_TRUE(fs::is_symlink(t));
         EXPECT_EQ(read_file(d / "made.flt"), "new\n");
       }},
      {"/dev/null",
       [](const fs::path&) { return std::string("/dev/null"); },
       [](const fs::path&, const std::string& t) { EXPECT_TRUE(fs::is_character_file(t)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kyp::test::TempDir dir;
    const std::string target = c.make(dir.path());
    xpt_outfile out;
    ASSERT_TRUE(out.open(target));
    std::fputs("new\n", out.fp());
    ASSERT_TRUE(out.commit());
    c.check(dir.path(), target);
  }
}

TEST(XptOutfile, AFifoWithAReaderGetsTheDataAndStaysAFifo) {
  kyp::test::TempDir dir;
  const std::string fifo = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    std::FILE* in = std::fopen(fifo.c_str(), "r");
    if (!in) return;
    for (int c; (c = std::fgetc(in)) != EOF;) got += static_cast<char>(c);
    std::fclose(in);
  });
  xpt_outfile out;
  ASSERT_TRUE(out.open(fifo));
  EXPECT_TRUE(out.direct());
  std::fputs("through the pipe\n", out.fp());
  EXPECT_TRUE(out.commit());
  reader.join();
  EXPECT_EQ(got, "through the pipe\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(XptOutfile, FoldersLinkLoopsAndOtherUsersLinksAreRefused) {
  kyp::test::TempDir dir;
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  xpt_outfile out;
  EXPECT_FALSE(out.open((dir / "a").string()));
  EXPECT_EQ(errno, ELOOP);
  fs::create_directory(dir / "sub");
  ASSERT_TRUE(out.open((dir / "sub").string()));
  EXPECT_FALSE(out.commit());  // a folder is never replaced
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  EXPECT_EQ(entries(dir.path()), 3u);
  // A link of another user (planted in a shared folder) is not followed.
  if (::geteuid() == 0) {
    write_file(dir / "victim", "precious\n");
    fs::create_symlink("victim", dir / "planted");
    ASSERT_EQ(::lchown((dir / "planted").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(out.open((dir / "planted").string()));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(read_file(dir / "victim"), "precious\n");
  }
}

TEST(XptOutfile, OpenersTryTheNameThenTheExtension) {
  kyp::test::TempDir dir;
  write_file(dir / "a.flt", "with extension\n");
  std::string used;
  std::FILE* fp = fopen_ext((dir / "a").string(), ".flt", "r", &used);
  ASSERT_NE(fp, nullptr);
  std::fclose(fp);
  EXPECT_EQ(used, (dir / "a.flt").string());
  write_file(dir / "a", "as written\n");
  const int fd = fdopen_ext((dir / "a").string(), ".flt", O_RDONLY, &used);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(used, (dir / "a").string());
  EXPECT_EQ(fopen_ext((dir / "b").string(), ".flt", "r"), nullptr);
}

TEST(XptFltRanges, ValuesAreCheckedBeforeNarrowing) {
  const char* lines[] = {"1 65537 256 257\n", "1 1 256 1\n", "1 1 0 268\n", "1 -40000 0 0\n", "1 1 -1 0\n"};
  for (const char* line : lines) {
    std::string text = std::string("1 1 0 1\n") + line;
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    xpt_flt_rec recs[2] = {};
    EXPECT_EQ(xpt_read_flt(in, recs, 2), 1) << line;
    std::fclose(in);
  }
}

}  // namespace
