// The condition normaliser against truth tables: seeded random conditions
// through the if path (default options), a bit assignment with expression
// normalisation, and the same for both values, each with the default
// weights and with pruning forced (rescale 200 and 1000). norm_oracle.py
// reads every value line over all inputs at once: each target has exactly
// one value everywhere, and the assigned bit equals the condition.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

void run_oracle(int count, int seed) {
  kyp::test::TempDir dir;
  const fs::path oracle = fs::path(BIF_LAYOUT).parent_path() / "norm_oracle.py";
  const auto r = kyp::test::run(
      {"python3", oracle.string(), BIF_DRIVER, dir.path().string(), std::to_string(count), std::to_string(seed)});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(std::to_string(count) + " conditions, 0 failures"), std::string::npos) << r.out;
}

TEST(BgNormOracle, SeededConditionsFirstHalf) { run_oracle(1600, 11); }
TEST(BgNormOracle, SeededConditionsSecondHalf) { run_oracle(1600, 12); }

}  // namespace
