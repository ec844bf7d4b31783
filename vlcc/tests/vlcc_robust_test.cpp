// vlcc run as a process on inputs that used to hang it, overflow its stack
// or leave behind files the circuit loader refuses: recursive and runaway
// macros, deep hierarchies and long expressions, vectors on gate terminals,
// negative bit indices, torn output sets and leftover temporary files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vlcc/tests/vc_run.h"

namespace {

using namespace vctest;

// Runs vlcc under a time limit; a run past it is killed (status 137).
kyp::test::RunResult run_limited(Vlcc& v, std::vector<std::string> args, int seconds = 20) {
  args.insert(args.begin(), {"timeout", "-s", "KILL", std::to_string(seconds), kyp::test::bin("vlcc")});
  kyp::test::RunOptions opt;
  opt.cwd = v.dir.path();
  opt.env = v.env;
  opt.unset_env = v.unset_env;
  return kyp::test::run(args, opt);
}

std::string doubling_chain(int levels) {
  std::string s = "`define M0 x\n";
  for (int i = 1; i <= levels; ++i) {
    s += "`define M" + std::to_string(i) + " `M" + std::to_string(i - 1) + " `M" + std::to_string(i - 1) + "\n";
  }
  return s;
}

// Macros that use themselves, directly, in the tail of their body, through
// a cycle, or that double 64 times: each ends promptly with error 38 on the
// line of the use.
TEST(VlccRobust, RunawayMacrosEndWithError38) {
  struct Case {
    const char* what;
    std::string defines;
    std::string use;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"self", "`define R `R\n", "`R", "recursive use of macro `R'"},
      {"tail", "`define R x `R\n", "`R", "recursive use of macro `R'"},
      {"cycle", "`define A `B\n`define B `A\n", "`A", "recursive use of macro `A'"},
      {"cycle of three", "`define A (`B)\n`define B `C\n`define C `A\n", "`A", "recursive use of macro `A'"},
      {"with formals", "`define F(a) a `F(a)\n", "`F(y)", "recursive use of macro `F'"},
      {"doubling", doubling_chain(64), "`M64", "too long"},
  };
  for (const Case& c : cases) {
    Vlcc v;
    // The use stands on line 3 counted from the module header.
    const int lines = occurrences(c.defines, "\n");
    v.write("m.v", c.defines + "module m(a);\ninput a;\n" + c.use + "\nendmodule\n");
    auto r = run_limited(v, {"m.v", "-kyplib", "null"});
    EXPECT_EQ(r.status, 12) << c.what << "\n" << r.err;
    const std::string where = "`m.v', line " + std::to_string(lines + 3) + ", ERROR: Macro usage error - ";
    EXPECT_TRUE(has(r.err, where)) << c.what << "\n" << r.err;
    EXPECT_TRUE(has(r.err, c.message)) << c.what << "\n" << r.err;
    EXPECT_TRUE(has(v.file("vlcc.log"), c.message)) << c.what;
    EXPECT_LE(occurrences(r.err, "Macro usage error"), 2) << c.what << "\n" << r.err;
  }
}

// A macro used several times, nested but never inside itself, is expanded.
TEST(VlccRobust, NestedMacrosThatDoNotRecurseExpand) {
  Vlcc v;
  v.write("m.v",
          "`define N not\n`define G `N g1(y, a);\n`define H `G `N g2(z, a);\n"
          "module m(a, y, z);\ninput a;\noutput y, z;\n`H\nendmodule\n");
  auto r = run_limited(v, {"m.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(v.exists("m.ckt"));
}

// A chain of `levels` modules, m0 the top, each instantiating the next.
std::string module_chain(int levels) {
  std::string s = "module m" + std::to_string(levels - 1) + "(a, y); input a; output y; not g(y, a); endmodule\n";
  for (int i = levels - 2; i >= 0; --i) {
    s += "module m" + std::to_string(i) + "(a, y); input a; output y; m" + std::to_string(i + 1) +
         " u(a, y); endmodule\n";
  }
  return s;
}

// Instance trees up to the depth limit compile; deeper ones (50,000 levels
// used to overflow the stack) end with error 8 naming the instance below
// the limit, status 12, and no output files.
TEST(VlccRobust, DeepHierarchiesEndWithAnErrorNotASignal) {
  for (int levels : {1000, 1001, 50000}) {
    Vlcc v;
    v.write("chain.v", module_chain(levels));
    auto r = run_limited(v, {"chain.v", "-kyplib", "null"});
    ASSERT_FALSE(r.signaled) << levels;
    if (levels <= 1000) {
      EXPECT_EQ(r.status, 0) << levels << "\n" << r.err;
      EXPECT_TRUE(v.exists("m0.ckt")) << levels;
      continue;
    }
    EXPECT_EQ(r.status, 12) << levels << "\n" << r.err;
    EXPECT_TRUE(has(v.file("vlcc.log"), "ERROR: instance hierarchy of top level `m0' deeper than 1000 levels "
                                        "(inst `u' in module `m999')"))
        << levels << "\n" << v.file("vlcc.log");
    EXPECT_FALSE(v.exists("m0.ckt")) << levels;
  }
}

// An operator chain of 100,000 terms in a parameter used as a delay, in a
// range and in a specify parameter: an error naming the module or the line,
// never a stack overflow; a shorter chain is evaluated.
TEST(VlccRobust, LongOperatorChainsEndWithAnError) {
  auto sum = [](int terms) {
    std::string s = "1";
    for (int i = 1; i < terms; ++i) s += "+1";
    return s;
  };
  struct Case {
    std::string body;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"parameter P = " + sum(100000) + ";\nbuf #(P) g(y, a);\n", 15,
       "ERROR: unsupported delay expression (in module `m')"},
      {"wire [" + sum(100000) + ":0] w;\nbuf g(y, a);\n", 12,
       "`m.v', line 2, ERROR: constant expression nested deeper than 10000 operators not supported"},
      {"parameter P = " + sum(5000) + ";\nwire [P:0] w;\nbuf #(P) g(y, a);\n", 0, ""},
  };
  for (const Case& c : cases) {
    Vlcc v;
    v.write("m.v", "module m(a, y); input a; output y;\n" + c.body + "endmodule\n");
    auto r = run_limited(v, {"m.v", "-kyplib", "null"});
    ASSERT_FALSE(r.signaled);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (!c.message.empty()) {
      EXPECT_TRUE(has(v.file("vlcc.log"), c.message)) << v.file("vlcc.log");
    }
    EXPECT_EQ(v.exists("m.ckt"), c.status == 0);
  }
}

}  // namespace
