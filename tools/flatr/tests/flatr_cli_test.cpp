// flatr's command line, streams, log and exit statuses, and the report
// limiter seen through a real run.
#include <sys/stat.h>

#include <ctime>

#include "tools/flatr/tests/flatr_test_util.h"

namespace {

using namespace flatrtest;

// Each case runs in a fresh directory holding the bidir design, which holds model bt, so a failure
// can come only from the arguments. Standard error is compared whole: a further line, or a missing
// blank line at the end, fails the case.
TEST(FlatrCli, UsageAndStatuses) {
  // The usage text repeats the program path as it was invoked, so the expected strings are built
  // from it; the message for a bad -t names plain flatr instead.
  const std::string self = kyp::test::bin("flatr");
  const std::string usage = "***flz: Usage: " + self +
                            " [-h] [-r{B|0|1|R}] [-t{CMOS|TTL|ECL}]\n                     [-l library_path]  model\n\n";
  struct cli_case {
    std::vector<std::string> args;
    int status;
    std::string err;  // exact standard error
  };
  // A lone -e is accepted as an option and only the missing model is reported (24), while a lone
  // -l lacks its value and gives the usage text (23). A bad -r or -t value has a message and
  // status of its own.
  const cli_case cases[] = {
      {{}, 24, "***flz: Top level module name is not specified.\n\n"},
      {{"-e"}, 24, "***flz: Top level module name is not specified.\n\n"},
      {{"-b", "bt"}, 23, usage},
      {{"-h"}, 23, usage},
      {{"-d", "bt"}, 23, usage},
      {{"-w", "bt"}, 23, usage},
      {{"-x", "bt"}, 23, usage},
      {{"-m", "z", "bt"}, 23, usage},
      {{"-l"}, 23, usage},
      {{"-r", "q", "bt"}, 22,
       "***flz: Unknown wired gate type specified.\nUsage : " + self +
           " [-r {B | 0 | 1 | R}]\n        (for WIRED_BUS, WIRED_F0, WIRED_F1, WIRED_REG).  Default type : "
           "WIRED_BUS\n\n"},
      {{"-t", "nmos", "bt"}, 1,
       "Unknown technology specified.\nUsage : flatr [-t {TTL | ECL | CMOS}] model\nDefault technology : CMOS\n"},
  };
  for (const cli_case& c : cases) {
    kyp::test::TempDir dir;
    scenario(dir.path(), "bidir");
    const RunResult r = flatr(dir.path(), c.args);
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(r.status, c.status) << line;
    EXPECT_EQ(r.err, c.err) << line;
    EXPECT_EQ(r.out, "") << line;
    // Argument errors must end the run before the log is created.
    EXPECT_FALSE(fs::exists(dir / "flatr.log")) << line;
  }
}

TEST(FlatrCli, RunsAndBanner) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "bidir");
  // The banner ends with the date in ctime form: "Www Mmm dd hh:mm:ss yyyy\n".
  auto banner_ok = [](const std::string& out) {
    const std::string head = "KYP/FLATR\tCompiler KYP Release ";
    // The head is 31 characters long, so matching it first also keeps the subtraction of 29 below
    // from wrapping around.
    if (out.rfind(head, 0) != 0 || out.size() < 26 || out.back() != '\n') return false;
    const std::string date = out.substr(out.size() - 25);
    std::tm tm{};
    // The date with its newline takes 25 characters, and the four before it, from size - 29, must
    // be the model name between blanks. As the date is taken from the very end, a warning summary
    // after the banner fails the check too.
    return strptime(date.c_str(), "%a %b %e %H:%M:%S %Y\n", &tm) != nullptr &&
           out.substr(out.size() - 29, 4) == " bt ";
  };
  // These runs share one directory, so later ones must cope with the files of earlier ones. They
  // also cover values in either case and an extra argument after the model.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bt"}, {"-T", "bt"}, {"-t", "ecl", "-r", "0", "bt"}, {"-r", "r", "-t", "TTL", "bt"},
        {"-t", "cmos", "-m", "h", "-m", "f", "-e", "bt", "ignored"}}) {
    const RunResult r = flatr(dir.path(), args);
    EXPECT_EQ(r.status, 0) << args[0] << r.err;
    EXPECT_TRUE(banner_ok(r.out)) << r.out;
    EXPECT_EQ(r.err.rfind("\n>>>>>>>>>> Analysing Module bt ... \n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\n>>>>>>>>>> Expanding hierarchical modules ...\n\n >>>>> Generating .nnm file ...\n"),
              std::string::npos) << r.err;
    EXPECT_EQ(kyp::test::read_file(dir / "flatr.log"), "");
    // An extension other than .tmp is compared with itself and passes; .tmp is compared with .none
    // and fails, so a temporary file left behind is reported by its path.
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().extension(), e.path().extension() == ".tmp" ? ".none" : e.path().extension()) << e.path();
    for (const char* ext : {".ckt", ".nnm", ".nam"}) EXPECT_TRUE(fs::exists(dir / (std::string("bt") + ext)));
  }
}

TEST(FlatrCli, UnwritableLogIsFatal) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "bidir");
  // A directory of that name makes opening for writing fail even for root, which removing write
  // permission would not.
  fs::create_directory(dir / "flatr.log");
  const RunResult r = flatr(dir.path(), {"bt"});
  // An exit status keeps the low eight bits of the code: -724, expected for an unwritable
  // linkage.c in the linkage test, gives 768 - 724 = 44.
  EXPECT_EQ(r.status, 44);
  EXPECT_EQ(r.err,
            "h***flz: Unable to open file flatr.log for writing, please check permission rights.\n"
            "\n*** FATAL ERROR in Flatr --- CANNOT CONTINUE *****\n\n");
}

// A log or output that is one of the run's inputs (through a symbolic or a
// hard link, of the top or of a component loaded later) is refused before
// it is written: every input keeps its bytes and no output appears.
TEST(FlatrCli, OutputThatIsAnInputIsRefused) {
  struct link_case {
    const char* kind;
    const char* model;
    const char* input;
    const char* output;
    bool symbolic;
  };
  const link_case cases[] = {
      {"bidir", "bt", "bt.smo", "flatr.log", true},
      {"bidir", "bt", "bt.sms", "flatr.log", false},
      {"many", "many", "e42.smo", "flatr.log", false},
      {"bidir", "bt", "bt.smo", "bt.nnm", true},
      {"many", "many", "e7.sms", "many.ckt", false},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " -> " + c.input);
    kyp::test::TempDir dir;
    scenario(dir.path(), c.kind);
    // Read before the link is made, so that truncation or writing through the link shows up in the
    // comparison after the run.
    const std::string before = kyp::test::read_file(dir / c.input);
    // A symbolic link's relative target is resolved from the link's own folder, so the bare name
    // is enough; the hard link needs the full path because it is resolved from the test's working
    // directory.
    if (c.symbolic)
      fs::create_symlink(c.input, dir / c.output);
    else
      fs::create_hard_link(dir / c.input, dir / c.output);
    const RunResult r = flatr(dir.path(), {c.model});
    EXPECT_EQ(r.status, 44) << r.err;
    EXPECT_NE(r.err.find(std::string("h***flz: The output file ") + c.output + " is the input file " + c.input),
              std::string::npos)
        << r.err;
    EXPECT_EQ(kyp::test::read_file(dir / c.input), before);
    for (const char* ext : {".ckt", ".nnm", ".nam"}) {
      const std::string out = std::string(c.model) + ext;
      // The linked output exists because the test made it, so only the other outputs must be
      // absent.
      if (out != c.output) {
        EXPECT_FALSE(fs::exists(dir / out)) << out;
      }
    }
  }
}

TEST(FlatrCli, LimiterAndSummary) {
  kyp::test::TempDir dir;
  scenario(dir.path(), "many");
  scenario(dir.path(), "bad");
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search moves on by one character, so overlapping matches would count separately.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // 60 port-less empty entities: three warning codes, 60 reports each.
  RunResult r = flatr(dir.path(), {"many"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string log = kyp::test::read_file(dir / "flatr.log");
  EXPECT_EQ(count(log, "does not have any input port"), 50u);
  // The lower-case "model" picks out the empty-body warning; the two port warnings start with
  // "Model".
  EXPECT_EQ(count(log, "w***flz: model e"), 50u);
  EXPECT_EQ(count(r.err, "WARNING: model e"), 60u);  // not a limited report
  // The summary counts only reports that passed the limiter: 3 codes at 50 each give 150, not 180.
  EXPECT_NE(r.out.find("\n >>>>> There are 150 flatr warnings.\n"), std::string::npos) << r.out;
  // With -e the limit is lifted, giving 3 * 60 = 180. The exact count of 60 also shows that the
  // log starts afresh, since the previous run's lines would add to it.
  r = flatr(dir.path(), {"-e", "many"});
  ASSERT_EQ(r.status, 0) << r.err;
  log = kyp::test::read_file(dir / "flatr.log");
  EXPECT_EQ(count(log, "does not have any output port"), 60u);
  EXPECT_NE(r.out.find("\n >>>>> There are 180 flatr warnings.\n"), std::string::npos) << r.out;
  // The empty body and the undriven top output it leaves; no error or
  // wired-element lines.
  r = flatr(dir.path(), {"onewarn"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Cutting the first line drops the banner with its changing date; the rest must match exactly,
  // so any other summary line fails.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "\n >>>>> There are 2 flatr warnings.\n");
  EXPECT_NE(kyp::test::read_file(dir / "flatr.log").find("Net y undriven."), std::string::npos);
}

// An intermediate file that is a directory or a FIFO is refused by name
// with the reason, before anything is read from it.
TEST(FlatrCli, IntermediateFileThatIsNoRegularFile) {
  for (const char* which : {"m.smo", "m.sms"}) {
    for (bool fifo : {false, true}) {
      SCOPED_TRACE(std::string(which) + (fifo ? " FIFO" : " directory"));
      kyp::test::TempDir dir;
      // The other file exists but is empty, so the message must still name the irregular one.
      for (const char* f : {"m.smo", "m.sms"})
        if (std::string(f) != which) kyp::test::write_file(dir / f, "");
      if (fifo) {
        // Opening a FIFO for reading normally blocks until a writer appears, and there is none
        // here, so a plain blocking open would hang the test.
        ASSERT_EQ(::mkfifo((dir / which).c_str(), 0600), 0);
      } else {
        fs::create_directory(dir / which);
      }
      const auto r = flatrtest::flatr(dir.path(), {"m"});
      EXPECT_NE(r.status, 0);
      const std::string reason = fifo ? "is not a regular file" : "is a directory";
      EXPECT_NE(r.err.find(std::string("Cannot open file ") + which + " (" + reason + ")"), std::string::npos)
          << r.err;
      EXPECT_EQ(r.err.find("allocate"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
