// The gate model of every shared ISCAS circuit against its .bench netlist:
// each circuit is compiled from its Verilog version with vlcc (flip-flops
// as one DFF1 each), the testability-number program writes its .tap, and
// the probe builds the model and loads the numbers; atg_gate_oracle.py,
// which reads the .bench netlist on its own, checks fan-in
// and fan-out relations, output marks, state-element numbers and cc0/cc1.
#include <gtest/gtest.h>

#include <string>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;
namespace fs = std::filesystem;

struct Circuit {
  const char* set;
  const char* name;
};

void PrintTo(const Circuit& c, std::ostream* os) { *os << c.name; }

class GateOracle : public testing::TestWithParam<Circuit> {};

TEST_P(GateOracle, ModelMatchesTheNetlist) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const Circuit& c = GetParam();
  const fs::path bench = circuits / c.set / (std::string(c.name) + ".bench");
  if (fs::file_size(bench) == 0) GTEST_SKIP() << bench << " is empty";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, c.set, c.name));
  RunOptions opt;
  opt.cwd = dir.path();
  RunResult tap = kyp::test::run({kyp::test::bin("scoap"), c.name}, opt);
  ASSERT_EQ(tap.status, 0) << tap.out << tap.err;

  RunResult probe = atg_test::run_probe(dir, {c.name, "--tap"});
  ASSERT_EQ(probe.status, 0) << probe.out.substr(0, 2000) << probe.err;
  EXPECT_EQ(probe.out.find("undriven"), std::string::npos) << "ISCAS circuits have no undriven inputs";
  kyp::test::write_file(dir / "model.txt", probe.out);

  std::vector<std::string> argv = {"python3", atg_test::oracle("atg_gate_oracle.py")};
  argv.insert(argv.end(), {bench.string(), (circuits / c.set / (std::string(c.name) + ".v")).string(), "model.txt",
                           std::string(c.name) + ".tap"});
  RunResult oracle = kyp::test::run(argv, opt);
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
}

// s400 is left out: its Verilog version lacks the AND gate that drives the
// flip-flop input TESTLVINLATCHVCDAD of the netlist.
INSTANTIATE_TEST_SUITE_P(
    Iscas, GateOracle,
    testing::Values(Circuit{"iscas85", "c17"}, Circuit{"iscas85", "c432"}, Circuit{"iscas85", "c499"},
                    Circuit{"iscas85", "c880"}, Circuit{"iscas85", "c1355"}, Circuit{"iscas89", "s27"},
                    Circuit{"iscas89", "s298"}, Circuit{"iscas89", "s344"}, Circuit{"iscas89", "s349"},
                    Circuit{"iscas89", "s382"}, Circuit{"iscas89", "s386"}, Circuit{"iscas89", "s420"}, Circuit{"iscas89", "s444"}, Circuit{"iscas89", "s510"},
                    Circuit{"iscas89", "s526"}, Circuit{"iscas89", "s641"}, Circuit{"iscas89", "s713"},
                    Circuit{"iscas89", "s820"}, Circuit{"iscas89", "s832"}, Circuit{"iscas89", "s953"},
                    Circuit{"iscas89", "s1196"}, Circuit{"iscas89", "s1238"}, Circuit{"iscas89", "s1423"},
                    Circuit{"iscas89", "s1488"}, Circuit{"iscas89", "s38417"}),
    [](const testing::TestParamInfo<Circuit>& info) { return std::string(info.param.name); });

}  // namespace
