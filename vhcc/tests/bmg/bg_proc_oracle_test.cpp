// The statement generators against an independent interpreter: seeded
// random processes (assignments, if/else nested three deep, case, wait,
// increments, loops) are generated at optimisation levels 1000, 2 and 1, and the
// guidance file, read as guarded sequential assignments, must give the
// interpreter's final values for every input (tests/bmg/proc_oracle.py).
// The generator runs with its default options (conditions normalised),
// with pruning forced, and with condition normalisation off; two runs add
// for and while loops, and three add calls and variable indices.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;

// One seeded sweep of the oracle, cut into `parts` cases: each part makes
// every process and checks those whose number is its own modulo `parts`,
// so the parts together check the whole sweep and ctest runs them side by
// side.
struct Sweep {
  const char* name;
  int count;
  int seed;
  std::vector<std::string> options;
  int parts;
};

struct SweepPart {
  Sweep sweep;
  int part;
};

// How gtest shows a case: "part 2 of 10 of WithCalls".
void PrintTo(const SweepPart& p, std::ostream* os) {
  *os << "part " << p.part << " of " << p.sweep.parts << " of " << p.sweep.name;
}

std::vector<SweepPart> parts_of(const std::vector<Sweep>& sweeps) {
  std::vector<SweepPart> all;
  for (const Sweep& s : sweeps)
    for (int k = 0; k < s.parts; ++k) all.push_back({s, k});
  return all;
}

class BgProcOracle : public testing::TestWithParam<SweepPart> {};

TEST_P(BgProcOracle, SeededProcesses) {
  const Sweep& s = GetParam().sweep;
  const int part = GetParam().part;
  kyp::test::TempDir dir;
  const fs::path oracle = fs::path(BIF_LAYOUT).parent_path() / "proc_oracle.py";
  std::vector<std::string> args{"python3",           oracle.string(),      BIF_DRIVER,
                                dir.path().string(), std::to_string(s.count), std::to_string(s.seed),
                                "--part",            std::to_string(part) + "/" + std::to_string(s.parts)};
  args.insert(args.end(), s.options.begin(), s.options.end());
  const auto r = kyp::test::run(args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const int checked = s.count / s.parts + (part < s.count % s.parts ? 1 : 0);
  EXPECT_NE(r.out.find(std::to_string(checked) + " processes, 0 failures"), std::string::npos) << r.out;
}

// For loops (nested two deep) and while loops whose bodies read the loop
// variable, unrolled with and without condition normalisation. Element
// assignments and reads through the variable index n, and function and
// procedure calls expanded inline (in, out and inout parameters, a call
// nested in an actual), with and without condition normalisation, and
// together with loops.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, BgProcOracle,
    testing::ValuesIn(parts_of({
        {"FirstHalf", 100, 1, {}, 2},
        {"SecondHalf", 100, 2, {}, 2},
        {"WithPruning", 60, 3, {"weights=1000"}, 3},
        {"WithoutConditionNormalisation", 60, 4, {"no_cond_normalization"}, 3},
        {"WithLoops", 80, 5, {"loops"}, 2},
        {"WithLoopsWithoutConditionNormalisation", 60, 6, {"loops", "no_cond_normalization"}, 3},
        {"WithCalls", 30, 12, {"calls"}, 10},
        {"WithCallsWithoutConditionNormalisation", 10, 8, {"calls", "no_cond_normalization"}, 10},
        {"WithCallsAndLoops", 10, 9, {"calls", "loops"}, 3},
    })),
    [](const testing::TestParamInfo<SweepPart>& info) {
      return std::string(info.param.sweep.name) + "_" + std::to_string(info.param.part);
    });

}  // namespace
