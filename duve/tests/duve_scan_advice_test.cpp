// The partial-scan advice (options 2, 3 and X) on ISCAS-89 circuits against
// scan_oracle.py (the control scores and both pickers transcribed in single
// precision, fed by a serial fault simulation): the chosen elements with
// their scores and fault-effect counts, the refusals with their rule words,
// the report and violation files; the report files read back as scan
// files and the command files go through the scan stitcher. Then the
// target's rounding, the refusals without vectors, and option 4 with a
// normaliser below 0.0001.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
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

namespace fs = std::filesystem;
using kyp::test::RunResult;

namespace {

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// The screen section of one option, from its title to the closing rule.
std::string section(const std::string& out, char option) {
  const std::string title = std::string("\nOPTION ") + option + " : ";
  const size_t from = out.find(title);
  if (from == std::string::npos) return "";
  const size_t to = out.find("\n  -----", from);
  return out.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// PICK and REFUSE lines of one option's screen section, in the oracle's
// form.
std::vector<std::string> screen_lines(const std::string& out, char option) {
  std::vector<std::string> got;
  std::istringstream lines(section(out, option));
  const std::regex pick(R"(^ ?\d+\. (\S+) +(\d+) +(\d+)\( *(\d+)\) \*\*\*\*$)");
  const std::regex refuse(
      R"(^ Recommending (\S+) \(score (\d+) additional fes (\d+)\) but can't scan because it violates ([^.]*)\.$)");
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (std::regex_match(l, m, pick)) {
      got.push_back(std::string("PICK ") + option + " " + m[1].str() + " " + m[2].str() + " " + m[3].str() + " " +
                    m[4].str());
    } else if (std::regex_match(l, m, refuse)) {
      std::string words = m[4].str();
      for (char& c : words)
        if (c == ' ') c = '+';
      got.push_back(std::string("REFUSE ") + option + " " + m[1].str() + " " + m[2].str() + " " + m[3].str() + " " +
                    words);
    }
  }
  return got;
}

std::vector<std::string> flop_names(const std::string& verilog) {
  std::vector<std::string> names;
  const std::regex dff(R"(\bdff\s+(\w+)\s*\()");
  for (std::sregex_iterator it(verilog.begin(), verilog.end(), dff), end; it != end; ++it)
    if ((*it)[1].str() != "(") names.push_back((*it)[1].str() + ".ff");
  return names;
}

struct ScanCase {
  const char* name;
  int vectors;
  int percent;
};

class ScanAdviceOracle : public ::testing::TestWithParam<ScanCase> {};

// Flip-flops: every fifth from the third is under noscan, the first is
// already scanned by the scan file; the others are clean (every clock
// comes straight from the primary input CK, a good scan clock when none is
// declared, so no flip-flop violates a rule).
TEST_P(ScanAdviceOracle, ChoicesRefusalsAndFilesMatchTheTranscription) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const ScanCase c = GetParam();
  duve_test::IscasAdvisor a;
  ASSERT_NO_FATAL_FAILURE(a.prepare(circuits, "iscas89", c.name, c.vectors));
  const std::string m = c.name;
  const std::vector<std::string> flops = flop_names(kyp::test::read_file(a.dir / "orig.v"));
  ASSERT_GE(flops.size(), 5u);
  std::string noscan, flags;
  std::map<std::string, int> flag_of;
  for (size_t i = 0; i < flops.size(); ++i) {
    int f = 0;
    if (i % 5 == 2) {
      f |= 0x0200;
      noscan += " " + flops[i];
    }
    if (i == 0) f |= 0x0400;
    flag_of[flops[i]] = f;
    if (f != 0) {
      char text[64];
      std::snprintf(text, sizeof text, "%s=%04x,", flops[i].c_str(), f);
      flags += text;
    }
  }
  kyp::test::write_file(a.dir / (m + ".scn"), "SCN " + flops[0] + "\n");
  kyp::test::write_file(a.dir / "st.map", duve_test::kStitchMap);
  const RunResult o = a.run({"python3", (kyp::test::source_dir() / "duve/tests/scan_oracle.py").string(), "orig.v", m,
                             m + ".nnm", m + ".flt", m + ".vec", std::to_string(c.percent), flags});
  ASSERT_EQ(o.status, 0) << o.err;
  std::map<char, std::vector<std::string>> want;
  {
    std::istringstream in(o.out);
    for (std::string l; std::getline(in, l);)
      if (l.size() > 7) want[l[l.find(' ') + 1]].push_back(l);
  }
  const RunResult r =
      a.run({a.duve(), m, "-sp", "-accelerate", "0", "-probable", "0", "-ridovedor", "-map_file", "st.map"},
            "noscan" + noscan + "\nscanpercent " + std::to_string(c.percent) + "\nadvice 2 3\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("OPTION 2 : (Scan Only - Heuristic B, ignore violations)"), std::string::npos);
  size_t picks = 0;
  for (char option : {'2', '3', 'X'}) {
    SCOPED_TRACE(std::string("option ") + option);
    EXPECT_EQ(screen_lines(r.out, option), want[option]) << section(r.out, option);
    // The report: one SCN line per choice, one "-- SCN" line per refusal.
    const std::string report = kyp::test::read_file(a.dir / (m + "." + option + ".duve"));
    EXPECT_EQ(report.rfind(std::string("\n-- OPTION ") + option + " \n--             Element", 0), 0u) << report;
    std::vector<std::string> scn, refused, entries;
    std::vector<std::string> chosen_violators;
    for (const std::string& w : want[option]) {
      std::istringstream l(w);
      std::string kind, opt, name;
      l >> kind >> opt >> name;
      (kind == "PICK" ? scn : refused).push_back(name);
      if (kind == "PICK") ++picks;
    }
    const std::regex scn_line(R"(^SCN (\S+) +-- )"), refused_line(R"(^-- SCN (\S+) +-- .* \* violation \*$)");
    std::vector<std::string> got_scn, got_refused;
    std::istringstream lines(report);
    for (std::string l; std::getline(lines, l);) {
      std::smatch mm;
      if (std::regex_search(l, mm, scn_line)) got_scn.push_back(mm[1]);
      else if (std::regex_match(l, mm, refused_line)) got_refused.push_back(mm[1]);
    }
    EXPECT_EQ(got_scn, scn);
    EXPECT_EQ(got_refused, refused);
    // The violation file: entries numbered from 1, the refusals in order,
    // and for option 2 also every violator it scanned.
    std::vector<std::string> want_entries;
    for (const std::string& w : want[option]) {
      std::istringstream l(w);
      std::string kind, opt, name;
      l >> kind >> opt >> name;
      if (kind == "REFUSE" || (option == '2' && (flag_of[name] & 0x0100))) want_entries.push_back(name);
      if (kind == "PICK" && (flag_of[name] & 0x0100)) chosen_violators.push_back(name);
    }
    const std::string viol = kyp::test::read_file(a.dir / (m + "." + option + ".scnviol"));
    const std::regex entry(R"(\n(\d+)\. KYP_DFF1 element (\S+) )");
    int number = 0;
    for (std::sregex_iterator it(viol.begin(), viol.end(), entry), end; it != end; ++it) {
      EXPECT_EQ(std::stoi((*it)[1]), ++number) << viol;
      entries.push_back((*it)[2]);
    }
    EXPECT_EQ(entries, want_entries) << viol;
    if (option != '2') {
      EXPECT_TRUE(chosen_violators.empty());
    }
    // The report reads back as a scan file: only the violators it scans
    // are errors.
    kyp::test::write_file(a.dir / "back.scn", report);
    const RunResult b = a.run({a.duve(), m, "-sp", "-scan_file", "back.scn", "-nosimulate", "-nosummary"}, "");
    EXPECT_EQ(b.status, 0) << b.out;
    EXPECT_EQ(count(b.out, "ERROR"), count(b.out, "<60101> ERROR")) << b.out;
    EXPECT_EQ(count(b.out, "<60101> ERROR"), static_cast<int>(chosen_violators.size())) << b.out;
    // The command file: one chain element per choice, through the
    // stitcher; the stitched scan file's SCN lines name the same elements.
    const std::string cmd = m + "." + option + ".cmd";
    const std::string cmd_text = kyp::test::read_file(a.dir / cmd);
    EXPECT_EQ(cmd_text.rfind(std::string("-- OPTION ") + option + " - ridovedor commands\n\n", 0), 0u) << cmd_text;
    EXPECT_EQ(count(cmd_text, "SCN_CHAIN_EL chain0 1 "), static_cast<int>(scn.size())) << cmd_text;
    EXPECT_EQ(count(cmd_text, "REPAIR ECKTGT "), static_cast<int>(chosen_violators.size())) << cmd_text;
    const std::string stitched = kyp::test::read_file(a.dir / (m + "_stitched." + option + ".scn"));
    EXPECT_EQ(count(stitched, "\nSCN "), static_cast<int>(scn.size())) << stitched;
    if (!scn.empty()) {
      const std::string sout = duve_test::stitch(a, cmd, m);
      for (const std::string& s : scn) {
        const std::string instance = s.substr(0, s.size() - 3);  // without ".ff"
        EXPECT_NE(sout.find(instance), std::string::npos) << instance << "\n" << sout;
      }
    }
  }
  EXPECT_GT(picks, 0u);
}

INSTANTIATE_TEST_SUITE_P(Iscas89, ScanAdviceOracle,
                         ::testing::Values(ScanCase{"s344", 20, 30}, ScanCase{"s386", 20, 50},
                                           ScanCase{"s820", 20, 60}),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

// The target: with 15 flip-flops 10 percent choose two (1.5 rounded up),
// 0 percent none (the headings and the separator only). Without vectors,
// or before the initialisation vector, every option refuses: the text on
// the screen and in the report, the other files with their headings.
TEST(ScanAdvice, TargetAndRefusals) {
  KYP_REQUIRE_CIRCUITS(circuits);
  duve_test::IscasAdvisor a;
  ASSERT_NO_FATAL_FAILURE(a.prepare(circuits, "iscas89", "s344", 20));
  std::string waivers;
  for (const std::string& f : flop_names(kyp::test::read_file(a.dir / "orig.v")))
    waivers += "SAFE \\(null) CLK " + f + "\n";
  kyp::test::write_file(a.dir / "s344.scn", waivers);
  for (const auto& [percent, chosen] : std::vector<std::pair<int, int>>{{10, 2}, {0, 0}, {100, 15}}) {
    SCOPED_TRACE(percent);
    const RunResult r = a.run({a.duve(), "s344", "-sp", "-accelerate", "0", "-probable", "0"},
                              "scanpercent " + std::to_string(percent) + "\nadvice 3\n");
    ASSERT_EQ(r.status, 0) << r.out;
    for (char option : {'3', 'X'}) {
      const std::vector<std::string> got = screen_lines(r.out, option);
      // Scores of 1.0 or less are never chosen, so 100 percent may list
      // fewer.
      if (percent == 100) {
        EXPECT_LE(static_cast<int>(got.size()), chosen);
        EXPECT_GE(got.size(), 3u);
      } else {
        EXPECT_EQ(static_cast<int>(got.size()), chosen) << section(r.out, option);
      }
    }
    if (percent == 0) {
      EXPECT_NE(r.out.find("                                                          -----------------\n\n"
                           "  ---------------------------------------------------------------------\n\n"),
                std::string::npos)
          << r.out;
    }
  }

  // A report that cannot be put in place: said, and the screen report and
  // the other files stay complete.
  fs::remove(a.dir / "s344.3.duve");
  fs::create_directory(a.dir / "s344.3.duve");
  kyp::test::write_file(a.dir / "s344.3.duve" / "keep", "x");
  {
    const RunResult r = a.run({a.duve(), "s344", "-sp", "-accelerate", "0", "-probable", "0"}, "advice 3\n");
    EXPECT_NE(r.out.find("\nCan't write s344.3.duve file.\n\n"), std::string::npos) << r.out;
    EXPECT_EQ(screen_lines(r.out, '3').size(), 2u) << r.out;
    EXPECT_EQ(screen_lines(r.out, 'X').size(), 2u) << r.out;
    EXPECT_TRUE(fs::is_regular_file(a.dir / "s344.3.scnviol"));
    EXPECT_EQ(count(kyp::test::read_file(a.dir / "s344.X.duve"), "\nSCN "), 2);
  }
  fs::remove_all(a.dir / "s344.3.duve");

  const std::string sep = "\n  ---------------------------------------------------------------------\n\n";
  kyp::test::write_file(a.dir / "null.map", "");
  struct Refusal {
    std::vector<std::string> args;
    std::string input;
    const char* text;  // with "%c" for the option
  };
  const Refusal cases[] = {
      {{"-nosimulate"}, "advice 2 3\n", "Option %c cannot be advised without simulation of vectors."},
      {{}, "init_vector_num 100\nsimulate\nadvice 2 3\n",
       "Initialization vector number has not been reached. Option %c cannot be advised."},
  };
  for (const Refusal& c : cases) {
    std::vector<std::string> args = {a.duve(), "s344", "-sp", "-accelerate", "0", "-ridovedor", "-map_file", "null.map"};
    if (!c.args.empty()) args.insert(args.end(), c.args.begin(), c.args.end());
    else args.push_back("-nosimulate");
    const RunResult r = a.run(args, c.input);
    ASSERT_EQ(r.status, 0) << r.out;
    for (char option : {'2', '3', 'X'}) {
      char text[160];
      std::snprintf(text, sizeof text, c.text, option);
      EXPECT_NE(r.out.find("\n" + std::string(text) + "\n" + sep), std::string::npos) << text << r.out;
      const std::string o(1, option);
      EXPECT_EQ(kyp::test::read_file(a.dir / ("s344." + o + ".duve")), "-- " + std::string(text) + "\n");
      EXPECT_EQ(kyp::test::read_file(a.dir / ("s344." + o + ".scnviol")), "");
      const std::string head = option == '2' ? "" : "-- OPTION " + o + " - ridovedor commands\n\n";
      EXPECT_EQ(kyp::test::read_file(a.dir / ("s344." + o + ".cmd")), head);
      EXPECT_EQ(kyp::test::read_file(a.dir / ("s344_stitched." + o + ".scn")),
                option == '2' ? "" : "-- OPTION " + o + " - SCAN FFs\n\n");
    }
  }
}

// The reports of options 1 and 4 read back as scan files without a
// complaint (a file without SCN lines leaves scan off: 21699).
TEST(AdviceFiles, ObservationPointsAndTestModeInputsReadBack) {
  KYP_REQUIRE_CIRCUITS(circuits);
  duve_test::IscasAdvisor a;
  ASSERT_NO_FATAL_FAILURE(a.prepare(circuits, "iscas85", "c432", 8));
  const RunResult r = a.run({a.duve(), "c432", "-accelerate", "0", "-probable", "0"}, "advice 1 4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* file : {"c432.1.duve", "c432.4.duve"}) {
    SCOPED_TRACE(file);
    const std::string text = kyp::test::read_file(a.dir / file);
    EXPECT_GT(count(text, "\nTPO ") + count(text, "\nTM "), 0) << text;
    fs::copy_file(a.dir / file, a.dir / "back.scn", fs::copy_options::overwrite_existing);
    const RunResult b = a.run({a.duve(), "c432", "-sp", "-scan_file", "back.scn", "-nosimulate", "-nosummary"}, "");
    EXPECT_EQ(b.status, 0) << b.out;
    EXPECT_EQ(b.out.find("ERROR"), std::string::npos) << b.out;
    EXPECT_EQ(count(b.out, "WARNING"), count(b.out, "<21699> WARNING") + count(b.out, "<60004> WARNING")) << b.out;
  }
}

// Option 4 when the flip-flops' scores are all 0 (its output feeds
// nothing), so the normaliser stays below 0.0001 and the nets keep their
// weighted scores: every commit must undo and redo only that weighting.
// Multiplying by the normaliser regardless would zero every score after
// the first choice.
TEST(ControlScores, TestModeInputsWithANormaliserOfZero) {
  kyp::test::TempDir dir, home;
  const std::string netlist =
      "module dff (CK,Q,D);\ninput CK,D;\noutput Q;\nreg Q;\nalways @ (posedge CK)\n  Q <= D;\nendmodule\n"
      "module z(CK,N1,N2,N3,N4,N10,N11,N12);\ninput CK,N1,N2,N3,N4;\noutput N10,N11,N12;\n"
      "  wire N5,N6,N7;\n  dff F0(CK,N6,N1);\n  and A0(N5,N1,N2);\n  or O0(N10,N5,N3);\n"
      "  nand D0(N11,N2,N3);\n  nor R0(N7,N3,N4);\n  and A1(N12,N7,N5);\nendmodule\n";
  const std::string bench = "INPUT(1)\nINPUT(2)\nINPUT(3)\nINPUT(4)\nOUTPUT(10)\nOUTPUT(11)\nOUTPUT(12)\n"
                            "6 = DFF(1)\n5 = AND(1, 2)\n10 = OR(5, 3)\n11 = NAND(2, 3)\n7 = NOR(3, 4)\n"
                            "12 = AND(7, 5)\n";
  kyp::test::write_file(dir / "orig.v", netlist);
  kyp::test::write_file(dir / "z.bench", bench);
  kyp::test::write_file(dir / "top.v",
                        std::regex_replace(netlist, std::regex(R"(module dff \([\s\S]*?endmodule\n)"), ""));
  kyp::test::write_file(dir / "dff_lib.v", kernel_test::kDff1Library);
  kyp::test::write_file(dir / "z.dizoruzo", "timeplate tp period 100ns\n  CK := input [ 0ns:D, 40ns:S, 60ns:D ];\n"
                                            "end\nhyperactive 0\nhypertrophic 0\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  opt.env["HOME"] = home.path().string();
  RunResult r = kyp::test::run({kyp::test::bin("vlcc"), "top.v", "-v", "dff_lib.v"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Vectors that hold N2 at 0: the AND gates block, their inputs gain demand.
  kyp::test::write_file(dir / "z.vec", "01000\n00010\n01001\n00100\n01100\n00000\n");
  r = kyp::test::run({"python3", (kyp::test::source_dir() / "duve/tests/score_oracle.py").string(), "orig.v", "z",
                      "z.nnm", "z.flt", "z.vec", "z.bench", "4"},
                     opt);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> want;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) want.push_back(l);
  ASSERT_GE(want.size(), 2u) << r.out;
  opt.input = "maxtmi 4\nadvice 4\n";
  r = kyp::test::run({kyp::test::bin("kyp_duve"), "z", "-accelerate", "0", "-probable", "0"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> got;
  const size_t from = r.out.find("OPTION 4: Test Mode Inputs");
  ASSERT_NE(from, std::string::npos) << r.out;
  std::istringstream lines(r.out.substr(from, r.out.find("\n  -------", from) - from));
  for (std::string l; std::getline(lines, l);) {
    char net[256];
    int p = 0, v = 0, score = 0;
    if (std::sscanf(l.c_str(), " Net %255s though seemingly controllable is not being controlled to %d (control score %d).",
                    net, &v, &score) == 3)
      got.push_back("SEEM " + std::string(net) + " " + std::to_string(v) + " " + std::to_string(score));
    else if (std::sscanf(l.c_str(), "%d. %255s %d %d", &p, net, &v, &score) == 4)
      got.push_back("TMI " + std::string(net) + " " + std::to_string(v) + " " + std::to_string(score));
  }
  EXPECT_EQ(got, want) << r.out.substr(from);
}

}  // namespace
