// Pending scan-ins that meet a port conflict. A scan element enables the
// only driver of an inout port the tester drives, so every scan-in's
// conflict check applies a repaired vector (port input side Z) through the
// vector application, whose own pending scan-in must then find nothing to
// do: the scan-in is applied once, and the end of run's scan-in still
// observes the held faults when its repaired vector passes -max_vectors.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;

// f1's data is tied to 1: once clocked, it enables b1 for good, and the
// scan-in keeps it at 1. f2 captures the port; f3 is not scanned.
const char* const kPortFixture = R"(module pc (CK, D, OD, A, B, IO, O, W);
  input CK, D, OD, A, B;
  inout IO;
  output O, W;
  wire D2, q1, q2, q3, x, y;
  or g0 (D2, D, 1'b1);
  kyp_dff1 f1 (q1, D2, CK, 1'b1, 1'b1);
  bufif1 b1 (IO, OD, q1);
  and g1 (x, IO, A);
  kyp_dff1 f2 (q2, x, CK, 1'b1, 1'b1);
  xor g2 (y, q2, B);
  kyp_dff1 f3 (q3, y, CK, 1'b1, 1'b1);
  buf o1 (O, q3);
  buf o2 (W, IO);
endmodule
)";

// The probe drives the port (last input) at 1 in every vector and flushes
// the scan elements' held faults after each one; the internal-bus check is
// off so that the port check, not a bus repair of the scanned value,
// handles the conflict.
RunResult probe(const TempDir& dir, const std::string& seed, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> argv = {
      atg_test::probe("atg_scan_order_probe"), "pc", "-sp",
      "-scan_file", "pc.scn"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env["KYP_PROBE_SEED"] = seed;
  opt.env["KYP_PROBE_CONFLICTS"] = "0";
  return kyp::test::run(argv, opt);
}

void compile_fixture(const TempDir& dir) {
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, "pc", kPortFixture));
  kyp::test::write_file(dir / "pc.scn", "SCN f1\nSCN f2\n");
}

// The end-of-run summary lines ("NUMBER OF ..." and "TOTAL ...").
std::map<std::string, std::string> summary(const std::string& out) {
  std::map<std::string, std::string> s;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find(" = ");
    if (eq != std::string::npos && (line.rfind("NUMBER OF", 0) == 0 || line.rfind("TOTAL ", 0) == 0))
      s[line.substr(0, line.find_last_not_of(' ', eq) + 1)] = line.substr(eq + 3);
  }
  return s;
}

// The words of the lines of `out` that start with `tag` and a blank.
std::vector<std::vector<std::string>> lines_of(const std::string& out, const std::string& tag) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(tag + " ", 0) != 0) continue;
    std::istringstream words(line.substr(tag.size() + 1));
    rows.emplace_back();
    for (std::string w; words >> w;) rows.back().push_back(w);
  }
  return rows;
}

// "end <vector count> <pending>" of a probe run, or -1 when absent.
int end_count(const std::string& out, int* pending) {
  const auto rows = lines_of(out, "end");
  if (rows.size() != 1 || rows[0].size() != 2) return -1;
  *pending = std::stoi(rows[0][1]);
  return std::stoi(rows[0][0]);
}

TEST(AtgScanOrder, PendingScanInWithAPortConflictIsAppliedOnce) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(compile_fixture(dir));
  for (const char* seed : {"1", "2", "3", "4"}) {
    SCOPED_TRACE(seed);
    const RunResult r = probe(dir, seed);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("NUMBER OF FAULTS DETECTED"), std::string::npos) << r.out;
    // vec <chars> <pending> <scan-ins applied> <vectors applied>
    int vectors = 0, pending = 0;
    for (const auto& v : lines_of(r.out, "vec")) {
      ASSERT_EQ(v.size(), 4u);
      ++vectors;
      if (v[1] == "1") {
        ++pending;
        // One scan-in; the repaired vector, the scan-in and the vector.
        EXPECT_EQ(v[2], "1") << v[0];
        EXPECT_EQ(v[3], "3") << v[0];
      } else {
        EXPECT_EQ(v[2], "0") << v[0];
      }
    }
    EXPECT_EQ(vectors, 12) << r.out;
    EXPECT_GT(pending, 0) << r.out;
  }
}

// Seed 1 leaves a scan-in pending at the end of run whose conflict check
// applies a repaired vector. With the limit one below that vector's count
// the end of run goes on: no second end of run, and the same detections as
// without a limit (the scan-in observes the held faults). One vector less
// and the ordinary limit ends the run: message 15 once.
TEST(AtgScanOrder, EndOfRunScanInPastTheVectorLimitKeepsHeldFaults) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(compile_fixture(dir));
  const std::string limit15 = "<15> ERROR: Vector Count Limit Exceeded.  ATG Terminated";
  const RunResult free_run = probe(dir, "1");
  ASSERT_EQ(free_run.status, 0) << free_run.out << free_run.err;
  int pending = 0;
  const int n = end_count(free_run.out, &pending);
  ASSERT_GT(n, 2) << free_run.out;
  ASSERT_EQ(pending, 1) << free_run.out;
  const auto expected = summary(free_run.out);
  // The repaired vector and the scan-in follow the last vector.
  ASSERT_EQ(expected.at("NUMBER OF VECTORS"), std::to_string(n + 1)) << free_run.out;
  EXPECT_EQ(atg_test::count(free_run.out + free_run.err, limit15), 0);

  const RunResult at_limit = probe(dir, "1", {"-max_vectors", std::to_string(n - 1)});
  ASSERT_EQ(at_limit.status, 0) << at_limit.out << at_limit.err;
  EXPECT_EQ(end_count(at_limit.out, &pending), n) << at_limit.out;
  EXPECT_EQ(atg_test::count(at_limit.out + at_limit.err, limit15), 0) << at_limit.out;
  EXPECT_EQ(atg_test::count(at_limit.out, "Summary\n"), 1) << at_limit.out;
  EXPECT_EQ(summary(at_limit.out), expected) << at_limit.out;

  const RunResult over = probe(dir, "1", {"-max_vectors", std::to_string(n - 2)});
  ASSERT_EQ(over.status, 0) << over.out << over.err;
  EXPECT_EQ(atg_test::count(over.out + over.err, limit15), 1) << over.out;
  EXPECT_EQ(end_count(over.out, &pending), -1) << over.out;
  EXPECT_EQ(atg_test::count(over.out, "Summary\n"), 1) << over.out;
}

}  // namespace
