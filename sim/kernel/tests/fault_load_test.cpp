// The fault-list loader in a process: c17 compiled by vlcc, fault lists
// written here, the run probe loading them in fault mode. Each case names
// the list's records and what the load prints and how the process ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/kernel/tests/oracle.h"

namespace {

using namespace kernel_test;

struct LoadCase {
  const char* name;
  std::string records;  // after the header line; the header count is the record count
  int count;            // -1: the record lines counted
  const char* expect;   // text in the output
  int status;           // exit status
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

std::string many(int element, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += std::to_string(element) + "\t" + std::to_string(1 + i % 3) + "\t" + std::to_string(i % 2) + "\t0\n";
  return r;
}

class FaultLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(FaultLoad, LoadsOrRefuses) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const LoadCase& c = GetParam();
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "top.v", kyp::test::read_file(circuits / "iscas85/c17.v"));
  ASSERT_NO_FATAL_FAILURE(compile(dir.path(), {"top.v"}));
  const std::string vlcc_flt = kyp::test::read_file(dir / "c17.flt");
  const size_t h = vlcc_flt.find("202\t");
  ASSERT_NE(h, std::string::npos);
  const std::string stamp = vlcc_flt.substr(h + 4, vlcc_flt.find('\t', h + 4) - h - 4);
  int count = c.count;
  if (count < 0) {
    count = 0;
    for (char ch : c.records) count += ch == '\n';
  }
  const std::string header = std::string(c.name) == std::string("format") ? "199" : "202";
  kyp::test::write_file(dir / "test.flt", header + "\t" + stamp + "\t" + std::to_string(count) + "\n" + c.records);
  kyp::test::write_file(dir / "v.vec", "N1 N2 N3 N6 N7\n10101\n");
  kyp::test::RunOptions opt;
  opt.cwd = dir.path();
  const std::string n = c.name;
  const std::string flt = n == "retry" ? "test" : n == "null" ? "NULL" : n == "missing" ? "nothere" : "test.flt";
  const auto r = kyp::test::run({(probe_dir() / "sim_run_probe").string(), "c17", "v.vec", "--faults", "acc", "--flt", flt}, opt);
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FaultLoad,
    testing::Values(
        LoadCase{"loads", "1\t1\t0\t0\n1\t2\t1\t1\n2\t3\t0\t2\n", -1, "faults 3 ", 0},
        LoadCase{"retry", "1\t1\t0\t0\n", -1, "faults 1 ", 0},
        LoadCase{"zero", "", 0, "faults 0 ", 0},
        LoadCase{"null", "1\t1\t0\t0\n", -1, "Zero faults specified in 'null' fault file.", 0},
        LoadCase{"missing", "1\t1\t0\t0\n", -1, "Cannot open fault file nothere.", 0},
        LoadCase{"weight0", "1\t1\t0\t0\t0\n1\t2\t1\t0\n", -1, "Fault file contained 2 faults, 1 still active.", 0},
        LoadCase{"format", "1\t1\t0\t0\n", -1, "21626", 18},
        LoadCase{"short", "1\t1\t0\t0\n", 2, "21629", 18},
        // Records the header does not count are refused at the first of
        // them (line 1 is the header), not dropped; comments may follow.
        LoadCase{"long", "1\t1\t0\t0\n1\t2\t1\t0\n", 1, "Error while reading fault file line number 3.", 18},
        LoadCase{"zerolong", "-- none\n1\t1\t0\t0\n", 0, "Error while reading fault file line number 3.", 18},
        LoadCase{"trailer", "1\t1\t0\t0\n-- end of list\n\n", 1, "faults 1 ", 0},
        LoadCase{"element", "9\t1\t0\t0\n", -1, "Invalid fault file element number 9. Element count is 6.", 18},
        LoadCase{"order", "5\t1\t0\t0\n6\t1\t0\t0\n5\t2\t0\t0\n", -1, "Invalid fault file order at element number 5.", 18},
        LoadCase{"pin", "1\t4\t0\t0\n", -1, "Invalid fault file element pin number 4. Element pin count is 3.", 18},
        LoadCase{"type", "1\t1\t2\t0\n", -1, "Illegal fault type (2).", 18},
        LoadCase{"origins1023", many(1, 1023), -1, "faults 1023 ", 0},
        LoadCase{"origins1024", many(1, 1024), -1, "Too many fault origins at element number 1. Only 1023 allowed.", 18}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

}  // namespace
