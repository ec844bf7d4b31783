// The compaction of kyp_atg's vectors on c432 and c880: the
// compacted run writes fewer vectors, a subsequence of the uncompacted
// run's in their order (atg_uncompacted_probe is kyp_atg without the
// compaction) followed by the generated vectors it changed in a few inputs
// to drop others; its fault statuses are those of the uncompacted run;
// kyp_vozo replaying its .tvc detects exactly the faults it marks DETECTED,
// each at the vector its .dct names; the coverage curve, the log and the
// report count the written vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

using kyp::test::RunResult;
using kyp::test::TempDir;
using atg_test::fault_key;
using atg_test::run_in;

class AtgCompaction : public atg_test::CircuitsTest {};

// The vector lines of a pattern file (the comment lines start with "--").
std::vector<std::string> vectors_of(const std::string& tvc) {
  std::vector<std::string> out;
  std::istringstream in(tvc);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.rfind("--", 0) != 0) out.push_back(line);
  return out;
}

// The detection lines of a .dct file, without its header.
std::multiset<std::string> detections_of(const std::string& dct) {
  std::multiset<std::string> out;
  std::istringstream in(dct);
  for (std::string line; std::getline(in, line);)
    if (line.find(" v:") != std::string::npos) out.insert(line);
  return out;
}

// How many of `part`'s first vectors are a subsequence of `whole`.
size_t subsequence_length(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  size_t k = 0;
  for (size_t i = 0; i < whole.size() && k < part.size(); ++i)
    if (whole[i] == part[k]) ++k;
  return k;
}

// The fewest inputs in which `v` differs from a vector of `whole`.
size_t distance_to(const std::string& v, const std::vector<std::string>& whole) {
  size_t best = v.size();
  for (const std::string& w : whole) {
    if (w.size() != v.size()) continue;
    size_t d = 0;
    for (size_t i = 0; i < v.size(); ++i) d += v[i] != w[i] ? 1 : 0;
    best = std::min(best, d);
  }
  return best;
}

// The replay's statuses against the run's: a fault is DETECTED in both or
// in neither. Returns how many the run marks DETECTED.
int expect_replay_agrees(const std::map<fault_key, int>& statuses, const std::map<fault_key, int>& replay) {
  int detected = 0;
  for (const auto& [key, status] : statuses) {
    const auto it = replay.find(key);
    EXPECT_TRUE(it != replay.end());
    if (it == replay.end()) continue;
    EXPECT_EQ(status == 1, it->second == 1)
        << "fault " << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key) << ": run status "
        << status << ", replay status " << it->second;
    detected += status == 1 ? 1 : 0;
  }
  return detected;
}

TEST_F(AtgCompaction, KeptVectorsDetectEveryFaultTheUncompactedRunDetects) {
  for (const char* name : {"c432", "c880"}) {
    SCOPED_TRACE(name);
    const std::string m = name;
    TempDir plain, dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(plain, circuits, "iscas85", m));
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", m));
    const RunResult uncompacted = run_in(plain, {atg_test::probe("atg_uncompacted_probe"), m, "-time", "1000"});
    ASSERT_EQ(uncompacted.status, 0) << uncompacted.err;
    const RunResult run = run_in(dir, {kyp::test::bin("kyp_atg"), m, "-time", "1000"});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> all = vectors_of(kyp::test::read_file(plain / (m + ".tvc")));
    const std::vector<std::string> kept = vectors_of(kyp::test::read_file(dir / (m + ".tvc")));
    EXPECT_LT(kept.size(), all.size());
    EXPECT_GT(kept.size(), 0u);
    // The generated vectors kept, in their order; then the changed ones,
    // each a generated vector with a few of its inputs changed.
    const size_t generated = subsequence_length(kept, all);
    EXPECT_GT(generated, kept.size() / 2) << "the kept vectors are not in their generated order";
    for (size_t j = generated; j < kept.size(); ++j) {
      const size_t d = distance_to(kept[j], all);
      EXPECT_GT(d, 0u) << kept[j];
      EXPECT_LE(d * 4, kept[j].size()) << kept[j] << " is not a generated vector changed in a few inputs";
    }
    const std::string k = std::to_string(kept.size());
    EXPECT_NE(run.out.find("Compaction: " + k + " of " + std::to_string(all.size()) + " vectors kept"),
              std::string::npos);

    const std::map<fault_key, int> statuses = atg_test::fault_statuses(dir / (m + ".out.flt"));
    EXPECT_EQ(statuses, atg_test::fault_statuses(plain / (m + ".out.flt")));

    const RunResult vozo = run_in(dir, {kyp::test::bin("kyp_vozo"), m, "-vector_file", m + ".tvc", "-outmodel",
                                        "replay", "-spt", "null"});
    ASSERT_EQ(vozo.status, 0) << vozo.err;
    const std::map<fault_key, int> replay = atg_test::fault_statuses(dir / "replay.out.flt");
    const int detected = expect_replay_agrees(statuses, replay);
    EXPECT_GT(detected, 0);
    // Every detection line (fault, vector, values, output) as the replay
    // finds it: no line names a vector that was dropped.
    const std::multiset<std::string> lines = detections_of(kyp::test::read_file(dir / (m + ".dct")));
    EXPECT_EQ(lines.size(), static_cast<size_t>(detected));
    EXPECT_EQ(lines, detections_of(kyp::test::read_file(dir / "replay.dct")));

    const std::string log = kyp::test::read_file(dir / (m + ".log"));
    EXPECT_NE(log.find("NUMBER OF VECTORS             = " + k + "\n"), std::string::npos);
    const std::string stt = kyp::test::read_file(dir / (m + ".stt"));
    std::istringstream curve(stt);
    int last_vector = 0, previous = 0;
    for (std::string line; std::getline(curve, line) && line != "EOF";) {
      std::istringstream fields(line);
      double coverage = 0;
      fields >> coverage >> last_vector;
      EXPECT_GE(last_vector, previous) << line;
      previous = last_vector;
    }
    EXPECT_EQ(last_vector, static_cast<int>(kept.size()));
    const std::string diag = kyp::test::read_file(dir / (m + ".diag"));
    EXPECT_NE(diag.find("*** Vector Count:               " + std::string(8 - k.size(), ' ') + k), std::string::npos);
  }
}

// The circuit compiled into `plain` and `dir`; the uncompacted run (the
// probe) in `plain` and kyp_atg in `dir`, both with `-time 1000` and the
// arguments, each ending with status 0.
void run_both(const std::filesystem::path& circuits, const std::string& m, const std::vector<std::string>& args,
              const TempDir& plain, const TempDir& dir, RunResult& uncompacted, RunResult& run) {
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(plain, circuits, "iscas85", m));
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", m));
  std::vector<std::string> probe = {atg_test::probe("atg_uncompacted_probe"), m, "-time", "1000"};
  std::vector<std::string> atg = {kyp::test::bin("kyp_atg"), m, "-time", "1000"};
  probe.insert(probe.end(), args.begin(), args.end());
  atg.insert(atg.end(), args.begin(), args.end());
  uncompacted = run_in(plain, probe);
  ASSERT_EQ(uncompacted.status, 0) << uncompacted.err;
  run = run_in(dir, atg);
  ASSERT_EQ(run.status, 0) << run.err;
}

// With a low activity limit the uncompacted run, whose faults the fault
// simulation drops vector by vector, drops faults its vectors detect as
// hyperactive. The run whose fault loop simulates the vectors itself
// detects them, and its claims stand: the closing comparison agrees, and
// every fault it marks DETECTED, and no other, is detected by a replay of
// its pattern file without the limits.
TEST_F(AtgCompaction, FaultsTheActivityLimitWouldDropAreDetectedAndReplay) {
  const std::string m = "c432";
  TempDir plain, dir;
  RunResult uncompacted, run;
  ASSERT_NO_FATAL_FAILURE(run_both(circuits, m, {"-hyperactive", "5"}, plain, dir, uncompacted, run));

  const std::map<fault_key, int> before = atg_test::fault_statuses(plain / (m + ".out.flt"));
  const std::map<fault_key, int> statuses = atg_test::fault_statuses(dir / (m + ".out.flt"));
  ASSERT_EQ(before.size(), statuses.size());
  int dropped = 0, detected = 0;
  for (const auto& [key, status] : before) {
    const int now = statuses.at(key);
    if (status == 5) {
      ++dropped;
      EXPECT_EQ(now, 1) << "a fault the limit dropped is not detected";
    } else if (status == 1) {
      EXPECT_EQ(now, 1);
    }
    EXPECT_NE(now, 5);
    detected += now == 1 ? 1 : 0;
  }
  EXPECT_GT(dropped, 0) << "the limit drops no fault: the case shows nothing";
  const std::string d = std::to_string(detected);
  EXPECT_NE(run.out.find(" vectors detect " + d + " faults; the "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" generated ones detected " + d + "."), std::string::npos);

  const RunResult vozo = run_in(dir, {kyp::test::bin("kyp_vozo"), m, "-vector_file", m + ".tvc", "-outmodel",
                                      "replay", "-spt", "null", "-hyperactive", "0", "-hypertrophic", "0"});
  ASSERT_EQ(vozo.status, 0) << vozo.err;
  EXPECT_EQ(expect_replay_agrees(statuses, atg_test::fault_statuses(dir / "replay.out.flt")), detected);
}

// A run the vector limit ends inside the fault loop, whose faults the
// loop's own simulation dropped: every vector is applied through the fault
// simulation, so the pattern file and the statuses are those of the run
// that fault-simulated each vector as it was applied, and the replay
// detects exactly the faults marked DETECTED.
TEST_F(AtgCompaction, RunEndedByTheVectorLimitAppliesEveryVector) {
  const std::string m = "c880";
  TempDir plain, dir;
  RunResult uncompacted, run;
  ASSERT_NO_FATAL_FAILURE(run_both(circuits, m, {"-max_vectors", "60"}, plain, dir, uncompacted, run));
  EXPECT_NE(run.out.find("Vectors not compacted: the run ended early; every vector applied again:"), std::string::npos)
      << run.out;
  const std::vector<std::string> all = vectors_of(kyp::test::read_file(plain / (m + ".tvc")));
  EXPECT_EQ(all.size(), 61u);
  EXPECT_EQ(vectors_of(kyp::test::read_file(dir / (m + ".tvc"))), all);
  const std::map<fault_key, int> statuses = atg_test::fault_statuses(dir / (m + ".out.flt"));
  EXPECT_EQ(statuses, atg_test::fault_statuses(plain / (m + ".out.flt")));
  const RunResult vozo = run_in(dir, {kyp::test::bin("kyp_vozo"), m, "-vector_file", m + ".tvc", "-outmodel",
                                      "replay", "-spt", "null"});
  ASSERT_EQ(vozo.status, 0) << vozo.err;
  EXPECT_GT(expect_replay_agrees(statuses, atg_test::fault_statuses(dir / "replay.out.flt")), 0);
}

// The circuit's files of `from` copied into `to`: both runs read the same
// compiled model, so their fault lists carry the same date.
// The copies keep their files' times: the fault list records the model's
// time stamp, which would differ where a copy falls in the next second.
void copy_model(const TempDir& from, const TempDir& to) {
  for (const auto& e : std::filesystem::directory_iterator(from.path()))
    if (e.is_regular_file()) {
      const std::filesystem::path copy = to / e.path().filename();
      std::filesystem::copy_file(e.path(), copy);
      std::filesystem::last_write_time(copy, std::filesystem::last_write_time(e.path()));
    }
}

// Where the fault loop's own simulation dropped the faults, kyp_atg takes
// the kept vectors' detections from its gate model, while the probe has the
// fault simulation judge them. Both must write the same pattern file,
// coverage curve and fault list and, vector by vector, the same detection
// lines (each fault at the same vector, output net and values); only the
// order of the lines of one vector may differ. A three-bit adder shows
// faults seen at several outputs at once (each named at the output strobed
// first), the ISCAS circuits the orders of the fault list; c6288's first
// target has no test and sits on a gate that drives an output, a fault the
// good-machine-only application never simulates: it must end UNDETECTABLE,
// not possibly detected.
TEST_F(AtgCompaction, GateModelJudgesTheKeptVectorsAsTheFaultSimulationDoes) {
  const std::string adder =
      "module add3 (a0, a1, a2, b0, b1, b2, ci, s0, s1, s2, co);\n"
      "  input a0, a1, a2, b0, b1, b2, ci; output s0, s1, s2, co;\n"
      "  wire x0, x1, x2, g0, g1, g2, p0, p1, p2, c1, c2, n0, n1, n2;\n"
      "  xor u0 (x0, a0, b0); xor u1 (x1, a1, b1); xor u2 (x2, a2, b2);\n"
      "  xnor v0 (s0, x0, ci); xor v1 (s1, x1, c1); xor v2 (s2, x2, c2);\n"
      "  nand w0 (g0, a0, b0); nand w1 (g1, a1, b1); nand w2 (g2, a2, b2);\n"
      "  nand q0 (p0, x0, ci); nand q1 (p1, x1, c1); nand q2 (p2, x2, c2);\n"
      "  nand r0 (n0, g0, p0); nand r1 (c2, g1, p1); nand r2 (co, g2, p2);\n"
      "  not t0 (c1, n1); not t1 (n1, n0);\n"
      "endmodule\n";
  struct run_case {
    const char* circuit;
    std::vector<std::string> args;
  };
  for (const run_case& c : {run_case{"add3", {}}, run_case{"c432", {}}, run_case{"c880", {"-reverse_fault_list"}},
                            run_case{"c880", {"-randomize_fault_list"}}, run_case{"c6288", {}}}) {
    const std::string m = c.circuit;
    SCOPED_TRACE(m);
    TempDir model_judged, kernel_judged;
    if (m == "add3")
      ASSERT_NO_FATAL_FAILURE(atg_test::compile(model_judged, m, adder));
    else
      ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(model_judged, circuits, "iscas85", m));
    copy_model(model_judged, kernel_judged);
    std::vector<std::string> atg = {kyp::test::bin("kyp_atg"), m, "-time", "1000"};
    std::vector<std::string> probe = {atg_test::probe("atg_kernel_judged_probe"), m, "-time", "1000"};
    atg.insert(atg.end(), c.args.begin(), c.args.end());
    probe.insert(probe.end(), c.args.begin(), c.args.end());
    const RunResult run = run_in(model_judged, atg);
    ASSERT_EQ(run.status, 0) << run.err;
    const RunResult judged = run_in(kernel_judged, probe);
    ASSERT_EQ(judged.status, 0) << judged.err;
    // Each run took the path it is meant to show.
    EXPECT_NE(run.out.find("that simulation judges the kept vectors too"), std::string::npos) << run.out;
    EXPECT_NE(judged.out.find("the fault simulation judges the vectors applied again"), std::string::npos)
        << judged.out;
    // Where the gate model judges, no faulty machine is simulated: the kept
    // vectors are applied for the good machine only.
    const std::string log = kyp::test::read_file(model_judged / (m + ".log"));
    EXPECT_TRUE(std::regex_search(log, std::regex("fault evaluations *= 0 *\n"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("fault events scheduled *= 0 *\n"))) << log;

    for (const char* ext : {".tvc", ".stt"})
      EXPECT_EQ(kyp::test::read_file(model_judged / (m + ext)), kyp::test::read_file(kernel_judged / (m + ext)))
          << ext;
    // The fault list after its first line, the date of the run.
    const std::string flt = kyp::test::read_file(model_judged / (m + ".out.flt"));
    const std::string kernel_flt = kyp::test::read_file(kernel_judged / (m + ".out.flt"));
    ASSERT_NE(flt.find('\n'), std::string::npos);
    EXPECT_EQ(flt.substr(flt.find('\n')), kernel_flt.substr(kernel_flt.find('\n')));
    const std::multiset<std::string> lines = detections_of(kyp::test::read_file(model_judged / (m + ".dct")));
    EXPECT_EQ(lines, detections_of(kyp::test::read_file(kernel_judged / (m + ".dct"))));
    const std::map<fault_key, int> statuses = atg_test::fault_statuses(model_judged / (m + ".out.flt"));
    int detected = 0;
    for (const auto& [key, status] : statuses) detected += status == 1 ? 1 : 0;
    // Binary vectors on simple gates detect a fault for certain or not at
    // all: no fault ends PROBABLE.
    for (const auto& [key, status] : statuses) EXPECT_NE(status, 2) << std::get<0>(key) << "." << std::get<1>(key);
    if (m == "c6288") {
      EXPECT_EQ(statuses.at({2346, 2, 0}), 3);
    }
    EXPECT_GT(detected, 0);
    EXPECT_EQ(lines.size(), static_cast<size_t>(detected));
  }
}

}  // namespace
