// The scan file reader and the scan design-rule checks, end to end: designs
// compiled by the installed vlcc, scan files written here, read by the
// probe tests/probes/sim_scan_probe (the core's start-up reading the scan
// file, then printing every list the reader built and, with --drc, the
// rule findings of every element) and by the installed kyp_lsim. The
// expected lists, messages and findings are worked out by hand (each case
// says why).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
using kyp::test::RunResult;
using kyp::test::TempDir;

namespace {

// Flip-flops clocked straight from CK (ff_ok), through an inverter
// (ff_inv), one clearing another through a buffer (ff_src -> ff_clr), a
// latch, one writing a RAM (ff_we), one feeding a tri-state driver of a
// wired bus (ff_ts), an instance holding one flip-flop and an inverter
// (u_one) and one holding two flip-flops (u_two).
const char* kTop = R"(module one (Q, D, CK);
  output Q; input D, CK;
  wire n;
  not g (n, D);
  kyp_dff1 ff (Q, n, CK, 1'b1, 1'b1);
endmodule
module two (Q, D, CK);
  output Q; input D, CK;
  wire q1;
  kyp_dff1 f1 (q1, D, CK, 1'b1, 1'b1);
  kyp_dff1 f2 (Q, q1, CK, 1'b1, 1'b1);
endmodule
module top (O1, O2, O3, O4, O5, O6, O7, BUS, D, CK, EN, A0, SE);
  output O1, O2, O3, O4, O5, O6, O7, BUS;
  input D, CK, EN, A0, SE;
  wire cki, clrn, q_src, q_we, q_ts;
  kyp_dff1 ff_ok (O1, D, CK, 1'b1, 1'b1);
  not inv1 (cki, CK);
  kyp_dff1 ff_inv (O2, D, cki, 1'b1, 1'b1);
  kyp_dff1 ff_src (q_src, D, CK, 1'b1, 1'b1);
  buf b1 (clrn, q_src);
  kyp_dff1 ff_clr (O4, D, CK, 1'b1, clrn);
  kyp_dlatch lat (O5, D, EN, 1'b1, 1'b1);
  kyp_dff1 ff_we (q_we, D, CK, 1'b1, 1'b1);
  kyp_ram mem (O3, D, q_we, A0);
  kyp_dff1 ff_ts (q_ts, D, CK, 1'b1, 1'b1);
  bufif1 t1 (BUS, q_ts, SE);
  bufif1 t2 (BUS, EN, SE);
  one u_one (O6, D, CK);
  two u_two (O7, D, CK);
endmodule
)";

// A sequential user-defined primitive and no DFF1 or DLATCH.
const char* kUdp = R"(primitive udp_ff (q, d, ck);
  output q; reg q; input d, ck;
  table
    0 r : ? : 0;
    1 r : ? : 1;
    ? f : ? : -;
    * ? : ? : -;
  endtable
endprimitive
module u (O, D, CK);
  output O; input D, CK;
  udp_ff f (O, D, CK);
endmodule
)";

const char* kC17 =
    "module c17 (N1,N2,N3,N6,N7,N22,N23);\ninput N1,N2,N3,N6,N7;\noutput N22,N23;\nwire N10,N11,N16,N19;\n"
    "nand NAND2_1 (N10, N1, N3);\nnand NAND2_2 (N11, N3, N6);\nnand NAND2_3 (N16, N2, N11);\n"
    "nand NAND2_4 (N19, N11, N7);\nnand NAND2_5 (N22, N10, N16);\nnand NAND2_6 (N23, N16, N19);\nendmodule\n";

fs::path probe_path() { return fs::read_symlink("/proc/self/exe").parent_path() / "sim_scan_probe"; }

struct Design : kyp::test::Workspace {
  // Compiles <name>.v holding `verilog` with the extra vlcc arguments,
  // after writing the extra files (name, text).
  explicit Design(const std::string& name, const std::string& verilog, std::vector<std::string> extra = {},
                  const std::map<std::string, std::string>& files = {}) {
    for (const auto& [file, content] : files) kyp::test::write_file(dir / file, content);
    kyp::test::write_file(dir / (name + ".v"), verilog);
    std::vector<std::string> argv = {kyp::test::bin("vlcc"), name + ".v"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    RunResult r = run(argv);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  // The probe on `model` with the scan file t.scn holding `scn` (none when
  // empty) and the options.
  RunResult probe(const std::string& model, const std::string& scn, std::vector<std::string> args) const {
    std::vector<std::string> argv = {probe_path().string(), model};
    if (!scn.empty()) {
      kyp::test::write_file(dir / "t.scn", scn);
      argv.insert(argv.end(), {"--scan-file", "t.scn"});
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
  }
  std::string read(const std::string& name) const { return kyp::test::read_file(dir / name); }
};

Design& top() {
  static Design d("top", kTop);
  return d;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  const char* scn;
  int status;
  std::vector<std::string> expect;  // texts the output holds
  std::vector<std::string> absent;  // texts it must not hold
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ScanFileCase : public testing::TestWithParam<Case> {};

TEST_P(ScanFileCase, ListsAndMessages) {
  const Case& c = GetParam();
  RunResult r = top().probe("top", c.scn, c.args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  for (const std::string& e : c.expect) EXPECT_NE(r.out.find(e), std::string::npos) << "missing: " << e << "\n" << r.out;
  for (const std::string& a : c.absent) EXPECT_EQ(r.out.find(a), std::string::npos) << "unexpected: " << a << "\n" << r.out;
}

// Error texts: "<number> ERROR: text".
std::string error(int number, const std::string& text) { return "<" + std::to_string(number) + "> ERROR: " + text; }
std::string warning(int number, const std::string& text) {
  return "<" + std::to_string(number) + "> WARNING: " + text;
}
const std::string kAbort = "<21657> ABORT: Errors were found in the t.scn file. Cannot continue.";

INSTANTIATE_TEST_SUITE_P(
    ScanStatements, ScanFileCase,
    testing::Values(
        // Element names and instances holding exactly one storage element;
        // keywords in any case; comments of all three kinds.
        Case{"ElementsAndInstances",
             {"--sp"},
             "; a comment line\nSCN ff_ok -- trailing comment\nscn u_one // one DFF1 and an inverter\n"
             "Scn \\ff_src \nSCN lat\n",
             0,
             {"<21643> INFORMATION: Reading scn file t.scn for scan elements.", "count 4\n",
              "scan ff_ok u_one.ff ff_src lat\n", "copy ff_ok u_one.ff ff_src lat\n", "flags 1 0 2\n"},
             {"<21644>", "ERROR", "WARNING"}},
        // Every error is reported with its line, then the run ends.
        Case{"ScanEntryErrors",
             {"--sp"},
             "SCN u_two\nSCN nothing\nSCN inv1\nSCN ff_ok\nSCN ff_ok\n",
             18,
             {error(21647, "Scn file SCN entry 'u_two' contains multiple potential scan components.\nLine number 1."),
              error(21647, "Scn file SCN entry 'nothing'. No scan component found.\nLine number 2."),
              error(21648, "Scn file SCN entry 'inv1'. Element must be a ff or latch.\nLine number 3."),
              error(21649, "Scn file SCN entry 'ff_ok' is specified more than once.\nLine number 5."), kAbort},
             {}},
        // Scan-out points and test points share one list; primary outputs
        // and repeats are warned and dropped.
        Case{"ScanOutAndTestPoints",
             {"--sp", "--st"},
             "SCN_OUT ff_src\nSCN_OUT ff_src\nSCN_OUT ff_ok\nSCN_OUT inv1\nTPO cki\nTPO O2\nTPO cki\nSCN ff_ok\n",
             0,
             {"out q_src cki\n", "<21643> INFORMATION", "<21644> INFORMATION: Reading scn file t.scn for TM 0/1 and TPO.",
              warning(21652, "Scn file SCN_OUT element 'ff_src' is already a primary\noutput or on the SCN_OUT/TPO "
                             "list. Additional entry ignored. Line number 2."),
              warning(21652, "Scn file SCN_OUT element 'ff_ok' is already a primary"),
              warning(21651, "Scn file element 'inv1' must be a ff or latch element.\nLine 'SCN_OUT inv1'. Line "
                             "number 4."),
              warning(21654, "Scn file TPO net 'O2' is already a primary\noutput or a SCN_OUT/TPO. Additional entry "
                             "ignored. Line number 6."),
              warning(21654, "Scn file TPO net 'cki' is already a primary")},
             {"ERROR"}},
        Case{"UnknownNamesAndLines",
             {"--sp", "--st"},
             "SCN_OUT nope\nTPO nonet\nSCN\nFOO bar\n",
             18,
             {error(21650, "Scn file SCN_OUT element 'nope' not defined.\nLine 'SCN_OUT nope'. Line number 1."),
              error(21653, "Scn file TPO net 'nonet' invalid.\nLine 'TPO nonet'. Line number 2."),
              error(21646, "Line 'SCN'\nin t.scn ignored. Line number 3."),
              error(21656, "Line 'FOO bar'\nin t.scn ignored. Line number 4."), kAbort},
             {}},
        // Statements of the other mode are skipped without a message.
        Case{"TestModeSkipsScanStatements",
             {"--st"},
             "SCN nothing\nSAFE * EL\nSCN_CHAIN c1 MD 1 SE\nSCN_CHAIN_EL c1 nothing\nTPO cki\n",
             0,
             {"out cki\n", "scan\n"},
             {"ERROR", "override", "chain 1", "<21699>", "<21643>"}},
        Case{"ScanSkipsTestModeStatements",
             {"--sp"},
             "TPO nonet\nTM 1 nonet SINGLE p\nTM GROUP\nSCN ff_ok\n",
             0,
             {"scan ff_ok\n", "tm_count 0\n"},
             {"ERROR", "<21644>"}},
        // "=" before a group name, a lone GROUP word and GROUP= give the
        // same records; codes in base 0; the rest in upper case.
        Case{"TestModeEntriesAndGroups",
             {"--st"},
             "TM 1 SE GROUP = g1 0x1f rest of it\nTM 1 SE GROUP g1 31 REST OF IT\nTM 0 EN single pinA\n"
             "TM 0 EN SINGLE = pinA\nTM 1 SE GROUP g2 010\nTM GROUP=g1 a b\nTM group g2 x\nTM GROUP = g3 p q r\n",
             0,
             {"tm 1 SE GROUP g1 31, rest REST OF IT\ntm 1 SE GROUP g1 31, rest REST OF IT\n"
              "tm 0 EN SINGLE pinA, rest (none)\ntm 0 EN SINGLE pinA, rest (none)\ntm 1 SE GROUP g2 8, rest (none)\n"
              "tm_count 5\n",
              "group 0 g1 2 a b\ngroup 1 g2 1 x\ngroup 2 g3 3 p q r\n"},
             {"ERROR", "WARNING"}},
        Case{"TestModeErrors",
             {"--st"},
             "TM 1\nTM 1 nonet SINGLE p\nTM 1 SE\nTM 1 SE BOTH p\nTM 1 SE SINGLE\nTM 1 SE SINGLE =\nTM 1 SE GROUP\n"
             "TM 1 SE GROUP =\nTM 1 SE GROUP g1\nTM 1 SE GROUP g1 12abc\nTM 0 SE GROUP g1 -3\nTM GROUP\n"
             "TM GROUP =\nTM GROUP g4\nTM 2 x\n",
             18,
             {error(21662, "Scn file TM 1 net name not found.\nLine number 1 of file t.scn."),
              error(21663, "Scn file TM 1 net name not found.\nLine number 2 of file t.scn."),
              error(21664, "Scn file TM 1 GROUP/SINGLE not found.\nLine number 3 of file t.scn."),
              error(21665, "Scn file TM 1 GROUP/SINGLE not found.\nLine number 4 of file t.scn."),
              error(21666, "Scn file TM 1 SINGLE pin name not found.\nLine number 5 of file t.scn."),
              error(21668, "Scn file TM 1 SINGLE pin name not found.\nLine number 6 of file t.scn."),
              error(21667, "Scn file TM 1 GROUP group name not found.\nLine number 7 of file t.scn."),
              error(21669, "Scn file TM 1 GROUP group name not found.\nLine number 8 of file t.scn."),
              error(21670, "Scn file TM 1 GROUP code value not found.\nLine number 9 of file t.scn."),
              error(21671, "Scn file TM 1 GROUP invalid code value.\nLine number 10 of file t.scn."),
              error(21671, "Scn file TM 0 GROUP invalid code value.\nLine number 11 of file t.scn."),
              error(21672, "Scn file TM GROUP name not found.\nLine number 12 of file t.scn."),
              error(21673, "Scn file TM GROUP name not found.\nLine number 13 of file t.scn."),
              error(21674, "Scn file TM GROUP g4 pin names not found.\nLine number 14 of file t.scn."),
              error(21655, "Scn file TM specification 0/1/GROUP not found.\nLine 'TM 2 x'. Line number 15."), kAbort},
             {}},
        // Levels, rules, "*" and "(null)"; UNSAFE lists newest first, a
        // target on the EL/CLK list not added to another, no repeats.
        Case{"Overrides",
             {"--sp"},
             "SAFE * EL\nSUPPRESS ff_src CLR ff_clr\nUNSAFE (null) CK ff_ok\nSAFE ff_we clk *\n"
             "UNSAFE ff_src CLR ff_clr\nUNSAFE ff_src CLR ff_clr\nUNSAFE lat EL\nUNSAFE ff_src CLR lat\n"
             "UNSAFE ff_src SET ff_inv\nUNSAFE ff_we CK ff_ts\nUNSAFE ff_src CLR ff_ts\nSCN ff_ok\n",
             0,
             {"override 2 1 0 0 1\noverride 1 64 ff_src ff_clr 0\noverride 2 16 0 ff_ok 0\n"
              "override 2 16 ff_we 0 1\noverride 3 64 ff_src ff_clr 0\noverride 3 64 ff_src ff_clr 0\n"
              "override 3 1 lat 0 0\noverride 3 64 ff_src lat 0\noverride 3 32 ff_src ff_inv 0\n"
              "override 3 16 ff_we ff_ts 0\noverride 3 64 ff_src ff_ts 0\n",
              "unsafe_elclk ff_ts lat\nunsafe_set ff_inv\nunsafe_clr ff_clr\n", "scan ff_ok\n"},
             {"ERROR"}},
        Case{"OverrideErrors",
             {"--sp"},
             "SAFE nope CLR ff_ok\nsuppress ff_src\nSAFE ff_src XYZ ff_ok\nSAFE ff_ok EL\nSAFE * CLK ff_ok\n"
             "SAFE ff_src CLR\nSAFE ff_src CLR nope\nUNSAFE ff_src CLR inv1\nUNSAFE * EL\n",
             18,
             {error(21676, "Scn file SAFE source element 'nope' not defined.\nLine number 1 of file t.scn."),
              error(21677, "Missing data in scn file SUPPRESS design rule.\nLine number 2 of file t.scn."),
              error(21678, "Scn file invalid design rule error type XYZ.\nLine number 3 of file t.scn."),
              error(21679, "Scn file source element for error type EL is not a "),
              error(21680, "Scn file invalid source element '*' for error type CLK.\nLine number 5 of file t.scn."),
              error(21681, "Missing data in scn design rule.\nLine number 6 of file t.scn."),
              error(21682, "Scn file design rule target element 'nope' not defined.\nLine number 7 of file t.scn."),
              error(21683, "Scn file UNSAFE target element 'inv1' is not a storage element.\nLine number 8 of file "
                           "t.scn."),
              error(21676, "Scn file UNSAFE source element '*' not defined.\nLine number 9 of file t.scn."), kAbort},
             {}},
        // A latch made an UNSAFE target may not also be a scan element.
        Case{"UnsafeTargetIsNoScanElement",
             {"--sp"},
             "UNSAFE lat EL\nSCN lat\nSCN ff_ok\n",
             18,
             {error(21612, "Scan element lat cannot be also be an UNSAFE design rule target."), kAbort},
             {"ff_ok cannot"}},
        // Chains: pin groups with and without values, a control given
        // twice with the same value kept once, names of chains and cells
        // compared in any case, cells bound to their chains.
        Case{"Chains",
             {"--sp"},
             "SCN ff_ok\nSCN u_one\nSCN ff_src\n"
             "scn_chain c1 md 1 SE DATA_IN D CLOCK CK CONTROL 0 EN CONTROL 0 EN DATA_OUT 0 O1\n"
             "SCN_CHAIN c2 MSCD 0 EN CLOCK 0 CK DATA_IN D\nSCN_CHAIN c3 MUX_DATA 1 SE\n"
             "SCN_CHAIN_EL c1 ff_ok\nSCN_CHAIN_EL C1 0 u_one\nscn_chain_el c2 1 ff_src\n",
             0,
             {"chain 1 c1 0 ctl SE=1 EN=0 clk CK=1 in D out O1=0 cells ff_ok/1 u_one.ff/0\n"
              "chain 2 c2 2 ctl EN=0 clk CK=0 in D out 0=1 cells ff_src/1\n"
              "chain 3 c3 0 ctl SE=1 clk in 0 out 0=1 cells\nchains 3 max 2\n"},
             {"ERROR", "WARNING", "pending"}},
        // A net named like a state ("A0") is a net wherever no net follows
        // it in its pin group; before a net it is the value.
        Case{"NetsNamedLikeStates",
             {"--sp"},
             "SCN ff_ok\nSCN_CHAIN c1 MD 1 SE CONTROL A0 DATA_IN A0\nSCN_CHAIN c2 MD 1 SE CONTROL A0 EN\n",
             0,
             {"chain 1 c1 0 ctl SE=1 A0=1 clk in A0 out 0=1 cells\n", "chain 2 c2 0 ctl SE=1 EN=0 clk in 0 out 0=1 cells\n"},
             {"ERROR"}},
        // The advisor reads no chains.
        Case{"AdvisorReadsNoChains",
             {"--sp", "--advisor"},
             "SCN ff_ok\nSCN_CHAIN c1 MD 1 SE\nSCN_CHAIN_EL c1 nothing\n",
             0,
             {"scan ff_ok\n", "chains 0 max 0\n"},
             {"ERROR", "chain 1"}},
        Case{"ChainErrors",
             {"--sp"},
             "SCN_CHAIN c1 LSSD 1 SE\nSCN_CHAIN c1 MD 2 SE\nSCN_CHAIN c1 MD 1 nonet\nSCN_CHAIN c1 MD 1 SE WHAT D\n"
             "SCN_CHAIN c1 MD 1 SE CLOCK 1\nSCN_CHAIN c1 MD 1 SE DATA_IN D DATA_IN EN\n"
             "SCN_CHAIN c1 MD 1 SE CONTROL 1 EN CONTROL 0 EN\nSCN_CHAIN C1 MD 1 SE\nSCN_CHAIN_EL c1\n"
             "SCN_CHAIN_EL c1 0\nSCN_CHAIN_EL c1 inv1\nSCN_CHAIN_EL c1 u_two\nSCN_CHAIN_EL c1 nothing\n"
             "SCN_CHAIN_EL c1 ff_ok\nSCN_CHAIN_EL c2 1 ff_ok\nSCN_CHAIN c5 MD 1 SE DATA_OUT nonet\n",
             18,
             {error(21685, "Scn file SCN_CHAIN c1 scan type not found.\nCurrently, the scan type can only be 'MD' "
                           "for multiplexed-data, or\n'MSCD' for mux sync clk and  data.\nLine number 1 of file t.scn."),
              error(21686, "Scn file SCN_CHAIN c1 scan enable 0 or 1 not found.\nLine number 2 of file t.scn."),
              error(21687, "Scn file SCN_CHAIN c1 scan mode enable pin name not found.\nLine number 3 of file t.scn."),
              error(21688, "Scn file SCN_CHAIN c1 pin type not found.\nExpecting 'DATA_IN|CLOCK|CONTROL|DATA_OUT "
                           "[0|1] net_name'.\nLine number 4 of file t.scn."),
              error(21689, "Scn file SCN_CHAIN c1 net_name not found.\nExpecting 'DATA_IN|CLOCK|CONTROL|DATA_OUT "
                           "[0|1] net_name'.\nLine number 5 of file t.scn."),
              error(21690, "Scn file SCN_CHAIN c1 unexpected data.\nExpecting 'DATA_IN|CLOCK|CONTROL|DATA_OUT [0|1] "
                           "net_name'.\nLine number 6 of file t.scn."),
              error(21697, "Scn file scan chain controls specified more than once.\nLine number 7 of file t.scn."),
              error(21691, "Scn file SCN_CHAIN C1 specified more than once.\nLine number 8 of file t.scn."),
              error(21692, "Scn file SCN_CHAIN_EL c1 0|1 or element name not found.\nLine number 9 of file t.scn."),
              error(21693, "Scn file SCN_CHAIN_EL c1 element name not found.\nLine number 10 of file t.scn."),
              error(21695, "Scn file SCN_CHAIN_EL entry 'inv1'. Element must be a ff or a latch.\n    Line number 11."),
              error(21694, "Scn file SCN_CHAIN_EL entry 'u_two' contains multiple potential scan components.\nLine "
                           "number 12."),
              error(21694, "Scn file SCN_CHAIN_EL entry 'nothing'. No scan component found.\nLine number 13."),
              error(21696, "Scn file SCN_CHAIN_EL ff_ok specified more than once.\nLine number 15 of file t.scn."),
              error(21690, "Scn file SCN_CHAIN c5 unexpected data."), kAbort},
             {"Line number 14"}},
        Case{"OnlyComments",
             {"--sp"},
             "; nothing\n-- here\n// either\n\n",
             0,
             {warning(21699, "No scan elements were found in the t.scn file. Scan disabled."), "count 0\n"},
             {"<21658>"}},
        Case{"AdvisorWithOnlyOverrides",
             {"--sp", "--advisor"},
             "SAFE * EL\n",
             0,
             {warning(21658, "No scan elements were found in the t.scn file. Only scan\nSAFE/SUPPRESS statements "
                             "were read.")},
             {"<21699>"}},
        Case{"FullAndPartialTogether",
             {"--sp", "--sf"},
             "SCN ff_ok\n",
             18,
             {"<21637> ABORT: Full and partial scan cannot both be specified."},
             {"<21643>"}},
        // Without a cell from the program's hook the run-time addition
        // changes nothing.
        Case{"AddWithoutACellChangesNothing",
             {"--sp", "--add", "ff_inv"},
             "SCN ff_ok\n",
             0,
             {"add 1\ncount 1\nscan ff_ok\ncopy ff_ok\n"},
             {"ff_inv\n"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---- design rules ----

// The probe's --drc output as element -> its lines ("<unsafe>" then the
// findings).
std::map<std::string, std::string> findings(const std::string& out) {
  std::map<std::string, std::string> m;
  std::istringstream in(out);
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.starts_with("drc ")) {
      const size_t sp = line.rfind(' ');
      current = line.substr(4, sp - 4);
      m[current] = line.substr(sp + 1) + "\n";
    } else if (line.starts_with("  viol ") && !current.empty()) {
      m[current] += line.substr(7) + "\n";
    }
  }
  return m;
}

struct RuleCase {
  const char* name;
  const char* scn;
  std::map<std::string, std::string> expect;  // element -> "unsafe\n" + "kind code level other\n"...
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ScanRuleCase : public testing::TestWithParam<RuleCase> {};

TEST_P(ScanRuleCase, FindingsInOrderWithOverrideLevels) {
  const RuleCase& c = GetParam();
  RunResult r = top().probe("top", c.scn, {"--sp", "--drc", "--clock", "SE"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto got = findings(r.out);
  for (const auto& [el, block] : c.expect) {
    ASSERT_TRUE(got.contains(el)) << el << "\n" << r.out;
    EXPECT_EQ(got.at(el), block) << el;
  }
}

// The only scan clock here is SE, which clocks nothing, so every clock
// input that no element drives makes a path finding (kind 2, pin 1,
// source 0).
INSTANTIATE_TEST_SUITE_P(
    ScanRules, ScanRuleCase,
    testing::Values(
        RuleCase{"NoOverrides",
                 "SCN ff_ok\n",
                 {
                     {"ff_ok", "1\n2 1 0 0\n"},
                     // Inverted clock: the inverter's undriven input
                     // and the parity make one path finding.
                     {"ff_inv", "1\n2 1 0 0\n"},
                     // Drives ff_clr's clear (pin 5) through a buffer.
                     {"ff_src", "1\n2 1 0 0\n3 3 0 ff_clr\n"},
                     // Clear driven by ff_src, newest first in the walk.
                     {"ff_clr", "1\n2 3 0 ff_src\n2 1 0 0\n"},
                     {"lat", "1\n1 0 0 0\n2 1 0 0\n"},
                     {"ff_we", "1\n2 1 0 0\n3 1 0 mem\n"},
                     // Data pin of a bufif1 on a wired bus: a warning only.
                     {"ff_ts", "1\n2 1 0 0\n4 1 0 t1\n"},
                     {"u_two.f1", "1\n2 1 0 0\n"},
                     {"inv1", "0\n"},
                     {"mem", "0\n"},
                 }},
        // SAFE with a "(null)" source covers the clock paths; SUPPRESS
        // makes a clear finding safe but not the source's kind-3 finding;
        // SAFE EL overrides the latch rule; a memory's WE is rule CLK.
        RuleCase{"SafeAndSuppress",
                 "SCN ff_ok\nSAFE (null) CLK *\nSUPPRESS ff_src CLR ff_clr\nSAFE * EL\nSAFE ff_we CLK mem\n",
                 {
                     {"ff_ok", "0\n2 1 2 0\n"},
                     {"ff_inv", "0\n2 1 2 0\n"},
                     {"ff_src", "1\n2 1 2 0\n3 3 1 ff_clr\n"},
                     {"ff_clr", "0\n2 3 1 ff_src\n2 1 2 0\n"},
                     {"lat", "0\n1 0 2 0\n2 1 2 0\n"},
                     {"ff_we", "0\n2 1 2 0\n3 1 2 mem\n"},
                     {"ff_ts", "0\n2 1 2 0\n4 1 0 t1\n"},
                 }},
        // UNSAFE: a clear finding stays unsafe, the source's kind-3
        // finding becomes safe, any EL level makes a latch safe; a
        // "(null)" source makes even SUPPRESS a SAFE override.
        RuleCase{"UnsafeAndClockLevels",
                 "SCN ff_ok\nSUPPRESS (null) CLK ff_ok\nUNSAFE ff_src CLR ff_clr\nUNSAFE lat EL\n"
                 "SUPPRESS (null) CLK ff_inv\nSAFE (null) CLK ff_inv\n",
                 {
                     {"ff_ok", "0\n2 1 2 0\n"},  // "(null)" forces SAFE
                     {"ff_inv", "0\n2 1 2 0\n"},
                     {"ff_src", "1\n2 1 0 0\n3 3 3 ff_clr\n"},
                     {"ff_clr", "1\n2 3 3 ff_src\n2 1 0 0\n"},
                     {"lat", "1\n1 0 3 0\n2 1 0 0\n"},
                 }}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// With CK the default scan clock: a clock straight from it is no finding;
// through one inverter the parity makes a path finding.
TEST(ScanRulesClock, ValidScanClock) {
  RunResult r = top().probe("top", "SCN ff_ok\n", {"--sp", "--drc", "--clock", "CK"});
  ASSERT_EQ(r.status, 0) << r.out;
  const auto got = findings(r.out);
  EXPECT_EQ(got.at("ff_ok"), "0\n");
  EXPECT_EQ(got.at("ff_inv"), "1\n2 1 0 0\n");
  EXPECT_EQ(got.at("ff_clr"), "1\n2 3 0 ff_src\n");
  EXPECT_EQ(got.at("lat"), "1\n1 0 0 0\n2 1 0 0\n");  // EN is no scan clock
  EXPECT_EQ(got.at("ff_ts"), "0\n4 1 0 t1\n");
  r = top().probe("top", "SCN ff_ok\nSAFE (null) CLK ff_inv\n", {"--sp", "--drc", "--clock", "CK"});
  EXPECT_EQ(findings(r.out).at("ff_inv"), "0\n2 1 2 0\n");
}

// No scan clock declared: every primary input is a good clock source, so
// only the inverted clock (parity) and the driven clear make findings. A
// chain's clock pin in the scan file declares the scan clocks: CK is one,
// EN then is none.
TEST(ScanRulesClock, PrimaryInputsOrTheChainClocks) {
  RunResult r = top().probe("top", "SCN ff_ok\n", {"--sp", "--drc"});
  ASSERT_EQ(r.status, 0) << r.out;
  auto got = findings(r.out);
  EXPECT_EQ(got.at("ff_ok"), "0\n");
  EXPECT_EQ(got.at("u_two.f1"), "0\n");
  EXPECT_EQ(got.at("ff_inv"), "1\n2 1 0 0\n");
  EXPECT_EQ(got.at("ff_clr"), "1\n2 3 0 ff_src\n");
  EXPECT_EQ(got.at("lat"), "1\n1 0 0 0\n");
  r = top().probe("top", "SCN ff_ok\nSCN_CHAIN c0 MD 1 SE DATA_IN 1 A0 CLOCK 1 CK DATA_OUT 1 O1\n", {"--sp", "--drc"});
  ASSERT_EQ(r.status, 0) << r.out;
  got = findings(r.out);
  EXPECT_EQ(got.at("ff_ok"), "0\n");
  EXPECT_EQ(got.at("lat"), "1\n1 0 0 0\n2 1 0 0\n");
}

// The testability-number program names its scan file without the
// simulator's option layer: the named file is read, not <model>.scn.
TEST(ScanFileTap, NamedFileInTheTestabilityProgram) {
  Design& d = top();
  kyp::test::write_file(d.dir / "top.scn", "SCN ff_ok\n");
  kyp::test::write_file(d.dir / "mine.scn", "SCN ff_ok\nSCN nothing\n");
  RunResult r = d.run({kyp::test::bin("kyp_tap"), "top", "-sp", "-scan_file", "mine.scn"});
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find(error(21647, "Scn file SCN entry 'nothing'. No scan component found.\nLine number 2.")),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("<21657> ABORT: Errors were found in the mine.scn file. Cannot continue."), std::string::npos);
  r = d.run({kyp::test::bin("kyp_tap"), "top", "-sp"});
  EXPECT_EQ(r.status, 0) << r.out;
}

// ---- full scan ----

// Lines of the text.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(ScanFullScan, AutomaticListInElementOrderThenRead) {
  Design& d = top();
  fs::remove(d.dir / "top.scn");
  RunResult r = d.probe("top", "", {"--sf", "--drc"});
  // The written list is read; the RAM then ends full scan.
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find("<21643> INFORMATION: Reading scn file top.scn for scan elements."), std::string::npos);
  EXPECT_NE(r.out.find("ABORT: Full scan is not supported for circuits containing "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<21659>"), std::string::npos) << r.out;
  const auto v = lines(d.read("top.scn"));
  ASSERT_GE(v.size(), 3u);
  EXPECT_TRUE(v[0].starts_with("-- KYP/LSIM      Simulator KYP Release")) << v[0];
  EXPECT_NE(v[0].find(" top "), std::string::npos) << v[0];
  EXPECT_EQ(v[1], "-- SCAN_FFS FULL");
  EXPECT_EQ(v[2], "");
  std::vector<std::string> scn(v.begin() + 3, v.end());
  // Every DFF1 and DLATCH once, in element order (the order the ordered
  // run below prints them), escaped as the name printer writes them.
  const std::vector<std::string> storage = {"ff_ok", "ff_inv", "ff_src", "ff_clr", "lat",
                                            "ff_we", "ff_ts", "u_one.ff", "u_two.f1", "u_two.f2"};
  std::vector<std::string> expected;
  RunResult order = d.probe("top", "SCN ff_ok\n", {"--sp", "--drc"});
  for (const std::string& l : lines(order.out)) {
    if (!l.starts_with("drc ")) continue;
    const std::string name = l.substr(4, l.rfind(' ') - 4);
    if (std::find(storage.begin(), storage.end(), name) != storage.end()) expected.push_back("SCN " + name);
  }
  EXPECT_EQ(expected.size(), 10u);
  EXPECT_EQ(scn, expected);
}

TEST(ScanFullScan, IscasCircuitThroughTheSimulator) {
  KYP_REQUIRE_CIRCUITS(circuits);
  std::string text = kyp::test::read_file(circuits / "iscas89" / "s27.v");
  const size_t begin = text.find("module dff ");
  ASSERT_NE(begin, std::string::npos);
  text.erase(begin, text.find("endmodule", begin) + 9 - begin);
  Design d("s27", text, {"-v", "dff_lib.v"},
           {{"dff_lib.v",
             "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n"}});
  const std::string lsim = kyp::test::bin("kyp_lsim");
  RunResult r = d.run({lsim, "s27", "-sf"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("<21643> INFORMATION: Reading scn file s27.scn for scan elements."), std::string::npos);
  EXPECT_EQ(r.out.find("ERROR: Scn"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("<21661>"), std::string::npos) << r.out;
  const auto v = lines(d.read("s27.scn"));
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(v.begin() + 1, v.end()),
            (std::vector<std::string>{"-- SCAN_FFS FULL", "", "SCN DFF_0.ff", "SCN DFF_1.ff", "SCN DFF_2.ff"}));
  // Under scan the default print order ends with the scan cells' outputs
  // (G5, G6, G7 of the three flip-flops), one group after the outputs.
  kyp::test::write_file(d.dir / "s27.vec", "00000\n01111\n");
  r = d.run({lsim, "s27", "-sf", "-vector_file", "s27.vec", "-spt", "s27.spt"});
  EXPECT_EQ(r.status, 0) << r.out;
  const auto spt = lines(d.read("s27.spt"));
  ASSERT_GE(spt.size(), 3u);
  EXPECT_EQ(spt[2], "--                K0123 1 567") << d.read("s27.spt");
  // An existing file is read as it is: two of three flip-flops.
  kyp::test::write_file(d.dir / "s27.scn", "SCN DFF_0.ff\nSCN DFF_2\n");
  r = d.run({lsim, "s27", "-sf"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("<21661> WARNING: Number of full scan elements found in the s27.scn file (2)\ndoes not match "
                       "the number of flip-flops in the circuit (3)."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(d.read("s27.scn"), "SCN DFF_0.ff\nSCN DFF_2\n");
  // Partial scan through the simulator: errors end the run with status 18.
  kyp::test::write_file(d.dir / "s27.scn", "SCN DFF_0.ff\nSCN NOT_0\n");
  r = d.run({lsim, "s27", "-sp"});
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find(error(21648, "Scn file SCN entry 'NOT_0'. Element must be a ff or latch.\nLine number 2.")),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("<21657> ABORT: Errors were found in the s27.scn file. Cannot continue."), std::string::npos);
}

// An existing file that cannot be read is reported, never replaced by the
// automatic list (a folder stands in for it: the tests may run as root).
TEST(ScanFullScan, ExistingUnreadableFileIsNotOverwritten) {
  Design d("c17", kC17);
  fs::create_directory(d.dir / "c17.scn");
  kyp::test::write_file(d.dir / "c17.scn" / "keep", "x");
  RunResult r = d.probe("c17", "", {"--sf"});
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find("<21641> ABORT: Cannot open dft file c17.scn for full or partial scan."), std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::is_directory(d.dir / "c17.scn"));
  EXPECT_TRUE(fs::exists(d.dir / "c17.scn" / "keep"));
  // The same under test mode alone.
  r = d.probe("c17", "", {"--st"});
  EXPECT_NE(r.out.find("<21642> ABORT: Cannot open dft file c17.scn for TM 0/1 and TPO."), std::string::npos)
      << r.out;
}

TEST(ScanFullScan, NoStorageElementsAndOutputModelName) {
  Design d("c17", kC17);
  RunResult r = d.probe("c17", "", {"--sf"});
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find("<21638> ABORT: Cannot create dft file c17.scn for full scan.\nNo ffs or latches in circuit."),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(d.dir / "c17.scn"));
  // A missing <model>.scn under full scan becomes <outmodel>.scn.
  Design u("u", kUdp);
  r = u.probe("u", "", {"--sf", "--out", "other"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(u.dir / "other.scn"));
  EXPECT_FALSE(fs::exists(u.dir / "u.scn"));
  EXPECT_NE(r.out.find("file other.scn\n"), std::string::npos) << r.out;
}

// Only a sequential user-defined primitive: the list has no SCN lines, the
// UDP warning follows, then the empty list disables scan.
TEST(ScanFullScan, UdpOnlyCircuit) {
  Design u("u", kUdp);
  RunResult r = u.probe("u", "", {"--sf"});
  EXPECT_EQ(r.status, 0) << r.out;
  const size_t w = r.out.find("<21611> WARNING: UDP gates were not added to the automatically created full scan "
                              "list u.scn.");
  const size_t e = r.out.find("<21699> WARNING: No scan elements were found in the u.scn file. Scan disabled.");
  ASSERT_NE(w, std::string::npos) << r.out;
  ASSERT_NE(e, std::string::npos) << r.out;
  EXPECT_LT(w, e);
  const auto v = lines(u.read("u.scn"));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1], "-- SCAN_FFS FULL");
  // Under partial scan the UDP is a scan element outside the test
  // generator only.
  r = u.probe("u", "SCN f\n", {"--sp"});
  EXPECT_NE(r.out.find("scan f\n"), std::string::npos) << r.out;
  r = u.probe("u", "SCN f\n", {"--sp", "--atpg"});
  EXPECT_NE(r.out.find("<21648>"), std::string::npos) << r.out;
}

}  // namespace
