// kyp_duve on the ISCAS circuits, against independent Python oracles: the
// unsensitized-fault list (serial-style three-valued fault simulation of
// the Verilog netlist, unsens_oracle.py) and the sequential-feedback
// warning of the level commands (flip-flops on loops of the .bench
// netlist, loop_oracle.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "duve/tests/advisor_fixture.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
using kyp::test::RunResult;

namespace {

fs::path tests_dir() { return kyp::test::source_dir() / "duve/tests"; }

using fault_key = std::tuple<int, int, int>;

using Advisor = duve_test::IscasAdvisor;

std::set<fault_key> read_keys(const std::string& text, bool flt_file) {
  std::set<fault_key> out;
  std::istringstream in(text);
  std::string line;
  bool header = flt_file;
  while (std::getline(in, line)) {
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    if (header) {
      header = false;
      continue;
    }
    std::istringstream l(line);
    int e, p, v;
    if (l >> e >> p >> v) out.emplace(e, p, v);
  }
  return out;
}

struct UnsensCase {
  const char* set;
  const char* name;
  int vectors;
  int init_vector;  // 0: not set
};

class UnsensOracle : public ::testing::TestWithParam<UnsensCase> {};

TEST_P(UnsensOracle, ListsExactlyTheOpenFaultsWhoseEffectNeverReachedTheirElementOutput) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const UnsensCase c = GetParam();
  Advisor a;
  ASSERT_NO_FATAL_FAILURE(a.prepare(circuits, c.set, c.name, c.vectors));
  std::string input;
  if (c.init_vector > 0) input += "init_vector_num " + std::to_string(c.init_vector) + "\nsimulate\n";
  input += "unsensoutflt\n";
  std::vector<std::string> argv = {a.duve(), c.name, "-accelerate", "0", "-probable", "0"};
  if (c.init_vector > 0) argv.push_back("-nosimulate");
  const RunResult r = a.run(argv, input);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_NE(r.out.find("Simulation completed."), std::string::npos) << r.out;
  const std::string flt = std::string(c.name) + ".flt";
  std::vector<std::string> oracle = {"python3", (tests_dir() / "unsens_oracle.py").string(), "orig.v", c.name,
                                     std::string(c.name) + ".nnm", flt, std::string(c.name) + ".vec"};
  if (c.init_vector > 0) oracle.push_back(std::to_string(c.init_vector));
  const RunResult o = a.run(oracle);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::set<fault_key> want = read_keys(o.out, false);
  const fs::path out = a.dir / (std::string(c.name) + ".unsens.out.flt");
  if (want.empty()) {
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(r.out.find("No unsensitized faults."), std::string::npos);
    return;
  }
  ASSERT_TRUE(fs::exists(out)) << r.out;
  EXPECT_EQ(read_keys(kyp::test::read_file(out), true), want);
}

INSTANTIATE_TEST_SUITE_P(Iscas, UnsensOracle,
                         ::testing::Values(UnsensCase{"iscas85", "c17", 6, 0}, UnsensCase{"iscas85", "c432", 8, 0},
                                           UnsensCase{"iscas85", "c880", 12, 0},
                                           UnsensCase{"iscas85", "c432", 8, 4}, UnsensCase{"iscas89", "s27", 30, 0},
                                           UnsensCase{"iscas89", "s27", 30, 5},
                                           // Faults whose effect loops back to their own element
                                           // through a flip-flop.
                                           UnsensCase{"iscas89", "s298", 30, 0}, UnsensCase{"iscas89", "s382", 30, 0},
                                           UnsensCase{"iscas89", "s400", 30, 0}, UnsensCase{"iscas89", "s526", 30, 0}));

// Vector breakpoints: simulate n stops n vectors later (block B), run goes
// on to the end (block A); the collected data do not depend on the stops.
TEST(Simulate, BreakpointsAndContinuation) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Advisor a;
  ASSERT_NO_FATAL_FAILURE(a.prepare(circuits, "iscas85", "c432", 8));
  const RunResult r = a.run({a.duve(), "c432", "-accelerate", "0", "-nosimulate"},
                            "simulate 3\nsimulate 2\nrun\nsimulate 0\nunsensoutflt\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const size_t first = r.out.find("Simulation stopping after vector 3 because of vector breakpoint.\n\nFault Coverage : ");
  const size_t second = r.out.find("Simulation stopping after vector 5 because of vector breakpoint.", first);
  const size_t done = r.out.find("Simulation completed. Read 8 vectors.\n\nFault Coverage from Current Vector Set : ",
                                 second);
  EXPECT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(second, std::string::npos) << r.out;
  EXPECT_NE(done, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<60203> WARNING: Invalid vector number 0.  Command ignored."), std::string::npos);
  const RunResult o = a.run({"python3", (tests_dir() / "unsens_oracle.py").string(), "orig.v", "c432", "c432.nnm",
                             "c432.flt", "c432.vec"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(read_keys(kyp::test::read_file(a.dir / "c432.unsens.out.flt"), true), read_keys(o.out, false));
  // A count past the largest vector number simulates to the end, as run does.
  const RunResult far = a.run({a.duve(), "c432", "-accelerate", "0", "-nosimulate"}, "simulate 3\nsimulate 2147483647\n");
  ASSERT_EQ(far.status, 0) << far.out;
  EXPECT_NE(far.out.find("Simulation completed. Read 8 vectors."), std::string::npos) << far.out;
  EXPECT_EQ(far.out.find("<20302>"), std::string::npos) << far.out;
}

// The batch levelizer: status 0 and "does not require scan" exactly when
// the oracle finds no flip-flop on a loop; else warning 61006 with the
// count and status 2. Scanning every flip-flop (the remainder scan file
// read back under -sp) removes the feedback.
TEST(LevelFeedback, WarningExactlyWhereTheOracleFindsLoops) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const std::pair<const char*, const char*> cases[] = {{"iscas85", "c17"},  {"iscas85", "c432"}, {"iscas89", "s27"},
                                                        {"iscas89", "s298"}, {"iscas89", "s382"}, {"iscas89", "s526"}};
  for (const auto& [set, name] : cases) {
    SCOPED_TRACE(name);
    Advisor a;
    ASSERT_NO_FATAL_FAILURE(a.prepare(circuits, set, name, 0));
    const RunResult o =
        a.run({"python3", (tests_dir() / "loop_oracle.py").string(), (circuits / set / (std::string(name) + ".bench")).string()});
    ASSERT_EQ(o.status, 0) << o.err;
    const int loops = std::stoi(o.out);
    for (const char* mode : {"-levelize", "-autolevelize"}) {
      const RunResult r = a.run({a.duve(), name, mode});
      EXPECT_NE(r.out.find("Running the levelizer ..."), std::string::npos);
      if (loops == 0) {
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("The circuit does not require scan to be levelized."), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("61006"), std::string::npos);
      } else {
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("<61006> WARNING: " + std::to_string(loops) + " storage element(s)"), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("does not require scan"), std::string::npos);
      }
    }
    if (loops == 0) continue;
    // Every DFF1 scanned: no feedback left; the file reads back.
    RunResult r = a.run({a.duve(), name, "-nosimulate"}, "fullscanremainder\n");
    ASSERT_EQ(r.status, 0) << r.out;
    fs::copy_file(a.dir / (std::string(name) + ".remainder.scn"), a.dir / "all.scn");
    r = a.run({a.duve(), name, "-sp", "-scan_file", "all.scn", "-levelize"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Reading scn file all.scn"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The circuit does not require scan to be levelized."), std::string::npos) << r.out;
  }
}

}  // namespace
