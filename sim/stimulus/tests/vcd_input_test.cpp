// Value-change dumps as the vector input, end to end: Icarus Verilog writes
// the dump of a testbench whose nets carry the ports' names ("[7:0]" and
// "[0:3]" buses), the vlcc-compiled circuit runs on it through the probe
// sim_vecfile_probe with output comparison on, and the mismatches must be
// exactly those that Icarus finds between the two circuits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDut = R"(module dut (y, z, a, b, c);
  output [3:0] y;
  output z;
  input [7:0] a;
  input [0:3] b;
  input c;
  xor x0 (y[0], a[0], a[4], b[0]);
  xor x1 (y[1], a[1], a[5], b[1]);
  xor x2 (y[2], a[2], a[6], b[2]);
  xor x3 (y[3], a[3], a[7], b[3]);
  and g (z, c, b[3], a[7]);
endmodule
)";

// The same circuit with y[0] taken from the other end of b.
std::string changed_dut() {
  std::string s = kDut;
  const std::string from = "xor x0 (y[0], a[0], a[4], b[0]);";
  s.replace(s.find(from), from.size(), "xor x0 (y[0], a[0], a[4], b[3]);");
  return s;
}

// The stimulus: inputs change once per 400 ns (the default timeplate's
// period); $random gives the same sequence in both testbenches.
constexpr const char* kStimulus = R"(
  integer i;
  initial begin
    a = 0; b = 0; c = 0;
    for (i = 0; i < 60; i = i + 1) begin
      #400 a = $random; b = $random; c = $random;
    end
    #400 $finish;
  end
)";

struct Session {
  kyp::test::TempDir dir;
  kyp::test::RunResult run(const std::vector<std::string>& args) {
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    return kyp::test::run(args, opt);
  }
  void compile(const std::string& text) {
    kyp::test::write_file(dir / "dut.v", text);
    auto r = run({kyp::test::bin("vlcc"), "dut.v"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  kyp::test::RunResult probe(const std::string& source) {
    auto self = fs::read_symlink("/proc/self/exe").parent_path();
    return run({(self / "sim_vecfile_probe").string(), "dut", source, "--compare", "on"});
  }
};

// The numbers that follow each occurrence of `key`.
std::set<int> numbers_after(const std::string& out, const std::string& key) {
  std::set<int> v;
  for (size_t p = out.find(key); p != std::string::npos; p = out.find(key, p + 1))
    v.insert(std::atoi(out.c_str() + p + key.size()));
  return v;
}

std::set<int> mismatch_vectors(const std::string& out) { return numbers_after(out, "<22591> WARNING: Vector "); }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(VcdInput, IcarusDumpDrivesTheCircuit) {
  Session s;
  kyp::test::write_file(s.dir / "tb.v", std::string("`timescale 1ns/1ps\nmodule tb;\n  reg [7:0] a;\n  reg [0:3] b;\n"
                                                    "  reg c;\n  wire [3:0] y;\n  wire z;\n  dut u (y, z, a, b, c);\n"
                                                    "  initial begin $dumpfile(\"stim.vcd\"); $dumpvars(1, tb); end\n") +
                                            kStimulus + "endmodule\n");
  // The oracle: both circuits side by side; a line per period whose outputs
  // differ (vector v covers the period starting at (v - 1) x 400 ns), one
  // period longer than the dump, whose last time starts a vector.
  kyp::test::write_file(s.dir / "cmp.v", changed_dut().replace(changed_dut().find("module dut"), 10, "module alt"));
  kyp::test::write_file(s.dir / "oracle.v",
                        std::string("`timescale 1ns/1ps\nmodule tb;\n  reg [7:0] a;\n  reg [0:3] b;\n  reg c;\n"
                                    "  wire [3:0] y, y2;\n  wire z, z2;\n  dut u (y, z, a, b, c);\n"
                                    "  alt v (y2, z2, a, b, c);\n"
                                    "  always #400 ;\n  initial forever begin #200 if ({y, z} !== {y2, z2})"
                                    " $display(\"DIFF %0d\", $time / 400 + 1); #200 ; end\n") +
                            replaced(kStimulus, "#400 $finish", "#800 $finish") +
                            "endmodule\n");
  kyp::test::write_file(s.dir / "dut.v", kDut);
  ASSERT_EQ(s.run({"iverilog", "-o", "tb", "tb.v", "dut.v"}).status, 0);
  ASSERT_EQ(s.run({"vvp", "tb"}).status, 0);
  ASSERT_EQ(s.run({"iverilog", "-o", "oracle", "oracle.v", "dut.v", "cmp.v"}).status, 0);
  auto oracle = s.run({"vvp", "oracle"});
  ASSERT_EQ(oracle.status, 0);
  const std::set<int> expected = numbers_after(oracle.out, "DIFF ");
  ASSERT_FALSE(expected.empty());

  s.compile(kDut);
  auto same = s.probe("stim.vcd");
  ASSERT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_NE(same.out.find("Getting VCD vectors from file 'stim.vcd'"), std::string::npos) << same.out;
  // 62 periods (the dump's last time starts one) with 5 compared outputs
  // each, and no mismatch.
  EXPECT_NE(same.out.find("match 310 mismatch 0"), std::string::npos) << same.out;
  EXPECT_EQ(same.out.find("<22915>"), std::string::npos) << same.out;

  s.compile(changed_dut());
  auto diff = s.probe("stim.vcd");
  ASSERT_EQ(diff.status, 0) << diff.out << diff.err;
  EXPECT_EQ(mismatch_vectors(diff.out), expected) << diff.out << oracle.out;
}

constexpr const char* kSmall = R"(module dut (y, a, b);
  output [3:0] y;
  input a;
  input [3:0] b;
  buf g0 (y[0], b[0]);
  buf g1 (y[1], b[1]);
  buf g2 (y[2], b[2]);
  and g3 (y[3], b[3], a);
endmodule
)";

// The reader's rules on hand-written dumps: each case's messages and
// compare counts.
TEST(VcdInput, ReaderRules) {
  Session s;
  s.compile(kSmall);
  const std::string head =
      "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a $end\n$var wire 4 % b [3:0] $end\n"
      "$var wire 4 # y [3:0] $end\n";
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    std::string counts;
  };
  const std::vector<Case> cases = {
      {"scopes", head +
                     "$scope module u1 $end\n$scope module u2 $end\n$var wire 1 ) clk $end\n$upscope $end\n"
                     "$scope begin blk $end\n$var wire 1 * hidden $end\n$upscope $end\n$upscope $end\n$upscope $end\n"
                     "$enddefinitions $end\n#0\nb0 %\nb0 #\n0!\n",
       {"invalid net name 'u1.u2.clk' at line 8"}, {"hidden"}, "match 4 mismatch 0"},
      // A second declaration of a code counts not; so does "a" under code "(".
      {"codes", head + "$var wire 1 ! y[0] $end\n$var wire 1 0123456789 a $end\n$var wire 0 ( a $end\n"
                       "$enddefinitions $end\n#0\n0!\nb1 %\nb1 #\n",
       {"invalid net name '0123456789' at line 7", "invalid net name 'a' at line 8"}, {}, "match 4 mismatch 0"},
      // An unknown name drops its own declaration only: "a" under code "&"
      // drives y[3].
      {"unknown then known", head + "$var wire 1 ' nosuch $end\n$var wire 1 & a $end\n$enddefinitions $end\n"
                                    "#0\n1&\nb1111 %\nb1111 #\n",
       {"invalid net name 'nosuch' at line 6"}, {"mismatch at"}, "match 4 mismatch 0"},
      // Fewer digits than the width: z extends; "bz1" gives Z Z Z 1.
      {"extend", head + "$enddefinitions $end\n#0\n1!\nb1111 %\nbz1 #\n",
       {"expected state FX mismatch at net y[3]", "expected state FX mismatch at net y[1]"}, {}, "match 1 mismatch 3"},
      {"strength", head + "$enddefinitions $end\n#0\np1 9 6 !\nb0 %\nb0 #\n",
       {"invalid or missing 0 strength '9' at line 8"}, {}, "match 4 mismatch 0"},
      {"bad digit", head + "$enddefinitions $end\n#0\nb0 %\nbq1 #\n", {"invalid or missing state 'q' at line 9"}, {}, ""},
      // A time below the current time: its changes are skipped. Changes
      // after a gap of more than one period wait for their own cycle.
      {"backwards", head + "$enddefinitions $end\n#0\n1!\nb0 %\nb0 #\n#800\nb1111 %\nb1111 #\n#700\nb0 %\n#1200\n",
       {"time going backwards at line 14"}, {"mismatch at"}, "match 16 mismatch 0"},
      {"missing unit", "$timescale 10 $end\n$scope module top $end\n$enddefinitions $end\n#1\n",
       {"Vcd file time unit missing in $timescale at line 1."}, {}, ""},
      // "p" changes: scalar L drives 0 (an input), vector port states.
      {"ports", head + "$enddefinitions $end\n#0\npH 0 6 !\npHHLH 0000 6666 %\np1101 6666 6666 #\n",
       {}, {"mismatch at"}, "match 4 mismatch 0"},
  };
  for (const Case& c : cases) {
    kyp::test::write_file(s.dir / "s.vcd", c.body);
    auto r = s.probe("s.vcd");
    ASSERT_EQ(r.status, 0) << c.name << r.out << r.err;
    for (const auto& p : c.present) EXPECT_NE(r.out.find(p), std::string::npos) << c.name << "\n" << r.out;
    for (const auto& p : c.absent) EXPECT_EQ(r.out.find(p), std::string::npos) << c.name << "\n" << r.out;
    if (!c.counts.empty()) {
      EXPECT_NE(r.out.find(c.counts), std::string::npos) << c.name << "\n" << r.out;
    }
  }
}

// Every third truncation of a valid dump and a seeded set of byte flips:
// the reader's messages, never a crash or a hang.
TEST(VcdInput, FuzzedDumpsEndCleanly) {
  Session s;
  s.compile(kSmall);
  const std::string sample =
      "$date today $end\n$timescale 10 ps $end\n$scope module top $end\n$var wire 1 ! a $end\n"
      "$var wire 4 % b [3:0] $end\n$var reg 4 # y [0:3] $end\n$scope task t $end\n$var wire 1 & x $end\n$upscope $end\n"
      "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n0!\nb0 %\nbx #\n$end\n#4000\n1!\nb1z1 %\n"
      "pHLHL 0606 6060 #\n#9000\nr1.5 !\n$dumpoff\n0! $end\n#12000\n";
  std::vector<std::string> inputs;
  for (size_t n = 0; n < sample.size(); n += 3) inputs.push_back(sample.substr(0, n));
  std::mt19937 rng(31);
  for (int i = 0; i < 60; ++i) {
    std::string m = sample;
    const int k = 1 + static_cast<int>(rng() % 3);
    for (int j = 0; j < k; ++j) m[rng() % m.size()] = static_cast<char>(rng() % 256);
    inputs.push_back(m);
  }
  auto self = fs::read_symlink("/proc/self/exe").parent_path();
  for (const std::string& m : inputs) {
    kyp::test::write_file(s.dir / "f.vcd", m);
    auto r = s.run({"timeout", "-k", "5", "30", (self / "sim_vecfile_probe").string(), "dut", "f.vcd", "--compare", "on"});
    ASSERT_EQ(r.status, 0) << m << r.out << r.err;
    ASSERT_NE(r.out.find("end stop "), std::string::npos) << m << "\n" << r.out;
  }
}

}  // namespace
