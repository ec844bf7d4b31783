// The module scan on a hierarchical design (two copies of the s382 core
// under a top with its own flip-flops) against modscan_oracle.py, a walk
// over the netlist by the command's rules: the chosen flip-flops for each
// tracing switch, a noscan element reported once and never stitched, an
// element of the scan file never reported; the files read back and go
// through the scan stitcher; the messages of the command.
#include <gtest/gtest.h>

#include <cstdio>
// GCC 12 with the sanitizers warns about std::function inside <regex>
// (maybe-uninitialized, a false positive); warnings are errors.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "duve/tests/advisor_fixture.h"

using kyp::test::RunResult;

namespace {

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

struct HierDesign : duve_test::IscasAdvisor {
  void build(const std::filesystem::path& circuits) {
    model = "top";
    const RunResult g = run({"python3", oracle(), "gen", (circuits / "iscas89" / "s382.v").string(), "."});
    ASSERT_EQ(g.status, 0) << g.err;
    const RunResult c = run({kyp::test::bin("vlcc"), "top.v", "-v", "dff_lib.v"});
    ASSERT_EQ(c.status, 0) << c.out << c.err;
    // One element of the second copy is in the scan file's list.
    kyp::test::write_file(dir / "top.scn", "SCN u2.DFF_5.ff\n");
    kyp::test::write_file(dir / "st.map", duve_test::kStitchMap);
  }
  static std::string oracle() { return (kyp::test::source_dir() / "duve/tests/modscan_oracle.py").string(); }
  RunResult advisor(const std::string& input) const {
    return run({duve(), "top", "-sp", "-nosimulate", "-nosummary", "-ridovedor", "-map_file", "st.map"}, input);
  }
};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(ModuleScan, ChosenFlipFlopsMatchTheWalk) {
  KYP_REQUIRE_CIRCUITS(circuits);
  HierDesign d;
  ASSERT_NO_FATAL_FAILURE(d.build(circuits));
  const std::string noscan = "u1.DFF_3.ff";
  const char* cases[] = {"-none u1", "-input u2", "-output u1", "u1 u2", "-output u2 -NONE u1", "-input u2 u2",
                         "-both u2"};
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    std::vector<std::string> cmd = {"python3", HierDesign::oracle(), "walk", "top.v", noscan + ",u2.DFF_5.ff"};
    for (const std::string& w : words(args)) cmd.push_back(w);
    const RunResult o = d.run(cmd);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> want = words(o.out);
    ASSERT_FALSE(want.empty());
    const RunResult r = d.advisor("noscan " + noscan + "\nmodulescan " + args + "\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The screen rows and the report's SCN lines: each chosen element once.
    std::multiset<std::string> screen, report;
    const std::regex row(R"(^    (\S+) +0 +0\(  0\) \*\*\*\*$)");
    std::istringstream lines(r.out.substr(r.out.find("\nMODULE SCAN : (Scan Only, ignore violations)\n")));
    for (std::string l; std::getline(lines, l);) {
      std::smatch m;
      if (std::regex_match(l, m, row)) screen.insert(m[1]);
    }
    const std::string rep = kyp::test::read_file(d.dir / "top.modulescan.duve");
    EXPECT_EQ(rep.rfind("\n-- MODULE SCAN \n--             Element", 0), 0u) << rep;
    std::istringstream rl(rep);
    for (std::string l; std::getline(rl, l);)
      if (l.rfind("SCN ", 0) == 0) report.insert(words(l)[1]);
    EXPECT_EQ(screen, std::multiset<std::string>(want.begin(), want.end()));
    EXPECT_EQ(report, std::multiset<std::string>(want.begin(), want.end()));
    EXPECT_NE(r.out.find("Output written to file \"top.modulescan.duve\""), std::string::npos);
    // The noscan element: once as a violation in the report and the
    // violation file, on standard error, never in the command file.
    const bool inside_u1 = std::string(args).find("u1") != std::string::npos;
    const int refusals = count(rep, "-- SCN " + noscan + " ");
    EXPECT_EQ(refusals, inside_u1 ? 1 : 0) << rep;
    if (inside_u1) {
      char line[128];
      std::snprintf(line, sizeof line, "-- SCN %-38s -- %5d         %3d(%3d) * violation *\n", noscan.c_str(), 0, 0, 0);
      EXPECT_NE(rep.find(line), std::string::npos) << rep;
      EXPECT_NE(r.err.find("Recommending u1.DFF_3.ff (score 0 additional fes 0) but can't scan because it violates "
                           "USER_CONSTRAINT\n"),
                std::string::npos)
          << r.err;
    }
    EXPECT_EQ(rep.find("u2.DFF_5.ff"), std::string::npos);
    // Violation file: only the noscan one (the clock, a primary input,
    // is a good scan clock), numbered from 1.
    const std::string viol = kyp::test::read_file(d.dir / "top.modulescan.scnviol");
    const std::regex entry(R"(\n(\d+)\. KYP_DFF1 element (\S+) )");
    int number = 0;
    for (std::sregex_iterator it(viol.begin(), viol.end(), entry), end; it != end; ++it)
      EXPECT_EQ(std::stoi((*it)[1]), ++number);
    EXPECT_EQ(number, refusals) << viol;
    const std::string cmdfile = kyp::test::read_file(d.dir / "top.modulescan.cmd");
    EXPECT_EQ(cmdfile.rfind("-- MODULE SCAN - ridovedor commands\n\n", 0), 0u);
    EXPECT_EQ(count(cmdfile, "SCN_CHAIN_EL chain0 1 "), static_cast<int>(want.size())) << cmdfile;
    EXPECT_EQ(cmdfile.find("SCN_CHAIN_EL chain0 1 u1.DFF_3\n"), std::string::npos);
    EXPECT_EQ(kyp::test::read_file(d.dir / "top_stitched.modulescan.scn").rfind("-- MODULE SCAN - SCAN FFs\n\n", 0),
              0u);
    // The report reads back as a scan file: no element it scans violates
    // a rule, nothing is wrong.
    kyp::test::write_file(d.dir / "back.scn", rep);
    const RunResult b = d.run({d.duve(), "top", "-sp", "-scan_file", "back.scn", "-nosimulate", "-nosummary"}, "");
    EXPECT_EQ(b.status, 0) << b.out;
    EXPECT_EQ(count(b.out, "ERROR"), count(b.out, "<60101> ERROR")) << b.out;
    EXPECT_EQ(count(b.out, "<60101> ERROR"), 0) << b.out;
  }
  // Both copies and the top's flip-flops through the stitcher.
  const RunResult r = d.advisor("noscan " + noscan + "\nmodulescan -both u1 u2\n");
  ASSERT_EQ(r.status, 0);
  const std::string sout = duve_test::stitch(d, "top.modulescan.cmd", "top");
  EXPECT_NE(sout.find("u2.DFF_0"), std::string::npos) << sout;
  EXPECT_NE(sout.find("T0"), std::string::npos) << sout;
}

TEST(ModuleScan, MessagesAndOptions) {
  KYP_REQUIRE_CIRCUITS(circuits);
  HierDesign d;
  ASSERT_NO_FATAL_FAILURE(d.build(circuits));
  const RunResult r = d.advisor("modulescan nosuch -foo u* u1.NOT_1\nmodulescan\nhelp modulescan\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("<62010> ERROR: No such module found : nosuch."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<62040> WARNING: Unknown option '-foo' ignored. Valid options are -none, -input, -output and "
                       "-both."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("<62050> WARNING: Wild cards are not allowed with this command. Input 'u*' skipped"),
            std::string::npos)
      << r.out;
  // A gate is no instance: 62010 as well.
  EXPECT_NE(r.out.find("<62010> ERROR: No such module found : u1.NOT_1."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Give advice on making specific modules more testable."), std::string::npos) << r.out;
  // The command without instances writes the heads only.
  EXPECT_EQ(kyp::test::read_file(d.dir / "top.modulescan.duve"),
            "\n-- MODULE SCAN \n--             Element                      Control Score         FEs Obs.\n"
            "--                                                         Additional(Total)\n");
  // A violation file that cannot be put in place: said; the report stays.
  std::filesystem::remove(d.dir / "top.modulescan.scnviol");
  std::filesystem::create_directory(d.dir / "top.modulescan.scnviol");
  kyp::test::write_file(d.dir / "top.modulescan.scnviol" / "keep", "x");
  const RunResult w = d.advisor("modulescan -none u1\n");
  EXPECT_NE(w.out.find("\nCan't write top.modulescan.scnviol file.\n\n"), std::string::npos) << w.out;
  EXPECT_EQ(count(kyp::test::read_file(d.dir / "top.modulescan.duve"), "\nSCN u1.DFF_"), 21);
  // Without a map file no command file.
  const RunResult n = d.run({d.duve(), "top", "-nosimulate", "-nosummary"}, "modulescan -none u1\n");
  EXPECT_EQ(n.status, 0);
  EXPECT_EQ(count(n.out, "\n    u1.DFF_"), 21) << n.out;
}

}  // namespace
