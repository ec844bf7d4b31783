// The simulator program end to end: the role each invocation name selects,
// and the real chain vlcc -> kyp_lsim on ISCAS circuits with 1,000 random
// vectors under a timeplate (the clock a pulse inside each cycle), whose
// strobe print and VCD file are checked against Icarus Verilog by
// chain_oracle.py (its VCD reader is written from IEEE 1364).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/kernel/tests/oracle.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

// ---- invocation names ----

struct NameCase {
  const char* name;      // argv[0]
  const char* identity;  // first line of the help
  bool fault_file;       // the fault-list option is offered (fault and IDDQ simulators)
  bool worker;           // the worker's first-pass options are offered
};

// The role comes from the name alone (prefix ignoring case, after the
// last '/'). A worker name also turns fault simulation on; "fsimslave"
// begins with neither "kyp_fsimslave" nor "vozo" and is the logic
// simulator.
TEST(InvocationNames, SelectTheRole) {
  const NameCase cases[] = {
      {"kyp_vozo", "KYP/VOZO        Fault Simulator", true, false},
      {"VOZO", "KYP/VOZO        Fault Simulator", true, false},
      {"Vozo2", "KYP/VOZO        Fault Simulator", true, false},
      {"/opt/bin/kyp_VOZO", "KYP/VOZO        Fault Simulator", true, false},
      {"fsi", "KYP/LSIM        Logic Simulator", false, false},
      {"kyp_fsimslave", "KYP/SLAVE_VOZO  SLAVE Fault Simulator", true, true},
      {"KYP_FSIMSLAVE_x", "KYP/SLAVE_VOZO  SLAVE Fault Simulator", true, true},
      {"fsimslave", "KYP/LSIM        Logic Simulator", false, false},
      {"iddq", "KYP/IDDQ        IDDQ Fault Simulator", true, false},
      {"kyp_iddq_lib", "KYP/IDDQ        IDDQ Fault Simulator", true, false},
      {"IDDQ", "KYP/IDDQ        IDDQ Fault Simulator", true, false},
      {"kyp_lsim", "KYP/LSIM        Logic Simulator", false, false},
      {"lsim", "KYP/LSIM        Logic Simulator", false, false},
      {"sim", "KYP/LSIM        Logic Simulator", false, false},
      {"", "KYP/LSIM        Logic Simulator", false, false},
      {"vo", "KYP/LSIM        Logic Simulator", false, false},
  };
  const kyp::test::Workspace w;
  for (const NameCase& c : cases) {
    // bash's exec -a gives the program any first argument, the empty one
    // included.
    auto r = w.run({"bash", "-c", "exec -a \"$0\" \"$@\"", c.name, kyp::test::bin("kyp_vozo"), "-help"});
    const std::string text = r.out + r.err;
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(text.rfind(c.identity, 0), 0u) << "'" << c.name << "':\n" << text.substr(0, 200);
    EXPECT_EQ(text.find("-fault_file") != std::string::npos, c.fault_file) << c.name;
    EXPECT_EQ(text.find("-slavenum") != std::string::npos, c.worker) << c.name;
  }
}

// ---- the logic chain against Icarus ----

std::string oracle() { return (kyp::test::source_dir() / "programs/kyp_vozo/tests/chain_oracle.py").string(); }

struct Circuit {
  const char* set;
  const char* name;
};

void PrintTo(const Circuit& c, std::ostream* os) { *os << c.name; }

class LogicChain : public testing::TestWithParam<Circuit> {};

// vlcc compiles the netlist (ISCAS-89 flip-flops as the DFF1 library
// module); kyp_lsim runs 1,000 random vectors with a start-up file that
// defines the timeplate (period 100ns, CK low, then the vector's value from
// 40 to 60ns) and opens the VCD file; Icarus runs the file's own Verilog
// (behavioural posedge dff) on the same vectors.
TEST_P(LogicChain, StrobePrintAndVcdEqualIcarus) {
  KYP_REQUIRE_CIRCUITS(circuits);
  if (!kernel_test::have_iverilog()) GTEST_SKIP() << "iverilog/vvp not installed";
  const Circuit& c = GetParam();
  const kyp::test::Workspace w;
  const std::string model = c.name;
  const std::string original = kyp::test::read_file(circuits / c.set / (model + ".v"));
  // Icarus has no trireg: a switch-level dff becomes the behavioural one.
  std::string icarus = original;
  const size_t dff = icarus.find("module dff ");
  if (dff != std::string::npos && icarus.find("trireg", dff) < icarus.find("endmodule", dff)) {
    const size_t end = icarus.find("endmodule", dff) + 9;
    icarus.replace(dff, end - dff,
                   "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  reg Q;\n"
                   "  always @(posedge CK) Q <= D;\nendmodule");
  }
  kyp::test::write_file(w.dir / "icarus.v", icarus);
  const bool sequential = std::string(c.set) == "iscas89";
  std::vector<std::string> compile = kernel_test::write_top(w.dir.path(), original, model, sequential);
  compile.insert(compile.begin(), kyp::test::bin("vlcc"));
  auto r = w.run(compile);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = w.run({"python3", oracle(), "gen", "icarus.v", model, "1000", "2024", "in.vec"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Combinational circuits get a timeplate on their first input (sampled at
  // 0); the other pins take the default tracks of its period.
  const std::string first_input = kernel_test::timeplate_pin(original, sequential);
  const std::string track = sequential ? "[ 0ns:D, 40ns:S, 60ns:D ]" : "[ 0ns:S ]";
  kyp::test::write_file(w.dir / "tp.init", "timeplate tp period 100ns\n  " + first_input + " := input " + track +
                                             ";\nend\nvcd " + model + ".vcd\n");
  r = w.run({kyp::test::bin("kyp_lsim"), model, "-vector_file", "in.vec", "-init_file", "tp.init", "-spt", "out.spt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("because of no more input vectors"), std::string::npos) << r.out;
  r = w.run({"python3", oracle(), "check", model, "in.vec", "out.spt", w.dir.path().string(), "100", "icarus.v", "--vcd",
              model + ".vcd"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::cout << model << ": " << r.out;
  if (std::system("command -v vcd2fst >/dev/null 2>&1") == 0) {
    r = w.run({"vcd2fst", model + ".vcd", model + ".fst"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas, LogicChain,
                         testing::Values(Circuit{"iscas85", "c17"}, Circuit{"iscas85", "c432"},
                                         Circuit{"iscas85", "c880"}, Circuit{"iscas85", "c1355"},
                                         Circuit{"iscas89", "s27"}, Circuit{"iscas89", "s298"},
                                         Circuit{"iscas89", "s1423"}, Circuit{"iscas89", "s1488"},
                                         Circuit{"iscas85", "c6288"}, Circuit{"iscas89", "s38584"}),
                         [](const testing::TestParamInfo<Circuit>& info) { return std::string(info.param.name); });

}  // namespace
