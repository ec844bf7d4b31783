// The scan-in conflict checks on internal buses. Bus t has two drivers
// enabled by the scan elements f1 and f2, bus u one enabled by the input E
// and one always on, bus v two always on (data H1, H2: never repairable).
// Each case applies a vector, then checks a scan-in of f1 and f2: a t
// conflict is repaired in the stimulus (one of f1, f2 loaded 0), a u
// conflict only by the input (E turned 0: the repaired vector applied by
// the scan-in check, only written by the second check), and a v conflict
// refuses the scan-in and is counted.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;

const char* const kBusFixture = R"(module sb (CK, A1, A2, D1, D2, E, H1, H2, W, U, V);
  input CK, A1, A2, D1, D2, E, H1, H2;
  output W, U, V;
  tri t, u, v;
  wire q1, q2;
  kyp_dff1 f1 (q1, A1, CK, 1'b1, 1'b1);
  kyp_dff1 f2 (q2, A2, CK, 1'b1, 1'b1);
  bufif1 b1 (t, D1, q1);
  bufif1 b2 (t, D2, q2);
  buf o1 (W, t);
  bufif1 b3 (u, D1, E);
  bufif1 b4 (u, D2, 1'b1);
  buf o2 (U, u);
  bufif1 b5 (v, H1, 1'b1);
  bufif1 b6 (v, H2, 1'b1);
  buf o3 (V, v);
endmodule
)";

// What a case must print: the result, the stimulus after the check ("one"
// for exactly one of f1, f2 turned from 1 to 0), the input vector after
// it, the vectors it applied and the conflicts it counted on t, u and v.
struct Expected {
  const char* name;
  const char* result;
  const char* stimulus;
  const char* vector;
  const char* applied;
  const char* counted;
};

TEST(AtgScanInConflicts, BusRepairsInTheStimulusAndTheInputs) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, "sb", kBusFixture));
  kyp::test::write_file(dir / "sb.scn", "SCN f1\nSCN f2\n");
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env["KYP_PROBE_SCAN_CHECK"] = "1";
  const RunResult r = kyp::test::run(
      {atg_test::probe("atg_scan_order_probe"), "sb", "-sp", "-scan_file", "sb.scn"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Vectors: CK A1 A2 D1 D2 E H1 H2.
  const Expected cases[] = {
      // t in conflict (D1 != D2): one driver off in the stimulus, nothing applied.
      {"scan-fix", "0", "one", "00001000", "0", "000"},
      {"scan-fix-4", "0", "one", "00010000", "0", "000"},
      // Two drivers on with the same value conflict only in mode 2: there t
      // is repaired in the stimulus, and v, which cannot be, refuses it.
      {"same-value-1", "0", "11", "00000000", "0", "000"},
      {"same-value-2", "1", "one", "00000000", "0", "001"},
      // u in conflict: only E can switch a driver off.
      {"input-fix", "0", "00", "00001000", "1", "000"},
      {"input-fix-4", "1", "00", "00010000", "0", "000"},
      // v cannot be repaired: refused and counted; the stimulus repair stays.
      {"refused", "1", "00", "00000001", "0", "001"},
      {"refused-4", "1", "00", "00000010", "0", "001"},
      {"refused-scan-fix", "1", "one", "00001001", "0", "001"},
      // Mode 0: buses are not checked at all.
      {"off", "0", "11", "00001101", "0", "000"},
  };
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("scanchk ", 0) != 0) continue;
    std::istringstream words(line.substr(8));
    rows.emplace_back();
    for (std::string w; words >> w;) rows.back().push_back(w);
  }
  ASSERT_EQ(rows.size(), std::size(cases)) << r.out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Expected& e = cases[i];
    const auto& w = rows[i];
    SCOPED_TRACE(e.name);
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(w[0], e.name);
    EXPECT_EQ(w[1], e.result);
    if (std::string(e.stimulus) == "one") EXPECT_TRUE(w[2] == "01" || w[2] == "10") << w[2];
    else EXPECT_EQ(w[2], e.stimulus);
    EXPECT_EQ(w[3], e.vector);
    EXPECT_EQ(w[4], e.applied);
    EXPECT_EQ(w[5], e.counted);
  }
}

}  // namespace
