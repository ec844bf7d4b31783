// The wide-value library against the Python oracle gv_oracle.py: Python
// integers for values of 0 and 1 bits, a per-bit model of the four-valued
// rules for values holding x and z, at the widths 0, 1 .. 8, 31 .. 33,
// 63 .. 65, 1023 .. 1025, 4096 and 65535, and refusals over 65535 bits.
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

struct Family {
  const char* name;
  int seed;
  int count;
};

void PrintTo(const Family& f, std::ostream* os) { *os << f.name << " seed " << f.seed << " cases " << f.count; }

class GvOracle : public ::testing::TestWithParam<Family> {};

TEST_P(GvOracle, ProbeMatchesPython) {
  const Family f = GetParam();
  const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "vhcc_gv_probe";
  const fs::path script = kyp::test::source_dir() / "vhcc" / "gv" / "tests" / "gv_oracle.py";
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // The library never frees its vectors (by design): no leak report.
  kyp::test::RunOptions opt;
  const char* asan = std::getenv("ASAN_OPTIONS");
  opt.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
  const auto r = kyp::test::run(
      {python, script.string(), probe.string(), f.name, std::to_string(f.seed), std::to_string(f.count)}, opt);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(", 0 mismatches"), std::string::npos) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Families, GvOracle,
                         ::testing::Values(Family{"bitwise", 11, 3000}, Family{"not", 12, 2000},
                                           Family{"add", 13, 3000}, Family{"sub", 14, 3000},
                                           Family{"mul", 15, 1500}, Family{"shift", 16, 1000},
                                           Family{"extract", 17, 2000}, Family{"compare", 18, 3000},
                                           Family{"toint", 19, 2000}, Family{"parse", 20, 2000},
                                           Family{"writer", 21, 2000}, Family{"gv", 22, 3000},
                                           Family{"limits", 23, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
