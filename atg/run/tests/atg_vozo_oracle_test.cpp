// Vector application against an independent serial fault simulator: the
// vozo probe applies seeded random vectors (every fifth one repeated)
// through the generator's vector application on ISCAS circuits, and
// atg_seq_oracle.py checks that exactly the repeated vectors are skipped,
// that every fault marked DETECTED is detected by its own three-valued
// simulation (flip-flops included), and that the input, output and
// flip-flop counters match its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;

// One circuit of the sweep: its set, name, number of vectors and seed.
struct VozoCase {
  const char* set;
  const char* name;
  const char* vectors;
  const char* seed;
};

// How gtest shows a case: "s298 200 11".
void PrintTo(const VozoCase& c, std::ostream* os) { *os << c.name << " " << c.vectors << " " << c.seed; }

// One case per circuit, so that ctest spreads the circuits over its jobs.
class AtgVozoOracleIscas : public testing::TestWithParam<VozoCase> {};

TEST_P(AtgVozoOracleIscas, RandomVectorsOnIscasCircuits) {
  const auto circuits = kyp::test::circuits_dir();
  if (!circuits) GTEST_SKIP() << "benchmark circuits folder not found (set the CMake cache variable KYP_CIRCUITS_DIR)";
  const VozoCase& c = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, *circuits, c.set, c.name));
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env["KYP_PROBE_VECTORS"] = c.vectors;
  opt.env["KYP_PROBE_SEED"] = c.seed;
  const RunResult r = kyp::test::run(
      {atg_test::probe("atg_vozo_probe"), c.name}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  kyp::test::write_file(dir / "probe.out", r.out);
  RunOptions py;
  py.cwd = dir.path();
  const RunResult o =
      kyp::test::run({"python3", atg_test::oracle("atg_seq_oracle.py"),
                      std::string(c.name) + ".v", "probe.out", std::string(c.name) + ".out.flt"},
                     py);
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  std::cout << c.name << ": " << o.out;
}

INSTANTIATE_TEST_SUITE_P(Iscas, AtgVozoOracleIscas,
                         testing::Values(VozoCase{"iscas85", "c17", "40", "3"}, VozoCase{"iscas85", "c432", "120", "5"},
                                         VozoCase{"iscas89", "s27", "120", "7"},
                                         VozoCase{"iscas89", "s298", "200", "11"}),
                         [](const testing::TestParamInfo<VozoCase>& info) { return std::string(info.param.name); });

// The completion test of a required state on s27 after random vectors,
// one flip-flop with a known present value p: requirements relative to p,
// with and without a scan mark, before and after the fault is excited.
TEST(AtgVozoOracle, RequiredStateCompletion) {
  const auto circuits = kyp::test::circuits_dir();
  if (!circuits) GTEST_SKIP() << "benchmark circuits folder not found (set the CMake cache variable KYP_CIRCUITS_DIR)";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, *circuits, "iscas89", "s27"));
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env["KYP_PROBE_VECTORS"] = "20";
  opt.env["KYP_PROBE_JUST"] = "1";
  const RunResult r =
      kyp::test::run({atg_test::probe("atg_vozo_probe"), "s27"}, opt);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // just <case> <complete> <scan-in values> <fault reached>
  for (const char* line : {
           "just all-x 1 0 0\n",                    // nothing required
           "just good-present 1 0 0\n",             // the present state
           "just good-other 0 0 0\n",               // another state, no scan
           "just good-other-scan 1 1 0\n",          // ... loaded by scan-in
           "just effect-absent 0 0 0\n",            // an effect not held: never by scan
           "just effect-absent-scan 0 0 0\n",       //
           "just fail 7 7 0\n",                     // under FAIL nothing is touched
           "just reached-good-other-scan 1 1 1\n",  // excited fault site
           "just reached-faulty-other 0 0 1\n",     // faulty value other than both
           "just reached-faulty-other-scan 1 1 1\n",
           "just reached-both-present 1 0 1\n",
       })
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

// The single-vector conflict check on two buses of bufif1 drivers (one
// enabled from inputs, one from non-scan flip-flops: tolerant), a bus that
// no input can repair and an inout port: atg_conflict_oracle.py predicts
// every repair and refusal from the enables, checks that a check changes
// neither the vector count nor the detections, that refused vectors are
// not simulated, and replays the accepted ones with Icarus Verilog: no
// contention on the repairable bus or the port.
TEST(AtgVozoOracle, ConflictChecksOnBusesAndAPort) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, "cf",
                                            "module cf (e1, e2, d1, d2, ck, f1, f2, g1, g2, h1, h2, oe, od, io, w1, w2, "
                                            "w3, wio);\n"
                                            "  input e1, e2, d1, d2, ck, f1, f2, g1, g2, h1, h2, oe, od;\n"
                                            "  inout io;\n"
                                            "  output w1, w2, w3, wio;\n"
                                            "  tri t1, t2, t3;\n"
                                            "  wire q1, q2;\n"
                                            "  bufif1 b1 (t1, d1, e1);\n"
                                            "  bufif1 b2 (t1, d2, e2);\n"
                                            "  buf o1 (w1, t1);\n"
                                            "  kyp_dff1 ff1 (q1, f1, ck, 1'b1, 1'b1);\n"
                                            "  kyp_dff1 ff2 (q2, f2, ck, 1'b1, 1'b1);\n"
                                            "  bufif1 b3 (t2, g1, q1);\n"
                                            "  bufif1 b4 (t2, g2, q2);\n"
                                            "  buf o2 (w2, t2);\n"
                                            "  bufif1 b6 (t3, h1, 1'b1);\n"
                                            "  bufif1 b7 (t3, h2, 1'b1);\n"
                                            "  buf o3 (w3, t3);\n"
                                            "  bufif1 b5 (io, od, oe);\n"
                                            "  buf o4 (wio, io);\n"
                                            "endmodule\n"));
  for (const char* seed : {"1", "2"}) {
    SCOPED_TRACE(seed);
    RunOptions opt;
    opt.cwd = dir.path();
    opt.env["KYP_PROBE_VECTORS"] = "80";
    opt.env["KYP_PROBE_SEED"] = seed;
    opt.env["KYP_PROBE_CHECK"] = "1";
    const RunResult r =
        kyp::test::run({atg_test::probe("atg_vozo_probe"), "cf"}, opt);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    kyp::test::write_file(dir / "probe.out", r.out);
    RunOptions py;
    py.cwd = dir.path();
    const RunResult o = kyp::test::run(
        {"python3", atg_test::oracle("atg_conflict_oracle.py"), "cf.v", "probe.out", "cf.tvc"},
        py);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    std::cout << "cf seed " << seed << ": " << o.out;
  }
  // A finished test's sequence: repaired frame by frame, dropped frames,
  // Z entries, empty records, records back to the pool. A -time whose five
  // times overflows 32 bits must not end the check at once.
  for (const char* time : {"50", "500000000"}) {
    SCOPED_TRACE(time);
    RunOptions opt;
    opt.cwd = dir.path();
    opt.env["KYP_PROBE_VECTORS"] = "40";
    opt.env["KYP_PROBE_SEQ"] = "1";
    opt.env["KYP_PROBE_TIME"] = time;
    const RunResult r =
        kyp::test::run({atg_test::probe("atg_vozo_probe"), "cf"}, opt);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    kyp::test::write_file(dir / "seq.out", r.out);
    RunOptions py;
    py.cwd = dir.path();
    const RunResult o = kyp::test::run({"python3", atg_test::oracle("atg_conflict_oracle.py"),
                                        "--seq", "cf.v", "seq.out", "cf.tvc"},
                                       py);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
  }
  // Past the time bound (250 hundredths of a second below -time 50): code
  // 'T', nothing applied, the sequence released.
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env["KYP_PROBE_VECTORS"] = "12";
  opt.env["KYP_PROBE_SEQ"] = "1";
  opt.env["KYP_PROBE_TIME"] = "10";
  opt.env["KYP_PROBE_ELAPSED"] = "300";
  std::filesystem::remove(dir / "cf.tvc");
  const RunResult late =
      kyp::test::run({atg_test::probe("atg_vozo_probe"), "cf"}, opt);
  ASSERT_EQ(late.status, 0) << late.out << late.err;
  EXPECT_NE(late.out.find("fail 1 head 0 pool 12 code T\n"), std::string::npos) << late.out;
  if (std::filesystem::exists(dir / "cf.tvc")) {
    const std::string tvc = kyp::test::read_file(dir / "cf.tvc");
    EXPECT_EQ(tvc.find("\n   "), std::string::npos) << tvc;
  }
}

}  // namespace
