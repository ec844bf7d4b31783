// kyp_tap on the ISCAS circuits: every net's six testability numbers and its
// level in <model>.tap must equal what tap_oracle.py computes from the
// netlist by plain repetition to a fixpoint (another evaluation order than
// the program's work lists, the same rules).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"

using kyp::test::RunResult;
using kyp::test::TempDir;

namespace {

std::string python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// net name -> "CC0 CC1 CO SC0 SC1 SO level"
using Table = std::map<std::string, std::string>;

Table oracle(const std::filesystem::path& bench) {
  RunResult r = kyp::test::run({python(), (kyp::test::source_dir() / "duve/tests/tap_oracle.py").string(),
                                bench.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  Table t;
  std::istringstream in(r.out);
  std::string name, rest;
  while (in >> name && std::getline(in, rest)) t[name] = rest.substr(1);
  return t;
}

// Reads <model>.tap with the net names of <model>.nnm; checks the layout.
Table tap_file(const TempDir& dir, const std::string& model) {
  std::map<int, std::string> names;
  std::istringstream nnm(kyp::test::read_file(dir / (model + ".nnm")));
  std::string line;
  while (std::getline(nnm, line)) {
    std::istringstream l(line);
    int n, d, f, t;
    std::string name;
    if (l >> n >> d >> f >> t >> name) names[n] = name;
  }
  std::istringstream tap(kyp::test::read_file(dir / (model + ".tap")));
  std::getline(tap, line);
  std::istringstream head(line);
  std::string dollar;
  int version = 0, stamp = 0, count = -1;
  head >> dollar >> version >> stamp >> count;
  EXPECT_EQ(dollar, "$");
  EXPECT_EQ(version, 211);
  EXPECT_EQ(count, static_cast<int>(names.size()));
  Table t;
  int expect = 1;
  while (std::getline(tap, line)) {
    EXPECT_EQ(line.size(), 5u + 7 * 10) << line;  // "%5d" and seven " %9d"
    std::istringstream l(line);
    int n;
    l >> n;
    EXPECT_EQ(n, expect++);
    std::string rest, v;
    while (l >> v) rest += (rest.empty() ? "" : " ") + v;
    t[names[n]] = rest;
  }
  EXPECT_EQ(expect - 1, count);
  return t;
}

}  // namespace

// One case per circuit, so that ctest spreads the circuits over its jobs.
class TapIscas : public testing::TestWithParam<const char*> {};

TEST_P(TapIscas, NumbersAndLevelsMatchTheFixpointOracle) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const std::string model = GetParam();
  const std::filesystem::path bench = circuits / (model[0] == 'c' ? "iscas85" : "iscas89") / (model + ".bench");
  TempDir dir;
  RunResult conv = kyp::test::run({python(), (kyp::test::source_dir() / "sim/tests/bench2ckt.py").string(),
                                   bench.string(), dir.path().string(), model, "--no-dump"});
  ASSERT_EQ(conv.status, 0) << conv.err;
  RunResult r = kyp::test::run({kyp::test::bin("kyp_tap"), model}, {.cwd = dir.path()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Table got = tap_file(dir, model), want = oracle(bench);
  ASSERT_EQ(got.size(), want.size());
  int mismatches = 0;
  for (const auto& [name, numbers] : want) {
    auto it = got.find(name);
    ASSERT_NE(it, got.end()) << name;
    if (it->second != numbers && ++mismatches <= 5) ADD_FAILURE() << name << ": got " << it->second << ", want " << numbers;
  }
}

// Every shared circuit but s420.
INSTANTIATE_TEST_SUITE_P(Iscas, TapIscas,
                         testing::Values("c17", "c432", "c499", "c880", "c1355", "s1196", "s1238", "s1423", "s1488",
                                         "s27", "s298", "s344", "s349", "s382", "s38417", "s386", "s400", "s444",
                                         "s510", "s526", "s641", "s713", "s820", "s832", "s953"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
