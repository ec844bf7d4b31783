// Helpers shared by the base library's tests.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

namespace xpt_test {

// Runs the probe program (tests/probes/xpt_probe.cpp) that sits beside the
// test executable.
inline kyp::test::RunResult probe(std::vector<std::string> args, const kyp::test::RunOptions& opt = {}) {
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  args.insert(args.begin(), (dir / "xpt_probe").string());
  return kyp::test::run(args, opt);
}

// The names of the entries of a folder (temporary files included).
inline std::set<std::string> names(const std::filesystem::path& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// Sets an environment variable (or removes it when `value` is null) for the
// life of the object and restores the old value afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1); else unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

// Changes the working directory for the life of the object.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace xpt_test
