// The summary of given-up faults and the CPU time report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atg/atg_fault_loop.h"
#include "atg/atg_hooks.h"
#include "atg/atg_run.h"
#include "atg/atg_settings.h"
#include "atg/atg_terminate.h"
#include "atg/atg_vozo.h"
#include "sim/stimulus/sim_run.h"

namespace {

// Checks the text the generator prints for given-up faults and for time used, by capturing
// standard output around each call. The printing functions take their figures from globals such as
// ntermT, vozo_time and vector_count, so a test sets those it depends on before it starts the
// capture. The last test reaches the time report through the interrupt hook instead of calling it
// directly.
TEST(AtgReport, SummaryLinesFollowTheCounters) {
  struct Case {
    int t, s, s_gave_up;
    std::string text;
  };
  // The limit is held in hundredths of a second: 150 is printed as 1.50 secs.
  cpu_limit = 150;
  MAX_BACK_FRAMES = 7;
  for (const Case& c : {
           Case{0, 0, 0, "\n\nSummary\n-------\n\n"},
           Case{2, 0, 0, "\n\nSummary\n-------\n    Cpu time limit exceeded: 2 (threshold:  1.50 secs, option -time)\n\n"},
           Case{0, 3, 1,
                "\n\nSummary\n-------\n    Sequential frames exceeded: 3 (threshold: 7, option -seq_back_frames)\n"
                "       Number of these detected due to '-excess_vectors' option: 2\n\n"},
           Case{1, 4, 4,
                "\n\nSummary\n-------\n    Cpu time limit exceeded: 1 (threshold:  1.50 secs, option -time)\n"
                "    Sequential frames exceeded: 4 (threshold: 7, option -seq_back_frames)\n\n"},
       }) {
    // The detected count is ntermS minus ntermS_gave_up: 3 - 1 gives 2, while 4 - 4 gives 0 and
    // the line is left out.
    ntermT = c.t, ntermS = c.s, ntermS_gave_up = c.s_gave_up;
    testing::internal::CaptureStdout();
    print_summary(0);
    print_summary(1);  // no report file open: nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
  }
  // The counters are process-wide, so they go back to zero for the tests that follow.
  ntermT = ntermS = ntermS_gave_up = 0;
}

TEST(AtgReport, TimeReportNeverDividesByZero) {
  vozo_time = 0;
  // The report prints one less than this counter, hence the 12 expected below.
  vector_count = 13;
  testing::internal::CaptureStdout();
  print_time_used(0);
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  for (size_t at = 0; at < out.size();) {
    const size_t nl = out.find('\n', at);
    // For a last line without a newline, nl is npos and the huge length is cut at the end of the
    // text.
    lines.push_back(out.substr(at, nl - at));
    at = nl == std::string::npos ? out.size() : nl + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << out;
  double secs = 0, mins = 0, percent = 0;
  EXPECT_EQ(std::sscanf(lines[0].c_str(), "    *** Fault simulation time used: %lf secs = %lf mins, %lf%%", &secs, &mins,
                        &percent),
            3)
      << out;
  EXPECT_EQ(percent, 0.0);
  EXPECT_EQ(std::sscanf(lines[1].c_str(), "    *** Atg time used:              %lf secs = %lf mins, %lf%%", &secs,
                        &mins, &percent),
            3)
      << out;
  EXPECT_EQ(percent, 100.0) << "a total of 0 counts as 1";
  EXPECT_EQ(std::sscanf(lines[2].c_str(), "    *** Total time used:            %lf secs = %lf mins", &secs, &mins), 2);
  EXPECT_EQ(lines[3], "    *** Vector Count:                     12");
}

TEST(AtgReport, InterruptMenuAnswers) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(atg_program_hooks.atg_interrupt_option('t', nullptr), 0);
  const std::string time = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(time.starts_with("    *** Fault simulation time used:")) << time;
  EXPECT_NE(time.find("    *** Vector Count:"), std::string::npos) << time;
  // Only the exact message may appear, so an unknown answer must not print the time report as
  // well.
  for (int answer : {'z', '?', 'y'}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(atg_program_hooks.atg_interrupt_option(answer, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nUnrecognized response!\n");
  }
}

}  // namespace
