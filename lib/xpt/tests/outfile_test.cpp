// Complete-or-absent output files, the name-or-extension openers, and the
// fault-list reader's range checks on the values read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Checks that new content reaches a target only through a commit, by comparing the target's text
// and the number of entries in its folder before and after. The count takes in dot files, so a
// temporary file left behind shows as one entry too many. The usual path is open, write through
// fp(), then commit; abandoning or destroying the object drops the new content. Failures are
// provoked with directories in the target's place, file-size limits and killed children. The last
// tests cover the openers and the fault-list reader.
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
  // The mask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a mask of 022 this expects 0644, the mode a plain fopen would give a new file.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// The temporary file carries the writer's pid: what a run killed outright
// left is removed by the next run writing the same file, a live run's file
// is not. Opening installs no signal handler (a simulator's SIGINT opens its
// interrupt menu and must stay its own).
TEST(XptOutfile, KilledRunsTemporaryIsRemovedByTheNextRun) {
  kyp::test::TempDir dir;
  const std::string target = (dir / "m.fmd").string();
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    xpt_outfile out;
    // The child leaves by _exit, so it does not run the test program's exit handlers or flush its
    // copied buffers.
    if (!out.open(target)) ::_exit(1);
    std::fputs("partial", out.fp());
    // The data is pushed to the file first; SIGKILL cannot be caught, so no destructor or handler
    // can remove the file afterwards.
    std::fflush(out.fp());
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  // Waiting also reaps the child. Until then its pid still exists and its file could pass for that
  // of a live run.
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The temporary name is a dot, the target's file name, the writer's pid and a suffix.
  const std::string left_prefix = ".m.fmd." + std::to_string(writer) + ".";
  std::string left;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind(left_prefix, 0) == 0) left = e.path().string();
  ASSERT_FALSE(left.empty()) << "the killed writer's temporary file is pid-named";
  const std::string live = (dir / (".m.fmd." + std::to_string(::getpid() == 1 ? 2 : 1) + ".Ab12Cd")).string();
  write_file(live, "");  // pid 1 (or 2) is alive
  // The dead writer's pid with another target's name: cleanup is limited to the target being
  // opened.
  const std::string other = (dir / (".n.fmd." + std::to_string(writer) + ".Ab12Cd")).string();
  write_file(other, "");

  struct sigaction mine {}, seen {};
  // A lambda without captures converts to a plain function pointer, so the handler can be compared
  // by address after the open.
  mine.sa_handler = [](int) {};
  sigemptyset(&mine.sa_mask);
  struct sigaction saved {};
  ::sigaction(SIGINT, &mine, &saved);
  xpt_outfile out;
  ASSERT_TRUE(out.open(target));
  ::sigaction(SIGINT, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, mine.sa_handler);
  ::sigaction(SIGINT, &saved, nullptr);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  out.abandon();
}

// A pattern file and its fault list change together: a rename that fails
// puts the first back, a write that fails keeps both, success replaces both.
TEST(XptOutfile, APairIsCommittedTogether) {
  kyp::test::TempDir dir;
  const std::string flt = (dir / "m.out.flt").string(), tvc = (dir / "m.tvc").string();
  write_file(flt, "old list\n");
  fs::create_directory(tvc);  // the second rename fails
  {
    xpt_outfile a, b;
    ASSERT_TRUE(a.open(flt));
    ASSERT_TRUE(b.open(tvc));
    std::fputs("new list\n", a.fp());
    std::fputs("new patterns\n", b.fp());
    // The list is renamed first and the patterns second, so the old list has to be restored when
    // the second rename meets the directory.
    EXPECT_FALSE(xpt_commit_together(a, b));
  }
  EXPECT_EQ(read_file(flt), "old list\n");
  // Just the list and the directory remain, with no temporary or backup file.
  EXPECT_EQ(entries(dir.path()), 2u);
  fs::remove(tvc);
  write_file(tvc, "old patterns\n");
  const pid_t pid = ::fork();  // the second cut by a file-size limit, as by a full disk
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Lowering the hard limit cannot be undone without privilege, so this is done in a child. With
    // SIGXFSZ ignored, a write past the limit returns an error and does not kill the process.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    xpt_outfile a, b;
    if (!a.open(flt) || !b.open(tvc)) ::_exit(2);
    std::fputs("new list\n", a.fp());
    // 1000 lines of 11 bytes make 11000, well past 4096, while the short list fits. Only the
    // second file fails, and neither target may change.
    for (int i = 0; i < 1000; ++i) std::fputs("0123456789\n", b.fp());
    ::_exit(xpt_commit_together(a, b) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Status 0 means the commit was refused, 1 that it went through and 2 that an open failed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(flt), "old list\n");
  EXPECT_EQ(read_file(tvc), "old patterns\n");
  EXPECT_EQ(entries(dir.path()), 2u);
  xpt_outfile a, b;
  ASSERT_TRUE(a.open(flt));
  ASSERT_TRUE(b.open(tvc));
  std::fputs("new list\n", a.fp());
  std::fputs("new patterns\n", b.fp());
  ASSERT_TRUE(xpt_commit_together(a, b));
  EXPECT_EQ(read_file(flt), "new list\n");
  EXPECT_EQ(read_file(tvc), "new patterns\n");
  EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(XptOutfile, AbandonAndDestructionLeaveTheTarget) {
  kyp::test::TempDir dir;
  const std::string target = (dir / "x.flt").string();
  write_file(target, "old\n");
  {
    xpt_outfile out;
    ASSERT_TRUE(out.open(target));
    // The scope ends without a commit, so the destructor has to remove the temporary file.
    std::fputs("partial", out.fp());
  }
  EXPECT_EQ(read_file(target), "old\n");
  EXPECT_EQ(entries(dir.path()), 1u);
  xpt_outfile missing;
  EXPECT_FALSE(missing.open((dir / "no" / "x.flt").string()));
  // A commit after a failed open reports failure too, so a caller that checks only the commit
  // still learns of it.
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
  // Only the soft limit is lowered, so the process can raise it again afterwards.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  xpt_outfile out;
  ASSERT_TRUE(out.open(target));
  for (int i = 0; i < 1000; ++i) std::fputs("0123456789\n", out.fp());
  // The result is kept so that the limit is restored before any check prints, as the output may
  // itself go to a file.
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
         // A relative link is resolved from the link's own folder, not from the working directory.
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
         // The final file lives here, so a leftover temporary file is looked for in this folder
         // and not beside the link.
         EXPECT_EQ(entries(d / "far"), 1u);
       }},
      {"dangling symlink",
       [](const fs::path& d) {
         fs::create_symlink("made.flt", d / "link.flt");
         return (d / "link.flt").string();
       },
       [](const fs::path& d, const std::string& t) {
         EXPECT_TRUE(fs::is_symlink(t));
         // The missing file is created under the name the link holds, and the link itself stays.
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
  // Opening a FIFO for writing needs a reader at the other end, so the reader runs in its own
  // thread.
  std::thread reader([&] {
    std::FILE* in = std::fopen(fifo.c_str(), "r");
    if (!in) return;
    // The character is held in an int, so that EOF stays distinct from a byte of 0xff.
    for (int c; (c = std::fgetc(in)) != EOF;) got += static_cast<char>(c);
    std::fclose(in);
  });
  xpt_outfile out;
  ASSERT_TRUE(out.open(fifo));
  // Direct means written straight to the target; a rename would put a regular file in place of the
  // FIFO.
  EXPECT_TRUE(out.direct());
  std::fputs("through the pipe\n", out.fp());
  EXPECT_TRUE(out.commit());
  // The reader ends only at end of file, so the commit has to close the stream before this join.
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
  // errno is part of the result here and is read before another call can change it.
  EXPECT_EQ(errno, ELOOP);
  fs::create_directory(dir / "sub");
  // Opening a folder's name succeeds; the refusal comes at the commit, so callers have to check
  // both.
  ASSERT_TRUE(out.open((dir / "sub").string()));
  EXPECT_FALSE(out.commit());  // a folder is never replaced
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  EXPECT_EQ(entries(dir.path()), 3u);
  // A link of another user (planted in a shared folder) is not followed.
  if (::geteuid() == 0) {
    write_file(dir / "victim", "precious\n");
    fs::create_symlink("victim", dir / "planted");
    // Giving a file away needs root, hence the test on the user id. lchown changes the link
    // itself, where chown would follow it to the victim.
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
  // No file has the plain name yet, so the extension is tried, and the last argument receives the
  // name that opened.
  std::FILE* fp = fopen_ext((dir / "a").string(), ".flt", "r", &used);
  ASSERT_NE(fp, nullptr);
  std::fclose(fp);
  EXPECT_EQ(used, (dir / "a.flt").string());
  write_file(dir / "a", "as written\n");
  // Now both names exist and the plain one wins.
  const int fd = fdopen_ext((dir / "a").string(), ".flt", O_RDONLY, &used);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(used, (dir / "a").string());
  EXPECT_EQ(fopen_ext((dir / "b").string(), ".flt", "r"), nullptr);
}

TEST(XptFltRanges, ValuesAreCheckedBeforeNarrowing) {
  // Cut to 16 bits, 65537 becomes 1 and -40000 becomes 25536; cut to 8 bits, 256 becomes 0 and 268
  // becomes 12. Checked only after such a cut, these values could pass for valid ones.
  const char* lines[] = {"1 65537 256 257\n", "1 1 256 1\n", "1 1 0 268\n", "1 -40000 0 0\n", "1 1 -1 0\n"};
  for (const char* line : lines) {
    std::string text = std::string("1 1 0 1\n") + line;
    // The stream reads from the string's own storage, so the text has to outlive it.
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    xpt_flt_rec recs[2] = {};
    // The good first line is counted and the bad second one ends the reading. There is room for
    // two records, so the 1 does not come from a full array.
    EXPECT_EQ(xpt_read_flt(in, recs, 2), 1) << line;
    std::fclose(in);
  }
}

}  // namespace
