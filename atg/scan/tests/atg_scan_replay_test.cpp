// Full scan end to end: the scan load reaches the faulty machines of a
// cell's own data and clock faults (a hand-made fixture replayed by
// kyp_vozo), a clock straight from a primary input is a good scan clock in
// the rule report, and kyp_vozo replays kyp_atg's full-scan vectors of
// stitched ISCAS-89 netlists and of the synthesised picorv32 core with the
// same verdicts: every DETECTED fault is DETECTED in the replay, which
// keeps no possibly detected fault simulated (the default). The scan-out
// values the vector files expect are checked in Icarus Verilog on the
// stitched netlist (atg_scan_replay_oracle.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunResult;
using kyp::test::TempDir;
namespace fs = std::filesystem;
using atg_test::run_in;

// f0's output feeds the data of five more flip-flops, listed before it in
// the scan list, so an X in one of f0's faulty machines is seen five
// times at one unload: enough possible detections to make the fault
// PROBABLE before f0's own hard difference is looked at.
constexpr const char* kLoad = R"(module ld (CK, A, Z);
  input CK, A;
  output Z;
  wire q0, q1, q2, q3, q4, q5;
  kyp_dff1 f0 (q0, A, CK, 1'b1, 1'b1);
  kyp_dff1 f1 (q1, q0, CK, 1'b1, 1'b1);
  kyp_dff1 f2 (q2, q0, CK, 1'b1, 1'b1);
  kyp_dff1 f3 (q3, q0, CK, 1'b1, 1'b1);
  kyp_dff1 f4 (q4, q0, CK, 1'b1, 1'b1);
  kyp_dff1 f5 (q5, q0, CK, 1'b1, 1'b1);
  and g (Z, q1, q2, q3, q4, q5);
endmodule
)";

// Worked out from the scan load, capture and unload: the load at vector 2
// gives every faulty machine of f0 the value 0 (before, its data and clock
// faults kept the X of the start, which f1..f5 captured at vector 3 and
// the unload at vector 4 showed five times: PROBABLE). Vector 3 captures
// A = 1 into f0: its data stuck at 0 captures 0, its stuck clock keeps the
// loaded 0, both hard differences at the unload of vector 4. The load of
// vector 4 puts 1 into f0, vector 6 captures A = 0: the data stuck at 1
// keeps 1, seen at vector 7. f1..f5, loaded 0, capture f0's 1 at vector 6;
// with a stuck clock they keep 0, and Z shows it at once (g:A1 f:A0).
TEST(AtgScanLoad, DataAndClockFaultsOfALoadedCellCaptureKnownValues) {
  TempDir dir;
  atg_test::compile(dir, "ld", kLoad);
  kyp::test::write_file(dir / "ld.scn", "SCN f1\nSCN f2\nSCN f3\nSCN f4\nSCN f5\nSCN f0\n");
  kyp::test::write_file(dir / "ld.vec",
                        "   01\nSCAN_IN 000000  XXXXXX\n   11\nSCAN_IN 000001  000001\n   00\n   10\n"
                        "SCAN_IN 000000  111110\n");
  const RunResult r =
      run_in(dir, {kyp::test::bin("kyp_vozo"), "ld", "-sf", "-vector_file", "ld.vec", "-outmodel", "replay"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("<21849>"), std::string::npos) << r.out;  // the expected unloads hold
  EXPECT_EQ(r.out.find("PROBABLE"), std::string::npos) << r.out;
  const std::string dct = kyp::test::read_file(dir / "replay.dct");
  for (const char* line : {"f0.D   SA0 v:4      g:A1 f:A0 d:q0       t:SCN",
                           "f0.CK  SA0 v:4      g:A1 f:A0 d:q0       t:SCN",
                           "f0.CK  SA1 v:4      g:A1 f:A0 d:q0       t:SCN",
                           "f0.D   SA1 v:7      g:A0 f:A1 d:q0       t:SCN"})
    EXPECT_NE(dct.find(line), std::string::npos) << line << "\n" << dct;
  for (const char* ff : {"f1", "f2", "f3", "f4", "f5"})
    for (const char* sa : {"SA0", "SA1"}) {
      const std::string line = std::string(ff) + ".CK  " + sa + " v:6      g:A1 f:A0 d:Z";
      EXPECT_NE(dct.find(line), std::string::npos) << line << "\n" << dct;
    }
}

// f_pi is clocked straight from the primary input CK, f_inv through an
// inverter (the parity makes a path finding). With no scan clock declared
// CK is a good one; a partial-scan file whose chain declares A the scan
// clock makes CK none (the finding on f_pi), one that declares CK keeps
// f_pi clean.
TEST(AtgScanRules, PrimaryInputClockIsSuitableForScan) {
  TempDir dir;
  atg_test::compile(dir, "rl",
                    "module rl (CK, A, B, Z1, Z2);\n  input CK, A, B;\n  output Z1, Z2;\n  wire cki;\n"
                    "  kyp_dff1 f_pi (Z1, A, CK, 1'b1, 1'b1);\n  not inv (cki, CK);\n"
                    "  kyp_dff1 f_inv (Z2, A, cki, 1'b1, 1'b1);\nendmodule\n");
  const std::string summary = "**** Total number of scan elements = 2\n**** Number of elements not suitable for scan = ";
  RunResult r = run_in(dir, {kyp::test::bin("kyp_atg"), "rl", "-sf"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string report = kyp::test::read_file(dir / "rl.scan.err");
  EXPECT_NE(report.find(summary + "1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\n\n f_inv :\n        \\(null)                 CK             f_inv\n"), std::string::npos)
      << report;
  EXPECT_EQ(report.find(" f_pi :"), std::string::npos) << report;
  for (const auto& [clock, unsafe] : std::vector<std::pair<std::string, int>>{{"A", 2}, {"CK", 1}}) {
    SCOPED_TRACE(clock);
    kyp::test::write_file(dir / "p.scn", "SCN f_pi\nSCN f_inv\nSCN_CHAIN c0 MD 1 B DATA_IN 1 A CLOCK 1 " + clock +
                                             " DATA_OUT 1 Z1\n");
    r = run_in(dir, {kyp::test::bin("kyp_atg"), "rl", "-sp", "-scan_file", "p.scn"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    report = kyp::test::read_file(dir / "rl.scan.err");
    EXPECT_NE(report.find(summary + std::to_string(unsafe) + "\n"), std::string::npos) << report;
  }
}

// The faults that kyp_atg marks DETECTED and those that the replay does not
// also mark DETECTED.
int replay_misses(const TempDir& dir, const std::string& m, int* detected) {
  const auto atg = atg_test::fault_statuses(dir / (m + ".out.flt"));
  const auto replay = atg_test::fault_statuses(dir / "replay.out.flt");
  int misses = 0;
  *detected = 0;
  for (const auto& [key, status] : atg) {
    if (status != 1) continue;
    ++*detected;
    const auto it = replay.find(key);
    if (it == replay.end() || it->second != 1) {
      if (++misses <= 10)
        ADD_FAILURE() << m << ": fault " << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key)
                      << " is DETECTED by kyp_atg, " << (it == replay.end() ? -1 : it->second) << " in the replay";
    }
  }
  return misses;
}

// Runs kyp_atg -sf (with the extra arguments) on model m in dir, replays
// its vectors with kyp_vozo -sf and requires every DETECTED fault to replay
// as DETECTED, nothing to be PROBABLE in either run and the replay's
// unloads to match the vector file.
void generate_and_replay(const TempDir& dir, const std::string& m, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> argv = {kyp::test::bin("kyp_atg"), m, "-sf"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  const RunResult atg = run_in(dir, argv);
  ASSERT_EQ(atg.status, 0) << atg.out << atg.err;
  EXPECT_EQ(atg.out.find("NUMBER OF PROBABLE DETECTS"), std::string::npos) << atg.out;
  const RunResult vozo = run_in(dir, {kyp::test::bin("kyp_vozo"), m, "-sf", "-vector_file", m + ".tvc", "-outmodel",
                                      "replay", "-spt", "null"});
  ASSERT_EQ(vozo.status, 0) << vozo.out << vozo.err;
  EXPECT_EQ(vozo.out.find("<21849>"), std::string::npos) << vozo.out;
  EXPECT_EQ(vozo.out.find("NUMBER OF PROBABLE DETECTS"), std::string::npos) << vozo.out;
  int detected = 0;
  EXPECT_EQ(replay_misses(dir, m, &detected), 0);
  EXPECT_GT(detected, 0);
  std::cout << "[ " << m << " ] " << detected << " DETECTED faults replayed\n";
}

// The stitcher's library: the scan cell is a multiplexer before a DFF1.
constexpr const char* kStitchLib = R"(module dff (CK, Q, D);
  input CK, D;
  output Q;
  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);
endmodule
module sdff (D, SI, TE, CK, Q);
  input D, SI, TE, CK;
  output Q;
  wire m, n, a, b;
  not g0 (n, TE);
  and g1 (a, D, n);
  and g2 (b, SI, TE);
  or g3 (m, a, b);
  kyp_dff1 ff (Q, m, CK, 1'b1, 1'b1);
endmodule
module inv (Z, A); input A; output Z; not (Z, A); endmodule
module tbuf (Z, A); input A; output Z; buf (Z, A); endmodule
)";

// The installed primitives' library: the stitcher reads kyp_dff1 there.
std::string kyplib() { return (kyp::test::kyp_root() / "lib/verilog/kyplib.ver").string(); }

class AtgScanReplayStitched : public atg_test::CircuitsTest, public testing::WithParamInterface<const char*> {};

// Full-scan stitching (one chain, the functional clock CK shifts), the
// stitched netlist compiled, kyp_atg -sf on it, the replay, and the
// vector file's unloads in Icarus.
TEST_P(AtgScanReplayStitched, EveryDetectedFaultReplaysAndTheUnloadsMatchIcarus) {
  for (const char* tool : {"iverilog", "vvp"})
    if (kyp::test::run({"sh", "-c", std::string("command -v ") + tool}).status != 0)
      GTEST_SKIP() << tool << " is not installed";
  const std::string m = GetParam();
  TempDir dir;
  std::string text = kyp::test::read_file(circuits / "iscas89" / (m + ".v"));
  const size_t begin = text.find("module dff ");
  if (begin != std::string::npos) text.erase(begin, text.find("endmodule", begin) + 9 - begin);
  kyp::test::write_file(dir / "lib.v", kStitchLib);
  kyp::test::write_file(dir / "orig.v", kStitchLib + text);
  kyp::test::write_file(dir / "m.map",
                        "rule dff (CK, Q', D) -> sdff (D, ScanIn, TestEnable, CK, Q), Clock=CK, ScanOut=Q\n"
                        "gate inv inv (Out, In0)\ngate tree_buf tbuf (Out, In0)\n");
  kyp::test::write_file(dir / "c.cmd",
                        "SCN_CHAIN chain0 MD 1 ScanMode \\\n    DATA_IN 1 ScanIn0 DATA_OUT 1 ScanOut0 \\\n"
                        "    CLOCK 1 ScanClock CONTROL 1 TestEnable\n");
  RunResult r = run_in(dir, {kyp::test::bin("kyp_ridovedor"), "-sf", "-map", "m.map", "-cmd", "c.cmd", "-top", m,
                             "-outdir", "out", "-library", kyplib(), "lib.v", "-source", "orig.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string top = m + "_stitched";
  kyp::test::write_file(dir / (top + ".v"), kyp::test::read_file(dir / "out" / "orig.v") +
                                                kyp::test::read_file(dir / "out" / "kyp_repairs.ver"));
  r = run_in(dir, {kyp::test::bin("vlcc"), top + ".v", "-top", top});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_NO_FATAL_FAILURE(generate_and_replay(dir, top));
  EXPECT_NE(kyp::test::read_file(dir / (top + ".scan.err")).find("Number of elements not suitable for scan = 0\n"),
            std::string::npos);
  r = run_in(dir, {"python3", atg_test::oracle("atg_scan_replay_oracle.py"), "--top", top, "--scn", top + ".scn",
                   "--tvc", top + ".tvc", top + ".v"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::cout << "[ " << m << " ] " << r.out;
}

INSTANTIATE_TEST_SUITE_P(Iscas89, AtgScanReplayStitched, testing::Values("s298", "s526", "s1423"),
                         atg_test::circuit_name);

// The full-scan loop of -wesk_internal scans in each D-algorithm test
// itself: the pattern file's SCAN_IN lines must record the values it
// applied, not an earlier scan-in's (which left about a third of s298's
// DETECTED faults undetected in the replay, the unloads mismatched).
class AtgScanReplayOwnScanIn : public atg_test::CircuitsTest {};

TEST_F(AtgScanReplayOwnScanIn, FullScanLoopRecordsTheValuesItScansIn) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", "s298"));
  ASSERT_NO_FATAL_FAILURE(generate_and_replay(dir, "s298", {"-wesk_internal"}));
}

// A target the run proves redundant keeps that verdict in the fault list
// even when the faults the fault simulation had no need to simulate at
// the last vectors are simulated again at the end of run (which once gave
// those found redundant after the last vector their earlier status back).
class AtgScanVerdicts : public atg_test::CircuitsTest, public testing::WithParamInterface<const char*> {};

TEST_P(AtgScanVerdicts, RedundantTargetsStayUndetectable) {
  const std::string m = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", m));
  const RunResult atg = run_in(dir, {kyp::test::bin("kyp_atg"), m, "-sf", "-spt", "null"});
  ASSERT_EQ(atg.status, 0) << atg.out << atg.err;
  const auto statuses = atg_test::fault_statuses(dir / (m + ".out.flt"));
  // "Fault origin: NAME.Z   SA0  (Element number  N)" and, for a target
  // proven redundant, the verdict's line after it; the output pin is 1.
  const std::regex origin(R"(Fault origin: \S+\.Z\s+SA([01])\s+\(Element number\s+(\d+)\))");
  int checked = 0;
  std::istringstream lines(atg.out);
  std::string line, last;
  while (std::getline(lines, line)) {
    std::smatch g;
    if (line.find("No test with the flip-flops scanned: redundant.") != std::string::npos &&
        std::regex_search(last, g, origin)) {
      const auto it = statuses.find({std::stoi(g[2]), 1, std::stoi(g[1])});
      ASSERT_NE(it, statuses.end()) << last;
      EXPECT_EQ(it->second, 3) << last;
      ++checked;
    }
    if (line.rfind("Fault origin:", 0) == 0) last = line;
  }
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Iscas89, AtgScanVerdicts, testing::Values("s1423", "s35932"), atg_test::circuit_name);

// picorv32 (about 14,700 gates, 1,597 flip-flops with asynchronous set and
// reset) in full scan. The whole run takes minutes, most of it in the
// random phase's vectors whatever the number of faults: the fault list is
// cut into six random parts, each generated (its first 1,500 vectors, all
// of the random phase's scan-ins and captures) and replayed on its own.
class AtgScanReplayPicorv32 : public atg_test::CircuitsTest, public testing::WithParamInterface<int> {};

TEST_P(AtgScanReplayPicorv32, EveryDetectedFaultReplays) {
  const fs::path design = circuits.parent_path() / "designs" / "picorv32";
  if (!fs::exists(design / "picorv32_net.v")) GTEST_SKIP() << design << " is not there";
  TempDir dir;
  for (const char* f : {"picorv32_net.v", "kyp_yosys_cells.v"}) fs::copy_file(design / f, dir / f);
  RunResult r = run_in(dir, {kyp::test::bin("vlcc"), "picorv32_net.v", "-v", "kyp_yosys_cells.v", "-kyplib", "null",
                             "-sdf_file", "null"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = run_in(dir, {kyp::test::bin("splitfaults"), "-p", "6", "7", "picorv32.flt", "part"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string part = "part." + std::to_string(GetParam()) + ".flt";
  fs::copy_file(dir / part, dir / "picorv32.flt", fs::copy_options::overwrite_existing);
  ASSERT_NO_FATAL_FAILURE(generate_and_replay(dir, "picorv32", {"-max_vectors", "1500"}));
}

INSTANTIATE_TEST_SUITE_P(Parts, AtgScanReplayPicorv32, testing::Values(0, 1, 2, 3, 4, 5));

}  // namespace
