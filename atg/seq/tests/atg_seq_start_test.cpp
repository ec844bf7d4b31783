// The start of a run on a circuit without state elements: the random
// combinational phase writes the generator's bits into the inputs, one
// vector after another (a repeated vector is not applied), within its
// budgets; a ring of three joined input pairs ends the run with message 18.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "atg/atg_random_phase.h"
#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunResult;
using kyp::test::TempDir;

std::vector<std::string> tvc_rows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("   ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos) {
      std::istringstream w(line);
      std::string v;
      w >> v;
      rows.push_back(v);
    }
  return rows;
}

// The input columns of the vector lines a run printed ("   n  time inputs
// outputs").
std::vector<std::string> printed_rows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string number, time, inputs;
    if (!(w >> number >> time >> inputs)) continue;
    if (number.find_first_not_of("0123456789") == std::string::npos &&
        time.find_first_not_of("0123456789") == std::string::npos)
      rows.push_back(inputs);
  }
  return rows;
}

TEST(AtgSeqStart, RandomCombinationalVectorsTakeTheGeneratorBits) {
  const auto circuits = kyp::test::circuits_dir();
  if (!circuits) GTEST_SKIP() << "benchmark circuits folder not found (set the CMake cache variable KYP_CIRCUITS_DIR)";
  for (const char* name : {"c17", "c432"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, *circuits, "iscas85", name));
    // Without the compaction, so that the fault simulation prints every
    // vector the phase applies.
    const RunResult r = atg_test::run_in(dir, {atg_test::probe("atg_uncompacted_probe"), name});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const size_t begin = r.out.find("\nGenerating random combinational vectors...\n\n");
    const size_t end = r.out.find("\n...finished with random combinational vectors.\n\n");
    ASSERT_NE(begin, std::string::npos) << r.out;
    ASSERT_NE(end, std::string::npos) << r.out;
    EXPECT_LT(begin, end);
    // The phase's vectors as the run printed them.
    const std::vector<std::string> rows = printed_rows(r.out.substr(begin, end - begin));
    ASSERT_FALSE(rows.empty());
    const size_t width = rows.front().size();
    // The phase's vectors: generator bits, one per input, a vector equal to
    // the one before skipped. At most budget2 + 1 of them.
    int budget1 = 0, budget2 = 0;
    D_random_budgets(std::string(name) == "c17" ? 6 : 160, budget1, budget2);
    create_random_generator();
    std::vector<std::string> expected;
    for (int k = 0; k < budget2 + 1; ++k) {
      std::string v;
      for (size_t i = 0; i < width; ++i) v += static_cast<char>('0' + random_generator_bit());
      if (!expected.empty() && expected.back() == v) continue;
      expected.push_back(v);
    }
    size_t n = 0;
    while (n < rows.size() && n < expected.size() && rows[n] == expected[n]) ++n;
    EXPECT_GE(n, 3u) << rows.front();
    EXPECT_LE(n, static_cast<size_t>(budget2) + 1);
    // Only 0 and 1 reach the inputs.
    for (const std::string& row : tvc_rows(kyp::test::read_file(dir / (std::string(name) + ".tvc"))))
      EXPECT_EQ(row.find_first_not_of("01"), std::string::npos) << row;
  }
}

// Supply nets get no input position bits: the random vectors of a circuit
// with supply nets are the generator's bits on the input ports alone (as
// generated, before the compaction), and every applied vector, with or
// without the random phase, holds only 0 and 1 (no position is left at X
// or Z).
TEST(AtgSeqStart, SupplyNetsTakeNoRandomBits) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, "sup",
                                            "module sup (a, b, c, d, y, z, w);\n"
                                            "  input a, b, c, d; output y, z, w;\n"
                                            "  supply1 vdd; supply0 gnd;\n"
                                            "  and g1 (y, a, b, vdd);\n"
                                            "  or g2 (z, c, d, gnd);\n"
                                            "  xor g3 (w, a, d);\n"
                                            "endmodule\n"));
  // The vectors as generated: the compaction would keep only some of them.
  const RunResult r = atg_test::run_in(dir, {atg_test::probe("atg_uncompacted_probe"), "sup"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> rows = tvc_rows(kyp::test::read_file(dir / "sup.tvc"));
  ASSERT_GE(rows.size(), 2u);
  // Four bits per vector; a vector equal to the one before is not applied.
  create_random_generator();
  std::vector<std::string> expected;
  while (expected.size() < 3) {
    std::string v;
    for (int i = 0; i < 4; ++i) v += static_cast<char>('0' + random_generator_bit());
    if (expected.empty() || expected.back() != v) expected.push_back(v);
  }
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3), expected);
  for (const std::string& row : rows) EXPECT_EQ(row.find_first_not_of("01"), std::string::npos) << row;
  const RunResult plain = atg_test::run_atg(dir, {"sup", "-inhibit_random"});
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  const std::vector<std::string> targeted = tvc_rows(kyp::test::read_file(dir / "sup.tvc"));
  ASSERT_FALSE(targeted.empty());
  for (const std::string& row : targeted) {
    EXPECT_EQ(row.size(), 4u);
    EXPECT_EQ(row.find_first_not_of("01"), std::string::npos) << row;
  }
}

// The vector limit: message 15 right after vector limit + 1, and the run
// ends as a complete one (status 0, every file written).
TEST(AtgSeqStart, VectorLimitEndsTheRunAfterOneMore) {
  const auto circuits = kyp::test::circuits_dir();
  if (!circuits) GTEST_SKIP() << "benchmark circuits folder not found (set the CMake cache variable KYP_CIRCUITS_DIR)";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, *circuits, "iscas85", "c432"));
  for (const int limit : {1, 4}) {
    const RunResult r = atg_test::run_atg(dir, {"c432", "-max_vectors", std::to_string(limit)});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(atg_test::count(r.out, "<15> ERROR: Vector Count Limit Exceeded.  ATG Terminated \n"), 1) << r.out;
    EXPECT_EQ(tvc_rows(kyp::test::read_file(dir / "c432.tvc")).size(), static_cast<size_t>(limit) + 1);
    EXPECT_NE(r.out.find("NUMBER OF VECTORS             = " + std::to_string(limit + 1) + "\n"), std::string::npos)
        << r.out;
  }
}

TEST(AtgSeqStart, RingOfJoinedSignalsEndsTheRun) {
  const auto circuits = kyp::test::circuits_dir();
  if (!circuits) GTEST_SKIP() << "benchmark circuits folder not found (set the CMake cache variable KYP_CIRCUITS_DIR)";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, *circuits, "iscas85", "c17"));
  kyp::test::write_file(dir / "cmds", "join_signals N1 N2\njoin_signals N2 N3\njoin_signals N3 N1\n");
  const RunResult r = atg_test::run_atg(dir, {"c17", "-init_file", "cmds"});
  EXPECT_EQ(r.status, 18) << r.out << r.err;
  EXPECT_NE(r.out.find("<18> ABORT: Recursive join_signals at vector 0.\n"
                       "Do not create a loop on cascaded join_signals cmds."),
            std::string::npos)
      << r.out;
  // A chain of two pairs is no ring: the run ends normally.
  kyp::test::write_file(dir / "cmds", "join_signals N1 N2\njoin_signals N2 N3\n");
  const RunResult chain = atg_test::run_atg(dir, {"c17", "-init_file", "cmds"});
  EXPECT_EQ(chain.status, 0) << chain.out << chain.err;
  // The joined inputs carry the same value in every vector.
  for (const std::string& row : tvc_rows(kyp::test::read_file(dir / "c17.tvc"))) {
    ASSERT_EQ(row.size(), 5u);
    EXPECT_TRUE(row[0] == row[1] && row[1] == row[2]) << row;
  }
}

}  // namespace
