// Small circuits that show the gate model's rules and the start-up side
// lists: undriven inputs (constant-X gates, tied tri-state enables, a
// flip-flop without number), supply pseudo gates, the 4096-input limit,
// bidirectional ports, internal buses and tri-state outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunResult;
using kyp::test::TempDir;

struct Gate {
  int type = 0, po = 0, ff = 0;
  std::vector<int> fanin, fanout, in, out;
};

// The probe's listing: gates by number, nets by name.
struct Model {
  int elements = 0, inputs = 0;
  std::map<int, Gate> gate;
  std::map<std::string, int> net;   // name -> number
  std::map<int, std::string> name;  // number -> name
  std::vector<std::string> lists;   // bidir / bus / tristate lines
  int ffcount = -1;
  // The gate whose first output is the named net (elements before pseudo gates).
  int driver(const std::string& n) const {
    for (const auto& [g, r] : gate)
      if (g > 0 && !r.out.empty() && r.out[0] == net.at(n)) return g;
    return -1;
  }
  std::vector<std::string> in_names(int g) const {
    std::vector<std::string> v;
    for (int n : gate.at(g).in) v.push_back(name.at(n));
    return v;
  }
};

std::vector<int> numbers(std::istringstream& in) {
  std::vector<int> v;
  std::string w;
  while (in >> w && w != "/" && w != "cc") v.push_back(std::stoi(w));
  return v;
}

Model parse(const std::string& text) {
  Model m;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string w;
    in >> w;
    if (w == "model") {
      std::string k;
      int v;
      while (in >> k >> v) {
        if (k == "elements") m.elements = v;
        if (k == "inputs") m.inputs = v;
      }
    } else if (w == "gate") {
      int g;
      Gate r;
      std::string k;
      in >> g >> k >> r.type >> k >> r.po >> k >> r.ff >> k;
      r.fanin = numbers(in);
      in >> k;
      r.fanout = numbers(in);
      in >> k;
      r.in = numbers(in);
      in >> k;
      r.out = numbers(in);
      m.gate[g] = r;
    } else if (w == "net") {
      int n;
      std::string s;
      in >> n >> s;
      m.net[s] = n;
      m.name[n] = s;
    } else if (w == "ffcount") {
      in >> m.ffcount;
    } else if (w == "bidir" || w == "bus" || w == "tristate") {
      m.lists.push_back(line);
    }
  }
  return m;
}

Model probe(const TempDir& dir, const std::string& model, std::string* out = nullptr) {
  const RunResult r = atg_test::run_probe(dir, {model, "--lists"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  if (out) *out = r.out;
  return parse(r.out);
}

TEST(AtgFixtures, UndrivenInputsAndSupplyNets) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, "und",
                                            "module und (a, en, y, z, z2, q, p);\n"
                                            "  input a, en; output y, z, z2, q, p;\n"
                                            "  wire u, v; supply1 vdd; supply0 gnd;\n"
                                            "  and g1 (y, a, u, v);\n"
                                            "  bufif1 g2 (z, u, en);\n"
                                            "  kyp_tsb t2 (z2, en, u);\n"
                                            "  kyp_dff1 f1 (q, a, u, vdd, vdd);\n"
                                            "  nand g4 (p, vdd, gnd);\n"
                                            "endmodule\n"));
  std::string out;
  const Model m = probe(dir, "und", &out);
  // One line per undriven input, inputs examined from the last to the first.
  EXPECT_NE(out.find(" WARNING: undriven input pin g1.C  \n WARNING: undriven input pin g1.B  \n"), std::string::npos)
      << out;
  EXPECT_NE(out.find(" ERROR: undriven input pin f1.CK \n"), std::string::npos) << out;
  EXPECT_EQ(m.gate.at(m.driver("y")).type, 126) << "an AND with undriven inputs is a constant X";
  EXPECT_EQ(m.gate.at(m.driver("q")).type, 126);
  EXPECT_EQ(m.gate.at(m.driver("q")).ff, 0);
  EXPECT_EQ(m.ffcount, 0) << "a flip-flop with an undriven input gets no number";
  // A BUFIF1 with an undriven data input: enable tied to the supply0 net,
  // the data input stays on record 0.
  const Gate& g2 = m.gate.at(m.driver("z"));
  EXPECT_EQ(g2.type, 43);
  EXPECT_EQ(m.in_names(m.driver("z")), (std::vector<std::string>{"u", "gnd"}));
  EXPECT_EQ(g2.fanin[0], 0);
  EXPECT_EQ(g2.fanin[1], m.driver("gnd"));
  // A TSB (enable first, off at 0) is disabled the same way: its enable
  // goes to the supply0 net.
  const Gate& t2 = m.gate.at(m.driver("z2"));
  EXPECT_EQ(t2.type, 31);
  EXPECT_EQ(m.in_names(m.driver("z2")), (std::vector<std::string>{"gnd", "u"}));
  EXPECT_EQ(t2.fanin[1], 0);
  // Supply pseudo gates after the inputs: supply1 first, then supply0; a
  // gate reading the net on two pins is listed twice.
  const int vdd = m.driver("vdd"), gnd = m.driver("gnd");
  EXPECT_GT(vdd, m.elements + m.inputs);
  EXPECT_GT(gnd, vdd);
  EXPECT_EQ(m.gate.at(vdd).type, 122);
  const int f1 = m.driver("q"), g4 = m.driver("p");
  std::vector<int> readers = {f1, f1, g4};
  std::sort(readers.begin(), readers.end());
  EXPECT_EQ(m.gate.at(vdd).fanout, readers);
  // Input pseudo gates never carry the output mark; elements on outputs do.
  EXPECT_EQ(m.gate.at(m.driver("a")).po, 0);
  EXPECT_EQ(m.gate.at(g4).po, 123);
}

std::string wide_and(int inputs) {
  std::string v = "module wide (a, y);\n  input a; output y;\n  and g (y";
  for (int i = 0; i < inputs; ++i) v += ", a";
  return v + ");\nendmodule\n";
}

TEST(AtgFixtures, FaninLimitIsInclusive) {
  TempDir ok, over;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(ok, "wide", wide_and(4096)));
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(over, "wide", wide_and(4097)));
  RunResult r = atg_test::run_atg(ok, {"wide"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("<714>"), std::string::npos) << r.out;
  const Model m = probe(ok, "wide");
  EXPECT_EQ(m.gate.at(m.driver("a")).fanout.size(), 4096u) << "one entry per reading pin";
  r = atg_test::run_atg(over, {"wide"});
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find("<714> ABORT: Fanin limit exceeded for gate 'g'. The size is 4097, the upper limit is 4096 "),
            std::string::npos)
      << r.out;
}

TEST(AtgFixtures, BidirectionalPortsBusesAndTriStateOutputs) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, "side",
                                            "module side (a, b, en, io, q___I, Q, r, w, w2, s2, z);\n"
                                            "  input a, b, en, q___I; inout io; output Q, r, w, w2, s2, z;\n"
                                            "  tri t, t2; wire m;\n"
                                            "  kyp_tsb t1 (t, en, a);\n"
                                            "  kyp_tsb t2d (t, m, b);\n"
                                            "  and gm (m, en, b);\n"
                                            "  buf g3 (w, t);\n"
                                            "  kyp_tsb t4 (t2, en, a);\n"
                                            "  buf g5 (t2, b);\n"
                                            "  buf g6 (w2, t2);\n"
                                            "  kyp_tsb t3 (io, en, a);\n"
                                            "  nand g4 (r, io, a);\n"
                                            "  and gq (Q, q___I, a);\n"
                                            "  buf gq2 (s2, Q);\n"
                                            "  bufif0 gz (z, a, en);\n"
                                            "endmodule\n"));
  std::string out;
  const Model m = probe(dir, "side", &out);
  auto g = [&](const std::string& n) { return std::to_string(m.driver(n)); };
  auto n = [&](const std::string& s) { return std::to_string(m.net.at(s)); };
  // "q___I" matches the output "Q" ignoring case, but feeds an AND.
  EXPECT_NE(out.find("<718> WARNING: Found a bidirectional port 'Q' which does not match specifications.\n"
                     "It will not be treated as a bidirectional port.\n"),
            std::string::npos)
      << out;
  // The inout: input side -> delay -> wired bus driving io.
  const Gate& del = m.gate.at(m.gate.at(m.driver("io___I")).fanout.at(0));
  ASSERT_EQ(del.type, 36);
  const std::string feed = std::to_string(del.out.at(0));
  std::vector<std::string> want = {
      "bidir in " + g("io___I") + " " + n("io___I") + " out " + g("io") + " " + n("io") + " feed " + feed + " bus " +
          g("io") + " " + n("io"),
      // Buses newest first (io's wired element comes after t's), drivers
      // newest first: the delayed input side (off 42) and the TSB.
      "bus " + g("io") + " classes 1 [in " + std::to_string(m.gate.at(m.driver("io")).in.at(1)) + " ctl " + n("en") +
          " off 0 cls 1 src " + g("en") + "] [in " + feed + " ctl " + n("io___I") + " off 42 cls 1 src " +
          g("io___I") + "]",
      "bus " + g("t") + " classes 1 [in " + std::to_string(m.gate.at(m.driver("t")).in.at(1)) + " ctl " + n("m") +
          " off 0 cls 1 src " + g("b") + " " + g("en") + "] [in " +
          std::to_string(m.gate.at(m.driver("t")).in.at(0)) + " ctl " + n("en") + " off 0 cls 1 src " + g("en") + "]",
      "tristate " + n("z"),
  };
  ASSERT_GT(m.driver("io"), m.driver("t"));
  EXPECT_EQ(m.lists, want) << out;
}

// Gated clocks: the side inputs along the path from the user clock to the
// clock-side gate are required (AND types 1, OR types 0); a path through a
// flip-flop does not count, nor a clock that is the gate's own output.
TEST(AtgFixtures, GatedClockRequirements) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, "gc",
                                            "module gc (clk, clk2, e1, e2, e3, e4, d, q, q2);\n"
                                            "  input clk, clk2, e1, e2, e3, e4, d; output q, q2;\n"
                                            "  and g1 (n1, clk, e1);\n"
                                            "  or g2 (n2, n1, e2);\n"
                                            "  nand g3 (n3, n2, e3, e4);\n"
                                            "  kyp_dff1 f1 (q, d, n3, 1'b1, 1'b1);\n"
                                            "  kyp_dff1 f2 (m, d, clk2, 1'b1, 1'b1);\n"
                                            "  and g4 (n4, m, e1);\n"
                                            "  kyp_dff1 f3 (q2, d, n4, 1'b1, 1'b1);\n"
                                            "endmodule\n"));
  struct Case {
    const char* clock;
    const char* net;
    std::string reqs;
  };
  for (const Case& c : {Case{"clk", "n3", "reqs 4\nreq e1 0 1\nreq e2 0 0\nreq e3 0 1\nreq e4 0 1\n"},
                        Case{"clk2", "n4", "reqs 0\n"}, Case{"n3", "n3", "reqs 0\n"}}) {
    const RunResult r = atg_test::run_probe(dir, {"gc", "--quiet", "--gated-clock", c.clock, c.net});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.reqs), std::string::npos) << c.clock << "\n" << r.out;
  }
}

// A gated-clock cone of 100,000 gates is searched without deep recursion.
TEST(AtgFixtures, GatedClockPathOf100000Gates) {
  TempDir dir;
  std::string v = "module chain (clk, e, d, q);\n  input clk, e, d; output q;\n";
  std::string prev = "clk";
  for (int i = 0; i < 100000; ++i) {
    v += "  and g" + std::to_string(i) + " (n" + std::to_string(i) + ", " + prev + ", e);\n";
    prev = "n" + std::to_string(i);
  }
  v += "  kyp_dff1 f (q, d, " + prev + ", 1'b1, 1'b1);\nendmodule\n";
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, "chain", v));
  const RunResult r = atg_test::run_probe(dir, {"chain", "--quiet", "--gated-clock", "clk", prev});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("reqs 100000\n"), std::string::npos) << r.out.substr(0, 300);
  EXPECT_EQ(atg_test::count(r.out, "req e 0 1\n"), 100000);
}

}  // namespace
