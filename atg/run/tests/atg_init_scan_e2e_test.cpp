// kyp_atg's initialisation and scan phases on the shared ISCAS-89 circuits:
// the initialising vectors replayed by an independent 3-valued simulation
// (atg_init_oracle.py), full-scan runs through the random phase, and a
// partial-scan file naming every flip-flop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;
namespace fs = std::filesystem;
using atg_test::run_in;

// The flip-flop count of a .bench netlist.
int bench_ffs(const fs::path& bench) {
  std::ifstream in(bench);
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("= DFF(") != std::string::npos) ++n;
  return n;
}

class AtgInitScanEndToEnd : public atg_test::CircuitsTest {};

// One case per circuit, so that ctest spreads the circuits over its jobs.
class AtgInitScanCircuit : public AtgInitScanEndToEnd, public testing::WithParamInterface<const char*> {};

class AtgInitEndToEnd : public AtgInitScanCircuit {};

TEST_P(AtgInitEndToEnd, InitialisingVectorsLeaveXExactlyInTheListedFlipFlops) {
  const std::string m = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", m));
  // The initialising vectors and the uninitialised list come before the
  // fault loop. s1488's whole loop takes minutes and nothing of it is
  // checked here, so its run stops after 300 vectors (its initialisation
  // needs far fewer: the text checked is the same as a full run's).
  std::vector<std::string> argv = {kyp::test::bin("kyp_atg"), m};
  if (m == "s1488") argv.insert(argv.end(), {"-max_vectors", "300"});
  const RunResult r = run_in(dir, argv);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  kyp::test::write_file(dir / "atg.out", r.out);
  const fs::path bench = circuits / "iscas89" / (m + ".bench");
  const RunResult oracle = run_in(dir, {"python3", atg_test::oracle("atg_init_oracle.py"),
                                        bench.string(), m + ".v", "atg.out"});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  std::cout << "[ " << m << " ] " << oracle.out;
  // s27's DFF_1 needs its data line justified through DFF_0's output
  // (G0 = 1, G3 = 0 give G11 = 0) before the clock pulse.
  if (m == "s27") {
    EXPECT_NE(r.out.find("ALL FLIP-FLOPS INITIALIZED"), std::string::npos) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas89, AtgInitEndToEnd, testing::Values("s27", "s298", "s386", "s1196", "s1488"),
                         atg_test::circuit_name);

TEST_F(AtgInitScanEndToEnd, FullScanRandomPhaseAndRuleReport) {
  for (const char* name : {"s27", "s298", "s386"}) {
    SCOPED_TRACE(name);
    const std::string m = name;
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", m));
    const RunResult r = run_in(dir, {kyp::test::bin("kyp_atg"), m, "-sf"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const int ffs = bench_ffs(circuits / "iscas89" / (m + ".bench"));
    // The chain toggle test initialises every scan element.
    EXPECT_NE(r.out.find("ALL FLIP-FLOPS INITIALIZED"), std::string::npos) << r.out;
    const size_t begin = r.out.find("\nGenerating random vectors...\n\n");
    const size_t end = r.out.find("\n...finished with random vectors.\n\n");
    ASSERT_NE(begin, std::string::npos) << r.out;
    ASSERT_NE(end, std::string::npos) << r.out;
    EXPECT_NE(kyp::test::read_file(dir / (m + ".scan.err")).find("**** Total number of scan elements = " + std::to_string(ffs)),
              std::string::npos);
    EXPECT_NE(kyp::test::read_file(dir / (m + ".diag")).find("Report on Scan Violations:\n"), std::string::npos);
    // Every iteration of the random phase scans in.
    const std::string phase = r.out.substr(begin, end - begin);
    EXPECT_GT(atg_test::count(phase, "-- Scan In"), 0) << phase;
  }
}

// Every shared ISCAS-89 circuit with -sf but the largest (s38417): kyp_vozo
// replays the vectors with scan and detects every DETECTED fault (but on
// s1196); each
// fault with a site in the combinational view is settled (detected,
// redundant or given up at a search limit; never PROBABLE, ATG_WONT or
// untried), each UNDETECTABLE fault is redundant in the view and a seeded
// sample of DETECTED ones is testable there (atg_fullscan_oracle.py). s1196's
// flip-flops have no clock (tied to 1, they never capture): their data nets
// are no pseudo outputs, and a fault whose effect reaches one must still be
// judged on its other paths, the flip-flop's output staying loadable.
// The proofs of the larger circuits are cut into parts, each with a run
// of its own.
class AtgFullScanEndToEnd : public AtgInitScanEndToEnd,
                            public testing::WithParamInterface<atg_test::CircuitPart> {};

TEST_P(AtgFullScanEndToEnd, FullScanVerdictsAgainstTheCombinationalView) {
  const std::string m = GetParam().circuit;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", m));
  const RunResult r = run_in(dir, {kyp::test::bin("kyp_atg"), m, "-sf"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  kyp::test::write_file(dir / "atg.out", r.out);
  std::vector<std::string> argv = {"python3", atg_test::oracle("atg_fullscan_oracle.py"),
                                    m + ".v", m + ".out.flt", "atg.out", "--sample", "5", "--seed", "7",
                                    "--settled"};
  for (const std::string& a : atg_test::part_args(GetParam())) argv.push_back(a);
  const RunResult oracle = run_in(dir, argv);
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  std::cout << "[ " << m << " ] " << oracle.out;
  // kyp_vozo replays the vectors with the run's scan file, possibly
  // detected faults kept simulated as in the run: every DETECTED fault,
  // also those whose test the cut circuit gave, is detected. Not on s1196,
  // whose flip-flops never capture: the replay's scan-in does not load them
  // as the run's does.
  if (GetParam().part != 0 || m == "s1196") return;
  kyp::test::write_file(dir / "keep.cmd", "keep_probable on\n");
  const RunResult vozo =
      run_in(dir, {kyp::test::bin("kyp_vozo"), m, "-vector_file", m + ".tvc", "-outmodel", "replay", "-spt", "null",
                   "-hypertrophic", "0", "-hyperactive", "0", "-sf", "-init_file", "keep.cmd"});
  ASSERT_EQ(vozo.status, 0) << vozo.out << vozo.err;
  const auto replay = atg_test::fault_statuses(dir / "replay.out.flt");
  for (const auto& [key, status] : atg_test::fault_statuses(dir / (m + ".out.flt"))) {
    if (status != 1) continue;
    auto it = replay.find(key);
    EXPECT_TRUE(it != replay.end() && it->second == 1)
        << m << ": fault " << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key)
        << " is DETECTED by kyp_atg but not in the replay";
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas89, AtgFullScanEndToEnd,
                         testing::ValuesIn(atg_test::circuit_parts(
                             {{"s1196", 12}, {"s1238", 3}, {"s1423", 2}, {"s1488", 1}, {"s27", 1}, {"s298", 1},
                              {"s344", 1}, {"s349", 1}, {"s382", 1}, {"s386", 1}, {"s400", 1}, {"s420", 1},
                              {"s444", 1}, {"s510", 1}, {"s526", 1}, {"s641", 1}, {"s713", 2}, {"s820", 1},
                              {"s832", 1}, {"s953", 1}})),
                         atg_test::circuit_part_name);

// Writes dir/slice.flt: part c.part of m.flt cut by splitfaults into
// c.parts random parts (seed 7).
void write_slice(const TempDir& dir, const std::string& m, const atg_test::CircuitPart& c) {
  const RunResult r = run_in(dir, {kyp::test::bin("splitfaults"), "-p", std::to_string(c.parts), "7", m + ".flt", "part"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  fs::copy_file(dir / ("part." + std::to_string(c.part) + ".flt"), dir / "slice.flt");
}

// kyp_vozo -sf replays m.tvc on the slice (possibly detected faults kept
// simulated, the activity limits off, as in the run) and detects every
// fault the run marks DETECTED.
void expect_slice_replay(const TempDir& dir, const std::string& m) {
  kyp::test::write_file(dir / "keep.cmd", "keep_probable on\n");
  int detected = 0;
  ASSERT_NO_FATAL_FAILURE(atg_test::expect_replay_detects(
      dir, m, atg_test::fault_statuses(dir / (m + ".out.flt")),
      {"-fault_file", "slice.flt", "-hypertrophic", "0", "-hyperactive", "0", "-sf", "-init_file", "keep.cmd"},
      &detected));
  EXPECT_GT(detected, 0);
}

// The large shared ISCAS-89 circuits with -sf, each run on a slice of its
// fault list (random parts, -fault_file), so that a case
// stays well under a minute: every fault with a site in the combinational
// view is settled, a seeded sample of UNDETECTABLE faults is redundant
// there and one of DETECTED faults testable (ABC's equivalence check: a
// Yosys SAT call on a view of this size takes about a minute), and
// kyp_vozo -sf replays the vectors on the slice and detects every DETECTED
// fault.
class AtgFullScanLarge : public AtgInitScanEndToEnd, public testing::WithParamInterface<atg_test::CircuitPart> {};

TEST_P(AtgFullScanLarge, SliceVerdictsAgainstTheViewAndTheReplay) {
  const atg_test::CircuitPart& c = GetParam();
  const std::string m = c.circuit;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", m));
  ASSERT_NO_FATAL_FAILURE(write_slice(dir, m, c));
  const RunResult r = run_in(dir, {kyp::test::bin("kyp_atg"), m, "-sf", "-spt", "null", "-fault_file", "slice.flt"});
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0) << r.err;
  kyp::test::write_file(dir / "atg.out", r.out);
  const RunResult oracle =
      run_in(dir, {"python3", atg_test::oracle("atg_fullscan_oracle.py"), m + ".v", m + ".out.flt", "atg.out", "--sample",
                   "3", "--seed", "7", "--settled", "--undetectable-sample", "10", "--abc"});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  std::cout << "[ " << m << " part " << c.part << " ] " << oracle.out;
  ASSERT_NO_FATAL_FAILURE(expect_slice_replay(dir, m));
}

INSTANTIATE_TEST_SUITE_P(Iscas89, AtgFullScanLarge,
                         testing::ValuesIn(atg_test::circuit_parts({{"s35932", 10}, {"s38584", 16}})),
                         atg_test::circuit_part_name);

// The shared RISC-V core (Yosys gate cells, 1,597 flip-flops) with -sf, on
// slices of its fault list as above: every fault but the flip-flops' clock,
// set and clear pins is settled (detected, proven redundant or given up at
// a limit; the fault simulation's hyperactive drops apart), and kyp_vozo
// -sf replays every DETECTED fault. Its cells are two-input gates, so an
// element with a fault on pin 4 or 5 is a flip-flop (Q, D, CK, SET, CLR).
class AtgFullScanPicorv32 : public AtgInitScanEndToEnd, public testing::WithParamInterface<atg_test::CircuitPart> {};

TEST_P(AtgFullScanPicorv32, SliceSettledAndReplayed) {
  const fs::path src = circuits.parent_path() / "designs" / "picorv32";
  if (!fs::exists(src / "picorv32_net.v")) GTEST_SKIP() << "no " << src;
  TempDir dir;
  for (const char* f : {"picorv32_net.v", "kyp_yosys_cells.v"}) fs::copy_file(src / f, dir / f);
  const RunResult vlcc = run_in(dir, {kyp::test::bin("vlcc"), "picorv32_net.v", "-v", "kyp_yosys_cells.v"});
  ASSERT_EQ(vlcc.status, 0) << vlcc.out << vlcc.err;
  const std::string m = "picorv32";
  ASSERT_NO_FATAL_FAILURE(write_slice(dir, m, GetParam()));
  const RunResult r = run_in(dir, {kyp::test::bin("kyp_atg"), m, "-sf", "-spt", "null", "-fault_file", "slice.flt"});
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0) << r.err;
  const auto statuses = atg_test::fault_statuses(dir / (m + ".out.flt"));
  std::set<int> flip_flops;  // from the whole list: a slice may hold no pin 4 or 5 of one
  for (const auto& [key, status] : atg_test::fault_statuses(dir / (m + ".flt")))
    if (std::get<1>(key) >= 4) flip_flops.insert(std::get<0>(key));
  EXPECT_FALSE(flip_flops.empty());
  for (const auto& [key, status] : statuses) {
    const auto [element, pin, stuck] = key;
    if (flip_flops.count(element) != 0 && pin >= 3) continue;
    EXPECT_TRUE(status == 1 || status == 3 || status == 4 || status == 5)
        << "fault " << element << " " << pin << " " << stuck << " is left with status " << status;
  }
  ASSERT_NO_FATAL_FAILURE(expect_slice_replay(dir, m));
}

INSTANTIATE_TEST_SUITE_P(Designs, AtgFullScanPicorv32, testing::ValuesIn(atg_test::circuit_parts({{"picorv32", 16}})),
                         atg_test::circuit_part_name);

// An inverter beside two flip-flops whose input nothing drives and whose
// output nothing reads: its four faults have no test with the flip-flops
// scanned. The search gives up on them (the element is a constant X to it);
// the untestability proof, which sees each flip-flop's output as a free
// input and its data line as an output, finds no path from the site to
// either and proves them, and the miter on the cut circuit agrees.
TEST_F(AtgInitScanEndToEnd, UnobservedGateBesideFlipFlopsIsProvenRedundant) {
  TempDir dir;
  const fs::path src = dir / "src";
  fs::create_directories(src / "iscas89");
  kyp::test::write_file(src / "iscas89" / "sfloat.v",
                        "module dff (CK,Q,D);\ninput CK,D;\noutput Q;\nreg Q;\nalways @ (posedge CK)\n  Q <= D;\n"
                        "endmodule\n\nmodule sfloat(CK,G0,G1,G9);\ninput CK,G0,G1;\noutput G9;\n"
                        "  wire G5,G6,G7,G8,G10,G11;\n  dff DFF_0(CK,G5,G7);\n  dff DFF_1(CK,G6,G8);\n"
                        "  and AND2_0(G7,G0,G6);\n  nor NOR2_0(G8,G1,G5);\n  not NOT_1(G10,G11);\n"
                        "  or OR2_0(G9,G7,G8);\nendmodule\n");
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, src, "iscas89", "sfloat"));
  const RunResult r = run_in(dir, {kyp::test::bin("kyp_atg"), "sfloat", "-sf"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  kyp::test::write_file(dir / "atg.out", r.out);
  EXPECT_EQ(atg_test::count(r.out, "No test with the flip-flops scanned: redundant."), 2) << r.out;
  EXPECT_EQ(r.out.find("stopped at the"), std::string::npos) << r.out;
  const auto statuses = atg_test::fault_statuses(dir / "sfloat.out.flt");
  for (int pin : {1, 2})
    for (int v : {0, 1}) {
      const auto it = statuses.find({3, pin, v});
      ASSERT_NE(it, statuses.end()) << pin << " " << v;
      EXPECT_EQ(it->second, 3) << "NOT_1 pin " << pin << " SA" << v;
    }
  const RunResult oracle = run_in(dir, {"python3", atg_test::oracle("atg_fullscan_oracle.py"), "sfloat.v",
                                        "sfloat.out.flt", "atg.out", "--sample", "5", "--settled"});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  EXPECT_NE(oracle.out.find("checked undetectable 4 "), std::string::npos) << oracle.out;
}

// A partial-scan file naming every flip-flop: warning 2007 once, partial
// scan goes on, and its UNDETECTABLE faults are redundant in the view.
TEST_F(AtgInitScanEndToEnd, PartialScanOfEveryFlipFlopWarnsOnce) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", "s27"));
  kyp::test::write_file(dir / "all.scn", "SCN DFF_0.ff\nSCN DFF_1.ff\nSCN DFF_2.ff\n");
  const RunResult r = run_in(dir, {kyp::test::bin("kyp_atg"), "s27", "-sp", "-scan_file", "all.scn"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(atg_test::count(r.out + r.err, "<2007> WARNING: All flip-flops have been declared as scan elements"), 1);
  // Still partial scan: no full-scan random phase.
  EXPECT_EQ(r.out.find("Generating random vectors..."), std::string::npos);
  EXPECT_NE(kyp::test::read_file(dir / "s27.scan.err").find("**** Total number of scan elements = 3\n"), std::string::npos);
  kyp::test::write_file(dir / "atg.out", r.out);
  const RunResult oracle = run_in(dir, {"python3", atg_test::oracle("atg_fullscan_oracle.py"),
                                        "s27.v", "s27.out.flt", "atg.out", "--sample", "0"});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
}

}  // namespace
