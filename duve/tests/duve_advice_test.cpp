// The advice command's observation points and the advice fault lists,
// against advice_oracle.py (serial fault simulation of the Verilog netlist
// and its own greedy pick), and the command's argument handling and
// refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "duve/tests/advisor_fixture.h"

namespace fs = std::filesystem;
using kyp::test::RunResult;

namespace {

using fault_key = std::tuple<int, int, int>;

// What the oracle script printed. unsensitized stays -1 when no UNSENS line came, which cannot
// pass for a count of 0. A tpo entry holds the net name, the added faults, the total and the
// running sum, in the order of the picks.
struct Oracle {
  int unsensitized = -1;
  std::vector<std::tuple<std::string, int, int, int>> tpo;
  std::set<fault_key> observable, detected;
};

Oracle run_oracle(const duve_test::IscasAdvisor& a, int init, int maxtpo, int pertpo, const std::string& noobs) {
  const std::string m = a.model;
  const RunResult o = a.run({"python3", (kyp::test::source_dir() / "duve/tests/advice_oracle.py").string(), "orig.v",
                             m, m + ".nnm", m + ".flt", m + ".vec", std::to_string(init), std::to_string(maxtpo),
                             std::to_string(pertpo), noobs});
  // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
  // function that returns one. After a failure the caller gets whatever was parsed.
  EXPECT_EQ(o.status, 0) << o.err;
  Oracle r;
  std::istringstream in(o.out);
  std::string word;
  while (in >> word) {
    if (word == "UNSENS") in >> r.unsensitized;
    else if (word == "TPO") {
      std::string name;
      int add, total, cum;
      in >> name >> add >> total >> cum;
      r.tpo.emplace_back(name, add, total, cum);
    } else {
      int e, p, v;
      in >> e >> p >> v;
      (word == "OBS" ? r.observable : r.detected).emplace(e, p, v);
    }
  }
  return r;
}

// Records of a fault-list file: (element, pin, value) -> status.
std::map<fault_key, int> read_flt(const fs::path& path) {
  std::map<fault_key, int> out;
  std::istringstream in(kyp::test::read_file(path));
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    // The first line that is neither empty nor a "--" comment is the header and is skipped; it
    // must not be read as a fault record.
    if (header) {
      header = false;
      continue;
    }
    std::istringstream l(line);
    int e, p, v, s;
    // Lines that do not start with four integers are dropped, and a repeated key keeps the status
    // of its last line.
    if (l >> e >> p >> v >> s) out[{e, p, v}] = s;
  }
  return out;
}

struct AdviceCase {
  const char* set;
  const char* name;
  int vectors;
  int init;  // 0: not set
  int maxtpo, pertpo;
  bool noobs_best;  // forbid the point the oracle picks first
};

class AdviceOracle : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(AdviceOracle, ObservationPointsAndFaultListsMatchTheGreedyPick) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const AdviceCase c = GetParam();
  duve_test::IscasAdvisor a;
  // An ASSERT inside prepare only leaves prepare itself; this wrapper stops the test as well, so
  // that it does not go on with half a workspace.
  ASSERT_NO_FATAL_FAILURE(a.prepare(circuits, c.set, c.name, c.vectors));
  std::string noobs;
  // A first run without a ban finds the best point, and the second run forbids exactly that one.
  // The ban is thus known to change the result, which an arbitrary net name would not ensure.
  if (c.noobs_best) {
    const Oracle free = run_oracle(a, c.init, c.maxtpo, c.pertpo, "");
    ASSERT_FALSE(free.tpo.empty());
    noobs = std::get<0>(free.tpo.front());
  }
  const Oracle want = run_oracle(a, c.init, c.maxtpo, c.pertpo, noobs);
  std::string input;
  // init_vector_num has to come before simulate to count for that run; -nosimulate below leaves
  // the simulation to this command. For 0 the command is left out, which tests the default.
  if (c.init > 0) input += "init_vector_num " + std::to_string(c.init) + "\n";
  input += "simulate\nmaxtpo " + std::to_string(c.maxtpo) + "\npertpo " + std::to_string(c.pertpo) + "\n";
  if (!noobs.empty()) input += "noobs " + noobs + "\n";
  input += "advice 1\nobsoutflt\noutflt\n";
  const RunResult r = a.run({a.duve(), c.name, "-accelerate", "0", "-probable", "0", "-nosimulate"}, input);
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  // Header counters and the unsensitized count.
  int sig = 0, hard = 0, probable = 0, unsens = 0;
  const size_t h = r.out.find("\nTotal detectable faults ");
  ASSERT_NE(h, std::string::npos) << r.out;
  // All four numbers must be read, hence the 4: a changed wording makes sscanf stop early and
  // fails here instead of leaving zeros for the checks below.
  ASSERT_EQ(std::sscanf(r.out.c_str() + h, "\nTotal detectable faults %d: Hard detects %d, Probables %d "
                                           "Unsensitized %d.", &sig, &hard, &probable, &unsens), 4);
  EXPECT_EQ(unsens, want.unsensitized);
  // The upper-bound remark must be there when unsensitized faults remain and absent when there are
  // none; comparing two booleans checks both directions.
  EXPECT_EQ(r.out.find("is an upper bound on the coverage") != std::string::npos, unsens != 0);

  // The TPO lines of the report file.
  const std::string file = kyp::test::read_file(a.dir / (std::string(c.name) + ".1.duve"));
  std::vector<std::tuple<std::string, int, int, int>> got;
  {
    std::istringstream lines(file);
    for (std::string l; std::getline(lines, l);) {
      if (l.rfind("TPO ", 0) != 0) continue;
      char name[256];
      int add = 0, total = 0, cum = 0;
      // The width 255 leaves room for the closing null in name. A TPO line in another form is
      // reported as a failure, as skipping it would hide it from the comparison.
      if (std::sscanf(l.c_str(), "TPO %255s -- %d(%d) %d", name, &add, &total, &cum) == 4)
        got.emplace_back(name, add, total, cum);
      else ADD_FAILURE() << l;
    }
  }
  // Compares names, counts and order, so the same points picked in another sequence fail too.
  EXPECT_EQ(got, want.tpo) << r.out;
  EXPECT_EQ(file.rfind("-- OPTION 1\n", 0), 0u) << file;
  if (!noobs.empty()) {
    for (const auto& t : got) EXPECT_NE(std::get<0>(t), noobs);
  }

  // The summary sentence, singular or plural.
  const int points = static_cast<int>(want.tpo.size());
  // The last entry's running sum is the gain of all points together. With no points, or points
  // that gain nothing, the summary sentence must be missing altogether.
  const int cumulative = points == 0 ? 0 : std::get<3>(want.tpo.back());
  if (cumulative == 0) {
    EXPECT_EQ(r.out.find("The above"), std::string::npos);
  } else {
    char text[512];
    // For example 200 faults, 150 hard, 10 probable and one point that adds 20 give "1 observation
    // point yields 20 additional faults", a coverage of 90.00% and a boost of +10.00%.
    std::snprintf(text, sizeof text,
                  "\n  The above %d observation point%s yield%s %d additional faults.\n  This boosts coverage to "
                  "%4.2f%% (+%4.2f%%).\n",
                  points, points >= 2 ? "s" : "", points >= 2 ? "" : "s", cumulative,
                  (static_cast<double>(hard) + probable + cumulative) * 100.0 / sig, cumulative * 100.0 / sig);
    EXPECT_NE(r.out.find(text), std::string::npos) << text << r.out;
  }

  // outflt: the run's statuses; obsoutflt: the same with the picked faults DETECTED.
  const auto sim = read_flt(a.dir / (std::string(c.name) + ".sim.out.flt"));
  const auto obs = read_flt(a.dir / (std::string(c.name) + ".obs.out.flt"));
  ASSERT_FALSE(sim.empty());
  // Equal sizes, together with the lookup of each key in the loop, prove that both files list the
  // same faults.
  ASSERT_EQ(sim.size(), obs.size());
  for (const auto& [key, status] : sim) {
    // Records with status 2 are not held against the oracle's detected set, but they still take
    // part in the comparison of the two files below.
    if (status != 2) {
      EXPECT_EQ(status == 1, want.detected.count(key) == 1) << std::get<0>(key) << " " << std::get<1>(key);
    }
    const auto o = obs.find(key);
    ASSERT_NE(o, obs.end());
    // A fault seen at a picked point must read 1 whatever it was before; the others must keep the
    // status of the simulation run.
    EXPECT_EQ(o->second, want.observable.count(key) ? 1 : status) << std::get<0>(key) << " " << std::get<1>(key);
  }
}

// The values reach the ends of the limits: maxtpo 0 and 1, pertpo 1 and 1000. Cases with init set
// start counting later, and s27 is the circuit with flip-flops, as prepare takes the iscas89 set
// as sequential.
INSTANTIATE_TEST_SUITE_P(Iscas, AdviceOracle,
                         ::testing::Values(AdviceCase{"iscas85", "c17", 6, 0, 256, 2, false},
                                           AdviceCase{"iscas85", "c17", 6, 0, 1, 1, false},
                                           AdviceCase{"iscas85", "c432", 8, 0, 256, 2, false},
                                           AdviceCase{"iscas85", "c432", 8, 4, 5, 3, true},
                                           AdviceCase{"iscas85", "c432", 8, 0, 0, 2, false},
                                           AdviceCase{"iscas85", "c880", 12, 0, 20, 2, false},
                                           AdviceCase{"iscas85", "c880", 12, 0, 256, 1000, false},
                                           AdviceCase{"iscas89", "s27", 30, 0, 256, 1, false},
                                           AdviceCase{"iscas89", "s27", 30, 5, 256, 2, false}));

// Argument reading, the needs-arguments text, the refusals without vectors
// or before the initialisation vector, and a report file that cannot be
// written.
TEST(AdviceCommand, ArgumentsAndRefusals) {
  KYP_REQUIRE_CIRCUITS(circuits);
  duve_test::IscasAdvisor a;
  ASSERT_NO_FATAL_FAILURE(a.prepare(circuits, "iscas85", "c17", 6));
  const std::string needs = "\nThe advice command needs some arguments as described below :\n\nDisplay advice on";
  const std::string header = "ADVICE ON DFT TO BE ADDED TO THE CIRCUIT";
  struct Case {
    const char* command;
    bool needs, header, option1;
    const char* warning;
  };
  // An invalid argument alone leads to the same text as no argument, while next to a valid one it
  // costs a warning and the valid option still runs. The last case names option 1 twice and must
  // run it once. A null warning means that none is checked.
  const Case cases[] = {
      {"advice", true, false, false, nullptr},
      {"advice 5", true, false, false, "<60236> WARNING: Invalid argument '5'."},
      {"advice x 1", false, true, true, "<60236> WARNING: Invalid argument 'x'."},
      {"advice ALL", false, true, true, nullptr},
      {"advice a", false, true, true, nullptr},
      {"advice 4 1 1", false, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const RunResult r = a.run({a.duve(), "c17", "-accelerate", "0"}, std::string(c.command) + "\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find(needs) != std::string::npos, c.needs) << r.out;
    EXPECT_EQ(r.out.find(header) != std::string::npos, c.header) << r.out;
    const size_t first = r.out.find("OPTION 1 : (Observation Points Only)");
    EXPECT_EQ(first != std::string::npos, c.option1);
    if (c.option1) {
      // The search restarts one character after the first heading, so a hit means a second run of
      // the option.
      EXPECT_EQ(r.out.find("OPTION 1 :", first + 1), std::string::npos) << "option 1 ran twice";
    }
    if (c.warning != nullptr) {
      EXPECT_NE(r.out.find(c.warning), std::string::npos) << r.out;
    }
  }

  // Without vectors, and before the initialisation vector.
  const std::string sep = "\n  ---------------------------------------------------------------------\n\n";
  // With -nosimulate and no simulate command there are no results to advise on. The report file
  // then holds the refusal as a comment, and obsoutflt must not leave a fault list behind.
  RunResult r = a.run({a.duve(), "c17", "-accelerate", "0", "-nosimulate"}, "advice 1\nobsoutflt\n");
  const std::string none = "Option 1 cannot be advised without simulation of vectors.";
  EXPECT_NE(r.out.find("\n" + none + "\n" + sep), std::string::npos) << r.out;
  EXPECT_EQ(kyp::test::read_file(a.dir / "c17.1.duve"), "-- " + none + "\n");
  EXPECT_FALSE(fs::exists(a.dir / "c17.obs.out.flt"));
  // The workspace has 6 vectors, so vector 100 is never reached, although a simulation did run.
  r = a.run({a.duve(), "c17", "-accelerate", "0", "-nosimulate"}, "init_vector_num 100\nsimulate\nadvice 1\n");
  const std::string early = "Initialization vector number has not been reached. Option 1 cannot be advised.";
  EXPECT_NE(r.out.find("\n" + early + "\n" + sep), std::string::npos) << r.out;
  EXPECT_EQ(kyp::test::read_file(a.dir / "c17.1.duve"), "-- " + early + "\n");

  // A report file that cannot be put in place: the screen report stays
  // complete and the failure is said.
  fs::remove(a.dir / "c17.1.duve");
  // A directory takes the place of the report file left by the runs above. The file inside
  // matters: an empty directory could simply be removed, a filled one withstands a plain remove or
  // rename.
  fs::create_directory(a.dir / "c17.1.duve");
  kyp::test::write_file(a.dir / "c17.1.duve" / "keep", "x");
  r = a.run({a.duve(), "c17", "-accelerate", "0"}, "advice 1\n");
  EXPECT_NE(r.out.find("Can't write c17.1.duve file."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The above"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// Option 4's lines, advised ("TMI") and seemingly controllable ("SEEM"),
// from the screen report.
std::vector<std::string> option4_lines(const std::string& out) {
  std::vector<std::string> got;
  const size_t from = out.find("OPTION 4: Test Mode Inputs");
  if (from == std::string::npos) return got;
  // Cuts the report from the heading to the next separator. If no separator follows, find gives
  // npos and the length is still huge, so substr takes everything to the end.
  std::istringstream lines(out.substr(from, out.find("\n  -------", from) - from));
  for (std::string l; std::getline(lines, l);) {
    char net[256];
    int p = 0, v = 0, score = 0;
    // The return value counts the converted fields, so 3 or 4 shows which form matched; table
    // headings and other text match neither and are dropped. Both forms are rewritten as "KIND net
    // value score", the form of the oracle's lines.
    if (std::sscanf(l.c_str(), " Net %255s though seemingly controllable is not being controlled to %d (control score %d).",
                    net, &v, &score) == 3)
      got.push_back("SEEM " + std::string(net) + " " + std::to_string(v) + " " + std::to_string(score));
    else if (std::sscanf(l.c_str(), "%d. %255s %d %d", &p, net, &v, &score) == 4)
      got.push_back("TMI " + std::string(net) + " " + std::to_string(v) + " " + std::to_string(score));
  }
  return got;
}

struct TmiCase {
  const char* name;
  int vectors;
  int maxtmi;
};

class TmiOracle : public ::testing::TestWithParam<TmiCase> {};

// The scores of the nets and every pick, commit and "seemingly
// controllable" refusal agree with the single-precision transcription.
TEST_P(TmiOracle, PicksAndScoresMatchTheTranscription) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const TmiCase c = GetParam();
  duve_test::IscasAdvisor a;
  ASSERT_NO_FATAL_FAILURE(a.prepare(circuits, "iscas85", c.name, c.vectors));
  const std::string m = c.name;
  const RunResult o =
      a.run({"python3", (kyp::test::source_dir() / "duve/tests/score_oracle.py").string(), "orig.v", m, m + ".nnm",
             m + ".flt", m + ".vec", (circuits / "iscas85" / (m + ".bench")).string(), std::to_string(c.maxtmi)});
  ASSERT_EQ(o.status, 0) << o.err;
  std::vector<std::string> want;
  // The oracle's lines are kept whole and in order, so the comparison below covers net, value,
  // score and the sequence of picks at once.
  std::istringstream in(o.out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) want.push_back(l);
  const RunResult r = a.run({a.duve(), c.name, "-accelerate", "0", "-probable", "0"},
                            "maxtmi " + std::to_string(c.maxtmi) + "\nadvice 4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(option4_lines(r.out), want) << r.out;
  // The file: one TM line per advised net.
  const std::string file = kyp::test::read_file(a.dir / (m + ".4.duve"));
  EXPECT_EQ(file.rfind("\n-- OPTION 4 \n--           Net", 0), 0u) << file;
  size_t tm = 0;
  for (const std::string& w : want) {
    // Nets reported as SEEM are not advised and are not looked for in the file.
    if (w.rfind("TMI ", 0) != 0) continue;
    std::istringstream l(w);
    std::string kind, net, value, score;
    l >> kind >> net >> value >> score;
    char text[256];
    // "TMI n1 1 79" must appear as TM 1 n1, the words SINGLE TM_1_PIN_n1 and the score 79
    // right-aligned in five columns; both names are padded to 21.
    std::snprintf(text, sizeof text, "TM %s %-21s SINGLE TM_%s_PIN_%-21s -- %5d\n", value.c_str(), net.c_str(),
                  value.c_str(), net.c_str(), std::stoi(score));
    EXPECT_NE(file.find(text), std::string::npos) << text << file;
    ++tm;
  }
  EXPECT_FALSE(want.empty());
  // The larger circuits must advise at least one net, or the loop above would have checked
  // nothing. c17 is exempt and need only give some line.
  if (std::string(c.name) != "c17") {
    EXPECT_GT(tm, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas, TmiOracle,
                         ::testing::Values(TmiCase{"c17", 6, 15}, TmiCase{"c432", 8, 15}, TmiCase{"c432", 8, 3},
                                           TmiCase{"c880", 12, 15}));

// A chain of 10^5 buffers: demand from the unsensitized output fault of the
// gate at its end travels back through the whole chain, and the picks
// withdraw it and clear the fan-out cone through it (no recursion depth).
TEST(ControlScores, HundredThousandBufferChain) {
  const int n = 100000;
  kyp::test::TempDir dir, home;
  std::string v = "module top (a, b, z);\n  input a, b;\n  output z;\n  wire [" + std::to_string(n) + ":0] w;\n";
  v += "  buf g0 (w[0], a);\n";
  for (int i = 1; i <= n; ++i) v += "  buf g" + std::to_string(i) + " (w[" + std::to_string(i) + "], w[" +
                                    std::to_string(i - 1) + "]);\n";
  v += "  and ga (z, w[" + std::to_string(n) + "], b);\nendmodule\n";
  kyp::test::write_file(dir / "top.v", v);
  // One input is 0 in each of the four vectors, so the and gate at the end never drives z to 1 and
  // demand for that value remains.
  kyp::test::write_file(dir / "top.vec", "00\n10\n00\n10\n");
  kyp::test::write_file(dir / "top.dizoruzo",
                        "timeplate tp period 100ns\n  a := input [ 0ns:S ];\nend\nhyperactive 0\nhypertrophic 0\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  // An empty home folder keeps the result independent of the user's own files.
  opt.env["HOME"] = home.path().string();
  RunResult r = kyp::test::run({kyp::test::bin("vlcc"), "top.v"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Only the faults of the gate at the end: the chain's own faults would
  // make every chain net observe all faults before it.
  {
    int ga = 0;
    std::istringstream nnm(kyp::test::read_file(dir / "top.nnm"));
    for (std::string l; std::getline(nnm, l);) {
      std::istringstream w(l);
      std::string a1, a2, extra;
      // The gate's number comes from the line with exactly two words whose second is ga. The
      // assertion below catches a missing name, as filtering for element 0 would select the wrong
      // faults.
      if ((w >> a1 >> a2) && !(w >> extra) && a2 == "ga") ga = std::stoi(a1);
    }
    ASSERT_GT(ga, 0);
    std::istringstream flt(kyp::test::read_file(dir / "top.flt"));
    std::string out, header, l;
    std::vector<std::string> keep;
    while (std::getline(flt, l)) {
      if (l.empty() || l.rfind("--", 0) == 0) continue;
      if (header.empty()) {
        header = l;
        continue;
      }
      if (std::stoi(l) == ga) keep.push_back(l);
    }
    // The last tab-separated field of the header is the number of records and has to match the
    // shortened list: a header ending in 400 becomes one ending in 6 when six lines are kept.
    header = header.substr(0, header.rfind('\t') + 1) + std::to_string(keep.size());
    out = header + "\n";
    for (const std::string& k : keep) out += k + "\n";
    kyp::test::write_file(dir / "top.flt", out);
  }
  opt.input = "maxtmi 3\nadvice 4\n";
  r = kyp::test::run({kyp::test::bin("kyp_duve"), "top", "-accelerate", "0", "-probable", "0"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The chain end carries the demand for 1 and, through the shares, for 0;
  // each commit withdraws its score from the whole chain, so no chain net
  // is listed after it (its fan-in lost the same score).
  const std::vector<std::string> want = {"SEEM b 1 79", "SEEM w[100000] 1 79", "SEEM w[100000] 0 23"};
  EXPECT_EQ(option4_lines(r.out), want) << r.out.substr(r.out.find("Simulating"));
}

}  // namespace
