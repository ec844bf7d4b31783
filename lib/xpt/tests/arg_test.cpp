// Command-line options: parsing, abbreviations, errors and exit statuses,
// the help layout and the default model name, through the probe program
// tests/probes/xpt_arg_probe.cpp run as a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

// Runs the probe once and returns its exit status and captured output. The option table to declare
// is chosen through XPT_ARG_PROBE_SET, so a case changes the declarations without touching the
// command line. Both args and opt are taken by value, because the function edits its own copies.
kyp::test::RunResult arg_probe(std::vector<std::string> args, const std::string& set = "basic",
                               kyp::test::RunOptions opt = {}) {
  // The probe is looked up beside the running test binary, so both must be built into the same
  // directory. Going through /proc/self/exe keeps the lookup independent of the working directory.
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  args.insert(args.begin(), (dir / "xpt_arg_probe").string());
  opt.env["XPT_ARG_PROBE_SET"] = set;
  // A value inherited from the developer's environment would turn check_nnm=0 into 1 in the
  // expected output, so the variable is removed unless the case put it in opt.env itself.
  if (!opt.env.count("KYP_CHECK_NNM_FILE")) opt.unset_env.push_back("KYP_CHECK_NNM_FILE");
  return kyp::test::run(args, opt);
}

// The help tests expect this line first, and -release prints it alone.
const std::string kBanner = "KYP/PROBE       Option Probe KYP Release 7.0 06/29/07 - sun4 SunOS5 (b)\n";

// Builds one complete message line with its newline, so a case that expects several errors simply
// concatenates the calls in the order they are reported.
std::string err(int number, const std::string& text) {
  return "KYP/PROBE <" + std::to_string(number) + "> ERROR: " + text + "\n";
}

}  // namespace

TEST(XptArgs, ValuesAbbreviationsAndCase) {
  // One line covers many rules: -vec is an abbreviation, -VERBOSE and -LIM differ in case, -nets
  // collects words until -x, and -x gets no value because an option follows it. Integers accept C
  // prefixes: 0x10 is read as 16 and 012 as octal, giving debug=10.
  auto r = arg_probe({"-vec", "f.vec", "-VERBOSE", "m1", "-nets", "a", "b", "c", "-x", "-LIM", "0x10", "-debug",
                      "012"});
  EXPECT_EQ(r.status, 0) << r.out;
  // given tells that the option appeared, set that a single value was stored for it. So -x shows
  // given=1 set=0, and a filled list or a model name still leaves set=0.
  EXPECT_EQ(r.out,
            "model given=1 set=0 text=m1 int=0 list=\n"
            "-vector_file given=1 set=1 text=f.vec int=0 list=\n"
            "-verbose given=1 set=0 text=(null) int=0 list=\n"
            "-x given=1 set=0 text=(null) int=0 list=\n"
            "-count given=0 set=0 text=(null) int=0 list=\n"
            "-limit given=1 set=1 text=(null) int=16 list=\n"
            "-nets given=1 set=0 text=(null) int=0 list=a,b,c\n"
            "-hidden given=0 set=0 text=(null) int=0 list=\n"
            "debug=10 check_nnm=0\n");
  EXPECT_EQ(r.err, "");
}

TEST(XptArgs, OptionalValuesLeaveTheLastWordForTheModel) {
  struct Case {
    std::vector<std::string> args;
    std::string expect_in_out;
  } cases[] = {
      {{"-x", "foo"}, "model given=1 set=0 text=foo"},
      {{"-x", "foo"}, "-x given=1 set=0 text=(null)"},
      {{"foo", "-x", "bar"}, "-x given=1 set=1 text=bar"},
      {{"-count", "5"}, "model given=1 set=0 text=5"},
      {{"m", "-count", "5"}, "-count given=1 set=1 text=(null) int=5"},
      {{"-count", "-verbose", "m"}, "-count given=1 set=0 text=(null) int=0"},
      // A string list stops before the word reserved for the model name.
      {{"-nets", "a", "b", "m"}, "-nets given=1 set=0 text=(null) int=0 list=a,b\n"},
      {{"-nets", "a", "b", "m"}, "model given=1 set=0 text=m"},
      {{"m", "-nets", "a", "b"}, "list=a,b\n"},
  };
  // Each row checks one fragment of the output, which is why the same command line appears in two
  // rows. With "-x foo" the last word goes to the still missing model; with "foo -x bar" the model
  // is already known, so -x may take bar.
  for (const auto& c : cases) {
    auto r = arg_probe(c.args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(c.expect_in_out), std::string::npos) << c.args[0] << " ...\n" << r.out;
  }
}

TEST(XptArgs, CommandLineErrorsAreAllReportedThenStatus92) {
  struct Case {
    std::vector<std::string> args;
    std::string set;
    std::string out;
  } cases[] = {
      {{"-ve"}, "basic", err(500015, "Command-line: ambiguous argument '-ve': -vector_file, -verbose.")},
      {{"-bogus"}, "basic", err(500014, "Command-line: argument '-bogus' not defined.")},
      {{"-help", "-bogus"}, "basic", err(500014, "Command-line: argument '-bogus' not defined.")},
      {{"-verbose", "-VERBOSE"}, "basic", err(500002, "Command-line: multiple occurences of '-verbose'.")},
      {{"-verbose", "-verb"},
       "basic",
       err(500003, "Command-line: multiple occurences of '-verbose' at argument '-verb'.")},
      {{"m", "-vector_file"}, "basic", err(500004, "Command-line: string expected for '-vector_file'.")},
      {{"m", "-vec", "-verbose"},
       "basic",
       err(500005, "Command-line: string expected for '-vector_file' at argument '-vec'.")},
      {{"m", "-limit"}, "basic", err(500006, "Command-line: integer expected for '-limit'.")},
      {{"m", "-li"}, "basic", err(500007, "Command-line: integer expected for '-limit' at argument '-li'.")},
      {{"m", "-limit", "99999999999"}, "basic",
       err(500008, "Command-line: valid integer expected for '-limit'.") +
           err(500013, "Command-line: duplicate model names found: 'm' and '99999999999'.")},
      // -debug 12abc: the bad value is then taken as the model name.
      {{"-debug", "12abc", "m2"},
       "basic",
       err(500008, "Command-line: valid integer expected for '-debug'.") +
           err(500013, "Command-line: duplicate model names found: '12abc' and 'm2'.")},
      {{"-deb", "1.5", "m"},
       "basic",
       err(500009, "Command-line: valid integer expected for '-debug' at argument '-deb'.") +
           err(500013, "Command-line: duplicate model names found: '1.5' and 'm'.")},
      // Values beginning with "-" are never taken.
      {{"-debug", "-5"},
       "basic",
       err(500006, "Command-line: integer expected for '-debug'.") +
           err(500014, "Command-line: argument '-5' not defined.")},
      {{"m", "-nets"}, "basic", err(500010, "Command-line: valid string expected for '-nets'.")},
      {{"m", "-ne", "-verbose"}, "basic",
       err(500011, "Command-line: valid string expected for '-nets' at argument '-ne'.")},
      // With the model still expected, a list cannot take the last word.
      {{"-nets", "m"}, "basic", err(500010, "Command-line: valid string expected for '-nets'.")},
      {{"a", "b"}, "basic", err(500013, "Command-line: duplicate model names found: 'a' and 'b'.")},
      {{"foo"}, "flags", err(500012, "Command-line: extraneous model name or invalid option found 'foo'.")},
  };
  // The whole output is compared, so an extra message, a help text or a default-model warning
  // would fail the case. Many errors have two numbers: the first when the option was written in
  // full, in either case, and the next when it was abbreviated, as with 500006 for -limit and
  // 500007 for -li.
  for (const auto& c : cases) {
    auto r = arg_probe(c.args, c.set);
    EXPECT_EQ(r.status, 92) << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.args[0];
  }
}

TEST(XptArgs, DeclarationErrorsEndWithStatus91) {
  struct Case {
    std::string set;
    std::string out;
  } cases[] = {
      {"dup", err(500026, "KYP_ARG INIT: duplicate argument strings -abc -ABC.")},
      {"both", err(500027, "KYP_ARG INIT: both model name and model list args.")},
      {"nullname", err(500021, "KYP_ARG INIT: null argument or help string.")},
      {"nomodeldest", err(500022, "KYP_ARG INIT: invalid pointer setup for model argument.")},
      {"nooptdest", err(500023, "KYP_ARG INIT: invalid pointer setup for -x argument.")},
      {"nolistdest", err(500024, "KYP_ARG INIT: invalid pointer setup for -nets argument.")},
      {"nomodellistdest", err(500025, "KYP_ARG INIT: invalid pointer setup for models argument.")},
  };
  for (const auto& c : cases) {
    // The command line stays empty, so the error can come only from the declarations in the chosen
    // set.
    auto r = arg_probe({}, c.set);
    EXPECT_EQ(r.status, 91) << c.set;
    EXPECT_EQ(r.out, c.out) << c.set;
  }
}

TEST(XptArgs, HelpLayoutByteForByte) {
  // Rows are name, value description and help text, in printing order. An empty description leaves
  // out the brackets. The basic set also accepts -hidden and -debug, but neither may show up in
  // the help.
  const std::string options[][3] = {
      {"model", "model name", "Model name for the circuit."},
      {"-vector_file", "file name", "Vector file name."},
      {"-verbose", "", "Print more."},
      {"-x", "text", "Optional text."},
      {"-count", "integer value", "Optional count."},
      {"-limit", "integer value", "Required limit."},
      {"-nets", "names", "Net names."},
      {"-release", "", "Display program release number."},
      {"-help", "", "Display long help message."},
      {"-h", "", "Display short help message."},
  };
  std::string long_help = kBanner + "\nPROBE - declares a few options for the tests.\n" +
                          "\nCommand-line option names can be abbreviated if unambiguous,\n" +
                          "and the case of characters in the option name is ignored.\n" +
                          "\nCommand-line options:\n";
  std::string short_help = kBanner + "Command-line options:\n";
  // Both layouts are built from the same rows: the long one adds a "--" line under each option,
  // the short one keeps only the heads.
  for (const auto& o : options) {
    const std::string head = "    " + o[0] + (o[1].empty() ? "" : " [" + o[1] + "]");
    long_help += head + "\n            -- " + o[2] + "\n";
    short_help += head + "\n";
  }
  short_help += "\nFor more information, try the '-help' command-line option.\n";

  auto r = arg_probe({"-help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, long_help);
  // -h is also a prefix of -help, yet it is not ambiguous: an exact name wins over an
  // abbreviation.
  r = arg_probe({"-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, short_help);
  r = arg_probe({"-HEL"});  // an abbreviation of -help only
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, long_help);
  r = arg_probe({"-rel", "-help"});  // -release wins over -help
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner);
}

TEST(XptArgs, ModelNameDefaultsToTheWorkingDirectory) {
  kyp::test::TempDir tmp;
  const auto alu = tmp / "alu";
  std::filesystem::create_directories(alu / "run");
  kyp::test::write_file(alu / "alu.ckt", "");
  kyp::test::RunOptions opt;

  opt.cwd = alu;
  auto r = arg_probe({"-verbose"}, "basic", opt);
  EXPECT_EQ(r.status, 0);
  // The warning goes to standard output ahead of the probe's listing, so only the first line is
  // cut out, newline included.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            "KYP/PROBE <500001> WARNING: Command-line: model name defaulting to 'alu'.\n");
  // A default fills in the text but leaves given=0, which lets a program tell it from a typed
  // name.
  EXPECT_NE(r.out.find("model given=0 set=0 text=alu "), std::string::npos) << r.out;

  // In alu/run without run.ckt, the parent's name is tried (alu.ckt must be
  // readable in the working directory).
  opt.cwd = alu / "run";
  r = arg_probe({}, "basic", opt);
  // alu/alu.ckt exists one level up, but it does not count: only files in the working directory
  // are tried.
  EXPECT_NE(r.out.find("model given=0 set=0 text=(null) "), std::string::npos) << r.out;
  kyp::test::write_file(alu / "run" / "alu.ckt", "");
  r = arg_probe({}, "basic", opt);
  EXPECT_NE(r.out.find("model given=0 set=0 text=alu "), std::string::npos) << r.out;

  // A model word wins; nothing is printed.
  opt.cwd = alu;
  // alu.ckt is still here, so without the word "top" the name would default to alu again.
  r = arg_probe({"top"}, "basic", opt);
  EXPECT_EQ(r.out.find("500001"), std::string::npos);
  EXPECT_NE(r.out.find("model given=1 set=0 text=top "), std::string::npos);
}

TEST(XptArgs, ModelListAndStringListWithoutModel) {
  // The model list gathers words from separate places, a and b before -verbose and c after it. No
  // last word is held back here, so -nets takes y as well.
  auto r = arg_probe({"a", "b", "-verbose", "c", "-nets", "x", "y"}, "models");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("models given=1 set=0 text=(null) int=0 list=a,b,c\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("-nets given=1 set=0 text=(null) int=0 list=x,y\n"), std::string::npos) << r.out;
}

TEST(XptArgs, CheckNnmFileAndReparsing) {
  kyp::test::RunOptions opt;
  // Defining the variable is what switches check_nnm on; arg_probe sees the entry and does not
  // unset it.
  opt.env["KYP_CHECK_NNM_FILE"] = "";
  auto r = arg_probe({"m"}, "basic", opt);
  EXPECT_NE(r.out.find("check_nnm=1"), std::string::npos) << r.out;

  // Cleared and declared again, the same line parses again (no 500026 for
  // the standard options, no 500002 from the first parse's seen flags).
  r = arg_probe({"m", "-verbose", "-debug", "3"}, "twice");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("-verbose given=1"), std::string::npos) << r.out;
  // This run passes no opt, so the variable is unset and check_nnm is back to 0.
  EXPECT_NE(r.out.find("debug=3 check_nnm=0"), std::string::npos) << r.out;
}
