// The generator's pattern file and new fault list go in place together:
// a run that is killed, or whose patterns cannot be written whole, leaves
// both old files as they were.
#include <gtest/gtest.h>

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

}  // namespace
