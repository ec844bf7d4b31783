// vlcc run as a process on designs with defparams and hierarchical
// references in terminal lists; the compiled circuits decoded independently
// (tests/data/ckt_dump.py) to see which instance got which delay words and
// which net each pin reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlcc/tests/vc_run.h"

namespace {

using vctest::has;
using vctest::Vlcc;

// Delay words of a `not` element: rise and fall in picoseconds, then the
// two strengths.
std::vector<int> not_words(int delay_ps) { return {delay_ps, delay_ps, 6, 6}; }

TEST(VlccDefparam, OverridesReachTheInstancesTheirPathsName) {
  Vlcc v;
  v.write("t.v",
          "`timescale 1ns/1ps\n"
          "module leaf(y, a); output y; input a; parameter d = 1; not #(d) g(y, a); endmodule\n"
          "module mid(y, a); output y; input a; parameter w = 2; leaf u2(y, a); endmodule\n"
          // A defparam of the module's own parameter, for every instance.
          "module own(y, a); output y; input a; parameter w = 1; defparam w = 3;\n"
          "  not #(w) g(y, a); endmodule\n"
          // A path that starts with the module of an enclosing instance.
          "module deep(y, a); output y; input a; parameter d = 1; not #(d) g(y, a);\n"
          "  defparam mid2.u2.d = 6; endmodule\n"
          "module mid2(y, a); output y; input a; deep u2(y, a); endmodule\n"
          "module top(y1, y2, y3, y4, y5, y6, a);\n"
          "  output y1, y2, y3, y4, y5, y6; input a;\n"
          "  mid u1(y1, a);\n"
          "  mid u3(y2, a);\n"
          "  leaf #(4) u4(y3, a);\n"
          "  own s1(y4, a);\n"
          "  own s2(y5, a);\n"
          "  mid2 m(y6, a);\n"
          "  defparam u1.u2.d = 5;\n"
          "  defparam u4.d = 8, u4.d = 9;\n"
          // A path that starts with the name of another top level.
          "  defparam top2.k.d = 11;\n"
          "endmodule\n"
          "module top2(z, b); output z; input b; leaf k(z, b); endmodule\n");
  auto r = v.run({"t.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto d = v.dump("top");
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.element("u1.u2.g").words, not_words(5000));  // grandchild of the top
  EXPECT_EQ(d.element("u3.u2.g").words, not_words(1000));  // untouched: the default
  EXPECT_EQ(d.element("u4.g").words, not_words(9000));     // later defparam, over #(4)
  EXPECT_EQ(d.element("s1.g").words, not_words(3000));
  EXPECT_EQ(d.element("s2.g").words, not_words(3000));
  EXPECT_EQ(d.element("m.u2.g").words, not_words(6000));
  auto d2 = v.dump("top2");
  ASSERT_TRUE(d2.ok) << d2.error;
  EXPECT_EQ(d2.element("k.g").words, not_words(11000));
}

TEST(VlccDefparam, TheLaterCaptureWinsAndValuesAreEvaluatedWhereWritten) {
  Vlcc v;
  // The top sets u1.u2.d to 5; mid, captured after the top in the walk,
  // sets it again to its own w (7 from the instance's value list).
  v.write("t.v",
          "`timescale 1ns/1ps\n"
          "module leaf(y, a); output y; input a; parameter d = 1; not #(d) g(y, a); endmodule\n"
          "module mid(y, a); output y; input a; parameter w = 2; leaf u2(y, a);\n"
          "  defparam u2.d = w; endmodule\n"
          "module top(y1, y2, a); output y1, y2; input a;\n"
          "  mid #(7) u1(y1, a);\n"
          "  mid u3(y2, a);\n"
          "  defparam u1.u2.d = 5;\n"
          "endmodule\n");
  auto r = v.run({"t.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto d = v.dump("top");
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.element("u1.u2.g").words, not_words(7000));
  EXPECT_EQ(d.element("u3.u2.g").words, not_words(2000));
}

TEST(VlccDefparam, UnresolvableNamesAreReportedAndTheTopLevelAbandoned) {
  Vlcc v;
  v.write("t.v",
          "module leaf(y, a); output y; input a; parameter d = 1; not #(d) g(y, a);\n"
          "  defparam q = 3; endmodule\n"
          "module top(y, a); output y; input a; leaf u1(y, a);\n"
          "  defparam u1.nope = 5, zz.u2.d = 1, u1.d = 2;\n"
          "endmodule\n");
  auto r = v.run({"t.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 15);
  EXPECT_TRUE(has(r.err,
                  "KYP/VLCC ERROR: bad piece `nope' in hierarchical parameter name `u1.nope' in "
                  "defparam statement (in module `top')\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "KYP/VLCC ERROR: bad hierarchical name `zz.u2' (in module `top')\n"));
  EXPECT_TRUE(has(r.err,
                  "KYP/VLCC ERROR: bad piece `q' in hierarchical parameter name `q' in defparam "
                  "statement (in module `leaf')\n"));
  EXPECT_TRUE(has(r.err, "output files NOT generated for top level module `top' due to errors."));
  EXPECT_TRUE(has(r.err, "KYP/VLCC ABORT: verilog compilation failed\n"));
  EXPECT_FALSE(v.exists("top.ckt"));
}

// Hierarchical references: the module `holder` names nets of its own
// instance `u` in its gate and module-instance terminal lists; both
// instances of holder must reach the nets of their own `u`.
constexpr const char* kHolder =
    "module inner(y, a); output y; input a; wire n; wire [7:0] v;\n"
    "  not g1(n, a); buf g2(y, n); not g3(v[5], a); not g4(v[4], a); not g5(v[3], a);\n"
    "endmodule\n"
    "module sink1(p); input p; buf s(q, p); endmodule\n"
    "module sink2(p); input [1:0] p; buf s0(q0, p[0]); buf s1(q1, p[1]); endmodule\n"
    "module sink3(p); input [2:0] p; buf s0(q0, p[0]); buf s1(q1, p[1]); buf s2(q2, p[2]);\n"
    "endmodule\n"
    "module sink4(p); input [3:0] p;\n"
    "  buf s0(q0, p[0]); buf s1(q1, p[1]); buf s2(q2, p[2]); buf s3(q3, p[3]); endmodule\n"
    "module holder(y, a); output y; input a;\n"
    "  inner u(y, a);\n"
    "  buf h(hy, u.n);\n"
    "  sink1 k1(u.v[3]);\n"
    "  sink4 k4(u.v[3]);\n"
    "  sink2 k2(u.v[7:4]);\n"
    "  sink3 k3(nope.x);\n"
    "  buf h2(hz, nope.x);\n"
    "  and h3(hw, u.v[5:4]);\n"
    "endmodule\n"
    "module top(y1, y2, a); output y1, y2; input a; holder p1(y1, a); holder p2(y2, a); endmodule\n";

TEST(VlccHierRef, TerminalsReachTheNetsOfTheirOwnInstance) {
  Vlcc v;
  v.write("t.v", kHolder);
  auto r = v.run({"t.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Width warnings name the instance and its module.
  EXPECT_TRUE(has(r.err, "instance connection element shorter than port (inst k4 in module holder)"))
      << r.err;
  EXPECT_TRUE(has(r.err, "instance connection element longer than port (inst k2 in module holder)"));
  auto d = v.dump("top");
  ASSERT_TRUE(d.ok) << d.error;
  for (const std::string p : {"p1", "p2"}) {
    SCOPED_TRACE(p);
    const std::string u = p + ".u.";
    EXPECT_EQ(d.element(p + ".h").pins, (std::vector<std::string>{p + ".hy", u + "n"}));
    EXPECT_EQ(d.element(p + ".k1.s").pins[1], u + "v[3]");
    // A bit on a 4-bit port: three null entries first, the bit last (p[0]).
    EXPECT_EQ(d.element(p + ".k4.s0").pins[1], u + "v[3]");
    for (const std::string s : {".k4.s1", ".k4.s2", ".k4.s3"}) {
      EXPECT_TRUE(has(d.element(p + s).pins[1], "UNUSED")) << s;
    }
    // v[7:4] on a 2-bit port keeps the least significant bits v[5], v[4].
    EXPECT_EQ(d.element(p + ".k2.s1").pins[1], u + "v[5]");
    EXPECT_EQ(d.element(p + ".k2.s0").pins[1], u + "v[4]");
    // Unresolvable paths: nothing connected.
    for (const std::string s : {".k3.s0", ".k3.s1", ".k3.s2"}) {
      EXPECT_TRUE(has(d.element(p + s).pins[1], "UNUSED")) << s;
    }
    EXPECT_TRUE(has(d.element(p + ".h2").pins[1], "UNUSED"));
    EXPECT_EQ(d.element(p + ".h3").pins,
              (std::vector<std::string>{p + ".hw", u + "v[5]", u + "v[4]"}));
    EXPECT_EQ(d.nets[u + "n"].loads, 2);  // g2 and h
  }
}

TEST(VlccHierRef, NetsOfAnotherTopLevelOnlyWhenSupply) {
  Vlcc v;
  const std::string head =
      "module sink1(p); input p; buf s(q, p); endmodule\n"
      "module other(z, b); output z; input b; supply1 s; wire w; buf c(z, b); endmodule\n"
      "module top(y, a); output y; input a; buf b(y, a);\n";
  v.write("ok.v", head + "  sink1 k(other.s);\nendmodule\n");
  auto r = v.run({"ok.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto d = v.dump("top");
  ASSERT_TRUE(d.ok) << d.error;
  // The connection takes the referencing module's own supply1 net.
  EXPECT_EQ(d.element("k.s").pins[1], "KYP_SUPPLY1");

  v.write("bad.v", head + "\n  sink1 k(other.w);\nendmodule\n");
  r = v.run({"bad.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 14);
  EXPECT_TRUE(has(r.err,
                  "KYP/VLCC ERROR: full hierarchical pathname reference to non supply net in "
                  "another top level\n                    \"bad.v\", 5: sink1 k(...\n"))
      << r.err;
}

}  // namespace
