// The fault-list tools end to end: split/join round trips against the
// random draws of the oracle, the merge of all 144 status pairs, restatus
// and dropfaults against Python models of their behaviour, the messages and
// statuses, outputs under a file-size limit, fuzzed inputs, and outputs
// naming inputs, inputs that never end and runs killed while writing. The checks
// live in data/faultlists_e2e.py (with the fault-list reader of
// data/fltlib.py, independent of the tools' code); each test runs one scenario on
// a vlcc-compiled ISCAS circuit with the installed programs.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kyp_test.h"
#include "tools/faults/fltstat.h"

namespace {

namespace fs = std::filesystem;

void scenario(const std::string& name) {
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::TempDir dir;
  const fs::path script = kyp::test::source_dir() / "tools" / "faults" / "tests" / "data" / "faultlists_e2e.py";
  const auto r = kyp::test::run({"python3", script.string(), name, (kyp::test::kyp_root() / "bin").string(),
                                 dir.path().string(), circuits.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(FaultLists, SplitThenJoinGivesTheListBack) { scenario("split_join"); }
TEST(FaultLists, MergeOfAllStatusPairs) { scenario("merge_pairs"); }
TEST(FaultLists, RestatusRules) { scenario("restatus"); }
TEST(FaultLists, MessagesAndStatuses) { scenario("messages"); }
TEST(FaultLists, NoUpdateLosesItsInput) { scenario("safety"); }
TEST(FaultLists, FuzzedListsAndCircuits) { scenario("fuzz"); }
TEST(FaultLists, HostileNamesInputsAndKills) { scenario("hostile"); }

// The table as the documentation prints it (rows: incoming status,
// columns: current status, 12: no status yet).
constexpr int k_printed[13][13] = {
    {0, 1, 2, 3, 4, 5, 0, 7, 8, 9, 10, 0, 0},     {1, 1, 1, 7, 1, 1, 1, 7, 8, 1, 1, 1, 1},
    {2, 1, 2, 7, 2, 2, 2, 7, 8, 2, 2, 2, 2},      {3, 7, 7, 3, 3, 3, 3, 7, 8, 3, 3, 3, 3},
    {4, 1, 2, 3, 4, 5, 4, 7, 8, 4, 10, 4, 4},     {5, 1, 2, 3, 5, 5, 5, 7, 8, 5, 10, 5, 5},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 6, 6},     {7, 7, 7, 7, 7, 7, 7, 7, 8, 7, 7, 7, 7},
    {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},      {9, 1, 2, 3, 4, 5, 9, 7, 8, 9, 10, 9, 9},
    {10, 1, 2, 3, 10, 10, 10, 7, 8, 10, 10, 10, 10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
};

TEST(MergeTable, BuiltFromThePrioritiesEqualsThePrintedTable) {
  MergeTable t;
  init_merge_table(t);
  for (int i = 0; i < 13; ++i)
    for (int j = 0; j < 13; ++j) EXPECT_EQ(t[i][j], k_printed[i][j]) << "incoming " << i << " current " << j;
}

TEST(StatusNames, LongAndShortNamesIgnoringCase) {
  const struct {
    const char* name;
    int code;
  } cases[] = {{"undetected", 0}, {"UND", 0}, {"Det", 1},      {"PROB", 2},    {"unbl", 3},     {"AGU", 4},
               {"hyper", 5},      {"susp", 6}, {"unex", 7},    {"ign", 8},     {"ATG_WONT", 9}, {"wont", 9},
               {"oscillate", 10}, {"OSCILLATES", 10}, {"osc", 10}, {"EQUIVALENT", -1}, {"delete", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(lookup_fault_status(c.name), c.code) << c.name;
}

}  // namespace
