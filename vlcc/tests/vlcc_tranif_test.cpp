// vlcc run as a process on designs with bidirectional switches (tranif0,
// tranif1, rtranif0, rtranif1, rtran). The compiled circuits are decoded
// independently (tests/data/ckt_dump.py): which element drives which net
// through which pin, the split nets, wire gates and "TRAN_GATE_" copies.
// Every circuit written is also loaded by the simulation core's loader
// probe, when it is built: a converted switch network must leave a model
// the analysis programs accept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "vlcc/tests/vc_run.h"

namespace {

using vctest::Dump;
using vctest::has;
using vctest::occurrences;
using vctest::Vlcc;
using Pins = std::vector<std::string>;

constexpr int kTranif0 = 91;
constexpr int kTranif1 = 90;
constexpr int kRtranif0 = 93;
constexpr int kWireBus = 35;

// A compiler run with the switch conversion enabled.
struct TranifRun : Vlcc {
  TranifRun() {
    env["KYP_ENABLE_TRANIF"] = "1";
    unset_env.clear();
  }
};

std::filesystem::path load_probe() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sim_load_probe";
}

// Loads the model with the circuit loader's probe; "" when it loads (or
// when the probe is not built), else the loader's messages.
std::string load_errors(Vlcc& v, const std::string& model) {
  if (!std::filesystem::exists(load_probe())) return "";
  kyp::test::RunOptions opt;
  opt.cwd = v.dir.path();
  auto r = kyp::test::run({load_probe().string(), model}, opt);
  return r.status == 0 ? "" : r.out + r.err;
}

// Compiles `text` as t.v and decodes model `model`, checking that the run
// succeeded and the circuit loads.
Dump compile(Vlcc& v, const std::string& text, const std::string& model,
             std::vector<std::string> options = {}) {
  v.write("t.v", text);
  options.insert(options.begin(), {"t.v", "-kyplib", "null"});
  auto r = v.run(options);
  EXPECT_EQ(r.status, 0) << r.err;
  Dump d = v.dump(model);
  EXPECT_TRUE(d.ok) << d.error;
  EXPECT_EQ(load_errors(v, model), "");
  return d;
}

TEST(VlccTranif, SwitchesNeedTheEnvironmentVariable) {
  Vlcc v;  // KYP_ENABLE_TRANIF unset
  v.write("t.v", "module t(y, a, c); output y; input a, c; tranif1 s(a, y, c); endmodule\n");
  auto r = v.run({"t.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 18);
  EXPECT_TRUE(has(r.err,
                  "KYP/VLCC ABORT: tranif0/1 gates have been detected in your design.\n"
                  "Functionality to process these devices is currently experimental.\n"
                  "To allow tranif's, please set environment variable KYP_ENABLE_TRANIF.\n"))
      << r.err;
  EXPECT_FALSE(v.exists("t.ckt"));
  // A plain tran is merged away and needs nothing.
  v.write("m.v", "module m(y, a); output y; input a; wire n; tran t(n, y); buf g(n, a); endmodule\n");
  r = v.run({"m.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto d = v.dump("m");
  EXPECT_EQ(d.element("g").pins, (Pins{"y", "a"}));
}

TEST(VlccTranif, AChainResolvesOneSwitchAndConvertsTheOther) {
  TranifRun v;
  // The input side of s1 has another load; the net n has no other
  // connection, so s2 stays bidirectional (both of its ends are dead ends
  // or sinks) and is converted into a switch driving y from n.
  auto d = compile(v,
                   "module t(y, w, a, c); output y, w; input a, c;\n"
                   "  tranif1 s1(a, n, c); tranif1 s2(n, y, c); not g(w, a);\n"
                   "endmodule\n",
                   "t");
  EXPECT_EQ(d.element("s1").type, kTranif1);
  EXPECT_EQ(d.element("s1").pins, (Pins{"n", "a", "c"}));  // terminals exchanged
  EXPECT_EQ(d.element("s2").type, kTranif1);
  EXPECT_EQ(d.element("s2").pins, (Pins{"y", "n", "c"}));
  EXPECT_EQ(d.elements.size(), 3u);
  EXPECT_EQ(d.nets["n"].drivers, 1);
  EXPECT_EQ(d.nets["a"].loads, 2);
}

TEST(VlccTranif, DeadEndsAreSplitAndCopied) {
  TranifRun v;
  // An input whose only connection is the switch, and an undriven output.
  auto d = compile(v, "module t(y, a, c); output y; input a, c; tranif0 s(a, y, c); endmodule\n", "t");
  // The root a is split: a_OUT is driven by a wire gate from a and a_INT.
  EXPECT_EQ(d.element("WIRE_GATE_1").pins, (Pins{"a_OUT", "a", "a_INT"}));
  EXPECT_EQ(d.element("WIRE_GATE_1").type, kWireBus);
  // The tree of a turns the switch itself into a switch driving a_INT from
  // y; the tree of y makes the run's first copy, driving y from a.
  EXPECT_EQ(d.element("s").pins, (Pins{"a_INT", "y", "c"}));
  EXPECT_EQ(d.element("s").type, kTranif0);
  EXPECT_EQ(d.element("TRAN_GATE_1").pins, (Pins{"y", "a", "c"}));
  EXPECT_EQ(d.element("TRAN_GATE_1").type, kTranif0);
  EXPECT_EQ(d.element("TRAN_GATE_1").words, d.element("s").words);
  EXPECT_EQ(d.elements.size(), 3u);
}

constexpr const char* kThree =
    "module three(y1, y2, y3, a, c); output y1, y2, y3; input a, c;\n"
    "  tranif1 s1(a, y1, c); tranif1 s2(a, y2, c); tranif1 s3(a, y3, c);\n"
    "endmodule\n";
constexpr const char* kMid =
    "module mid(y1, y2, a, c); output y1, y2; input a, c;\n"
    "  tranif0 s(a, m, c); tranif1 s2(m, y1, c); tranif1 s3(m, y2, c);\n"
    "endmodule\n";

TEST(VlccTranif, AFirstLevelOfThreeSwitchesIsJoinedByAWireGate) {
  TranifRun v;
  auto d = compile(v, kThree, "three");
  // Four terminals on a_INT and three nets with consecutive suffixes.
  EXPECT_EQ(d.element("WIRE_GATE_2").pins, (Pins{"a_INT", "a_INT_0", "a_INT_1", "a_INT_2"}));
  EXPECT_EQ(d.element("s1").pins, (Pins{"a_INT_0", "y1", "c"}));
  EXPECT_EQ(d.element("s2").pins, (Pins{"a_INT_1", "y2", "c"}));
  EXPECT_EQ(d.element("s3").pins, (Pins{"a_INT_2", "y3", "c"}));
  // The tree of y1 reaches a and, through it, y2 and y3.
  EXPECT_EQ(d.element("TRAN_GATE_1").pins, (Pins{"y1", "a_3", "c"}));
  EXPECT_EQ(d.element("WIRE_GATE_3").pins, (Pins{"a_3", "a_3_4", "a_3_5"}));
  EXPECT_EQ(d.element("TRAN_GATE_2").pins, (Pins{"a_3_4", "y2", "c"}));
  EXPECT_EQ(d.count_type(kTranif1), 12);
}

TEST(VlccTranif, ASwitchReachedFromThreeRootsIsUsedThreeTimes) {
  TranifRun v;
  auto d = compile(v, kMid, "mid");
  // s: its own element (tree of a) and two copies (trees of y1 and y2).
  EXPECT_EQ(d.element("s").pins, (Pins{"a_INT", "m", "c"}));
  EXPECT_EQ(d.count_type(kTranif0), 3);
  EXPECT_EQ(d.element("TRAN_GATE_3").pins, (Pins{"m_2_4", "a", "c"}));
  EXPECT_EQ(d.element("TRAN_GATE_3").type, kTranif0);
  EXPECT_EQ(d.element("TRAN_GATE_5").pins, (Pins{"m_5_6", "a", "c"}));
}

TEST(VlccTranif, NamesContinueAcrossTopLevels) {
  TranifRun v;
  v.write("t.v", std::string(kThree) + kMid);
  auto r = v.run({"t.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_LT(r.err.find("`three'"), r.err.find("`mid'"));  // three is converted first
  auto d = v.dump("mid");
  // three made TRAN_GATE_1 .. 9 and suffixes 0 .. 11.
  EXPECT_EQ(d.element("s2").pins, (Pins{"m_12", "y1", "c"}));
  EXPECT_EQ(d.element("TRAN_GATE_10").pins, (Pins{"y1", "m_14", "c"}));
  EXPECT_EQ(d.element("TRAN_GATE_15").pins, (Pins{"m_17_19", "y1", "c"}));
  EXPECT_EQ(load_errors(v, "mid"), "");
  EXPECT_EQ(load_errors(v, "three"), "");
}

TEST(VlccTranif, RtranBecomesAResistiveSwitchWithAGroundedControl) {
  TranifRun v;
  const std::string text =
      "module r1(y, z, a, b); output y, z; input a, b;\n"
      "  rtran t1(a, y); rtran t2(b, z); buf ga(w1, a); buf gb(w2, b);\n"
      "endmodule\n"
      "module r2(y, a); output y; input a; rtran t(a, y); buf ga(w, a); endmodule\n";
  auto d = compile(v, text, "r1");
  EXPECT_EQ(d.element("t1").type, kRtranif0);
  EXPECT_EQ(d.element("t1").pins, (Pins{"y", "a", "RtranGateInp"}));
  EXPECT_EQ(d.element("t2").pins, (Pins{"z", "b", "RtranGateInp"}));
  EXPECT_EQ(d.nets["RtranGateInp"].loads, 2);  // one net for the top level
  EXPECT_TRUE(has(v.file("r1.nnm"), "\t    0     2     8\tRtranGateInp\n")) << v.file("r1.nnm");
  // The second top level has a net of its own.
  auto d2 = v.dump("r2");
  EXPECT_EQ(d2.element("t").pins, (Pins{"y", "a", "RtranGateInp"}));
  EXPECT_EQ(d2.nets["RtranGateInp"].loads, 1);
  EXPECT_EQ(load_errors(v, "r2"), "");
}

TEST(VlccTranif, ASupplyTerminalIsTheInput) {
  TranifRun v;
  auto d = compile(v,
                   "module t(y, z, c); output y, z; input c; supply1 vdd; supply0 gnd;\n"
                   "  tranif1 s(vdd, y, c); tranif0 q(z, gnd, c);\n"
                   "endmodule\n",
                   "t");
  EXPECT_EQ(d.element("s").pins, (Pins{"y", "vdd", "c"}));
  EXPECT_EQ(d.element("q").pins, (Pins{"z", "gnd", "c"}));
}

TEST(VlccTranif, TerminalsOnMergedNetsUseTheSurvivingNet) {
  TranifRun v;
  // The tran inside sub merges n2 into n1: the switch's terminal 0 stands
  // on n1, driven by g.
  auto d = compile(v,
                   "module sub(p, q); inout p, q; tran t(p, q); endmodule\n"
                   "module top(y, a, c); output y; input a, c;\n"
                   "  sub u(n1, n2); tranif1 s(n2, y, c); buf g(n1, a);\n"
                   "endmodule\n",
                   "top");
  EXPECT_EQ(d.element("s").pins, (Pins{"y", "n1", "c"}));
  EXPECT_EQ(d.nets["n1"].loads, 1);
}

std::string fanout_design(int switches) {
  std::string text = "module fan(";
  for (int k = 0; k < switches; ++k) text += "o" + std::to_string(k) + ", ";
  text += "a, c); input a, c; output ";
  for (int k = 0; k < switches; ++k) text += (k ? ", o" : "o") + std::to_string(k);
  text += ";\n  buf g(hub, a);\n";
  for (int k = 0; k < switches; ++k) {
    text += "  tranif1 s" + std::to_string(k) + "(hub, o" + std::to_string(k) + ", c);\n";
  }
  return text + "endmodule\n";
}

TEST(VlccTranif, TheFanoutLimitCutsACrowdedNet) {
  const std::string warning =
      "KYP/VLCC <500004> WARNING: too many connections (more then 50) to net 'hub'.\n";
  for (int n : {49, 50, 51}) {
    SCOPED_TRACE(n);
    TranifRun v;
    auto d = compile(v, fanout_design(n), "fan");
    EXPECT_EQ(occurrences(v.run({"t.v", "-kyplib", "null"}).err, warning), n >= 50 ? 1 : 0);
    // Every switch takes the hub as its input.
    for (int k = 0; k < n; ++k) {
      const std::string s = "s" + std::to_string(k);
      EXPECT_EQ(d.element(s).pins, (Pins{"o" + std::to_string(k), "hub", "c"})) << s;
    }
    EXPECT_EQ(d.count_type(kTranif1), n);
  }
  TranifRun v;
  v.write("t.v", fanout_design(51));
  // 0, or a word that is no number (read as 0), turns the limit off.
  for (const char* limit : {"0", "none"}) {
    auto r = v.run({"t.v", "-kyplib", "null", "-tranif_fanout_limit", limit});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(has(r.err, "too many connections")) << limit;
  }
  auto r = v.run({"t.v", "-kyplib", "null", "-tranif_fanout_limit", "3"});
  EXPECT_EQ(occurrences(r.err, "too many connections (more then 3) to net 'hub'.\n"), 1);
}

// Faults of the conversion that would leave a model the loader refuses:
// several drivers on one net, a driven input port, a driven supply net, a
// switch no tree reaches.
TEST(VlccTranif, EveryNetKeepsAtMostOneDriver) {
  TranifRun v;
  // n0 is driven by the resolved switch s7 and, through the tree of o1, by
  // converted switches; i1 and i2 are dead-end inputs driven by switches.
  const std::string text =
      "module t(o0, o1, i0, i1, i2, c);\n"
      "  input i0, i1, i2, c; output o0, o1; wire n0, n2, n3, n4;\n"
      "  tranif0 s0(o1, i1, c); tranif1 s1(n2, n0, c); rtranif1 s2(n2, o1, c);\n"
      "  tran s3(o0, n2); rtranif0 s4(n2, i2, c); tranif1 s5(o1, n0, c);\n"
      "  rtranif1 s6(n0, i1, c); rtranif0 s7(n0, n4, c); buf g8(o1, n3);\n"
      "  tranif1 s9(i1, i0, c);\n"
      "endmodule\n";
  auto d = compile(v, text, "t");
  for (const auto& [name, net] : d.nets) EXPECT_LE(net.drivers, 1) << name;
  EXPECT_EQ(d.nets["i1"].drivers, 0);
  EXPECT_EQ(d.nets["i2"].drivers, 0);
}

TEST(VlccTranif, ASwitchBetweenSuppliesLosesItsOutput) {
  TranifRun v;
  v.write("t.v",
          "module t(y, c); output y; input c; supply1 vdd; supply0 gnd;\n"
          "  rtranif1 s(vdd, gnd, c); buf g(y, c);\n"
          "endmodule\n");
  auto r = v.run({"t.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "KYP/VLCC WARNING: gate driving supply0 or supply1 - output made "
                         "unconnected (inst `.s')\n"))
      << r.err;
  auto d = v.dump("t");
  EXPECT_TRUE(has(d.element("s").pins[0], "UNUSED")) << d.element("s").pins[0];
  EXPECT_EQ(d.nets["gnd"].drivers, 0);
  EXPECT_EQ(load_errors(v, "t"), "");
}

TEST(VlccTranif, ASwitchNoTreeReachesKeepsItsTerminalsAndIsReported) {
  TranifRun v;
  // n3 is driven only by the resolved switch u1.t0 and n5 read only by the
  // resolved switch s5: s7 between them meets no root.
  v.write("t.v",
          "module sub(p, q, cc); inout p; input q, cc; tranif0 t0(q, p, cc); buf bq(m1, q);\n"
          "endmodule\n"
          "module t(o0, i0, c); input i0, c; output o0;\n"
          "  tranif1 s2(n0, n7, c); tranif1 s5(n6, n5, n0); rtranif1 s7(n3, n5, c);\n"
          "  rtranif0 s8(n7, n6, n0); sub u1(n3, i0, c);\n"
          "endmodule\n");
  auto r = v.run({"t.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "KYP/VLCC WARNING: no direction found for bidirectional switch `s7' - "
                         "it drives `n3' from `n5'\n"))
      << r.err;
  auto d = v.dump("t");
  ASSERT_TRUE(d.ok) << d.error;
  // Its output joins the other driver of n3 through a wire gate.
  EXPECT_EQ(d.element("s7").pins[1], "n5");
  EXPECT_EQ(d.element("WIRE_GATE_1").pins[0], "n3");
  EXPECT_EQ(d.nets["n5"].loads, 2);  // s5 and s7
  for (const auto& [name, net] : d.nets) EXPECT_LE(net.drivers, 1) << name;
  EXPECT_EQ(load_errors(v, "t"), "");
}

}  // namespace
