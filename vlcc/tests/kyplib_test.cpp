// The installed primitive library: every `kypprimitive block names a
// primitive of the gate table, and with the directives deleted (as its
// header tells users to do) the models simulate as the primitives behave,
// checked with Icarus Verilog.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/kyp_test.h"
#include "vlcc/vc_gates.h"

namespace {

std::string library() {
  return kyp::test::read_file(kyp::test::kyp_root() / "lib" / "verilog" / "kyplib.ver");
}

TEST(KypLib, BlocksNameSuitePrimitivesAndCoverTheGateTable) {
  const std::string lib = library();
  std::istringstream in(lib);
  std::set<std::string> named;
  int open = 0;
  for (std::string line; std::getline(in, line);) {
    const std::string directive = "`kypprimitive ";
    if (line.rfind(directive, 0) == 0) {
      const std::string name = line.substr(directive.size());
      EXPECT_EQ(open, 0) << "nested block at " << line;
      EXPECT_TRUE(vc::find_kypgate(name.c_str())) << name;
      named.insert(name);
      ++open;
    } else if (line == "`endkypprimitive") {
      EXPECT_EQ(open, 1);
      --open;
    }
  }
  EXPECT_EQ(open, 0);
  for (int i = 0; i < vc::VC_KYPGATETAB_SIZE; ++i) {
    EXPECT_TRUE(named.count(vc::get_kypgate(i)->name)) << vc::get_kypgate(i)->name;
  }
  for (const char* model : {"primitive kyp_dff1 (Q, D, CK, SET, CLR);",
                            "primitive kyp_dlatch (Q, D, EN, SET, CLR);",
                            "primitive kyp_nand_latch (Q, SET, CLR);", "primitive kyp_nor_latch (Q, SET, CLR);"}) {
    EXPECT_NE(lib.find(model), std::string::npos) << model;
  }
}

TEST(KypLib, ModelsSimulateAsThePrimitives) {
  if (kyp::test::run({"sh", "-c", "command -v iverilog && command -v vvp"}).status != 0) {
    GTEST_SKIP() << "Icarus Verilog is not installed";
  }
  kyp::test::TempDir dir;
  // The library without its directives; Icarus Verilog does not model
  // trireg nets, so the wired_reg model reads as a plain wire there.
  std::string lib;
  std::istringstream in(library());
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("`kypprimitive", 0) == 0 || line == "`endkypprimitive") continue;
    if (line == "  trireg Z;") line = "  wire Z;";
    lib += line + "\n";
  }
  kyp::test::write_file(dir / "lib.v", lib);
  // Clocked capture, asynchronous set and clear (active at 0), transparent
  // latch, memory cell holding on a floating input, wired-and, the set/reset
  // latches (nand: active at 0, SET wins; nor: active at 1, CLR wins), the
  // wired nets floating to 0 and 1.
  kyp::test::write_file(dir / "tb.v", R"(
module tb;
  reg d, ck, s, c, en, w1, w2, s2, c2;
  wire q, l, m, wa, na, no, f0, f1;
  kyp_dff1 ff (q, d, ck, s, c);
  kyp_dlatch la (l, d, en, s, c);
  kyp_memcell mc (m, d);
  kyp_wired_and wand1 (wa, {w1, w2});
  kyp_nand_latch nal (na, s2, c2);
  kyp_nor_latch nol (no, s2, c2);
  kyp_wired_f0 wf0 (f0, {w1, w2});
  kyp_wired_f1 wf1 (f1, {w1, w2});
  initial begin
    s = 1; c = 0; d = 1; ck = 0; en = 0; w1 = 1; w2 = 1;
    #1 $display("clear %b %b", q, l);
    c = 1; #1 ck = 1; #1 $display("rise %b", q);
    d = 0; #1 $display("hold %b", q);
    ck = 0; #1 ck = 1; #1 $display("rise %b", q);
    s = 0; #1 $display("set %b %b", q, l);
    s = 1; en = 1; #1 $display("latch %b", l);
    d = 1; #1 $display("latch %b %b", l, m);
    d = 1'bz; #1 $display("float %b", m);
    w2 = 0; #1 $display("wand %b", wa);
    s2 = 0; c2 = 1; #1 $display("sr %b %b", na, no);
    s2 = 1; #1 $display("sr %b %b", na, no);
    c2 = 0; #1 $display("sr %b %b", na, no);
    s2 = 0; #1 $display("sr %b %b", na, no);
    w1 = 1'bz; w2 = 1'bz; #1 $display("float %b %b", f0, f1);
    w2 = 1; #1 $display("drive %b %b", f0, f1);
    $finish;
  end
endmodule
)");
  auto build = kyp::test::run({"iverilog", "-o", (dir / "sim").string(), (dir / "lib.v").string(),
                               (dir / "tb.v").string()});
  ASSERT_EQ(build.status, 0) << build.err << build.out;
  auto sim = kyp::test::run({"vvp", "-n", (dir / "sim").string()});
  ASSERT_EQ(sim.status, 0) << sim.err;
  EXPECT_NE(sim.out.find("clear 0 0\nrise 1\nhold 1\nrise 0\nset 1 1\nlatch 0\nlatch 1 1\n"
                         "float 1\nwand 0\nsr 1 0\nsr 1 0\nsr 0 1\nsr 1 1\nfloat 0 1\ndrive 1 1\n"),
            std::string::npos)
      << sim.out;
}

}  // namespace
