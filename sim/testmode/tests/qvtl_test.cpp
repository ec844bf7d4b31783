// The QVTL writer end to end: vlcc compiles a netlist, kyp_lsim runs
// vectors through a timeplate with an in_sample input, a return-to-zero
// clock and out_strobe outputs and writes the QVTL file; qvtl_oracle.py
// reads it with its own parser and checks every vector's letters against
// the applied inputs and Icarus's outputs. Then the header's edge cases on
// small netlists: timeset numbering past the limit, a rounded period,
// masked outputs, supply ports as constants, X inputs, zero vectors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/kernel/tests/oracle.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

RunResult run_in(const fs::path& dir, std::vector<std::string> argv) {
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  return kyp::test::run(argv, opt);
}

std::string oracle() { return (kyp::test::source_dir() / "sim/testmode/tests/qvtl_oracle.py").string(); }
std::string chain_oracle() { return (kyp::test::source_dir() / "programs/kyp_vozo/tests/chain_oracle.py").string(); }
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Circuit {
  const char* set;
  const char* name;
};
class QvtlChain : public testing::TestWithParam<Circuit> {};

TEST_P(QvtlChain, LettersAreAppliedInputsAndIcarusOutputs) {
  KYP_REQUIRE_CIRCUITS(circuits);
  if (!kernel_test::have_iverilog()) GTEST_SKIP() << "iverilog/vvp not installed";
  const Circuit& c = GetParam();
  kyp::test::TempDir dir;
  const std::string model = c.name;
  const std::string original = kyp::test::read_file(circuits / c.set / (model + ".v"));
  std::string icarus = original;
  const size_t dff = icarus.find("module dff ");
  if (dff != std::string::npos && icarus.find("trireg", dff) < icarus.find("endmodule", dff)) {
    const size_t end = icarus.find("endmodule", dff) + 9;
    icarus.replace(dff, end - dff,
                   "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  reg Q;\n"
                   "  always @(posedge CK) Q <= D;\nendmodule");
  }
  kyp::test::write_file(dir / "icarus.v", icarus);
  std::vector<std::string> compile = {kyp::test::bin("vlcc"), "top.v"};
  std::string text = original;
  const bool sequential = std::string(c.set) == "iscas89";
  if (sequential) {
    text = kernel_test::with_dff1_flops(text, model);
    kyp::test::write_file(dir / "dff_lib.v", kernel_test::kDff1Library);
    compile.insert(compile.end(), {"-v", "dff_lib.v"});
  }
  kyp::test::write_file(dir / "top.v", text);
  auto r = run_in(dir.path(), compile);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = run_in(dir.path(), {"python3", chain_oracle(), "gen", "icarus.v", model, "200", "77", "in.vec"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The first input sampled at 5ns (in_sample), the clock CK a pulse from
  // 40 to 60ns (rz), the outputs strobed by the default output track.
  std::string first_input = "CK";
  if (!sequential) {
    const std::string ports = original.substr(original.find('(') + 1);
    first_input = ports.substr(0, ports.find_first_of(",)"));
    first_input.erase(0, first_input.find_first_not_of(" \t\n"));
  }
  std::string tp = "timeplate tp period 100ns\n  " + first_input + " := input [ 0ns:S ];\n";
  if (sequential) tp = "timeplate tp period 100ns\n  CK := input [ 0ns:D, 40ns:S, 60ns:D ];\n";
  kyp::test::write_file(dir / "tp.init", tp + "end\nqvtl " + model + ".qvtl\n");
  r = run_in(dir.path(), {kyp::test::bin("kyp_lsim"), model, "-vector_file", "in.vec", "-init_file", "tp.init"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = run_in(dir.path(), {"python3", oracle(), model + ".qvtl", model, "in.vec", dir.path().string(), "100", "icarus.v"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "cycle 100")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Iscas, QvtlChain,
                         testing::Values(Circuit{"iscas85", "c432"}, Circuit{"iscas89", "s298"}),
                         [](const testing::TestParamInfo<Circuit>& info) { return std::string(info.param.name); });

// A small design: eight inputs, two outputs, a supply1 port.
constexpr const char* kSmall = R"(
module sm (y, z, a, b, c, d, e, f, g, h, vdd);
  output y, z;
  input a, b, c, d, e, f, g, h;
  output vdd;
  supply1 vdd;
  and g1 (y, a, b, c, d);
  or g2 (z, e, f, g, h);
endmodule
)";

struct Session {
  kyp::test::TempDir dir;
  Session() {
    kyp::test::write_file(dir / "sm.v", kSmall);
    auto r = run_in(dir.path(), {kyp::test::bin("vlcc"), "sm.v"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  RunResult run(const std::string& init, const std::string& vectors) {
    kyp::test::write_file(dir / "tp.init", init + "qvtl sm.qvtl\n");
    kyp::test::write_file(dir / "in.vec", vectors);
    return run_in(dir.path(), {kyp::test::bin("kyp_lsim"), "sm", "-vector_file", "in.vec", "-init_file", "tp.init"});
  }
  std::string qvtl() { return kyp::test::read_file(dir / "sm.qvtl"); }
};

TEST(QvtlHeader, TimesetsConstantsMasksAndLetters) {
  Session s;
  // Seven different drive times on a..g (h at 0): the seventh input
  // timeset is 207; the outputs are strobed with no strobe edge on z
  // (masked); the period of 10500ps is 105 units of 100ps: cycle 10 with
  // 22602.
  const std::string tp =
      "timeplate tp period 10500ps\n"
      "  a := input [ 0ns:P, 1ns:S ];\n  b := input [ 0ns:P, 2ns:S ];\n  c := input [ 0ns:P, 3ns:S ];\n"
      "  d := input [ 0ns:P, 4ns:S ];\n  e := input [ 0ns:P, 5ns:S ];\n  f := input [ 0ns:P, 6ns:S ];\n"
      "  g := input [ 0ns:P, 7ns:S ];\n  h := input [ 0ns:S ];\n"
      "  y := output [ 0ns:X, 9ns:Q'edge ];\n  z := output [ 0ns:X ];\n"
      "end\n";
  auto r = s.run(tp, "11110000\n1111000X\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string q = s.qvtl();
  EXPECT_TRUE(has(r.out, "22602")) << r.out;
  EXPECT_TRUE(has(q, "\nTIMING TS1;\nCYCLE     10;\n")) << q;
  for (const char* line : {"TIMESET(1)  DT,      1;\n", "TIMESET(6)  DT,      6;\n", "TIMESET(207)  DT,      7;\n",
                           "TIMESET(7) STB,      9,      0;\n", "\nINPUT(207)\n  g;\n", "\nINPUT(0)\n  h;\n",
                           "\nOUTPUT(7)\n  y;\n", "\nCONST\n  vdd=1;\n", "\nMASK\n  z;\n"})
    EXPECT_TRUE(has(q, line)) << line << "\n" << q;
  EXPECT_FALSE(has(q, "TIMESET(0)")) << q;
  EXPECT_TRUE(has(r.out, "22619")) << r.out;
  EXPECT_TRUE(has(r.out, "22607")) << r.out;
  // The supply port has no letter; the X input is "." with 22620.
  EXPECT_TRUE(has(q, "\nHL11110000;\nHX1111000.;\n\nENDTEST;\n\nENDFUNC;\n\nEND;\n")) << q;
  EXPECT_TRUE(has(r.out, "22620")) << r.out;
  EXPECT_TRUE(has(q, "ASSIGN\n  Y,\n  Z,\n  A,\n")) << q;
  EXPECT_FALSE(has(q, "  VDD")) << q;
}

TEST(QvtlHeader, ZeroVectorsStillClose) {
  Session s;
  auto r = s.run("", "");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string q = s.qvtl();
  EXPECT_TRUE(has(q, "ENABLE   TS1;\n\nCONST\n  vdd=1;\n\n\nENDTEST;\n\nENDFUNC;\n\nEND;\n")) << q;
}

}  // namespace
