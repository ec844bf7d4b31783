// Full-scan and partial-scan stitching end to end on every ISCAS-89 netlist and on a
// hierarchical design (two instances of the s27 core under a top with its
// own flip-flop), checked by tests/data/fullscan_check.py with Icarus
// Verilog (functional mode equal to the original; a pattern shifted through
// the chain reaches every listed element and comes out at DATA_OUT), Yosys
// (reads the result, no new undriven wire) and a scan-file reader.
// r27 (s27 with set/clear flip-flops) takes target repairs of set, clear
// and clock on its chain elements (shifted with set and clear held active)
// and source repairs outside the chain.
// Partial scan: every flip-flop in a random order and with a random
// polarity over 1 to 10 chains, some runs with an active-low CONTROL pin.
// v4 assigns a whole vector of flip-flop outputs to its output vector; c4
// assigns them, and the flip-flops' inputs, through concatenations on the
// left of continuous assignments.
// s1196 is left out: its flip-flops have no clock pin, so no scan rule fits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

class RvFullScan : public testing::TestWithParam<std::string> {
 protected:
  std::string partial_, seed_;
};

TEST_P(RvFullScan, StitchedNetlistShiftsAndMatchesTheOriginal) {
  for (const char* tool : {"iverilog", "vvp", "yosys"})
    if (kyp::test::run({"sh", "-c", std::string("command -v ") + tool}).status != 0)
      GTEST_SKIP() << tool << " is not installed";
  // A parameter "name_pN_S" is a partial-scan run with N chains, seed S;
  // a final "_l" makes the CONTROL pin active low.
  std::string name = GetParam();
  std::string low;
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "_l") == 0) {
    low = "low";
    name.resize(name.size() - 2);
  }
  std::size_t p = name.find("_p");
  if (p != std::string::npos) {
    std::size_t q = name.find('_', p + 2);
    partial_ = name.substr(p + 2, q - p - 2);
    seed_ = name.substr(q + 1);
    name = name.substr(0, p);
  }
  std::string netlist;
  if (name == "h27" || name == "r27" || name == "v4" || name == "c4") {
    netlist = (kyp::test::source_dir() / "ridovedor/tests/data" / (name + ".v")).string();
  } else {
    KYP_REQUIRE_CIRCUITS(dir);
    netlist = (dir / "iscas89" / (name + ".v")).string();
  }
  kyp::test::TempDir work;
  std::vector<std::string> args = {"python3", (kyp::test::source_dir() / "ridovedor/tests/data/fullscan_check.py").string(),
                                   kyp::test::bin("kyp_ridovedor"), netlist, (work / "w").string()};
  if (!partial_.empty()) args.insert(args.end(), {"partial", partial_, seed_});
  if (!low.empty()) args.push_back(low);
  auto r = kyp::test::run(args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("ok "), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Netlists, RvFullScan,
                         testing::Values("h27", "r27", "v4", "c4", "s27", "s298", "s344", "s349", "s382", "s386", "s400", "s420",
                                         "s444", "s510", "s526", "s641", "s713", "s820", "s832", "s953", "s1238",
                                         "s1423", "s1488", "s38417", "h27_p1_11", "h27_p3_11", "h27_p2_5", "s27_p1_3",
                                         "s298_p3_5", "s382_p1_2", "s1423_p3_9", "s38417_p10_1", "h27_p3_11_l",
                                         "s298_p2_4_l", "s526_p1_8_l"),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

// The stitched v4 (a whole-vector assignment) and c4 (concatenations on
// the left) are netlists that vlcc compiles, with the example's cells: the
// stitcher reads the assignments bit by bit and copies them unchanged.
TEST(RvFullScanCompiled, VectorAssignmentsStitchedAndCompiled) {
  const std::pair<const char*, const char*> cases[] = {{"v4", "  assign y = q;\n"},
                                                       {"c4", "  assign {y[0], z, y[2:1]} = q;\n"}};
  for (const auto& [name, line] : cases) {
    kyp::test::TempDir work;
    auto examples = kyp::test::source_dir() / "examples";
    kyp::test::RunOptions opt;
    opt.cwd = work.path();
    const std::string design = name;
    auto r = kyp::test::run({kyp::test::bin("kyp_ridovedor"), "-sf", "-map", (examples / "scan_cells.map").string(),
                             "-cmd", (examples / "fullscan.cmd").string(), "-top", design, "-outdir", "st", "-library",
                             (kyp::test::kyp_root() / "lib/verilog/kyplib.ver").string(),
                             (examples / "scan_cells.v").string(), "-source",
                             (kyp::test::source_dir() / "ridovedor/tests/data" / (design + ".v")).string()},
                            opt);
    ASSERT_EQ(r.status, 0) << design << "\n" << r.err;
    EXPECT_EQ(r.err.find("ERR"), std::string::npos) << design << "\n" << r.err;
    EXPECT_NE(kyp::test::read_file(work / "st" / (design + ".v")).find(line), std::string::npos) << design;
    r = kyp::test::run(
        {kyp::test::bin("vlcc"), "st/" + design + ".v", "st/kyp_repairs.ver", "-v", (examples / "scan_cells.v").string()},
        opt);
    EXPECT_EQ(r.status, 0) << design << "\n" << r.out << r.err;
    EXPECT_TRUE(std::filesystem::exists(work / (design + "_stitched.flt"))) << design << "\n" << r.out << r.err;
  }
}

}  // namespace
