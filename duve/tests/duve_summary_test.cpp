// kyp_duve's circuit summary and analysis commands: the ISCAS circuits
// against an independent Python oracle (summary_oracle.py: type counts,
// ports, uninitialisable flip-flops, longest path, largest cone), and small
// hand-made designs whose figures are worked out by hand
// (monostable classes, ripple chains, cross-coupled pairs, self-loops,
// single-precision percentages, displayhigh arguments, long chains).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
using kyp::test::RunResult;

namespace {

std::string oracle_script() { return (kyp::test::source_dir() / "duve/tests/summary_oracle.py").string(); }

// The value after `label` on the first line holding it, or -1.
long value_after(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  return std::stol(text.substr(at + label.size()));
}

// A name as printed without its escape (a leading backslash, trailing blanks).
std::string plain(std::string name) {
  if (!name.empty() && name[0] == '\\') name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The nets listed by "identify longestpath".
std::vector<std::string> path_nets(const std::string& out) {
  std::vector<std::string> nets;
  const size_t at = out.find("Longest combinational path is from");
  if (at == std::string::npos) return nets;
  std::istringstream in(out.substr(at));
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "    Net:        ";
    if (line.rfind(key, 0) == 0) nets.push_back(plain(line.substr(key.size())));
    if (line == "  }") break;
  }
  return nets;
}

struct Design : kyp::test::Workspace {
  explicit Design(const char* text) {
    kyp::test::write_file(dir / "top.v", text);
    const RunResult r = run({kyp::test::bin("vlcc"), "top.v"}, "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  RunResult duve(const std::string& input, std::vector<std::string> opts = {}) const {
    std::vector<std::string> argv{kyp::test::bin("kyp_duve"), "top"};
    argv.insert(argv.end(), opts.begin(), opts.end());
    return run(argv, input);
  }
};

}  // namespace

// One case per circuit, so that ctest spreads the circuits over its jobs.
class DuveSummaryIscas : public testing::TestWithParam<const char*> {};

TEST_P(DuveSummaryIscas, FiguresMatchTheOracle) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const std::string circuit = GetParam();
  const fs::path bench = circuits / (circuit[0] == 'c' ? "iscas85" : "iscas89") / (circuit + ".bench");
  const kyp::test::Workspace w;
  const std::string model = bench.stem();
  RunResult r = kyp::test::run({"python3", (kyp::test::source_dir() / "sim/tests/bench2ckt.py").string(),
                                bench.string(), w.dir.path().string(), model, "--no-dump"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = kyp::test::run({"python3", oracle_script(), bench.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, long> want;
  std::map<std::string, long> types;
  std::set<std::string> apexes;
  {
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream l(line);
      std::string key;
      l >> key;
      if (key == "type") {
        std::string name;
        long n;
        l >> name >> n;
        types[name] = n;
      } else if (key == "cone") {
        l >> want["cone"];
        std::string a;
        while (l >> a) apexes.insert(a);
      } else {
        l >> want[key];
      }
    }
  }
  const RunResult d = w.run({kyp::test::bin("kyp_duve"), model}, "identify longestpath\n");
  ASSERT_EQ(d.status, 0) << d.err;
  const std::string& out = d.out;
  EXPECT_NE(out.find("Circuit Summary for " + model + "\n"), std::string::npos);
  EXPECT_EQ(value_after(out, "  Total number of KYP primitives used"), want["elements"]);
  for (const auto& [name, n] : types) EXPECT_EQ(value_after(out, "      " + name + " "), n) << name;
  EXPECT_EQ(value_after(out, "  Number of primary inputs"), want["inputs"]);
  EXPECT_EQ(value_after(out, "  Number of primary outputs"), want["outputs"]);
  EXPECT_EQ(out.find("Number of combinational loops"), std::string::npos);
  EXPECT_EQ(out.find("ripple logic chains"), std::string::npos);
  for (const char* k : {"uninit", "uninit0", "uninit1"}) {
    const char* label = std::string(k) == "uninit"    ? "  Number of uninitializable storage elements"
                        : std::string(k) == "uninit0" ? "  Number of storage elements not initializable to 0"
                                                      : "  Number of storage elements not initializable to 1";
    EXPECT_EQ(std::max(0L, value_after(out, label)), want[k]) << k;
  }
  if (want["elements"] == 0) {  // an empty netlist: the conditional lines are left out
    EXPECT_EQ(out.find("Longest combinational path"), std::string::npos);
    EXPECT_EQ(out.find("Largest combinational cone"), std::string::npos);
    EXPECT_NE(out.find("  No Dead Logic\n"), std::string::npos);
    return;
  }
  EXPECT_EQ(value_after(out, " through ") + 1, want["longest"]);
  const std::vector<std::string> path = path_nets(out);
  ASSERT_EQ(static_cast<long>(path.size()), want["longest"]);
  std::vector<std::string> check{"python3", oracle_script(), bench.string(), "--path"};
  check.insert(check.end(), path.begin(), path.end());
  r = kyp::test::run(check);
  EXPECT_EQ(r.out, "path ok\n");
  const std::string cone_label = "  Largest combinational cone has apex at net ";
  const size_t cone_at = out.find(cone_label);
  ASSERT_NE(cone_at, std::string::npos);
  std::istringstream cone(out.substr(cone_at + cone_label.size()));
  std::string apex, word;
  long drivers = 0;
  cone >> apex;
  while (cone >> word && word != "has") {
  }
  cone >> drivers;
  apex = plain(apex);
  EXPECT_TRUE(apexes.count(apex)) << apex;
  EXPECT_EQ(drivers, want["cone"]);
}

INSTANTIATE_TEST_SUITE_P(Iscas, DuveSummaryIscas,
                         testing::Values("c17", "c432", "c499", "c880", "c1355", "s1196", "s1238", "s1423", "s1488",
                                         "s27", "s298", "s344", "s349", "s382", "s38417", "s386", "s400", "s420",
                                         "s444", "s510", "s526", "s641", "s713", "s820", "s832", "s953"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// f1 clocks f2 through a buffer (a ripple chain of 2); n_a/n_b a NAND pair;
// f3 clears itself through an inverter (monostable in 0 state), f4 through
// an inverter and an AND with another input (potential, 0 state), f5
// through an AND alone (none).
constexpr const char* kShapes = R"(
module top (ck, d, a, b, e, q1, q2, x, y, m3, m4, m5, l1, l2, l3);
  input ck, d, a, b, e;
  output q1, q2, x, y, m3, m4, m5, l1, l2, l3;
  wire ck2, c3, i4, c4, c5;
  kyp_dff1 f1 (q1, d, ck, 1'b1, 1'b1);
  buf g1 (ck2, q1);
  kyp_dff1 f2 (q2, d, ck2, 1'b1, 1'b1);
  nand n_a (x, a, y);
  nand n_b (y, b, x);
  not i3 (c3, m3);
  kyp_dff1 f3 (m3, d, ck, 1'b1, c3);
  not i4g (i4, m4);
  and a4 (c4, i4, e);
  kyp_dff1 f4 (m4, d, ck, 1'b1, c4);
  and a5 (c5, m5, e);
  kyp_dff1 f5 (m5, d, ck, 1'b1, c5);
  kyp_dlatch la1 (l1, d, ck, 1'b1, 1'b1);
  kyp_dlatch la2 (l2, d, ck, 1'b1, 1'b1);
  kyp_dlatch la3 (l3, d, ck, 1'b1, 1'b1);
endmodule
)";

TEST(DuveSummaryDesigns, ShapesAreFoundAndListed) {
  Design d(kShapes);
  const RunResult r = d.duve(
      "identify monostables\nidentify ripplelogic\nidentify ripplelogic f1\nidentify ripplelogic f2\n"
      "identify ripplelogic g1\nidentify ripplesources\nidentify crosscoupledlatch\nidentify coupledlatches\n"
      "identify loops\nclassify\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& o = r.out;
  for (const char* want : {
           "  Total number of KYP primitives used                      15\n\n",
           "  Percentage number of DLATCHs                          20.00 %\n",
           "  Percentage number of DFF1s                            33.33 %\n",
           "  Number of combinational loops                             1\n\n",
           "  Number of cross coupled latches                           1\n\n",
           "  Number of monostables                                     1\n\n",
           "  Number of potential monostables                           1\n\n",
           "  Number of ripple logic chains                             1\n"
           "      Length of longest ripple chain                        2\n\n",
           "Monostables in 0 state :\n\nElement:    f3\ntype:       KYP_DFF1\n\n"
           "Potential monostables in 0 state :\n\nElement:    f4\ntype:       KYP_DFF1\n\n\n",
           "\nThere is 1 ripple logic chain in the circuit.\n\n\nRipple chain 1 has 2 elements:\n\n"
           "   Element f1\n    type:  KYP_DFF1\n\n   Element f2\n    type:  KYP_DFF1\n\n",
           "\nRipple Chains beginning with f1:\n\n Ripple chain 1 has 2 elements:\n\n",
           "\nNo ripple logic chains beginning with f2.\n\n",
           "\nState Elements at the Start of a Ripple Chain:\n\n  f1 (type KYP_DFF1) - 1 chain.\n\n",
           "\nCross coupled NAND latches :\n\n  Elements :  n_a  and  n_b\n\n",
           "\nThere is 1 strongly connected component in the circuit.\n\n\nComponent 1 has 2 nets.\n\n",
           " Smallest loop has 2 nets:\n\n  {\n",
           "\nThis function is yet to be implemented.\n\n",
       })
    EXPECT_NE(o.find(want), std::string::npos) << want << "\n---\n" << o;
  EXPECT_NE((r.out + r.err).find("<60315>"), std::string::npos) << r.err;
  EXPECT_EQ(o.find("f5\n"), std::string::npos);
  // The alias lists the same pair again.
  const std::string pair = "  Elements :  n_a  and  n_b\n\n";
  EXPECT_NE(o.find(pair, o.find(pair) + 1), std::string::npos);
}

// A buffer whose output feeds itself through an AND (one net, self-loop),
// and a ring of flip-flops clocking each other with one more at the end.
constexpr const char* kLoops = R"(
module top (d, a, q1, q2, q3, s);
  input d, a;
  output q1, q2, q3, s;
  and g (s, s, a);
  kyp_dff1 r1 (q1, d, q2, 1'b1, 1'b1);
  kyp_dff1 r2 (q2, d, q1, 1'b1, 1'b1);
  kyp_dff1 r3 (q3, d, q1, 1'b1, 1'b1);
endmodule
)";

TEST(DuveSummaryDesigns, SelfLoopAndClockRing) {
  Design d(kLoops);
  const RunResult r = d.duve("identify loops\nidentify ripplelogic\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& o = r.out;
  EXPECT_NE(o.find("\nComponent 1 has 1 net (self-loop).\n\n All nets:\n\n Net s\n\n"
                   " Smallest loop has 1 net (self-loop):\n\n  {\n    Net:        s\n"),
            std::string::npos)
      << o;
  // The ring r1 <-> r2 never reaches an element without a clock source:
  // the walk back from r3 stops at the first element met twice.
  EXPECT_NE(o.find("\nRipple chain 1 has 3 elements:\n\n   Element r2\n    type:  KYP_DFF1\n\n   Element r1\n"
                   "    type:  KYP_DFF1\n\n   Element r3\n"),
            std::string::npos)
      << o;
}

TEST(DuveSummaryDesigns, DisplayhighArgumentsAndOrder) {
  Design d(R"(
module top (a, b, y);
  input a, b;
  output y;
  and g (y, a, b);
endmodule
)");
  const RunResult r = d.duve(
      "displayhigh potency 0\ndisplayhigh potency x\ndisplayhigh potency -2\ndisplayhigh potency 9\n"
      "displayhigh onepotency\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE((r.out + r.err).find("<60308> WARNING: Invalid integer argument 0. Command ignored."), std::string::npos) << r.err;
  EXPECT_NE((r.out + r.err).find("<60308> WARNING: Invalid integer argument x. Command ignored."), std::string::npos) << r.err;
  // Negative: only the singular heading.
  EXPECT_NE(r.out.find("\nNet with the highest potency value:\n\n"), std::string::npos) << r.out;
  // n above the net count: every net, highest last in the passes, printed first.
  const size_t many = r.out.find("\nNets with the 3 highest potency values:\n");
  ASSERT_NE(many, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Net:       b\nPotency:   1\ndriver:    primary input\n", many), std::string::npos);
  EXPECT_NE(r.out.find("Net:       y\nPotency:   0\ndriver:    g.Z", many), std::string::npos);
  EXPECT_NE(r.out.find("\nNet with the highest one potency value:\n\nNet:         b\nOne potency: 1\n"),
            std::string::npos)
      << r.out;
}

// 10^5 buffers and an AND at the end: every walk is as deep as the chain.
TEST(DuveSummaryDesigns, LongChainNeedsNoDeepRecursion) {
  std::string text = "module top (a, b, y);\n  input a, b;\n  output y;\n  wire [100000:0] w;\n  buf g0 (w[0], a);\n";
  for (int i = 1; i <= 100000; ++i)
    text += "  buf g" + std::to_string(i) + " (w[" + std::to_string(i) + "], w[" + std::to_string(i - 1) + "]);\n";
  text += "  and ga (y, w[100000], b);\nendmodule\n";
  Design d(text.c_str());
  const RunResult r = d.duve("identify longestpath\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  Longest combinational path is between a and y through 100002 gates.\n"), std::string::npos)
      << r.out.substr(0, 3000);
  EXPECT_NE(r.out.find("  Largest combinational cone has apex at net y and has 2 drivers.\n"), std::string::npos);
}

// The cone of z runs through the NAND ring p/q (both reach a and b), stops
// at the flip-flop f and reaches c, d and e: six drivers, each once.
TEST(DuveSummaryDesigns, ConeCountsThroughRingsAndFlipFlops) {
  Design d(R"(
module top (a, b, c, d, e, ck, y, z);
  input a, b, c, d, e, ck;
  output y, z;
  wire p, q, r, f, s;
  nand n1 (p, a, q);
  nand n2 (q, b, p);
  and g1 (r, p, c);
  kyp_dff1 ff (f, r, ck, 1'b1, 1'b1);
  or g2 (s, r, f, d);
  buf g3 (y, s);
  and g4 (z, s, q, e);
endmodule
)");
  const RunResult r = d.duve("summary\nidentify largestcone\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  Largest combinational cone has apex at net z and has 6 drivers.\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("There are 6 drivers at the base of the cone.\n"), std::string::npos) << r.out;
}

// Three latches among seven elements: single precision gives 42.86.
TEST(DuveSummaryDesigns, PercentageInSinglePrecision) {
  Design d(R"(
module top (d, e, y);
  input d, e;
  output y;
  wire l1, l2, l3, t1, t2;
  kyp_dlatch la1 (l1, d, e, 1'b1, 1'b1);
  kyp_dlatch la2 (l2, l1, e, 1'b1, 1'b1);
  kyp_dlatch la3 (l3, l2, e, 1'b1, 1'b1);
  buf b1 (t1, l3);
  buf b2 (t2, t1);
  buf b3 (y, t2);
  not n4 (unused, d);
endmodule
)");
  const RunResult r = d.duve("");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  Percentage number of DLATCHs                          42.86 %\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("      INV_GATE                                              1\n"), std::string::npos);
}

// updatefaults: every record keeps element, pin and type; a status changes
// only to UNDETECTABLE (the faults on the tied SET/CLR pins); writing the
// list read at start-up leaves no temporary file; a folder that does not
// exist is fatal 60301 and nothing is written.
TEST(DuveSummaryDesigns, UpdatefaultsRewritesStatusesSafely) {
  Design d(kShapes);
  const std::string before = kyp::test::read_file(d.dir / "top.flt");
  RunResult r = d.duve("updatefaults new.flt\nupdatefaults\n", {"-nosummary"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\nUpdating fault file 'new.flt'...\n\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nUpdating fault file 'top.flt'...\n\n"), std::string::npos) << r.out;
  auto records = [](const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    std::string line;
    bool header = false;
    while (std::getline(in, line)) {
      if (line.rfind("--", 0) == 0) continue;
      std::istringstream l(line);
      std::vector<std::string> f;
      std::string w;
      while (l >> w) f.push_back(w);
      if (!header) {
        header = true;
        continue;
      }
      out.push_back(f);
    }
    return out;
  };
  const auto old_recs = records(before), new_recs = records(kyp::test::read_file(d.dir / "new.flt"));
  ASSERT_EQ(old_recs.size(), new_recs.size());
  int changed = 0;
  for (size_t i = 0; i < old_recs.size(); ++i) {
    ASSERT_GE(new_recs[i].size(), 4u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(old_recs[i][static_cast<size_t>(k)], new_recs[i][static_cast<size_t>(k)]);
    if (old_recs[i][3] != new_recs[i][3]) {
      EXPECT_EQ(new_recs[i][3], "3");
      ++changed;
    }
  }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(kyp::test::read_file(d.dir / "top.flt").substr(kyp::test::read_file(d.dir / "top.flt").find('\n')),
            kyp::test::read_file(d.dir / "new.flt").substr(kyp::test::read_file(d.dir / "new.flt").find('\n')));
  for (const auto& e : fs::directory_iterator(d.dir.path()))
    EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();
  const std::string kept = kyp::test::read_file(d.dir / "top.flt");
  r = d.duve("updatefaults nodir/x.flt\n", {"-nosummary"});
  EXPECT_NE((r.out + r.err).find("<60301> ABORT: Cannot open output file nodir/x.flt for writing."), std::string::npos)
      << r.out << r.err;
  EXPECT_EQ(kyp::test::read_file(d.dir / "top.flt"), kept);
  EXPECT_FALSE(fs::exists(d.dir / "nodir"));
}
