// The statement generators against an independent interpreter: seeded
// random processes (assignments, if/else nested three deep, case, wait,
// increments) are generated at optimisation levels 1000, 2 and 1, and the
// guidance file, read as guarded sequential assignments, must give the
// interpreter's final values for every input (tests/bmg/proc_oracle.py).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

void run_oracle(int count, int seed) {
  kyp::test::TempDir dir;
  const fs::path oracle = fs::path(BIF_LAYOUT).parent_path() / "proc_oracle.py";
  const auto r = kyp::test::run(
      {"python3", oracle.string(), BIF_DRIVER, dir.path().string(), std::to_string(count), std::to_string(seed)});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(std::to_string(count) + " processes, 0 failures"), std::string::npos) << r.out;
}

TEST(BgProcOracle, SeededProcessesFirstHalf) { run_oracle(100, 1); }
TEST(BgProcOracle, SeededProcessesSecondHalf) { run_oracle(100, 2); }

}  // namespace
