// The independent oracle of the kernel tests: a design is compiled with the
// installed vlcc and simulated by the run probe (sim_run_probe), and the
// same Verilog and vectors are simulated by Icarus Verilog (iverilog/vvp)
// with a testbench written here. Both print every output at the end of
// every period; the values are compared as levels (0, 1, z, anything else
// x).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace kernel_test {

namespace fs = std::filesystem;

// A vector table: input names and one line per period (0, 1, x, z).
struct Vectors {
  std::vector<std::string> inputs;
  std::vector<std::string> lines;
};

// The strobes of one simulator: output names and one line per period.
struct Strobes {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::vector<std::string> lines;
  std::string text;  // everything the simulator printed
};

inline bool have_iverilog() { return std::system("command -v iverilog >/dev/null 2>&1 && command -v vvp >/dev/null 2>&1") == 0; }

inline fs::path probe_dir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Compiles `files` (in `dir`) with vlcc; extra arguments after them.
inline void compile(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), kyp::test::bin("vlcc"));
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  kyp::test::RunResult r = kyp::test::run(args, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

inline void write_vectors(const fs::path& file, const Vectors& v) {
  std::string text;
  for (size_t i = 0; i < v.inputs.size(); ++i) text += (i ? " " : "") + v.inputs[i];
  text += "\n";
  for (const std::string& l : v.lines) text += l + "\n";
  kyp::test::write_file(file, text);
}

// Runs the probe on the compiled model in `dir`.
inline Strobes run_kernel(const fs::path& dir, const std::string& model, const Vectors& v,
                          std::vector<std::string> extra = {}) {
  write_vectors(dir / "kernel.vec", v);
  std::vector<std::string> argv = {(probe_dir() / "sim_run_probe").string(), model, "kernel.vec"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  kyp::test::RunResult r = kyp::test::run(argv, opt);
  Strobes s;
  s.text = r.out + r.err;
  EXPECT_EQ(r.status, 0) << s.text.substr(0, 3000);
  std::istringstream text(r.out);
  for (std::string line; std::getline(text, line);) {
    std::istringstream w(line);
    std::string word;
    w >> word;
    if (word == "inputs") {
      for (std::string n; w >> n;) s.inputs.push_back(n);
    } else if (word == "outputs") {
      for (std::string n; w >> n;) s.outputs.push_back(n);
    } else if (word == "strobe") {
      std::string vec, time, values;
      w >> vec >> time >> values;
      s.lines.push_back(values);
    }
  }
  return s;
}

// Runs iverilog on `sources` (in `dir`) with a testbench around module
// `top` that applies the vectors one per period and displays the outputs.
inline Strobes run_iverilog(const fs::path& dir, const std::string& top, const std::vector<std::string>& sources,
                            const Vectors& v, const std::vector<std::string>& outputs, int period = 100) {
  std::string mem;
  for (const std::string& l : v.lines) mem += l + "\n";
  kyp::test::write_file(dir / "kyp_tb.mem", mem);
  const size_t w = v.inputs.size();
  std::ostringstream tb;
  tb << "module kyp_tb;\n  reg [" << w - 1 << ":0] kyp_vec [0:" << v.lines.size() - 1 << "];\n  integer kyp_k;\n";
  for (const std::string& n : v.inputs) tb << "  reg " << n << ";\n";
  for (const std::string& n : outputs) tb << "  wire " << n << ";\n";
  tb << "  " << top << " kyp_dut (";
  bool first = true;
  for (const auto* names : {&v.inputs, &outputs})
    for (const std::string& n : *names) {
      tb << (first ? "" : ", ") << "." << n << "(" << n << ")";
      first = false;
    }
  tb << ");\n  initial begin\n    $readmemb(\"kyp_tb.mem\", kyp_vec);\n";
  tb << "    for (kyp_k = 0; kyp_k < " << v.lines.size() << "; kyp_k = kyp_k + 1) begin\n      {";
  for (size_t i = 0; i < w; ++i) tb << (i ? ", " : "") << v.inputs[i];
  // The display waits (#0) until the events of the strobe time are done,
  // as the kernel strobes after them.
  tb << "} = kyp_vec[kyp_k];\n      #" << period << ";\n      #0; #0; #0; #0;\n      $display(\"strobe %0d %b\", kyp_k + 1, {";
  for (size_t i = 0; i < outputs.size(); ++i) tb << (i ? ", " : "") << outputs[i];
  tb << "});\n    end\n    $finish;\n  end\nendmodule\n";
  kyp::test::write_file(dir / "kyp_tb.v", tb.str());
  std::vector<std::string> argv = {"iverilog", "-o", "kyp_tb.vvp", "-s", "kyp_tb", "kyp_tb.v"};
  argv.insert(argv.end(), sources.begin(), sources.end());
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  kyp::test::RunResult r = kyp::test::run(argv, opt);
  Strobes s;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  if (r.status != 0) return s;
  r = kyp::test::run({"vvp", "-n", "kyp_tb.vvp"}, opt);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  s.outputs = outputs;
  s.text = r.out;
  std::istringstream text(r.out);
  for (std::string line; std::getline(text, line);) {
    std::istringstream wds(line);
    std::string word, vec, values;
    wds >> word >> vec >> values;
    if (word != "strobe") continue;
    for (char& c : values) c = (c == 'X') ? 'x' : (c == 'Z' ? 'z' : c);
    s.lines.push_back(values);
  }
  return s;
}

// Seeded random vectors: `count` lines of 0/1 with an x now and then when
// `x_percent` > 0.
inline Vectors random_vectors(const std::vector<std::string>& inputs, int count, unsigned seed, int x_percent = 0) {
  Vectors v;
  v.inputs = inputs;
  std::mt19937 rng(seed);
  for (int k = 0; k < count; ++k) {
    std::string line;
    for (size_t i = 0; i < inputs.size(); ++i)
      line += (x_percent > 0 && static_cast<int>(rng() % 100) < x_percent) ? 'x' : static_cast<char>('0' + rng() % 2);
    v.lines.push_back(line);
  }
  return v;
}

// The library that maps an ISCAS-89 flip-flop (module dff with ports CK, Q,
// D) onto the DFF1 element with set and clear inactive.
constexpr const char* kDff1Library =
    "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n";

// ISCAS-89 netlist `text` of top module `top` prepared for kDff1Library:
// its own behavioural dff module removed and, where the flip-flops have no
// clock pin, the clock input CK added to the top module and to every dff
// instance.
inline std::string with_dff1_flops(std::string text, const std::string& top) {
  const size_t begin = text.find("module dff ");
  if (begin != std::string::npos) text.erase(begin, text.find("endmodule", begin) + 9 - begin);
  if (text.find("(CK,") != std::string::npos) return text;
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, 4, "dff ") == 0) {
      const size_t paren = line.find('(', first);
      if (paren != std::string::npos) line.insert(paren + 1, "CK,");
    }
    out += line;
    if (end < text.size()) out += '\n';
    pos = end + 1;
  }
  const std::string head = "module " + top + "(";
  const size_t at = out.find(head);
  if (at == std::string::npos) return out;
  out.insert(at + head.size(), "CK,");
  const size_t semi = out.find(';', at);
  out.insert(semi + 1, "\ninput CK;");
  return out;
}

// Writes the benchmark netlist `text` of circuit `name` into dir as top.v;
// for a sequential (ISCAS-89) circuit with its flip-flops on kDff1Library,
// written as dff_lib.v. Returns vlcc's arguments for it.
inline std::vector<std::string> write_top(const fs::path& dir, std::string text, const std::string& name,
                                          bool sequential) {
  std::vector<std::string> args = {"top.v"};
  if (sequential) {
    text = with_dff1_flops(text, name);
    kyp::test::write_file(dir / "dff_lib.v", kDff1Library);
    args = {"top.v", "-v", "dff_lib.v"};
  }
  kyp::test::write_file(dir / "top.v", text);
  return args;
}

// The pin a benchmark circuit's timeplate is written for: the clock CK of a
// sequential circuit, else the first port of the netlist `text`.
inline std::string timeplate_pin(const std::string& text, bool sequential) {
  if (sequential) return "CK";
  const std::string ports = text.substr(text.find('(') + 1);
  std::string first = ports.substr(0, ports.find_first_of(",)"));
  first.erase(0, first.find_first_not_of(" \t\n"));
  return first;
}

// Compares both simulators' strobes from period `from` (1-based) on,
// skipping the columns where `skip(period, column)` is true; reports the
// first mismatches.
template <typename Skip>
void compare(const Strobes& kernel, const Strobes& oracle, size_t from, Skip skip) {
  ASSERT_EQ(kernel.outputs, oracle.outputs);
  // After the last vector the run goes on while events are pending (at
  // most 10 further periods); the periods of the vectors are compared.
  ASSERT_GE(kernel.lines.size(), oracle.lines.size()) << kernel.text.substr(0, 2000) << "\n---\n" << oracle.text.substr(0, 2000);
  ASSERT_LE(kernel.lines.size(), oracle.lines.size() + 10) << kernel.text.substr(0, 2000);
  int reported = 0;
  for (size_t k = from - 1; k < oracle.lines.size(); ++k) {
    const std::string& a = kernel.lines[k];
    const std::string& b = oracle.lines[k];
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i] || skip(k + 1, i)) continue;
      ADD_FAILURE() << "period " << k + 1 << " output " << kernel.outputs[i] << ": kernel " << a[i] << ", iverilog "
                    << b[i];
      if (++reported == 10) return;
    }
  }
}

inline void compare(const Strobes& kernel, const Strobes& oracle, size_t from = 1) {
  compare(kernel, oracle, from, [](size_t, size_t) { return false; });
}

}  // namespace kernel_test
