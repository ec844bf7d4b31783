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
//   - the limits: faults stopped at the per-fault time limit are given up,
//     and a run stopped at -max_vectors leaves complete, replayable files;
//   - a state no input sequence reaches fails the search at once (s510,
//     s953): no fault runs to a limit;
//   - s27 decided exactly: atg_seq_exact_oracle.py searches the reachable
//     (good, faulty) state pairs from all X; no DETECTED fault may be
//     undetectable there and no UNDETECTABLE fault detectable.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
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

// The fault list record of a "Fault origin:" line: element, pin number (a
// gate's output Z is pin 1, its inputs A, B, C, D pins 2..5; a flip-flop's
// Q, D, CK, SET and CLR pins 1..5) and stuck value. Pin -1 when the name
// is none of these.
fault_key origin_key(const std::string& name, int element, int value) {
  const std::string pin = name.substr(name.rfind('.') + 1);
  int n = -1;
  if (name.find(".ff.") != std::string::npos) {
    n = pin == "Q" ? 1 : pin == "D" ? 2 : pin == "CK" ? 3 : pin == "SET" ? 4 : pin == "CLR" ? 5 : -1;
  } else if (pin.size() == 1) {
    n = pin[0] == 'Z' ? 1 : pin[0] >= 'A' && pin[0] <= 'D' ? pin[0] - 'A' + 2 : -1;
  }
  return {element, n, value};
}

// A required state no input sequence can reach from the present one (s510:
// no flip-flop ever takes a known value from X; s953: most of them keep
// one value out of reach) fails the search at the requirement instead of
// after every earlier frame and choice: no fault runs to the frame limit or
// to a per-fault limit of one second, none is given up at a limit, and
// every detection replays.
TEST_F(AtgSeqEndToEnd, UnreachableStatesFailTheSearchAtOnce) {
  for (const char* m : {"s510", "s953"}) {
    SCOPED_TRACE(m);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", m));
    const RunResult run = run_in(dir, {kyp::test::bin("kyp_atg"), m, "-time", "100"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_EQ(run.out.find("Sequential frames exceeded:"), std::string::npos) << run.out;
    ASSERT_EQ(run.out.find("Cpu time limit exceeded:"), std::string::npos) << run.out;
    const std::map<fault_key, int> got = atg_test::fault_statuses(dir / (std::string(m) + ".out.flt"));
    int gave_up = 0;
    for (const auto& [k, status] : got) gave_up += status == 4;
    ASSERT_EQ(gave_up, 0);
    int detected = 0;
    ASSERT_NO_FATAL_FAILURE(
        atg_test::expect_replay_detects(dir, m, got, {"-hypertrophic", "0", "-hyperactive", "0"}, &detected));
    if (std::string(m) == "s953") {
      EXPECT_GT(detected, 0);
    }
  }
}

// The per-fault time limit (-time, hundredths of a second) ends a fault's
// search wherever it stands, in frames that never backtrack too: every
// fault the log gives up at the limit is ATG_GAVE_UP in the fault list
// (a limit proves nothing), or DETECTED by a later fault's vectors, which
// the replay confirms; the summary counts them. -max_vectors ends the run itself: the log says why, and
// the fault list and patterns it leaves are complete and replay.
TEST_F(AtgSeqEndToEnd, TimeAndVectorLimitsEndTheSearchCleanly) {
  {
    // A few of s420's faults search until the limit (at 1 s as at 10 ms);
    // every sixth fault of vlcc's list keeps the run short.
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", "s420"));
    std::istringstream list(kyp::test::read_file(dir / "s420.flt"));
    std::string header, line, kept;
    std::getline(list, header);
    int records = 0;
    for (int i = 0; std::getline(list, line); ++i)
      if (i % 6 == 0) kept += line + "\n", ++records;
    header = header.substr(0, header.rfind('\t') + 1) + std::to_string(records);
    kyp::test::write_file(dir / "part.flt", header + "\n" + kept);
    const RunResult run = run_in(dir, {kyp::test::bin("kyp_atg"), "s420", "-time", "1", "-fault_file", "part.flt"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::map<fault_key, int> got = atg_test::fault_statuses(dir / "s420.out.flt");
    ASSERT_EQ(got.size(), static_cast<std::size_t>(records));
    const std::regex origin(R"(^(\S+)\s+SA([01])\s+\(Element number\s+(\d+)\))");
    const std::string start = "\nFault origin: ";
    int timed_out = 0;
    for (std::size_t at = run.out.find(start); at != std::string::npos;) {
      const std::size_t next = run.out.find(start, at + 1);
      const std::string block = run.out.substr(at + start.size(), next == std::string::npos ? next : next - at - start.size());
      at = next;
      if (block.find("\n   Time limit exceeded - gave up.\n") == std::string::npos) continue;
      ++timed_out;
      std::smatch m;
      ASSERT_TRUE(std::regex_search(block, m, origin)) << block;
      const fault_key k = origin_key(m[1].str(), std::stoi(m[3].str()), std::stoi(m[2].str()));
      ASSERT_TRUE(got.count(k)) << block;
      EXPECT_TRUE(got.at(k) == 4 || got.at(k) == 1) << "given up at the time limit, status " << got.at(k) << ": "
                                                    << block;
    }
    EXPECT_GT(timed_out, 0) << run.out;
    EXPECT_EQ(atg_test::count(run.out, "    Cpu time limit exceeded: " + std::to_string(timed_out) +
                                           " (threshold:  0.01 secs, option -time)\n"),
              1)
        << run.out;
    int detected = 0;
    ASSERT_NO_FATAL_FAILURE(
        atg_test::expect_replay_detects(dir, "s420", got, {"-hypertrophic", "0", "-hyperactive", "0"}, &detected));
    EXPECT_GT(detected, 0);
  }
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", "s298"));
  const RunResult run = run_in(dir, {kyp::test::bin("kyp_atg"), "s298", "-max_vectors", "40"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(atg_test::count(run.out, "<15> ERROR: Vector Count Limit Exceeded.  ATG Terminated"), 1) << run.out;
  EXPECT_NE(run.out.find("NUMBER OF VECTORS             = 41\n"), std::string::npos) << run.out;
  EXPECT_NE(kyp::test::read_file(dir / "s298.diag").find("    *** Vector Count:                     41\n"),
            std::string::npos);
  const std::map<fault_key, int> got = atg_test::fault_statuses(dir / "s298.out.flt");
  int detected = 0;
  ASSERT_NO_FATAL_FAILURE(
      atg_test::expect_replay_detects(dir, "s298", got, {"-hypertrophic", "0", "-hyperactive", "0"}, &detected));
  EXPECT_GT(detected, 0);
  EXPECT_EQ(got.size(), 866u);
}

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
