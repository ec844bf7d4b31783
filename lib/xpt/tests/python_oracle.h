// Runs Python scripts as an independent oracle of the binary layouts: the
// scripts pack and unpack the big-endian records with the struct module.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace xpt_test {

// Runs `python3 -c script args...` (the system interpreter when there is
// one, which starts faster than a version-manager shim).
inline kyp::test::RunResult python(const std::string& script, const std::vector<std::string>& args = {}) {
  const std::string exe = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  std::vector<std::string> argv = {exe, "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return kyp::test::run(argv);
}

}  // namespace xpt_test
