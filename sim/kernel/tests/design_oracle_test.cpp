// The kernel against Icarus Verilog on small designs: tri-state drivers and
// wired nets, MOS switches, gate delays, the storage primitives through the
// primitive library, and user-defined primitives (combinational, level and
// edge sensitive). Each design runs the same seeded random vectors in both
// simulators and every output is compared at the end of every period.
//
// The vectors change one class of inputs per period (data, then clocks and
// enables, then asynchronous set and clear), so that no edge of a storage
// element coincides with a change of its data: the two simulators order
// such simultaneous changes differently. Unknown values go to the
// combinational designs' inputs (gate, switch and tri-state enables too)
// and to the data inputs of sequential UDPs; the storage elements' clocks
// and enables and the memory cell's input stay known (the kernel judges X
// edges and a strong X memory-cell input by its own rules).
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "sim/kernel/tests/oracle.h"

namespace {

using namespace kernel_test;
using kyp::test::TempDir;

struct Design {
  const char* name;      // test name
  const char* file;      // in sim/kernel/tests/data, or empty for `text`
  const char* text;      // the design itself
  const char* top;
  const char* classes;   // per input in port order of the kernel: d data, c clock, a async (active low)
  int x_percent;         // unknown values on data inputs
  int period;
  bool library;          // uses the primitive library (iverilog gets a plain copy)
  int from;              // first period compared
  bool single;           // one input changes per period
};

void PrintTo(const Design& d, std::ostream* os) { *os << d.name; }

constexpr const char* kSwitches = R"(
module switches (t, wa, wo, t0, t1, n1, p1, c1, r1, y, a, b, c, d, en);
  output t, wa, wo, t0, t1, n1, p1, c1, r1, y;
  input a, b, c, d, en;
  tri t;
  wand wa;
  wor wo;
  tri0 t0;
  tri1 t1;
  bufif1 g1 (t, a, en);
  notif0 g2 (t, b, en);
  buf g3 (wa, a);
  buf g4 (wa, b);
  nand g5 (wa, c, d);
  buf g6 (wo, c);
  buf g7 (wo, d);
  bufif1 g8 (t0, a, en);
  notif1 g9 (t1, b, en);
  nmos s1 (n1, a, b);
  pmos s2 (p1, c, d);
  cmos s3 (c1, a, b, c);
  rnmos s4 (r1, d, en);
  xor g10 (y, t, wa, wo);
endmodule
)";

constexpr const char* kDelays = R"(
module delays (y1, y2, y3, y4, a, b, c);
  output y1, y2, y3, y4;
  input a, b, c;
  wire n1, n2;
  and #3 g1 (n1, a, b);
  or #2 g2 (y1, n1, c);
  not #5 g3 (y2, y1);
  nor #(4, 4) g4 (n2, a, c);
  xor #1 g5 (y3, n2, y2);
  bufif0 #(2, 2, 2) g6 (y4, b, c);
endmodule
)";

// A changing input column by class, for period k (0-based) of the three-phase cycle.
// With `single`, one input of the class changes per period: the kernel
// evaluates a storage element once for inputs that change together, Verilog
// once per input, and they may legitimately disagree then.
Vectors phased_vectors(const std::vector<std::string>& inputs, const std::string& classes, int periods, int x_percent,
                       unsigned seed, bool single) {
  Vectors v;
  v.inputs = inputs;
  std::mt19937 rng(seed);
  std::string line(inputs.size(), '0');
  for (size_t i = 0; i < inputs.size(); ++i)
    if (classes[i] == 'a') line[i] = '1';
  for (int k = 0; k < periods; ++k) {
    const char phase = "dca"[k % 3];
    std::vector<size_t> members;
    for (size_t i = 0; i < inputs.size(); ++i)
      if (classes[i] == phase) members.push_back(i);
    const size_t pick = members.empty() ? 0 : members[rng() % members.size()];
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (classes[i] != phase || (single && i != pick)) continue;
      if (phase == 'a')
        line[i] = rng() % 100 < 85 ? '1' : '0';
      else if (phase == 'd' && x_percent > 0 && static_cast<int>(rng() % 100) < x_percent)
        line[i] = 'x';
      else
        line[i] = static_cast<char>('0' + rng() % 2);
    }
    v.lines.push_back(line);
  }
  return v;
}

// The storage models of the primitive library (dff1, dlatch, memcell) with
// their bodies as plain Verilog; the rest of the library is left out
// (Icarus has no trireg nets).
std::string plain_library() {
  std::ifstream in(kyp::test::kyp_root() / "lib" / "verilog" / "kyplib.ver");
  std::string text, line;
  bool keep = false;
  while (std::getline(in, line)) {
    if (line.starts_with("`kypprimitive")) {
      keep = line.find("dff1") != std::string::npos || line.find("dlatch") != std::string::npos ||
             line.find("memcell") != std::string::npos;
      continue;
    }
    if (line.starts_with("`endkypprimitive")) {
      keep = false;
      continue;
    }
    if (keep) text += line + "\n";
  }
  return text;
}

class DesignOracle : public testing::TestWithParam<Design> {};

TEST_P(DesignOracle, AgreesWithIverilog) {
  if (!have_iverilog()) GTEST_SKIP() << "iverilog not installed";
  const Design& d = GetParam();
  TempDir dir;
  const std::string text = *d.file ? kyp::test::read_file(kyp::test::source_dir() / "sim/kernel/tests/data" / d.file)
                                   : std::string(d.text);
  kyp::test::write_file(dir / "design.v", text);
  ASSERT_NO_FATAL_FAILURE(compile(dir.path(), {"design.v"}));
  std::vector<std::string> sources = {"design.v"};
  if (std::string(d.name) == "memories") {
    kyp::test::write_file(dir / "memories_behaviour.v",
                          kyp::test::read_file(kyp::test::source_dir() / "sim/kernel/tests/data/memories_behaviour.v"));
    sources.push_back("memories_behaviour.v");
  } else if (d.library) {
    const std::string lib = plain_library();
    ASSERT_FALSE(lib.empty());
    kyp::test::write_file(dir / "kyplib_plain.v", lib);
    sources.push_back("kyplib_plain.v");
  }
  // Gate delays outlast the strobe period: pending events stay pending.
  const std::vector<std::string> period = {"--period", std::to_string(d.period), "--keep"};
  const Strobes ports = run_kernel(dir.path(), d.top, {}, period);
  ASSERT_EQ(ports.inputs.size(), std::string(d.classes).size()) << ports.text;
  const Vectors v = phased_vectors(ports.inputs, d.classes, 300, d.x_percent, 7, d.single);
  const Strobes kernel = run_kernel(dir.path(), d.top, v, period);
  const Strobes oracle = run_iverilog(dir.path(), d.top, sources, v, kernel.outputs, d.period);
  compare(kernel, oracle, static_cast<size_t>(d.from));
}

INSTANTIATE_TEST_SUITE_P(
    Designs, DesignOracle,
    testing::Values(Design{"switches", "", kSwitches, "switches", "ddddd", 8, 100, false, 1, false},
                    Design{"delays", "", kDelays, "delays", "ddd", 8, 1, false, 12, false},
                    Design{"storage", "storage.v", "", "storage", "dccaa", 0, 100, true, 4, true},
                    Design{"udp_comb", "udp_comb.v", "", "udp_comb", "dddd", 10, 100, false, 1, false},
                    Design{"udp_level", "udp_level.v", "", "udp_level", "dca", 5, 100, false, 4, true},
                    Design{"udp_edge", "udp_edge.v", "", "udp_edge", "dcadd", 0, 100, false, 4, true},
                    Design{"memories", "memories.v", "", "memories", "dddddddddddddddddddddddddd", 0, 100, true, 1,
                           false},
                    Design{"udp_wide", "udp_wide.v", "", "udp_wide", "ddddddddd", 3, 100, false, 1, false}),
    [](const testing::TestParamInfo<Design>& info) { return std::string(info.param.name); });

}  // namespace
