// Timers on a fake alarm (fired with raise(SIGALRM)), abort hooks and the
// progress report driven by a fake clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tester/util/pb_files.h"
#include "tester/util/qrb_progress.h"
#include "tester/util/qrb_timer.h"
#include "tester/util/tests/util_test.h"
#include "tests/support/kyp_test.h"

namespace {

// Runs the timer queue, the abort hooks and the progress report without waiting for real time. The
// fixtures swap the alarm and clock hooks for fakes over g_armed and g_now, and their HookGuard
// puts the defaults back afterwards. A timer test arms timers, calls expire() to raise SIGALRM in
// its own process, then compares g_fired and g_armed. A progress test moves g_now by hand and
// steps the counter far enough to reach the next clock check. The globals outlive a test, so each
// test or its SetUp resets what it reads.
unsigned g_armed = 0;
// Like alarm(2), returns the seconds that were still pending and replaces them, with 0 meaning
// none. Nothing counts down here, so timers set one after another all start at the same instant.
unsigned fake_alarm(unsigned s) {
  unsigned left = g_armed;
  g_armed = s;
  return left;
}
std::vector<int> g_fired;
void record(int arg) { g_fired.push_back(arg); }

struct QrbTimer : testing::Test {
  qrbtest::HookGuard guard;
  void SetUp() override {
    QRBgetHooks().alarm = fake_alarm;
    g_armed = 0;
    g_fired.clear();
    QRBtimerReset();
  }
  // Empties the timer queue while the fake alarm is still installed; guard is destroyed after
  // TearDown.
  void TearDown() override { QRBtimerReset(); }
  // The alarm goes off: the fake alarm is spent, the handler runs.
  static void expire() {
    // The alarm must read as spent before the handler runs, because the handler may arm the next
    // one and this assignment would wipe it out.
    g_armed = 0;
    std::raise(SIGALRM);
  }
};

TEST_F(QrbTimer, EarliestFirstAndEqualTimesInArmingOrder) {
  ASSERT_EQ(QRBsetTimer(10, record, 1), 0);
  ASSERT_EQ(QRBsetTimer(5, record, 2), 0);
  ASSERT_EQ(QRBsetTimer(10, record, 3), 0);
  EXPECT_EQ(g_armed, 5u);
  expire();
  EXPECT_EQ(g_fired, (std::vector<int>{2}));
  // The two 10 s timers have 10 - 5 = 5 s left once the 5 s timer has fired, and one expiry then
  // serves both.
  EXPECT_EQ(g_armed, 5u);
  expire();
  EXPECT_EQ(g_fired, (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(g_armed, 0u);
}

TEST_F(QrbTimer, HoldDefersExpiryAndArming) {
  ASSERT_EQ(QRBsetTimer(3, record, 7), 0);
  QRBblockTimer();
  EXPECT_EQ(QRBsetTimer(9, record, 8), 9);  // nothing armed while held
  expire();
  EXPECT_TRUE(g_fired.empty());
  int token = 0;
  // Unblocking hands back its argument and runs the expiry that arrived during the hold, so 7 is
  // recorded before the call returns.
  EXPECT_EQ(QRBunblockTimer(&token), &token);
  EXPECT_EQ(g_fired, (std::vector<int>{7}));
  expire();  // the refused timer never fires
  EXPECT_EQ(g_fired, (std::vector<int>{7}));
}

TEST_F(QrbTimer, SixtyFifthTimerIsRefused) {
  // Fills the queue with delays of 1, 2 and 3 s in turn: i = 0, 1, 2 give 1, 2, 3 and i = 3 gives
  // 1 again.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(QRBsetTimer(1 + i % 3, record, i), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(QRBsetTimer(1, record, 99), -2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "QRBsetTimer: too many timers outstanding\n");
  EXPECT_EQ(g_armed, 1u);
  // Three expiries are enough, one for each distinct delay; the bound of 5 ends the loop if timers
  // go missing.
  for (int i = 0; i < 5 && g_fired.size() < 64; ++i) expire();
  EXPECT_EQ(g_fired.size(), 64u);
}

TEST_F(QrbTimer, ForeignAlarmIsLeftAlone) {
  // Seconds pending while the queue is empty stand for an alarm set by other code. The refused
  // call has to leave the same 7 s armed.
  g_armed = 7;
  testing::internal::CaptureStdout();
  EXPECT_EQ(QRBsetTimer(2, record, 1), -2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "QRBsetTimer: alarms already active, but not through this package\n");
  EXPECT_EQ(g_armed, 7u);
  g_armed = 0;
}

TEST_F(QrbTimer, CallbacksMayArmTimers) {
  static int rounds = 0;
  rounds = 0;
  // The lambda captures nothing, as a plain function pointer requires, which is why rounds is
  // static. The first expiry raises rounds to 1 and arms record(1) for another 4 s.
  ASSERT_EQ(QRBsetTimer(4, [](int) {
              if (++rounds < 3) QRBsetTimer(4, record, rounds);
            }, 0), 0);
  // The re-armed timers are plain records after the first round.
  expire();
  EXPECT_EQ(rounds, 1);
  EXPECT_EQ(g_armed, 4u);
  expire();
  EXPECT_EQ(g_fired, (std::vector<int>{1}));
}

int g_check_answer = 0;
std::string g_hook_calls;
int start_hook(void*) { g_hook_calls += "s"; return 0; }
int check_hook(void*) { g_hook_calls += "c"; return g_check_answer; }
int end_hook(void*) { g_hook_calls += "e"; return 0; }

TEST(QrbAbort, HooksOnlyWhileEnabled) {
  g_hook_calls.clear();
  // With no hooks enabled the check answers 0 and calls nothing, so the string stays empty through
  // the init that follows.
  EXPECT_EQ(QRBabortCheck(nullptr), 0);
  QRBabortInit(nullptr);
  EXPECT_EQ(g_hook_calls, "");
  EXPECT_EQ(QRBabortEnable(start_hook, check_hook, end_hook), 0);
  // A second enable without a disable in between is refused with -2.
  EXPECT_EQ(QRBabortEnable(start_hook, check_hook, end_hook), -2);
  EXPECT_EQ(QRBabortIsEnabled(), 1);
  QRBabortInit(nullptr);
  EXPECT_EQ(QRBabortCheck(nullptr), 0);
  g_check_answer = 1;
  EXPECT_EQ(QRBabortCheck(nullptr), 1);
  EXPECT_EQ(QRBabortTriggered(), 1);
  QRBabortEnd(nullptr);
  // One letter for each hook call since enabling: init gives s, the two checks give c and c, and
  // the end gives e.
  EXPECT_EQ(g_hook_calls, "scce");
  QRBabortDisable();
  EXPECT_EQ(QRBabortTriggered(), 0);
  EXPECT_EQ(QRBabortIsEnabled(), 0);
}

// Works in a directory for the life of the object.
struct InDir {
  // Initialised before the constructor body changes directory, so it holds the directory to return
  // to. Declare an InDir after its temporary directory: it is then destroyed first and the process
  // has left before the directory object goes.
  std::filesystem::path old = std::filesystem::current_path();
  explicit InDir(const std::filesystem::path& p) { std::filesystem::current_path(p); }
  ~InDir() { std::filesystem::current_path(old); }
};

time_t g_now = 1000;
time_t fake_now() { return g_now; }

struct QrbProgress : testing::Test {
  qrbtest::HookGuard guard;
  void SetUp() override {
    QRBgetHooks().now = fake_now;
    g_now = 1000;
    unsetenv("QRBDOPROGRESS_OFF");
    // The switch is kept between tests, and SwitchedOffByTheEnvironment leaves it at 0.
    QRBsetDoProgressReport(1);
  }
  void TearDown() override { unsetenv("isatty2"); }
};

TEST_F(QrbProgress, TerminalReportWithEstimate) {
  setenv("isatty2", "1", 1);
  QRBprogressSetup(200, "Reading");
  g_now = 1010;
  testing::internal::CaptureStderr();
  QRBprogressDuve(50);  // the first step checks the clock
  // 50 of 200 in 10 s is 5 a second, so the remaining 150 take 30 s.
  std::string first = "Reading 25.00% complete.  Est. time rem. = 30 seconds.";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\r" + first);
  EXPECT_EQ(QRBprogressLineIsOut(), 1);
  // Asking clears the flag, so the second call answers 0.
  EXPECT_EQ(QRBprogressLineIsOut(), 0);
  // The next check comes 101 steps later; the clock moved, so a report is due.
  g_now = 1011;
  int due = 0;
  for (int i = 0; i < 101; ++i) due += QRBprogressDuveTF();
  EXPECT_EQ(due, 1);
  testing::internal::CaptureStderr();
  QRBprogressDone(200);
  std::string last = "Reading 100% complete.";
  // A carriage return erases nothing, so the shorter last line is padded over the old one: 54 - 22
  // + 3 = 35 spaces.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\r" + last + std::string(first.size() - last.size() + 3, ' '));
}

TEST_F(QrbProgress, TerminalIntervalsGrowWithTheRunTime) {
  setenv("isatty2", "1", 1);
  QRBprogressSetup(0, "Rows");
  // A block of 101 steps holds exactly one clock check, so the sum is 1 when a report was due at
  // time t and 0 otherwise.
  auto check_at = [](time_t t) {
    g_now = t;
    int due = 0;
    for (int i = 0; i < 101; ++i) due += QRBprogressDuveTF();
    return due;
  };
  EXPECT_EQ(check_at(1000), 1 - 1);  // now equals the last report: not due
  EXPECT_EQ(check_at(1001), 1);
  EXPECT_EQ(check_at(1100), 1);       // 100 s after start, 99 s after the last
  EXPECT_EQ(check_at(1109), 0);       // 9 s: not above 9
  EXPECT_EQ(check_at(1110), 1);
  EXPECT_EQ(check_at(1700), 1);
  // After 760 s of running the gap has to reach 60 s, where 10 s was enough after 110 s; past 4000
  // s it has to reach 300 s.
  EXPECT_EQ(check_at(1759), 0);
  EXPECT_EQ(check_at(1760), 1);
  EXPECT_EQ(check_at(5000), 1);
  EXPECT_EQ(check_at(5299), 0);
  EXPECT_EQ(check_at(5300), 1);
  testing::internal::CaptureStderr();
  QRBprogressDuveOneOf(1, 2, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\rRows 1 for 2 of 3.");
}

TEST_F(QrbProgress, StatusFileFirstAfterFiveSecondsThenEvery120) {
  if (isatty(2)) GTEST_SKIP() << "standard error is a terminal";
  kyp::test::TempDir d;
  InDir here(d.path());
  QRBprogressSetup(100, "Checking");
  std::string status = QRBprogressStatusFile();
  char expect[32];
  // The process id is padded to five digits, so 42 would give qrbstatus00042.
  std::snprintf(expect, sizeof expect, "qrbstatus%05d", static_cast<int>(getpid()));
  EXPECT_EQ(status, expect);
  QRBprogressDuve(0);  // first check at the start: not due, last moves 115 s back
  EXPECT_FALSE(std::filesystem::exists(status));
  // The last report counts as 115 s before the start, so time 1002 is 117 s after it, 1004 is 119
  // s and 1005 reaches the 120 s that are needed.
  g_now = 1002;
  for (int i = 0; i < 101; ++i) QRBprogressDuve(10);
  g_now = 1004;
  for (int i = 0; i < 101; ++i) QRBprogressDuve(10);
  EXPECT_FALSE(std::filesystem::exists(status));
  g_now = 1005;
  for (int i = 0; i < 101; ++i) QRBprogressDuve(20);
  ASSERT_TRUE(std::filesystem::exists(status));
  std::string text = kyp::test::read_file(status);
  // 20 of 100 in 5 s is 4 a second, so the remaining 80 take 20 s.
  EXPECT_EQ(text.substr(0, text.find('\n')), "Checking 20.00% complete.  Est. time rem. = 20 seconds.");
  testing::internal::CaptureStderr();
  QRBprogressDone(100);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(status));
}

TEST_F(QrbProgress, StatusFileDoesNotFollowALink) {
  if (isatty(2)) GTEST_SKIP() << "standard error is a terminal";
  kyp::test::TempDir d;
  InDir here(d.path());
  QRBprogressSetup(100, "Checking");
  std::string victim = (d / "victim").string();
  kyp::test::write_file(victim, "keep");
  // The link occupies the status file's name before the first report, so a write that followed it
  // would replace "keep".
  ASSERT_EQ(symlink(victim.c_str(), QRBprogressStatusFile()), 0);
  QRBprogressDuve(0);
  // 200 s after the start is well past the first due time, which makes the one attempt that the
  // message below counts.
  g_now = 1200;
  for (int i = 0; i < 101; ++i) QRBprogressDuve(50);
  EXPECT_EQ(kyp::test::read_file(victim), "keep");
  testing::internal::CaptureStderr();
  QRBprogressFailed(50);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Status file write succeeded 0 times out of 1 attempts\n");
  EXPECT_EQ(kyp::test::read_file(victim), "keep");
}

TEST_F(QrbProgress, SwitchedOffByTheEnvironment) {
  setenv("isatty2", "1", 1);
  // Has to be set before QRBprogressSetup, since SetUp has just switched reporting on.
  setenv("QRBDOPROGRESS_OFF", "1", 1);
  testing::internal::CaptureStderr();
  QRBprogressSetup(10, "Quiet");
  g_now = 2000;
  // 300 steps pass several clock checks with the time 1000 s on, so a report would be due if
  // reporting were active.
  for (int i = 0; i < 300; ++i) QRBprogressDuve(i);
  QRBprogressDuveOneOf(1, 2, 3);
  QRBprogressDone(10);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(QRBgetDoProgressReport(), 0);
  EXPECT_EQ(QRBpositionOfFile(stdin), 0);
  unsetenv("QRBDOPROGRESS_OFF");
}

TEST_F(QrbProgress, LongEstimatesChangeUnits) {
  setenv("isatty2", "1", 1);
  QRBprogressSetup(1000000, "Big");
  g_now = 1000 + 7200;
  testing::internal::CaptureStderr();
  // 999000 items at 7.2 s each are 7192800 s, or 83.25 days, printed as 83.
  QRBprogressDuve(1000);  // 7200 s for 1000 of a million: about 83 days left
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\rBig 0.10% complete.  Est. time rem. = 83 days.");
}

TEST_F(QrbProgress, LongLineTakesTheShortForm) {
  setenv("isatty2", "1", 1);
  // 32 + 47 characters: one short of 80, the full line stands.
  std::string fits(32, 'a'), long_label(33, 'b');
  QRBprogressSetup(200, fits.c_str());
  g_now = 1010;
  testing::internal::CaptureStderr();
  QRBprogressDuve(50);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\r" + fits + " 25.00% complete.  Est. time rem. = 30 seconds.");
  // One character more makes 33 + 47 = 80, and the report drops to the short form. The new setup
  // also restarts the clock at 1010, so 10 s have passed again and the estimate stays 30 s.
  QRBprogressSetup(200, long_label.c_str());
  g_now = 1020;
  testing::internal::CaptureStderr();
  QRBprogressDuve(50);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\r" + long_label + " 25.00% (30 seconds)");
}

}  // namespace
