// kyp_duve on small hand-made designs compiled by vlcc: scan-rule findings
// and reports, scan-file checks, the override lines and the stitcher files,
// worked out by hand; the map file; the options and the
// identity by invocation name; write failures and long chains.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
using kyp::test::RunResult;

namespace {

// f1 clean; f1 reaches f2's clock through g1 (ECKTGT on f2, kind 3 from
// f1); f2 reaches f3's clear through g2; la a latch. No scan clock is
// declared, so the primary inputs ck and en are good clocks: a clock
// straight from one makes no finding.
constexpr const char* kRules = R"(
module top (ck, d1, d2, en, a, q1, q2, q3, l);
  input ck, d1, d2, en, a;
  output q1, q2, q3, l;
  wire ck2, clr3;
  kyp_dff1 f1 (q1, d1, ck, 1'b1, 1'b1);
  and g1 (ck2, q1, ck);
  kyp_dff1 f2 (q2, d2, ck2, 1'b1, 1'b1);
  nand g2 (clr3, q2, a);
  kyp_dff1 f3 (q3, d1, ck, 1'b1, clr3);
  kyp_dlatch la (l, d2, en, 1'b1, 1'b1);
endmodule
)";

// Two flip-flops inside instances of `cell`, one at the top.
constexpr const char* kHier = R"(
module cell (q, d, ck);
  input d, ck;
  output q;
  kyp_dff1 ff (q, d, ck, 1'b1, 1'b1);
endmodule
module pair (q, d, ck);
  input d, ck;
  output q;
  wire m;
  cell c0 (m, d, ck);
  cell c1 (q, m, ck);
endmodule
module top (ck, d, q, r);
  input ck, d;
  output q, r;
  pair u1 (q, d, ck);
  kyp_dff1 f9 (r, q, ck, 1'b1, 1'b1);
endmodule
)";

struct Design : kyp::test::Workspace {
  explicit Design(const char* text) {
    kyp::test::write_file(dir / "top.v", text);
    const RunResult r = run({kyp::test::bin("vlcc"), "top.v"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  RunResult duve(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), kyp::test::bin("kyp_duve"));
    return run(args, input);
  }
  std::string file(const std::string& name) const { return read(name); }
};

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

std::string head(const char* command) { return std::string("-- SCAN_FFS written by '") + command + "' cmd\n\n"; }

const std::string kChain0 =
    "\nSCN_CHAIN chain0 MD 1 ScanMode \\\n            DATA_IN 1 ScanIn0   DATA_OUT 1 ScanOut0 \\\n           "
    " CLOCK   1 ScanClock CONTROL  1 TestEnable\n\n\n\n";

TEST(DuveRules, ReportFlagsAndTables) {
  Design d(kRules);
  const RunResult r = d.duve({"top", "-nosimulate", "-nosummary"}, "scanruleviolation\nscanruleviolation f3 zz g1\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string table = "          SOURCE              RULE/PIN          TARGET\n"
                            "          ------              --------          ------\n\n";
  const std::string want =
      "\n1. KYP_DFF1 element f1 does not violate any scan rule.\n\n"
      "\n2. KYP_DFF1 element f2 violates scan rules ECKTGT ESRCCK.\n\n" + table +
      "        \\(null)                 CLK                f2\n\n"
      "             f1                 CLK                f2\n\n"
      "\n3. KYP_DFF1 element f3 violates scan rules ECLRTGT ESRCCLR.\n\n" + table +
      "        \\(null)                 CLR                f3\n\n"
      "             f2                 CLR                f3\n\n"
      "\n4. KYP_DLATCH element la violates scan rules EL.\n\n" + table +
      "             la                  EL\n\n";
  EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nKYP_DFF1 element f3 violates scan rules"), std::string::npos);
  EXPECT_NE(r.out.find("<60232> WARNING: Invalid input zz."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<60233> WARNING: Element g1 is not a flipflop or latch."), std::string::npos) << r.out;
}

TEST(DuveRules, ScanFileChecksAndOverrideLines) {
  Design d(kRules);
  // f2 scanned with its clock finding waived; f3 scanned with only its
  // clock waived: the clear finding still makes it a violation (60101).
  kyp::test::write_file(d.dir / "top.scn",
                        "SCN f2\nSCN f3\nSAFE \\(null) CLK f2\nSAFE \\(null) CLK f3\n");
  const RunResult r = d.duve({"top", "-sp", "-nosimulate", "-nosummary"},
                             "scanruleviolation f3\nnoscan f2\nautolevelize\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("<60101> ERROR: Element f3 violates a scan rule. It should not be scanned."), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("<60101> ERROR: Element f2 violates a scan rule."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("KYP_DFF1 element f3 violates scan rules ECLRTGT ESRCCLR.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<60213> WARNING: Element f2 is already in the scan list."), std::string::npos) << r.out;
  // Waived clock findings give no line; f3's (null) clear (kind 2 without
  // override, no source element): SAFE; the kind-3 findings f1 -> CLK f2
  // and f2 -> CLR f3, whose targets are in the scan list: SAFE.
  const std::string pad(15, ' ');
  EXPECT_EQ(d.file("top.autolevel.scn"),
            head("autolevelize") +
                "SAFE             \\(null)" + pad + "  CLR   f3\n"
                "SAFE                  f1" + pad + "  CLK   f2\n"
                "SAFE                  f2" + pad + "  CLR   f3\n");
  EXPECT_EQ(d.file("top.autolevel.scn.err"), "");
  // The written file reads back as a scan file.
  fs::copy_file(d.dir / "top.autolevel.scn", d.dir / "back.scn");
  const RunResult b = d.duve({"top", "-sp", "-scan_file", "back.scn", "-nosimulate", "-nosummary"}, "");
  EXPECT_EQ(b.status, 0) << b.out;
  EXPECT_EQ(b.out.find("ERROR"), std::string::npos) << b.out;
}

TEST(DuveRules, RemainderAndStitcherFiles) {
  Design d(kRules);
  kyp::test::write_file(d.dir / "empty.map", "# no rules\n");
  const RunResult r = d.duve({"top", "-nosimulate", "-nosummary", "-ridovedor", "-map_file", "empty.map"},
                             "fullscanremainder\nfullscanremainder\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string pad(15, ' ');
  // Run twice: the same file, as the scan list is restored in between.
  EXPECT_EQ(d.file("top.remainder.scn"),
            head("fullscanremainder") +
                "SCN f1\nSCN f2\nSCN f3\n"
                "SAFE             \\(null)" + pad + "  CLK   f2\n"
                "SAFE             \\(null)" + pad + "  CLR   f3\n"
                "SAFE                  f1" + pad + "  CLK   f2\n"
                "SAFE                  f2" + pad + "  CLR   f3\n");
  EXPECT_EQ(d.file("top.remainder.cmd"),
            "-- ridovedor commands written by 'fullscanremainder' cmd\n\n"
            "\n-- repair commands\nREPAIR ECKTGT f2\nREPAIR ECLRTGT f3\n"
            "REPAIR EL la\n"
            "\n-- scan chain commands\n\n-- scan chain definition\n" + kChain0 +
                "SCN_CHAIN_EL chain0 1 f1\nSCN_CHAIN_EL chain0 1 f2\nSCN_CHAIN_EL chain0 1 f3\n");
  EXPECT_EQ(d.file("top_stitched.remainder.scn"),
            "-- SCAN FFs written by 'fullscanremainder' cmd\n\n"
            "\n-- scan ffs\nSCN f1\nSCN f2\nSCN f3\n"
            "SAFE    \\(null)    CLK    f2\n"
            "SAFE    \\(null)    CLR    f3\nSAFE    la    EL\n"
            "\n-- scan chain definition\n" + kChain0 +
                "SCN_CHAIN_EL chain0 1 f1\nSCN_CHAIN_EL chain0 1 f2\nSCN_CHAIN_EL chain0 1 f3\n");
  // Elements in no mapped instance keep their own names, with a warning.
  EXPECT_NE(r.out.find("<60969> WARNING: Element f1 lies in no mapped instance."), std::string::npos) << r.out;
  // Both scan files read back. The stitched one omits the overrides of
  // findings the repairs remove, so f2 and f3 still carry them (60101);
  // no other error.
  for (const char* f : {"top.remainder.scn", "top_stitched.remainder.scn"}) {
    fs::copy_file(d.dir / f, d.dir / "back.scn", fs::copy_options::overwrite_existing);
    const RunResult b = d.duve({"top", "-sp", "-scan_file", "back.scn", "-nosimulate", "-nosummary"},
                               "fullscanremainder\n");
    EXPECT_EQ(b.status, 0) << b.out;
    EXPECT_EQ(count(b.out, "ERROR"), count(b.out, "<60101> ERROR")) << f << b.out;
    EXPECT_EQ(count(b.out, "<60101> ERROR"), std::string(f) == "top.remainder.scn" ? 0 : 2) << f << b.out;
    EXPECT_NE(b.out.find("No scan elements were written"), std::string::npos) << f << b.out;
  }
  // With every DFF1 under noscan only the head is written.
  const RunResult n = d.duve({"top", "-nosimulate", "-nosummary"}, "noscan f*\nfullscanremainder\n");
  EXPECT_EQ(d.file("top.remainder.scn"), head("fullscanremainder"));
  EXPECT_NE(n.out.find("No scan elements were written to the 'top.remainder.scn' file."), std::string::npos);
}

TEST(DuveMap, RulesJoinedLinesAndChains) {
  Design d(kHier);
  // A rule line continued over a physical line longer than 1,024 bytes, a
  // line without a model name, a duplicate rule and a model not in the
  // design.
  std::string map = "# map\nrule cell (q, d, ck) \\\n" + std::string(1100, ' ') +
                    "(Q, D, CK) \\\n  Area=3, Primitive = SDFF, Other=1\n"
                    "rule (bad) (x)\nrule cell (q) (Q) Primitive=DUP\nrule nosuch (a) (b) Primitive=X\n";
  for (int i = 0; i < 300; ++i) map += "rule nosuch" + std::to_string(i) + " (a) (b)\n";
  kyp::test::write_file(d.dir / "top.map", map);
  const RunResult r = d.duve({"top", "-nosimulate", "-nosummary", "-ridovedor", "-map_file", "top.map"},
                             "ridovedor max_chain_length 2\nridovedor scanin_prefix a.b\nfullscanremainder\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("<70106> WARNING: rule line without a model name skipped"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<70106> WARNING: duplicate map for cell."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<60901> WARNING: Invalid name 'a.b'.  Name has separator character(s)."), std::string::npos);
  const std::string chain1 =
      "\nSCN_CHAIN chain1 MD 1 ScanMode \\\n            DATA_IN 1 ScanIn1   DATA_OUT 1 ScanOut1 \\\n           "
      " CLOCK   1 ScanClock CONTROL  1 TestEnable\n\n\n\n";
  EXPECT_EQ(d.file("top.remainder.cmd"),
            "-- ridovedor commands written by 'fullscanremainder' cmd\n\n"
            "\n-- repair commands\n"
            "\n-- scan chain commands\n\n-- scan chain definition\n" + kChain0 +
                "SCN_CHAIN_EL chain0 1 f9\nSCN_CHAIN_EL chain0 1 u1.c0\n" + chain1 + "SCN_CHAIN_EL chain1 1 u1.c1\n");
  const std::string st = d.file("top_stitched.remainder.scn");
  EXPECT_NE(st.find("\n-- scan ffs\nSCN f9\nSCN u1.c0.i.SDFF\nSCN u1.c1.i.SDFF\n"), std::string::npos) << st;
  EXPECT_NE(st.find("SCN_CHAIN_EL chain0 1 u1.c0.i.SDFF\n"), std::string::npos) << st;
  // With the map file "null" every model counts as mapped: the rest of the
  // element's name follows the innermost instance.
  const RunResult n = d.duve({"top", "-nosimulate", "-nosummary", "-ridovedor"}, "map_file null\nfullscanremainder\n");
  EXPECT_NE(n.out.find("Map file is null."), std::string::npos) << n.out;
  EXPECT_NE(d.file("top_stitched.remainder.scn").find("SCN u1.c0.i.ff\n"), std::string::npos);
}

TEST(DuveOptions, IdentityByInvocationName) {
  Design d(kRules);
  struct Case {
    const char* name;
    bool advisor;
  };
  // VEZI.EXE begins with none of the advisor prefixes: testability mode.
  const Case cases[] = {{"kyp_duve", true}, {"DUVE2", true},      {"Kyp_Duve_new", true},
                        {"VEZI.EXE", false}, {"advisor", false}, {"kyp_tap2", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path link = d.dir / c.name;
    fs::create_symlink(kyp::test::bin("kyp_duve"), link);
    RunResult r = d.run({link.string(), "top", "-nosummary"}, "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(c.advisor ? "KYP/VEZI      Testability Advisor" : "KYP/VAV      Testability Advisor"),
              std::string::npos)
        << r.out;
    r = d.run({link.string(), "top", "-ridovedor"}, "");
    EXPECT_EQ(r.status, c.advisor ? 0 : 92) << r.out;
    fs::remove(link);
  }
}

TEST(DuveOptions, FileChecks) {
  Design d(kRules);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {{"top", "-scan_file", "none.scn"}, 18, "<60007> ABORT: Cannot access scn file 'none.scn'."},
      {{"top", "-scan_file", "none.scn", "-sf"}, 0, nullptr},
      {{"top", "-vector_file", "none.vec"}, 18, "<60002> ABORT: Cannot access vector file 'none.vec'."},
      {{"top", "-vector_file", "none.vec", "-nosimulate"}, 0, "<60002> WARNING: Cannot access vector file"},
      {{"top", "-fault_file", "none.flt"}, 18, "<60003> ABORT: Cannot access fault file 'none.flt'."},
      {{"top", "-init_file", "none.init"}, 18, "<60006> ABORT: Cannot access init file 'none.init'."},
      {{"top", "-init_file", "NULL"}, 0, nullptr},
      {{"top", "-ridovedor", "-map_file", "none.map"}, 18, "<60002> ABORT: Cannot access map file 'none.map'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const RunResult r = d.duve(c.args, "");
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.text != nullptr) {
      EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
    }
  }
  // A vector file that cannot be opened (a folder passes the access check):
  // the advice goes on without the simulation, and the batch run that did
  // not simulate what it was asked to ends with 18.
  fs::create_directory(d.dir / "vecdir");
  const RunResult v = d.duve({"top", "-vector_file", "vecdir", "-nosummary"}, "simulate\nsummary\n");
  EXPECT_EQ(v.status, 18) << v.out << v.err;
  EXPECT_NE(v.out.find("<38000> ERROR: Cannot open vector file (vecdir)."), std::string::npos) << v.out;
  // No vectors: not a post-simulation call.
  const RunResult r = d.duve({"top", "-nosummary"}, "simulate\nunsensoutflt\n");
  EXPECT_NE(r.out.find("<60201> WARNING: Cannot simulate vectors."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<60235> INFORMATION: This is not a post-simulation call."), std::string::npos) << r.out;
}

// The advisor's log is named after the output model, never the hidden
// ".rurizir" of a run that had no model name yet.
TEST(DuveOptions, LogIsNamedAfterTheModel) {
  Design d(kRules);
  RunResult r = d.duve({"top", "-nosummary"}, "");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(d.dir / "top.rurizir"));
  EXPECT_FALSE(fs::exists(d.dir / ".rurizir"));
  r = d.duve({"top", "-nosummary", "-outmodel", "run2"}, "");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(d.dir / "run2.rurizir"));
}

TEST(DuveOptions, SettingsCommands) {
  Design d(kRules);
  const RunResult r = d.duve({"top", "-nosummary"},
                             "scanpercent 101\nscanpercent 100\npertpo 0\nmaxtpo 0\nmaxtmi x\ninit_vector_num 3\n");
  EXPECT_NE(r.out.find("<60228> WARNING: The scan percentage '101' must be an integer between 0% and 100%.\n\n"
                       "The percentage of flipflops scannable is 10%."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("The percentage of flipflops scannable is 100%."), std::string::npos);
  EXPECT_NE(r.out.find("<60227> WARNING: The pertpo value '0' must be an integer greater than 0."), std::string::npos);
  EXPECT_NE(r.out.find("The maximum number of observation points is 0."), std::string::npos);
  EXPECT_NE(r.out.find("<60229> WARNING: The maximum number of tmi's 'x' must be a non-negative integer."),
            std::string::npos);
  EXPECT_NE(r.out.find("Initialization vector number is 3."), std::string::npos);
}

// A file that cannot be written: the command reports it and the batch run
// says so in its status.
TEST(DuveFiles, WriteFailures) {
  Design d(kRules);
  RunResult r = d.duve({"top", "-outmodel", "nodir/x", "-levelize"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("<61001> ERROR: Can't write 'nodir/x.level.scn' file. Can't execute 'levelize' cmd."),
            std::string::npos)
      << r.out;
  r = d.duve({"top", "-outmodel", "nodir/x", "-nosummary"}, "fullscanremainder\n");
  EXPECT_NE(r.out.find("<61005> ERROR: Can't write 'nodir/x.remainder.scn' file."), std::string::npos) << r.out;
}

// A command's output named like one of the run's inputs (the scan file, the
// vector file) is refused (20728) and the input stays; the batch level
// command ends with the status of a file that cannot be written.
TEST(DuveFiles, OutputNamedLikeAnInputIsRefused) {
  Design d(kRules);
  kyp::test::write_file(d.dir / "top.level.scn", "SCN f2\n");
  RunResult r = d.duve({"top", "-sp", "-scan_file", "top.level.scn", "-nosimulate", "-nosummary", "-levelize"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("<20728> WARNING: Output file 'top.level.scn' is the input file 'top.level.scn'"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(d.file("top.level.scn"), "SCN f2\n");
  EXPECT_FALSE(fs::exists(d.dir / "top.level.scn.err"));
  kyp::test::write_file(d.dir / "top.1.duve", "00000\n11111\n");
  r = d.duve({"top", "-vector_file", "top.1.duve", "-nosummary"}, "advice 1\n");
  EXPECT_NE(r.out.find("<20728> WARNING: Output file 'top.1.duve' is the input file 'top.1.duve'"), std::string::npos)
      << r.out;
  EXPECT_EQ(d.file("top.1.duve"), "00000\n11111\n");
  // The map file, named by the option or by the map_file command, is an
  // input too.
  const std::string map = "rule cell (q, d, ck) (Q, D, CK) Primitive=SDFF\n";
  kyp::test::write_file(d.dir / "top.map", map);
  for (const auto& [args, input] :
       {std::pair<std::vector<std::string>, std::string>{{"-ridovedor", "-map_file", "top.map"}, "updatefaults top.map\n"},
        {{}, "map_file top.map\nupdatefaults ./top.map\n"}}) {
    std::vector<std::string> argv = {"top", "-nosimulate", "-nosummary"};
    argv.insert(argv.end(), args.begin(), args.end());
    r = d.duve(argv, input);
    EXPECT_NE(r.out.find("<20728> WARNING: Output file "), std::string::npos) << input << r.out;
    EXPECT_EQ(d.file("top.map"), map) << input;
  }
}

// Loops and chains of 10^5 elements: the loop search at set-up and the
// feedback check of the level commands use no recursion.
TEST(DuveFiles, LongChainAndRing) {
  std::string v = "module top (ck, a, q, y);\n  input ck, a;\n  output q, y;\n";
  const int n = 100000;
  v += "  wire [0:" + std::to_string(n) + "] c, r;\n";
  v += "  kyp_dff1 f (q, c[" + std::to_string(n) + "], ck, 1'b1, 1'b1);\n";
  v += "  buf b0 (c[0], q);\n";
  for (int i = 1; i <= n; ++i) v += "  buf b" + std::to_string(i) + " (c[" + std::to_string(i) + "], c[" + std::to_string(i - 1) + "]);\n";
  v += "  nand r0 (r[0], a, r[" + std::to_string(n) + "]);\n";
  for (int i = 1; i <= n; ++i) v += "  buf s" + std::to_string(i) + " (r[" + std::to_string(i) + "], r[" + std::to_string(i - 1) + "]);\n";
  v += "  buf yo (y, r[0]);\nendmodule\n";
  Design d(v.c_str());
  const RunResult r = d.duve({"top", "-levelize"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("<61006> WARNING: 1 storage element(s)"), std::string::npos) << r.out;
}

}  // namespace
