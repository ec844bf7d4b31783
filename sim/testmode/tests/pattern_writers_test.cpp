// The QVTL and WGL writers end to end: vlcc compiles a netlist, kyp_lsim
// runs vectors through a timeplate with an in_sample input, a
// return-to-zero clock and out_strobe outputs and writes the file;
// qvtl_oracle.py and wgl_oracle.py read it with their own parsers and check
// every vector's letters against the applied inputs and Icarus's outputs.
// Then the QVTL header's edge cases on a small netlist (timeset numbering
// past the limit, a rounded period, masked outputs, supply ports as
// constants, X inputs, zero vectors) and WGL under virtual scan (scan
// declarations, the scan statement at a direct load, the merge of the scan
// states, names in UTF-8).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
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

std::string oracle(const std::string& writer) {
  return (kyp::test::source_dir() / ("sim/testmode/tests/" + writer + "_oracle.py")).string();
}
std::string chain_oracle() { return (kyp::test::source_dir() / "programs/kyp_vozo/tests/chain_oracle.py").string(); }
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Circuit {
  const char* set;
  const char* name;
  const char* writer;  // qvtl or wgl
};
class PatternChain : public testing::TestWithParam<Circuit> {};

TEST_P(PatternChain, LettersAreAppliedInputsAndIcarusOutputs) {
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
  const bool sequential = std::string(c.set) == "iscas89";
  std::vector<std::string> compile = kernel_test::write_top(dir.path(), original, model, sequential);
  compile.insert(compile.begin(), kyp::test::bin("vlcc"));
  auto r = run_in(dir.path(), compile);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = run_in(dir.path(), {"python3", chain_oracle(), "gen", "icarus.v", model, "200", "77", "in.vec"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The first input sampled at 5ns (in_sample), the clock CK a pulse from
  // 40 to 60ns (rz), the outputs strobed by the default output track.
  const std::string first_input = kernel_test::timeplate_pin(original, sequential);
  std::string tp = "timeplate tp period 100ns\n  " + first_input + " := input [ 0ns:S ];\n";
  if (sequential) tp = "timeplate tp period 100ns\n  CK := input [ 0ns:D, 40ns:S, 60ns:D ];\n";
  const std::string writer = c.writer;
  const std::string file = model + "." + writer;
  kyp::test::write_file(dir / "tp.init", tp + "end\n" + writer + " " + file + "\n");
  r = run_in(dir.path(), {kyp::test::bin("kyp_lsim"), model, "-vector_file", "in.vec", "-init_file", "tp.init"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = run_in(dir.path(), {"python3", oracle(writer), file, model, "in.vec", dir.path().string(), "100", "icarus.v"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "200 vectors")) << r.out;
  if (writer == "qvtl") {
    EXPECT_TRUE(has(r.out, "cycle 100")) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas, PatternChain,
                         testing::Values(Circuit{"iscas85", "c432", "qvtl"}, Circuit{"iscas89", "s298", "qvtl"},
                                         Circuit{"iscas85", "c432", "wgl"}, Circuit{"iscas89", "s298", "wgl"}),
                         [](const testing::TestParamInfo<Circuit>& info) {
                           return std::string(info.param.name) + "_" + info.param.writer;
                         });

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

// A QVTL file whose writes fail (a link to /dev/full) fails the run at its
// end (21014, status 18); it used to end with 0.
TEST(QvtlHeader, AFileCutShortFailsTheRun) {
  Session s;
  fs::create_symlink("/dev/full", s.dir / "sm.qvtl");
  auto r = s.run("", "00000000\n");
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "<21014> WARNING: Cannot write output file sm.qvtl; the file is removed.")) << r.out;
}

TEST(QvtlHeader, ZeroVectorsStillClose) {
  Session s;
  auto r = s.run("", "");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string q = s.qvtl();
  EXPECT_TRUE(has(q, "ENABLE   TS1;\n\nCONST\n  vdd=1;\n\n\nENDTEST;\n\nENDFUNC;\n\nEND;\n")) << q;
}

// One real three-cell chain of multiplexed flip-flops (the third cell out
// of phase) and a two-cell chain; an output port named in UTF-8.
constexpr const char* kScanDesign = R"(module mux (y, a, b, s);
  output y; input a, b, s;
  wire ns, t1, t2;
  not n1 (ns, s);
  and a1 (t1, a, ns);
  and a2 (t2, b, s);
  or o1 (y, t1, t2);
endmodule

module sc (\ü , so1, so2, q, clk, se, si1, si2, d);
  output \ü , so1, so2;
  output [4:0] q;
  input clk, se, si1, si2;
  input [4:0] d;
  wire m0, m1, m2, m3, m4, nq1;
  buf bu (\ü , clk);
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

constexpr const char* kScanFile =
    "SCN f0\nSCN f1\nSCN f2\nSCN f3\nSCN f4\n"
    "SCN_CHAIN c1 MD 1 se DATA_IN si1 CLOCK 1 clk DATA_OUT 1 so1\n"
    "SCN_CHAIN c2 MD 1 se DATA_IN si2 CLOCK 1 clk DATA_OUT 1 so2\n"
    "SCN_CHAIN_EL c1 1 f0\nSCN_CHAIN_EL c1 1 f1\nSCN_CHAIN_EL c1 0 f2\nSCN_CHAIN_EL c2 f3\nSCN_CHAIN_EL c2 f4\n";

struct ScanSession {
  kyp::test::TempDir dir;
  explicit ScanSession(const std::string& scn, const std::string& init = "wgl sc.wgl\n") {
    kyp::test::write_file(dir / "sc.v", kScanDesign);
    kyp::test::write_file(dir / "sc.scn", scn);
    auto r = run_in(dir.path(), {kyp::test::bin("vlcc"), "sc.v"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    kyp::test::write_file(dir / "w.init", init);
  }
  RunResult run(const std::string& vectors) {
    kyp::test::write_file(dir / "sc.vec", vectors);
    return run_in(dir.path(), {kyp::test::bin("kyp_lsim"), "sc", "-sf", "-vector_file", "sc.vec", "-init_file", "w.init"});
  }
};

// The statements after the pattern list, one per line.
std::vector<std::string> statements(const std::string& wgl) {
  std::vector<std::string> out;
  std::istringstream in(wgl.substr(wgl.find(" )\n\n") + 4));
  for (std::string line; std::getline(in, line);)
    if (line.find(":=[") != std::string::npos) out.push_back(line);
  return out;
}

TEST(WglScan, ScanStatementAtTheDirectLoadAndMergedStates) {
  ScanSession s(kScanFile);
  auto r = s.run("000000000\n100001111\n000000000\n000011111\nSCAN_IN 10110 11111\n000000000\n000000000\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string wgl = kyp::test::read_file(s.dir / "sc.wgl");
  // The declarations, with the definition lines in place of the include.
  EXPECT_TRUE(has(wgl, "\nscancell\n  \"f0\" ;\n  \"f1\" ;\n  \"f2\" ;\n  \"f3\" ;\n  \"f4\" ;\nend\n")) << wgl;
  EXPECT_TRUE(has(wgl, "\n  c1 [\n    \"si1\" ,\n    \"f0\" ,\n    \"f1\" ,\n    ! , \"f2\" ,\n    \"so1\" ];\n")) << wgl;
  EXPECT_TRUE(has(wgl, "\nscanstate\n   input_c1_v5 := c1(101);\n   input_c2_v5 := c2(10);\n"
                       "  output_c1_v5 := c1(111);\n  output_c2_v5 := c2(11);\nend\n"))
      << wgl;
  EXPECT_FALSE(has(wgl, "include")) << wgl;
  EXPECT_FALSE(fs::exists(s.dir / "sc.scan.wgl"));
  EXPECT_TRUE(has(wgl, "  \"\xC3\xBC\" : output;\n")) << wgl;
  for (const auto& e : fs::directory_iterator(s.dir.path()))
    EXPECT_EQ(e.path().filename().string().find("wgl_merge"), std::string::npos) << e.path();
  // Vectors 1 to 3, the states of vector 4 as the scan statement, nothing
  // for vector 5, then vectors 6 and 7 (all 18 pins but no supply).
  const auto st = statements(wgl);
  ASSERT_EQ(st.size(), 6u) << wgl;
  EXPECT_EQ(st[3], "  scan(+,KYP_DEFAULT_TIMEPLATE):=[ 0 0 0 0 0 0 0 0 0 0 0 0 1 1 1 1 1], input[c1:input_c1_v5], "
                   "input[c2:input_c2_v5], output[c1:output_c1_v5], output[c2:output_c2_v5];");
  EXPECT_EQ(st[1], "vector(+,KYP_DEFAULT_TIMEPLATE):=[ 1 0 0 0 0 0 0 0 1 0 0 0 0 1 1 1 1];");
  // After the load the cells hold 10110 (q[4..0] = 0 1 1 0 1 read as f4..f0).
  EXPECT_EQ(st[4], "vector(+,KYP_DEFAULT_TIMEPLATE):=[ 0 1 0 0 1 1 0 1 0 0 0 0 0 0 0 0 0];");
  EXPECT_TRUE(wgl.size() > 5 && wgl.substr(wgl.size() - 10) == "\nend\n\nend\n") << wgl;
}

TEST(WglScan, SetupErrorsSwitchTheOutputOff) {
  // Virtual scan cells without chains: 22702 and 22701, no file written.
  ScanSession s("SCN f0\nSCN f1\nSCN f2\nSCN f3\nSCN f4\n");
  auto r = s.run("000000000\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "<22702> ERROR: Actual scan chains have not been defined in the sc.scn file.")) << r.out;
  EXPECT_TRUE(has(r.out, "<22701> ERROR: Setup of WGL output failed, and is disabled.")) << r.out;
  EXPECT_FALSE(fs::exists(s.dir / "sc.scan.wgl"));
}

// A device in place of the WGL file (a link to it): /dev/zero takes the
// writes but is not read back for the merge, which used to read it without
// end, so the definitions stay in their own file (22709); /dev/full fails
// the run (21014, status 18). Definitions cut short (their file a link to
// /dev/full) fail it too and are not merged; that run ended with 0.
TEST(WglScan, ADeviceInPlaceOfTheWglFile) {
  const struct {
    const char* file;
    const char* device;
    int status;
    const char* message;
  } cases[] = {
      {"sc.wgl", "/dev/zero", 0, "<22709> WARNING: Could not merge ZOLT WGL scanstate definition file"},
      {"sc.wgl", "/dev/full", 18, "<21014> WARNING: Cannot write output file sc.wgl; the file is removed."},
      {"sc.scan.wgl", "/dev/full", 18, "<21014> WARNING: Cannot write output file sc.scan.wgl; the file is removed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.device);
    ScanSession s(kScanFile);
    fs::create_symlink(c.device, s.dir / c.file);
    kyp::test::write_file(s.dir / "sc.vec", "000000000\nSCAN_IN 10110 11111\n000000000\n");
    // Bounded: a read of the device back would not end.
    auto r = run_in(s.dir.path(), {"timeout", "30", kyp::test::bin("kyp_lsim"), "sc", "-sf", "-vector_file", "sc.vec",
                                   "-init_file", "w.init"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(has(r.out, c.message)) << r.out;
    EXPECT_TRUE(fs::is_symlink(s.dir / c.file));
  }
}

bool have(const char* tool) { return kyp::test::run({"sh", "-c", std::string("command -v ") + tool}).status == 0; }
std::string replay_oracle() { return (kyp::test::source_dir() / "sim/testmode/tests/wgl_replay_oracle.py").string(); }

// Scan loads at consecutive vectors: Icarus replays the WGL file (each row
// a tester cycle, each scan statement a cycle, an unload and a load) and
// every expected value in it, rows and unload states, is the circuit's.
// The row of a scan statement that follows another load holds the outputs
// strobed after that load.
TEST(WglScan, ConsecutiveLoadsReplayInIcarus) {
  for (const char* tool : {"iverilog", "vvp", "python3"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
  ScanSession s(kScanFile);
  auto r = s.run("000011111\n100011111\nSCAN_IN 10110 11111\nSCAN_IN 01101 10110\n000000000\n100000000\n"
                 "SCAN_IN 11111 00000\nSCAN_IN 00000 11111\nSCAN_IN 10101 00000\n000001010\n100001010\n"
                 "SCAN_IN 00000 XXXXX\n000000000\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(has(r.out, "WARNING") || has(r.out, "ERROR")) << r.out;
  r = run_in(s.dir.path(), {"python3", replay_oracle(), "sc.wgl", "sc", (s.dir / "replay").string(), "--clock", "clk",
                            "sc.v"});
  EXPECT_EQ(r.status, 0) << r.out << r.err << kyp::test::read_file(s.dir / "sc.wgl");
  EXPECT_TRUE(has(r.out, "10 statements, 6 scan loads, ")) << r.out;
}

// The demo's scan flow on s1423 (scripts/dft_flow.sh): its grade.wgl,
// with 106 scan loads of which several follow one another, replays in
// Icarus with every expected value the circuit's.
TEST(WglScan, DemoFlowPatternReplaysInIcarus) {
  for (const char* tool : {"bash", "iverilog", "vvp", "python3", "tclsh8.6"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
  kyp::test::TempDir dir;
  const fs::path flow = dir / "flow";
  kyp::test::RunOptions opt;
  // The flow's last step runs tclsh with the suite's Tcl extension.
  opt.env = kyp::test::sanitizer_preload_env();
  auto r = kyp::test::run({"bash", (kyp::test::source_dir() / "scripts/dft_flow.sh").string(),
                           kyp::test::kyp_root().string(), flow.string()},
                          opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = run_in(flow, {"python3", replay_oracle(), "grade.wgl", "s1423_stitched", (dir / "replay").string(), "--clock",
                    "CK", "stitched/s1423.v", "stitched/kyp_repairs.ver", "scan_cells.v"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "204 statements, 106 scan loads, ")) << r.out;
  EXPECT_TRUE(has(r.out, " 0 differ")) << r.out;
}

// 3,000 pins: whole vectors in both files (no fixed line or state buffer),
// QVTL lines of 70 letters and ":" after every 70th ASSIGN name.
TEST(PatternWriters, ThreeThousandPinsWriteWholeVectors) {
  kyp::test::TempDir dir;
  constexpr int kPairs = 1500;
  std::string v = "module big (";
  for (int k = 0; k < kPairs; ++k) v += "i" + std::to_string(k) + ", ";
  for (int k = 0; k < kPairs; ++k) v += "o" + std::to_string(k) + (k + 1 < kPairs ? ", " : ");\n");
  for (int k = 0; k < kPairs; ++k)
    v += "  input i" + std::to_string(k) + ";\n  output o" + std::to_string(k) + ";\n  buf b" + std::to_string(k) +
         " (o" + std::to_string(k) + ", i" + std::to_string(k) + ");\n";
  v += "endmodule\n";
  kyp::test::write_file(dir / "big.v", v);
  auto r = run_in(dir.path(), {kyp::test::bin("vlcc"), "big.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string in1, in2;
  for (int k = 0; k < kPairs; ++k) {
    in1 += k % 3 == 0 ? '1' : '0';
    in2 += k % 2 == 0 ? '1' : '0';
  }
  kyp::test::write_file(dir / "big.vec", in1 + "\n" + in2 + "\n");
  kyp::test::write_file(dir / "w.init", "wgl big.wgl\nqvtl big.qvtl\n");
  r = run_in(dir.path(), {kyp::test::bin("kyp_lsim"), "big", "-vector_file", "big.vec", "-init_file", "w.init"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string wgl = kyp::test::read_file(dir / "big.wgl");
  const auto st = statements(wgl);
  ASSERT_EQ(st.size(), 2u);
  std::string tokens;
  for (size_t p = st[1].find(":=[") + 3; st[1][p] != ']'; p += 2) {
    ASSERT_EQ(st[1][p], ' ');
    tokens += st[1][p + 1];
  }
  EXPECT_EQ(tokens, in2 + in2);  // inputs, then the buffered outputs
  const std::string q = kyp::test::read_file(dir / "big.qvtl");
  const size_t body = q.find("ENABLE   TS1;\n\n") + 15;
  const size_t end = q.find(";\n", body);
  std::istringstream lines(q.substr(body, end - body));
  std::string first, line;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 70u);
    first += line;
    ++count;
  }
  EXPECT_EQ(count, 43);  // 42 lines of 70 and one of 60
  std::string want;
  for (char c : in1) want += c;
  for (char c : in1) want += c == '1' ? 'H' : 'L';
  EXPECT_EQ(first, want);
  size_t colons = 0;
  for (size_t p = q.find(":\n"); p != std::string::npos; p = q.find(":\n", p + 1)) ++colons;
  EXPECT_EQ(colons, 42u);
}

// A supply port first and a bidirectional port: the supply port is declared
// but has neither a pattern column (the list starts without a separator)
// nor a token; the bidirectional port writes two letters, "-" and the
// strobed letter while the tester floats it, the driven letter and "-"
// while the tester drives it. Three vectors give three statements.
TEST(WglSignals, LeadingSupplyPortAndBidirectionalTokens) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "bd.v",
                        "module bd (vdd, io, en, a, y);\n  output vdd;\n  supply1 vdd;\n  inout io;\n"
                        "  input en, a;\n  output y;\n  bufif1 b1 (io, a, en);\n  buf b2 (y, io);\nendmodule\n");
  auto r = run_in(dir.path(), {kyp::test::bin("vlcc"), "bd.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  kyp::test::write_file(dir / "w.init", "wgl bd.wgl\n");
  // io floated with the buffer driving 1, then 0; then io driven to 0 with
  // the buffer off.
  kyp::test::write_file(dir / "in.vec", "Z 11\nZ 10\n0 00\n");
  r = run_in(dir.path(), {kyp::test::bin("kyp_lsim"), "bd", "-vector_file", "in.vec", "-init_file", "w.init"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string wgl = kyp::test::read_file(dir / "bd.wgl");
  EXPECT_TRUE(has(wgl, "signal\n  \"vdd\" : output;\n  \"io\" : bidir;\n  \"en\" : input;\n")) << wgl;
  EXPECT_TRUE(has(wgl, "pattern ALL_PATTERN (\n  \"io\" ,\n  \"en\" ,\n  \"a\" ,\n  \"y\" )\n")) << wgl;
  const auto st = statements(wgl);
  ASSERT_EQ(st.size(), 3u) << wgl;
  EXPECT_EQ(st[0], "vector(+,KYP_DEFAULT_TIMEPLATE):=[ -1 1 1 1];");
  EXPECT_EQ(st[1], "vector(+,KYP_DEFAULT_TIMEPLATE):=[ -0 1 0 0];");
  EXPECT_EQ(st[2], "vector(+,KYP_DEFAULT_TIMEPLATE):=[ 0- 0 0 0];");
}

// QVTL cannot express a direct scan load: the program is closed before the
// vector of the load (22600) and nothing follows.
TEST(QvtlScan, DirectScanLoadClosesTheProgram) {
  ScanSession s(kScanFile, "qvtl sc.qvtl\n");
  auto r = s.run("000000000\n100001111\n000000000\n000011111\nSCAN_IN 10110 11111\n000000000\n000000000\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "<22600> ERROR: Virtual scan_in cannot be written to the QVTL output file.\nThe QVTL output "
                         "file is disabled at vector 5.  The 'reformat_scan_in' command\ncan be used in lsim and vozo "
                         "to reformat the virtual scan."))
      << r.out;
  const std::string q = kyp::test::read_file(s.dir / "sc.qvtl");
  const size_t body = q.find("ENABLE   TS1;\n\n") + 15;
  ASSERT_NE(body, std::string::npos + 15);
  int lines = 0;
  for (size_t p = q.find(";\n", body); p != std::string::npos && p < q.find("\nENDTEST;"); p = q.find(";\n", p + 1))
    ++lines;
  EXPECT_EQ(lines, 4) << q;
  const std::string tail = ";\n\nENDTEST;\n\nENDFUNC;\n\nEND;\n";
  EXPECT_TRUE(q.size() > tail.size() && q.compare(q.size() - tail.size(), tail.size(), tail) == 0) << q;
}

}  // namespace
