// The installed program vhcc: command line, log, standard logic package,
// source names, banners and exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

// Runs the installed compiler as a separate process and judges it only by what a user can observe:
// exit status, standard output, standard error, and the files left in the working directory. The
// fixture gives each test its own temporary directory, where the test writes its sources before it
// starts the program. Runs within one test share that directory, so a log or source from an
// earlier run is still there for the next.
const char* kClean = "entity e is\n  port (a : in bit; b : out bit);\nend e;\n";
const char* kUsageFirst = "Usage: ";

class Vhcc : public ::testing::Test {
 protected:
  kyp::test::TempDir dir;

  // The arguments are taken by value, so putting the program's path in front leaves the caller's
  // table row unchanged. The working directory and input in `opt` are always overwritten; other
  // settings, such as the environment, pass through.
  RunResult vhcc(std::vector<std::string> args, const std::string& input = "",
                 kyp::test::RunOptions opt = {}) {
    args.insert(args.begin(), kyp::test::bin("vhcc"));
    opt.cwd = dir.path();
    opt.input = input;
    return kyp::test::run(args, opt);
  }
  void write(const std::string& name, const std::string& text) {
    kyp::test::write_file(dir / name, text);
  }
  // Counts overlapping matches, because the search resumes one character after the last hit: "aa"
  // occurs twice in "aaa".
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

TEST_F(Vhcc, UsageErrors) {
  struct Row {
    std::vector<std::string> args;
    std::string also;  // a further text expected on standard error
  };
  // The three rows with -qz and -y are the same command line, each looking for one of its
  // messages. Together they show that parsing goes on after an unknown letter, both within a
  // cluster and into the next argument.
  const std::vector<Row> rows = {
      {{"-q"}, ": unknown option \"q\"\n"},
      {{"-qz", "-y"}, ": unknown option \"q\"\n"},
      {{"-qz", "-y"}, ": unknown option \"z\"\n"},
      {{"-qz", "-y"}, ": unknown option \"y\"\n"},
      {{"-xq"}, ": unknown option \"q\"\n"},
      {{"-xh"}, ""},
      {{"-v", "-h", "a.vhd"}, ""},
      {{"-lone.log", "-ltwo.log"}, ": redundant option \"l\"\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args[0]);
    auto res = vhcc(r.args);
    EXPECT_EQ(res.status, 1);
    // Exactly one usage text is wanted however many options were wrong; -qz -y gives three
    // messages but one usage.
    EXPECT_EQ(count(res.err, kUsageFirst), 1) << res.err;
    EXPECT_NE(res.err.find(r.also), std::string::npos) << res.err;
    // The rows share one directory, so a default log left by one row would also fail the rows
    // after it.
    EXPECT_FALSE(fs::exists(dir / "vhcc.log"));
  }
  auto res = vhcc({"-q"});
  // The program's name is the full path it was started with, in the error line as well as in the
  // usage line. The whole of standard error is compared, so any change of wording or spacing in
  // the help must be repeated here.
  const std::string usage =
      kyp::test::bin("vhcc") + ": unknown option \"q\"\n"
      "Usage: " + kyp::test::bin("vhcc") +
      " [-h|-x|-v] [-llog_file] [-ttemp] [vhdl source file(s)]\n\n"
      "       h = Display the command line interface.\n"
      "       x = Do not expand top level module, and keep all intermediate files.\n"
      "       v = Set to verbose mode. Warning messages will be sent to\n"
      "           stderr device as well as error messages.\n"
      "       l = Use the file name following this switch as the log file name.\n"
      "       t = Set directory for temporary files. The directory\n"
      "           name must follow the character 't' immediately.\n"
      "           For example, if -ttemp is used, then the subdirectory\n"
      "           'temp' will be used to dump temporary files.\n"
      "           Note that both absolute paths and relative paths\n"
      "           can be used to specify the temporary directory.\n\n"
      "\n";
  EXPECT_EQ(res.err, usage);
  EXPECT_EQ(res.out, "");
}

TEST_F(Vhcc, CleanSourceWithOptions) {
  write("e.vhd", kClean);
  // -xv combined, "-" and "- x" ignored, -t takes the rest (with its letters).
  auto res = vhcc({"-xv", "-", "- x", "-tq", "-lvhcc.log", "-lrun.log", "e.vhd"});
  EXPECT_EQ(res.status, 0) << res.err;
  EXPECT_EQ(count(res.out, "KYP/VHCC     Compiler KYP Release 7.0 06/29/07 - sun4 SunOS5 (b) e.vhd "), 1)
      << res.out;
  EXPECT_TRUE(fs::exists(dir / "run.log"));  // a first -l naming vhcc.log makes no second redundant
  EXPECT_FALSE(fs::exists(dir / "vhcc.log"));
  // The installed standard logic package is read without a word.
  EXPECT_EQ(res.out.find("Cannot read KYP standard logic type package"), std::string::npos) << res.out;
  EXPECT_EQ(res.err, "");
  const std::string log = kyp::test::read_file(dir / "run.log");
  EXPECT_EQ(log.find("Cannot read KYP"), std::string::npos);
}

TEST_F(Vhcc, SourceNamesAndOpenFailures) {
  write("cpu.vhd", kClean);
  write("alu.vhdl", kClean);
  write("alu.vhd", "#");  // not read: .vhdl comes first
  fs::create_directory(dir / "adir");
  // Stops the test on failure: without the FIFO the afifo row would be just another missing name
  // and would pass without testing anything.
  ASSERT_EQ(::mkfifo((dir / "afifo").c_str(), 0600), 0);
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;  // expected on standard error ("" : no could-not-open line)
  };
  const std::string prog = kyp::test::bin("vhcc");
  const std::vector<Row> rows = {
      {{"-x", "cpu"}, 0, ""},
      {{"-x", "alu"}, 0, ""},
      {{"-x", "nothere"}, 2, prog + ": could not open input file \"nothere\"\n"},
      {{"-x", "adir"}, 2, prog + ": could not open input file \"adir\"\n"},
      // A device would be read without end, a FIFO without a writer would
      // block the open.
      {{"-x", "/dev/zero"}, 2, prog + ": could not open input file \"/dev/zero\"\n"},
      {{"-x", "afifo"}, 2, prog + ": could not open input file \"afifo\"\n"},
      // Options end at the first source: -x is a source name.
      {{"cpu", "-x"}, 2, prog + ": could not open input file \"-x\"\n"},
  };
  for (const Row& r : rows) {
    // Uses the second argument as the label, so every row needs at least two.
    SCOPED_TRACE(r.args[1]);
    auto res = vhcc(r.args);
    EXPECT_EQ(res.status, r.status) << res.err;
    if (r.err.empty())
      EXPECT_EQ(res.err.find("could not open"), std::string::npos) << res.err;
    else
      EXPECT_NE(res.err.find(r.err), std::string::npos) << res.err;
  }
}

TEST_F(Vhcc, ErrorsNameFileAndLineAndGiveStatus2) {
  write("bad.vhd", "entity e is\n  x := 2#102#;\n");
  write("good.vhd", kClean);
  // The faulty source comes first, so the status must survive a later source that compiles.
  auto res = vhcc({"-x", "bad.vhd", "good.vhd"});
  EXPECT_EQ(res.status, 2);
  EXPECT_NE(res.err.find("`bad.vhd', line 2, error: Invalid digit '2' for the specified base\n"),
            std::string::npos)
      << res.err;
  // The second source is still compiled and its banner printed.
  EXPECT_NE(res.out.find(" good.vhd "), std::string::npos);
  // No -l is given, so the messages are also expected in the default log.
  const std::string log = kyp::test::read_file(dir / "vhcc.log");
  EXPECT_NE(log.find("`bad.vhd', line 2, error: Invalid digit"), std::string::npos) << log;
}

TEST_F(Vhcc, StandardInput) {
  auto res = vhcc({"-x"}, "a\r\nb\n");
  EXPECT_EQ(res.status, 2);
  EXPECT_NE(res.err.find("`\"standard input\"', line 1, error: Illegal character ignored\n"),
            std::string::npos)
      << res.err;
  EXPECT_NE(res.out.find("KYP/VHCC   Compiler KYP Release 7.0 06/29/07 - sun4 SunOS5 (b) stdin "),
            std::string::npos)
      << res.out;
  // The same route with a legal text gives 0, so the 2 above came from the input's content.
  auto clean = vhcc({"-x"}, kClean);
  EXPECT_EQ(clean.status, 0) << clean.err;
}

TEST_F(Vhcc, HiddenTRemovesTheLogAndPrintsNoBanner) {
  write("e.vhd", kClean);
  auto res = vhcc({"-xT", "e.vhd"});
  EXPECT_EQ(res.status, 0) << res.err;
  EXPECT_EQ(res.out.find("KYP/VHCC"), std::string::npos) << res.out;
  EXPECT_FALSE(fs::exists(dir / "vhcc.log"));
}

TEST_F(Vhcc, LogThatCannotBeOpened) {
  write("e.vhd", kClean);
  fs::create_directory(dir / "logdir");
  auto res = vhcc({"-x", "-llogdir", "e.vhd"});
  // Searching backwards from position 0 can match only there, so this requires standard error to
  // begin with the message.
  EXPECT_EQ(res.err.rfind("error: Can not open logdir file.\n", 0), 0u) << res.err;
  EXPECT_NE(res.err.find(": the log `logdir' cannot be created in the folder `" + dir.path().string() +
                         "': Is a directory\n"),
            std::string::npos)
      << res.err;
  EXPECT_NE(res.out.find(" e.vhd "), std::string::npos);  // the run went on
  EXPECT_EQ(res.status, 2);
  // Under -T a log that never opened is not removed: the directory stays.
  auto hidden = vhcc({"-xT", "-llogdir", "e.vhd"});
  EXPECT_EQ(hidden.status, 2) << hidden.err;
  EXPECT_TRUE(fs::is_directory(dir / "logdir"));
  // A folder that does not exist, and (for a user other than root, whom
  // permissions do not stop) a read-only one: the folder and the system's
  // reason, never a "(null)" place.
  struct Case {
    std::string log, folder, reason;
  };
  // The folder reported is the log's path without its last part: none/x.log gives none under the
  // working directory.
  std::vector<Case> cases = {{"-lnone/x.log", (dir / "none").string(), "No such file or directory"}};
  fs::create_directory(dir / "ro");
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) cases.push_back({"-lro/vhcc.log", (dir / "ro").string(), "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    auto r = vhcc({"-x", c.log, "e.vhd"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.find("(null)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot be created in the folder `" + c.folder + "': " + c.reason + "\n"),
              std::string::npos)
        << r.err;
  }
  // Has to follow the loop: with write permission back any earlier, the log in ro could be created
  // and its case would fail.
  fs::permissions(dir / "ro", fs::perms::owner_all);
}

TEST_F(Vhcc, StandardLogicPackageIsCompiledFirst) {
  kyp::test::TempDir root;
  fs::create_directories(root.path() / "lib" / "vhdl");
  kyp::test::write_file(root.path() / "lib" / "vhdl" / "std_1164.vhd", "package p is\n[\nend p;\n");
  write("e.vhd", kClean);
  kyp::test::RunOptions opt;
  opt.env["KYP_ROOT"] = root.path().string();
  auto res = vhcc({"-x", "e.vhd"}, "", opt);
  const std::string pkg = (root.path() / "lib" / "vhdl" / "std_1164.vhd").string();
  EXPECT_NE(res.err.find("`" + pkg + "', line 2, error: Illegal character ignored\n"),
            std::string::npos)
      << res.err;
  EXPECT_EQ(res.out.find("w***vhd"), std::string::npos);
  EXPECT_EQ(count(res.out, "KYP/VHCC"), 1);  // no banner for the package
  // The source itself is legal, so the status comes from the package's error alone.
  EXPECT_EQ(res.status, 2);
}

}  // namespace
