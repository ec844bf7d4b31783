// Helpers of the circuit printers' tests: run the installed programs and the
// Python oracles of tests/data in a scratch folder, compile the ISCAS
// netlists with vlcc as vlcc's own tests do.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace dumptest {

namespace fs = std::filesystem;
using kyp::test::RunResult;

// Runs an installed program in `dir`.
inline RunResult tool(const fs::path& dir, const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {kyp::test::bin(name)};
  argv.insert(argv.end(), args.begin(), args.end());
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  return kyp::test::run(argv, opt);
}

// The path of a script of tests/data.
inline std::string script(const std::string& name) {
  return (kyp::test::source_dir() / "tools" / "dump" / "tests" / "data" / name).string();
}

// Runs a Python script of tests/data in `dir`.
inline RunResult python(const fs::path& dir, const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"python3", script(name)};
  argv.insert(argv.end(), args.begin(), args.end());
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  return kyp::test::run(argv, opt);
}

// Writes <model>.ckt and <model>.nnm from a JSON description (ckt_write.py).
inline void write_ckt(const fs::path& dir, const std::string& model, const std::string& json) {
  kyp::test::write_file(dir / (model + ".json"), json);
  const RunResult r = python(dir, "ckt_write.py", {dir.string(), model, "@" + (dir / (model + ".json")).string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

// The printed text with its time line masked.
inline std::string mask_time(const std::string& text) {
  std::string out = text;
  for (const char* head : {"// Time   : ", "-- Time   : "}) {
    const size_t at = out.find(head);
    if (at == std::string::npos) continue;
    const size_t from = at + std::char_traits<char>::length(head);
    out.replace(from, out.find('\n', from) - from, "<time>");
  }
  return out;
}

// A library mapping the ISCAS flip-flop module onto the suite's D flip-flop
// (set and clear inactive), with or without a clock terminal.
constexpr const char* kDffLibrary =
    "module dff (CK, Q, D);\n  input CK, D;\n  output Q;\n"
    "  kyp_dff1 ff (Q, D, CK, 1'b1, 1'b1);\nendmodule\n";
constexpr const char* kDffLibraryQD =
    "module dff (Q, D);\n  input D;\n  output Q;\n"
    "  kyp_dff1 ff (Q, D, 1'b1, 1'b1, 1'b1);\nendmodule\n";

// Copies ISCAS netlist `name` ("c17", "s27") into `dir` and compiles it with
// vlcc: an ISCAS-89 netlist without its own dff module, which the flip-flop
// library replaces. Returns the path of the original netlist.
inline fs::path compile_iscas(const fs::path& circuits, const fs::path& dir, const std::string& name) {
  const bool seq = name[0] == 's';
  const fs::path source = circuits / (seq ? "iscas89" : "iscas85") / (name + ".v");
  std::string text = kyp::test::read_file(source);
  std::vector<std::string> args = {name + ".v"};
  if (seq) {
    const size_t b = text.find("module dff");
    if (b != std::string::npos) text.erase(b, text.find("endmodule", b) + 9 - b);
    // The first dff instance: a clock terminal makes three connections.
    bool qd = false;
    const size_t inst = text.find("\n  dff ");
    if (inst != std::string::npos) {
      const size_t open = text.find('(', inst), close = text.find(')', open);
      qd = std::count(text.begin() + static_cast<std::ptrdiff_t>(open), text.begin() + static_cast<std::ptrdiff_t>(close),
                      ',') == 1;
    }
    kyp::test::write_file(dir / "dff_lib.v", qd ? kDffLibraryQD : kDffLibrary);
    args = {name + ".v", "-v", "dff_lib.v"};
  }
  kyp::test::write_file(dir / (name + ".v"), text);
  const RunResult r = tool(dir, "vlcc", args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return source;
}

// Compiles a VHDL file in `dir` with the installed vhcc, which starts flatr
// through PATH.
inline RunResult vhcc(const fs::path& dir, const std::string& file) {
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  const char* path = std::getenv("PATH");
  opt.env["PATH"] = (kyp::test::kyp_root() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin");
  return kyp::test::run({kyp::test::bin("vhcc"), file}, opt);
}

// Runs a printer in `dir` and stores its standard output in `out`.
inline RunResult print_to(const fs::path& dir, const std::string& printer, const std::vector<std::string>& args,
                          const fs::path& out) {
  RunResult r = tool(dir, printer, args);
  kyp::test::write_file(out, r.out);
  return r;
}

}  // namespace dumptest
