// The compilers' message layer: line layouts, tables, counters, aborts.
#include "lib/vcmsg/vcmsg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/kyp_test.h"

namespace {

std::string probe() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vcmsg_probe").string();
}

TEST(VcMsg, TablesHoldTheirSizesAndNumbers) {
  auto check = [](const vc::MsgEntry* t, int n) {
    for (int i = 0; i < n; ++i) EXPECT_EQ(t[i].code, i);
  };
  check(vc::information_msg_table, 21);
  check(vc::warning_msg_table, 11);
  check(vc::error_msg_table, 14);
  check(vc::abort_msg_table, 19);
  check(vc::vc_warning_msg_table, 16);
  check(vc::vc_error_msg_table, 44);
}

TEST(VcMsg, LineLayoutsBySeverity) {
  vc::current_input_file = "top.v";
  vc::yylineno = 7;
  EXPECT_EQ(vc::vcmsg_line(0, 0, {"a.v"}), "Compiling source file `a.v'\n");
  EXPECT_EQ(vc::vcmsg_line(1, 5, {}), "\n");
  EXPECT_EQ(vc::vcmsg_line(2, 8, {"w"}), "KYP/VLCC WARNING: vlcc internal warning: w\n");
  EXPECT_EQ(vc::vcmsg_line(3, 7, {"m"}), "KYP/VLCC ERROR: unsupported delay expression (in module `m')\n");
  EXPECT_EQ(vc::vcmsg_line(4, 1, {}),
            "KYP/VLCC ABORT: At least one Verilog source file has to be specified on command line.\n");
  EXPECT_EQ(vc::vcmsg_line(7, 0, {"foo"}), "`top.v', line 7, SYNTAX ERROR at or near token foo\n");
  EXPECT_EQ(vc::vcmsg_line(7, 4, {"n"}), "`top.v', line 7, ERROR: identifier `n' not declared\n");
  EXPECT_EQ(vc::vcmsg_line(8, 2, {"always"}), "`top.v', line 7, WARNING: always not supported - ignored\n");
  EXPECT_EQ(vc::vcmsg_line(4, 10, {5000000000ULL}),
            "KYP/VLCC ABORT: memory allocation failed; total of 5000000000 bytes allocated\n");
  // A number outside its table is reported, not looked up.
  EXPECT_NE(vc::vcmsg_line(0, 21, {}).find("vlcc internal error"), std::string::npos);
  EXPECT_NE(vc::vcmsg_line(5, 0, {}).find("vlcc internal error"), std::string::npos);
}

TEST(VcMsg, CountersAndTheStickyHardErrorFlag) {
  vc::number_of_hard_errors = 0;
  vc::number_of_warnings = 0;
  vc::hard_error_detected = 0;
  int messages = vc::number_of_messages;
  int infos = vc::number_of_informations;
  int errors = vc::number_of_errors;
  testing::internal::CaptureStderr();
  vc::vcmsg(0, 11);
  vc::vcmsg(1, 0);
  vc::vcmsg(2, 0);
  vc::vcmsg(8, 3);
  vc::vcmsg(3, 13, "x");
  vc::vcmsg(7, 4, "y");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(vc::number_of_messages, messages + 6);
  EXPECT_EQ(vc::number_of_informations, infos + 1);
  EXPECT_EQ(vc::get_warning_count(), 2);
  EXPECT_EQ(vc::number_of_errors, errors + 2);
  EXPECT_EQ(vc::any_hard_error_in_compilation(), 0);
  EXPECT_EQ(vc::get_hard_error_count(), 2);
  EXPECT_EQ(vc::any_hard_error_in_compilation(), 1);
  EXPECT_EQ(vc::reset_error_counts(), 1);
  EXPECT_EQ(vc::get_hard_error_count(), 0);
  EXPECT_EQ(vc::get_warning_count(), 0);
  EXPECT_EQ(vc::any_hard_error_in_compilation(), 1);
  vc::add_err_count(3);
  vc::add_warning_count(4);
  EXPECT_EQ(vc::get_hard_error_count(), 3);
  EXPECT_EQ(vc::get_warning_count(), 4);
  vc::reset_hard_err_count();
  vc::reset_warning_count();
  EXPECT_EQ(vc::get_hard_error_count(), 0);
  EXPECT_EQ(vc::get_warning_count(), 0);
}

TEST(VcMsgProcess, AbortWritesStderrAndLogThenExitsWithItsNumber) {
  kyp::test::TempDir dir;
  auto r = kyp::test::run({probe(), "-log", (dir / "x.log").string(), "abort", "3", "x.v"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "KYP/VLCC ABORT: Cannot open input file `x.v'\n");
  EXPECT_EQ(kyp::test::read_file(dir / "x.log"), r.err);
  EXPECT_EQ(r.out, "");
}

TEST(VcMsgProcess, WithoutALogOnlyStderr) {
  auto r = kyp::test::run({probe(), "abort", "16"});
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(r.err, "KYP/VLCC ABORT: can't identify top level - no uninstantiated module\n");
}

TEST(VcMsgProcess, SourceMessagesQuoteFileLineAndToken) {
  auto r = kyp::test::run({probe(), "source"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "`a.v', line 12, SYNTAX ERROR at or near token foo\n"
            "`a.v', line 12, ERROR: identifier `n' not declared\n"
            "`a.v', line 12, WARNING: always not supported - ignored\n");
  EXPECT_EQ(r.out, "messages=3 informations=0 warnings=1 errors=2 hard=2\n");
}

TEST(VcMsgProcess, EverySeverityReachesBothStreams) {
  kyp::test::TempDir dir;
  auto r = kyp::test::run({probe(), "-log", (dir / "l").string(), "all"});
  const std::string expected =
      "Compiling source file `x.v'\n"
      "\n"
      "KYP/VLCC WARNING: vlcc internal warning: w\n"
      "KYP/VLCC ERROR: vlcc internal error: e\n"
      "`', line 0, WARNING: time precision 1ps different from time unit 10ns - time precision ignored\n"
      "KYP/VLCC ABORT: syntax/semantic errors encountered\n";
  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.err, expected);
  EXPECT_EQ(kyp::test::read_file(dir / "l"), expected);
}

TEST(VcMsgProcess, ArenaFailurePrintsTheWholeByteCount) {
  kyp::test::RunOptions opt;
  // Under AddressSanitizer an impossible request must fail, not stop the run.
  opt.env["ASAN_OPTIONS"] = "allocator_may_return_null=1:detect_leaks=0";
  auto r = kyp::test::run({probe(), "oom", "5000000000"}, opt);
  EXPECT_EQ(r.status, 10);
  // (AddressSanitizer may say beforehand that it refused the request.)
  const std::string line = "KYP/VLCC ABORT: memory allocation failed; total of 5000000000 bytes allocated\n";
  ASSERT_GE(r.err.size(), line.size());
  EXPECT_EQ(r.err.substr(r.err.size() - line.size()), line);
}

}  // namespace
