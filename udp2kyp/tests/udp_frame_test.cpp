// The module frame and the statistics, run as a process; the writers'
// lines for the small tables whose modules are given exactly.
#include "udp2kyp/tests/udp_run.h"

namespace {

using namespace udptest;
using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;

struct Converted {
  int status;
  std::string out, log, err;
};

Converted convert(const std::string& lib, std::vector<std::string> opts = {}) {
  TempDir dir;
  write_file(dir / "lib.v", lib);
  opts.insert(opts.end(), {"-v", "lib.v"});
  auto r = udp2kyp(dir.path(), opts);
  return {r.status, read_file(dir / "lib.v.kypatg"), read_file(dir / "udp2kyp.log"), r.err};
}

std::string prim(const std::string& head, const std::string& rows, bool seq = false,
                 const std::string& init = "") {
  std::string ports = head.substr(head.find('(') + 1);
  ports = ports.substr(0, ports.find(')'));
  const std::string out = ports.substr(0, ports.find(','));
  const std::string ins = ports.substr(ports.find(',') + 1);
  return "primitive " + head + ";\n  output " + out + ";\n" + (seq ? "  reg " + out + ";\n" : "") +
         "  input " + ins + ";\n" + init + "  table\n" + rows + "  endtable\nendprimitive\n";
}

// Two clocks with different active edges: no module fits the table.
const char* kMixedRows =
    "    0 r 0 : ? : 0 ;\n    1 r 0 : ? : 1 ;\n    0 0 f : ? : 0 ;\n    1 0 f : ? : 1 ;\n"
    "    ? f ? : ? : - ;\n    ? ? r : ? : - ;\n    * ? ? : ? : - ;\n";

// A primitive that cannot be converted keeps its own text, byte for byte,
// between the copied text around it; the log lists it with the reason and
// the run ends with a counted warning, status 0.
TEST(UdpFrame, UnconvertedPrimitiveKeepsItsText) {
  const std::string p = prim("p (q, d, c1, c2)", kMixedRows, true, "  initial q = 1'b1;\n");
  const std::string lib = "// before\n" + p + "// after\n";
  auto c = convert(lib);
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.out, lib);
  EXPECT_NE(c.err.find("WARNING: primitive `p' not converted: "), std::string::npos) << c.err;
  EXPECT_NE(c.err.find("WARNING: 1 primitive not converted (kept as written)"), std::string::npos) << c.err;
  EXPECT_NE(c.log.find("Number of UDPs in input library=1\n"
                       "Number of UDPs successfully converted=0\n"
                       "Number of UDP instantiations=0\n"
                       "UDP not converted:\n"
                       "p \n"
                       "Expention factor=0.00\n"),
            std::string::npos)
      << c.log;
  EXPECT_NE(c.log.find("WARNING: primitive `p' not converted: "), std::string::npos) << c.log;
}

TEST(UdpFrame, StatisticsPerLibrary) {
  const std::string bad = prim("nc (q, d, c1, c2)", kMixedRows, true);
  // A module of three instances: or of two and-terms.
  const std::string ao = prim("ao (y, a, b, c, d)",
                              "    1 1 ? ? : 1 ;\n    ? ? 1 1 : 1 ;\n    0 ? 0 ? : 0 ;\n    0 ? ? 0 : 0 ;\n"
                              "    ? 0 0 ? : 0 ;\n    ? 0 ? 0 : 0 ;\n");
  auto c = convert(bad + ao);
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_NE(c.log.find("Number of UDPs in input library=2\n"
                       "Number of UDPs successfully converted=1\n"
                       "Number of UDP instantiations=3\n"
                       "UDP not converted:\n"
                       "nc \n"
                       "Expention factor=3.00\n"),
            std::string::npos)
      << c.log << c.out;
  // Two libraries in one run: one block each.
  {
    TempDir dir;
    write_file(dir / "a.v", ao);
    write_file(dir / "b.v", "// none\n");
    ASSERT_EQ(udp2kyp(dir.path(), {"-v", "a.v", "-v", "b.v"}).status, 0);
    EXPECT_EQ(read_file(dir / "udp2kyp.log"),
              "Scanning library file `a.v'\nNumber of UDPs in input library=1\n"
              "Number of UDPs successfully converted=1\nNumber of UDP instantiations=3\n"
              "Expention factor=3.00\n"
              "Scanning library file `b.v'\nNumber of UDPs in input library=0\n"
              "Number of UDPs successfully converted=0\nNumber of UDP instantiations=0\n"
              "Expention factor=0.00\n");
  }
  c = convert("// nothing\n");
  EXPECT_EQ(c.log,
            "Scanning library file `lib.v'\nNumber of UDPs in input library=0\n"
            "Number of UDPs successfully converted=0\nNumber of UDP instantiations=0\n"
            "Expention factor=0.00\n");
}

// Escaped names keep their backslash and are followed by a blank, so the
// punctuation after them stays a token of its own.
TEST(UdpFrame, EscapedNames) {
  auto c = convert(prim("\\p[0] (\\q$ , \\a[0] , b)", "    0 ? : 1 ;\n    1 ? : 0 ;\n"));
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.out,
            "module \\p[0] (\\q$ ,\\a[0] ,b);\n"
            "  output \\q$ ;\n"
            "  input \\a[0] ,b;\n"
            "//COMBINATORIAL type model\n"
            "  buf COMB_H_L_INST (\\q$ ,\\a[0]_INV );\n"
            "//Input invertors and buffers\n"
            "  not \\a[0]_INV_INST (\\a[0]_INV ,\\a[0] );\n"
            "endmodule\n\n");
}

// The notifier leaves the table but keeps its place among the ports:
// cells instantiate primitives by position.
TEST(UdpFrame, NotifierKeepsItsPortPlace) {
  auto c = convert(prim("ff (q, d, ntf, clk)",
                        "    0 ? r : ? : 0 ;\n    1 ? r : ? : 1 ;\n    ? ? f : ? : - ;\n"
                        "    * ? ? : ? : - ;\n    ? * ? : ? : x ;\n",
                        true));
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.out,
            "module ff (q,d,ntf,clk);\n"
            "  output q;\n"
            "  input d,ntf,clk;\n"
            "//ONE DFF SINGLE CLK type model\n"
            "//DFF1 instance\n"
            "  kyp_dff1 q_INST (q,d,clk,1'b1,1'b1);\n"
            "//Input invertors and buffers\n"
            "endmodule\n\n");
}

struct Body {
  const char* name;
  std::string lib;
  std::vector<std::string> opts;
  std::string lines;  // the module's lines between the class comment and the input section
};

std::string body(const std::string& out) {
  const size_t b = out.find("model\n");
  const size_t e = out.find("endmodule\n");
  if (b == std::string::npos || e == std::string::npos) return out;
  return out.substr(b + 6, e - b - 6);
}

TEST(UdpWriters, ExampleModules) {
  const std::string ff = "    0 (01) : ? : 0 ;\n    1 (01) : ? : 1 ;\n    ? (10) : ? : - ;\n    (?\?) ? : ? : - ;\n";
  const std::string ffn = "    0 (10) : ? : 0 ;\n    1 (10) : ? : 1 ;\n    ? (01) : ? : - ;\n    (?\?) ? : ? : - ;\n";
  const std::vector<Body> cases = {
      {"and", prim("p (q, a, b)", "    1 1 : 1 ;\n    0 ? : 0 ;\n    ? 0 : 0 ;\n"), {},
       "  and COMB_H_H0_INST (q,a,b);\n//Input invertors and buffers\n"},
      {"or", prim("p (q, a, b)", "    0 0 : 0 ;\n    1 ? : 1 ;\n    ? 1 : 1 ;\n"), {},
       "  or COMB_L_L0_INST (q,a,b);\n//Input invertors and buffers\n"},
      {"inverter", prim("p (q, a)", "    0 : 1 ;\n    1 : 0 ;\n"), {},
       "  buf COMB_H_L_INST (q,a_INV);\n//Input invertors and buffers\n  not a_INV_INST (a_INV,a);\n"},
      {"constant", prim("p (q, a)", "    ? : 1 ;\n"), {},
       "  buf q_INST (q,1'b1);\n//Input invertors and buffers\n"},
      {"constant combbuf", prim("p (q, a)", "    ? : 1 ;\n"), {"-combbuf"},
       "  buf q_INST (COMB_OUT_BUF,1'b1);\n  buf COMB_OUT_BUF_INST (q,COMB_OUT_BUF);\n"
       "//Input invertors and buffers\n"},
      {"and combbuf", prim("p (q, a, b)", "    1 1 : 1 ;\n    0 ? : 0 ;\n    ? 0 : 0 ;\n"), {"-combbuf"},
       "  and COMB_H_H0_INST (q,a,b);\n//Input invertors and buffers\n"},
      {"partial accurate", prim("p (q, a, b)", "    1 1 : 1 ;\n    0 0 : 0 ;\n"), {"-accur"},
       "  or COMB_L_L0_INST (q,a,b);\n  and COMB_H_H0_INST (q,a,b);\n//Input invertors and buffers\n"},
      // The second network of one one-literal row is written too.
      {"partial accurate one literal", prim("p (q, a, b)", "    1 ? : 1 ;\n    0 0 : 0 ;\n"), {"-accur"},
       "  or COMB_L_L0_INST (q,a,b);\n  buf COMB_H_H_INST (q,a);\n//Input invertors and buffers\n"},
      // A literal whose input is "?" in another row of the set is buffered.
      {"one literal buffered", prim("p (q, a, b)", "    1 ? : 1 ;\n    ? 0 : 0 ;\n"), {"-accur"},
       "  buf COMB_L_L_INST (q,b_BUF);\n  buf COMB_H_H_INST (q,a_BUF);\n//Input invertors and buffers\n"
       "  buf a_BUF_INST (a_BUF,a);\n  buf b_BUF_INST (b_BUF,b);\n"},
      {"no 0/1 row", prim("p (q, a)", "    ? : x ;\n"), {},
       "  buf q_INST (q,1'bx);\n//Input invertors and buffers\n"},
      {"dff rising", prim("p (q, d, clk)", ff, true), {},
       "//DFF1 instance\n  kyp_dff1 q_INST (q,d,clk,1'b1,1'b1);\n//Input invertors and buffers\n"},
      {"dff falling", prim("p (q, d, clk)", ffn, true), {},
       "  not clk_INV_INST (clk_INV,clk);\n//DFF1 instance\n  kyp_dff1 q_INST (q,d,clk_INV,1'b1,1'b1);\n"
       "//Input invertors and buffers\n"},
      {"dff accurate", prim("p (q, d, clk)", ff, true), {"-accur"},
       "  buf clk_BUF_INST (clk_BUF,clk);\n//DFF1 instance\n  kyp_dff1 q_INST (q,d,clk_BUF,1'b1,1'b1);\n"
       "//Input invertors and buffers\n"},
      // The set logic uses the inverted clock too: its inverter is written once.
      {"falling clock shared", prim("p (q, d, clk, s)",
                                    "    ? 1 0 : ? : 1 ;\n    0 f 1 : ? : 0 ;\n    1 f 1 : ? : 1 ;\n"
                                    "    ? r ? : ? : - ;\n    * ? ? : ? : - ;\n", true), {},
       "  or LOG_SET_INST (LOG_SET,clk_INV,s);\n  not clk_INV_INST (clk_INV,clk);\n//DFF1 instance\n"
       "  kyp_dff1 q_INST (q,d,clk_INV,LOG_SET,1'b1);\n//Input invertors and buffers\n"},
      {"latch", prim("p (q, d, en)", "    0 1 : ? : 0 ;\n    1 1 : ? : 1 ;\n    ? 0 : ? : - ;\n", true), {},
       "//DLATCH instance\n  kyp_dlatch q_INST (q,d,en,1'b1,1'b1);\n//Input invertors and buffers\n"},
      {"latch active low", prim("p (q, d, en)", "    0 0 : ? : 0 ;\n    1 0 : ? : 1 ;\n    ? 1 : ? : - ;\n", true), {},
       "  buf d_BUF0_INST (d_BUF0,d);\n//DLATCH instance\n  kyp_dlatch q_INST (q,d_BUF0,en_INV,1'b1,1'b1);\n"
       "//Input invertors and buffers\n  not en_INV_INST (en_INV,en);\n"},
      {"merged clock", prim("p (q, d, c1, c2)",
                            "    0 r 0 : ? : 0 ;\n    1 r 0 : ? : 1 ;\n    0 0 r : ? : 0 ;\n    1 0 r : ? : 1 ;\n"
                            "    ? f ? : ? : - ;\n    ? ? f : ? : - ;\n    * ? ? : ? : - ;\n", true), {"-accur"},
       "//CLC-input logic\n  or MULT_CLC_OUT_INST (MULT_CLC_OUT,c1,c2);\n"
       "  buf MULT_CLC_BUF0_INST (MULT_CLC_BUF0,MULT_CLC_OUT);\n  buf MULT_CLC_BUF1_INST (MULT_CLC_BUF1,MULT_CLC_BUF0);\n"
       "  buf MULT_CLC_INST (MULT_CLC,MULT_CLC_BUF1);\n//D-input logic\n"
       "  or DFF_D_H_H_INST (DFF_D,DFF_D_H_H0,DFF_D_H_H1);\n  and DFF_D_H_H0_INST (DFF_D_H_H0,d,c2_INV);\n"
       "  and DFF_D_H_H1_INST (DFF_D_H_H1,d,c1_INV);\n  and DFF_D_L_L_INST (DFF_D,DFF_D_L_L0,DFF_D_L_L1);\n"
       "  or DFF_D_L_L0_INST (DFF_D_L_L0,d,c2);\n  or DFF_D_L_L1_INST (DFF_D_L_L1,d,c1);\n//DFF1 instance\n"
       "  kyp_dff1 q_INST (q,DFF_D,MULT_CLC,1'b1,1'b1);\n//Input invertors and buffers\n"
       "  not c1_INV_INST (c1_INV,c1);\n  not c2_INV_INST (c2_INV,c2);\n"},
  };
  for (const Body& b : cases) {
    SCOPED_TRACE(b.name);
    auto c = convert(b.lib, b.opts);
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(body(c.out), b.lines) << c.out;
  }
}

// Tables beyond the set and clock limits are written as not converted
// and the run goes on.
TEST(UdpWriters, LimitsMakeAPrimitiveNonConvertible) {
  // 21 set inputs (one set row each) and a hold row.
  std::string ports = "q", set, hold;
  for (int i = 0; i < 21; ++i) {
    ports += ", s" + std::to_string(i);
    std::string r;
    for (int j = 0; j < 21; ++j) r += j == i ? "0 " : "? ";
    set += "    " + r + ": ? : 1 ;\n";
    hold += "1 ";
  }
  // 22 clock inputs.
  std::string clk = "q", clkRows;
  for (int i = 0; i < 23; ++i) clk += ", c" + std::to_string(i);
  for (int i = 0; i < 22; ++i) {
    std::string r;
    for (int j = 0; j < 23; ++j) r += j == i ? "r " : (j == 22 ? "1 " : "0 ");
    clkRows += "    " + r + ": ? : 1 ;\n";
  }
  auto c = convert(prim("wide (" + ports + ")", set + "    " + hold + ": ? : - ;\n", true) +
                   prim("clocks (" + clk + ")", clkRows, true) + prim("after (q, a)", "    0 : 1 ;\n    1 : 0 ;\n"));
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_NE(c.log.find("UDP not converted:\nwide clocks \n"), std::string::npos) << c.log;
  EXPECT_NE(c.out.find("module after (q,a);"), std::string::npos);
}

// A latch whose data rows show one output value gets that constant as data.
TEST(UdpWriters, LatchDataOfOneValue) {
  auto c = convert(prim("p (q, d, e1, e2)", "    1 1 ? : ? : 1 ;\n    1 ? 1 : ? : 1 ;\n    ? 0 0 : ? : - ;\n", true));
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(body(c.out),
            "//D-input logic\n//En-input logic\n  or DLATCH_EN_INST (DLATCH_EN,e1,e2);\n//DLATCH instance\n"
            "  kyp_dlatch q_INST (q,1'b1,DLATCH_EN,1'b1,1'b1);\n//Input invertors and buffers\n");
}

// A row whose input count differs from the primitive's is reported and the
// primitive is listed as not converted.
TEST(UdpWriters, RowOfWrongLengthIsReported) {
  auto c = convert(prim("p (q, a, b)", "    1 1 : 1 ;\n    0 : 0 ;\n    ? 0 : 0 ;\n"));
  EXPECT_EQ(c.status, 12);
  EXPECT_NE(c.err.find("`lib.v', line 6, ERROR: UDP input list length (1) in table entry different from "
                       "number of input terminals (2)\n"),
            std::string::npos)
      << c.err;
  EXPECT_EQ(c.out.rfind("primitive p (q, a, b);", 0), 0u) << c.out;
  c = convert(prim("p (q, a, b)", "    1 1 1 : 1 ;\n", false));
  EXPECT_NE(c.err.find("UDP input list length (3) in table entry different from number of input terminals (2)"),
            std::string::npos);
}

}  // namespace

namespace {

// Rows repeated (each one several times, the copies spread through the
// table, as a program that writes tables may leave them) give the module of
// the table without repeats: latches whose hold rows of state 0 and 1 are
// combined, a flip-flop, a combinational table. A latch of 40,000 identical
// hold rows is converted as the one-row table (the time it takes is measured
// by BM_RepeatedHoldRows).
TEST(UdpWriters, RepeatedRowsGiveTheModuleOfTheTableWithoutThem) {
  const struct {
    const char* head;
    std::vector<std::string> rows;
    bool seq;
  } cases[] = {
      {"p (q, d, en)", {"    ? 0 : ? : - ;\n", "    0 1 : ? : 0 ;\n", "    1 1 : ? : 1 ;\n"}, true},
      {"p (q, d, e1, e2)",
       {"    1 1 ? : ? : 1 ;\n", "    0 ? 1 : ? : 0 ;\n", "    ? 0 0 : 0 : - ;\n", "    ? 0 0 : 1 : - ;\n",
        "    0 1 1 : ? : 0 ;\n"},
       true},
      {"p (q, d, c, r)",
       {"    0 r 0 : ? : 0 ;\n", "    1 r 0 : ? : 1 ;\n", "    ? f 0 : ? : - ;\n", "    * ? 0 : ? : - ;\n",
        "    ? (?0) ? : ? : - ;\n", "    ? ? (?0) : ? : - ;\n"},
       true},
      {"p (q, a, b, c)", {"    1 1 ? : 1 ;\n", "    ? ? 1 : 1 ;\n", "    0 ? 0 : 0 ;\n", "    ? 0 0 : 0 ;\n"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    std::string once, repeated;
    for (const std::string& r : c.rows) once += r;
    for (int k = 0; k < 7; ++k)
      for (size_t i = 0; i < c.rows.size(); ++i) repeated += c.rows[(i * 3 + static_cast<size_t>(k)) % c.rows.size()];
    const Converted a = convert(prim(c.head, once, c.seq));
    const Converted b = convert(prim(c.head, repeated + once, c.seq));
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_NE(a.out.find("module p ("), std::string::npos) << a.out;
    EXPECT_EQ(b.out, a.out);
  }
  std::string many;
  for (int k = 0; k < 40000; ++k) many += "    ? 0 : ? : - ;\n";
  const std::string latch = "    0 1 : ? : 0 ;\n    1 1 : ? : 1 ;\n";
  const Converted a = convert(prim("p (q, d, en)", "    ? 0 : ? : - ;\n" + latch, true));
  const Converted b = convert(prim("p (q, d, en)", many + latch, true));
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, a.out);
}

}  // namespace
