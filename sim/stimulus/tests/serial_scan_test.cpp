// Scan chains and serial scan-in end to end. A small mux-D scan design (two
// chains, one inverting path) is compiled by vlcc and its scan file read by
// the real reader; the probe sim_vecfile_probe reformats SCAN_IN vectors
// into shift vectors written to out.vec. The oracle: serial_scan_tb.py
// turns out.vec into an Icarus Verilog testbench, and in Icarus the
// flip-flops must hold the SCAN_IN values after each sequence, for the
// sampled, pulsed (rz) and forced (rz_forced) clock styles.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDesign = R"(module mux (y, a, b, s);
  output y; input a, b, s;
  wire ns, t1, t2;
  not n1 (ns, s);
  and a1 (t1, a, ns);
  and a2 (t2, b, s);
  or o1 (y, t1, t2);
endmodule

module sc (so1, so2, q, clk, se, si1, si2, d);
  output so1, so2;
  output [4:0] q;
  input clk, se, si1, si2;
  input [4:0] d;
  wire m0, m1, m2, m3, m4, nq1;
  mux x0 (m0, d[0], si1, se);
  kyp_dff1 f0 (q[0], m0, clk, 1'b1, 1'b1);
  mux x1 (m1, d[1], q[0], se);
  kyp_dff1 f1 (q[1], m1, clk, 1'b1, 1'b1);
  not i1 (nq1, q[1]);
  mux x2 (m2, d[2], nq1, se);
  kyp_dff1 f2 (q[2], m2, clk, 1'b1, 1'b1);
  buf b1 (so1, q[2]);
  mux x3 (m3, d[3], si2, se);
  kyp_dff1 f3 (q[3], m3, clk, 1'b1, 1'b1);
  mux x4 (m4, d[4], q[3], se);
  kyp_dff1 f4 (q[4], m4, clk, 1'b1, 1'b1);
  buf b2 (so2, q[4]);
endmodule
)";

constexpr const char* kScanCells = "SCN f0\nSCN f1\nSCN f2\nSCN f3\nSCN f4\n";
constexpr const char* kFullChains =
    "SCN_CHAIN c1 MD 1 se DATA_IN si1 CLOCK 1 clk DATA_OUT 1 so1\n"
    "SCN_CHAIN c2 MD 1 se DATA_IN si2 CLOCK 1 clk DATA_OUT 1 so2\n"
    "SCN_CHAIN_EL c1 1 f0\nSCN_CHAIN_EL c1 1 f1\nSCN_CHAIN_EL c1 0 f2\nSCN_CHAIN_EL c2 f3\nSCN_CHAIN_EL c2 f4\n";

struct Session {
  kyp::test::TempDir dir;
  Session() {
    kyp::test::write_file(dir / "sc.v", kDesign);
    auto r = run({kyp::test::bin("vlcc"), "sc.v"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    kyp::test::write_file(dir / "in.txt",
                          "net clk\nnet se\nnet si1\nnet si2\nnet d[0]\nnet d[1]\nnet d[2]\nnet d[3]\nnet d[4]\n");
  }
  kyp::test::RunResult run(const std::vector<std::string>& args) {
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    return kyp::test::run(args, opt);
  }
  kyp::test::RunResult probe(const std::string& scn, const std::string& vec, std::vector<std::string> extra = {}) {
    kyp::test::write_file(dir / "sc.scn", scn);
    kyp::test::write_file(dir / "t.vec", vec);
    fs::remove(dir / "out.vec");
    auto self = fs::read_symlink("/proc/self/exe").parent_path();
    std::vector<std::string> args = {(self / "sim_vecfile_probe").string(), "sc", "t.vec", "--in", "in.txt", "--sf",
                                     "--tvc", "out.vec", "--cells"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  }
  // Icarus' flip-flop values (q[0] .. q[4]) after each vector of out.vec.
  std::map<int, std::string> icarus_rows(const std::string& style) {
    auto tb = run({"python3", (kyp::test::source_dir() / "sim/stimulus/tests/serial_scan_tb.py").string(), "out.vec",
                   "sc", "clk", style, "400", "q[0]", "q[1]", "q[2]", "q[3]", "q[4]"});
    EXPECT_EQ(tb.status, 0) << tb.err;
    kyp::test::write_file(dir / "tb.v", tb.out);
    // Icarus reads the design without vlcc's primitive: the testbench
    // brings its own kyp_dff1.
    EXPECT_EQ(run({"iverilog", "-o", "tb", "tb.v", "sc.v"}).status, 0);
    auto sim = run({"vvp", "tb"});
    std::map<int, std::string> rows;
    std::istringstream in(sim.out);
    for (std::string word; in >> word;) {
      if (word != "ROW") continue;
      int n = 0;
      std::string v;
      in >> n >> v;
      rows[n] = v;
    }
    return rows;
  }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

int data_lines(const std::string& text) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.rfind("--", 0) != 0) ++n;
  return n;
}

std::string timeplate_block(const std::string& clock_track) {
  if (clock_track.empty()) return "";
  return "${\ntimeplate tp period 400ns\n clk := input [ " + clock_track + " ];\nend\nuse_timeplate tp\n$}\n";
}

// Each clock style: a 3-cell chain (and a 2-cell one) gives 7, 5 or 3 shift
// vectors per SCAN_IN line (9 and 6 with an MSCD first chain); after each sequence the flip-flops hold the
// SCAN_IN values in Icarus and in the simulator.
TEST(SerialScan, ShiftVectorsLoadTheCellsInIcarus) {
  struct Style {
    const char* name;
    const char* track;
    int rows;
    bool mscd;  // the first chain is MSCD: one more shift for every chain
  };
  const std::vector<Style> styles = {{"sample", "", 7, false},
                                     {"rz", "0ns:D, 20ns:S, 80ns:D", 5, false},
                                     {"rz_forced", "0ns:D, 20ns:U, 80ns:D", 3, false},
                                     {"sample", "", 9, true},
                                     {"rz", "0ns:D, 20ns:S, 80ns:D", 6, true}};
  for (const Style& st : styles) {
    Session s;
    const std::string vec =
        timeplate_block(st.track) + "0000 00000\nSCAN_IN 10110\n0000 00000\nSCAN_IN 01001 10110\n0000 00000\n";
    std::string chains = kFullChains;
    if (st.mscd) chains.replace(chains.find("c1 MD"), 5, "c1 MSCD");
    auto r = s.probe(std::string(kScanCells) + chains, vec, {"--reformat"});
    ASSERT_EQ(r.status, 0) << st.name << r.out << r.err;
    EXPECT_FALSE(has(r.out, "<22304>")) << st.name << r.out;
    EXPECT_FALSE(has(r.out, "<22305>")) << st.name << r.out;
    EXPECT_FALSE(has(r.out, "<22306>")) << st.name << r.out;
    const std::string out = kyp::test::read_file(s.dir / "out.vec");
    ASSERT_EQ(data_lines(out), 3 + 2 * st.rows) << st.name << out;
    auto rows = s.icarus_rows(st.name);
    const int end1 = 1 + st.rows, end2 = 2 + 2 * st.rows;
    EXPECT_EQ(rows[end1], "10110") << st.name << out;
    EXPECT_EQ(rows[end2], "01001") << st.name << out;
    if (std::string(st.name) != "rz_forced") {
      // The last plain vector does not clock: the cells keep the values.
      EXPECT_TRUE(has(r.out, "cells f0=0 f1=1 f2=0 f3=0 f4=1")) << st.name << r.out;
      // The expected scan-out of the second SCAN_IN line is the first's.
      EXPECT_FALSE(has(r.out, "<21849>")) << st.name << r.out;
    }
  }
}

// Shifted in, an X keeps a cell's value: the cell is loaded with its own
// present state.
TEST(SerialScan, UnknownShiftValueKeepsTheCell) {
  Session s;
  auto r = s.probe(std::string(kScanCells) + kFullChains, "0000 00000\nSCAN_IN 10110\nSCAN_IN 0x1x0\n0000 00000\n",
                   {"--reformat"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(has(r.out, "<22305>")) << r.out;
  EXPECT_FALSE(has(r.out, "<22307>")) << r.out;
  EXPECT_TRUE(has(r.out, "cells f0=0 f1=0 f2=1 f3=1 f4=0")) << r.out;
}

// Without reformatting the cells are loaded in parallel. A SCAN_IN line's
// expected values are compared with the cells before it loads them, from
// vector 2 on; S and X are never compared; X keeps a cell's value.
TEST(SerialScan, ParallelScanInAndScanOutCompare) {
  Session s;
  // The first vector: no comparison.
  auto first = s.probe(std::string(kScanCells) + kFullChains, "SCAN_IN 10110 11111\n0000 00000\n");
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_FALSE(has(first.out, "<21849>")) << first.out;
  auto r = s.probe(std::string(kScanCells) + kFullChains,
                   "0000 00000\nSCAN_IN 10110\n0000 00000\nSCAN_IN 01001 1S1X0\nSCAN_IN xx1x0 00000\n0000 00000\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "Expected scan out state A0 does not match actual state at element\nf1 at vector 5. "
                         "Current state is A1."))
      << r.out;
  EXPECT_TRUE(has(r.out, "f4 at vector 5.")) << r.out;
  EXPECT_EQ(count(r.out, "<21849>"), 2) << r.out;
  EXPECT_TRUE(has(r.out, "cells f0=0 f1=1 f2=1 f3=0 f4=0")) << r.out;
}

// The chain search and the validation on the same design, with parts of
// the scan file left out or wrong: the messages, whether a search runs,
// and the chains the set-up ends with (in scan-file syntax).
TEST(ScanChainSearch, PartsLeftOutOrWrong) {
  const std::string found =
      "SCN_CHAIN c1  MD  1 se  DATA_IN si1  CLOCK 1 clk\n--\nSCN_CHAIN_EL c1  1 f0\nSCN_CHAIN_EL c1  1 f1\n"
      "SCN_CHAIN_EL c1  0 f2\n--\n--\nSCN_CHAIN c2  MD  1 se  DATA_IN si2  CLOCK 1 clk\n--\nSCN_CHAIN_EL c2  1 f3\n"
      "SCN_CHAIN_EL c2  1 f4\n";
  struct Case {
    const char* name;
    std::string chains;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    std::string listing;  // expected in the listing after the set-up
  };
  const std::vector<Case> cases = {
      {"complete", kFullChains, {}, {"<22303>", "<223"}, "DATA_OUT 1 so1"},
      {"only scan mode", "SCN_CHAIN c1 MD 1 se\nSCN_CHAIN c2 MD 1 se\n",
       {"<22320> WARNING: User-specified actual scan cell count 0 does not match\nvirtual scan cell count 5.",
        "<22323> WARNING: Scan chain 'c1' scan clock net not specified.", "Iteration 1.",
        "Writing actual scan chains found to file sc.rsc."},
       {"Iteration 2."}, found},
      // A given clock that reaches no cell: iterations 3 and 4 search anew.
      {"wrong clock", "SCN_CHAIN c1 MD 1 se DATA_IN si1 CLOCK 1 d[4]\nSCN_CHAIN c2 MD 1 se DATA_IN si2 CLOCK 1 d[4]\n",
       {"Iteration 3."}, {"Iteration 4."}, found},
      // Chains sharing DATA_IN are invalid; the search gives c2 its own.
      {"shared data in", "SCN_CHAIN c1 MD 1 se DATA_IN si1 CLOCK 1 clk\nSCN_CHAIN c2 MD 1 se DATA_IN si1 CLOCK 1 clk\n"
                         "SCN_CHAIN_EL c1 1 f0\nSCN_CHAIN_EL c1 1 f1\nSCN_CHAIN_EL c1 0 f2\nSCN_CHAIN_EL c2 f3\n"
                         "SCN_CHAIN_EL c2 f4\n",
       {"Scan chain 'c2' element f3.\nUnique path not found from scan data net si1\nusing control from scan mode net se.",
        "Iteration 3."},
       {}, "SCN_CHAIN c2  MD  1 se  DATA_IN si2  CLOCK 1 clk"},
      // DATA_OUT problems are warnings only; an inverted path flips the
      // chain's DATA_OUT value.
      {"data out", std::string("SCN_CHAIN c1 MD 1 se DATA_IN si1 CLOCK 1 clk DATA_OUT 0 so1\n") +
                       "SCN_CHAIN c2 MD 1 se DATA_IN si2 CLOCK 1 clk DATA_OUT 1 so1\n" +
                       "SCN_CHAIN_EL c1 1 f0\nSCN_CHAIN_EL c1 1 f1\nSCN_CHAIN_EL c1 0 f2\nSCN_CHAIN_EL c2 f3\n"
                       "SCN_CHAIN_EL c2 f4\n",
       {"<22345> WARNING: Scan chain 'c1' element f2.\nInverted path found to scan data out net so1.",
        "<22335> WARNING: Scan chain 'c2' element f4.\nUnique path not found to scan data out net so1.",
        "<22319> WARNING: Scan chains 'c1' and 'c2' share scan data out net so1."},
       {"<22303>"}, "DATA_OUT 1 so1"},
      {"not a primary input", "SCN_CHAIN c1 MD 1 q[0] DATA_IN si1 CLOCK 1 clk\nSCN_CHAIN c2 MD 1 se DATA_IN si2 CLOCK 1 clk\n",
       {"<22326> WARNING: Scan chain 'c1' scan control net q[0] is not a primary input."}, {}, ""},
  };
  for (const Case& c : cases) {
    Session s;
    auto r = s.probe(std::string(kScanCells) + c.chains, "0000 00000\nSCAN_IN 10110\n0000 00000\n",
                     {"--reformat", "--chains"});
    ASSERT_EQ(r.status, 0) << c.name << r.out << r.err;
    for (const auto& p : c.present) EXPECT_TRUE(has(r.out, p)) << c.name << "\n" << p << "\n" << r.out;
    for (const auto& p : c.absent) EXPECT_FALSE(has(r.out, p)) << c.name << "\n" << p << "\n" << r.out;
    if (!c.listing.empty()) {
      EXPECT_TRUE(has(r.out, c.listing)) << c.name << "\n" << r.out;
      EXPECT_TRUE(has(r.out, "cells f0=1 f1=0 f2=1 f3=1 f4=0")) << c.name << "\n" << r.out;
    }
  }
}

// The report file of a search reads back as a scan file whose chains are
// valid as they stand.
TEST(ScanChainSearch, ReportReadsBackAsAScanFile) {
  Session s;
  auto r = s.probe(std::string(kScanCells) + "SCN_CHAIN c1 MD 1 se\nSCN_CHAIN c2 MD 1 se\n", "0000 00000\n",
                   {"--reformat"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string rsc = kyp::test::read_file(s.dir / "sc.rsc");
  EXPECT_EQ(rsc.rfind("--\n-- ", 0), 0u) << rsc;
  EXPECT_TRUE(has(rsc, "\n--\n-- Scan Chains Found\n--\n--\nSCN_CHAIN c1  MD  1 se  DATA_IN si1  CLOCK 1 clk\n")) << rsc;
  auto again = s.probe(std::string(kScanCells) + rsc, "0000 00000\nSCAN_IN 01101\n0000 00000\n", {"--reformat"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_FALSE(has(again.out, "<22303>")) << again.out;
  EXPECT_FALSE(has(again.out, "<22304>")) << again.out;
  EXPECT_TRUE(has(again.out, "cells f0=0 f1=1 f2=1 f3=0 f4=1")) << again.out;
}

// The set-up's failures and the debug levels: no scan cells (22302); at
// debug level 5 nothing is validated, so chains without cells leave
// nothing to shift (22304, where the unchecked fill would write past its
// buffer); a clock whose track is neither in_sample, rz, r1 nor a forced
// variant fails the set-up below level 4 and only warns from level 4 on.
TEST(ScanChainSearch, SetUpFailuresAndDebugLevels) {
  struct Case {
    const char* name;
    std::string scn;
    std::string vec;
    std::vector<std::string> extra;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::string clk_track =
      "${\ntimeplate tp period 400ns\n clk := input [ 0ns:D, 50ns:S ];\nend\nuse_timeplate tp\nreformat_scan_in on\n$}\n";
  const std::vector<Case> cases = {
      {"no cells", "SCN_CHAIN c1 MD 1 se\n", "0000 00000\n", {"--reformat"},
       {"<22302> WARNING: No virtual scan cells have been defined.", "<22304> WARNING: Setup of scan reformatting failed"},
       {}},
      {"debug 5 without cells", std::string(kScanCells) + "SCN_CHAIN c1 MD 1 se\n", "0000 00000\nSCAN_IN 10110\n",
       {"--reformat", "--debug", "5"}, {"<22304>"}, {"<22303>", "<22320>"}},
      {"clk track", std::string(kScanCells) + kFullChains, clk_track + "0000 00000\n", {},
       {"<22336> WARNING: Scan chain 'c1' clock clk usage may not match the timeplate tp.", "<22304>",
        "Reformat incoming SCAN_IN vector data flag is off."},
       {}},
      {"clk track debug 4", std::string(kScanCells) + kFullChains, clk_track + "0000 00000\n", {"--debug", "4"},
       {"<22336>", "Reformat incoming SCAN_IN vector data flag is on.",
        "<22342> WARNING: Changing the reformat_scan_in option after\nsimulation has started"},
       {"<22304>"}},
  };
  for (const Case& c : cases) {
    Session s;
    auto r = s.probe(c.scn, c.vec, c.extra);
    ASSERT_EQ(r.status, 0) << c.name << r.out << r.err;
    for (const auto& p : c.present) EXPECT_TRUE(has(r.out, p)) << c.name << "\n" << p << "\n" << r.out;
    for (const auto& p : c.absent) EXPECT_FALSE(has(r.out, p)) << c.name << "\n" << p << "\n" << r.out;
  }
}

// Event vectors with scan data: the scan-in symbol loads the cells in
// parallel, the scan-out symbol compares them ("*" never); the symbol
// counts must match the scan cells.
TEST(BvcScanData, ScanInAndScanOutSymbols) {
  const std::string head =
      " *** BVC Vector Format ***\n *** Symbol List *** \n1 clk\n2 se\n3 si1\n4 si2\n5 d[4]\n6 d[3]\n7 d[2]\n8 d[1]\n"
      "9 d[0]\n10 KYP_SCAN_IN_f0\n11 KYP_SCAN_IN_f1\n12 KYP_SCAN_IN_f2\n13 KYP_SCAN_IN_f3\n14 KYP_SCAN_IN_f4\n"
      "20 KYP_SCAN_OUT_f0\n21 KYP_SCAN_OUT_f1\n22 KYP_SCAN_OUT_f2\n23 KYP_SCAN_OUT_f3\n24 KYP_SCAN_OUT_f4\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"load and compare",
       head + " *** Event List *** \nF 1 0 0\nF 10 10 10110\nB 20 10 1011*\nB 20 0 00111\nF 10 10 x1001\n",
       {"Expected scan out state A0 does not match actual state at element\nf0 at vector 1.", "f4 at vector 1.",
        "cells f0=1 f1=1 f2=0 f3=0 f4=1"},
       {"f1 at vector 1.", "f2 at vector 1.", "f3 at vector 1."}},
      {"partial", head + " *** Event List *** \nE 10 0 1 0 10\n",
       {"<22921> ERROR: Bvc file partial scan_in/scan_out not allowed at line 23."}, {}},
      {"count", head + "15 KYP_SCAN_IN_x\n *** Event List *** \nF 10 0 101101\n",
       {"<22907> ERROR: Scan in data found in t.bvc does not match the number of scan cells defined", "end stop 6"},
       {}},
  };
  for (const Case& c : cases) {
    Session s;
    kyp::test::write_file(s.dir / "t.bvc", c.text);
    kyp::test::write_file(s.dir / "sc.scn", std::string(kScanCells) + kFullChains);
    auto self = fs::read_symlink("/proc/self/exe").parent_path();
    auto r = s.run({(self / "sim_vecfile_probe").string(), "sc", "t.bvc", "--sf", "--cells", "--compare", "on"});
    ASSERT_EQ(r.status, 0) << c.name << r.out << r.err;
    for (const auto& p : c.present) EXPECT_TRUE(has(r.out, p)) << c.name << "\n" << p << "\n" << r.out;
    for (const auto& p : c.absent) EXPECT_FALSE(has(r.out, p)) << c.name << "\n" << p << "\n" << r.out;
  }
}

}  // namespace
