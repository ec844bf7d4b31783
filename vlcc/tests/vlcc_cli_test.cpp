// vlcc run as a process: release line, help texts, command-line errors,
// aborts and their exit statuses, the log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vlcc/tests/vc_loads.h"

namespace {

using kyp::test::RunResult;

const std::string kRelease =
    "KYP/VLCC        Verilog Compiler KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)\n";

std::string fixture(const std::string& name) {
  return kyp::test::read_file(kyp::test::source_dir() / "vlcc" / "tests" / "data" / name);
}

struct Vlcc {
  kyp::test::TempDir dir;
  RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), kyp::test::bin("vlcc"));
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    RunResult r = kyp::test::run(args, opt);
    vctest::expect_circuits_load(dir.path(), r.status);
    return r;
  }
  bool has_log() const { return std::filesystem::exists(dir / "vlcc.log"); }
  std::string log() const { return kyp::test::read_file(dir / "vlcc.log"); }
};

// The banner line of information 13 (release, date and time).
bool starts_with_banner(const std::string& err) {
  return err.rfind("\nKYP/VLCC     Compiler KYP Release 7.0 06/29/07 - sun4 SunOS5 (b) ", 0) == 0;
}

TEST(VlccCli, ReleaseLine) {
  Vlcc v;
  for (const char* word : {"-release", "-RELEASE"}) {
    RunResult r = v.run({word, "a.v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kRelease);
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(v.has_log());
}

TEST(VlccCli, HelpTextsByteForByte) {
  Vlcc v;
  const std::string long_help = fixture("help_long.txt");
  const std::string short_help = fixture("help_short.txt");
  for (const char* word : {"-help", "-Help"}) {
    RunResult r = v.run({word});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, long_help);
    EXPECT_EQ(r.err, "");
  }
  // -h works even after other words; nothing is compiled.
  RunResult r = v.run({"-v", "lib.v", "-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, short_help);
  EXPECT_FALSE(v.has_log());
}

// Nothing is compiled after an unknown option: the run fails with status 1.
TEST(VlccCli, UnknownOptionPrintsItsErrorAndTheShortHelpThenExitsOne) {
  Vlcc v;
  for (const char* word : {"-foo", "-hel", "-topx", "-"}) {
    RunResult r = v.run({"a.v", word});
    EXPECT_EQ(r.status, 1) << word;
    EXPECT_EQ(r.out, std::string("KYP/VLCC <500014> ERROR: Command-line: argument '") + word +
                         "' not defined.\n" + fixture("help_short.txt"));
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(v.has_log());
}

TEST(VlccCli, NoSourceIsAbortOne) {
  Vlcc v;
  const std::string abort1 =
      "KYP/VLCC ABORT: At least one Verilog source file has to be specified on command line.\n";
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {"+liborder", "+define+X", "+libext+.v"}, {"-top", "m"},
        {"-kyplib", "null"}}) {
    RunResult r = v.run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, abort1);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(v.has_log());
}

TEST(VlccCli, MissingSourceIsAbortThreeInStderrAndLog) {
  Vlcc v;
  RunResult r = v.run({"missing.v"});
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(starts_with_banner(r.err)) << r.err;
  const std::string tail =
      "Compiling source file `missing.v'\n"
      "KYP/VLCC ABORT: Cannot open input file `missing.v'\n";
  ASSERT_GE(r.err.size(), tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
  // The banner comes before the log is opened; the rest is in both.
  EXPECT_EQ(v.log(), tail);
  EXPECT_EQ(r.out, "");
}

TEST(VlccCli, SourcesAreReadInCommandLineOrder) {
  Vlcc v;
  kyp::test::write_file(v.dir / "a.v", "");
  RunResult r = v.run({"a.v", "-v", "lib.v", "b.v", "c.v"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(v.log(),
            "Compiling source file `a.v'\n"
            "Compiling source file `b.v'\n"
            "KYP/VLCC ABORT: Cannot open input file `b.v'\n");
}

TEST(VlccCli, MissingOptionArgumentIsReportedAndTheNextWordConsumed) {
  Vlcc v;
  // -top reports its missing module name and takes -v with it, so lib.v is a
  // source file (and missing).
  RunResult r = v.run({"-top", "-v", "lib.v", "a.v"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "KYP/VLCC <500004> ERROR: Command-line: module name expected after '-top'.\n");
  EXPECT_NE(r.err.find("Cannot open input file `lib.v'"), std::string::npos);

  struct Case {
    const char* option;
    const char* text;
  };
  for (Case c : {Case{"-kyplib", "file name"}, Case{"-sdf_file", "file name"},
                 Case{"-v", "library file name"}, Case{"-y", "library directory name"},
                 Case{"-tranif_fanout_limit", "tranif fanout limit number"},
                 Case{"-TOP", "module name"}}) {
    RunResult m = v.run({"missing.v", c.option});
    EXPECT_EQ(m.out, std::string("KYP/VLCC <500004> ERROR: Command-line: ") + c.text +
                         " expected after '" + c.option + "'.\n");
    EXPECT_EQ(m.status, 3) << c.option;
  }
}

TEST(VlccCli, AnEmptySourceDefinesNoTopLevel) {
  Vlcc v;
  kyp::test::write_file(v.dir / "a.v", "");
  RunResult r = v.run({"a.v"});
  EXPECT_EQ(r.status, 16);
  EXPECT_EQ(v.log(),
            "Compiling source file `a.v'\n"
            "KYP/VLCC ABORT: can't identify top level - no uninstantiated module\n");
  // -top names a module that no source defines: abort 11 (option case ignored).
  r = v.run({"-TOP", "top", "a.v"});
  EXPECT_EQ(r.status, 11);
  EXPECT_NE(r.err.find("KYP/VLCC ABORT: Top level module `top' is not defined.\n"),
            std::string::npos);
  // Only a library file on the command line passes the source check.
  r = v.run({"-v", "lib.v"});
  EXPECT_EQ(r.status, 16);
}

TEST(VlccCli, UnwritableLogIsAbortFive) {
  Vlcc v;
  std::filesystem::create_directory(v.dir / "vlcc.log");
  kyp::test::write_file(v.dir / "a.v", "");
  RunResult r = v.run({"a.v"});
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("KYP/VLCC ABORT: Cannot open output file `vlcc.log'\n"), std::string::npos);
}

// A log whose writes fail (a link to /dev/full stands for a full disk)
// ends the run with abort 6 after the outputs, not with 0.
TEST(VlccCli, LogCutShortIsAbortSix) {
  Vlcc v;
  std::filesystem::create_symlink("/dev/full", v.dir / "vlcc.log");
  kyp::test::write_file(v.dir / "a.v", "module a (y, x);\n  input x;\n  output y;\n  not g (y, x);\nendmodule\n");
  RunResult r = v.run({"a.v"});
  EXPECT_EQ(r.status, 6) << r.err;
  EXPECT_NE(r.err.find("KYP/VLCC ABORT: Cannot close output file `vlcc.log'\n"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(v.dir / "vlcc.log"));
}

// The log or a file of the top level named like an input (a source, a
// library file, an included file) is refused before anything is written
// (abort 5): every input stays as it was.
TEST(VlccCli, OutputThatIsAnInputIsAbortFive) {
  const std::string top = "module m (y, a);\n  input a;\n  output y;\n  c u (y, a);\nendmodule\n";
  const std::string cell = "module c (y, a);\n  input a;\n  output y;\n  not n (y, a);\nendmodule\n";
  const std::string with_include = "`include \"m.nam\"\nmodule m (y, a);\n  input a;\n  output y;\n"
                                   "  not n (y, a);\nendmodule\n";
  const struct {
    std::vector<std::string> args;
    const char* output;
  } cases[] = {
      {{"vlcc.log"}, "vlcc.log"},
      {{"m.nnm", "-v", "cells.v"}, "m.nnm"},
      {{"top.v", "-v", "m.ckt"}, "m.ckt"},
      {{"inc.v"}, "m.nam"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    Vlcc v;
    const std::map<std::string, std::string> files = {{"vlcc.log", top + cell}, {"m.nnm", top}, {"cells.v", cell},
                                                      {"top.v", top},           {"m.ckt", cell}, {"inc.v", with_include},
                                                      {"m.nam", "// nothing\n"}};
    for (const auto& [name, text] : files) kyp::test::write_file(v.dir / name, text);
    RunResult r = v.run(c.args);
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find(std::string("KYP/VLCC ABORT: Cannot open output file `") + c.output + "'"), std::string::npos)
        << r.err;
    for (const auto& [name, text] : files) {
      if (name == "vlcc.log" && c.args[0] != "vlcc.log") continue;  // the log of a run that read no log
      EXPECT_EQ(kyp::test::read_file(v.dir / name), text) << name;
    }
    for (const char* ext : {".flt", ".ins"}) EXPECT_FALSE(std::filesystem::exists(v.dir / (std::string("m") + ext)));
  }
}

}  // namespace
