// The VHDL round trip on every shared ISCAS-85/-89 netlist, checked by
// simulation: kyp_lsim runs the circuit vlcc compiled from the source and
// the circuit vhcc and flatr compiled from vhdump's print of it on the same
// 200 random vectors, printing the primary outputs in the source's order;
// the two print files must be the same (the names in their heads regardless
// of case, since VHDL identifiers have none). Flip-flops are the suite's D
// flip-flop, cleared by the first vectors through an added input; a netlist
// whose flip-flops have no clock terminal gets an input CK clocking them.
#include <cctype>
#include <random>
#include <regex>
#include <sstream>

#include "tools/dump/tests/dump_test_util.h"

namespace {

namespace fs = std::filesystem;

struct Ports {
  std::vector<std::string> inputs, outputs;
};

// The input and output names of module `name`, in declaration order.
Ports module_ports(const std::string& text, const std::string& name) {
  const std::string code = std::regex_replace(text, std::regex("//[^\n]*"), "");
  const size_t begin = code.find("module " + name);
  const std::string body = code.substr(begin, code.find("endmodule", begin) - begin);
  Ports ports;
  static const std::regex decl(R"(\b(input|output)\b([^;]*);)");
  for (std::sregex_iterator it(body.begin(), body.end(), decl), end; it != end; ++it) {
    std::stringstream list((*it)[2].str());
    for (std::string n; std::getline(list, n, ',');) {
      n.erase(std::remove_if(n.begin(), n.end(), [](unsigned char c) { return std::isspace(c); }), n.end());
      if (!n.empty()) ((*it)[1] == "input" ? ports.inputs : ports.outputs).push_back(n);
    }
  }
  return ports;
}

// The flip-flop of the simulated netlists: the suite's D flip-flop with its
// clear on an input of the circuit.
constexpr const char* kClearedDff =
    "module dff (RSTN, CK, Q, D);\n  input RSTN, CK, D;\n  output Q;\n"
    "  kyp_dff1 ff (Q, D, CK, 1'b1, RSTN);\nendmodule\n";

// Copies netlist `name` into `dir` and compiles it with vlcc. A sequential
// netlist gets a primary input RSTN that clears every flip-flop (so that
// the states become known), and CK clocking them when they have no clock
// terminal. Returns the text compiled.
std::string compile_clocked(const fs::path& circuits, const fs::path& dir, const std::string& name) {
  const bool seq = name[0] == 's';
  std::string text = kyp::test::read_file(circuits / (seq ? "iscas89" : "iscas85") / (name + ".v"));
  std::vector<std::string> args = {name + ".v"};
  if (seq) {
    text = std::regex_replace(text, std::regex(R"(module\s+dff\b[\s\S]*?endmodule)"), "");
    std::smatch first;
    std::regex_search(text, first, std::regex(R"(\n\s*dff\s+\S+\s*\(([^)]*)\))"));
    // (Q, D): no clock terminal.
    const std::string added = std::count(first[1].first, first[1].second, ',') == 1 ? "RSTN, CK" : "RSTN";
    const auto once = std::regex_constants::format_first_only;
    text = std::regex_replace(text, std::regex("module\\s+" + name + "\\s*\\("), "module " + name + " (" + added + ", ",
                              once);
    text = std::regex_replace(text, std::regex(R"(\binput\b)"), "input " + added + ",", once);
    text = std::regex_replace(text, std::regex(R"((\bdff\s+\S+\s*\())"), "$1" + added + ", ");
    kyp::test::write_file(dir / "dff_lib.v", kClearedDff);
    args = {name + ".v", "-v", "dff_lib.v"};
  }
  kyp::test::write_file(dir / (name + ".v"), text);
  const auto r = dumptest::tool(dir, "vlcc", args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return text;
}

// Runs kyp_lsim on `model` in `dir` and returns its print file.
std::string simulate(const fs::path& dir, const std::string& model) {
  const auto r = dumptest::tool(dir, "kyp_lsim", {model, "-spt", "out.spt", "-log_file", "null"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return fs::exists(dir / "out.spt") ? kyp::test::read_file(dir / "out.spt") : std::string();
}

// The print file's head (its "--" lines) in upper case, and its vector lines.
std::pair<std::string, std::string> split_print(const std::string& print) {
  std::string head, rows;
  std::stringstream in(print);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("--", 0) == 0) {
      std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::toupper(c); });
      head += line + "\n";
    } else {
      rows += line + "\n";
    }
  }
  return {head, rows};
}

class VhdlRoundTripSimulation : public testing::TestWithParam<std::string> {};

TEST_P(VhdlRoundTripSimulation, PrintFileOfTheRecompiledCircuitIsTheSame) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const std::string name = GetParam();
  kyp::test::TempDir dir;
  const Ports ports = module_ports(compile_clocked(circuits, dir.path(), name), name);
  ASSERT_FALSE(ports.inputs.empty());
  ASSERT_FALSE(ports.outputs.empty());

  std::mt19937 random(1985);
  std::string vectors;
  for (const auto& in : ports.inputs) vectors += in + " ";
  vectors += "\n";
  for (int v = 0; v < 200; ++v) {
    for (const auto& in : ports.inputs)  // the flip-flops cleared by the first two vectors
      vectors += static_cast<char>(in == "RSTN" ? (v < 2 ? '0' : '1') : '0' + (random() & 1));
    vectors += "\n";
  }
  std::string order;
  for (const auto& out : ports.outputs) order += out + " ";
  fs::create_directory(dir / "vhdl");
  for (const fs::path& at : {dir.path(), dir / "vhdl"}) {
    kyp::test::write_file(at / (name + ".vec"), vectors);
    kyp::test::write_file(at / (name + ".ord"), order + "\n");
  }
  const auto [head, rows] = split_print(simulate(dir.path(), name));
  // Vector 1 is the state before the first line; most vectors give known outputs.
  ASSERT_EQ(std::count(rows.begin(), rows.end(), '\n'), 201) << rows;
  EXPECT_LT(std::count(rows.begin(), rows.end(), 'X'), 100 * static_cast<std::ptrdiff_t>(ports.outputs.size()))
      << rows;

  auto r = dumptest::print_to(dir.path(), "vhdump", {name}, dir / "vhdl" / (name + ".vhd"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = dumptest::vhcc(dir / "vhdl", name + ".vhd");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto [head2, rows2] = split_print(simulate(dir / "vhdl", name));
  EXPECT_EQ(head2, head);
  EXPECT_EQ(rows2, rows);
}

INSTANTIATE_TEST_SUITE_P(Iscas85, VhdlRoundTripSimulation, testing::Values("c17", "c432", "c499", "c880", "c1355"));
INSTANTIATE_TEST_SUITE_P(Iscas89, VhdlRoundTripSimulation,
                         testing::Values("s27", "s298", "s344", "s349", "s382", "s386", "s400", "s420", "s444",
                                         "s510", "s526", "s641", "s713", "s820", "s832", "s953", "s1196",
                                         "s1238", "s1423", "s1488", "s38417"));

}  // namespace
