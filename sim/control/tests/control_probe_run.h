// Runs the simulator control's probe program (probes/sim_control_probe.cpp)
// as a process in a folder of its own, with HOME at an empty folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace control_test {

struct Probe : kyp::test::Workspace {
  // Runs `sim_control_probe <name> args...` with `input` on standard input.
  kyp::test::RunResult run(const std::string& name, std::vector<std::string> args, const std::string& input = "",
                           const std::map<std::string, std::string>& env = {}) const {
    auto self = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    args.insert(args.begin(), name);
    args.insert(args.begin(), (self / "sim_control_probe").string());
    return Workspace::run(args, input, env);
  }
};

// Number of times `needle` occurs in `text`.
inline int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + needle.size())) ++n;
  return n;
}

// `text` up to and including its "Simulation terminating ..." line: the
// end-of-run reports that follow (time table, statistics) are checked by
// fault_reports_test.cpp.
inline std::string until_run_end(const std::string& text) {
  const size_t at = text.find("Simulation terminating");
  if (at == std::string::npos) return text;
  const size_t nl = text.find('\n', at);
  return nl == std::string::npos ? text : text.substr(0, nl + 1);
}

}  // namespace control_test
