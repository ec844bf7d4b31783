// What a program ended by a signal leaves: no temporary file of an output
// it was writing (whatever terminating signal ended it, with no handler of
// its own), and no child it was waiting for (xpt_tempfiles.h,
// xpt_children.h, xpt_deferred_signals.h). Each case runs the "program" in
// a forked process, signals only that process (its own pid) and bounds
// every wait.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "lib/xpt/xpt_children.h"
#include "lib/xpt/xpt_deferred_signals.h"
#include "lib/xpt/xpt_outfile.h"
#include "lib/xpt/xpt_syscalls.h"
#include "lib/xpt/tests/xpt_test_util.h"
#include "tests/support/kyp_test.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using kyp::test::read_file;
using kyp::test::write_file;

using xpt_test::names;

// Waits (at most `seconds`) for the process to end; true when it did. A
// zombie that no one reaps counts as ended.
bool gone_within(pid_t pid, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The pid a child script wrote into `file`, waiting for it at most 10 s.
pid_t pid_from(const fs::path& file) {
  for (int i = 0; i < 500; ++i) {
    const std::string text = fs::exists(file) ? read_file(file) : "";
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// A forked "program" starts as a program does: every signal the tests send
// at its default action (the test process may ignore SIGPIPE).
void as_a_new_program() {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGUSR1, SIGALRM}) ::signal(sig, SIG_DFL);
}

// Ends what a failed case left: only the pids this test started.
void end_if_running(pid_t pid) {
  if (pid > 0 && !gone_within(pid, 0)) ::kill(pid, SIGKILL);
}

// A writer with no handler of its own, ended by each terminating signal
// while its output is open: the temporary file goes, the old output stays,
// and the writer ends by that signal.
TEST(XptChildren, EveryTerminatingSignalRemovesTheTemporaryFile) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(sig));
    kyp::test::TempDir dir;
    const std::string target = (dir / "m.tvc").string();
    write_file(target, "old\n");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      as_a_new_program();
      xpt_outfile out;
      if (!out.open(target)) ::_exit(3);
      std::fputs("new\n", out.fp());
      std::fflush(out.fp());
      ::raise(sig);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"m.tvc"});
    EXPECT_EQ(read_file(target), "old\n");
  }
}

// A program waiting for a child it recorded is ended by a signal: the child
// is ended too, with or without a temporary file of the program's, and when
// the program defers the signal to a safe point it does not wait for the
// child's whole run (xpt_run_program).
TEST(XptChildren, ChildrenEndWithTheProgram) {
  enum class how { spawned, spawned_with_output, run_deferred };
  for (how h : {how::spawned, how::spawned_with_output, how::run_deferred}) {
    for (int sig : {SIGTERM, SIGHUP, SIGPIPE}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(h)) + " " + strsignal(sig));
      kyp::test::TempDir dir;
      const fs::path pid_file = dir / "child.pid";
      const std::string script = "echo $$ > '" + pid_file.string() + ".tmp' && mv '" + pid_file.string() +
                                 ".tmp' '" + pid_file.string() + "' && exec sleep 30";
      const pid_t program = ::fork();
      ASSERT_GE(program, 0);
      if (program == 0) {
        as_a_new_program();
        if (h == how::run_deferred) {
          xpt_defer_termination();
          xpt_run_program({"sh", "-c", script}, nullptr, false);
          // Back from the child: the noted signal ends the program here.
          if (const int noted = xpt_termination_signal()) xpt_end_by_signal(noted);
          ::_exit(4);
        }
        xpt_outfile out;
        if (h == how::spawned_with_output && !out.open((dir / "m.out").string())) ::_exit(3);
        const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
        pid_t child = 0;
        xpt_child_start_hold hold;
        if (::posix_spawnp(&child, "sh", nullptr, hold.spawn_attributes(), const_cast<char**>(argv), environ) != 0)
          ::_exit(5);
        const xpt_child_guard guard(child);
        hold.release();
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ::_exit(6);
      }
      const pid_t child = pid_from(pid_file);
      ASSERT_GT(child, 0);
      ASSERT_EQ(::kill(program, sig), 0);
      int status = 0;
      bool ended = false;
      for (int i = 0; i < 250 && !ended; ++i) {
        ended = ::waitpid(program, &status, WNOHANG) == program;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!ended) {
        ::kill(program, SIGKILL);
        ::waitpid(program, &status, 0);
      }
      EXPECT_TRUE(ended) << "the program waited for its child";
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      EXPECT_TRUE(gone_within(child, 5)) << "child " << child << " still runs";
      end_if_running(child);
      EXPECT_EQ(names(dir.path()), std::set<std::string>{"child.pid"});
    }
  }
}

// A signal that comes after the child was started but before it is
// recorded waits for the record: the program then ends by it, and so does
// the child, which itself runs with the signals the program had open.
TEST(XptChildren, ASignalBeforeTheRecordEndsTheChildToo) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    kyp::test::TempDir dir;
    const fs::path pid_file = dir / "child.pid";
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      as_a_new_program();
      const char* argv[] = {"sleep", "30", nullptr};
      pid_t child = 0;
      xpt_child_start_hold hold;
      if (::posix_spawnp(&child, "sleep", nullptr, hold.spawn_attributes(), const_cast<char**>(argv), environ) != 0)
        ::_exit(5);
      write_file(pid_file.string() + ".tmp", std::to_string(child) + "\n");
      fs::rename(pid_file.string() + ".tmp", pid_file);
      ::raise(sig);  // held off until the child is recorded
      const xpt_child_guard guard(child);
      hold.release();
      ::_exit(6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    const pid_t child = pid_from(pid_file);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(gone_within(child, 5)) << "child " << child << " still runs";
    end_if_running(child);
  }
}

}  // namespace
