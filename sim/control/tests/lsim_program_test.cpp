// The installed simulator program (kyp_lsim and its other names) end to
// end: start-up edge cases, the run and general commands, and the print
// file checked against Icarus Verilog on ISCAS circuits compiled by vlcc.
//
// The simulator has no vector-file reader yet, so the print-file comparison
// runs the same start-up, run command and print file through the probe
// lsim_table_probe, whose vector source is a table of random vectors.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "sim/control/tests/control_probe_run.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using control_test::count;
using kyp::test::RunResult;

// A folder with a compiled circuit; runs installed programs and probes in it.
struct Session : kyp::test::Workspace {
  // Takes the argument list by value, since the program name is inserted in front of it here; the
  // callers' lists stay as they were. lsim() and table_lsim() both come through this method, so a
  // change to how programs are started reaches them together.
  RunResult run(const std::string& program, std::vector<std::string> args, const std::string& input = "",
                const std::map<std::string, std::string>& env = {}) const {
    args.insert(args.begin(), program);
    return Workspace::run(args, input, env);
  }
  RunResult lsim(std::vector<std::string> args, const std::string& input = "") const {
    return run(kyp::test::bin("kyp_lsim"), std::move(args), input);
  }
  // The table-driven logic simulator with the vectors of the file.
  RunResult table_lsim(const std::string& vectors, std::vector<std::string> args, const std::string& input = "") const {
    // The probe is looked for beside the running test binary, found through /proc/self/exe, and
    // not among the installed programs. The lookup therefore does not depend on the current
    // folder, but it needs Linux and the two binaries built into one folder.
    const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    return run((self / "lsim_table_probe").string(), std::move(args), input,
               {{"LSIM_TABLE", (dir / vectors).string()}});
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }

  // Compiles Verilog files with the installed vlcc.
  void compile(const std::vector<std::string>& files) const {
    std::vector<std::string> argv = {kyp::test::bin("vlcc")};
    // The files keep the order given. The flip-flop circuits rely on it to hand over dff_lib.v
    // ahead of the netlist that instantiates its module.
    argv.insert(argv.end(), files.begin(), files.end());
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto r = kyp::test::run(argv, opt);
    // A failed ASSERT returns from this function alone, and the method has to return void for it
    // to compile. Callers wrap the call in ASSERT_NO_FATAL_FAILURE so that the test itself stops
    // when there is no model to run.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
};

// The port order fixes the columns the tests below expect: five input digits for N1, N2, N3, N6,
// N7, then N22 and N23. Instance and pin order matter too: the third connection of NAND2_1 is N3,
// which the -sff case addresses as "NAND2_1.3".
const char* kC17 =
    "module c17 (N1,N2,N3,N6,N7,N22,N23);\ninput N1,N2,N3,N6,N7;\noutput N22,N23;\nwire N10,N11,N16,N19;\n"
    "nand NAND2_1 (N10, N1, N3);\nnand NAND2_2 (N11, N3, N6);\nnand NAND2_3 (N16, N2, N11);\n"
    "nand NAND2_4 (N19, N11, N7);\nnand NAND2_5 (N22, N10, N16);\nnand NAND2_6 (N23, N16, N19);\nendmodule\n";

// Stops just before the date, which differs from run to run, so tests compare it as a prefix or
// search for it and never match the whole line.
const char* kBanner = "KYP/LSIM      Simulator KYP Release 7.0 06/29/07 - sun4 SunOS5 (b) c17 ";

// One script in the source tree serves two steps: with "gen" as its first argument it writes the
// vectors, without it the script checks a print file against them.
std::string oracle() { return (kyp::test::source_dir() / "sim/control/tests/spt_icarus_oracle.py").string(); }

// ---- start-up ----

TEST(LsimStartup, MissingModelIsFatalBeforeTheLogAndTheBanner) {
  // Nothing is compiled into this fresh folder, so there is no nomodel.ckt to open.
  Session s;
  auto r = s.lsim({"nomodel"});
  EXPECT_EQ(r.status, 18);
  EXPECT_NE(r.out.find("<20722>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Cannot open model file 'nomodel.ckt'."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Simulator KYP Release"), std::string::npos) << r.out;
  // The absent log shows that the model is opened first: a run that fails on its model leaves no
  // log file behind.
  EXPECT_FALSE(s.exists("nomodel.log"));
}

TEST(LsimStartup, LogFileChoicesAndBanner) {
  Session s;
  s.write("c17.v", kC17);
  ASSERT_NO_FATAL_FAILURE(s.compile({"c17.v"}));

  // Default: the log OUT.log, headed by the banner and an empty line.
  auto r = s.lsim({"c17"});
  EXPECT_EQ(r.status, 0) << r.out;
  // rfind with position 0 can match at the very start only, so this is a prefix test: no output
  // may come before the banner.
  EXPECT_EQ(r.out.rfind(kBanner, 0), 0u) << r.out;
  const std::string log = s.read("c17.log");
  EXPECT_EQ(log.rfind(kBanner, 0), 0u) << log;
  // The banner's date in the C library's form ("Fri Jan  1 00:24:46 2027")
  // ends the first line, its own newline leaving an empty line.
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\d\d:\d\d:\d\d \d{4}\n\n)"))) << log;

  // -outmodel moves the log; "stdout" and "null" in any case keep none.
  fs::create_directory(s.dir / "out");
  r = s.lsim({"c17", "-outmodel", "out/run1"});
  EXPECT_TRUE(s.exists("out/run1.log"));
  for (const char* name : {"stdout", "STDOUT", "null", "Null"}) {
    // The earlier default run left a c17.log, which would make the check below fail although this
    // run wrote none. Removing a file that is not there is no error, so the later rounds pass
    // through here unharmed.
    fs::remove(s.dir / "c17.log");
    r = s.lsim({"c17", "-log_file", name});
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_FALSE(s.exists("c17.log")) << name;
    // With the log named "stdout", a program that treated it as a second output stream would show
    // the banner twice; one copy proves that the name just switches the log off.
    EXPECT_EQ(count(r.out, "KYP/LSIM      Simulator"), 1) << name << r.out;
  }

  // An unopenable log: warning 20712, the run goes on.
  r = s.lsim({"c17", "-log_file", "no/such/dir/x.log"});
  // A lost log does not count against the run. An unopenable print file does: it ends a batch run
  // with 18, as PrintFileNullStdoutAndUnopenable checks.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("<20712>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Cannot open file 'no/such/dir/x.log' for w access."), std::string::npos) << r.out;
}

TEST(LsimStartup, InvocationNamesSelectBannerAndPrompt) {
  Session s;
  s.write("c17.v", kC17);
  ASSERT_NO_FATAL_FAILURE(s.compile({"c17.v"}));
  struct Case {
    const char* name;
    const char* banner;
    const char* prompt;
  };
  // Both names load the same compiled c17, so the differences in banner and prompt come from the
  // invocation name. The input has no quit line; the end of input closes the session with status
  // 0.
  for (const Case& c : {Case{"kyp_lsim", "KYP/LSIM      Simulator ", "(lsim) "},
                        Case{"kyp_iddq", "KYP/IDDQ      Simulator ", "(iddq) "}}) {
    auto r = s.run(kyp::test::bin(c.name), {"c17", "-i"}, "info version\n");
    EXPECT_EQ(r.status, 0) << c.name << r.out;
    EXPECT_EQ(r.out.rfind(c.banner, 0), 0u) << r.out;
    EXPECT_EQ(count(r.out, c.banner), 2) << r.out;  // the start-up's and info version's
    EXPECT_NE(r.out.find(c.prompt), std::string::npos) << r.out;
  }
}

TEST(LsimStartup, BatchRunsWithoutPromptAndEmptyInputEndsAtOnce) {
  Session s;
  s.write("c17.v", kC17);
  ASSERT_NO_FATAL_FAILURE(s.compile({"c17.v"}));
  auto batch = s.lsim({"c17", "-log_file", "null"});
  EXPECT_EQ(batch.status, 0);
  EXPECT_EQ(batch.out.find("(lsim)"), std::string::npos) << batch.out;
  auto empty = s.run(kyp::test::bin("kyp_iddq"), {"c17", "-i", "-log_file", "null"}, "");
  EXPECT_EQ(empty.status, 0);
  // The prompt appears once, meets the end of input at once, and a newline separates it from the
  // closing message.
  EXPECT_NE(empty.out.find("\n(iddq) \nSimulation terminating at timestep =      0ns\n"), std::string::npos) << empty.out;
  // Standard input from a command file, as "kyp_lsim c17 -i < cmds".
  s.write("cmds", "echostring one\nquit\necho two\n");
  // The redirection needs a shell, so this run bypasses Session::run and sets up its own folder
  // and HOME. HOME must point to the scratch home because a .kypinit found there runs at start-up,
  // and a user's own file could add output.
  kyp::test::RunOptions opt;
  opt.cwd = s.dir.path();
  opt.env["HOME"] = s.home.path().string();
  auto file = kyp::test::run({"/bin/sh", "-c", kyp::test::bin("kyp_lsim") + " c17 -i -log_file null < cmds"}, opt);
  EXPECT_EQ(file.status, 0);
  // The closing message directly follows the prompt that read "quit", so the line after it in the
  // command file is not carried out.
  EXPECT_NE(file.out.find("(lsim) one\n(lsim) \nSimulation terminating"), std::string::npos) << file.out;
}

// A file the run was asked to read that cannot be opened is a warning and
// the run goes on; a batch run then ends with 18, an interactive session
// with 0 (it has seen the warning).
TEST(LsimStartup, AFileItCouldNotReadFailsABatchRunOnly) {
  Session s;
  s.write("c17.v", kC17);
  ASSERT_NO_FATAL_FAILURE(s.compile({"c17.v"}));
  // The last two cases differ in whether V1 exists when the read fails: a new vector is not
  // created, while an existing one is left unchanged, and each has its own message number.
  const struct {
    const char* init;
    const char* message;
  } cases[] = {
      {"include nothere\n", "<20721> WARNING: Cannot open command include file 'nothere'."},
      {"vector V1 < nofile\n", "<20474> WARNING: Cannot open file 'nofile'. Vector V1 not created."},
      {"vector V1 N1\nvector V1 < nofile\n", "<20455> WARNING: Cannot open file 'nofile'. No change to vector V1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.init);
    s.write("m.init", c.init);
    auto batch = s.lsim({"c17", "-log_file", "null", "-init_file", "m.init"});
    EXPECT_EQ(batch.status, 18) << batch.out;
    EXPECT_NE(batch.out.find(c.message), std::string::npos) << batch.out;
    EXPECT_NE(batch.out.find("Simulation terminating at timestep"), std::string::npos) << batch.out;
    // The echoed text after a prompt shows that the session still takes commands once the start-up
    // file has failed.
    auto session = s.lsim({"c17", "-i", "-log_file", "null", "-init_file", "m.init"}, "echostring after\n");
    EXPECT_EQ(session.status, 0) << session.out;
    EXPECT_NE(session.out.find("(lsim) after\n"), std::string::npos) << session.out;
  }
  // The counterpart: the same options with a start-up file whose commands all succeed give 0, so
  // the 18 above comes from the unreadable file and not from using -init_file.
  s.write("m.init", "echostring fine\n");
  EXPECT_EQ(s.lsim({"c17", "-log_file", "null", "-init_file", "m.init"}).status, 0);
}

TEST(LsimStartup, StartupFilesRunBeforeTheFirstPromptInTheirOrder) {
  Session s;
  s.write("c17.v", kC17);
  ASSERT_NO_FATAL_FAILURE(s.compile({"c17.v"}));
  s.write("c17.lsiminit", "echostring from-lsiminit\n");
  kyp::test::write_file(s.home / ".kypinit", "echostring from-home\n");
  auto r = s.lsim({"c17", "-i"}, "echostring typed\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The typed text is searched with its prompt in front, which ties it to the interactive part of
  // the output.
  const size_t home = r.out.find("from-home\n"), model = r.out.find("from-lsiminit\n"),
               typed = r.out.find("(lsim) typed\n");
  // These three must be fatal: npos is the largest size_t, so a missing later text would satisfy
  // the EXPECT_LT comparisons below.
  ASSERT_NE(home, std::string::npos) << r.out;
  ASSERT_NE(model, std::string::npos) << r.out;
  ASSERT_NE(typed, std::string::npos) << r.out;
  EXPECT_LT(home, model);
  EXPECT_LT(model, typed);
}

// ---- run and general commands ----

TEST(LsimCommands, GeneralCommandsTable) {
  Session s;
  s.write("c17.v", kC17);
  ASSERT_NO_FATAL_FAILURE(s.compile({"c17.v"}));
  struct Case {
    const char* input;
    const char* expected;  // must appear in the output
  };
  // Some rows need care. "a\\nb" is a backslash and an n, echoed as typed and not turned into a
  // newline. 63 and 64 sit on either side of the mem_reserve limit. "yes" is not a word for on, so
  // it switches a flag set by "T" off again. "prompt" drops the blanks before its text and appends
  // one, giving 'my prompt '.
  const Case cases[] = {
      {"echostring a\\nb\n", "(lsim) a\\nb\n"},
      {"echostring\n", "(lsim) \n"},
      {"echocmd T\n", "Echo commands flag is on."},
      {"echocmd 1\n", "Echo commands flag is on."},
      {"echocmd ON\n", "Echo commands flag is on."},
      {"echocmd T\nechocmd yes\n", "Echo commands flag is off."},
      {"mem_reserve 63\n", "Memory reserve in Mb is 63."},
      {"mem_reserve 64\n", "Memory reserve value 64 is in Mb and must be less than 64."},
      {"mem_reserve -1\n", "Memory reserve value must be greater than or equal to 0."},
      {"mem_reserve x\n", "<20760>"},
      {"prompt  my prompt\nechostring x\n", "Prompt string is 'my prompt '\nmy prompt x\n"},
      {"prompt\n", "Prompt string is '(lsim) '"},
      {"info version\n", kBanner},
      {"sim 0\n", "Invalid time '0' (command ignored)."},
      {"sim abc\n", "Invalid time 'abc' (command ignored)."},
      {"sim +\n", "Invalid time (command ignored)."},
      {"sim 1e20\n", "<20702>"},
      {"q\n", "(lsim) \nSimulation terminating at timestep =      0ns\n"},
  };
  // A new process for every row keeps settings such as the prompt or the echo flag from reaching
  // the next one. Refused commands still leave the session's exit status at 0.
  for (const Case& c : cases) {
    auto r = s.lsim({"c17", "-i", "-log_file", "null"}, c.input);
    EXPECT_EQ(r.status, 0) << c.input;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << "input: " << c.input << "\noutput:\n" << r.out;
  }
  // "mem_limit" exists only when fault simulating; help lists the classes
  // in reverse registration order.
  auto r = s.lsim({"c17", "-i", "-log_file", "null"}, "mem_limit 5\nhelp\n");
  EXPECT_NE(r.out.find("<20601>"), std::string::npos) << r.out;
  const size_t control = r.out.find("control            --"), select = r.out.find("select             --");
  ASSERT_NE(control, std::string::npos) << r.out;
  ASSERT_NE(select, std::string::npos) << r.out;
  EXPECT_LT(control, select);
}

TEST(LsimCommands, RunCountsAreRelativeAndStopReasonsClearOrStay) {
  Session s;
  s.write("c17.v", kC17);
  ASSERT_NO_FATAL_FAILURE(s.compile({"c17.v"}));
  s.write("v.txt", "00000\n11111\n10101\n01010\n");
  // The four vectors are 100 time units apart, at 0 to 300. The first command stops at 100 and the
  // second, counted from there, at 200. The third uses up the vectors, and the fourth and fifth
  // find none left, which gives the three end messages counted below. The print file is switched
  // off to keep its lines out of the output.
  auto r = s.table_lsim("v.txt", {"c17", "-i", "-log_file", "null", "-spt", "null"},
                        "sim 100\nsim +100\nsim\nsim\nsim 50\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const size_t a = r.out.find("Simulation stopping at time    100");
  const size_t b = r.out.find("Simulation stopping at time    200");
  const size_t end1 = r.out.find("because of no more input vectors");
  ASSERT_NE(a, std::string::npos) << r.out;
  ASSERT_NE(b, std::string::npos) << r.out;
  ASSERT_NE(end1, std::string::npos) << r.out;
  EXPECT_LT(a, b);
  EXPECT_LT(b, end1);
  // Reason 2 (no more vectors) stays: every later run stops at once again.
  EXPECT_EQ(count(r.out, "because of no more input vectors"), 3) << r.out;
}

TEST(LsimCommands, PrintFileNullStdoutAndUnopenable) {
  Session s;
  s.write("c17.v", kC17);
  ASSERT_NO_FATAL_FAILURE(s.compile({"c17.v"}));
  s.write("v.txt", "00000\n11111\n");
  auto r = s.table_lsim("v.txt", {"c17", "-log_file", "null", "-spt", "NULL"});
  EXPECT_EQ(r.out.find("-- Vec#"), std::string::npos) << r.out;
  r = s.table_lsim("v.txt", {"c17", "-log_file", "null", "-spt", "StdOut"});
  // Without an order file the columns are the inputs, then the outputs. For 11111, N10 and N11 are
  // 0, so N16 and N19 are 1; N22 = NAND(0, 1) = 1 and N23 = NAND(1, 1) = 0, printed as "10".
  EXPECT_NE(r.out.find("-- Vec#      time ..... ..\n      1         0 00000 00\n      2       100 11111 10\n"),
            std::string::npos)
      << r.out;
  r = s.table_lsim("v.txt", {"c17", "-log_file", "null", "-spt", "no/dir/x.spt"});
  EXPECT_EQ(r.status, 18);  // the results reach the command output, the file asked for does not exist
  EXPECT_NE(r.out.find("<20712>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("      2       100 11111 10\n"), std::string::npos) << r.out;
}

TEST(LsimPrintFile, PrintOrderFileAndStateLegend) {
  Session s;
  s.write("c17.v", kC17);
  ASSERT_NO_FATAL_FAILURE(s.compile({"c17.v"}));
  // Comments end a line; "$" and an unknown name give empty columns in PRINT.
  s.write("c17.ord", "N1 N2 -- N3\n$ N22 nosuch // N23\n");
  s.write("v.txt", "10101\n01010\n");
  auto r = s.table_lsim("v.txt", {"c17", "-log_file", "null"}, "");
  EXPECT_NE(r.out.find("<21305> WARNING: Component nosuch in file c17.ord not recognized as\na net or bus. Will "
                       "not be added to vector PRINT.\n"),
            std::string::npos)
      << r.out;
  // Names are printed downwards and short ones filled with dots, so N1 takes the rows N, 1, dot,
  // dot. N3 and N23 are missing because they stand behind comment marks. The blank column before
  // N22 comes from "$", the trailing one from nosuch. For 10101, N1 = N3 = 1 makes N10 = 0 and N22
  // = 1; for 01010, N11 = N2 = 1 makes N16 = 0 and N22 = 1 again.
  EXPECT_NE(r.out.find("-- c17\n--                NN N \n--                12 2 \n--                .. 2 \n"
                       "--                .. . \n-- Vec#      time .. . \n      1         0 10 1 \n"
                       "      2       100 01 1 \n"),
            std::string::npos)
      << r.out;

  fs::remove(s.dir / "c17.ord");
  r = s.lsim({"c17", "-i", "-log_file", "null"}, "info states\n");
  EXPECT_NE(r.out.find("(lsim) \n    The following are the display symbols for logic state values:\n\n"
                       "    0 : Active   0\n    1 : Active   1\n    X : Active   X: the range from A0 to A1\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("    C : Conflict: bus simultaneously driven by A1 and A0\n\n    The following are printed in "
                       "'bidir' and 'jedec' buses:\n\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" : Don't care (X) out, and force previous pin value in\n"), std::string::npos) << r.out;
}

// The serial cross-check runs set up their print file through command lines
// (recorded in the echo file that a start-up file switched on).
TEST(LsimCommands, SerialCrossCheckRunsIssueTheirSetUpLines) {
  Session s;
  s.write("c17.v", kC17);
  ASSERT_NO_FATAL_FAILURE(s.compile({"c17.v"}));
  // The echo has to be on before the set-up lines are issued, and a start-up file is early enough.
  // The switching line itself does not appear in the expected echo.
  s.write("c17.lsiminit", "echocmd on\n");
  // The first vector line creates PRINT with N22, and the one with "+" adds N23 to it.
  const std::string print_setup =
      "spt_prtime off\nspt_trace vector\nvector PRINT (net) N22\nvector PRINT + (net) N23\n";
  struct Case {
    std::vector<std::string> options;
    std::string echo;
    const char* error;  // null: none
  };
  // The three -sff numbers are an element, a pin and a value: 1 3 1 becomes a freeze of NAND2_1.3
  // at 1. The refused rows each break one of them: value 2, element 9 in a circuit of six gates,
  // pin 4 on a gate with three connections. They still get the print set-up, but no freeze line.
  const Case cases[] = {
      {{"-sfg"}, print_setup, nullptr},
      {{"-sff", "1", "3", "1"}, print_setup + "freeze (port) NAND2_1.3 1\n", nullptr},
      {{"-sff", "1", "2", "2"}, print_setup, "Invalid '-SFF' values 1 2 2"},
      {{"-sff", "9", "1", "0"}, print_setup, "Invalid '-SFF' values 9 1 0"},
      {{"-sff", "1", "4", "0"}, print_setup, "Invalid '-SFF' values 1 4 0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"c17", "-log_file", "null"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto r = s.lsim(args);
    EXPECT_EQ(r.status, 0) << r.out;
    // The whole file is compared, so it must hold this run's lines alone; an echo file that grew
    // from case to case would fail here.
    EXPECT_EQ(s.read("c17.ech"), c.echo) << c.options[0];
    // Compares two truth values, so the message number must be present in the refused cases and
    // absent in the others.
    EXPECT_EQ(r.out.find("<20724>") != std::string::npos, c.error != nullptr) << r.out;
    if (c.error != nullptr) {
      EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
    }
  }
}

// ---- print file against Icarus Verilog ----

struct Circuit {
  const char* set;
  const char* name;
  bool flops;  // ISCAS-89: the behavioural dff becomes a library flip-flop for vlcc
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Circuit. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const Circuit& c, std::ostream* os) { *os << c.name; }

class PrintFileCircuit : public testing::TestWithParam<Circuit> {};

TEST_P(PrintFileCircuit, EveryVectorLineEqualsIcarus) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const Circuit& c = GetParam();
  Session s;
  const std::string v = std::string(c.name) + ".v";
  fs::copy_file(circuits / c.set / v, s.dir / v);
  if (c.flops) {
    std::string text = s.read(v);
    // The blank after "dff" keeps longer module names from matching. The netlist must contain this
    // module: if it did not, begin would be npos and the erase below would throw
    // std::out_of_range.
    const size_t begin = text.find("module dff ");
    const size_t end = text.find("endmodule", begin) + std::string("endmodule").size();
    // The edited netlist goes to a new file and the copied one stays untouched, because the oracle
    // reads the original, with its behavioural dff, both for generating and for checking.
    s.write("kyp_" + v, text.erase(begin, end - begin));
    // The replacement keeps the module name dff and the port names CK, Q and D, so the circuit's
    // instances need no change. Inside, the cell takes its pins in another order, Q first.
    s.write("dff_lib.v",
            "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n");
    ASSERT_NO_FATAL_FAILURE(s.compile({"dff_lib.v", "kyp_" + v}));
  } else {
    ASSERT_NO_FATAL_FAILURE(s.compile({v}));
  }
  // Both simulations must see the same stimulus, so the vectors are written once to vectors.txt
  // and then read by the probe and by the check.
  auto gen = s.run("python3", {oracle(), "gen", v, c.name, "300", "1985", "vectors.txt"});
  ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
  auto r = s.table_lsim("vectors.txt", {c.name, "-spt", "out.spt"});
  ASSERT_EQ(r.status, 0) << r.out;
  auto check = s.run("python3", {oracle(), v, c.name, "vectors.txt", "out.spt", s.dir.path().string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // An exit status of 0 alone could also come from a check that compared too little; the count
  // ties the result to the 300 vectors asked for above.
  EXPECT_NE(check.out.find("300 vectors"), std::string::npos) << check.out;
}

// The circuit name becomes the test's suffix, so a circuit added here needs a unique name made of
// letters, digits and underscores, as GoogleTest requires. The flag must be true for circuits
// whose file holds a dff module.
INSTANTIATE_TEST_SUITE_P(Iscas, PrintFileCircuit,
                         testing::Values(Circuit{"iscas85", "c17", false}, Circuit{"iscas85", "c432", false},
                                         Circuit{"iscas85", "c880", false}, Circuit{"iscas85", "c1355", false},
                                         Circuit{"iscas89", "s27", true}, Circuit{"iscas89", "s382", true}),
                         [](const testing::TestParamInfo<Circuit>& i) { return std::string(i.param.name); });

}  // namespace
