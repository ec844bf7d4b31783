// The statement generators against an independent interpreter: seeded
// random processes (assignments, if/else nested three deep, case, wait,
// increments, loops) are generated at optimisation levels 1000, 2 and 1, and the
// guidance file, read as guarded sequential assignments, must give the
// interpreter's final values for every input (tests/bmg/proc_oracle.py).
// The generator runs with its default options (conditions normalised),
// with pruning forced, and with condition normalisation off; two runs add
// for and while loops, and three add calls and variable indices.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

void run_oracle(int count, int seed, const std::vector<std::string>& options = {}) {
  kyp::test::TempDir dir;
  const fs::path oracle = fs::path(BIF_LAYOUT).parent_path() / "proc_oracle.py";
  std::vector<std::string> args{"python3", oracle.string(), BIF_DRIVER, dir.path().string(), std::to_string(count),
                                std::to_string(seed)};
  args.insert(args.end(), options.begin(), options.end());
  const auto r = kyp::test::run(args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(std::to_string(count) + " processes, 0 failures"), std::string::npos) << r.out;
}

TEST(BgProcOracle, SeededProcessesFirstHalf) { run_oracle(100, 1); }
TEST(BgProcOracle, SeededProcessesSecondHalf) { run_oracle(100, 2); }
TEST(BgProcOracle, SeededProcessesWithPruning) { run_oracle(60, 3, {"weights=1000"}); }
TEST(BgProcOracle, SeededProcessesWithoutConditionNormalisation) {
  run_oracle(60, 4, {"no_cond_normalization"});
}
// For loops (nested two deep) and while loops whose bodies read the loop
// variable, unrolled with and without condition normalisation.
TEST(BgProcOracle, SeededProcessesWithLoops) { run_oracle(80, 5, {"loops"}); }
TEST(BgProcOracle, SeededProcessesWithLoopsWithoutConditionNormalisation) {
  run_oracle(60, 6, {"loops", "no_cond_normalization"});
}

// Element assignments and reads through the variable index n, and
// function and procedure calls expanded inline (in, out and inout
// parameters, a call nested in an actual), with and without condition
// normalisation, and together with loops.
TEST(BgProcOracle, SeededProcessesWithCalls) { run_oracle(30, 12, {"calls"}); }
TEST(BgProcOracle, SeededProcessesWithCallsWithoutConditionNormalisation) {
  run_oracle(10, 8, {"calls", "no_cond_normalization"});
}
TEST(BgProcOracle, SeededProcessesWithCallsAndLoops) { run_oracle(10, 9, {"calls", "loops"}); }

}  // namespace
