// Small netlists of Yosys cells (kyp_yosys_cells.v of the shared picorv32
// design) that show two fault-verdict mechanisms, each against the
// three-valued cell simulation of cells_injector.py:
// - a fault that passes the hypertrophic limit in the vector whose strobe
//   detects it is DETECTED (the drop waits for the strobe);
// - a faulty machine that is known where the good one is X, kept in a
//   flip-flop and seen at an output once the good machine is known, is
//   followed by the accurate fault stage only: the fast table counts no
//   faulty value where the good value is X.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using fault_key = std::tuple<int, int, int>;

constexpr const char* kTimeplate =
    "timeplate P7A_CLOCK period 400ns\n  clk := input [ 0ns:D, 100ns:U, 300ns:D ];\nend\n";

// A compiled netlist in a workspace, with its vectors.
struct Cells : kyp::test::Workspace {
  std::string model;

  void prepare(const fs::path& design, const std::string& name, const std::string& verilog,
               const std::string& vectors) {
    model = name;
    fs::copy_file(design / "kyp_yosys_cells.v", dir / "kyp_yosys_cells.v");
    write(name + ".v", verilog);
    write("in.vec", vectors);
    write("plain.init", kTimeplate);
    auto r = run({kyp::test::bin("vlcc"), name + ".v", "-v", "kyp_yosys_cells.v", "-kyplib", "null", "-sdf_file",
                  "null"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }

  // The faults the cell simulation detects.
  std::set<fault_key> oracle() const {
    auto r = run({"python3", (kyp::test::source_dir() / "programs/kyp_vozo/tests/cells_injector.py").string(),
                  model + ".v", model + ".nnm", model + ".flt", "in.vec"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::set<fault_key> out;
    std::istringstream in(r.out);
    for (int e, p, v, n; in >> e >> p >> v >> n;) out.emplace(e, p, v);
    return out;
  }

  // kyp_vozo's faults of status `status` after a run with `extra`.
  std::set<fault_key> vozo(std::vector<std::string> extra, int status, std::string* out = nullptr) const {
    std::vector<std::string> argv = {kyp::test::bin("kyp_vozo"), model, "-vector_file", "in.vec", "-spt", "null"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto r = run(argv);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (out != nullptr) *out = r.out;
    std::set<fault_key> found;
    std::istringstream in(read(model + ".out.flt"));
    std::string line;
    std::getline(in, line);  // the stamp comment
    std::getline(in, line);  // the header
    for (int e, p, v, s; in >> e >> p >> v >> s;)
      if (s == status) found.emplace(e, p, v);
    return found;
  }
};

fs::path design_dir(const fs::path& circuits) { return circuits.parent_path() / "designs" / "picorv32"; }

// An AND gate fanning out to two outputs: its stuck-at-0 faults make two
// fault effects in the one vector that detects them. With the
// hypertrophic limit at its lowest (one fault effect) they pass it in that
// vector and are still detected, as with no limit and as in the oracle.
TEST(FaultLimitsFixture, FaultPassingTheLimitInItsDetectingVectorIsDetected) {
  KYP_REQUIRE_CIRCUITS(circuits);
  if (!fs::exists(design_dir(circuits) / "kyp_yosys_cells.v")) GTEST_SKIP() << "no picorv32 design";
  Cells c;
  ASSERT_NO_FATAL_FAILURE(c.prepare(design_dir(circuits), "fan",
                                    "module fan(clk, a, b, o1, o2);\ninput clk, a, b; output o1, o2;\nwire s;\n"
                                    "\\$_AND_ g1 (.A(a), .B(b), .Y(s));\n\\$_BUF_ g2 (.A(s), .Y(o1));\n"
                                    "\\$_NOT_ g3 (.A(s), .Y(o2));\nendmodule\n",
                                    "111\n"));
  const std::set<fault_key> expected = c.oracle();
  EXPECT_TRUE(expected.count({1, 1, 0}));  // g1's output stuck at 0
  std::string out;
  const auto limited = c.vozo({"-init_file", "plain.init", "-probable", "0", "-hypertrophic", "1"}, 1, &out);
  EXPECT_EQ(limited, expected);
  EXPECT_EQ(out.find("Dropped by hypertrophic limit"), std::string::npos) << out;
  EXPECT_EQ(c.vozo({"-init_file", "plain.init", "-probable", "0", "-hypertrophic", "0"}, 1), expected);
  // A second vector: the drop after the first vector's strobe leaves them
  // DETECTED, and faults first detected in the second vector are too.
  c.write("in.vec", "111\n101\n");
  EXPECT_EQ(c.vozo({"-init_file", "plain.init", "-probable", "0", "-hypertrophic", "1"}, 1), c.oracle());
}

// x0 is a flip-flop that keeps its unknown start; s = x0 & a. With s stuck
// at 1, vector 1 (a = 1) loads 1 into the hold register q2 of the faulty
// machine while the good one loads X; in vector 2 (a = 0) the good s is 0,
// so out = q2 & s is 0, and the faulty out is 1. The accurate mode follows
// q2's faulty 1 and detects the fault at vector 2, as the oracle does; the
// fast mode (the default) takes a faulty value where the good one is X as
// no difference, so the faulty q2 is X there and the fault is only
// possibly detected.
TEST(FaultLimitsFixture, KnownFaultyStateUnderAnUnknownGoodOneNeedsTheAccurateMode) {
  KYP_REQUIRE_CIRCUITS(circuits);
  if (!fs::exists(design_dir(circuits) / "kyp_yosys_cells.v")) GTEST_SKIP() << "no picorv32 design";
  Cells c;
  ASSERT_NO_FATAL_FAILURE(c.prepare(design_dir(circuits), "hold",
                                    "module hold(clk, a, out);\ninput clk, a; output out;\nwire x0, s, d2, q2;\n"
                                    "\\$_DFF_P_ f0 (.C(clk), .D(x0), .Q(x0));\n"
                                    "\\$_AND_ g1 (.A(x0), .B(a), .Y(s));\n"
                                    "\\$_OR_ g2 (.A(s), .B(q2), .Y(d2));\n"
                                    "\\$_DFF_P_ f2 (.C(clk), .D(d2), .Q(q2));\n"
                                    "\\$_AND_ g3 (.A(q2), .B(s), .Y(out));\nendmodule\n",
                                    "11\n10\n"));
  const fault_key s_stuck_1{2, 1, 1};  // g1.g's output
  const std::set<fault_key> expected = c.oracle();
  ASSERT_TRUE(expected.count(s_stuck_1));
  EXPECT_EQ(c.vozo({"-init_file", "plain.init", "-probable", "0", "-accelerate", "0"}, 1), expected);
  EXPECT_NE(c.read("hold.dct").find("g1.g.Z   SA1 v:2"), std::string::npos) << c.read("hold.dct");
  std::set<fault_key> fast = c.vozo({"-init_file", "plain.init", "-probable", "1"}, 1);
  EXPECT_FALSE(fast.count(s_stuck_1));
  fast.insert(s_stuck_1);
  EXPECT_EQ(fast, expected);
  EXPECT_TRUE(c.vozo({"-init_file", "plain.init", "-probable", "1"}, 2).count(s_stuck_1));
}

}  // namespace
