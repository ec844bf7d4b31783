// Process, file, time and signal services, and the swap report.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/xpt/tests/xpt_test_util.h"
#include "lib/xpt/xpt_syscalls.h"

namespace fs = std::filesystem;
using kyp::test::TempDir;
using kyp::test::write_file;

// Runs the wrappers against the real system: scratch files in a TempDir, child processes, signal
// dispositions, an interval timer and /proc. Access, rename, remove and trap calls answer 1 or 0,
// size and timestamp give -1 for a missing file, and the two command runners return an exit
// status, or -1 when nothing could be run. Signal dispositions and the timer belong to the whole
// process, so the tests that use SIGALRM set it back to the default before they end.
TEST(XptSyscalls, FileFacts) {
  TempDir dir;
  std::string missing = (dir / "missing").string();
  std::string empty = (dir / "empty").string();
  std::string five = (dir / "five").string();
  write_file(empty, "");
  write_file(five, "12345");
  EXPECT_EQ(xpt_get_file_size(missing.c_str()), -1);
  EXPECT_EQ(xpt_get_file_size(empty.c_str()), 0);
  EXPECT_EQ(xpt_get_file_size(five.c_str()), 5);
  struct utimbuf t = {1000000000, 1234567890};
  ASSERT_EQ(utime(five.c_str(), &t), 0);
  EXPECT_EQ(xpt_get_file_timestamp(five.c_str()), 1234567890);
  EXPECT_EQ(xpt_get_file_timestamp(missing.c_str()), -1);

  EXPECT_EQ(xpt_read_access(five.c_str()), 1);
  EXPECT_EQ(xpt_read_access(missing.c_str()), 0);
  EXPECT_EQ(xpt_read_access(nullptr), 0);
  EXPECT_EQ(xpt_execute_access("/bin/sh"), 1);
  EXPECT_EQ(xpt_execute_access(five.c_str()), 0);

  std::string moved = (dir / "moved").string();
  EXPECT_EQ(xpt_rename_file(five.c_str(), moved.c_str()), 1);
  EXPECT_EQ(xpt_rename_file(five.c_str(), moved.c_str()), 0);
  EXPECT_EQ(xpt_rename_file(nullptr, moved.c_str()), 0);
  EXPECT_EQ(xpt_remove_file(moved.c_str()), 1);
  EXPECT_EQ(xpt_remove_file(moved.c_str()), 0);
  EXPECT_EQ(xpt_remove_file(nullptr), 0);
}

TEST(XptSyscalls, WriteAccessLeavesNoFileBehind) {
  TempDir dir;
  std::string missing = (dir / "new.out").string();
  EXPECT_EQ(xpt_write_access(missing.c_str()), 1);
  EXPECT_FALSE(fs::exists(missing));
  // The old text must survive: a probe that opened the file with truncation would also answer 1
  // but would empty it.
  write_file(dir / "old.out", "keep");
  EXPECT_EQ(xpt_write_access((dir / "old.out").c_str()), 1);
  EXPECT_EQ(kyp::test::read_file(dir / "old.out"), "keep");
  EXPECT_EQ(xpt_write_access((dir / "no/such/dir/x").c_str()), 0);
  EXPECT_EQ(xpt_write_access(nullptr), 0);
  if (geteuid() != 0) {  // the super-user may write anywhere
    fs::create_directory(dir / "ro");
    // Read and search permission stay, so the path still resolves and the refusal comes from the
    // missing write permission, which creating a name needs.
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(xpt_write_access((dir / "ro/x").c_str()), 0);
    fs::permissions(dir / "ro", fs::perms::owner_all);
  }
}

TEST(XptSyscalls, TemporaryFilesAreCreated) {
  TempDir dir;
  // Both buffers start from the same template and are rewritten in place, so the returned pointer
  // is the buffer itself. The second call must pick another name because the first file already
  // exists.
  std::string t1 = (dir / "TsXXXXXX").string(), t2 = t1;
  ASSERT_EQ(xpt_mktemp(t1.data()), t1.data());
  ASSERT_EQ(xpt_mktemp(t2.data()), t2.data());
  EXPECT_NE(t1, t2);
  EXPECT_EQ(t1.find("XXXXXX"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(t1.c_str(), &st), 0);  // the file exists: nobody can take the name
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(xpt_mktemp(nullptr), nullptr);
  char empty[] = "";
  EXPECT_EQ(xpt_mktemp(empty), nullptr);
  char bad[] = "/no/such/dir/TsXXXXXX";
  EXPECT_EQ(xpt_mktemp(bad), nullptr);
}

TEST(XptSyscalls, ShellCommands) {
  EXPECT_EQ(xpt_execute_system("exit 3"), 3);
  EXPECT_EQ(xpt_execute_system("true"), 0);
  EXPECT_EQ(xpt_execute_system("kill -9 $$"), 128 + SIGKILL);  // killed: never 0
  // The single quotes leave $$ to the inner shell, which kills itself. The outer shell either
  // reports 128 + 15 = 143 or has been replaced by the inner one and dies of the signal; both must
  // give 143.
  EXPECT_EQ(xpt_execute_system("sh -c 'kill -TERM $$'"), 128 + SIGTERM);
  EXPECT_EQ(xpt_execute_system(nullptr), -1);
}

// Programs run from an argument vector: no shell sees the arguments, the
// output file takes standard output (and standard error when asked), and
// the status tells a signal and a missing program apart from success.
TEST(XptSyscalls, ProgramsRunWithoutAShell) {
  TempDir dir;
  const std::string out = (dir / "out").string();
  // printf reuses its format for each argument, giving one line per argument. A shell would have
  // split the blank, eaten the quotes, run the text after the semicolon and expanded $HOME.
  EXPECT_EQ(xpt_run_program({"printf", "<%s>\\n", "a b", "'q\"", "x;rm -rf y", "$HOME", "[1].\\"}, out.c_str(), false), 0);
  EXPECT_EQ(kyp::test::read_file(out), "<a b>\n<'q\">\n<x;rm -rf y>\n<$HOME>\n<[1].\\>\n");
  // The exact text checked next also shows that each run replaces the earlier content of the
  // output file.
  EXPECT_EQ(xpt_run_program({"sh", "-c", "echo o; echo e >&2; exit 5"}, out.c_str(), true), 5);
  EXPECT_EQ(kyp::test::read_file(out), "o\ne\n");
  EXPECT_EQ(xpt_run_program({"sh", "-c", "kill -9 $$"}, out.c_str(), true), 128 + SIGKILL);
  EXPECT_EQ(xpt_run_program({"no-such-program-xyz"}, out.c_str(), true), 127);
  EXPECT_EQ(xpt_run_program({"sh", "-c", "read x; echo \"[$x]\""}, out.c_str(), false), 0);
  EXPECT_EQ(kyp::test::read_file(out), "[]\n");  // standard input is empty
  // With no program to name, or no output file to open, the result is -1, which no exit status
  // from 0 to 255 can be mistaken for.
  EXPECT_EQ(xpt_run_program({}, out.c_str(), true), -1);
  EXPECT_EQ(xpt_run_program({"true"}, (dir / "no/dir/out").c_str(), true), -1);
}

// A program run for a caller that dies is ended with it.
TEST(XptSyscalls, ProgramEndsWithItsCaller) {
  TempDir dir;
  const std::string pid_file = (dir / "pid").string();
  // The text of a file, empty when it does not exist (yet, or any more).
  auto text_of = [](const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // Three generations are needed: this test, the caller it kills, and the program that the caller
  // runs.
  const pid_t caller = fork();
  ASSERT_GE(caller, 0);
  if (caller == 0) {
    // exec keeps the process id, so the number the shell wrote is also that of the sleep.
    xpt_run_program({"sh", "-c", "echo $$ > '" + pid_file + "'; exec sleep 30"}, nullptr, false);
    // The forked copy must not return into the test framework or run the destructors of objects it
    // shares with the parent, such as dir.
    _exit(0);
  }
  std::string text;
  // The newline marks a complete number; without that check a half-written id could be read. The
  // wait is bounded at about 200 * 20 ms = 4 s.
  for (int i = 0; i < 200 && (text = text_of(pid_file)).find('\n') == std::string::npos; ++i)
    usleep(20000);
  const pid_t program = static_cast<pid_t>(std::atoi(text.c_str()));
  // Empty text converts to 0, and kill with process id 0 would signal the whole process group of
  // the test.
  ASSERT_GT(program, 0) << text;
  // SIGKILL cannot be caught, so the caller gets no chance to stop the program itself.
  kill(caller, SIGKILL);
  waitpid(caller, nullptr, 0);
  bool ended = false;
  // About 4 s of polling stays far below the 30 s sleep, so the program cannot pass by simply
  // finishing.
  for (int i = 0; i < 200 && !ended; ++i) {
    // Gone, or a zombie waiting for the process that adopted it.
    const std::string stat = text_of("/proc/" + std::to_string(program) + "/stat");
    // The name field may itself hold a parenthesis, so the last one is taken. In "123 (sleep) Z 1"
    // it is at index 10 and the state letter at 12.
    const size_t close = stat.rfind(')');
    ended = stat.empty() || (close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0);
    if (!ended) usleep(20000);
  }
  EXPECT_TRUE(ended) << "the program outlived its caller";
  if (!ended) kill(program, SIGKILL);
}

namespace {
// Does nothing: its address identifies the installed disposition, and catching a signal lets it
// interrupt a call without ending the process.
void handler(int) {}

// A null new action makes sigaction report the current disposition without changing it.
struct sigaction action_of(int sig) {
  struct sigaction a;
  sigaction(sig, nullptr, &a);
  return a;
}
}  // namespace

TEST(XptSyscalls, SignalTraps) {
  EXPECT_EQ(xpt_signal_trap_program_error(2, handler), 1);
  for (int sig : {SIGFPE, SIGBUS, SIGSEGV, SIGSYS}) {
    auto a = action_of(sig);
    EXPECT_EQ(a.sa_handler, handler) << sig;
    EXPECT_TRUE(a.sa_flags & SA_RESTART);
  }
  // Mode 1 means the default action here, but ignore for the break key below.
  EXPECT_EQ(xpt_signal_trap_program_error(1, handler), 1);
  for (int sig : {SIGFPE, SIGBUS, SIGSEGV, SIGSYS}) EXPECT_EQ(action_of(sig).sa_handler, SIG_DFL) << sig;
  EXPECT_EQ(xpt_signal_trap_program_error(-1, handler), 1);  // -1 as unsigned is above 1
  EXPECT_EQ(action_of(SIGSEGV).sa_handler, handler);
  xpt_signal_trap_program_error(0, nullptr);

  EXPECT_EQ(xpt_signal_trap_break_key(5, handler), 1);
  EXPECT_EQ(action_of(SIGINT).sa_handler, handler);
  // Without SA_RESTART, Ctrl-C makes a blocked read return with EINTR instead of resuming
  // silently.
  EXPECT_FALSE(action_of(SIGINT).sa_flags & SA_RESTART);
  EXPECT_EQ(xpt_signal_trap_break_key(1, handler), 1);
  EXPECT_EQ(action_of(SIGINT).sa_handler, SIG_IGN);
  EXPECT_EQ(xpt_signal_trap_break_key(0, handler), 1);
  EXPECT_EQ(action_of(SIGINT).sa_handler, SIG_DFL);

  // Flags start at zero, so the SA_RESTART seen afterwards was added by xpt_signal_init, which
  // must keep the handler already installed.
  struct sigaction plain = {};
  plain.sa_handler = handler;
  sigaction(SIGALRM, &plain, nullptr);
  EXPECT_EQ(xpt_signal_init(), 1);
  EXPECT_EQ(action_of(SIGALRM).sa_handler, handler);
  EXPECT_TRUE(action_of(SIGALRM).sa_flags & SA_RESTART);
  signal(SIGALRM, SIG_DFL);
}

// Reads and waits are repeated when a signal without SA_RESTART interrupts
// them: a timer fires every 5 ms while a child writes after 60 ms.
TEST(XptSyscalls, InterruptedReadsAndWaitsAreRepeated) {
  struct sigaction plain = {};
  plain.sa_handler = handler;  // no SA_RESTART: reads fail with EINTR
  sigaction(SIGALRM, &plain, nullptr);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Interval timers are not inherited across fork, so the child's sleeps are not cut short by the
  // parent's alarms.
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    usleep(60000);
    // The line takes 6 bytes and leaves 'x' for the single-character read. The sleep after it
    // keeps the child alive, so that the wait is interrupted as well.
    ssize_t n = write(fds[1], "hello\nx", 7);
    usleep(60000);
    _exit(n == 7 ? 5 : 6);
  }
  // While the parent holds a write end, the pipe never reports end of file and the reads after the
  // wait would block.
  close(fds[1]);
  struct itimerval every5ms = {{0, 5000}, {0, 5000}};
  // Must follow the sigaction call: the default action of SIGALRM ends the process.
  setitimer(ITIMER_REAL, &every5ms, nullptr);
  FILE* in = fdopen(fds[0], "r");
  char line[32];
  EXPECT_STREQ(xpt_fgets(line, sizeof line, in), "hello\n");
  EXPECT_EQ(xpt_fgetc(in), 'x');
  int status = 0;
  EXPECT_EQ(xpt_wait(&status), child);
  struct itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
  signal(SIGALRM, SIG_DFL);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  // A true end of file returns at once, whatever errno says.
  errno = EINTR;
  // A retry decided by errno alone would loop forever here.
  EXPECT_EQ(xpt_fgetc(in), EOF);
  EXPECT_EQ(xpt_fgets(line, sizeof line, in), nullptr);
  fclose(in);
  EXPECT_EQ(xpt_wait(nullptr), -1);  // no child left
}

TEST(XptSyscalls, EnvironmentAndTime) {
  xpt_test::ScopedEnv e("XPT_TEST_VAR", "v");
  EXPECT_STREQ(xpt_getenv("XPT_TEST_VAR"), "v");
  EXPECT_EQ(xpt_getenv("XPT_TEST_UNSET_VAR"), nullptr);
  EXPECT_EQ(xpt_getenv(nullptr), nullptr);
  time_t now = xpt_time();
  // The second may change between the two clock readings.
  EXPECT_LE(std::abs(now - time(nullptr)), 1);
  std::string text = xpt_ctime(0);
  // The form "Thu Jan  1 00:00:00 1970\n" has a fixed length, while its day and hour depend on the
  // time zone.
  EXPECT_EQ(text.size(), 25u);
  EXPECT_EQ(text.back(), '\n');
  int before = xpt_cpu_time();
  EXPECT_GE(before, 0);
  // volatile keeps the compiler from dropping the loop, which has to use up processor time.
  volatile double x = 0;
  for (long k = 0; k < 30000000; ++k) x = x + 1.0 / static_cast<double>(k + 1);
  EXPECT_GT(xpt_cpu_time(), before);  // 30 million divisions take well over 10 ms
}

TEST(XptSwap, LimitFromTheKernelReport) {
  TempDir dir;
  struct Case {
    const char* content;
    int want;
  };
  // Free swap in kB is divided by 1000 and the remainder dropped, so 2000999 gives 2000. Results
  // from 4 to 2000 are kept; others become 0.
  const Case cases[] = {
      {"MemTotal:  8000000 kB\nSwapTotal: 4000000 kB\nSwapFree:  1500000 kB\n", 1500},
      {"SwapFree:     3000 kB\n", 0},       // below 4
      {"SwapFree:     4000 kB\n", 4},
      {"SwapFree:  2000999 kB\n", 2000},
      {"SwapFree:  2500000 kB\n", 0},       // above 2000
      {"SwapFree:        0 kB\n", 0},       // no swap configured
      {"MemTotal:  8000000 kB\n", 0},       // no swap line at all
  };
  for (const auto& c : cases) {
    write_file(dir / "meminfo", c.content);
    EXPECT_EQ(xpt_swap_limit_from_meminfo((dir / "meminfo").c_str()), c.want) << c.content;
  }
  // An unreadable report gives the same 0 as a machine without swap.
  EXPECT_EQ(xpt_swap_limit_from_meminfo((dir / "missing").c_str()), 0);
  EXPECT_EQ(xpt_swap_limit_from_kb(1500000), 1500);
  EXPECT_EQ(xpt_get_swap_limit(), xpt_swap_limit_from_meminfo("/proc/meminfo"));
}
