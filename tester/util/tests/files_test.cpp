// Paths, directories, files, temporary files and start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/tests/util_test.h"
#include "tests/support/kyp_test.h"

namespace {

using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;

// Runs fn in `dir` and comes back.
template <class Fn>
void in_dir(const std::filesystem::path& dir, Fn fn) {
  // The working directory belongs to the whole process, so it is put back for later tests. An
  // ASSERT that fails inside fn leaves fn only, and the last line still runs.
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  fn();
  std::filesystem::current_path(old);
}

TEST(QrbFiles, PathPieces) {
  EXPECT_STREQ(PBformFile("/a", "b"), "/a/b");
  EXPECT_STREQ(PBformFile("/a/", "b"), "/a/b");
  EXPECT_STREQ(PBformFile("", "b"), "b");
  // PBformDir returns the second part unchanged when the first is empty or a lone slash, so both
  // slashes of //x survive.
  EXPECT_STREQ(PBformDir("", "//x"), "//x");
  EXPECT_STREQ(PBformDir("/", "//x"), "//x");
  EXPECT_STREQ(PBformDir("d", "e"), "d/e");
  EXPECT_STREQ(PBextractFileName("/a/b/c.wdb"), "c.wdb");
  EXPECT_STREQ(PBextractFileName("c"), "c");
  char p[] = "/a/b/c";
  EXPECT_STREQ(PBmakeDirName(p), "/a/b");
  setQRBdir("/lib/qrb");
  EXPECT_STREQ(PBformQrbFile("tables", "pins"), "/lib/qrb/tables/pins");
  // Without the wanted extension the text is changed in place, its dot becoming an underscore, and
  // the caller's pointer is set to a new block with .wdb added. The caller owns that block and
  // frees it; n1 is an array and must not be freed.
  char n1[] = "a.b";
  char* name = n1;
  QRBcheckExtension(&name, ".wdb");
  EXPECT_STREQ(name, "a_b.wdb");
  EXPECT_STREQ(n1, "a_b");
  std::free(name);
  // Case does not matter for the extension. A name that already has it keeps its pointer, so
  // comparing pointers tells a caller whether there is a new block to free.
  char n2[] = "x.WDB";
  name = n2;
  QRBcheckExtension(&name, ".wdb");
  EXPECT_EQ(name, n2);
  // The last dot starts the extension, but only if it comes after the ], so a.b]x has none.
  char n3[] = "dir]x.y.z";
  EXPECT_STREQ(QRBinqExtension(n3), ".z");
  char n4[] = "a.b]x";
  EXPECT_EQ(QRBinqExtension(n4), nullptr);
}

// A name is the prefix, qrb, the process id in at least five digits and a two-digit counter.
// Expecting 00 and 01 needs this to be the first use of the counter in the process, so a test
// added ahead of it must not draw names.
TEST(QrbFiles, TemporaryNamesCountUp) {
  char expect[64];
  std::snprintf(expect, sizeof expect, "tqrb%05u00", static_cast<unsigned>(getpid()));
  EXPECT_STREQ(PBmakeTmpName("t"), expect);
  std::snprintf(expect, sizeof expect, "tqrb%05u01", static_cast<unsigned>(getpid()));
  EXPECT_STREQ(PBmakeTmpName("t"), expect);
  PBclearError();
  // 247 characters plus qrb, five or more digits and the counter make at least 257; the name is
  // refused with null and one entry.
  EXPECT_EQ(PBmakeTmpName(std::string(247, 'p').c_str()), nullptr);
  EXPECT_EQ(PBinqNumErrors(), 1);
  PBclearError();
}

TEST(QrbFiles, TemporaryFilesAreCreatedExclusively) {
  TempDir d;
  // Plant a symbolic link and a file under the next two names: the new
  // temporary file must be neither of them, and the link's target untouched.
  char next[64];
  std::snprintf(next, sizeof next, "qrb%05u", static_cast<unsigned>(getpid()));
  std::string victim = (d / "victim").string();
  write_file(victim, "keep");
  std::set<std::string> planted;
  // The counter's value depends on what ran before, so all hundred two-digit endings are taken.
  // Even ones are links to victim and odd ones plain files, so following a link and reusing a file
  // would both be noticed.
  for (int k = 0; k < 100; ++k) {
    char name[80];
    std::snprintf(name, sizeof name, "%s%02d", next, k);
    planted.insert(name);
    if (k % 2 == 0) {
      ASSERT_EQ(symlink(victim.c_str(), (d / name).c_str()), 0);
    } else {
      write_file(d / name, "planted");
    }
  }
  const char* tmp = PBformTmpFile(d.path().c_str());
  ASSERT_NE(tmp, nullptr);
  std::string path = tmp;
  EXPECT_EQ(planted.count(std::filesystem::path(path).filename().string()), 0u);
  struct stat st {};
  // lstat looks at the name itself. With stat, a planted link would pass as a regular file because
  // its target is one.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The file must be open to its owner alone, and empty; a planted file would have 7 bytes.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(read_file(victim), "keep");
}

TEST(QrbFiles, OverLongPathsAreRefused) {
  // Every routine that copies a path into a fixed buffer refuses a
  // 300-character path with an entry that saved ENAMETOOLONG.
  std::string longpath = "/" + std::string(299, 'p');
  // Starting from an empty stack makes the indexes below follow the order of the calls: 0 is the
  // first PBformFile, 4 is setQRBdir. Routines that return a path give null on refusal, the two
  // setters give -2.
  PBclearError();
  EXPECT_EQ(PBformFile(longpath.c_str(), "x"), nullptr);
  EXPECT_EQ(PBformFile("/a", longpath.c_str()), nullptr);
  EXPECT_EQ(PBformQrbFile(longpath.c_str(), "x"), nullptr);
  EXPECT_EQ(PBformTmpFile(longpath.c_str()), nullptr);
  EXPECT_EQ(setQRBdir(longpath.c_str()), -2);
  EXPECT_EQ(setQRB_tmpdir(longpath.c_str()), -2);
  ASSERT_EQ(PBinqNumErrors(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PBerrorAt(i)->savedErrno, ENAMETOOLONG) << i;
  EXPECT_STREQ(PBerrorAt(0)->name, "PBformFile");
  EXPECT_STREQ(PBerrorAt(4)->name, "setQRBdir");
  PBclearError();
  // Routines whose results grow take the long path whole.
  EXPECT_EQ(std::string(PBformDir(longpath.c_str(), "x")), longpath + "/x");
  EXPECT_EQ(std::string(PBstripPWD((longpath + "/").c_str())), longpath);
  TempDir d;
  // The single names have 200 and 120 characters, below the usual limit of 255 for one name, while
  // the whole path passes 300. The length of the path is therefore what is tested.
  std::string deep = (d / std::string(200, 'd')).string() + "/" + std::string(120, 'e');
  ASSERT_GT(deep.size(), 300u);
  EXPECT_EQ(PBcreateDirForFile((deep + "/f").c_str()), -2);  // the parent is missing: one level only
  PBclearError();
  // With the parent in place, the call that failed above succeeds, as just one level is left to
  // create.
  ASSERT_EQ(PBcreateDir((d / std::string(200, 'd')).c_str()), 0);
  EXPECT_EQ(PBcreateDirForFile((deep + "/f").c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  write_file(deep + "/f", "long");
  // The target comes first and the source second, as in strcpy.
  EXPECT_EQ(PBcopyFile((deep + "/g").c_str(), (deep + "/f").c_str()), 0);
  EXPECT_EQ(read_file(deep + "/g"), "long");
  EXPECT_EQ(PBinqNumErrors(), 0);
}

TEST(QrbFiles, DirectoriesAndListing) {
  TempDir d;
  std::string sub = (d / "sub").string();
  EXPECT_EQ(PBcreateDir((sub + "/").c_str()), 0);
  // Creating a directory that exists is an error, not a silent success; errno 17 in the dump is
  // EEXIST on Linux.
  EXPECT_EQ(PBcreateDir(sub.c_str()), -2);
  EXPECT_EQ(qrbtest::dump_error_stack(), "PBcreateDir: Error 0: " + sub + " [errno 17]\n");
  write_file(sub + "/one", "1");
  write_file(sub + "/two", "2");
  EXPECT_EQ(PBdirExists((sub + "/one").c_str()), 0);
  EXPECT_EQ(PBinqNumErrors(), 0);  // a failed probe clears the whole stack
  EXPECT_EQ(PBdirExists(sub.c_str()), 1);
  ASSERT_EQ(PBopenDir(sub.c_str()), 0);
  EXPECT_EQ(PBdirExists(sub.c_str()), 0);  // one listing at a time
  // The refused open leaves the first listing intact, and the names below are still read from it.
  EXPECT_EQ(PBopenDir(sub.c_str()), -2);
  EXPECT_EQ(qrbtest::dump_error_stack(), "PBopendir: Internal QRB error: directory already opened [errno 0]\n");
  PBclearError();
  std::set<std::string> names;
  // This gives the length of the name that comes next without consuming it, and 0 after the last.
  // PBnextNameInDir is told no buffer size, so the buffer must have room for the name and its
  // terminator beforehand.
  EXPECT_EQ(PBlengthNameInDir(), 3);
  char buf[16];
  while (PBnextNameInDir(buf) == 0) names.insert(buf);
  // Directory order is not fixed, so the names are compared as a set.
  EXPECT_EQ(names, (std::set<std::string>{"one", "two"}));
  EXPECT_EQ(PBlengthNameInDir(), 0);
  PBcloseDir();
  EXPECT_EQ(PBopenDir((sub + "/one").c_str()), -2);
  EXPECT_EQ(PBcheckError("PBopendir", 81), 1);
  PBclearError();
  // PBremoveDir takes only an empty directory. It fails here because of the two files, without
  // leaving an entry, while PBnukeDir removes the contents as well.
  EXPECT_EQ(PBremoveDir(sub.c_str()), -2);
  EXPECT_EQ(PBinqNumErrors(), 0);
  EXPECT_EQ(PBnukeDir(sub.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(sub));
}

TEST(QrbFiles, StripCurrentDirectory) {
  TempDir d;
  std::filesystem::create_directories(d / "a" / "b");
  in_dir(d / "a" / "b", [&] {
    std::string cwd = PBcurrentDir();
    // The current directory and its slash are cut from the front and the trailing slash from the
    // end; a path elsewhere loses only the trailing slash.
    EXPECT_STREQ(PBstripPWD((cwd + "/sub/").c_str()), "sub");
    EXPECT_STREQ(PBstripPWD("/elsewhere/x/"), "/elsewhere/x");
    // The prefix is compared without regard to directory boundaries.
    EXPECT_STREQ(PBstripPWD((cwd + "c/d").c_str()), "c/d");
    EXPECT_EQ(PBstripPWD(nullptr), nullptr);
  });
}

TEST(QrbFiles, CopyRenameAndUnlink) {
  TempDir d;
  std::string a = (d / "a").string();
  std::string b = (d / "b").string();
  // The different ending shows that the tail of the 20003 bytes arrives too, not just a run of x.
  std::string content(20000, 'x');
  content += "end";
  write_file(a, content);
  EXPECT_EQ(PBcopyNFile(b.c_str(), a.c_str(), 10), 0);
  EXPECT_EQ(read_file(b), std::string(10, 'x'));
  EXPECT_EQ(PBcopyFile(b.c_str(), a.c_str()), 0);
  EXPECT_EQ(read_file(b), content);
  PBclearError();
  EXPECT_EQ(PBcopyFile(b.c_str(), (d / "missing").c_str()), -2);
  // The entries carry the name PBcopyNFile although PBcopyFile was called, so callers must check
  // for that name. A missing source gives 87, a target in a missing directory 85.
  EXPECT_EQ(PBcheckError("PBcopyNFile", 87), 1);
  EXPECT_EQ(PBcopyFile((d / "no" / "dir").c_str(), a.c_str()), -2);
  EXPECT_EQ(PBcheckError("PBcopyNFile", 85), 1);
  PBclearError();
  EXPECT_EQ(PBfileExists(a.c_str()), 1);
  // A failed existence check has to clear errno, or the next push would save a leftover value as
  // its own.
  errno = 5;
  EXPECT_EQ(PBfileExists(""), 0);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(PBunlink(b.c_str()), 0);
  EXPECT_EQ(PBunlink(b.c_str()), -2);
  EXPECT_EQ(qrbtest::dump_error_stack(), "PBunlink: Error 0: " + b + " [errno 2]\n");
  PBclearError();
}

// rename cannot move a file to another file system, so PBrenameFile has to copy the content and
// remove the source. /dev/shm is usually a separate memory file system.
TEST(QrbFiles, RenameAcrossFileSystemsCopies) {
  TempDir d;
  std::string other = "/dev/shm";
  if (access(other.c_str(), W_OK) != 0) GTEST_SKIP() << "no second file system at /dev/shm";
  std::string from = (d / "old").string();
  char to[64];
  std::snprintf(to, sizeof to, "/dev/shm/qrb_rename_test_%d", static_cast<int>(getpid()));
  write_file(from, "moved content");
  EXPECT_EQ(PBrenameFile(from.c_str(), to), 0);
  EXPECT_EQ(read_file(to), "moved content");
  EXPECT_FALSE(std::filesystem::exists(from));
  // The target lies outside d, so it is removed by hand.
  std::remove(to);
  PBclearError();
  EXPECT_EQ(PBrenameFile((d / "missing").c_str(), to), -2);
  EXPECT_EQ(PBcheckError("PBrenameFile", 0), 1);
  PBclearError();
}

TEST(QrbFiles, DateTexts) {
  qrbtest::HookGuard guard;
  // 365 days after the epoch is the start of 1 January 1971 in UTC, hence 1971 in the text and 71,
  // without the century, from PBddmmyy.
  QRBgetHooks().now = [] { return static_cast<time_t>(86400 * 365); };
  EXPECT_EQ(*PBGetTime(), 86400 * 365);
  std::string t = PBDateAndTime();
  EXPECT_EQ(t.find('\n'), std::string::npos);
  EXPECT_NE(t.find("1971"), std::string::npos);
  // The switch holds for the whole process; left at 1, later date texts would stay in capitals.
  PBUpcaseTime(1);
  std::string up = PBDateAndTime();
  for (char c : up) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c)));
  PBUpcaseTime(0);
  int day, month, year;
  PBddmmyy(&day, &month, &year);
  EXPECT_EQ(year, 71);
}

// A failed start is not remembered as done: the second call checks again and prints again, so the
// message is expected twice.
TEST(QrbInit, NeedsQrbDirEveryTime) {
  unsetenv("QRBDIR");
  QRBinitReset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(QRBinit(), -2);
  EXPECT_EQ(QRBinit(), -2);
  const std::string lines =
      "QRBDIR is not set.  Please consult the installation instructions\nfor more information.\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), lines + lines);
}

TEST(QrbInit, TakesTmpDirOnlyWhenItExists) {
  TempDir d;
  setenv("QRBDIR", d.path().c_str(), 1);
  setenv("QRB_TMPDIR", (d / "absent").c_str(), 1);
  QRBinitReset();
  // This clears the mark that the directory came from the environment. While the mark is set,
  // setQRB_tmpdir has no effect and "/before" could not be stored.
  setQRB_tmpEnviron(0);
  setQRB_tmpdir("/before");
  EXPECT_EQ(QRBinit(), 0);
  EXPECT_STREQ(getQRBdir(), d.path().c_str());
  // QRB_TMPDIR names a missing directory, so the earlier setting stays and the start still
  // succeeds.
  EXPECT_STREQ(getQRB_tmpdir(), "/before");
  setenv("QRB_TMPDIR", d.path().c_str(), 1);
  QRBinitReset();
  EXPECT_EQ(QRBinit(), 0);
  EXPECT_EQ(std::string(getQRB_tmpdir()), d.path().string() + "/");
  setQRB_tmpdir("/ignored");  // taken from the environment: programs cannot change it
  EXPECT_EQ(std::string(getQRB_tmpdir()), d.path().string() + "/");
  // The mark and the variable would otherwise carry over into later tests.
  setQRB_tmpEnviron(0);
  unsetenv("QRB_TMPDIR");
}

// The handlers installed by QRBinit turn each signal into a normal exit with status 2. Without
// them the signal itself would kill the child, and ExitedWithCode would not match.
TEST(QrbInit, SignalsEndWithStatusTwo) {
  for (int sig : {SIGINT, SIGHUP, SIGTERM}) {
    EXPECT_EXIT(
        {
          setenv("QRBDIR", "/", 1);
          QRBinitReset();
          QRBinit();
          std::raise(sig);
        },
        testing::ExitedWithCode(2), "")
        << sig;
  }
}

TEST(QrbSignals, BlockHoldsTheSignalUntilRelease) {
  // A signal handler may write this type, and volatile makes the main code read it afresh. It is
  // static so that the lambda can reach it without a capture.
  static volatile sig_atomic_t hits = 0;
  PBsignal(SIGUSR1, [](int) { hits = hits + 1; });
  PBsigBlock(SIGUSR1);
  // A blocked signal stays pending and is delivered as the block is released, so the count is
  // already 1 right after PBsigUnblock.
  std::raise(SIGUSR1);
  EXPECT_EQ(hits, 0);
  PBsigUnblock(SIGUSR1);
  EXPECT_EQ(hits, 1);
  std::raise(SIGUSR1);  // still installed after the first delivery
  EXPECT_EQ(hits, 2);
  PBsignal(SIGUSR1, SIG_DFL);
}

}  // namespace
