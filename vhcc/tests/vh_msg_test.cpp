// The compiler's message layer: exact bytes on standard error and in the log,
// the counters, the parser's error entry, held errors and the summaries.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vhcc/tests/vh_test_env.h"

namespace vh {
namespace {

using test::reset_messages;

// Reads back everything written to a temporary log.
std::string read_log(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

char kFile[] = "a.vhd";

class VhMsg : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_messages();
    file_name = kFile;
    yylineno = 7;
    option[6] = 1;
  }
  void TearDown() override {
    log_file = nullptr;
    file_name = nullptr;
  }
};

struct Counts {
  int messages, informations, warnings, errors, hazards, hard;
  std::array<int, 5> file, program;
};

Counts counts_now() {
  return {vc::number_of_messages, vc::number_of_informations, vc::number_of_warnings,
          vc::number_of_errors,   number_of_hazards,          vc::number_of_hard_errors,
          total_file_error_count, total_program_error_count};
}

struct ReportCase {
  const char* label;
  int severity;
  int code;
  std::vector<std::string> args;  // texts; "#n" passes the integer n
  const char* module;
  bool log_open;
  std::string expected;
  Counts counts;
};

TEST_F(VhMsg, ReporterWritesExactBytesAndCounts) {
  const std::vector<ReportCase> cases = {
      {"warning of the compiler proper", 2, 4, {"s1"}, "vhd", true,
       "`a.vhd', line 7, warning: Signal `s1' is not driven by any element.\n",
       {1, 0, 1, 0, 0, 0, {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}}},
      {"error of the writer module: no place, not in the file count", 3, 138, {"2", "#5"}, "smo",
       false,
       "error: Duplicated case: 2. Last reference to the same case was \n          "
       "encountered at line 5\n",
       {1, 0, 0, 1, 0, 1, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}}},
      {"information has no word", 0, 0, {"x", "y"}, "vhd", true,
       "`a.vhd', line 7, Removing x and y.\n\n",
       {1, 1, 0, 0, 0, 0, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}},
      {"compiler error", 4, 2, {"token", "f"}, "vhd", false,
       "`a.vhd', line 7, abort: Compiler error: Unexpected token in function f\n",
       {1, 0, 0, 0, 1, 1, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}}},
      {"code past the error table", 3, 161, {}, "vhd", true,
       "`a.vhd', line 7, abort: Unknown error message\n",
       {1, 0, 0, 0, 1, 1, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}}},
      {"negative code", 2, -1, {}, "vhd", false, "`a.vhd', line 7, abort: Unknown error message\n",
       {1, 0, 0, 0, 1, 1, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}}},
      {"severity without a table", 1, 0, {}, "smo", false, "abort: Unknown error message\n",
       {1, 0, 0, 0, 1, 1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}}},
      {"severity above the tables", 7, 0, {}, "vhd", true,
       "`a.vhd', line 7, abort: Unknown error message\n",
       {1, 0, 0, 0, 1, 1, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.label);
    reset_messages();
    std::FILE* log = c.log_open ? std::tmpfile() : nullptr;
    log_file = log;
    std::vector<vc::FmtArg> args;
    for (const std::string& a : c.args) {
      if (a[0] == '#') {
        args.emplace_back(std::stoi(a.substr(1)));
      } else {
        args.emplace_back(a);
      }
    }
    ::testing::internal::CaptureStderr();
    switch (args.size()) {
      case 0: xptMsgManager(package_name, c.module, c.severity, c.code); break;
      case 1: xptMsgManager_args(package_name, c.module, c.severity, c.code, {args[0]}); break;
      default:
        xptMsgManager_args(package_name, c.module, c.severity, c.code, {args[0], args[1]});
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
    if (log) {
      EXPECT_EQ(read_log(log), c.expected);
      std::fclose(log);
    }
    Counts n = counts_now();
    EXPECT_EQ(n.messages, c.counts.messages);
    EXPECT_EQ(n.informations, c.counts.informations);
    EXPECT_EQ(n.warnings, c.counts.warnings);
    EXPECT_EQ(n.errors, c.counts.errors);
    EXPECT_EQ(n.hazards, c.counts.hazards);
    EXPECT_EQ(n.hard, c.counts.hard);
    EXPECT_EQ(n.file, c.counts.file);
    EXPECT_EQ(n.program, c.counts.program);
  }
}

TEST_F(VhMsg, HardErrorsReachTheSharedCounterAndTheUnitMark) {
  record_current_hard_error_count();
  xptMsgManager(package_name, module_name, SEV_WARNING, 13, "s");
  EXPECT_EQ(new_hard_error_found(), 0);
  EXPECT_EQ(vc::get_hard_error_count(), 0);
  ::testing::internal::CaptureStderr();
  xptMsgManager(package_name, module_name, SEV_ERROR, 7);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(new_hard_error_found(), 1);
  EXPECT_EQ(report_current_hard_error_count(), 1);
  EXPECT_EQ(vc::get_hard_error_count(), 1);
  EXPECT_EQ(record_current_hard_error_count(), 1);
  EXPECT_EQ(new_hard_error_found(), 0);
  ::testing::internal::CaptureStderr();
  xptMsgManager(package_name, "smo", SEV_HAZARD, 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(new_hard_error_found(), 1);
}

TEST_F(VhMsg, SecondFileCountsItsOwnSummary) {
  ::testing::internal::CaptureStderr();
  xptMsgManager(package_name, module_name, SEV_WARNING, 13, "a");
  total_file_error_count = {};  // the driver, before the second file
  xptMsgManager(package_name, module_name, SEV_WARNING, 13, "b");
  xptMsgManager(package_name, "smo", SEV_WARNING, 13, "c");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(total_file_error_count[2], 1);
  EXPECT_EQ(total_program_error_count[2], 3);
}

TEST_F(VhMsg, YyerrorBranches) {
  char foo[] = "foo";
  token_record* tok = new_token(258, foo);
  struct Case {
    const char* label;
    bool token;
    int option6;
    const char* delayed;  // a delayed undeclared name, or null
    const char* text;
    int in_parse;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"syntax error with recovery text", true, 1, nullptr, "syntax error", 1,
       "`a.vhd', line 7, error: Syntax error at \"foo\".  Skipping tokens until recovery\n"},
      {"syntax error without recovery text", true, 0, nullptr, "syntax error", 1,
       "`a.vhd', line 7, error: Syntax error at \"foo\"\n"},
      {"syntax error at the end of an empty file", false, 1, nullptr, "syntax error", 1,
       "`a.vhd', line 7, error: The input file is empty\n"},
      {"syntax error reports the delayed name", true, 1, "gate", "syntax error", 1,
       "`a.vhd', line 7, error: Syntax error at \"foo\".  Skipping tokens until recovery\n"
       "`a.vhd', line 7, error: gate is not an array, a type identifier or a function name\n"},
      {"other text while parsing", false, 1, nullptr, "boom", 1,
       "vhcc: boom near line 7.\n"
       "`a.vhd', line 7, abort: Internal compiler error.  See \"stderr\" for details\n"},
      {"other text outside the parse", true, 1, "kept", "boom", 0,
       "vhcc: boom.\n"
       "`a.vhd', line 7, abort: Internal compiler error.  See \"stderr\" for details\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reset_messages();
    yylval.token = c.token ? tok : nullptr;
    option[6] = c.option6;
    in_yyparse = c.in_parse;
    in_case_item = 1;
    if (c.delayed) delay_error_message(c.delayed);
    ::testing::internal::CaptureStderr();
    yyerror(c.text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
    EXPECT_EQ(in_case_item, 0);
  }
  // The last case left its delayed name pending: a confirm reports it.
  ::testing::internal::CaptureStderr();
  confirm_error_message();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "`a.vhd', line 7, error: kept is not an array, a type identifier or a function name\n");
  option[6] = 1;
}

// One confirm per step; the expected output of each.
TEST_F(VhMsg, HeldErrors) {
  const std::string range_a =
      "`a.vhd', line 7, error: The index or constraint is not in the range of a's base type "
      "or\n          constraint, which is 0 to 3 \n";
  const std::string range_b =
      "`a.vhd', line 7, error: The index or constraint is not in the range of b's base type "
      "or\n          constraint, which is 7 downto 0 \n";
  const std::string null_b =
      "`a.vhd', line 7, error: Null slice detected. The constraint is not in the same "
      "direction as\n          that of b's base type or constraint, which is 7 downto 0\n";
  const std::string undeclared_x =
      "`a.vhd', line 7, error: x is not an array, a type identifier or a function name\n";
  auto confirm = [] {
    ::testing::internal::CaptureStderr();
    confirm_error_message();
    return ::testing::internal::GetCapturedStderr();
  };

  // Range error and delayed name: the range error first, the name next.
  hold_error_message("a", 0, "to", 3);
  delay_error_message("x");
  EXPECT_EQ(confirm(), range_a);
  EXPECT_EQ(confirm(), undeclared_x);
  EXPECT_EQ(confirm(), "");

  // Both held flags: the range error with the values stored last, then the
  // null slice, which still names its object.
  hold_error_message("a", 0, "to", 3);
  hold_nullslice_message("b", 7, "downto", 0);
  EXPECT_EQ(confirm(), range_b);
  EXPECT_EQ(confirm(), null_b);
  EXPECT_EQ(confirm(), "");

  // A held null slice goes before a delayed name.
  delay_error_message("x");
  hold_nullslice_message("b", 7, "downto", 0);
  EXPECT_EQ(confirm(), null_b);
  EXPECT_EQ(confirm(), undeclared_x);

  // Cancel drops held ranges but keeps a delayed name.
  delay_error_message("x");
  cancel_error_message();
  hold_error_message("a", 0, "to", 3);
  cancel_error_message();
  EXPECT_EQ(confirm(), undeclared_x);

  // change_error_message: the delayed name was a procedure call.
  delay_error_message("p");
  ::testing::internal::CaptureStderr();
  change_error_message();
  change_error_message();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "`a.vhd', line 7, error: p is not a procedure name\n");
  EXPECT_EQ(confirm(), "");
}

TEST_F(VhMsg, SummaryBytes) {
  struct Case {
    std::array<int, 5> counts;
    const char* what;
    const char* name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 0, 0}, "file", "a.vhd", ""},
      {{0, 0, 1, 0, 0}, "file", "a.vhd", "1 warning message in file a.vhd\n"},
      {{0, 0, 0, 4, 0}, "file", "a.vhd", "4 hard errors in file a.vhd\n"},
      {{0, 0, 0, 0, 1}, "file", "a.vhd", "1 compiler error in file a.vhd\nPlease contact ZOLT.\n"},
      {{0, 0, 2, 1, 0}, "file", "a.vhd", "In file a.vhd\n   2 warning messages\n   1 hard error\n"},
      {{3, 0, 0, 1, 2}, "unit", "u",
       "In unit u\n   3 information messages\n   1 hard error\n   2 compiler errors -- Please "
       "contact ZOLT.\n"},
      {{1, 0, 0, 0, 0}, "file", "b", "1 information message in file b\n"},
  };
  for (const Case& c : cases) {
    std::FILE* f = std::tmpfile();
    print_error_summary_to_file(f, c.counts, c.what, c.name);
    EXPECT_EQ(read_log(f), c.expected);
    std::fclose(f);
  }
  ::testing::internal::CaptureStderr();
  print_error_summary({0, 0, 1, 0, 0}, "file", "x");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "1 warning message in file x\n");
}

TEST_F(VhMsg, OpenFileErrors) {
  EXPECT_EQ(no_open_file_error(), 1);
  ::testing::internal::CaptureStderr();
  open_file_error("vhcc", "source", "missing.vhd");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vhcc: could not open source file \"missing.vhd\"\n");
  EXPECT_EQ(no_open_file_error(), 0);
}

TEST(VhMsgTables, SizesPositionsAndTexts) {
  auto check = [](const msg_record* t, size_t n) {
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(t[i].code, static_cast<int>(i));
  };
  check(information_msg_table, std::size(information_msg_table));
  check(warning_msg_table, std::size(warning_msg_table));
  check(error_msg_table, std::size(error_msg_table));
  check(hazard_msg_table, std::size(hazard_msg_table));
  EXPECT_EQ(std::size(information_msg_table), 7u);
  EXPECT_EQ(std::size(warning_msg_table), 33u);
  EXPECT_EQ(std::size(error_msg_table), 161u);
  EXPECT_EQ(std::size(hazard_msg_table), 3u);
  // Texts are kept as written, typos included.
  EXPECT_STREQ(error_msg_table[2].text,
               "Too many signals specified for component `%s' in instantiation\n          (with "
               "lable): `%s'\n          Component `%s' requires %d signals.");
  EXPECT_NE(std::string(information_msg_table[3].text).find("varaible is \"?\";\n\n"),
            std::string::npos);
  EXPECT_STREQ(warning_msg_table[7].text, "\"%s\" encountered within a  %s ... %s  comment");
  EXPECT_STREQ(error_msg_table[158].text, "Character %c has not been declared");
  EXPECT_STREQ(hazard_msg_table[0].text, "Internal compiler error.  See \"stderr\" for details");
}

}  // namespace
}  // namespace vh
