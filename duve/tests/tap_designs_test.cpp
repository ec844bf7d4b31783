// kyp_tap on small Verilog designs compiled by vlcc: the numbers of
// switch-level, tri-state, wired, storage and memory elements, each
// worked out by hand from the measure's rules (comments give the sums).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "sim/tests/sim_test_util.h"
#include "tests/support/kyp_test.h"

using kyp::test::RunResult;
using kyp::test::TempDir;

namespace {

constexpr const char* kDesign = R"(
module top (a, b, e1, e2, s, g, ng, pg, d, ck, en, we, x1, x2, x3, bus, yn, yr, yc, pu, x, q, l, y2, ro);
  input a, b, e1, e2, s, g, ng, pg, d, ck, en, we, x1, x2, x3;
  output bus, yn, yr, yc, pu, x, q, l, y2, ro;
  supply1 vdd;
  bufif1 t1 (bus, a, e1);
  bufif1 t2 (bus, b, e2);
  nmos m1 (yn, s, g);
  rnmos m2 (yr, s, g);
  cmos m3 (yc, s, ng, pg);
  pullup p1 (pu);
  xor x0 (x, x1, x2, x3);
  kyp_dff1 ff (q, d, ck, vdd, vdd);
  kyp_dlatch la (l, d, en, vdd, vdd);
  and a2 (y2, a, a);
  kyp_ram r1 (ro, d, we, a);
endmodule
module empty;
endmodule
module lp (i, j, o, y, z);
  input i, j;
  output o, y, z;
  wire a, b, c;
  nand g1 (a, i, b);
  not g2 (b, a);
  buf g3 (o, a);
  and g4 (c, i, j);
  buf g5 (y, c);
  not g6 (z, y);
endmodule
)";

constexpr const char* I = "99999999";

// name -> "CC0 CC1 CO SC0 SC1 SO level" of <model>.tap, through <model>.nnm.
std::map<std::string, std::string> read_tap(const TempDir& dir, const std::string& model, std::string* header) {
  std::map<int, std::string> names;
  std::istringstream nnm(kyp::test::read_file(dir / (model + ".nnm")));
  std::string line;
  while (std::getline(nnm, line)) {
    std::istringstream l(line);
    int n, dr, f, t;
    std::string name;
    if (l >> n >> dr >> f >> t >> name) names[n] = name;
  }
  std::istringstream tap(kyp::test::read_file(dir / (model + ".tap")));
  std::getline(tap, *header);
  std::map<std::string, std::string> t;
  while (std::getline(tap, line)) {
    std::istringstream l(line);
    int n;
    l >> n;
    std::string rest, v;
    while (l >> v) rest += (rest.empty() ? "" : " ") + v;
    t[names[n]] = rest;
  }
  return t;
}

std::string row(std::initializer_list<std::string> v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

class TapDesigns : public ::testing::Test {
 protected:
  void SetUp() override {
    kyp::test::write_file(dir / "top.v", kDesign);
    RunResult r = kyp::test::run({kyp::test::bin("vlcc"), "top.v"}, {.cwd = dir.path()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  std::map<std::string, std::string> tap(const std::string& model, std::vector<std::string> opts = {}) {
    std::vector<std::string> argv = {kyp::test::bin("kyp_tap"), model};
    argv.insert(argv.end(), opts.begin(), opts.end());
    RunResult r = kyp::test::run(argv, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return read_tap(dir, model, &header);
  }
  TempDir dir;
  std::string header;
};

TEST_F(TapDesigns, NumbersByPrimitive) {
  auto t = tap("top");
  struct Case {
    const char* net;
    std::string want;  // CC0 CC1 CO SC0 SC1 SO level
  };
  const Case cases[] = {
      // Two bufif1 on one bus: one driver at 0 (1 + 1 + 1) plus the other
      // disabled (CC0(enable) + 1 = 2): 5.
      {"bus", row({"5", "5", "0", "0", "0", "0", "3"})},
      // A bus driver's output is observed when the other is disabled: 0 + 2.
      {"WIRE_NET_1", row({"3", "3", "2", "0", "0", "0", "2"})},
      // Enable: COut 2 + min(CC0, CC1)(a) 1 + 1.
      {"e1", row({"1", "1", "4", "0", "0", "0", "1"})},
      // a: on both pins of an AND (no other input: 0 + 1), also bus data and RAM address.
      {"a", row({"1", "1", "1", "0", "0", "0", "1"})},
      {"y2", row({"2", "3", "0", "0", "0", "0", "2"})},
      // Switches: ON 1 + source 1 + 1; resistive ones through the passive entries.
      {"yn", row({"3", "3", "0", "0", "0", "0", "2"})},
      {"yr", row({"3", "3", "0", "0", "0", "0", "2"})},
      {"yc", row({"3", "3", "0", "0", "0", "0", "2"})},
      {"s", row({"1", "1", "2", "0", "0", "0", "1"})},
      {"ng", row({"1", "1", "2", "0", "0", "0", "1"})},
      // Pull-up: passive 1 only; no driver is ever 0.
      {"pu", row({I, "1", "0", I, "0", "0", "0"})},
      // Three-input XOR: the first two inputs decide (1 + 1 + 1); each input
      // is observed as through an OR (0 + 1 + 1 + 1).
      {"x", row({"3", "3", "0", "0", "0", "0", "2"})},
      {"x3", row({"1", "1", "3", "0", "0", "0", "1"})},
      // Flip-flop and latch with SET and CLR on supply1: one time frame.
      {"q", row({"1", "1", "0", "1", "1", "0", "2"})},
      {"l", row({"1", "1", "0", "1", "1", "0", "2"})},
      // CK: CC0(Q) + CC1(D) + CC1(SET) + CC1(CLR) = 4; SO 1 + SC0(Q) 1 = 2.
      {"ck", row({"1", "1", "4", "0", "0", "2", "1"})},
      // D: the RAM's DI is cheapest (CC1(WE) = 1; SO 0 + 1).
      {"d", row({"1", "1", "1", "0", "0", "1", "1"})},
      // SET of the flip-flop: CC0(Q) + CC1(CLR) = 2.
      {"vdd", row({I, "1", "2", I, "0", "2", "0"})},
      // RAM: WE observed by CC0(DO) + CC1(DI) = 2.
      {"we", row({"1", "1", "2", "0", "0", "2", "1"})},
      {"ro", row({"1", "1", "0", "1", "1", "0", "2"})},
  };
  for (const Case& c : cases) EXPECT_EQ(t[c.net], c.want) << c.net;
  EXPECT_EQ(header.substr(0, 6), "$ 211 ");
  EXPECT_EQ(header.substr(header.rfind(' ') + 1), std::to_string(t.size()));

  // -ram_special: the RAM is neither an observation point nor transparent.
  t = tap("top", {"-RAM"});
  EXPECT_EQ(t["ro"], row({"1", "1", I, "1", "1", I, "2"}));
  EXPECT_EQ(t["we"], row({"1", "1", I, "0", "0", I, "1"}));
  EXPECT_EQ(t["d"], row({"1", "1", "3", "0", "0", "1", "1"}));  // now through the latch
}

TEST_F(TapDesigns, NoNetsGivesTheHeaderOnly) {
  tap("empty");
  EXPECT_EQ(kyp::test::read_file(dir / "empty.tap").substr(0, 6), "$ 211 ");
  const std::string f = kyp::test::read_file(dir / "empty.tap");
  EXPECT_EQ(f.substr(f.size() - 3), " 0\n");
  EXPECT_EQ(std::count(f.begin(), f.end(), '\n'), 1);
}

TEST_F(TapDesigns, LevelsOnALoopAndTheirTrace) {
  // a, b, o lie on or behind the loop g1 -> g2 -> g1, which the breadth-first
  // pass cannot enter: the last pass gives g1 the running maximum 1 plus 1,
  // then g2 and g3 its level plus 1. c = AND of two inputs: 1 + 1; the
  // buffer and the inverter behind it keep 2.
  auto t = tap("lp");
  EXPECT_EQ(t["a"], row({I, "2", "0", I, "0", "0", "2"}));
  EXPECT_EQ(t["b"], row({"2", I, "2", "0", I, "0", "3"}));
  EXPECT_EQ(t["o"], row({I, "2", "0", I, "0", "0", "3"}));
  EXPECT_EQ(t["i"], row({"1", "1", "2", "0", "0", "0", "1"}));
  EXPECT_EQ(t["c"], row({"2", "3", "0", "0", "0", "0", "2"}));
  EXPECT_EQ(t["y"], row({"2", "3", "0", "0", "0", "0", "2"}));
  EXPECT_EQ(t["z"], row({"3", "2", "0", "0", "0", "0", "2"}));
  RunResult r = kyp::test::run({kyp::test::bin("kyp_tap"), "lp", "-debug", "7"}, {.cwd = dir.path()});
  EXPECT_NE(r.out.find("highest_eval_level = 3\nElement 1  eval_level 2\nElement 2  eval_level 3\n"
                       "Element 3  eval_level 3\nElement 4  eval_level 0\n"),
            std::string::npos)
      << r.out;
}

// Strength buffers on wired buses (the Verilog compiler makes no BUFF or
// INVF, so the circuit is written directly): a pull/pull BUFF beside a
// bufif1 gives the bus a passive 0 for 1 (BUFF) + 2 (bufif1 disabled) = 3;
// a high-impedance INVF beside a bufif1 only floats, so the bus's 0 needs
// the bufif1 active (3) and the INVF out of the way (1): 4.
TEST_F(TapDesigns, StrengthBuffersOnBuses) {
  sim_test::Circuit c;
  c.nets = {{"i"}, {"a"}, {"e"}, {"w1"}, {"w2"}, {"w"}, {"u"}, {"w3"}, {"x"}};
  c.elements = {{"b1", 95, {{1, 4}, {2, 1}}, {0, 0, 5, 5}},          // BUFF pull 0, pull 1
                {"t1", 43, {{1, 5}, {2, 2}, {2, 3}}, {0, 0, 0, 6, 6}},
                {"wb", 35, {{1, 6}, {2, 4}, {2, 5}}, {0, 0, 0}},
                {"b2", 96, {{1, 7}, {2, 1}}, {0, 0, 0, 0}},          // INVF high impedance both
                {"t2", 43, {{1, 8}, {2, 2}, {2, 3}}, {0, 0, 0, 6, 6}},
                {"wx", 35, {{1, 9}, {2, 7}, {2, 8}}, {0, 0, 0}}};
  c.out_ports = {{1, 6}, {2, 9}};
  c.in_ports = {{3, 1}, {4, 2}, {5, 3}};
  sim_test::count_connections(c);
  c.write(dir.path(), "sb");
  auto t = tap("sb");
  EXPECT_EQ(t["w"], row({"3", "3", "0", "0", "0", "0", "3"}));
  EXPECT_EQ(t["x"], row({"4", "4", "0", "0", "0", "0", "3"}));
  // Each bus driver is observed when the other keeps out of the way:
  // CCW of the BUFF 1, of the bufif1 2 (disabled), of the INVF 1.
  EXPECT_EQ(t["w1"], row({"1", "1", "2", "0", "0", "0", "1"}));
  EXPECT_EQ(t["w2"], row({"3", "3", "1", "0", "0", "0", "2"}));
  EXPECT_EQ(t["u"], row({"1", "1", "2", "0", "0", "0", "1"}));
  EXPECT_EQ(t["w3"], row({"3", "3", "1", "0", "0", "0", "2"}));
  EXPECT_EQ(t["i"], row({"1", "1", "2", "0", "0", "0", "1"}));
  EXPECT_EQ(t["a"], row({"1", "1", "3", "0", "0", "0", "1"}));
}

}  // namespace
