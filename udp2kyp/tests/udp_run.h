// Helpers of the converter's tests: run the installed udp2kyp (and vlcc,
// Icarus Verilog, the circuit loader's probe) in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace udptest {

namespace fs = std::filesystem;

inline kyp::test::RunResult run_in(const fs::path& dir, std::vector<std::string> argv) {
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  return kyp::test::run(argv, opt);
}

// udp2kyp with the arguments, in `dir`.
inline kyp::test::RunResult udp2kyp(const fs::path& dir, std::vector<std::string> args) {
  args.insert(args.begin(), kyp::test::bin("udp2kyp"));
  return run_in(dir, args);
}

inline fs::path data_dir() { return kyp::test::source_dir() / "udp2kyp" / "tests" / "data"; }
inline fs::path shared_udp_dir() { return kyp::test::source_dir() / ".." / "shared" / "udp"; }

inline bool have_tool(const std::string& name) {
  return kyp::test::run({"sh", "-c", "command -v " + name}).status == 0;
}

inline fs::path probe_path() {
  return fs::read_symlink("/proc/self/exe").parent_path() / "sim_load_probe";
}

// The text between "module NAME (" and the next "endmodule\n" included,
// empty when absent.
inline std::string module_text(const std::string& lib, const std::string& name) {
  const size_t b = lib.find("module " + name + " (");
  if (b == std::string::npos) return "";
  const size_t e = lib.find("endmodule\n", b);
  return e == std::string::npos ? "" : lib.substr(b, e + 10 - b);
}

// The library text without the `default_nettype lines (the compiler rejects
// "none" and the cells use implicit nets).
inline std::string without_nettype(const std::string& text) {
  std::string out;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find('\n', p);
    e = e == std::string::npos ? text.size() : e + 1;
    const std::string line = text.substr(p, e - p);
    if (line.find("`default_nettype") == std::string::npos) out += line;
    p = e;
  }
  return out;
}

}  // namespace udptest
