// Circuit initialisation and scan services: the class table and the
// uninitialised list through the probe, the random generator and budgets,
// the scan-rule report against a golden text laid out by hand (columns,
// pads, flags), the violations section, warning 2007 and an unwritable report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;
namespace fs = std::filesystem;

RunResult probe(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {atg_test::probe("atg_init_probe")};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions opt;
  opt.cwd = dir.path();
  return kyp::test::run(argv, opt);
}

TEST(AtgInitProbe, GeneratorBudgetsAndPadWidths) {
  TempDir dir;
  EXPECT_EQ(probe(dir, {"bits", "16"}).out, "0110011001100111\n");
  // n = 100: budget1 = min(100, max(10, 4)) = 10, budget2 = 100/7 = 14;
  // n = 5: budget1 = 5, 5/7 = 0 is below it, so 10.
  EXPECT_EQ(probe(dir, {"budgets", "100", "1000", "5"}).out,
            "budgets 100 10 14\nbudgets 1000 40 142\nbudgets 5 5 10\n");
  const std::string n14(14, 'a'), n15(15, 'b'), n28(28, 'c'), n29(29, 'd');
  EXPECT_EQ(probe(dir, {"pad", n14, n15, n28, n29}).out, "pad 14 15\npad 15 14\npad 28 1\npad 29 0\n");
}

// The random phase fills one bit per non-supply input and one per stimulus
// entry; with fewer scan elements than state elements it stops at the
// list's end instead of writing past it. Bits: 0110011001100111...
TEST(AtgInitProbe, RandomFillStopsAtTheStimulusListEnd) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {{"fill", "3", "4", "4"}, "drawn 7 save 011-- entries 0 0 1 1\n"},
      {{"fill", "3", "4", "2"}, "drawn 5 save 011-- entries 0 0\n"},  // two surplus elements draw nothing
      {{"fill", "3", "2", "2", "1"}, "drawn 4 save 0-1-- entries 1 0\n"},  // the supply position draws no bit
  };
  for (const Case& c : cases) EXPECT_EQ(probe(dir, c.args).out, c.out);
}

// One flip-flop per cell of the class table and each trace rule. Inputs in
// port order: CK 1, D 2, R1 3, R2 4, R3 5, S1 6, S2 7.
const char* const kClassFixture = R"(module cls (CK, D, R1, R2, R3, S1, S2, A, B, O);
  input CK, D, R1, R2, R3, S1, S2, A, B;
  output O;
  wire q0, q3a, q3b, q3c, q4, q1, q2, q8t, q5, q6, q7, q8, qs;
  wire r1n, r1nn, r2n, s2n, r3b, l1, l2, zero_n;
  kyp_dff1 f0 (q0, D, CK, 1'b1, 1'b1);
  not i1 (r1n, R1);
  not i2 (r1nn, r1n);
  kyp_dff1 f3a (q3a, D, CK, 1'b1, r1nn);
  not i3 (r2n, R2);
  kyp_dff1 f3b (q3b, D, CK, 1'b1, r2n);
  kyp_dff1 f3c (q3c, D, CK, 1'b1, R1);
  kyp_dff1 f4 (q4, D, CK, S1, 1'b1);
  and g1 (l1, A, B);
  nand g2 (l2, A, B);
  kyp_dff1 f1 (q1, D, CK, 1'b1, l1);
  kyp_dff1 f2 (q2, D, CK, l2, 1'b1);
  not i4 (s2n, S2);
  buf b1 (r3b, R3);
  kyp_dff1 f8t (q8t, D, CK, s2n, r3b);
  kyp_dff1 f5 (q5, D, CK, l2, l1);
  kyp_dff1 f6 (q6, D, CK, l2, R3);
  kyp_dff1 f7 (q7, D, CK, S1, l1);
  kyp_dff1 f8 (q8, D, CK, S2, R2);
  not i5 (zero_n, 1'b0);
  kyp_dff1 fs (qs, q0, CK, 1'b1, zero_n);
  and x1 (O, q0, q3a, q3b, q3c, q4, q1, q2, q8t, q5, q6, q7, q8, qs);
endmodule
)";

TEST(AtgInitProbe, ClassTableAndTraces) {
  TempDir dir;
  atg_test::compile(dir, "cls", kClassFixture);
  const RunResult r = probe(dir, {"classify", "cls"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  struct Row {
    const char* name;
    const char* expect;  // class, set input/active, reset input/active
  };
  const Row rows[] = {
      {"f0", "class 0 set 0 0 reset 0 0"},   // both pins tied to supplies
      {"f3a", "class 3 set 0 0 reset 3 0"},  // reset from R1 through two inverters
      {"f3b", "class 3 set 0 0 reset 4 1"},  // reset from R2 through one inverter
      {"f3c", "class 3 set 0 0 reset 3 0"},  // reset straight from R1
      {"f4", "class 4 set 6 0 reset 0 0"},
      {"f1", "class 1 set 0 0 reset 0 0"},   // reset through an AND
      {"f2", "class 2 set 0 0 reset 0 0"},   // set through a NAND
      {"f8t", "class 8 set 7 1 reset 5 0"},  // class 5 traced to two inputs
      {"f5", "class 5 set 0 0 reset 0 0"},
      {"f6", "class 6 set 0 0 reset 5 0"},
      {"f7", "class 7 set 6 0 reset 0 0"},
      {"f8", "class 8 set 7 0 reset 4 0"},
      {"fs", "class 0 set 0 0 reset 0 0"},   // reset inverted from supply 0
  };
  for (const Row& row : rows)
    EXPECT_NE(r.out.find(std::string("ff ") + row.name + " " + row.expect + " "), std::string::npos) << row.name << "\n" << r.out;
  // ff_control0 in distance order with equals kept in arrival order; the
  // other lists pushed at the head (decreasing element number).
  EXPECT_NE(r.out.find("list 0 f0 fs\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("list 3 f3c f3b f3a\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("list 8 f8 f8t\n"), std::string::npos) << r.out;
  // Each input once, with the inactive value of its first trace: R2 first
  // reached through one inverter (inactive 0), S2 through one (inactive 0).
  for (const char* pin : {"srpin 3 1\n", "srpin 4 0\n", "srpin 5 1\n", "srpin 6 1\n", "srpin 7 0\n"})
    EXPECT_NE(r.out.find(pin), std::string::npos) << pin << r.out;
  EXPECT_EQ(atg_test::count(r.out, "srpin "), 5);
}

std::string ff_chain(int n) {
  std::string v = "module u (CK, D, O);\n  input CK, D;\n  output O;\n";
  std::string prev = "D";
  for (int i = 0; i < n; ++i) {
    v += "  kyp_dff1 f" + std::to_string(i) + " (q" + std::to_string(i) + ", " + prev + ", CK, 1'b1, 1'b1);\n";
    prev = "q" + std::to_string(i);
  }
  return v + "  buf b (O, " + prev + ");\nendmodule\n";
}

TEST(AtgInitProbe, UninitialisedListTexts) {
  struct Case {
    int n;
    const char* tail;  // what follows the tenth line's element number
  };
  const Case cases[] = {
      {11, ")\n     There were an additional 1 uninitialized flip-flops.\n\n"},
      {10, ")\n\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    atg_test::compile(dir, "u", ff_chain(c.n));
    const RunResult r = probe(dir, {"uninit", "u"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("count " + std::to_string(c.n) + "\n\n\t\tUNINITIALIZED FLIP-FLOP LIST\n\n  1. f0 (Element number "),
              std::string::npos)
        << r.out;
    const size_t tenth = r.out.find(" 10. f9 (Element number ");
    ASSERT_NE(tenth, std::string::npos) << r.out;
    const size_t close = r.out.find(')', tenth);
    EXPECT_EQ(r.out.substr(close), c.tail) << r.out;
    EXPECT_EQ(atg_test::count(r.out, "(Element number "), 10);
  }
}

// Five scan elements: names of 14, 15, 28 and 29 characters; a clear driven
// through logic by another flip-flop; a latch; a flip-flop driving a
// tri-state into a wired net whose clock rule is declared safe (so only the
// warning remains); a clear declared safe.
const char* const kRuleFixture = R"(module fx (CK, D, R, T, EN, O1, O2, O3, O4, O5, Z);
  input CK, D, R, T, EN;
  output O1, O2, O3, O4, O5, Z;
  wire xd, qa, qb, qc, qd, qe, clrb, clre;
  kyp_dff1 aaaaaaaaaaaaaa (qa, D, CK, 1'b1, 1'b1);
  and g1 (clrb, qa, R);
  kyp_dff1 bbbbbbbbbbbbbbb (qb, qa, CK, 1'b1, clrb);
  kyp_dlatch cccccccccccccccccccccccccccc (qc, qb, EN, 1'b1, 1'b1);
  kyp_dff1 ddddddddddddddddddddddddddddd (qd, qc, CK, 1'b1, 1'b1);
  buf b0 (xd, qd);
  bufif1 t1 (Z, xd, T);
  bufif1 t2 (Z, D, R);
  and g2 (clre, qa, D);
  kyp_dff1 eeeeeeee (qe, qd, CK, 1'b1, clre);
  buf b1 (O1, qa);
  buf b2 (O2, qb);
  buf b3 (O3, qc);
  buf b4 (O4, qd);
  buf b5 (O5, qe);
endmodule
)";

const char* const kRuleScan =
    "SCN aaaaaaaaaaaaaa\nSCN bbbbbbbbbbbbbbb\nSCN cccccccccccccccccccccccccccc\nSCN ddddddddddddddddddddddddddddd\n"
    "SCN eeeeeeee\nSAFE \\(null) CLR eeeeeeee\nSAFE \\(null) CK ddddddddddddddddddddddddddddd\n";

// Laid out by hand, column by column. Every clock comes straight from a primary
// input and the scan file declares no scan clock, so no clock pin makes a
// finding; the clears driven through gates make the path findings
// ("\(null)" source), eeeeeeee's declared safe.
std::string golden_report() {
  const std::string b10(10, ' ');
  std::string g = "\n" + b10 + "SOURCE" + std::string(14, ' ') + "RULE/PIN" + b10 + "TARGET\n";
  g += b10 + "------" + std::string(14, ' ') + "--------" + b10 + "------\n";
  // " %14s%*s  %s" then "     %13s\n"; the pad prints a blank right-aligned
  // in its width (15 for a name under 15 characters, 29 - length from 15
  // to 28, 0 and so one blank from 29 on).
  auto line = [](const std::string& src, int pad, const std::string& pin, const std::string& tgt) {
    std::string s = " " + std::string(src.size() < 14 ? 14 - src.size() : 0, ' ') + src;
    s += std::string(pad > 1 ? pad - 1 : 0, ' ') + " " + "  " + pin;
    s += "     " + std::string(tgt.size() < 13 ? 13 - tgt.size() : 0, ' ') + tgt + "\n";
    return s;
  };
  const std::string a(14, 'a'), b(15, 'b'), c(28, 'c'), d(29, 'd'), e = "eeeeeeee", null = "\\(null)";
  g += "\n\n " + a + " :\n" + line(a, 15, "CLR", b) + line(a, 15, "CLR", e);
  g += "\nKYP_DFF1 element " + a + " violates scan rules ESRCCLR.\n";
  g += "\n\n " + b + " :\n" + line(null, 15, "CLR", b);
  g += "\nKYP_DFF1 element " + b + " violates scan rules ECLRTGT.\n";
  g += "\n\n " + c + " :\n" + " " + c + " " + "   EL\n";
  g += "\nKYP_DLATCH element " + c + " violates scan rules EL.\n";
  // Only the tri-state warning: its header, the warning line, no
  // "violates" line and (not unsafe) no count.
  g += "\n\n " + d + " :\n" + " " + d + " " + "  TSE     " + std::string(11, ' ') + "t1 -- warning only\n";
  g += "\n\n\n..................  SUMMARY of scan rules check  ...................\n\n";
  g += "\n**** Total number of scan elements = 5\n**** Number of elements not suitable for scan = 3\n\n";
  g += "\nAbbreviations used for rule violations are :\n"
       "   EL -      The scan element is a latch.\n"
       "   ECKTGT -  The clock/enable pin of the scan element is driven through\n"
       "             combinational logic by the output of a state element.\n"
       "   ESETTGT - The set pin of the scan element is driven through\n"
       "             combinational logic by the output of a state element.\n"
       "   ECLRTGT - The clear pin of the scan element is driven through\n"
       "             combinational logic by the output of a state element.\n"
       "   ESRCCK  - The scan element drives through combinational logic the\n"
       "             clock/enable pin of a state element.\n"
       "   ESRCSET - The scan element drives through combinational logic the\n"
       "             set pin of a state element.\n"
       "   ESRCCLR - The scan element drives through combinational logic the\n"
       "             clear pin of a state element.\n"
       "   WSRCTSE - The scan element drives through combinational logic the\n"
       "             control pin of a tri-state element.";
  return g;
}

TEST(AtgScanRules, ReportMatchesGoldenAndSectionAndWarning) {
  TempDir dir;
  atg_test::compile(dir, "fx", kRuleFixture);
  kyp::test::write_file(dir / "fx.scn", kRuleScan);
  const RunResult r = atg_test::run_atg(dir, {"fx", "-sp", "-scan_file", "fx.scn"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(kyp::test::read_file(dir / "fx.scan.err"), golden_report());
  EXPECT_FALSE(fs::exists(dir / "fx.scan.err.tmp"));
  // Every state element is a scan element: partial scan goes on after 2007.
  EXPECT_EQ(atg_test::count(r.out + r.err,
                            "<2007> WARNING: All flip-flops have been declared as scan elements implying a FULL SCAN "
                            "implementation.\n"),
            1)
      << r.out;
  const std::string diag = kyp::test::read_file(dir / "fx.diag");
  const size_t at = diag.find("\n\nReport on Scan Violations:\n--------------------------\n\n");
  ASSERT_NE(at, std::string::npos) << diag;
  // Only the counted refusals are listed; a clear not declared safe reads
  // "could not use SCAN".
  const std::string section = diag.substr(at, diag.find("CPU TIME", at) - at);
  EXPECT_EQ(section.find("No violations."), std::string::npos) << section;
  EXPECT_NE(section.find(" ATG could not use SCAN "), std::string::npos) << section;
  EXPECT_NE(section.find(" times due to active CLR pin on bbbbbbbbbbbbbbb.\n"), std::string::npos) << section;
}

TEST(AtgScanRules, NoViolationsLine) {
  TempDir dir;
  atg_test::compile(dir, "u", ff_chain(2));
  kyp::test::write_file(dir / "u.scn", "SCN f0\nSAFE \\(null) CK f0\nSAFE \\(null) CK f1\n");
  const RunResult r = atg_test::run_atg(dir, {"u", "-sp", "-scan_file", "u.scn"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(atg_test::count(r.out, "<2007>"), 0) << r.out;
  const std::string report = kyp::test::read_file(dir / "u.scan.err");
  EXPECT_NE(report.find("**** Total number of scan elements = 1\n**** Number of elements not suitable for scan = 0\n\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("Abbreviations"), std::string::npos) << report;
  EXPECT_NE(kyp::test::read_file(dir / "u.diag")
                .find("Report on Scan Violations:\n--------------------------\n\n                          No violations.\n"),
            std::string::npos);
}

// A report that cannot be written completely (a full disk: the report's
// name is a link to /dev/full, which is written through) is message 2005
// and ends the run with 18; the link is not replaced by a report.
TEST(AtgScanRules, UnwritableReportEndsTheRun) {
  TempDir dir;
  atg_test::compile(dir, "fx", kRuleFixture);
  kyp::test::write_file(dir / "fx.scn", kRuleScan);
  fs::create_symlink("/dev/full", dir / "fx.scan.err");
  const RunResult r = atg_test::run_atg(dir, {"fx", "-sp", "-scan_file", "fx.scn"});
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("<2005> ABORT: Can not open file 'fx.scan.err' for write"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_symlink(dir / "fx.scan.err"));
  EXPECT_EQ(fs::read_symlink(dir / "fx.scan.err"), "/dev/full");
}

// A scan file named like the scan-rule report or like the numbers file of
// the scoap child is an input: the run is refused before it is written
// (20728, status 18) and the scan file stays as it was.
TEST(AtgScanRules, ReportNamedLikeTheScanFileIsRefused) {
  for (const std::string name : {"u.scan.err", "u.tap"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    atg_test::compile(dir, "u", ff_chain(2));
    const std::string scan = "SCN f0\nSAFE \\(null) CK f0\nSAFE \\(null) CK f1\n";
    kyp::test::write_file(dir / name, scan);
    const RunResult r = atg_test::run_atg(dir, {"u", "-sp", "-scan_file", name});
    EXPECT_EQ(r.status, 18) << r.out << r.err;
    EXPECT_NE(r.out.find("<20728> ABORT: Output file '" + name + "' is the input file '" + name + "' of this run"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(kyp::test::read_file(dir / name), scan);
    for (const char* ext : {".diag", ".tvc", ".stt"}) EXPECT_FALSE(fs::exists(dir / (std::string("u") + ext))) << ext;
  }
}

}  // namespace
