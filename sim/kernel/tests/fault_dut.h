// A circuit of the shared ISCAS folder compiled by the installed vlcc, with
// random vectors and the run probe's netlist dump, for the tests that run
// the installed fault simulator (the detection oracle, the final reports and
// the distributed run).
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sim/kernel/tests/oracle.h"

namespace fault_dut {

using namespace kernel_test;
using kyp::test::TempDir;

struct FltRecord {
  int element, pin, type, status;
};

// The header count and the records of a fault list.
inline std::vector<FltRecord> read_flt(const fs::path& file, int* header_count) {
  std::istringstream in(kyp::test::read_file(file));
  std::vector<FltRecord> recs;
  bool header = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.rfind("--", 0) == 0) continue;
    std::istringstream w(line);
    if (!header) {
      int format = 0, stamp = 0;
      w >> format >> stamp >> *header_count;
      header = true;
      continue;
    }
    FltRecord r{};
    w >> r.element >> r.pin >> r.type >> r.status;
    recs.push_back(r);
  }
  return recs;
}

// The number after "<label> = " in `text`, or -1.
inline double value_after(const std::string& text, const std::string& label) {
  const size_t at = text.rfind(label);
  if (at == std::string::npos) return -1;
  return std::stod(text.substr(text.find('=', at) + 1));
}

struct Dut {
  TempDir dir;
  std::string model;
  bool sequential = false;

  // Compiles circuit `name` of `set`, writes `count` random vectors (a
  // sequential circuit gets every one twice, clock low then high) and the
  // run probe's netlist dump for the oracle.
  void prepare(const fs::path& circuits, const std::string& name, int count, unsigned seed,
               const std::string& set = "iscas85") {
    model = name;
    sequential = set == "iscas89";
    const std::vector<std::string> args =
        write_top(dir.path(), kyp::test::read_file(circuits / set / (name + ".v")), name, sequential);
    ASSERT_NO_FATAL_FAILURE(compile(dir.path(), args));
    const Strobes ports = run_kernel(dir.path(), name, {});
    ASSERT_FALSE(ports.inputs.empty()) << ports.text;
    std::mt19937 rng(seed);
    std::vector<std::string> lines;
    for (int k = 0; k < count; ++k) {
      std::string line;
      for (size_t i = 0; i < ports.inputs.size(); ++i) line += static_cast<char>('0' + (rng() & 1));
      if (!sequential) {
        lines.push_back(line);
        continue;
      }
      for (const char clock : {'0', '1'}) {
        for (size_t i = 0; i < ports.inputs.size(); ++i)
          if (ports.inputs[i] == "CK") line[i] = clock;
        lines.push_back(line);
      }
    }
    set_vectors(lines);
    write_vectors(dir / "oracle.vec", Vectors{ports.inputs, lines});
    write_vectors(dir / "probe.vec", Vectors{ports.inputs, {}});
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto dump = kyp::test::run({(probe_dir() / "sim_run_probe").string(), name, "probe.vec", "--dump"}, opt);
    ASSERT_EQ(dump.status, 0) << dump.err;
    kyp::test::write_file(dir / "net.txt", dump.out);
  }

  void set_vectors(const std::vector<std::string>& lines) {
    std::string plain;
    for (const std::string& l : lines) plain += l + "\n";
    kyp::test::write_file(dir / "in.vec", plain);
  }

  kyp::test::RunResult vozo(std::vector<std::string> extra, const std::string& input = "") {
    std::vector<std::string> argv = {kyp::test::bin("kyp_vozo"), model, "-vector_file", "in.vec"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    opt.input = input;
    return kyp::test::run(argv, opt);
  }
};

}  // namespace fault_dut
