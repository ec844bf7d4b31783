// vlcc run as a process on sources that exercise the scanner and parser:
// nested includes through +incdir+, +define+, the include failures that end
// the run, syntax errors with their file and line, and the fatal scanner
// errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vlcc/tests/vc_loads.h"

namespace {

using kyp::test::RunResult;

struct Vlcc {
  kyp::test::TempDir dir;
  RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), kyp::test::bin("vlcc"));
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    RunResult r = kyp::test::run(args, opt);
    vctest::expect_circuits_load(dir.path(), r.status);
    return r;
  }
  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((dir / name).parent_path());
    kyp::test::write_file(dir / name, text);
  }
  std::string log() const { return kyp::test::read_file(dir / "vlcc.log"); }
};

// True when the lines appear in `text` in this order.
bool in_order(const std::string& text, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& l : lines) {
    at = text.find(l, at);
    if (at == std::string::npos) return false;
    at += l.size();
  }
  return true;
}

TEST(VlccParse, NestedIncludesThroughTheSecondIncdir) {
  Vlcc v;
  // top.vh exists only in the second include directory; it includes leaf.vh,
  // which exists only in the first.
  v.write("d2/top.vh", "`define FROM_TOP\n`include \"leaf.vh\"\n");
  v.write("d1/leaf.vh", "`define DECL integer\n`timescale 1ns/1ps\n");
  v.write("a.v",
          "`include \"top.vh\"\n"
          "`ifdef FROM_TOP\n"
          "module m; `DECL i; endmodule\n"
          "`endif\n");
  RunResult r = v.run({"-all_warnings", "+incdir+d1", "+incdir+d2", "a.v"});
  EXPECT_EQ(r.status, 0) << v.log();  // m is compiled as the top level
  EXPECT_TRUE(in_order(v.log(),
                       {"Compiling source file `a.v'\n",
                        "`leaf.vh', line 2, WARNING: time precision 1ps different from time unit "
                        "1ns - time precision ignored\n",
                        "`a.v', line 3, WARNING: integer declaration not supported - ignored\n"}))
      << v.log();
  EXPECT_EQ(v.log().find("ERROR"), std::string::npos) << v.log();
  // The directories may also come in one word.
  r = v.run({"+incdir+d1+d2", "a.v"});
  EXPECT_TRUE(in_order(v.log(), {"`a.v', line 3, WARNING: integer declaration"})) << v.log();
}

TEST(VlccParse, IncludeFailuresEndTheRun) {
  Vlcc v;
  v.write("open.v", "module m;\n`include \"x.vh\nendmodule\n");
  RunResult r = v.run({"open.v"});
  EXPECT_EQ(r.status, 39);
  EXPECT_TRUE(in_order(r.err, {"`open.v', line 2, ERROR: quoted include file name must be "
                               "contained on a single line\n"}))
      << r.err;
  v.write("bare.v", "`include x.vh\n");
  r = v.run({"bare.v"});
  EXPECT_EQ(r.status, 39);
  EXPECT_TRUE(in_order(r.err, {"`bare.v', line 1, ERROR: `include must be followed by a file "
                               "name enclosed in quotes\n"}))
      << r.err;
  v.write("missing.v", "`include \"nothere.vh\"\n");
  r = v.run({"+incdir+.", "missing.v"});
  EXPECT_EQ(r.status, 7);
  EXPECT_TRUE(in_order(r.err, {"KYP/VLCC ABORT: Cannot open include file `nothere.vh'\n"})) << r.err;
  // A directory is not an include file.
  std::filesystem::create_directory(v.dir / "sub.vh");
  v.write("dir.v", "`include \"sub.vh\"\n");
  r = v.run({"dir.v"});
  EXPECT_EQ(r.status, 7);
}

TEST(VlccParse, CommandLineMacros) {
  Vlcc v;
  v.write("a.v", "`ifdef ON\nmodule m; `T i; endmodule\n`else\nthis is not verilog\n`endif\n");
  RunResult r = v.run({"+define+ON+T=integer", "a.v"});
  EXPECT_TRUE(in_order(v.log(), {"`a.v', line 2, WARNING: integer declaration not supported"}))
      << v.log();
  EXPECT_EQ(v.log().find("SYNTAX ERROR"), std::string::npos) << v.log();
}

TEST(VlccParse, SyntaxErrorsAreReportedWithFileAndLineAndFailTheRun) {
  Vlcc v;
  v.write("a.v",
          "module top(x);\n input x;\n sub u1 (x);\nendmodule\n"
          "module sub(y);\n input y;\n and (y, y) y;\nendmodule\n"
          "module other(z);\n input z;\n wire = z;\nendmodule\n");
  v.write("b.v", "module last; wire w endmodule\n");
  RunResult r = v.run({"a.v", "b.v"});
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(in_order(r.err, {"Compiling source file `a.v'\n",
                               "`a.v', line 7, SYNTAX ERROR at or near token y\n",
                               "`a.v', line 11, SYNTAX ERROR at or near token =\n",
                               "Compiling source file `b.v'\n",
                               "`b.v', line 1, SYNTAX ERROR at or near token endmodule\n",
                               "KYP/VLCC ABORT: "}))
      << r.err;
  // Stray text between modules fails the run too.
  v.write("c.v", "module m; endmodule\n garbage ;\n");
  r = v.run({"c.v"});
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(in_order(r.err, {"`c.v', line 2, SYNTAX ERROR at or near token garbage\n"})) << r.err;
}

TEST(VlccParse, FatalScannerErrors) {
  Vlcc v;
  v.write("c.v", "module m;\n/* never\nends");
  RunResult r = v.run({"c.v"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(in_order(r.err, {"Fatal error: file vc_lex.cpp, line ", "\nincomplete comment (3)\n\n"}))
      << r.err;
  // The log has every message too.
  EXPECT_TRUE(in_order(v.log(), {"Fatal error: file vc_lex.cpp, line ", "\nincomplete comment (3)\n\n"}))
      << v.log();
  v.write("long.v", "module m; wire " + std::string(9000, 'w') + "; endmodule\n");
  r = v.run({"long.v"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Input string too long, limit 8192\n");
  EXPECT_TRUE(in_order(v.log(), {"Compiling source file `long.v'\n", "Input string too long, limit 8192\n"}))
      << v.log();
  // Names up to the limit of the output files are fine.
  v.write("name.v", "module m; wire " + std::string(2040, 'w') + "; endmodule\n");
  r = v.run({"name.v"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
}

}  // namespace
