// vlcc run as a process on inputs that used to hang it, overflow its stack
// or leave behind files the circuit loader refuses: recursive and runaway
// macros, deep hierarchies and long expressions, vectors on gate terminals,
// negative bit indices, torn output sets and leftover temporary files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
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

// The same errors met outside every module fail the run too: status 12 and
// no output file, whether the use stands before or after the module.
TEST(VlccRobust, MacroErrorsOutsideModulesFailTheRun) {
  for (const bool before : {true, false}) {
    Vlcc v;
    const std::string mod = "module m(y, a);\noutput y;\ninput a;\nbuf b(y, a);\nendmodule\n";
    v.write("m.v", "`define Q `Q\n" + (before ? "`Q\n" + mod : mod + "`Q\n"));
    auto r = run_limited(v, {"m.v", "-kyplib", "null"});
    EXPECT_EQ(r.status, 12) << r.err;
    EXPECT_TRUE(has(r.err, "recursive use of macro `Q'")) << r.err;
    for (const char* ext : {".ckt", ".nnm", ".nam", ".ins", ".flt"}) EXPECT_FALSE(v.exists(std::string("m") + ext)) << ext;
  }
}

// Delays are 32-bit counts of the time step: a literal beyond 2^31 - 1 is a
// source error (12), and one whose scaled value does not fit is an error of
// the top level (15); neither leaves output files. Delays that fit compile.
TEST(VlccRobust, DelaysThatDoNotFitAreErrors) {
  struct Case {
    const char* delay;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"#2147483648", 12, "line 4, ERROR: delay #2147483648 not supported - larger than 2147483647"},
      {"#(1, 4294967301)", 12, "delay #4294967301 not supported"},
      {"#(1:2:2147483648)", 12, "delay #2147483648 not supported"},
      {"#2147483647", 15, "delay of 214748364700 steps does not fit in 32 bits (inst `m' in module `m')"},
      {"#21474836", 0, ""},
      {"#(3, 5)", 0, ""},
  };
  for (const Case& c : cases) {
    Vlcc v;
    v.write("m.v", std::string("module m(y, a);\noutput y;\ninput a;\nbuf ") + c.delay + " b(y, a);\nendmodule\n");
    auto r = run_limited(v, {"m.v", "-kyplib", "null"});
    EXPECT_EQ(r.status, c.status) << c.delay << "\n" << r.err;
    EXPECT_EQ(v.exists("m.ckt"), c.status == 0) << c.delay;
    if (*c.message) {
      EXPECT_TRUE(has(r.err, c.message)) << c.delay << "\n" << r.err;
    }
  }
}

// A module's `initial` on its output port is the state of the net the
// parent connects there, one level down or two.
TEST(VlccRobust, InitialStateOnAPortReachesTheConnectedNet) {
  Vlcc v;
  v.write("m.v",
          "module ff (q, d, c);\n output q; input d, c;\n initial q = 1'b1;\n"
          "  kyp_dff1 u (q, d, c, 1'b1, 1'b1);\nendmodule\n"
          "module mid (q, d, c);\n output q; input d, c;\n ff f (q, d, c);\nendmodule\n"
          "module top (q1, q2, d, c);\n output q1, q2; input d, c;\n wire w;\n ff a (w, d, c);\n"
          " buf b (q1, w);\n mid m (q2, d, c);\nendmodule\n");
  auto r = v.run({"m.v", "-top", "top"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string ins = v.file("top.ins");
  EXPECT_TRUE(has(ins, "SET\tw\t1")) << ins;
  EXPECT_TRUE(has(ins, "SET\tq2\t1")) << ins;
}

// Sources, libraries and includes that are no regular files (a folder, a
// device that never ends, a FIFO no one writes) end the run at once with
// their abort and no output.
TEST(VlccRobust, IrregularInputsAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {
      {"folder as source", {"folder.v"}, 3},
      {"device as source", {"/dev/zero"}, 3},
      {"FIFO as source", {"fifo.v"}, 3},
      {"device as library", {"m.v", "-v", "/dev/zero"}, 3},
      {"FIFO as library", {"m.v", "-v", "fifo.v"}, 3},
      {"device included", {"inc.v"}, 7},
  };
  for (const Case& c : cases) {
    Vlcc v;
    std::filesystem::create_directory(v.dir / "folder.v");
    ASSERT_EQ(::mkfifo((v.dir / "fifo.v").c_str(), 0600), 0);
    v.write("m.v", "module m(y, a);\noutput y;\ninput a;\nx u(y, a);\nendmodule\n");
    v.write("inc.v", "`include \"/dev/zero\"\nmodule m(y, a);\noutput y;\ninput a;\nendmodule\n");
    auto r = run_limited(v, c.args, 10);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_FALSE(v.exists("m.ckt")) << c.what;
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

// Operator chains of 100,000 terms (they used to overflow the stack in
// constant and delay evaluation and in the delay file writer) are a source
// error on their line, once; chains of 9,999 terms are compiled, in a
// delay, a range, a continuous assignment and a specify path alike.
TEST(VlccRobust, LongOperatorChains) {
  auto chain = [](int terms, const char* operand, const char* op) {
    std::string s = operand;
    for (int i = 1; i < terms; ++i) s += std::string(op) + operand;
    return s;
  };
  const std::string too_deep =
      "`m.v', line 2, ERROR: expression nested deeper than 10000 operators not supported - rest of the "
      "expression ignored";
  struct Case {
    std::string body;
    int status;
  };
  const std::vector<Case> cases = {
      {"parameter P = " + chain(100000, "1", "+") + ";\nbuf #(P) g(y, a);\n", 12},
      {"wire [" + chain(100000, "0", "+") + ":0] w;\nbuf g(y, a);\n", 12},
      {"assign y = " + chain(100000, "a", "|") + ";\n", 12},
      {"buf g(y, a);\nspecify specparam S = " + chain(100000, "1", "+") + "; (a => y) = S; endspecify\n", 12},
      {"parameter P = " + chain(9999, "1", "+") + ";\nwire [P:0] w;\nbuf #(P) g(y, a);\n", 0},
      {"wire [" + chain(9999, "0", "+") + ":0] w;\nbuf g(y, a);\n", 0},
      {"assign y = " + chain(9999, "a", "|") + ";\n", 0},
      {"buf g(y, a);\nspecify specparam S = " + chain(9999, "1", "+") + "; (a => y) = S; endspecify\n", 0},
  };
  for (const Case& c : cases) {
    Vlcc v;
    v.write("m.v", "module m(a, y); input a; output y;\n" + c.body + "endmodule\n");
    auto r = run_limited(v, {"m.v", "-kyplib", "null"});
    ASSERT_FALSE(r.signaled);
    EXPECT_EQ(r.status, c.status) << c.body.substr(0, 40) << "\n" << r.err.substr(0, 2000);
    EXPECT_FALSE(has(r.err, "Sanitizer")) << c.body.substr(0, 40);
    const std::string log = v.file("vlcc.log");
    EXPECT_EQ(occurrences(log, "ERROR"), c.status == 0 ? 0 : 1) << c.body.substr(0, 40) << "\n" << log;
    if (c.status != 0) {
      // The error stands on the line of the chain.
      const int line = 2 + (c.body.rfind("buf g(y, a);\nspecify", 0) == 0 ? 1 : 0);
      std::string where = too_deep;
      where.replace(where.find("line 2"), 6, "line " + std::to_string(line));
      EXPECT_TRUE(has(log, where)) << log;
    }
    EXPECT_EQ(v.exists("m.ckt"), c.status == 0);
  }
}

// Parameters that depend on each other through a long chain are evaluated;
// a parameter in its own value is error 14 at once.
TEST(VlccRobust, ParameterChains) {
  std::string params = "parameter P0 = 1;\n";
  for (int i = 1; i < 1000; ++i) {
    params += "parameter P" + std::to_string(i) + " = P" + std::to_string(i - 1) + " + 1;\n";
  }
  Vlcc v;
  v.write("m.v", "module m(a, y); input a; output y;\n" + params + "wire [P999:0] w;\nbuf #(P999) g(y, a);\nendmodule\n");
  auto r = run_limited(v, {"m.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  Vlcc self;
  self.write("m.v", "module m(a, y); input a; output y;\nparameter P = P + 1;\nwire [P:0] w;\nbuf g(y, a);\nendmodule\n");
  r = run_limited(self, {"m.v", "-kyplib", "null"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(occurrences(self.file("vlcc.log"), "depends on its own value"), 1) << self.file("vlcc.log");
}

// Terminals whose bits the circuit loader would refuse ("Please
// recompile"): each is a source error at the instance's file and line,
// status 14, and the top level is not written. Their neighbours that count
// right compile, and (like every run of these helpers) load.
TEST(VlccRobust, TerminalBitsTheLoaderRefusesAreSourceErrors) {
  struct Case {
    const char* what;
    std::string body;  // module t(a, y); input a; output y; ... endmodule
    std::string message;  // empty: compiles and loads
  };
  const std::string udp =
      "primitive u2(o, a, b); output o; input a, b; table 0 0 : 0; 1 1 : 1; endtable endprimitive\n";
  const std::vector<Case> cases = {
      {"vector input of not", "wire [1:0] w;\nnot g(y, w);\n",
       "ERROR: illegal number of terminals - there should be 2 terminals for `not'"},
      {"vector output of buf", "wire [1:0] w;\nbuf g(w, a);\n",
       "ERROR: illegal number of terminals - there should be 2 terminals for `buf'"},
      {"part select on bufif1", "wire [3:0] w;\nbufif1 g(y, w[2:1], a);\n",
       "ERROR: illegal number of terminals - there should be 3 terminals for `bufif1'"},
      {"two-bit number on nmos", "nmos g(y, a, 2'b10);\n",
       "ERROR: illegal number of terminals - there should be 3 terminals for `nmos'"},
      {"vector on pullup", "wire [1:0] w;\npullup p(w);\n",
       "ERROR: illegal number of terminals - there should be 1 terminals for `pullup'"},
      {"unresolved hierarchical select", "not g(y, nowhere.v[3:0]);\n",
       "ERROR: illegal number of terminals - there should be 2 terminals for `not'"},
      {"vector on a UDP terminal", "wire [1:0] w;\nu2 g(y, w, a);\n",
       "ERROR: illegal number of terminals - there should be 3 terminals for `u2'"},
      {"vector on a scalar port of kyp_dff1", "wire [1:0] w;\nkyp_dff1 f(y, w, a, a, a);\n",
       "ERROR: illegal number of terminals - there should be 5 terminals for `kyp_dff1'"},
      {"kyp_mpram with 2 address bits", "kyp_mpram m(y, a, a, a, a, a, {a, a});\n",
       "ERROR: 2 address bits on `kyp_mpram' not supported - a multi-port memory takes 3 to 90 "
       "address bits, a multiple of 3"},
      {"kyp_ram with 31 address bits", "wire [30:0] w;\nkyp_ram m(y, a, a, w);\n",
       "ERROR: 31 address bits on `kyp_ram' not supported - a memory takes 1 to 30 address bits"},
      {"and over a vector", "wire [1:0] w;\nand g(y, w);\n", ""},
      {"kyp_mpram with 6 address bits", "wire [5:0] w;\nkyp_mpram m(y, a, a, a, a, a, w);\n", ""},
      {"kyp_ram from an unresolved name", "kyp_ram m(y, a, a, nowhere.addr);\n", ""},
      {"UDP with scalars", "u2 g(y, a, 1'b1);\n", ""},
      {"pullup", "pullup p(y);\n", ""},
  };
  for (const Case& c : cases) {
    Vlcc v;
    v.write("t.v", udp + "module t(a, y); input a; output y;\n" + c.body + "endmodule\n");
    auto r = run_limited(v, {"t.v", "-kyplib"});  // the installed primitive library
    if (c.message.empty()) {
      EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
      EXPECT_TRUE(v.exists("t.ckt")) << c.what;
      expect_circuits_load(v.dir.path(), r.status);
      continue;
    }
    EXPECT_EQ(r.status, 14) << c.what << "\n" << r.err;
    // The instance is the last line of the body.
    const std::string where = "`t.v', line " + std::to_string(2 + occurrences(c.body, "\n")) + ", ";
    EXPECT_TRUE(has(v.file("vlcc.log"), where + c.message)) << c.what << "\n" << v.file("vlcc.log");
    EXPECT_FALSE(v.exists("t.ckt")) << c.what;
  }
}

// A UDP with more inputs than the loader evaluates is refused where it is
// declared.
TEST(VlccRobust, UdpWithSeventeenInputsIsRefused) {
  std::string ins;
  std::string row;
  for (int i = 0; i < 17; ++i) {
    ins += ", i" + std::to_string(i);
    row += "1 ";
  }
  Vlcc v;
  v.write("t.v", "primitive big(o" + ins + ");\noutput o; input " + ins.substr(2) + ";\ntable " + row +
                     ": 1; endtable endprimitive\nmodule t(a, y); input a; output y; big g(y" +
                     std::string(ins.size() / 5, ',') + ");\nendmodule\n");
  auto r = run_limited(v, {"t.v", "-kyplib", "null"});
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(has(v.file("vlcc.log"),
                  "`t.v', line 1, ERROR: UDP `big' with 17 inputs not supported - at most 16 inputs are supported"))
      << v.file("vlcc.log");
  EXPECT_FALSE(v.exists("t.ckt"));
}

// Negative bit indices are bits like any other: w[-1] is one net of its
// own (the index used to double as the scalar marker, so that an
// assignment to w[-1] drove the whole vector and two nets shared a name).
TEST(VlccRobust, NegativeBitIndicesAreNetsOfTheirOwn) {
  Vlcc v;
  v.write("t.v",
          "module t(a, y); input a; output y;\nwire [-2:1] w;\nassign w[-1] = a;\nbuf g(y, w[-1]);\n"
          "endmodule\n");
  auto r = run_limited(v, {"t.v", "-kyplib", "null"});
  ASSERT_EQ(r.status, 0) << r.err;
  Dump d = v.dump("t");
  ASSERT_TRUE(d.ok) << d.error;
  for (const char* n : {"w[-2]", "w[-1]", "w[0]", "w[1]"}) EXPECT_EQ(d.nets.count(n), 1u) << n;
  EXPECT_EQ(d.nets.count("w"), 0u);
  EXPECT_EQ(d.nets["w[-1]"].drivers, 1);
  EXPECT_EQ(d.nets["w[-2]"].drivers, 0);
  EXPECT_EQ(d.element("g").pins, (std::vector<std::string>{"y", "w[-1]"}));
}

// The names in `dir` that look like vlcc's temporary files (".name.pid.XXXXXX").
std::vector<std::string> temporaries(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.size() > 1 && n[0] == '.' && n.find('.', 1) != std::string::npos) out.push_back(n);
  }
  return out;
}

// A commit that fails half-way (the .nam cannot replace a folder of that
// name) leaves no circuit: the old .ckt is removed before the set is
// renamed and the new one comes last, so the loader never meets a new
// .nnm beside an old .ckt. The temporary files go too, and leftovers of a
// killed run (a process that no longer exists) are removed by the next
// run, while those of a live process stay.
TEST(VlccRobust, OutputSetsAreCompleteOrAbsent) {
  Vlcc v;
  v.write("t.v", "module t(a, y); input a; output y; not g(y, a); endmodule\n");
  ASSERT_EQ(run_limited(v, {"t.v", "-kyplib", "null"}).status, 0);
  ASSERT_TRUE(v.exists("t.ckt"));

  // A process that has ended, and this one, as owners of leftovers.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = ".t.ckt." + std::to_string(child) + ".Ab12Cd";
  const std::string live = ".t.nnm." + std::to_string(::getpid()) + ".Ab12Cd";
  v.write(dead, "old");
  v.write(live, "running");

  std::filesystem::remove(v.dir / "t.nam");
  std::filesystem::create_directories(v.dir / "t.nam" / "x");
  v.write("t.v", "module t(a, y); input a; output y; buf g(y, a); endmodule\n");
  auto r = run_limited(v, {"t.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 6) << r.err;
  EXPECT_TRUE(has(v.file("vlcc.log"), "ABORT: Cannot close output file `t.nam'")) << v.file("vlcc.log");
  EXPECT_FALSE(v.exists("t.ckt"));
  EXPECT_EQ(temporaries(v.dir.path()), std::vector<std::string>{live});

  // The next good run writes the whole set again.
  std::filesystem::remove_all(v.dir / "t.nam");
  std::filesystem::remove(v.dir / live);
  r = run_limited(v, {"t.v", "-kyplib", "null"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(v.dump("t").element("g").type, 22);
  EXPECT_TRUE(temporaries(v.dir.path()).empty());
}

// SIGTERM or SIGINT while the files are being written: the run ends by the
// signal and removes its temporary files; no circuit is left.
TEST(VlccRobust, SignalsRemoveTheTemporaryFiles) {
  std::string text = "module big(a, y); input a; output y;\nwire [40000:0] w;\nbuf b0(w[0], a);\n";
  for (int i = 1; i <= 40000; ++i) {
    text += "not g" + std::to_string(i) + "(w[" + std::to_string(i) + "], w[" + std::to_string(i - 1) + "]);\n";
  }
  text += "buf bo(y, w[40000]);\nendmodule\n";
  for (int sig : {SIGTERM, SIGINT}) {
    Vlcc v;
    v.write("big.v", text);
    const std::string vlcc = kyp::test::bin("vlcc");
    const std::string root = kyp::test::kyp_root().string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(v.dir.path().c_str()) != 0) ::_exit(127);
      ::setenv("KYP_ROOT", root.c_str(), 1);
      if (std::FILE* null = std::fopen("/dev/null", "w")) {
        ::dup2(::fileno(null), 1);
        ::dup2(::fileno(null), 2);
      }
      ::execl(vlcc.c_str(), vlcc.c_str(), "big.v", "-kyplib", "null", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // Wait for the first temporary file, then send the signal.
    bool seen = false;
    int status = 0;
    pid_t done = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!seen && std::chrono::steady_clock::now() < limit) {
      seen = !temporaries(v.dir.path()).empty();
      if (!seen && (done = ::waitpid(pid, &status, WNOHANG)) == pid) break;
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (done != pid) {
      ::kill(pid, sig);
      ::waitpid(pid, &status, 0);
    }
    if (!seen || !WIFSIGNALED(status)) {
      // The run finished before the signal could land: nothing to check.
      std::printf("run ended before signal %d could land\n", sig);
      continue;
    }
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(temporaries(v.dir.path()).empty()) << temporaries(v.dir.path()).front();
    EXPECT_FALSE(v.exists("big.ckt"));
  }
}

// Memory running out anywhere (the arena, the dictionaries, the standard
// containers) is abort 10 with its message in the log, never a crash or
// another status; tried at several address-space limits so that the
// failure lands in different phases.
TEST(VlccRobust, ExhaustedMemoryIsAbortTen) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limits leave";
#else
  std::string text = "module big(a, y); input a; output y;\nwire [100000:0] w;\nbuf b0(w[0], a);\n";
  for (int i = 1; i <= 100000; ++i) {
    text += "not g" + std::to_string(i) + "(w[" + std::to_string(i) + "], w[" + std::to_string(i - 1) + "]);\n";
  }
  text += "buf bo(y, w[100000]);\nendmodule\n";
  Vlcc v;
  v.write("big.v", text);
  for (int kbytes : {30000, 45000, 60000, 80000}) {
    const std::string command =
        "ulimit -v " + std::to_string(kbytes) + " && exec '" + kyp::test::bin("vlcc") + "' big.v -kyplib null";
    kyp::test::RunOptions opt;
    opt.cwd = v.dir.path();
    auto r = kyp::test::run({"sh", "-c", command}, opt);
    EXPECT_FALSE(r.signaled) << kbytes;
    EXPECT_EQ(r.status, 10) << kbytes << "\n" << r.out << r.err;
    EXPECT_TRUE(has(r.err, "KYP/VLCC ABORT: memory allocation failed; total of ")) << kbytes;
    // (The smallest limit is met before the log is opened.)
    if (kbytes > 30000) {
      EXPECT_TRUE(has(v.file("vlcc.log"), "KYP/VLCC ABORT: memory allocation failed; total of ")) << kbytes;
    }
    std::filesystem::remove(v.dir / "vlcc.log");
    EXPECT_TRUE(temporaries(v.dir.path()).empty()) << kbytes;
  }
#endif
}

}  // namespace
