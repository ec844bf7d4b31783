// Timeplates end to end: definitions read from a vector file's command
// block by the probe sim_vecfile_probe, their printed form, the checks and
// track classification, rejected definitions, and vectors applied and
// strobed through a defined timeplate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAndOr = R"(
module ao (y, z, a, b, c, d);
  output y, z;
  input a, b, c, d;
  and g1 (y, a, b);
  or g2 (z, c, d);
endmodule
)";

struct Session {
  kyp::test::TempDir dir;
  Session() {
    kyp::test::write_file(dir / "ao.v", kAndOr);
    kyp::test::write_file(dir / "in.txt", "net a\nnet b\nnet c\nnet d\nnet y\nnet z\n");
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto r = kyp::test::run({kyp::test::bin("vlcc"), "ao.v"}, opt);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  // Runs a vector file made of a command block and vector lines.
  std::string run(const std::string& block, const std::string& vectors, std::vector<std::string> args = {}) {
    kyp::test::write_file(dir / "t.vec", "${\n" + block + "$}\n" + vectors);
    auto self = fs::read_symlink("/proc/self/exe").parent_path();
    args.insert(args.begin(), {(self / "sim_vecfile_probe").string(), "ao", "t.vec", "--in", "in.txt"});
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto r = kyp::test::run(args, opt);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr const char* kTp1 =
    "timeplate tp1 period 100ns\n"
    "  a b := input [ 0ns:D, 20ns:S, 80ns:D ];\n"
    "  y := output [ 0ns:X, 90ns:Q'edge ];\n"
    "end\n";

TEST(TimeplateDefinition, ReadPrintedAndUsedForVectors) {
  Session s;
  const std::string out = s.run(std::string(kTp1) + "show tp1\nuse_timeplate\n", "1100 10\n0011 01\n1111 1X\n");
  EXPECT_TRUE(has(out, "\ntimeplate  tp1  period    100ns\n"
                       "             a :=  input [      0ns:D,     20ns:S,     80ns:D ];  # rz\n"
                       "             b :=  input [      0ns:D,     20ns:S,     80ns:D ];  # rz\n"
                       "             y := output [      0ns:X,     90ns:Q'edge ];\n"
                       "             z := output [      0ns:X,    99900ps:Q'edge ];\n"
                       "             c :=  input [      0ns:S ];\n"
                       "             d :=  input [      0ns:S ];\nend\n"))
      << out;
  EXPECT_TRUE(has(out, "<22513> INFORMATION: Tracks were added to timeplate tp1 for 3 unspecified pins.")) << out;
  EXPECT_TRUE(has(out, "Current timeplate is timeplate  tp1  period    100ns\n")) << out;
  // The rz inputs are 0 again from 800 on, so y (and a b) is 0 at its 'edge
  // strobe at 900: the expected 1 of the first and third vectors mismatches.
  EXPECT_TRUE(has(out, "Vector 1 time    900 actual state A0 and expected state A1 mismatch at net y.")) << out;
  EXPECT_TRUE(has(out, "end stop 2 time 3000 vector 4 match 3 mismatch 2")) << out;
}

TEST(TimeplateDefinition, VectorLineSwitchesTheTimeplate) {
  Session s;
  const std::string out = s.run(
      "timeplate tp1 period 100ns\n a := input [ 0ns:S ];\nend\n"
      "timeplate tp2 period 50ns\n a := input [ 0ns:S ];\nend\n",
      "1100 10\n$tp2 0011 01\n1111 11\n");
  // tp1 replaced the default timeplate; tp2 is named during the run: it is
  // pending for one vector, then current with its own period.
  EXPECT_TRUE(has(out, "Current timeplate is timeplate  tp1  period    100ns\nNext timeplate is    timeplate  tp2  period     50ns\n")) << out;
  EXPECT_TRUE(has(out, "end stop 2 time 2500 vector 4 match 6 mismatch 0")) << out;
}

// The classification of input tracks as one table, read from the printed
// type comments.
TEST(TimeplateChecks, InputTrackClassification) {
  struct Case {
    const char* edges;
    const char* type;  // "" for in_sample (not printed)
  };
  const std::vector<Case> cases = {
      {"0ns:D, 10ns:S, 50ns:D", "  # rz"},       {"0ns:U, 10ns:S, 50ns:U", "  # r1"},
      {"0ns:C, 10ns:S, 50ns:C", "  # sbc"},      {"0ns:P, 10ns:S, 50ns:C", "  # rc"},
      {"0ns:D, 10ns:S", "  # clk"},              {"0ns:D, 50ns:U", "  # r1_forced"},
      {"0ns:D, 10ns:U, 50ns:D", "  # rz_forced"}, {"0ns:D, 10ns:U, 20ns:D, 30ns:U, 40ns:D", "  # mclk_forced"},
      {"0ns:S, 10ns:D, 20ns:S, 30ns:D, 40ns:S", "  # mclk"}, {"0ns:U", "  # in_forced"},
      {"0ns:S", ""},                             {"0ns:N, 10ns:S", ""},
  };
  Session s;
  std::string block;
  for (size_t i = 0; i < cases.size(); ++i)
    block += "timeplate t" + std::to_string(i) + " period 100ns\n a := input [ " + cases[i].edges + " ];\nend\nshow t" +
             std::to_string(i) + "\n";
  const std::string out = s.run(block, "0000 00\n");
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].edges);
    std::string edges;
    const std::string e = cases[i].edges;
    const size_t at = out.find("timeplate  t" + std::to_string(i) + " ");
    ASSERT_NE(at, std::string::npos) << out;
    const size_t line = out.find("             a :=  input [", at);
    const std::string text = out.substr(line, out.find('\n', line) - line);
    EXPECT_EQ(text.substr(text.find(" ];") + 3), cases[i].type) << text;
  }
}

// Rejected definitions leave nothing behind and their lines are not run as
// commands; times are rounded and range-checked without overflow.
TEST(TimeplateChecks, RejectedDefinitionsAndTimes) {
  struct Case {
    const char* definition;
    std::vector<const char*> want;
  };
  const std::vector<Case> cases = {
      {"timeplate 9tp period 100ns\n", {"<22572>"}},
      {"timeplate tp perio 100ns\n a := input [ 0ns:S ];\nprint skipped\nend\n", {"<22576>", "<22562>"}},
      {"timeplate tp period 1ps\n a := input [ 0ns:S ];\nprint skipped\nend\n", {"<22578>", "<22562>"}},
      {"timeplate tp period 99999999999999999999999999999999999999ms\nprint skipped\nend\n", {"<22578>"}},
      {"timeplate tp period 100ns\n a := input [ 0ns:S, 999999999999999999999999999ns:D ];\nend\n",
       {"<22517>", "<22581> ERROR: Timeplate tp contains invalid data, and is not saved."}},
      {"timeplate tp period 100ns\n a := input [ 10ns:S ];\nend\n", {"<22515>", "<22581>"}},
      {"timeplate tp period 100ns\n a := input [ 0ns:S, 50ns:D, 40ns:U ];\nend\n", {"<22516>", "<22581>"}},
      {"timeplate tp period 100ns\n a := input [ 0ns:S, 100ns:D ];\nend\n", {"<22586>", "<22581>"}},
      {"timeplate tp period 100ns\n a := input [ 0ns:L ];\nend\n", {"<22519>", "<22581>"}},
      {"timeplate tp period 100ns\n y := output [ 0ns:D ];\nend\n", {"<22520>", "<22581>"}},
      {"timeplate tp period 100ns\n a := input [ 0ns:S ];\n a := input [ 0ns:D ];\nprint skipped\nend\n",
       {"<22526>", "<22560>", "<22562>", "<22579>"}},
      {"timeplate tp period 100ns\n a := input [ 0ns:M ];\nprint skipped\nend\n", {"<22542>", "<22560>", "<22579>"}},
      {"timeplate tp period 100ns\n a := sideways [ 0ns:S ];\nprint skipped\nend\n", {"<22532>", "<22579>"}},
      {"timeplate tp period 100ns\n a := input [ 0ns S ];\nprint skipped\nend\n", {"<22539>", "<22579>"}},
      {"timeplate tp period 100ns\n a := input [ 1.5ns:S ];\nprint skipped\nend\n", {"<22568>", "<22536>"}},
      {"timeplate tp period 100ns\n nothing := input [ 0ns:S ];\nprint skipped\nend\n", {"<22554>", "<22579>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    Session s;
    const std::string out = s.run(std::string(c.definition) + "print after\nuse_timeplate\n", "1100 10\n");
    for (const char* w : c.want) EXPECT_TRUE(has(out, w)) << w << "\n" << out;
    EXPECT_FALSE(has(out, "said skipped")) << out;
    EXPECT_TRUE(has(out, "said after")) << out;
    EXPECT_TRUE(has(out, "Current timeplate is timeplate  KYP_DEFAULT_TIMEPLATE")) << out;
  }
  Session s;
  const std::string out = s.run(
      "timeplate r period 100ns\n a := input [ 0ns:D, 150ps:S, 149ps:D ];\nend\n"
      "timeplate q period 100ns\n a := input [ 0ns:D, 1ns:U ];\nend\nshow r\nshow q\n",
      "1100 10\n");
  EXPECT_TRUE(has(out, "<22569> WARNING: Time unit    150ps rounded to      200ps.")) << out;
  EXPECT_TRUE(has(out, "<22569> WARNING: Time unit    149ps rounded to      100ps.")) << out;
  EXPECT_TRUE(has(out, "<22516>")) << out;  // 149ps rounds below 150ps: not increasing
  EXPECT_TRUE(has(out, "a :=  input [      0ns:D,      1ns:U ];")) << out;
}

// Definitions that are kept with a warning, and the ones refused for the
// nets they name.
TEST(TimeplateChecks, WarnedAndRefusedTracks) {
  struct Case {
    const char* definition;
    std::vector<const char*> want;
  };
  const std::vector<Case> cases = {
      {"timeplate t period 100ns\n a := input [ 0ns:D'edge, 50ns:S ];\nend\nshow t\n",
       {"<22584> WARNING", "a :=  input [      0ns:D,     50ns:S ];  # clk"}},
      {"timeplate t period 100ns\n a := input [ 0ns:D, 50ns:U, 100ns:D ];\nend\nshow t\n",
       {"<22585> WARNING", "a :=  input [      0ns:D,     50ns:U ];  # r1_forced"}},
      {"timeplate t period 100ns\n y := output [ 0ns:X, 50ns:Q, 90ns:R ];\nend\nshow t\n",
       {"<22587> WARNING", "y := output [      0ns:X,     50ns:Q,     90ns:R ];"}},
      {"timeplate t period 100ns\n a := input [ 0ns:S ];\nend\ntimeplate T period 100ns\n a := input [ 0ns:D ];\nend\n"
       "show t\n",
       {"<22580> ERROR: Timeplate T is already defined", "a :=  input [      0ns:S ];"}},
      {"timeplate t period 100ns\n y := input [ 0ns:S ];\n y := output [ 0ns:X, 90ns:Q'edge ];\nend\n",
       {"<22509> ERROR", "<22511> ERROR", "<22581>", "Current timeplate is timeplate  KYP_DEFAULT_TIMEPLATE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    Session s;
    const std::string out = s.run(std::string(c.definition) + "use_timeplate\n", "1100 10\n");
    for (const char* w : c.want) EXPECT_TRUE(has(out, w)) << w << "\n" << out;
  }
}

// Joined inputs follow the input they are joined to; a cycle of joins is
// fatal at the first vector.
TEST(TimeplateApply, JoinedInputsAndRecursiveJoins) {
  Session s;
  // b follows a inverted, d follows c: "1S0S" drives a=1 b=0 c=0 d=0.
  std::string out = s.run("print joined\n", "1S0S 00\n0S1S 01\n", {"--join", "a,b,inv", "--join", "c,d"});
  EXPECT_TRUE(has(out, "end stop 2 time 8000 vector 3 match 4 mismatch 0")) << out;
  kyp::test::write_file(s.dir / "t.vec", "1000 00\n");
  auto self = fs::read_symlink("/proc/self/exe").parent_path();
  kyp::test::RunOptions opt;
  opt.cwd = s.dir.path();
  auto r = kyp::test::run({(self / "sim_vecfile_probe").string(), "ao", "t.vec", "--in", "in.txt", "--join", "a,b",
                           "--join", "b,c", "--join", "c,a"},
                          opt);
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(has(r.out, "<22507>")) << r.out;
  EXPECT_TRUE(has(r.out, "Recursive join_clocks at vector 1.")) << r.out;
  EXPECT_FALSE(has(r.out, "end stop")) << r.out;
}

// Strobes: a change inside a compare window is unstable (22504), comparing
// can be switched off, and mismatch messages stop after 5000 with one
// notice while the count goes on.
TEST(TimeplateApply, WindowStrobesCompareSwitchAndMessageLimit) {
  Session s;
  std::string out = s.run(
      "timeplate w period 100ns\n a b := input [ 0ns:D, 60ns:S ];\n y := output [ 0ns:X, 50ns:Q ];\nend\n",
      "1100 10\n");
  EXPECT_TRUE(has(out, "<22504> WARNING: Timeplate w vector 1 time    999 strobe is unstable by     10ns at net y. Not strobed."))
      << out;
  out = s.run("compare_outputs off\n", "1100 01\n");
  EXPECT_TRUE(has(out, "Compare expected output states flag is off.\nCompare expected states report option is all.\n"))
      << out;
  EXPECT_FALSE(has(out, "<22591>")) << out;
  EXPECT_TRUE(has(out, "match 0 mismatch 0")) << out;
  std::string many;
  for (int i = 0; i < 2600; ++i) many += "1100 01\n";
  out = s.run("print many\n", many);
  int reported = 0;
  for (size_t p = out.find("<22591>"); p != std::string::npos; p = out.find("<22591>", p + 1)) ++reported;
  EXPECT_EQ(reported, 5000);
  EXPECT_TRUE(has(out, "<22588> WARNING: Too many mismatches.  Future mismatches will not be reported.")) << out.substr(out.size() - 400);
  EXPECT_TRUE(has(out, "match 0 mismatch 5200")) << out.substr(out.size() - 400);
}

// A test generator's trial simulation strobes silently: no unstable-strobe
// or mismatch message (22504, 22588, 22591), though the strobes still count;
// in the generator's logic-simulation mode and with trial debugging the
// messages are printed as in a logic simulation.
TEST(TimeplateApply, TrialSimulationsStrobeWithoutMessages) {
  Session s;
  const std::string block =
      "timeplate w period 100ns\n a b c d := input [ 0ns:D, 60ns:S ];\n y := output [ 0ns:X, 50ns:Q ];\n"
      " z := output [ 0ns:X, 90ns:L'edge ];\nend\n";
  const std::string vectors = "1111 1X\n0011 11\n";
  const std::string messages[] = {
      "<22504> WARNING: Timeplate w vector 1 time    999 strobe is unstable by     10ns at net y. Not strobed.",
      "<22588> WARNING: Timeplate w vector 1 time    900 actual state A1 and zolt state L mismatch at net z.",
      "<22591> WARNING: Vector 2 time   1999 actual state A0 and expected state A1 mismatch at net y. Not strobed."};
  struct Case {
    std::vector<std::string> args;
    bool printed;
  };
  const Case cases[] = {{{}, true}, {{"--trial", "plain"}, false}, {{"--trial", "lsim"}, true}, {{"--trial", "debug"}, true}};
  for (const Case& c : cases) {
    const std::string out = s.run(block, vectors, c.args);
    for (const std::string& m : messages)
      EXPECT_EQ(has(out, m), c.printed) << (c.args.empty() ? "" : c.args[1]) << " " << m << "\n" << out;
    EXPECT_TRUE(has(out, "match 0 mismatch 3")) << out;
  }
}

// The strobe messages of the time and net after "time" in each 22504,
// 22506, 22588-22591 message, in order.
std::vector<std::string> strobe_messages(const std::string& out) {
  std::vector<std::string> v;
  for (const char* n : {"<22504>", "<22506>", "<22588>", "<22589>", "<22590>", "<22591>"})
    for (size_t p = out.find(n); p != std::string::npos; p = out.find(n, p + 1)) {
      const size_t t = out.find(" time ", p), e = out.find('\n', p);
      v.push_back(out.substr(t, e - t));
    }
  std::sort(v.begin(), v.end());
  return v;
}

// kyp_atg on a circuit with a bidirectional port checks its vectors for
// conflicts in trial simulations; a timeplate expecting an output low
// mismatches in them. The run prints the strobe messages of its vectors
// only: the same ones kyp_lsim prints when it simulates the written vectors
// with that timeplate.
TEST(TimeplateApply, TestGeneratorTrialsPrintNoStrobeMessages) {
  kyp::test::Workspace w;
  w.write("bd.v",
          "module bd (y, p, a, b, en);\n  output y;\n  inout p;\n  input a, b, en;\n  wire t;\n  and g1 (t, a, b);\n"
          "  bufif1 g2 (p, t, en);\n  xor g3 (y, p, a);\nendmodule\n");
  w.write("t.init", "timeplate tp period 400ns\n  y := output [ 0ns:X, 390ns:L ];\nend\n");
  ASSERT_EQ(w.run({kyp::test::bin("vlcc"), "bd.v"}).status, 0);
  const kyp::test::RunResult atg = w.run({kyp::test::bin("kyp_atg"), "bd", "-init_file", "t.init"});
  ASSERT_EQ(atg.status, 0) << atg.out << atg.err;
  const kyp::test::RunResult lsim =
      w.run({kyp::test::bin("kyp_lsim"), "bd", "-vector_file", "bd.tvc", "-init_file", "t.init", "-spt", "null"});
  ASSERT_EQ(lsim.status, 0) << lsim.out << lsim.err;
  const auto want = strobe_messages(lsim.out);
  EXPECT_FALSE(want.empty()) << lsim.out;
  EXPECT_EQ(strobe_messages(atg.out), want) << atg.out;
}

}  // namespace

// The default timeplate has one channel per port in vector order; the input
// side io___I of an inout port belongs to io's channel, not one of its own.
TEST(TimeplateDefinition, DefaultTimeplateOneChannelPerPort) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "bd.v", R"(
module bd (y, io, a, b);
  output y;
  inout io;
  input a, b;
  and g1 (y, a, io);
  bufif1 g2 (io, a, b);
endmodule
)");
  kyp::test::write_file(dir / "in.txt", "net a\nnet b\nnet io\nnet y\n");
  kyp::test::write_file(dir / "t.vec", "${\nshow KYP_DEFAULT_TIMEPLATE\n$}\n100 1\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  auto r = kyp::test::run({kyp::test::bin("vlcc"), "bd.v"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  auto self = fs::read_symlink("/proc/self/exe").parent_path();
  r = kyp::test::run({(self / "sim_vecfile_probe").string(), "bd", "t.vec", "--in", "in.txt"}, opt);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out,
                  "timeplate  KYP_DEFAULT_TIMEPLATE  period    400ns\n"
                  "             y := output [      0ns:X,   399900ps:Q'edge ];\n"
                  "            io :=  input [      0ns:S ];\n"
                  "            io := output [      0ns:X,   399900ps:Q'edge ];\n"
                  "             a :=  input [      0ns:S ];\n"
                  "             b :=  input [      0ns:S ];\n"
                  "end\n"))
      << r.out;
}
