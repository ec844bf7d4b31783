// The scan flow of the demo (scripts/dft_flow.sh) on the shipped s1423,
// each output checked against an oracle outside the program that wrote it:
// the stitched netlist against the original with Icarus Verilog and a
// Yosys/ABC proof (functional mode, chain shift; scan_flow_oracle.py), every fault kyp_atg claims
// DETECTED detected again when kyp_vozo grades its vectors (from kyp_atg's
// list with the detections taken back: the coverages agree), the per-block
// browser's counts against the statuses of the graded list, the WGL chain
// against the stitcher's chain. Then the exit statuses of runs that fail,
// unwritable folders run as an unprivileged user (permissions do not stop
// root).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;

namespace {

bool have(const char* tool) { return kyp::test::run({"sh", "-c", std::string("command -v ") + tool}).status == 0; }

using fault_key = std::tuple<int, int, int>;

// Element, pin, value -> status of a fault list (a "--$" banner line, then
// "format checksum count", then one fault a line).
std::map<fault_key, int> statuses(const fs::path& flt) {
  std::map<fault_key, int> out;
  std::istringstream in(kyp::test::read_file(flt));
  std::string line;
  std::getline(in, line);
  if (line.rfind("--", 0) == 0) std::getline(in, line);
  for (int e, p, v, s; in >> e >> p >> v >> s;) out[{e, p, v}] = s;
  return out;
}

std::vector<std::string> lines_matching(const std::string& text, const std::regex& re) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, re)) out.push_back(m[1]);
  return out;
}

TEST(ScanFlow, DemoStepsCheckedAgainstIcarusTheReplayAndTheFaultList) {
  for (const char* tool : {"bash", "iverilog", "vvp", "python3", "yosys", "yosys-abc", "tclsh8.6"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
  TempDir dir;
  const fs::path flow = dir / "flow";
  RunOptions opt;
  // tclsh loads the Tcl extension, instrumented in the sanitizer build.
  opt.env = kyp::test::sanitizer_preload_env();
  const RunResult r = kyp::test::run({"bash", (kyp::test::source_dir() / "scripts/dft_flow.sh").string(),
                                      kyp::test::kyp_root().string(), flow.string()},
                                     opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("chain0 length: 74 flip-flops"), std::string::npos) << r.out;

  // The stitched netlist: equal to the original in functional mode, and
  // its chain shifts a pattern from ScanIn0 to ScanOut0.
  const RunResult oracle =
      kyp::test::run({"python3", (kyp::test::source_dir() / "programs/kyp_vozo/tests/data/scan_flow_oracle.py").string(),
                      (kyp::test::source_dir() / "examples/s1423.v").string(), flow.string()});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  EXPECT_NE(oracle.out.find("ok functional 300 clocks and proven, chain of 74 cells shifts"), std::string::npos)
      << oracle.out;

  // Every fault kyp_atg claims DETECTED is detected in the grading of its
  // vectors by kyp_vozo with the same scan cells.
  const auto atg = statuses(flow / "s1423_stitched.out.flt");
  const auto grade = statuses(flow / "grade.out.flt");
  ASSERT_EQ(atg.size(), grade.size());
  int detected = 0;
  for (const auto& [key, status] : atg) {
    if (status != 1) continue;
    ++detected;
    const auto it = grade.find(key);
    EXPECT_TRUE(it != grade.end() && it->second == 1)
        << "fault " << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key)
        << " is DETECTED by kyp_atg, status " << (it == grade.end() ? -1 : it->second) << " in the grading";
  }
  EXPECT_GT(detected, static_cast<int>(atg.size()) * 9 / 10);
  // The grading counts kyp_atg's list: its proven UNDETECTABLE faults stay
  // so, and the two coverage figures the flow prints are one figure.
  for (const auto& [key, status] : atg) {
    if (status == 3) {
      EXPECT_EQ(grade.at(key), 3) << std::get<0>(key) << " " << std::get<1>(key);
    }
  }
  const std::regex coverage("^FAULT COVERAGE = (\\S+) %");
  const auto atg_cov = lines_matching(kyp::test::read_file(flow / "atg.out"), coverage);
  const auto vozo_cov = lines_matching(kyp::test::read_file(flow / "vozo.out"), coverage);
  ASSERT_EQ(atg_cov.size(), 1u);
  EXPECT_EQ(vozo_cov, atg_cov);

  // The browser's top-level counts are those of the graded list.
  std::vector<int> counts(11, 0);
  for (const auto& [key, status] : grade)
    if (status >= 0 && status < 11) ++counts[static_cast<size_t>(status)];
  std::ostringstream want;
  want << "Collaped Total=" << grade.size() << " --> ";
  for (size_t k = 0; k < counts.size(); ++k) want << (k ? "  " : " ") << counts[k];
  const std::string browser = kyp::test::read_file(flow / "varezive.out");
  EXPECT_NE(browser.find(want.str()), std::string::npos) << want.str() << "\n" << browser;
  EXPECT_NE(browser.find("-- Block DFF_73"), std::string::npos) << browser;
  EXPECT_NE(browser.find("Counted: fault list grade.out.flt;"), std::string::npos) << browser;
  // The faults not detected (undetected, undetectable, given up) by name:
  // one line each, named as in the .nnm.
  const std::string names = kyp::test::read_file(flow / "names.out");
  EXPECT_EQ(static_cast<int>(std::count(names.begin(), names.end(), '\n')), counts[0] + counts[3] + counts[4])
      << names;
  EXPECT_GT(counts[3], 0);
  const std::string nnm = kyp::test::read_file(flow / "s1423_stitched.nnm");
  for (const std::string& n : lines_matching(names, std::regex("^(\\S+) \\(")))
    EXPECT_NE(nnm.find(" " + n + "\n"), std::string::npos) << n;

  // A list that is not there: one line naming it, no Tcl stack trace.
  RunOptions in_flow = opt;
  in_flow.cwd = flow;
  in_flow.env["KYP_ROOT"] = kyp::test::kyp_root().string();
  const RunResult missing = kyp::test::run(
      {"tclsh8.6", (kyp::test::source_dir() / "examples/fault_names.tcl").string(), "s1423_stitched", "nosuch.flt"},
      in_flow);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.rfind("fault_names.tcl: cannot read fault list nosuch.flt: ", 0), 0u) << missing.err;
  EXPECT_EQ(missing.err.find("while executing"), std::string::npos) << missing.err;

  // The WGL chain is the stitcher's chain, in its order, between the scan
  // ports; every scan state is as long as the chain.
  const std::string sout = kyp::test::read_file(flow / "stitched/s1423_stitched.sout");
  const auto elements = lines_matching(sout, std::regex("^SCN_CHAIN_EL chain0 1 (\\S+)"));
  ASSERT_EQ(elements.size(), 74u);
  const std::string wgl = kyp::test::read_file(flow / "grade.wgl");
  const size_t chain = wgl.find("\nscanchain\n");
  ASSERT_NE(chain, std::string::npos) << wgl.substr(0, 2000);
  const auto cells = lines_matching(wgl.substr(chain, wgl.find("\nend\n", chain) - chain), std::regex("^\\s*\"([^\"]+)\""));
  ASSERT_EQ(cells.size(), elements.size() + 2);
  EXPECT_EQ(cells.front(), "ScanIn0");
  EXPECT_EQ(cells.back(), "ScanOut0");
  for (size_t k = 0; k < elements.size(); ++k) EXPECT_EQ(cells[k + 1], elements[k] + ".ff") << k;
  const auto states = lines_matching(wgl, std::regex(":= chain0\\(([01X]*)\\);"));
  EXPECT_FALSE(states.empty());
  for (const std::string& s : states) EXPECT_EQ(s.size(), elements.size()) << s;
  // The VCD declares the scan ports beside the circuit's own.
  const std::string vcd = kyp::test::read_file(flow / "grade.vcd");
  for (const char* port : {" TestEnable ", " ScanIn0 ", " ScanOut0 ", " G726 "})
    EXPECT_NE(vcd.find(port), std::string::npos) << port;
}

// A netlist Yosys writes (write_verilog -noattr -noexpr, flip-flops as
// $_DFF_P_) compiles with the shipped examples/yosys_cells.v, and kyp_lsim
// simulates it as Icarus simulates the RTL it came from (chain_oracle.py).
TEST(ScanFlow, YosysNetlistWithTheShippedCellsSimulatesAsItsRtl) {
  for (const char* tool : {"iverilog", "vvp", "python3", "yosys"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
  const kyp::test::Workspace w;
  w.write("y.v",
          "module y (CK, R, E, A, B, Q0, Q1, Q2, Q3, S, Z);\n  input CK, R, E, A, B;\n"
          "  output Q0, Q1, Q2, Q3, S, Z;\n  reg [3:0] c;\n  reg s;\n"
          "  always @(posedge CK) if (R) c <= 4'd0; else if (E) c <= c + 4'd1;\n"
          "  always @(posedge CK) s <= R ? 1'b0 : (A ^ B) | c[3];\n  assign {Q3, Q2, Q1, Q0} = c;\n"
          "  assign S = s;\n  assign Z = (A & ~B) | (c[2] ? A : B);\nendmodule\n");
  RunResult r = w.run({"yosys", "-q", "-p",
                       "read_verilog y.v; synth -top y; dffunmap; abc -g AND,NAND,OR,NOR,XOR,XNOR,ANDNOT,ORNOT,MUX; "
                       "opt_clean; write_verilog -noattr -noexpr ys.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_NE(w.read("ys.v").find("\\$_DFF_P_ "), std::string::npos) << w.read("ys.v");
  r = w.run({kyp::test::bin("vlcc"), "ys.v", "-v", (kyp::test::source_dir() / "examples/yosys_cells.v").string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string oracle = (kyp::test::source_dir() / "programs/kyp_vozo/tests/chain_oracle.py").string();
  r = w.run({"python3", oracle, "gen", "y.v", "y", "300", "7", "in.vec"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  w.write("tp.init", "timeplate tp period 100ns\n  CK := input [ 0ns:D, 40ns:S, 60ns:D ];\nend\n");
  r = w.run({kyp::test::bin("kyp_lsim"), "y", "-vector_file", "in.vec", "-init_file", "tp.init", "-spt", "out.spt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = w.run({"python3", oracle, "check", "y", "in.vec", "out.spt", w.dir.path().string(), "100", "y.v"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("300 vectors, 6 outputs, 0 mismatching lines"), std::string::npos) << r.out;
}

// The exit statuses of runs that fail (each printed its error but once
// ended with status 0), and a run in a folder the user cannot write.
TEST(ScanFlow, FailedRunsDoNotExitZeroAndOutputsStayUnderTheOutputModel) {
  if (!have("setpriv")) GTEST_SKIP() << "setpriv is not installed";
  TempDir dir;
  // A folder of the unprivileged user's own, and one it cannot write.
  fs::permissions(dir.path(), fs::perms::all);
  const fs::path rw = dir / "rw", ro = dir / "ro";
  fs::create_directories(rw);
  fs::create_directories(ro);
  kyp::test::write_file(rw / "fulladd.v", kyp::test::read_file(kyp::test::source_dir() / "examples/fulladd.v"));
  kyp::test::write_file(rw / "fulladd.vec", kyp::test::read_file(kyp::test::source_dir() / "examples/fulladd.vec"));
  kyp::test::write_file(rw / "cells.v", "module dff (CK, Q, D); input CK, D; output Q;\n"
                                        "  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n"
                                        "module sdff (D, SI, TE, CK, Q); input D, SI, TE, CK; output Q;\n"
                                        "  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n"
                                        "module buf1 (Z, A); input A; output Z; buf (Z, A); endmodule\n");
  kyp::test::write_file(rw / "top.v", "module top (CK, A, Z); input CK, A; output Z;\n  dff f (CK, Z, A);\nendmodule\n");
  kyp::test::write_file(rw / "m.map", "rule dff (CK, Q', D) -> sdff (D, ScanIn, TestEnable, CK, Q), Clock=CK, ScanOut=Q\n"
                                      "gate tree_buf buf1 (Out, In0)\n");
  kyp::test::write_file(rw / "c.cmd", "SCN_CHAIN c0 MD 1 ScanMode DATA_IN 1 ScanIn0 DATA_OUT 1 ScanOut0 "
                                      "CLOCK 1 ScanClock CONTROL 1 TestEnable\n");
  kyp::test::write_file(ro / "top.v", kyp::test::read_file(rw / "top.v"));
  kyp::test::write_file(ro / "cells.v", kyp::test::read_file(rw / "cells.v"));
  RunOptions in_ro;
  in_ro.cwd = ro;
  const RunResult top = kyp::test::run({kyp::test::bin("vlcc"), "top.v", "-v", "cells.v"}, in_ro);
  ASSERT_EQ(top.status, 0) << top.out << top.err;
  for (const fs::path& p : {rw, ro}) fs::permissions(p, fs::perms::all);
  for (const auto& e : fs::directory_iterator(ro)) fs::permissions(e.path(), fs::perms::all);
  for (const auto& e : fs::directory_iterator(rw)) fs::permissions(e.path(), fs::perms::all);
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec);
  const std::vector<std::string> nobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  RunOptions opt;
  opt.cwd = rw;
  opt.env["HOME"] = rw.string();
  std::vector<std::string> vlcc = nobody;
  vlcc.insert(vlcc.end(), {kyp::test::bin("vlcc"), "fulladd.v"});
  const RunResult compiled = kyp::test::run(vlcc, opt);
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  const std::string lib = (kyp::test::kyp_root() / "lib/verilog/kyplib.ver").string();
  // The unprivileged user must reach the installation (a build tree under a
  // folder only its owner may enter is out of its reach).
  std::vector<std::string> reach = nobody;
  reach.insert(reach.end(), {"test", "-r", lib});
  if (kyp::test::run(reach, opt).status != 0) GTEST_SKIP() << "nobody cannot read " << lib;
  struct Case {
    std::string what;
    std::vector<std::string> argv;  // program first
    fs::path cwd;
    int status;
    std::string says;
  } cases[] = {
      {"vlcc with an unknown option", {"vlcc", "-bogus", "fulladd.v"}, rw, 1, "argument '-bogus' not defined"},
      {"kyp_lsim with a print file it cannot open",
       {"kyp_lsim", "fulladd", "-vector_file", "fulladd.vec", "-spt", "/nonexistent/x"},
       rw,
       18,
       "Cannot open file '/nonexistent/x' for w access."},
      {"kyp_ridovedor whose library cells use an undefined module",
       {"kyp_ridovedor", "-sf", "-map", "m.map", "-cmd", "c.cmd", "-top", "top", "-outdir", "o1", "-library", "cells.v",
        "-source", "top.v"},
       rw,
       1,
       "ERR cells.v line 2: module kyp_dff1 is undefined"},
      {"kyp_ridovedor with the primitives' library",
       {"kyp_ridovedor", "-sf", "-map", "m.map", "-cmd", "c.cmd", "-top", "top", "-outdir", "o2", "-library", lib,
        "cells.v", "-source", "top.v"},
       rw,
       0,
       "Creating scan output file o2/top_stitched.sout"},
      {"kyp_ridovedor -help in a folder it cannot write", {"kyp_ridovedor", "-help"}, ro, 1, "ERR Can't open logfile"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = nobody;
    argv.push_back(kyp::test::bin(c.argv[0]));
    argv.insert(argv.end(), c.argv.begin() + 1, c.argv.end());
    RunOptions o = opt;
    o.cwd = c.cwd;
    const RunResult r = kyp::test::run(argv, o);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.what << "\n" << r.out << r.err;
  }
  // kyp_atg -sf in a folder it cannot write, -outmodel elsewhere: the
  // full-scan list, the testability numbers of its scoap child and every
  // result go under the output model; nothing is needed in the current
  // folder.
  std::vector<std::string> atg = nobody;
  atg.insert(atg.end(), {kyp::test::bin("kyp_atg"), "top", "-sf", "-outmodel", (rw / "m").string()});
  RunOptions o = opt;
  o.cwd = ro;
  const RunResult r = kyp::test::run(atg, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const char* ext : {".scn", ".out.flt", ".tvc", ".diag"}) EXPECT_TRUE(fs::exists(rw / ("m" + std::string(ext)))) << ext;
  EXPECT_FALSE(fs::exists(rw / "m.tap")) << "the numbers file is removed after reading";
  // The same results as a run in a folder of its own.
  const fs::path ref = dir / "ref";
  fs::create_directories(ref);
  for (const char* ext : {".ckt", ".nnm", ".nam", ".flt", ".ins"})
    if (fs::exists(ro / ("top" + std::string(ext)))) fs::copy_file(ro / ("top" + std::string(ext)), ref / ("top" + std::string(ext)));
  RunOptions in_ref = opt;
  in_ref.cwd = ref;
  const RunResult rr = kyp::test::run({kyp::test::bin("kyp_atg"), "top", "-sf"}, in_ref);
  ASSERT_EQ(rr.status, 0) << rr.out << rr.err;
  EXPECT_EQ(statuses(rw / "m.out.flt"), statuses(ref / "top.out.flt"));
  const auto body = [](const std::string& text) { return text.substr(text.find("\n") + 1); };
  EXPECT_EQ(body(kyp::test::read_file(rw / "m.tvc")), body(kyp::test::read_file(ref / "top.tvc")));
}

}  // namespace
