// The kernel against Icarus Verilog on every shared ISCAS-85 and ISCAS-89
// netlist: seeded random vectors, one per period; the clock of a sequential
// circuit is an ordinary input column (data applied with the clock low,
// then the clock raised), and every output is compared at the end of
// every period.
//
// Flip-flops: a switch-level dff module (nmos switches into trireg nets)
// is compiled as written, and iverilog, which has no trireg nets, gets the
// behavioural master-slave flip-flop instead; a behavioural one, which vlcc does not compile,
// becomes a library module holding one DFF1 for the kernel while iverilog
// simulates the original. Netlists that use dff without defining it get
// the behavioural dff for iverilog, and, where their flip-flops have no
// clock terminal, a clock input CK added to the top module and to every
// flip-flop.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "sim/kernel/tests/oracle.h"

namespace {

using namespace kernel_test;
using kyp::test::TempDir;

enum class Flop { none, switch_level, behavioural, undefined };

struct Case {
  const char* set;
  const char* name;
  Flop flop;
  int cycles;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr const char* kDffLib =
    "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n";
constexpr const char* kDffBehavioural =
    "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  reg Q;\n  always @(posedge CK) Q <= D;\nendmodule\n";

// The positions just after the "(" of every dff instance ("dff NAME (").
std::vector<size_t> dff_terminal_lists(const std::string& text) {
  std::vector<size_t> at;
  for (size_t p = text.find("dff"); p != std::string::npos; p = text.find("dff", p + 3)) {
    if (p > 0 && !std::isspace(static_cast<unsigned char>(text[p - 1]))) continue;
    size_t q = p + 3;
    if (q >= text.size() || !std::isspace(static_cast<unsigned char>(text[q]))) continue;
    while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q]))) ++q;
    const size_t name = q;
    while (q < text.size() && (std::isalnum(static_cast<unsigned char>(text[q])) || text[q] == '_')) ++q;
    if (q == name) continue;  // "module dff (": no instance
    while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q]))) ++q;
    if (q < text.size() && text[q] == '(') at.push_back(q + 1);
  }
  return at;
}

bool flops_have_clock(const std::string& text) {
  for (size_t p : dff_terminal_lists(text))
    if (text.compare(p, 3, "CK,") == 0) return true;
  return false;
}

// Adds the clock input CK to the top module and to every dff instance.
std::string add_clock(std::string text, const std::string& top) {
  const std::vector<size_t> at = dff_terminal_lists(text);
  for (auto p = at.rbegin(); p != at.rend(); ++p) text.insert(*p, "CK,");
  const std::string head = "module " + top + "(";
  const size_t m = text.find(head);
  if (m == std::string::npos) return text;
  text.insert(m + head.size(), "CK,");
  const size_t semi = text.find(';', m);
  text.insert(semi + 1, "\ninput CK;");
  return text;
}

class IscasOracle : public testing::TestWithParam<Case> {};

TEST_P(IscasOracle, AgreesWithIverilog) {
  KYP_REQUIRE_CIRCUITS(circuits);
  if (!have_iverilog()) GTEST_SKIP() << "iverilog not installed";
  const Case& c = GetParam();
  TempDir dir;
  std::string text = kyp::test::read_file(circuits / c.set / (std::string(c.name) + ".v"));
  std::vector<std::string> vlcc_args = {"top.v"};
  std::vector<std::string> iverilog_sources = {"top.v"};
  if (c.flop == Flop::undefined) {
    if (!flops_have_clock(text)) text = add_clock(text, c.name);
    kyp::test::write_file(dir / "dff_beh.v", kDffBehavioural);
    iverilog_sources.push_back("dff_beh.v");
  }
  kyp::test::write_file(dir / "top.v", text);
  if (c.flop == Flop::switch_level) {
    // Icarus has no trireg nets: it simulates the same master-slave
    // flip-flop behaviourally.
    std::string beh = text;
    const size_t begin = beh.find("module dff ");
    if (begin != std::string::npos) beh.erase(begin, beh.find("endmodule", begin) + 9 - begin);
    kyp::test::write_file(dir / "oracle.v", beh + "\n" + kDffBehavioural);
    iverilog_sources = {"oracle.v"};
  }
  if (c.flop == Flop::behavioural || c.flop == Flop::undefined) {
    std::string kernel_text = text;
    const size_t begin = kernel_text.find("module dff ");
    if (begin != std::string::npos) kernel_text.erase(begin, kernel_text.find("endmodule", begin) + 9 - begin);
    kyp::test::write_file(dir / "kernel.v", kernel_text);
    kyp::test::write_file(dir / "dff_lib.v", kDffLib);
    vlcc_args = {"kernel.v", "-v", "dff_lib.v"};
  }
  ASSERT_NO_FATAL_FAILURE(compile(dir.path(), vlcc_args));

  // The ports, from a run without vectors.
  const Strobes ports = run_kernel(dir.path(), c.name, {});
  ASSERT_FALSE(ports.inputs.empty()) << ports.text;
  std::vector<std::string> data;
  for (const std::string& n : ports.inputs)
    if (n != "CK") data.push_back(n);
  Vectors v;
  const bool sequential = c.flop != Flop::none;
  if (!sequential) {
    v = random_vectors(ports.inputs, c.cycles, 17, 4);
  } else {
    const Vectors d = random_vectors(data, c.cycles, 29);
    v.inputs = data;
    v.inputs.push_back("CK");
    for (const std::string& l : d.lines) {
      v.lines.push_back(l + "0");
      v.lines.push_back(l + "1");
    }
  }
  const Strobes kernel = run_kernel(dir.path(), c.name, v);
  const Strobes oracle = run_iverilog(dir.path(), c.name, iverilog_sources, v, kernel.outputs);
  // A sequential circuit starts unknown in both simulators, but an
  // uncharged trireg is Z in the kernel and x in Verilog, and the first
  // clock edge from the initial state is judged differently: the first
  // two cycles are not compared.
  compare(kernel, oracle, sequential ? 5 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Iscas85, IscasOracle,
    testing::Values(Case{"iscas85", "c17", Flop::none, 64}, Case{"iscas85", "c432", Flop::none, 300},
                    Case{"iscas85", "c499", Flop::none, 300}, Case{"iscas85", "c880", Flop::none, 300},
                    Case{"iscas85", "c1355", Flop::none, 300}, Case{"iscas85", "c6288", Flop::none, 100}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Iscas89, IscasOracle,
    testing::Values(Case{"iscas89", "s27", Flop::behavioural, 100}, Case{"iscas89", "s298", Flop::switch_level, 100},
                    Case{"iscas89", "s344", Flop::switch_level, 100}, Case{"iscas89", "s349", Flop::switch_level, 100},
                    Case{"iscas89", "s382", Flop::behavioural, 100}, Case{"iscas89", "s386", Flop::switch_level, 100},
                    Case{"iscas89", "s400", Flop::switch_level, 100}, Case{"iscas89", "s420", Flop::behavioural, 100},
                    Case{"iscas89", "s444", Flop::switch_level, 100}, Case{"iscas89", "s510", Flop::switch_level, 100},
                    Case{"iscas89", "s526", Flop::switch_level, 100}, Case{"iscas89", "s641", Flop::behavioural, 100},
                    Case{"iscas89", "s713", Flop::behavioural, 100}, Case{"iscas89", "s820", Flop::undefined, 100},
                    Case{"iscas89", "s832", Flop::undefined, 100}, Case{"iscas89", "s953", Flop::undefined, 100},
                    Case{"iscas89", "s1196", Flop::undefined, 100}, Case{"iscas89", "s1238", Flop::behavioural, 100},
                    Case{"iscas89", "s1423", Flop::behavioural, 100}, Case{"iscas89", "s1488", Flop::behavioural, 100},
                    Case{"iscas89", "s38417", Flop::behavioural, 40}, Case{"iscas89", "s38584", Flop::behavioural, 40}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
