// The sequential search end to end on the shared ISCAS circuits:
//   - combinational circuits through the sequential search (-wesk_internal):
//     atg_run_oracle.py replays the vectors on the Verilog netlist (every
//     DETECTED fault detected) and proves every UNDETECTABLE fault redundant
//     with a Yosys miter, the proof failing for a sample of detected ones;
//   - sequential circuits without scan (flip-flops from X, no reset): the
//     run's vectors, replayed by kyp_vozo under another output model, detect
//     every fault the run marked DETECTED; s27 and s298 also with
//     -excess_vectors; on s27, s298, s344 and s386 the Python simulator
//     atg_seq_oracle.py replays them too;
//     every UNDETECTABLE fault is redundant on the circuit with its
//     flip-flops cut (atg_fullscan_oracle.py), the one proof a verdict
//     without scan may rest on;
//   - s27 decided exactly: atg_seq_exact_oracle.py searches the reachable
//     (good, faulty) state pairs from all X; no DETECTED fault may be
//     undetectable there and no UNDETECTABLE fault detectable.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;
namespace fs = std::filesystem;
using atg_test::fault_key;
using atg_test::run_in;

class AtgSeqEndToEnd : public atg_test::CircuitsTest {};

// One case per circuit, so that ctest spreads the circuits over its jobs.
class AtgSeqEndToEndCircuit : public AtgSeqEndToEnd, public testing::WithParamInterface<const char*> {};

class AtgSeqEndToEndIscas85 : public AtgSeqEndToEndCircuit {};

TEST_P(AtgSeqEndToEndIscas85, CombinationalCircuitsThroughTheSequentialSearch) {
  const std::string m = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", m));
  const RunResult run = run_in(dir, {kyp::test::bin("kyp_atg"), m, "-wesk_internal", "-time", "5"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  kyp::test::write_file(dir / "atg.out", run.out);
  const RunResult oracle =
      run_in(dir, {"python3", atg_test::oracle("atg_run_oracle.py"), m + ".v",
                   m + ".tvc", m + ".out.flt", "atg.out", "--negative", m == "c17" ? "5" : "10"});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  std::cout << m << " sequential search: " << oracle.out.substr(0, oracle.out.find('\n')) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Iscas85, AtgSeqEndToEndIscas85, testing::Values("c17", "c432", "c499", "c880", "c1355"),
                         atg_test::circuit_name);

// Runs kyp_atg without scan and replays its vectors with kyp_vozo.
// Returns the number of DETECTED faults through `detected`.
// `oracle_part` cuts the Python replay's faults (--part K/N).
void replay_check(const fs::path& circuits, const std::string& m, const std::vector<std::string>& extra,
                  int& detected, bool python, const std::vector<std::string>& oracle_part = {}) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", m));
  std::vector<std::string> argv = {kyp::test::bin("kyp_atg"), m, "-time", "20"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  const RunResult run = run_in(dir, argv);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  kyp::test::write_file(dir / "atg.out", run.out);
  if (python) {
    std::vector<std::string> oracle = {"python3", atg_test::oracle("atg_seq_oracle.py"),
                                       "--replay", m + ".v", m + ".tvc", m + ".out.flt", "atg.out"};
    oracle.insert(oracle.end(), oracle_part.begin(), oracle_part.end());
    const RunResult py = run_in(dir, oracle);
    EXPECT_EQ(py.status, 0) << py.out << py.err;
    std::cout << m << " Python replay: " << py.out;
  }
  // An UNDETECTABLE verdict without scan rests on the circuit with every
  // flip-flop cut: each one must be redundant there (or a set/clear pin
  // tied to its stuck value), and a few DETECTED faults testable there.
  std::vector<std::string> proof = {"python3", (kyp::test::source_dir() / "atg/tests/atg_fullscan_oracle.py").string(),
                                    m + ".v", m + ".out.flt", "atg.out", "--sample", "3"};
  proof.insert(proof.end(), oracle_part.begin(), oracle_part.end());
  const RunResult proved = run_in(dir, proof);
  EXPECT_EQ(proved.status, 0) << proved.out << proved.err;
  std::cout << m << " cut-circuit proofs: " << proved.out;
  const std::map<fault_key, int> got = atg_test::fault_statuses(dir / (m + ".out.flt"));
  ASSERT_NO_FATAL_FAILURE(
      atg_test::expect_replay_detects(dir, m, got, {"-hypertrophic", "0", "-hyperactive", "0"}, &detected));
  std::cout << m << (extra.empty() ? "" : " " + extra[0]) << ": " << detected << " of " << got.size()
            << " faults detected, all replayed\n";
}

// s510 has no synchronising sequence from all X: nothing is detected
// there, which the replay then confirms trivially. The Python replay of
// the larger circuits is cut into parts, each with a run of its own.
class AtgSeqEndToEndIscas89 : public AtgSeqEndToEnd, public testing::WithParamInterface<atg_test::CircuitPart> {};

TEST_P(AtgSeqEndToEndIscas89, SequentialRunsReplayEveryDetection) {
  int detected = 0;
  const std::string m = GetParam().circuit;
  const bool python = m == "s27" || m == "s298" || m == "s344" || m == "s386";
  ASSERT_NO_FATAL_FAILURE(replay_check(circuits, m, {}, detected, python, atg_test::part_args(GetParam())));
  if (m != "s510") {
    EXPECT_GT(detected, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas89, AtgSeqEndToEndIscas89,
                         testing::ValuesIn(atg_test::circuit_parts(
                             {{"s27", 1}, {"s298", 1}, {"s344", 2}, {"s386", 8}, {"s510", 1}, {"s820", 1}, {"s1238", 4}})),
                         atg_test::circuit_part_name);

class AtgSeqEndToEndExcess : public AtgSeqEndToEndCircuit {};

TEST_P(AtgSeqEndToEndExcess, SequentialRunsWithExcessVectorsReplayEveryDetection) {
  int detected = 0;
  ASSERT_NO_FATAL_FAILURE(replay_check(circuits, GetParam(), {"-excess_vectors"}, detected, false));
  EXPECT_GT(detected, 0);
}

INSTANTIATE_TEST_SUITE_P(Iscas89, AtgSeqEndToEndExcess, testing::Values("s27", "s298"),
                         atg_test::circuit_name);

// The faults the exact search detects and the run did not are printed (the
// search is heuristic: a number, not a failure).
TEST_F(AtgSeqEndToEnd, S27AgainstTheExactStatePairSearch) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", "s27"));
  const RunResult run = run_in(dir, {kyp::test::bin("kyp_atg"), "s27", "-time", "20"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  kyp::test::write_file(dir / "atg.out", run.out);
  const RunResult oracle =
      run_in(dir, {"python3", atg_test::oracle("atg_seq_exact_oracle.py"), "s27.v",
                   "s27.out.flt", "atg.out"});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  EXPECT_NE(oracle.out.find("exact detectable"), std::string::npos) << oracle.out << oracle.err;
  std::cout << "s27 " << oracle.out;
}

}  // namespace
