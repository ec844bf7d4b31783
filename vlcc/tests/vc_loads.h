// Every circuit vlcc writes must load: after a run that ended with status
// 0, each compiled circuit (.ckt) in the run's folder is loaded by the
// simulation core's load probe (run as a process), and a refusal fails the
// test that ran vlcc. The test helpers that run vlcc call it after every
// run, so each fixture of the tests that compiles is also loaded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/kyp_test.h"

namespace vctest {

inline std::filesystem::path load_probe_path() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sim_load_probe";
}

// Loads every .ckt of `dir` when `status` is 0 (nothing when the probe is
// not built); each refusal is a test failure quoting the loader.
inline void expect_circuits_load(const std::filesystem::path& dir, int status) {
  if (status != 0 || !std::filesystem::exists(load_probe_path())) return;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".ckt") continue;
    const std::string model = entry.path().stem().string();
    // A model written with -uname needs its .kypunm; the loader finds it.
    kyp::test::RunOptions opt;
    opt.cwd = dir;
    auto r = kyp::test::run({load_probe_path().string(), model}, opt);
    EXPECT_EQ(r.status, 0) << "vlcc wrote `" << model << "' with status 0 but the circuit loader refuses it:\n"
                           << r.out << r.err;
  }
}

}  // namespace vctest
