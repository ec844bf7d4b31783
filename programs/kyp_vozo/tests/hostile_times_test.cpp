// The logic simulator against inputs that read as something else than they
// look or that would run for hours: start-up files with CR LF line ends,
// input times that overflow or leap over millions of vector periods (a huge
// VCD timescale, a vector file time of many digits, an event-file time),
// a print command of many thousand wildcard objects. A time the run cannot
// reach is an error, and the batch run fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace {

using kyp::test::RunResult;

const char* kAdder =
    "module fa (a, b, cin, sum, cout);\n  input a, b, cin;\n  output sum, cout;\n  wire s1, c1, c2;\n"
    "  xor g1 (s1, a, b);\n  xor g2 (sum, s1, cin);\n  and g3 (c1, a, b);\n  and g4 (c2, s1, cin);\n"
    "  or g5 (cout, c1, c2);\nendmodule\n";

struct Adder : kyp::test::Workspace {
  Adder() {
    write("fa.v", kAdder);
    RunResult r = run({kyp::test::bin("vlcc"), "fa.v"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    write("fa.vec", "000\n011\n101\n111\n");
  }
  RunResult lsim(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {kyp::test::bin("kyp_lsim"), "fa"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
  }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A start-up file with CR LF line ends runs as the same file with LF ends:
// commands, a timeplate definition read over several lines, a backslash
// continuation.
TEST(StartupFile, CrLfLineEndsReadAsLineEnds) {
  Adder w;
  const std::string lines[] = {"timeplate tp1 period 100ns", "  a b := input [ 0ns:D, 20ns:S, 80ns:D ];", "end",
                               "show tp1", "oscillations 5", "print \\", " a"};
  std::string lf, crlf;
  for (const std::string& l : lines) lf += l + "\n", crlf += l + "\r\n";
  w.write("fa.lsiminit", lf);
  const RunResult want = w.lsim({"-vector_file", "fa.vec"});
  w.write("fa.lsiminit", crlf);
  const RunResult got = w.lsim({"-vector_file", "fa.vec"});
  EXPECT_EQ(got.status, 0) << got.out << got.err;
  EXPECT_FALSE(has(got.out, "WARNING") || has(got.out, "ERROR")) << got.out;
  EXPECT_TRUE(has(got.out, "             a :=  input [      0ns:D,     20ns:S,     80ns:D ];  # rz\n")) << got.out;
  EXPECT_TRUE(has(got.out, "Maximum oscillations  is 25.\nOscillation set_to_x option is off.\n(echo) print  a\n\nNet:         a\n")) << got.out;
  // The same run but for the banner's date and the time report.
  auto body = [](const std::string& s) {
    const size_t from = s.find('\n');
    return s.substr(from, s.find("+---") - from);
  };
  EXPECT_EQ(body(got.out), body(want.out));
}

const char* kVcdHead =
    "$timescale %s $end\n$scope module fa $end\n$var wire 1 ! a $end\n$var wire 1 \" b $end\n"
    "$var wire 1 # cin $end\n$upscope $end\n$enddefinitions $end\n#0\n0!\n0\"\n0#\n";

std::string vcd(const std::string& timescale, const std::string& changes) {
  std::string head = kVcdHead;
  head.replace(head.find("%s"), 2, timescale);
  return head + changes;
}

const char* kBvcHead =
    " *** BVC Vector Format ***\n Module fa\n Timescale 1 ns\n *** Symbol List *** \n1 a\n2 b\n3 cin\n"
    " *** Event List *** \nF 1 0 0\nF 2 0 0\nF 3 0 0\n";

// Each input is refused at once (the run does not simulate the periods up to
// the time) with an error naming the line, and the batch run fails.
TEST(InputTimes, TimesTheRunCannotReachAreRefused) {
  Adder w;
  struct Case {
    const char* file;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      // 1 s of the dump is 10^16 time units: beyond the end of simulated time.
      {"huge.vcd", vcd("1000000 s", "#1\n1!\n"),
       "<22915> ERROR: Vcd file time too large at line 12.\nTime 10000000000000000 lies beyond the end of simulated "
       "time or more than 1000000 timeplate periods ahead.\n"},
      // 1 s is 2.5 million vector periods of 4000 units.
      {"second.vcd", vcd("1 s", "#1\n1!\n"), "<22915> ERROR: Vcd file time too large at line 12."},
      {"far.vec", "000\n@30001010111 111\n",
       "<21801> ERROR: Invalid time in vector file far.vec at line 2.\nTime 30001010111 lies beyond"},
      {"first.vec", "@99999999999999999 111\n", "<21850> ERROR: Invalid time in vector file first.vec at line 1."},
      {"far.bvc", std::string(kBvcHead) + "F 1 2147483647 1\n",
       "<22918> ERROR: Bvc file missing event field or time too large at line 12."},
  };
  for (const Case& c : cases) {
    w.write(c.file, c.text);
    const RunResult r = w.lsim({"-vector_file", c.file});
    EXPECT_EQ(r.status, 18) << c.file << "\n" << r.out << r.err;
    EXPECT_TRUE(has(r.out, c.message)) << c.file << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "because of invalid vector time.\n")) << c.file << "\n" << r.out;
    EXPECT_LT(r.out.size(), 5000u) << c.file;
  }
}

// Leaps that stay within the limit are simulated period by period as before.
TEST(InputTimes, TimesWithinReachAreSimulated) {
  Adder w;
  w.write("near.vcd", vcd("1 ns", "#4000\n1!\n"));  // 40000 units: ten periods ahead
  RunResult r = w.lsim({"-vector_file", "near.vcd"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "     11     40000 100 10\n")) << r.out;
  w.write("near.vec", "000\n@400000 111\n");  // a hundred periods ahead
  r = w.lsim({"-vector_file", "near.vec"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "    101    400000 111 11\n")) << r.out;
}

// "print V(*(*(*...a)...)" reads as a run of objects: each "*" is a
// wildcard over every net and element (printed in full each time), each "("
// and "a" an object of its own; nothing nests. Ten thousand of them print
// every net ten thousand times, in time linear in the objects (the walk
// over the table kinds passes the empty buckets by).
TEST(PrintCommand, TenThousandWildcardsEachPrintEveryNet) {
  Adder w;
  const int n = 10000;
  std::string line = "print V(";
  for (int i = 0; i < n; ++i) line += "*(";
  line += "a" + std::string(n + 1, ')') + "\n";
  w.write("deep.cmd", line);
  const RunResult r = w.lsim({"-vector_file", "fa.vec", "-init_file", "deep.cmd"});
  EXPECT_EQ(r.status, 0) << r.err;
  size_t nets = 0;
  for (size_t at = r.out.find("\nNet:         cout\n"); at != std::string::npos;
       at = r.out.find("\nNet:         cout\n", at + 1))
    ++nets;
  EXPECT_EQ(nets, static_cast<size_t>(n));
}

}  // namespace
