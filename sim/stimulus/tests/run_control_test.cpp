// The run control end to end: the probe sim_stimulus_probe simulates
// circuits compiled by the installed vlcc through the real run loop and
// breakpoint execution and reads commands from standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

struct Session {
  kyp::test::TempDir dir;

  void compile(const std::string& file, const std::string& text) {
    kyp::test::write_file(dir / file, text);
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto r = kyp::test::run({kyp::test::bin("vlcc"), file}, opt);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }

  void vectors(const std::string& text) { kyp::test::write_file(dir / "t.vec", text); }

  // Runs the probe; with `interrupt_after` seconds, the interrupt key
  // (SIGINT) reaches it then (through timeout(1)).
  kyp::test::RunResult probe(const std::string& model, std::vector<std::string> args, const std::string& input,
                             int interrupt_after = 0) {
    auto self = fs::read_symlink("/proc/self/exe").parent_path();
    args.insert(args.begin(), {(self / "sim_stimulus_probe").string(), model, "t.vec"});
    if (interrupt_after > 0) args.insert(args.begin(), {"timeout", "--preserve-status", "-s", "INT", "-k", "60", std::to_string(interrupt_after)});
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    opt.input = input;
    return kyp::test::run(args, opt);
  }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
  return n;
}

constexpr const char* kChain = R"(
module chain (y, a);
  output y;
  input a;
  wire n1, n2, n3;
  buf #150000 b1 (n1, a);
  buf #70000 b2 (n2, n1);
  buf #99999 b3 (n3, n2);
  buf #230001 b4 (y, n3);
endmodule
)";

char level(char c) { return c == '0' || c == '1' ? c : 'x'; }

// Time advance against Icarus Verilog: buffer delays longer than the time
// wheel, so events wait in the overflow queue, the wheel wraps and idle
// gaps are jumped. Stop breakpoints just before and at every change time
// that iverilog reports must see iverilog's values.
TEST(RunLoop, TimeAdvanceAgreesWithIverilog) {
  Session s;
  s.compile("chain.v", kChain);
  const std::vector<std::string> nets = {"n1", "n2", "n3", "y"};
  // Iverilog: the same input changes, every value change printed.
  kyp::test::write_file(s.dir / "tb.v",
                        "module tb;\n  reg a;\n  chain c (y, a);\n"
                        "  initial $monitor(\"%0t %b %b %b %b\", $time, c.n1, c.n2, c.n3, c.y);\n"
                        "  initial begin a = 1; #1000000 a = 0; #1000000 a = 1; #1000000 $finish; end\nendmodule\n");
  kyp::test::RunOptions opt;
  opt.cwd = s.dir.path();
  auto c = kyp::test::run({"iverilog", "-o", "tb.vvp", "tb.v", "chain.v"}, opt);
  ASSERT_EQ(c.status, 0) << c.err;
  auto v = kyp::test::run({"vvp", "-n", "tb.vvp"}, opt);
  ASSERT_EQ(v.status, 0) << v.err;
  std::map<long, std::string> changes;  // time -> levels of n1 n2 n3 y
  std::istringstream lines(v.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream w(line);
    long t;
    std::string vals, one;
    if (!(w >> t)) continue;
    while (w >> one) vals += level(one[0]);
    changes[t] = vals;
  }
  ASSERT_GE(changes.size(), 9u) << v.out;
  // Stops at t - 1 and t of every change after time 0.
  std::string script;
  std::vector<std::pair<long, std::string>> expect;
  std::string before = changes.begin()->second;
  for (auto it = std::next(changes.begin()); it != changes.end(); ++it) {
    script += "stop " + std::to_string(it->first - 1) + "\nstop " + std::to_string(it->first) + "\n";
    expect.push_back({it->first - 1, before});
    expect.push_back({it->first, it->second});
    before = it->second;
  }
  for (size_t i = 0; i < expect.size(); ++i) script += "run\ntime\nvalue n1 n2 n3 y\n";
  s.vectors("a\n1\n0\n1\n");
  auto r = s.probe("chain", {"--period", "1000000"}, script);
  ASSERT_EQ(r.status, 0) << r.out;
  // The kernel's answers, one per stop.
  std::vector<std::pair<long, std::string>> got;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) {
    while (line.rfind("(lsim) ", 0) == 0) line.erase(0, 7);
    if (line.rfind("time ", 0) == 0) {
      got.push_back({std::stol(line.substr(5)), ""});
    } else if (!got.empty() && line.size() >= 3 && line[line.size() - 2] == '=') {
      got.back().second += level(line.back());
    }
  }
  ASSERT_EQ(got.size(), expect.size()) << r.out;
  for (size_t i = 0; i < expect.size(); ++i) {
    EXPECT_EQ(got[i].first, expect[i].first) << "stop " << i;
    // Iverilog starts every net at x; the kernel's initial unknowns may be
    // Z. Only known levels are compared before the first change.
    for (size_t k = 0; k < nets.size(); ++k) {
      if (expect[i].second[k] != 'x' || got[i].second[k] == '0' || got[i].second[k] == '1') {
        EXPECT_EQ(got[i].second[k], expect[i].second[k]) << nets[k] << " at " << expect[i].first;
      }
    }
  }
}

constexpr const char* kLoop = R"(
module loop (y, a);
  output y;
  input a;
  wire w;
  nand g1 (w, a, y);
  buf g2 (y, w);
endmodule
)";

// A zero-delay loop: the 2001st delta of one time stops the run with
// reason 7 naming the limit; the reason stays and the next run reports it
// again at once.
TEST(RunLoop, DeltaLimitStopsAndStays) {
  Session s;
  s.compile("loop.v", kLoop);
  s.vectors("a\n0\n1\n");
  for (int limit : {2000, 5}) {
    auto r = s.probe("loop", {"--keep", "--maxdelta", std::to_string(limit)}, "run\ntime\nrun\ntime\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string report = "\nSimulation stopping at time    100 because delta limit " + std::to_string(limit) +
                               " was exceeded.\nSimulation stopping during vector 2.\n";
    EXPECT_EQ(count(r.out, report), 2) << r.out;
    EXPECT_EQ(count(r.out, "time 100 vector 2 delta " + std::to_string(limit + 1) + " reason 7"), 2)
        << r.out;
    EXPECT_TRUE(has(r.out, "<21104>")) << r.out;
  }
}

// With no delta limit a zero-delay loop runs until the interrupt key: the
// menu's b stops it with reason 4 far beyond 2000 deltas.
TEST(RunLoop, NoDeltaLimitRunsUntilInterrupted) {
  Session s;
  s.compile("loop.v", kLoop);
  s.vectors("a\n0\n1\n");
  auto r = s.probe("loop", {"--keep", "--maxdelta", "0"}, "run\nb\nr\ntime\n", 2);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "Setting a breakpoint at    100\n")) << r.out;
  EXPECT_TRUE(has(r.out, "because of user interrupt.\nSimulation stopping during vector 2.\n")) << r.out;
  const size_t at = r.out.find("time 100 vector 2 delta ");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_GT(std::stol(r.out.substr(at + 24)), 2001) << r.out;
  EXPECT_FALSE(has(r.out, "<21104>")) << r.out;
}

// The breakpoint commands: listing, numbering, errors, when bodies and
// break_unknown, one script per case.
TEST(Breakpoints, CommandsTable) {
  Session s;
  s.compile("chain.v", kChain);
  s.vectors("a\n1\n0\n");
  struct Case {
    const char* script;
    std::vector<std::string> want;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      // The vector input's internal breakpoints count as a list, unlisted.
      {"stop\n", {"\nNumber  Type               (Increment)\n(lsim) "}, {"No breakpoints", " # "}},
      {"run 100\nstop 100\nstop +10\nstop\n",
       {"run command time breakpoint", "\nNumber  Type               (Increment)\n # 1    Time      100\n"
                                       " # 2    Time      110   +    10\n"},
       {}},
      {"stop on 5\nstop vector 5\nstop at vector 5\nstop on time 5\nstop\n",
       {" # 1    Vector          5\n # 2    Vector          5\n # 3    Vector          5\n # 4    Time        5\n"},
       {"WARNING"}},
      {"stop +0\nstop 12.5\nstop -3\nstop on\nstop at\nstop vector\nstop time\nstop +\n",
       {"<20310> WARNING: Invalid zero increment value (command ignored).", "<20309>", "<20304>", "<20305>",
        "<20306>", "<20307>", "<20308>"},
       {" # 1"}},
      {"stop 0\ninfo breakpoints\n", {" # 1    Time        0\n"}, {"WARNING"}},
      // A relative stop past the largest vector number is held there, not
      // wrapped round to a vector already passed.
      {"stop on 2\nrun\nstop vector +2147483647\nstop\n", {" # 2    Vector 2147483647   +2147483647\n"},
       {"<20302>"}},
      {"stop 10\nstop 20\ndelete all\nstop\nstop 30\nstop\n",
       {"\nNumber  Type               (Increment)\n(lsim) (lsim) ", " # 3    Time       30\n"},
       {" # 1", " # 2"}},
      {"run 100\nstop 50\nstop on 1\n",
       {"<20301> WARNING: Stop time     50 must be greater than current time    100 [ 10000 ps] (command ignored).",
        "<20302> WARNING: Stop vector 1 must be greater than current vector count 1 (command ignored)."},
       {}},
      {"delete\ndelete x\ndelete 7\n",
       {"<20311> WARNING: Argument should be breakpoint numbers or 'all' (command ignored).",
        "<20312> WARNING: Arguments must be breakpoint numbers (remainder of command ignored).",
        "<20313> WARNING: No breakpoint number 7 (delete 7 ignored)."},
       {}},
      {"stop 5\nwhen 1x\nwhen 9\nwhen 0\nend\n",
       {"<20315> WARNING: Argument must be an integer breakpoint number (command ignored).",
        "<20316> WARNING: No breakpoint number 9 (command ignored)."},
       {"No breakpoint number 0"}},
      {"stop 5\nwhen 1\nwhen 1\nend\nrun\n",
       {"Type commands for when breakpoint 1 is hit, one per line.\nEnd with a line containing just 'end'.\n",
        "<20314> WARNING: Nested 'when' commands are not allowed (inner 'when' ignored)."},
       {}},
      {"break_unknown\nbreak_unknown run\nbreak_unknown 2\nbreak_unknown conflict\nbreak_unknown what\n",
       {"flag is off.\n(lsim) Breakpoint on to-X or to-C events flag is reg.\n(lsim) Breakpoint on to-X or to-C "
        "events flag is all.\n(lsim) Breakpoint on to-X or to-C events flag is c.\n(lsim) Breakpoint on to-X or "
        "to-C events flag is off.\n"},
       {}},
      // Two breakpoints due together: both bodies run, the stop names the
      // first; a body running "run" does not stop the run.
      {"stop 500\nstop 500\nwhen 1\nvalue a\nend\nwhen 2\nvalue n1\nend\nrun\n",
       {"a=1\nn1=", "because of time breakpoint (# 1)."}, {"(# 2)"}},
      {"stop 300\nwhen 1\nvalue n1\nrun\nend\nstop 400\nrun\ntime\n",
       {"n1=", "because of time breakpoint (# 2).", "time 400 vector 1"}, {"(# 1)"}},
      // A body that deletes its own breakpoint still runs to its end.
      {"stop 500\nwhen 1\ndelete 1\nvalue a\nend\nrun\nstop\n",
       {"a=1\n", "because of time breakpoint (# 1).", "\nNumber  Type               (Increment)\n(lsim) "},
       {" # 1 "}},
      // A vector breakpoint for the second vector; "delete 0" removes an
      // internal breakpoint and nothing else.
      {"stop on 2\nrun\ntime\ndelete 0\nstop\n",
       {"because of vector breakpoint (# 1).\nSimulation stopping during vector 2.", "time 1000 vector 2",
        " # 1    Vector          2               Already Executed\n"},
       {"<20313>"}},
  };
  for (const Case& c : cases) {
    auto r = s.probe("chain", {"--period", "1000"}, c.script);
    EXPECT_EQ(r.status, 0) << c.script << r.out;
    for (const std::string& w : c.want) EXPECT_TRUE(has(r.out, w)) << c.script << "--- wants:\n" << w << "\n---\n" << r.out;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(r.out, a)) << c.script << "--- must not have " << a << "\n" << r.out;
  }
}

constexpr const char* kUnknown = R"(
module unk (y, z1, a, en);
  output y, z1;
  input a, en;
  buf g1 (y, a);
  bufif1 g2 (z1, a, en);
endmodule
)";

// break_unknown: a change to Z never stops; 1 to X stops in mode all, not
// in reg (a buffer drives the net) nor in c.
TEST(Breakpoints, BreakUnknownModes) {
  Session s;
  s.compile("unk.v", kUnknown);
  s.vectors("a en\n11\n10\nx0\n11\n");
  auto all = s.probe("unk", {}, "break_unknown all\nrun\ntime\nrun\ntime\n");
  EXPECT_TRUE(has(all.out, "Net y is changing from A1 to AX during vector 3 at time    200 delta 2.\n")) << all.out;
  EXPECT_TRUE(has(all.out, "\nSimulation stopping at time    200 because of non-X to X net event(s).\n"
                           "Simulation stopping during vector 3.\n"))
      << all.out;
  EXPECT_FALSE(has(all.out, "Net z1")) << all.out;
  EXPECT_TRUE(has(all.out, "time 200 vector 3 delta 2 reason 0")) << all.out;
  EXPECT_TRUE(has(all.out, "because of no more input vectors")) << all.out;
  for (const char* mode : {"reg", "c", "off"}) {
    auto r = s.probe("unk", {}, std::string("break_unknown ") + mode + "\nrun\ntime\n");
    EXPECT_FALSE(has(r.out, "is changing")) << mode << r.out;
    EXPECT_TRUE(has(r.out, "because of no more input vectors")) << mode << r.out;
  }
}

// Input exhausted with events still pending: the run goes on until the
// circuit is quiet, then stops with reason 2 (which stays).
TEST(RunLoop, NoMoreVectorsWaitsForPendingEvents) {
  Session s;
  s.compile("chain.v", kChain);
  s.vectors("a\n1\n");
  auto r = s.probe("chain", {"--period", "100000", "--keep"}, "run\nvalue y\ntime\nrun\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // y changes at 550000: the sixth period boundary after it is quiet.
  EXPECT_TRUE(has(r.out, "because of no more input vectors.\nSimulation stopping during vector 7.\n")) << r.out;
  EXPECT_TRUE(has(r.out, "y=1\n")) << r.out;
  EXPECT_EQ(count(r.out, "because of no more input vectors."), 2) << r.out;
}

// ---- end of run, signals and the interrupt menu ----

const char* const kMenu =
    "\n    SELECT OPTION FROM MENU:\n    s - print lsim statistics\n    m - print memory allocation\n"
    "    p - print iddq fault coverage\n    b - set a lsim breakpoint at the current simulation time\n"
    "    r - resume processing\n    u - print version number\n    v - print vector count and simulation time\n"
    "    t - print cpu time used\n    q - quit simulation\n\n    Please make selection from menu: ";

TEST(EndOfRun, InterruptMenuChoicesAndQuit) {
  Session s;
  s.compile("chain.v", kChain);
  s.vectors("a\n1\n0\n");
  // A long pasted line ending in "q" is discarded whole, not taken as q.
  const std::string long_line = std::string(5000, ' ') + "q\n";
  auto r = s.probe("chain", {"--batch", "--repeat", "50", "--interrupt", "3", "--interrupt", "6"},
                   "v\nm\n" + long_line + "zz\nr\n  quit\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(count(r.out, kMenu), 6) << r.out;
  EXPECT_TRUE(has(r.out, "vector count      = 4\ncurrent time      =    300\n")) << r.out;
  EXPECT_TRUE(has(r.out, "Number of bytes allocated from heap = ")) << r.out;
  EXPECT_TRUE(has(r.out, "Number of mega bytes memory limit   = no limit\n")) << r.out;
  EXPECT_TRUE(has(r.out, "\nUnrecognized response!\n")) << r.out;
  EXPECT_TRUE(has(r.out, "\nSimulation terminating at timestep =     60ns\n")) << r.out;
  EXPECT_FALSE(has(r.out, "no more input vectors")) << r.out;
}

TEST(EndOfRun, EndOfInputAtTheMenuResumes) {
  Session s;
  s.compile("chain.v", kChain);
  s.vectors("a\n1\n0\n");
  auto r = s.probe("chain", {"--batch", "--interrupt", "1"}, "");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(count(r.out, kMenu), 1) << r.out;
  EXPECT_TRUE(has(r.out, "because of no more input vectors")) << r.out;
  EXPECT_TRUE(has(r.out, "\nSimulation terminating at timestep = ")) << r.out;
}

TEST(EndOfRun, BreakChoiceStopsTheRunWithReasonFour) {
  Session s;
  s.compile("chain.v", kChain);
  s.vectors("a\n1\n0\n1\n");
  auto r = s.probe("chain", {"--interrupt", "1"}, "run\nb\nr\ntime\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "Setting a breakpoint at    100\n")) << r.out;
  EXPECT_TRUE(has(r.out, "because of user interrupt.\nSimulation stopping during vector 2.\n")) << r.out;
  EXPECT_TRUE(has(r.out, "reason 0")) << r.out;  // cleared by the run command
}

TEST(EndOfRun, ProgramErrorSignals) {
  Session s;
  s.compile("chain.v", kChain);
  s.vectors("a\n1\n");
  auto fatal = s.probe("chain", {"--segv"}, "");
  EXPECT_EQ(fatal.status, 18) << fatal.out;
  EXPECT_TRUE(has(fatal.out, "<21701> ABORT: Internal error signal 11.")) << fatal.out;
  EXPECT_TRUE(has(fatal.out, "Simulation terminating with ERRORS at timestep =      0ns")) << fatal.out;
  auto debug = s.probe("chain", {"--segv", "--debug", "2"}, "");
  EXPECT_TRUE(debug.signaled) << debug.status << debug.out;
  EXPECT_FALSE(has(debug.out, "<21701>")) << debug.out;
  // A program error while the process ends ends it at once.
  auto late = s.probe("chain", {"--batch", "--segv-at-exit"}, "");
  EXPECT_FALSE(late.signaled) << late.out;
  EXPECT_NE(late.status, 0) << late.out;
  EXPECT_TRUE(has(late.out, "Simulation terminating at timestep")) << late.out;
}

// query: the first character counts, an empty line or another answer asks
// again, end of input is yes.
TEST(EndOfRun, QueryAnswers) {
  Session s;
  s.compile("chain.v", kChain);
  s.vectors("a\n1\n");
  auto r = s.probe("chain", {}, "ask\nmaybe\n\nyes please\nask\nN\nask\n0\nask\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(count(r.out, "Go on with the run? (y or n) "), 6) << r.out;
  EXPECT_EQ(count(r.out, "Please answer y or n.\n"), 2) << r.out;
  EXPECT_TRUE(has(r.out, "answer 1\n(lsim) ")) << r.out;
  EXPECT_EQ(count(r.out, "answer 0\n"), 2) << r.out;
  EXPECT_EQ(count(r.out, "answer 1\n"), 2) << r.out;
}

// The vector output must never be the input vector file, however it is
// spelled; the check happens before anything is written.
TEST(EndOfRun, VectorOutputNamedLikeTheInputAborts) {
  Session s;
  s.compile("chain.v", kChain);
  s.vectors("a\n1\n");
  kyp::test::write_file(s.dir / "in.vec", "keep\n");
  fs::create_symlink("in.vec", s.dir / "link.vec");
  for (const char* out : {"in.vec", "./in.vec", "link.vec"}) {
    auto r = s.probe("chain", {"--batch", "--vecfile", "in.vec", "--tvc", out}, "");
    EXPECT_EQ(r.status, 18) << out << r.out;
    EXPECT_TRUE(has(r.out, "<21000> ABORT: Cannot open output TVC file " + std::string(out) +
                               " because it is\nthe same as input VEC file in.vec."))
        << r.out;
    EXPECT_EQ(kyp::test::read_file(s.dir / "in.vec"), "keep\n");
  }
  auto other = s.probe("chain", {"--batch", "--vecfile", "in.vec", "--tvc", "IN.vec"}, "");
  EXPECT_EQ(other.status, 0) << other.out;
  EXPECT_TRUE(fs::exists(s.dir / "IN.vec"));
  EXPECT_EQ(kyp::test::read_file(s.dir / "in.vec"), "keep\n");
  auto bad = s.probe("chain", {"--batch", "--tvc", "nodir/out.vec"}, "");
  EXPECT_EQ(bad.status, 0) << bad.out;
  EXPECT_TRUE(has(bad.out, "<21001> WARNING: Cannot open file nodir/out.vec for w access.")) << bad.out;
}

}  // namespace
