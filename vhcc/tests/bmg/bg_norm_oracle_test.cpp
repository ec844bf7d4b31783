// The condition normaliser against truth tables: seeded random conditions
// through the if path (default options), a bit assignment with expression
// normalisation, and the same for both values, each with the default
// weights and with pruning forced (rescale 200 and 1000). norm_oracle.py
// reads every value line over all inputs at once: each target has exactly
// one value everywhere, and the assigned bit equals the condition.
#include <filesystem>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

// Each seeded sweep runs as two cases: each makes every condition and
// checks every other batch, so that ctest runs the halves side by side.
class BgNormOracle : public testing::TestWithParam<std::tuple<int, int>> {};

constexpr int kParts = 2;

TEST_P(BgNormOracle, SeededConditions) {
  const auto [seed, part] = GetParam();
  const int count = 1600;
  kyp::test::TempDir dir;
  const fs::path oracle = fs::path(BIF_LAYOUT).parent_path() / "norm_oracle.py";
  const auto r = kyp::test::run({"python3", oracle.string(), BIF_DRIVER, dir.path().string(), std::to_string(count),
                                 std::to_string(seed), "--part", std::to_string(part) + "/" + std::to_string(kParts)});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(std::to_string(count / kParts) + " conditions, 0 failures"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Sweeps, BgNormOracle, testing::Combine(testing::Values(11, 12), testing::Range(0, kParts)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return "Seed" + std::to_string(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
