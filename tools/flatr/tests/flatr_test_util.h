// Helpers of the flattener's tests: run the installed flatr, the test probe
// and the Python oracle in a scratch folder; patch big-endian words of the
// intermediate files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tests/support/kyp_test.h"

namespace flatrtest {

namespace fs = std::filesystem;
using kyp::test::RunResult;

inline RunResult run_in(const fs::path& dir, std::vector<std::string> argv,
                        const std::map<std::string, std::string>& env = {}) {
  kyp::test::RunOptions opt;
  opt.cwd = dir;
  opt.env = env;
  opt.unset_env = {"KYP_LIB_PATH"};
  for (const auto& [k, v] : env)
    if (k == "KYP_LIB_PATH") opt.unset_env.clear();
  return kyp::test::run(argv, opt);
}

inline RunResult flatr(const fs::path& dir, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env = {}) {
  std::vector<std::string> argv = {kyp::test::bin("flatr")};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_in(dir, argv, env);
}

inline RunResult probe(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {FLATR_PROBE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_in(dir, argv);
}

inline RunResult oracle(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {
      "python3", (kyp::test::source_dir() / "tools" / "flatr" / "tests" / "data" / "flatr_oracle.py").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_in(dir, argv);
}

inline void scenario(const fs::path& dir, const std::string& kind) {
  const RunResult r = oracle(dir, {"write", dir.string(), kind});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

inline std::string bytes(const fs::path& p) { return kyp::test::read_file(p); }

// Overwrites the big-endian int32 (or int16) at `offset` of a file.
inline void patch32(const fs::path& p, size_t offset, int32_t v) {
  std::string b = bytes(p);
  xpt_put_be32s(reinterpret_cast<unsigned char*>(b.data()) + offset, v);
  kyp::test::write_file(p, b);
}
inline void patch16(const fs::path& p, size_t offset, int16_t v) {
  std::string b = bytes(p);
  xpt_put_be16s(reinterpret_cast<unsigned char*>(b.data()) + offset, v);
  kyp::test::write_file(p, b);
}

// The exit status of a fatal or usage message code.
inline int status_of(int code) { return code & 0xff; }

}  // namespace flatrtest
