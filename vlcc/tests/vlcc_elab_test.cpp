// vlcc run as a process on small designs: library search order and the
// files it opens, the choice of top levels, recursive instantiation,
// connection warnings, port-fault gates, UDP tables and assignments that
// cannot become gates.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vlcc/tests/vc_loads.h"

namespace {

using kyp::test::RunResult;

// Runs the vlcc program on small Verilog designs and judges it by its exit status, its log and the
// files it leaves. A test writes sources into a temporary directory, starts vlcc there, and then
// searches the log or reads output such as the .nnm net list and the .prm primitive library. Runs
// on one Vlcc object share that directory: output files of an earlier run stay visible, and
// several checks count on vlcc.log holding just the latest run. The helpers below the struct count
// messages, pick a net's figures out of a .nnm text and build the expected two-line error for an
// undefined module.
struct Vlcc {
  kyp::test::TempDir dir;
  void write(const std::string& name, const std::string& text) {
    // Creating the parent first lets a test name a file such as lib/AND2.vl without making lib
    // itself. For a plain name the parent is the temporary directory, which already exists, and
    // the call changes nothing.
    std::filesystem::create_directories((dir / name).parent_path());
    kyp::test::write_file(dir / name, text);
  }
  RunResult run(std::vector<std::string> args) {
    // args is the function's own copy, so putting the program path in front leaves the caller's
    // list as it was.
    args.insert(args.begin(), kyp::test::bin("vlcc"));
    kyp::test::RunOptions opt;
    // Running inside the temporary directory lets tests pass bare file names, and the expected
    // messages quote those same bare names.
    opt.cwd = dir.path();
    RunResult r = kyp::test::run(args, opt);
    // The directory and status go through the shared circuit check on every run, also where a test
    // ignores the result it gets back.
    vctest::expect_circuits_load(dir.path(), r.status);
    return r;
  }
  std::string log() const { return kyp::test::read_file(dir / "vlcc.log"); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
  std::string file(const std::string& name) const { return kyp::test::read_file(dir / name); }
};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character after the last match, so overlapping matches count too: "aa"
  // occurs twice in "aaa".
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

bool has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// The net lines of a .nnm file: name -> "drivers loads".
std::string nnm_net(const std::string& nnm, const std::string& name) {
  std::istringstream in(nnm);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string num, drivers, loads, kind, n;
    // A line counts only if it has at least five fields and the fifth is exactly the name; shorter
    // lines fail the extraction and are passed over. The first match wins: "7 1 3 k n1" gives "1
    // 3" for n1.
    if (f >> num >> drivers >> loads >> kind >> n && n == name) return drivers + " " + loads;
  }
  // An empty result means that no line carries the name, which differs from "0 0", a listed net
  // with neither drivers nor loads.
  return "";
}

std::string undefined(const std::string& name, const std::string& file, int line,
                      const std::string& inst) {
  // The file and line are those of the instance, not of a declaration. For MISS_L1 in l1.v the
  // second line reads, after its indent, "l1.v", 1: MISS_L1 m(... with the file name in quotes.
  return "KYP/VLCC ERROR: module or primitive `" + name + "' instantiated but not defined\n" +
         "                    \"" + file + "\", " + std::to_string(line) + ": " + name + " " +
         inst + "(...\n";
}

// Every library module here contains an instance that nothing defines, so each run must fail with
// status 13, and the names in its errors reveal which modules the search picked.
TEST(VlccElab, LibraryFilesAreSearchedInTheOrderOfTheOptions) {
  Vlcc v;
  // Which library module was taken shows in the undefined name it uses.
  v.write("a.v", "module ta(x); input x; endmodule\n");
  v.write("b.v", "module tb(x); input x; X u(x); endmodule\n");
  v.write("l1.v",
          "module X(a); input a; MISS_L1 m(a); endmodule\n"
          "module Y(a); input a; MISS_Y1 m(a); endmodule\n");
  v.write("l2.v",
          "module X(a); input a; MISS_L2 m(a); Y y(a); endmodule\n"
          "module Y(a); input a; MISS_Y2 m(a); endmodule\n");
  // b.v, the source that needs X, stands between the two libraries. That position is what
  // separates the modes: a search from the start finds X in l1.v, while one from b.v onwards can
  // only find it in l2.v.
  const std::vector<std::string> cmd = {"a.v", "-v", "l1.v", "b.v", "-v", "l2.v", "-kyplib", "null"};
  struct Case {
    const char* option;
    // The complete set of undefined modules expected: each entry is looked for in the log, and the
    // number of such errors must equal the size of the list.
    std::vector<std::string> reported;
  };
  const Case cases[] = {
      // A source module searches the libraries from the first one.
      {nullptr, {undefined("MISS_L1", "l1.v", 1, "m")}},
      // +liborder: from the library after its own file; the library module
      // X of l2.v then takes Y from its own file first.
      {"+liborder", {undefined("MISS_L2", "l2.v", 1, "m"), undefined("MISS_Y2", "l2.v", 2, "m")}},
      {"+librescan", {undefined("MISS_L1", "l1.v", 1, "m")}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the command, so that an option does not carry over
    // into the next case.
    std::vector<std::string> args = cmd;
    if (c.option) args.push_back(c.option);
    RunResult r = v.run(args);
    EXPECT_EQ(r.status, 13) << (c.option ? c.option : "default");
    for (const std::string& m : c.reported) EXPECT_TRUE(has(v.log(), m)) << v.log();
    // This needs a log that starts anew with each run. The cases report 1, 2 and 1 errors; an
    // appended log would show 1, 3 and 4.
    EXPECT_EQ(count(v.log(), "instantiated but not defined"), static_cast<int>(c.reported.size()));
    EXPECT_TRUE(has(v.log(), "KYP/VLCC ABORT: library resolution failed\n"));
  }

  // A library module X of l2.v (found only there) needing Y: its own file
  // first, or with +librescan the first library.
  v.write("c.v", "module tc(x); input x; Z u(x); endmodule\n");
  // Z exists only in l3.v, and l3.v has no Y, so resolving Y must leave the file that asks for it.
  v.write("l3.v", "module Z(a); input a; Y y(a); endmodule\n");
  // Both l1.v and l2.v define Y, one before l3.v and one after it. By default the search goes on
  // to l2.v and reports MISS_Y2; with +librescan it goes back to l1.v and reports MISS_Y1.
  RunResult own = v.run({"c.v", "-v", "l1.v", "-v", "l3.v", "-v", "l2.v", "-kyplib", "null"});
  EXPECT_EQ(own.status, 13);
  EXPECT_TRUE(has(v.log(), undefined("MISS_Y2", "l2.v", 2, "m"))) << v.log();  // the file after l3.v
  RunResult head = v.run({"c.v", "-v", "l1.v", "-v", "l3.v", "-v", "l2.v", "-kyplib", "null",
                          "+librescan"});
  EXPECT_EQ(head.status, 13);
  EXPECT_TRUE(has(v.log(), undefined("MISS_Y1", "l1.v", 2, "m"))) << v.log();
}

TEST(VlccElab, LibraryDirectoryFilesAreTriedPerExtensionAndStayInside) {
  Vlcc v;
  // AND2 and XOR9 are each used twice to show that a master is looked up and reported once. The
  // last master is an escaped identifier, whose name is ../evil without the backslash.
  v.write("top.v",
          "module top(a, b, y, z);\n"
          "  input a, b; output y, z;\n"
          "  AND2 u1 (y, a, b);\n"
          "  AND2 u2 (z, a, b);\n"
          "  XOR9 u3 (z, a, b);\n"
          "  XOR9 u4 (y, a, b);\n"
          "  \\../evil u5 (y, a);\n"
          "endmodule\n");
  // Only the second extension of +libext+.v+.vl has a file here, so the search must go on after
  // finding no lib/AND2.v.
  v.write("lib/AND2.vl", "module AND2(y, a, b); output y; input a, b; and (y, a, b); endmodule\n");
  // Reachable as lib/../evil.v if a master name were taken as a path.
  v.write("evil.v", "module \\../evil (y, a); output y; input a; buf (y, a); endmodule\n");
  RunResult r = v.run({"top.v", "-y", "lib", "+libext+.v+.vl", "-kyplib", "null"});
  EXPECT_EQ(r.status, 13);
  const std::string log = v.log();
  EXPECT_EQ(count(log, " Opening library directory file"), 1) << log;
  EXPECT_TRUE(has(log, " Opening library directory file `lib/AND2.vl'\n"));
  EXPECT_EQ(count(log, "`XOR9' instantiated but not defined"), 1);
  EXPECT_TRUE(has(log, undefined("XOR9", "top.v", 5, "u3")));
  EXPECT_TRUE(has(log, undefined("../evil", "top.v", 7, "u5")));
  // The error for ../evil does not contain the text evil.v, so finding that text would mean the
  // file outside lib had been touched.
  EXPECT_FALSE(has(log, "evil.v"));

  // Without +libext+ the file tried is the bare master name.
  v.write("lib/AND2", "module AND2(y, a, b); output y; input a, b; and (y, a, b); endmodule\n");
  v.write("top2.v", "module top2(a, b, y); input a, b; output y; AND2 u1 (y, a, b); endmodule\n");
  // lib/AND2.vl is still there from the first run, but without +libext+ it is lib/AND2 that must
  // be opened. All masters now resolve, so the run ends with 0.
  RunResult bare = v.run({"top2.v", "-y", "lib", "-kyplib", "null"});
  EXPECT_EQ(bare.status, 0) << v.log();
  EXPECT_TRUE(has(v.log(), " Opening library directory file `lib/AND2'\n"));
  EXPECT_TRUE(v.exists("top2.ckt"));
}

TEST(VlccElab, TopLevelsAreTheUninstantiatedModules) {
  Vlcc v;
  // sub is instantiated by top, so it is no top level. cell is not instantiated either, yet it
  // stands between the celldefine directives and is not chosen by default.
  v.write("d.v",
          "module top(a, b, y); input a, b; output y; sub u1 (y, a, b); endmodule\n"
          "module sub(y, a, b); output y; input a, b; and g (y, a, b); endmodule\n"
          "module other(p, q); input p; output q; buf (q, p); endmodule\n"
          "`celldefine\n"
          "module cell(p, q); input p; output q; not (q, p); endmodule\n"
          "`endcelldefine\n");
  RunResult r = v.run({"d.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 0) << v.log();
  for (const char* name : {"top", "other"}) {
    EXPECT_TRUE(has(v.log(), std::string("flattening top level module `") + name + "' ..."));
    EXPECT_TRUE(v.exists(std::string(name) + ".ckt"));
  }
  EXPECT_FALSE(v.exists("sub.ckt"));
  EXPECT_FALSE(v.exists("cell.ckt"));

  // A new directory is needed because top.ckt and other.ckt of the first run would make the checks
  // for their absence fail.
  Vlcc w;
  w.write("d.v", v.file("d.v"));
  // Naming cell with -top selects it in spite of its celldefine, and then it is the only top level
  // that is built.
  RunResult one = w.run({"d.v", "-kyplib", "null", "-top", "cell"});
  EXPECT_EQ(one.status, 0) << w.log();
  EXPECT_TRUE(w.exists("cell.ckt"));
  EXPECT_FALSE(w.exists("top.ckt"));
  EXPECT_FALSE(w.exists("other.ckt"));
  RunResult none = w.run({"d.v", "-kyplib", "null", "-top", "nope"});
  EXPECT_EQ(none.status, 11);
  EXPECT_TRUE(has(w.log(), "KYP/VLCC ABORT: Top level module `nope' is not defined.\n"));
}

TEST(VlccElab, RecursiveInstantiationIsAnError) {
  Vlcc v;
  // The loop runs a, b, a below top, which stays uninstantiated and so can be the top level. The
  // error names the instance that closes the loop, u in b; top is then reported for using the bad
  // module a.
  v.write("c.v",
          "module top(x); input x; a u(x); endmodule\n"
          "module a(x); input x; b u(x); endmodule\n"
          "module b(x); input x; a u(x); endmodule\n");
  RunResult r = v.run({"c.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 12);
  const std::string log = v.log();
  EXPECT_TRUE(has(log, "KYP/VLCC ERROR: recursive instantiation of module `a' (inst `u' in module `b')\n"));
  EXPECT_TRUE(has(log, "ERROR: module 'top' instantiates bad module/UDP 'a'\n"));
  EXPECT_TRUE(has(log, "KYP/VLCC ABORT: syntax/semantic errors encountered\n"));

  v.write("s.v", "module self(x); input x; self again(x); endmodule\n");
  // self is instantiated by itself, so only -top makes it a top level and lets the run get as far
  // as the recursion error.
  RunResult s = v.run({"s.v", "-kyplib", "null", "-top", "self"});
  EXPECT_EQ(s.status, 12);
  EXPECT_TRUE(has(v.log(), "recursive instantiation of module `self' (inst `again' in module `self')"));
  // Without -top nothing is uninstantiated.
  EXPECT_EQ(v.run({"s.v", "-kyplib", "null"}).status, 16);
}

TEST(VlccElab, ConnectionWarnings) {
  Vlcc v;
  // Port z is 4 bits wide. u1 offers 8 bits and only the low four connect; u2 offers 2 and the
  // upper two port bits stay open; u3 omits z; u4 passes a third connection that has no port.
  v.write("w.v",
          "module sub(x, z); input x; input [3:0] z; endmodule\n"
          "module top(a, b, y);\n"
          "  input a, b; output y;\n"
          "  wire [7:0] w8;\n"
          "  wire [1:0] w2;\n"
          "  sub u1 (a, w8);\n"
          "  sub u2 (a, w2);\n"
          "  sub u3 (a);\n"
          "  sub u4 (a, w2, b);\n"
          "  supply0 gnd;\n"
          "  and g (gnd, a, b);\n"
          "  buf (y, a);\n"
          "endmodule\n");
  RunResult r = v.run({"w.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 0) << v.log();
  const std::string log = v.log();
  const std::string w = "KYP/VLCC WARNING: instance connection ";
  EXPECT_TRUE(has(log, w + "element longer than port (inst u1 in module top) - port connected to least significant terminal bits\n"));
  EXPECT_TRUE(has(log, w + "element shorter than port (inst u2 in module top) - most significant port bits unconnected\n"));
  EXPECT_TRUE(has(log, w + "list longer than module port list (inst u4 in module top) - extra instance connection list elements ignored\n"));
  // A connection list that is too short is silent by default; the same source reports u3 only with
  // -all_warnings.
  EXPECT_FALSE(has(log, "inst u3"));
  EXPECT_TRUE(has(log, "KYP/VLCC WARNING: gate driving supply0 or supply1 - output made unconnected (inst `g' in module `top')\n"));
  RunResult all = v.run({"w.v", "-kyplib", "null", "-all_warnings"});
  EXPECT_EQ(all.status, 0);
  EXPECT_TRUE(has(v.log(), w + "list shorter than module port list (inst u3 in module top) - remaining module port list elements unconnected\n"));

  // Named connections with a formal the master does not declare.
  v.write("n.v",
          "module sub(x, z); input x; input [3:0] z; endmodule\n"
          "module top(a); input a; sub u (.x(a), .nope(a)); endmodule\n");
  RunResult named = v.run({"n.v", "-kyplib", "null"});
  // Unlike the mismatches above, an unknown formal name is an error: flattening stops and the run
  // ends with 14.
  EXPECT_EQ(named.status, 14);
  EXPECT_TRUE(has(v.log(), "KYP/VLCC ERROR: `nope' not a formal port in named port connection list (instance `u' in module `top')\n"));
  EXPECT_TRUE(has(v.log(), "KYP/VLCC ABORT: can't flatten design\n"));
}

// Input a feeds g1, g2 and g3, while b feeds g1 alone. The port-fault test rests on these fan-outs
// of 3 and 1, so a change to the gates changes its expected figures.
constexpr const char* kCell =
    "module cell(y, a, b);\n"
    "  output y; input a, b;\n"
    "  wire n1, n2;\n"
    "  and g1 (n1, a, b);\n"
    "  or  g2 (n2, a, n1);\n"
    "  xor g3 (y, a, n2);\n"
    "endmodule\n";
constexpr const char* kTop =
    "module top(p, q, r); input p, q; output r; cell c1 (r, p, q); endmodule\n";

TEST(VlccElab, PortFaultGatesUnderBothDirectives) {
  Vlcc v;
  // Both fault directives are in force for cell and closed again before top, so the inserted gate
  // belongs to the instance c1 and carries its name as a prefix.
  v.write("pf.v", std::string("`celldefine\n`suppress_faults\n`enable_portfaults\n") + kCell +
                      "`disable_portfaults\n`nosuppress_faults\n`endcelldefine\n" + kTop);
  ASSERT_EQ(v.run({"pf.v", "-kyplib", "null"}).status, 0) << v.log();
  std::string nnm = v.file("top.nnm");
  // a fans out to three gates inside the cell: one port-fault gate drives
  // them all, and the port itself has the gate as its only load.
  EXPECT_EQ(nnm_net(nnm, "c1.PORTFAULT_NET_1"), "1 3") << nnm;
  // With the gate in place, p has a single load and the three loads of a have moved to the gate's
  // output net. Without it, p shows all three again, as the run with -no_port_gates checks.
  EXPECT_EQ(nnm_net(nnm, "p"), "0 1");
  EXPECT_EQ(nnm_net(nnm, "q"), "0 1");  // b fans out once: no gate
  EXPECT_TRUE(has(nnm, "c1.PORTFAULT_GATE_1"));
  EXPECT_FALSE(has(nnm, "PORTFAULT_NET_2"));

  ASSERT_EQ(v.run({"pf.v", "-kyplib", "null", "-no_port_gates"}).status, 0);
  nnm = v.file("top.nnm");
  EXPECT_FALSE(has(nnm, "PORTFAULT"));
  EXPECT_EQ(nnm_net(nnm, "p"), "0 3");

  // One directive alone inserts nothing.
  for (const char* directive : {"`suppress_faults\n", "`enable_portfaults\n"}) {
    // The resetall line takes the place of the closing directives used in pf.v, so the same text
    // serves for either directive.
    v.write("one.v", std::string(directive) + kCell + "`resetall\n" + kTop);
    ASSERT_EQ(v.run({"one.v", "-kyplib", "null"}).status, 0) << v.log();
    EXPECT_FALSE(has(v.file("top.nnm"), "PORTFAULT")) << directive;
  }
}

// Big-endian int32 at byte offset `at`.
std::int32_t be32(const std::string& b, std::size_t at) {
  // Each byte passes through unsigned char first; where char is signed, a byte of 0x80 or more
  // would otherwise spread its sign over the higher bits. Bytes 00 00 00 04 give 4 and FF FF FF FC
  // give -4. The caller must make sure that four bytes exist from the offset on.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])));
}

TEST(VlccElab, UdpTablesReachThePrimitiveLibrary) {
  Vlcc v;
  const std::string mux =
      "primitive mux2 (q, s, a, b);\n"
      "  output q; input s, a, b;\n"
      "  table\n"
      "    0 0 ? : 0;\n"
      "    0 1 ? : 1;\n"
      "    1 ? 0 : 0;\n"
      "    1 ? 1 : 1;\n"
      "  endtable\n"
      "endprimitive\n";
  v.write("u.v", mux + "module top(y, s, a, b); output y; input s, a, b; mux2 m (y, s, a, b); endmodule\n");
  ASSERT_EQ(v.run({"u.v", "-kyplib", "null"}).status, 0) << v.log();
  const std::string prm = v.file("top.prm");
  // Stops before the reads below could run past the end: the last one, at offset 24, needs 28
  // bytes.
  ASSERT_GE(prm.size(), 32u);
  EXPECT_EQ(be32(prm, 8), 1);    // one primitive
  EXPECT_EQ(be32(prm, 12), 3);   // three inputs
  EXPECT_EQ(be32(prm, 16), 1);   // combinational
  EXPECT_EQ(be32(prm, 24), 4);   // four table rows

  // The same UDP name twice, or a UDP named like a module: error 7, and a
  // design that uses it is not compiled.
  v.write("dup.v", mux + mux + "module top(y, s, a, b); output y; input s, a, b; mux2 m (y, s, a, b); endmodule\n");
  RunResult dup = v.run({"dup.v", "-kyplib", "null"});
  EXPECT_EQ(dup.status, 12);
  EXPECT_TRUE(has(v.log(), "ERROR: UDP name `mux2' previously declared\n"));
  // The module comes first here, so the later UDP is the declaration that is refused. dup.v gave
  // the same message, so this check too relies on the log being replaced.
  v.write("clash.v", "module mux2(q); output q; endmodule\n" + mux);
  v.run({"clash.v", "-kyplib", "null"});
  EXPECT_TRUE(has(v.log(), "ERROR: UDP name `mux2' previously declared\n"));
}

TEST(VlccElab, AssignmentWithOperatorsLeavesTheNetUndriven) {
  Vlcc v;
  // Only the right side with an operator is refused. The assignment to t is a plain identifier and
  // becomes a driver, which gives the two outputs opposite results in one design.
  v.write("a.v",
          "module top(a, b, y, t);\n"
          "  input a, b; output y, t;\n"
          "  assign y = a & b;\n"
          "  assign t = a;\n"
          "endmodule\n");
  RunResult r = v.run({"a.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 0) << v.log();
  const std::string log = v.log();
  EXPECT_TRUE(has(log, "`a.v', line 3, WARNING: rhs other than sized number, 0, 1, ident, bit select, part select, or concat not supported - ignored\n"));
  EXPECT_TRUE(has(log, "`a.v', line 3, WARNING: `y' left undriven: its continuous assignment was ignored\n"));
  EXPECT_EQ(count(log, "left undriven"), 1);
  const std::string nnm = v.file("top.nnm");
  // The ignored assignment does not remove its net: y is still listed, with no driver and no load,
  // while t has one driver.
  EXPECT_EQ(nnm_net(nnm, "y"), "0 0") << nnm;
  EXPECT_EQ(nnm_net(nnm, "t"), "1 0");
  // One line after the top level's files counts what the ignored
  // assignments left floating.
  const std::string summary =
      ">>>>>>>>>>>>>>>> 1 continuous assignment ignored (right side with operators): 1 of the 2 outputs of `top' "
      "without a driver; a Yosys netlist written with `write_verilog -noexpr' has none\n";
  EXPECT_EQ(count(r.err, summary), 1) << r.err;
  EXPECT_TRUE(has(log, summary));
}

// A netlist Yosys writes without -noexpr keeps operators in its
// assignments: the summary counts the outputs they leave undriven, each an
// output net without driver in the .nnm; with -noexpr there is no summary.
TEST(VlccElab, YosysNetlistWithExpressionsCountsItsUndrivenOutputs) {
  // Yosys is an outside program that may not be installed; the test is then skipped instead of
  // failing.
  if (kyp::test::run({"sh", "-c", "command -v yosys"}).status != 0) GTEST_SKIP() << "yosys is not installed";
  Vlcc v;
  // p, q and r need logic, while s is a plain copy of b. The number of outputs left undriven
  // depends on the netlist Yosys writes, so the test counts them instead of fixing a figure.
  v.write("rtl.v",
          "module top (a, b, c, p, q, r, s);\n  input a, b, c;\n  output p, q, r, s;\n"
          "  assign p = a & b;\n  assign q = (a | c) ^ b;\n  assign r = ~c;\n  assign s = b;\nendmodule\n");
  const std::string cells = (kyp::test::source_dir() / "examples/yosys_cells.v").string();
  for (const bool noexpr : {false, true}) {
    SCOPED_TRACE(noexpr ? "-noexpr" : "expressions");
    const std::string out = noexpr ? "g2.v" : "g1.v";
    kyp::test::RunOptions opt;
    opt.cwd = v.dir.path();
    RunResult y = kyp::test::run({"yosys", "-q", "-p",
                                  "read_verilog rtl.v; synth -top top; abc -g AND,NAND,OR,NOR,XOR,XNOR,ANDNOT,ORNOT; "
                                  "opt_clean; write_verilog -noattr " + std::string(noexpr ? "-noexpr " : "") + out},
                                 opt);
    ASSERT_EQ(y.status, 0) << y.out << y.err;
    RunResult r = v.run({out, "-v", cells});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string nnm = v.file("top.nnm");
    int undriven = 0;
    // Only the start of the result is tested: "0 2" counts as undriven, "1 0" does not. A port
    // missing from the net list gives an empty string and is not counted.
    for (const char* port : {"p", "q", "r", "s"}) undriven += nnm_net(nnm, port).rfind("0 ", 0) == 0 ? 1 : 0;
    // The phrase occurs both in the summary and in the warning for a single net, so its absence
    // with -noexpr rules out both.
    const std::size_t at = r.err.find("continuous assignment");
    if (noexpr) {
      EXPECT_EQ(at, std::string::npos) << r.err;
      EXPECT_EQ(undriven, 0) << nnm;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_GT(undriven, 0) << nnm;
    // The figure vlcc prints must agree with the one counted from its own .nnm file, which ties
    // the message to the output.
    EXPECT_TRUE(has(r.err, ": " + std::to_string(undriven) + " of the 4 outputs of `top' without a driver; a Yosys "
                                                           "netlist written with `write_verilog -noexpr' has none\n"))
        << r.err;
  }
}

// The supply terminal of one pull statement is a single expression shared by
// its instances; it must still read as the supply for every instance, and
// the connections of the flat nets (made in the terminals' memory once they
// are scalarised) must each stay on their own net.
TEST(VlccElab, PullStatementSharingItsSupplyConnectsEveryInstance) {
  Vlcc v;
  // pu1 and pu2 belong to one statement and share the supply terminal. Each net p, q and r has one
  // pull as its driver; p and q each feed two nand gates, r feeds one.
  v.write("a.v",
          "module top(a, y1, y2, y3);\n"
          "  input a; output y1, y2, y3;\n"
          "  wire p, q, r;\n"
          "  pullup pu1 (p), pu2 (q);\n"
          "  pulldown pd1 (r);\n"
          "  nand g1 (y1, a, p);\n"
          "  nand g2 (y2, p, q);\n"
          "  nand g3 (y3, q, r);\n"
          "endmodule\n");
  RunResult r = v.run({"a.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << v.log();
  const std::string nnm = v.file("top.nnm");
  // The supply nets show whether sharing worked: KYP_SUPPLY1 must have two loads, one for each
  // pullup, and KYP_SUPPLY0 one. A connection lost or put on the wrong net would change at least
  // one of these pairs.
  const std::pair<const char*, const char*> nets[] = {
      {"y1", "1 0"}, {"a", "0 1"}, {"p", "1 2"}, {"q", "1 2"}, {"r", "1 1"},
      {"KYP_SUPPLY1", "0 2"}, {"KYP_SUPPLY0", "0 1"}};
  for (const auto& [name, drivers_loads] : nets) {
    EXPECT_EQ(nnm_net(nnm, name), drivers_loads) << name << "\n" << nnm;
  }
}

}  // namespace
