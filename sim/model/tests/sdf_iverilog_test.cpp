// Delays end to end: designs with specify paths are compiled by vlcc (which
// writes the delay file), bound by the reader and simulated by the run
// probe; Icarus Verilog simulates the same designs with their specify
// blocks. The output change times must agree (the delays are multiples of
// the time unit, and the stimuli avoid x and z transitions).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;
using kyp::test::RunResult;
using kyp::test::TempDir;

namespace {

// /proc/self/exe is Linux's link to the running binary, so the probe is found beside the test
// itself whatever the working directory is.
fs::path probe_dir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

struct Design {
  const char* name;
  std::string cells;                     // cell modules with specify blocks
  std::string top;                       // module top
  std::vector<std::string> inputs;       // top's inputs in vector order
  std::vector<std::string> outputs;      // top's outputs
  // Must not be empty, and times must ascend: both runs walk the list once, and suite() reads
  // front() and back(). Each string needs one character per input.
  std::vector<std::pair<int, std::string>> steps;  // time (100 ps units), values
  // 1 picks min, 2 typ and 3 max, for both simulators.
  int delay_option = 2;
};

using Changes = std::map<std::string, std::vector<std::pair<int, char>>>;

// Icarus Verilog: the change times of every output (after time 0).
Changes iverilog(const TempDir& dir, const Design& d) {
  std::ostringstream tb;
  // The bench counts in ns with one decimal, while steps and recorded changes count in 100 ps
  // units, hence the factors of 10 below.
  tb << "`timescale 1ns/100ps\nmodule tb;\n";
  for (const auto& i : d.inputs) tb << "  reg " << i << ";\n";
  for (const auto& o : d.outputs) tb << "  wire " << o << ";\n";
  tb << "  top dut (";
  bool first = true;
  for (const auto& o : d.outputs) tb << (first ? "" : ", ") << "." << o << "(" << o << ")", first = false;
  for (const auto& i : d.inputs) tb << ", ." << i << "(" << i << ")";
  tb << ");\n  initial begin\n";
  int now = 0;
  for (const auto& [t, v] : d.steps) {
    // Dividing by 10.0 keeps the fraction: a gap of 65 units becomes #6.5. A first step at time 0
    // gets no delay.
    if (t > now) tb << "    #" << (t - now) / 10.0 << ";\n";
    now = t;
    for (size_t k = 0; k < d.inputs.size(); ++k) tb << "    " << d.inputs[k] << " = 1'b" << v[k] << ";\n";
  }
  // 100 ns is 1000 units, the same tail after the last step that suite() simulates.
  tb << "    #100 $finish;\n  end\n";
  // Adding 0.5 rounds before $rtoi truncates, so a product just below 63 still prints 63.
  for (const auto& o : d.outputs)
    tb << "  always @(" << o << ") $display(\"chg " << o << " %0d %b\", $rtoi($realtime * 10 + 0.5), " << o << ");\n";
  tb << "endmodule\n";
  kyp::test::write_file(dir / "tb.v", tb.str());
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  const std::string mtm = d.delay_option == 1 ? "-Tmin" : d.delay_option == 3 ? "-Tmax" : "-Ttyp";
  // Icarus ignores specify blocks unless -gspecify is given; without it the path delays would be
  // missing from the reference.
  RunResult c = kyp::test::run({"iverilog", "-gspecify", mtm, "-o", "tb.vvp", "tb.v", "top.v"}, opt);
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
  EXPECT_EQ(c.status, 0) << c.out << c.err;
  RunResult r = kyp::test::run({"vvp", "-n", "tb.vvp"}, opt);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  Changes ch;
  std::istringstream in(r.out);
  std::string word, name;
  int t;
  char v;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    // Lines that don't parse as a change are skipped, and so are time 0 and x or z values.
    if (ls >> word >> name >> t >> v && word == "chg" && t > 0 && (v == '0' || v == '1')) {
      auto& list = ch[name];
      // With x and z filtered out, 1 -> x -> 1 would give two equal entries; only a value
      // differing from the last one kept is stored.
      if (list.empty() || list.back().second != v) list.emplace_back(t, v);
    }
  }
  return ch;
}

// The suite: vlcc, the delay file, the run probe with a period of one unit.
Changes suite(const TempDir& dir, const Design& d) {
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  RunResult c = kyp::test::run({kyp::test::bin("vlcc"), "top.v"}, opt);
  EXPECT_EQ(c.status, 0) << c.out << c.err;
  const int end = d.steps.back().first + 1000;
  std::ostringstream vec;
  for (size_t k = 0; k < d.inputs.size(); ++k) vec << (k ? " " : "") << d.inputs[k];
  vec << "\n";
  size_t s = 0;
  std::string cur = d.steps.front().second;
  for (int t = 0; t < end; ++t) {
    while (s < d.steps.size() && d.steps[s].first <= t) cur = d.steps[s++].second;
    vec << cur << "\n";
  }
  kyp::test::write_file(dir / "run.vec", vec.str());
  RunResult r = kyp::test::run({(probe_dir() / "sim_run_probe").string(), "top", "run.vec", "--period", "1", "--ps",
                                "100", "--keep", "--sdf", "top.sdf", "--delay", std::to_string(d.delay_option)},
                               opt);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> outs;
  Changes ch;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string word;
    ls >> word;
    // The names must arrive before the strobes, whose value characters are matched to them by
    // position.
    if (word == "outputs") {
      for (std::string n; ls >> n;) outs.push_back(n);
    } else if (word == "strobe") {
      int vecno, t;
      std::string vals;
      ls >> vecno >> t >> vals;
      for (size_t k = 0; k < outs.size() && k < vals.size(); ++k) {
        // The same filter as for the Icarus output, so both lists follow the same rules. Strobes
        // that repeat a value are merged below, which turns samples into change times.
        if (t <= 0 || (vals[k] != '0' && vals[k] != '1')) continue;
        auto& list = ch[outs[k]];
        if (list.empty() || list.back().second != vals[k]) list.emplace_back(t, vals[k]);
      }
    }
  }
  return ch;
}

// The cells cover separate rise and fall delays, paths chosen by the state of another input, and
// min:typ:max triplets.
const char* kCells = R"(`timescale 1ns/100ps
module cell2 (Y, A, B);
  output Y; input A, B;
  and g (Y, A, B);
  specify
    (A => Y) = (1.2, 2.3);
    (B => Y) = (0.5, 0.7);
  endspecify
endmodule
module cellx (Y, A, B);
  output Y; input A, B;
  xor g (Y, A, B);
  specify
    if (B == 1'b1) (A => Y) = (0.8, 0.9);
    if (!B) (A => Y) = (0.3, 0.4);
    (B => Y) = (0.6);
  endspecify
endmodule
module cellm (Y, A, B, C);
  output Y; input A, B, C;
  wire t;
  and g1 (t, A, B);
  or g2 (Y, t, C);
  specify
    (A => Y) = (1:2:3, 4:5:6);
    (B => Y) = (0.7:0.8:0.9);
    if (A && B) (C => Y) = (0.2, 0.3);
    if (!(A && B)) (C => Y) = (1.1, 1.3);
  endspecify
endmodule
)";

class SdfAgainstIverilog : public testing::TestWithParam<Design> {};

// gtest finds this by argument lookup and prints the name instead of the raw bytes of the struct.
void PrintTo(const Design& d, std::ostream* os) { *os << d.name; }

TEST_P(SdfAgainstIverilog, OutputChangeTimesAgree) {
  const Design& d = GetParam();
  TempDir dir;
  // Written first because both runs compile top.v from this directory.
  kyp::test::write_file(dir / "top.v", d.cells + d.top);
  const Changes want = iverilog(dir, d);
  const Changes got = suite(dir, d);
  // Without this, two runs that recorded nothing would compare equal.
  ASSERT_FALSE(want.empty());
  for (const auto& o : d.outputs) {
    // An output with no recorded change has no map entry, and at() would throw for it.
    const auto w = want.count(o) ? want.at(o) : std::vector<std::pair<int, char>>{};
    const auto g = got.count(o) ? got.at(o) : std::vector<std::pair<int, char>>{};
    // The first settled value after the start may differ in time (x at the
    // start); compare from the first change both agree on.
    auto drop_first = [](std::vector<std::pair<int, char>> v) {
      // Erasing begin() of an empty vector is undefined, hence the check.
      if (!v.empty()) v.erase(v.begin());
      return v;
    };
    EXPECT_EQ(drop_first(g), drop_first(w)) << "output " << o;
  }
}

// Delays add up through two levels. When I1 falls at 180 with I2 and I3 high, w falls 23 units
// later at 203 and O another 23 later at 226.
const char* kTop2 = R"(module top (O, P, I1, I2, I3);
  output O, P; input I1, I2, I3;
  wire w;
  cell2 u1 (w, I1, I2);
  cell2 u2 (O, w, I3);
  cellx u3 (P, w, I3);
endmodule
)";

// For A => Y, a rise takes 10, 20 or 30 units and a fall 40, 50 or 60, depending on the delay
// option.
const char* kTopM = R"(module top (Y, A, B, C);
  output Y; input A, B, C;
  cellm u1 (Y, A, B, C);
endmodule
)";

// Step i is at i * gap, so the first is at time 0 and the times ascend for any positive gap.
std::vector<std::pair<int, std::string>> steps3(const std::vector<std::string>& vals, int gap) {
  std::vector<std::pair<int, std::string>> s;
  for (size_t i = 0; i < vals.size(); ++i) s.emplace_back(static_cast<int>(i) * gap, vals[i]);
  return s;
}

// One character per input, in the order of the design's inputs, so every design using it needs
// three.
const std::vector<std::string> kWalk = {"000", "110", "111", "011", "111", "101", "100", "110",
                                        "010", "111", "001", "111", "110", "000", "101", "111"};

// The gaps let each step settle before the next: the slowest path takes 46 units of 60 in the
// first design and 60 of 80 in the others. The names become gtest test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Designs, SdfAgainstIverilog,
    testing::Values(Design{"rise_fall_and_conditions", kCells, kTop2, {"I1", "I2", "I3"}, {"O", "P"}, steps3(kWalk, 60)},
                    Design{"min_typ_max_typ", kCells, kTopM, {"A", "B", "C"}, {"Y"}, steps3(kWalk, 80), 2},
                    Design{"min_typ_max_min", kCells, kTopM, {"A", "B", "C"}, {"Y"}, steps3(kWalk, 80), 1},
                    Design{"min_typ_max_max", kCells, kTopM, {"A", "B", "C"}, {"Y"}, steps3(kWalk, 80), 3}),
    [](const testing::TestParamInfo<Design>& info) { return std::string(info.param.name); });

}  // namespace
