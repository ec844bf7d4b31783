// The generator's pattern file and new fault list go in place together:
// a run that is killed, that fails, or whose patterns cannot be written
// whole, leaves both old files as they were.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "atg/tests/atg_test_util.h"
#include "tests/support/kyp_test.h"

namespace {

namespace fs = std::filesystem;
using kyp::test::RunResult;

void write_old_pair(const kyp::test::TempDir& dir, const std::string& model) {
  kyp::test::write_file(dir / (model + ".tvc"), "old patterns\n");
  kyp::test::write_file(dir / (model + ".out.flt"), "old fault list\n");
}

void expect_old_pair(const kyp::test::TempDir& dir, const std::string& model) {
  EXPECT_EQ(kyp::test::read_file(dir / (model + ".tvc")), "old patterns\n");
  EXPECT_EQ(kyp::test::read_file(dir / (model + ".out.flt")), "old fault list\n");
}

// The write failure is injected with a file-size limit (SIGXFSZ ignored):
// every write past 2 KB fails as on a full disk. c432's patterns are
// about 3 KB.
TEST(AtgPatternPair, PatternsThatCannotBeWrittenKeepBothOldFiles) {
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::TempDir dir;
  atg_test::compile_iscas(dir, circuits, "iscas85", "c432");
  write_old_pair(dir, "c432");
  const RunResult r = atg_test::run_in(
      dir, {"bash", "-c", "ulimit -f 2; trap '' XFSZ; exec \"$0\" c432", kyp::test::bin("kyp_atg")});
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("<21001> WARNING: Cannot write file c432.tvc; the patterns and the fault list are not "
                       "replaced."),
            std::string::npos)
      << r.out;
  expect_old_pair(dir, "c432");
}

// SIGTERM while the patterns are being written: the pattern file waits
// under its temporary name, so both old files stay.
TEST(AtgPatternPair, KilledRunKeepsBothOldFiles) {
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::TempDir dir;
  atg_test::compile_iscas(dir, circuits, "iscas89", "s1488");
  write_old_pair(dir, "s1488");
  const std::string script =
      "\"$0\" s1488 >/dev/null 2>&1 & pid=$!\n"
      "n=0; while [ -z \"$(ls -A | grep '^\\.s1488\\.tvc\\.')\" ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
      "sleep 0.2; kill -TERM $pid; wait $pid; echo status=$?\n";
  const RunResult r = atg_test::run_in(dir, {"bash", "-c", script, kyp::test::bin("kyp_atg")});
  EXPECT_NE(r.out.find("status=143"), std::string::npos) << r.out << r.err;
  expect_old_pair(dir, "s1488");
}

// The pattern file cannot be put in place after the fault list could (the
// name is a folder): the new fault list is taken back, so the list never
// stands beside patterns other than its own.
TEST(AtgPatternPair, PatternsThatCannotBePutInPlaceKeepTheOldFaultList) {
  kyp::test::TempDir dir;
  atg_test::compile(dir, "t", "module t (a, b, y);\n  input a, b;\n  output y;\n  nand g (y, a, b);\nendmodule\n");
  kyp::test::write_file(dir / "t.out.flt", "old fault list\n");
  fs::create_directory(dir / "t.tvc");
  const RunResult r = atg_test::run_in(dir, {kyp::test::bin("kyp_atg"), "t"});
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find("<21001> WARNING: Cannot write file t.tvc; the patterns and the fault list are not replaced."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(kyp::test::read_file(dir / "t.out.flt"), "old fault list\n");
  EXPECT_TRUE(fs::is_directory(dir / "t.tvc"));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " left behind";
}

// A run that makes no pattern (every fault of the list already detected)
// still puts a pattern file beside its new fault list: the names header and
// no vector, not the older run's patterns.
TEST(AtgPatternPair, RunWithoutPatternsReplacesTheOldPatternFile) {
  kyp::test::TempDir dir;
  atg_test::compile(dir, "t", "module t (a, b, y);\n  input a, b;\n  output y;\n  nand g (y, a, b);\nendmodule\n");
  std::string flt = kyp::test::read_file(dir / "t.flt"), detected;
  for (size_t p = 0, line = 0; p < flt.size(); ++line) {
    size_t e = flt.find('\n', p);
    if (e == std::string::npos) e = flt.size();
    std::string l = flt.substr(p, e - p);
    const size_t last = l.find_last_of(" \t");
    if (line > 0 && last != std::string::npos && l.substr(last + 1) == "0") l = l.substr(0, last + 1) + "1";
    detected += l + "\n";
    p = e + 1;
  }
  kyp::test::write_file(dir / "t.flt", detected);
  write_old_pair(dir, "t");
  const RunResult r = atg_test::run_in(dir, {kyp::test::bin("kyp_atg"), "t"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string tvc = kyp::test::read_file(dir / "t.tvc");
  EXPECT_EQ(tvc.rfind("-- ", 0), 0u) << tvc;
  EXPECT_EQ(tvc.find("old patterns"), std::string::npos) << tvc;
  EXPECT_NE(kyp::test::read_file(dir / "t.out.flt"), "old fault list\n");
}

// Every fault of the list has weight 0, so none is left to target (fatal
// 20710), or the list holds no record at all: the run fails with status
// 18, and a failed run's statuses are no result. It writes neither patterns
// nor a fault list: both older files stay as they were, a pair.
TEST(AtgPatternPair, RunWithoutFaultsToTargetLeavesTheOlderPair) {
  kyp::test::TempDir dir;
  atg_test::compile(dir, "t", "module t (a, b, y);\n  input a, b;\n  output y;\n  nand g (y, a, b);\nendmodule\n");
  std::string flt = kyp::test::read_file(dir / "t.flt"), weightless, header;
  int records = 0;
  for (size_t p = 0; p < flt.size();) {
    size_t e = flt.find('\n', p);
    if (e == std::string::npos) e = flt.size();
    std::string l = flt.substr(p, e - p);
    // The top line and comments are kept; the header is "202 stamp count";
    // each record "element pin type status" gets the weight 0.
    if (l.rfind("202\t", 0) == 0) {
      header = l;
    } else if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) {
      l += "\t0";
      ++records;
    }
    weightless += l + "\n";
    p = e + 1;
  }
  ASSERT_GT(records, 0) << flt;
  ASSERT_FALSE(header.empty()) << flt;
  kyp::test::write_file(dir / "t.flt", weightless);
  write_old_pair(dir, "t");
  RunResult r = atg_test::run_in(dir, {kyp::test::bin("kyp_atg"), "t"});
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_NE(r.out.find("<20710> ABORT: Zero faults specified in fault file."), std::string::npos) << r.out;
  expect_old_pair(dir, "t");

  const std::string empty_header = header.substr(0, header.rfind('\t') + 1) + "0\n";
  kyp::test::write_file(dir / "none.flt", empty_header);
  r = atg_test::run_in(dir, {kyp::test::bin("kyp_atg"), "t", "-fault_file", "none.flt"});
  EXPECT_EQ(r.status, 18) << r.out;
  expect_old_pair(dir, "t");
  // The run's own input stays as it is too.
  fs::remove(dir / "t.tvc");
  kyp::test::write_file(dir / "t.out.flt", empty_header);
  r = atg_test::run_in(dir, {kyp::test::bin("kyp_atg"), "t", "-fault_file", "t.out.flt"});
  EXPECT_EQ(r.status, 18) << r.out;
  EXPECT_EQ(kyp::test::read_file(dir / "t.out.flt"), empty_header);
  EXPECT_FALSE(fs::exists(dir / "t.tvc"));
}

}  // namespace
