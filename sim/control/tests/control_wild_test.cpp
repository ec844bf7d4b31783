// Wildcard object expressions on real circuits: ISCAS netlists compiled by
// the installed Verilog compiler, expanded by parse_exp in the control probe
// and by an independent matcher written in Python (wild_oracle.py); both must give the same objects in the same order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sim/control/tests/control_probe_run.h"
#include "tests/support/kyp_test.h"

namespace {

using control_test::Probe;
using control_test::until_run_end;

// Compiles <set>/<name>.v with vlcc into the probe's folder.
void compile(const Probe& p, const std::filesystem::path& circuits, const char* set, const char* name) {
  const std::string v = std::string(name) + ".v";
  std::filesystem::copy_file(circuits / set / v, p.dir / v);
  kyp::test::RunOptions opt;
  opt.cwd = p.dir.path();
  auto r = kyp::test::run({kyp::test::bin("vlcc"), v}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

struct Circuit {
  const char* set;
  const char* name;
  std::vector<std::string> expressions;  // "<wanted kind> <expression>"
};

void PrintTo(const Circuit& c, std::ostream* os) { *os << c.name; }

class WildcardCircuit : public testing::TestWithParam<Circuit> {};

TEST_P(WildcardCircuit, ParseExpMatchesTheIndependentMatcher) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const Circuit& c = GetParam();
  Probe p;
  ASSERT_NO_FATAL_FAILURE(compile(p, circuits, c.set, c.name));

  // The model as the probe sees it, for the oracle.
  auto model = p.run("lsim", {c.name, "-i", "-init_file", "null", "-log_file", "stdout"}, "models\n");
  ASSERT_EQ(model.status, 0) << model.out;
  std::string dump = model.out;
  for (std::string prompt = "(lsim) "; dump.find(prompt) != std::string::npos;)
    dump.erase(dump.find(prompt), prompt.size());
  p.write("model.txt", dump);

  std::string input, list;
  for (const auto& e : c.expressions) {
    input += "objects " + e + "\nshow --\n";
    list += e + "\n";
  }
  p.write("expressions.txt", list);
  auto r = p.run("lsim", {c.name, "-i", "-init_file", "null", "-log_file", "stdout"}, input);
  ASSERT_EQ(r.status, 0) << r.out;
  // Blocks of the probe: the objects of each expression, ended by "show[]"
  // (the comment "--" is cut from the line).
  std::string got;
  std::istringstream lines(r.out);
  size_t matched = 0;
  for (std::string line; std::getline(lines, line);) {
    while (line.rfind("(lsim) ", 0) == 0) line.erase(0, 7);
    if (line == "Simulation terminating at timestep =      0ns") break;
    if (line.empty()) continue;
    if (line == "show[(null)]") {
      got += "--\n";
      continue;
    }
    got += line + "\n";
    ++matched;
  }
  const std::string oracle = (kyp::test::source_dir() / "sim/control/tests/wild_oracle.py").string();
  kyp::test::RunOptions opt;
  opt.cwd = p.dir.path();
  auto want = kyp::test::run({"python3", oracle, "model.txt", "expressions.txt"}, opt);
  ASSERT_EQ(want.status, 0) << want.err;
  EXPECT_EQ(got, want.out);
  EXPECT_GT(matched, 100u) << "the expressions should match many objects";
}

const std::vector<std::string> kIscas85 = {
    "0 N1*",          "9 N#",           "0 N4#",         "0 NAND2_1*",       "8 NAND*",
    "9 NAND2_1#.#",   "0 NAND2_1#.#",   "0 NOT1_1*.*",   "0 NOR*_#.A",       "0 (net) N1*",
    "0 (elem) N*",    "0 (pin) XOR*.1", "0 (vector) ~",  "0 a~",             "0 ~L~",
    "0 N10* N11*",    "8 N1*",          "0 (bus) a*",    "9 *.Z",
};

INSTANTIATE_TEST_SUITE_P(Iscas, WildcardCircuit,
                         testing::Values(Circuit{"iscas85", "c432", kIscas85}, Circuit{"iscas85", "c880", kIscas85}),
                         [](const testing::TestParamInfo<Circuit>& i) { return std::string(i.param.name); });

// Hierarchical names that name no symbol are mapped through the hierarchy
// name file to their flat net, with a warning on the standard error.
TEST(ParseExp, HierarchicalNamesMapToTheirFlatNet) {
  Probe p;
  p.write("top.v",
          "module sub (a, y);\n  input a;\n  output y;\n  wire inner;\n  not g1 (inner, a);\n"
          "  not g2 (y, inner);\nendmodule\n"
          "module top (i, o);\n  input i;\n  output o;\n  wire w;\n  sub u1 (i, w);\n  sub u2 (w, o);\n"
          "endmodule\n");
  kyp::test::RunOptions opt;
  opt.cwd = p.dir.path();
  auto c = kyp::test::run({kyp::test::bin("vlcc"), "top.v"}, opt);
  ASSERT_EQ(c.status, 0) << c.out;
  auto r = p.run("lsim", {"top", "-i", "-init_file", "null", "-log_file", "stdout"},
                 "objects 9 u2.a\nobjects 9 u1.inner\nobjects 0 u1.y\nobjects 9 nothing.x\nobjects 8 (net) u1.g*\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(until_run_end(r.out),
            "(lsim) 9 w\n(lsim) 9 u1.inner\n(lsim) 9 w\n(lsim) 0 nothing.x\n(lsim) (lsim) "
            "\nSimulation terminating at timestep =      0ns\n");
  EXPECT_EQ(r.err,
            "WARNING: Signal name 'u2.a' was mapped to 'w' net.\n"
            "WARNING: Signal name 'u1.y' was mapped to 'w' net.\n");
}

}  // namespace
