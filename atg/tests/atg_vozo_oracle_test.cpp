// Vector application against an independent serial fault simulator: the
// vozo probe applies seeded random vectors (every fifth one repeated)
// through the generator's vector application on ISCAS circuits, and
// atg_seq_oracle.py checks that exactly the repeated vectors are skipped,
// that every fault marked DETECTED is detected by its own three-valued
// simulation (flip-flops included), and that the input, output and
// flip-flop counters match its own.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;

TEST(AtgVozoOracle, RandomVectorsOnIscasCircuits) {
  const auto circuits = kyp::test::circuits_dir();
  if (!circuits) GTEST_SKIP() << "benchmark circuits folder not found (set the CMake cache variable KYP_CIRCUITS_DIR)";
  struct Case {
    const char* set;
    const char* name;
    const char* vectors;
    const char* seed;
  } cases[] = {{"iscas85", "c17", "40", "3"},
               {"iscas85", "c432", "120", "5"},
               {"iscas89", "s27", "120", "7"},
               {"iscas89", "s298", "200", "11"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, *circuits, c.set, c.name));
    RunOptions opt;
    opt.cwd = dir.path();
    opt.env["KYP_PROBE_VECTORS"] = c.vectors;
    opt.env["KYP_PROBE_SEED"] = c.seed;
    const RunResult r = kyp::test::run(
        {(kyp::test::kyp_root().parent_path() / "tests" / "bin" / "atg_vozo_probe").string(), c.name}, opt);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    kyp::test::write_file(dir / "probe.out", r.out);
    RunOptions py;
    py.cwd = dir.path();
    const RunResult o =
        kyp::test::run({"python3", (kyp::test::source_dir() / "atg/tests/atg_seq_oracle.py").string(),
                        std::string(c.name) + ".v", "probe.out", std::string(c.name) + ".out.flt"},
                       py);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    std::cout << c.name << ": " << o.out;
  }
}

}  // namespace
