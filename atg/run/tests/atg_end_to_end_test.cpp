// kyp_atg with its combinational generator on the shared ISCAS-85 circuits
// and on small fixtures (exclusive-nor gates, kyp_tsb buses, a loop of NAND
// gates with -comb_loops) compiled by vlcc: every run ends with status 0 and writes its vectors,
// fault list and report; a second run gives the same vectors and statuses;
// atg_run_oracle.py replays the vectors on the Verilog netlist (every
// DETECTED fault detected, every UNDETECTABLE fault proven by a Yosys
// miter, the proof failing for detected faults, the printed counts equal
// to the list's); kyp_vozo replays the .tvc on vlcc's fault list under
// another output model and detects every fault kyp_atg marks DETECTED.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "atg/tests/atg_test_util.h"
#include "lib/xpt/xpt_fltio.h"

namespace {

using kyp::test::RunOptions;
using kyp::test::RunResult;
using kyp::test::TempDir;
namespace fs = std::filesystem;

using atg_test::fault_key;
using atg_test::run_in;

class AtgEndToEnd : public atg_test::CircuitsTest {};

// Replays the run's vector file with kyp_vozo under another output model:
// every fault of `got` marked DETECTED must be detected there, and some are.
void expect_replay_detects(const TempDir& dir, const std::string& m, const std::map<fault_key, int>& got) {
  int detected = 0;
  ASSERT_NO_FATAL_FAILURE(atg_test::expect_replay_detects(dir, m, got, {}, &detected));
  EXPECT_GT(detected, 0);
}

// Runs kyp_atg on the model m in dir twice, with a per-fault time of 1000
// and the extra arguments: both runs end with status 0, the first writes
// its vectors, fault list and report, and the second gives the same
// vectors and statuses. `first` is the first run (its output also in
// dir/atg.out), `got` its fault statuses.
void run_twice(const TempDir& dir, const std::string& m, const std::vector<std::string>& extra, RunResult& first,
               std::map<fault_key, int>& got) {
  std::vector<std::string> argv = {kyp::test::bin("kyp_atg"), m, "-time", "1000"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  first = run_in(dir, argv);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  for (const char* ext : {".tvc", ".out.flt", ".diag"}) ASSERT_TRUE(fs::exists(dir / (m + ext))) << ext;
  const std::string tvc = kyp::test::read_file(dir / (m + ".tvc"));
  got = atg_test::fault_statuses(dir / (m + ".out.flt"));
  kyp::test::write_file(dir / "atg.out", first.out);
  const RunResult second = run_in(dir, argv);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(kyp::test::read_file(dir / (m + ".tvc")), tvc);
  EXPECT_EQ(atg_test::fault_statuses(dir / (m + ".out.flt")), got);
}

// One case per circuit, so that ctest spreads the circuits over its jobs.
class AtgEndToEndCircuit : public AtgEndToEnd, public testing::WithParamInterface<const char*> {};

class AtgEndToEndIscas85 : public AtgEndToEndCircuit {};

TEST_P(AtgEndToEndIscas85, Iscas85CircuitsAgainstReplayAndProofs) {
  const std::string m = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", m));
  // A large per-fault time: the 'T' verdict depends on CPU time.
  RunResult first;
  std::map<fault_key, int> got;
  ASSERT_NO_FATAL_FAILURE(run_twice(dir, m, {}, first, got));

  const RunResult oracle =
      run_in(dir, {"python3", atg_test::oracle("atg_run_oracle.py"), m + ".v",
                   m + ".tvc", m + ".out.flt", "atg.out", "--negative", m == "c17" ? "5" : "20"});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  std::cout << m << " oracle: " << oracle.out.substr(0, oracle.out.find('\n')) << "\n";

  // The diagnosis report repeats the summary of standard output.
  const std::string diag = kyp::test::read_file(dir / (m + ".diag"));
  EXPECT_NE(diag.find("Summary"), std::string::npos);

  ASSERT_NO_FATAL_FAILURE(expect_replay_detects(dir, m, got));
}

INSTANTIATE_TEST_SUITE_P(Iscas85, AtgEndToEndIscas85, testing::Values("c17", "c432", "c499", "c880", "c1355"),
                         atg_test::circuit_name);

// The default run of one part of a large circuit, run twice, against the
// simulation checks and ABC's equivalence check as the proof of each
// UNDETECTABLE fault (one SAT call on the whole miter of an arithmetic
// circuit does not end in useful time; ABC's SAT sweeping merges the two
// copies' equal nodes first); at least `settled` of every 10,000 faults
// detected or proven redundant; part 0 also replays in kyp_vozo with
// `replay_args`.
void check_part_with_abc(const fs::path& circuits, const atg_test::CircuitPart& part, int settled,
                         const std::vector<std::string>& replay_args) {
  const std::string m = part.circuit;
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", m));
  RunResult first;
  std::map<fault_key, int> got;
  ASSERT_NO_FATAL_FAILURE(run_twice(dir, m, {}, first, got));
  std::vector<std::string> argv = {"python3", atg_test::oracle("atg_run_oracle.py"), m + ".v", m + ".tvc",
                                   m + ".out.flt", "atg.out", "--negative", "20", "--abc"};
  for (const std::string& a : atg_test::part_args(part)) argv.push_back(a);
  const RunResult oracle = run_in(dir, argv);
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  std::cout << m << " oracle: " << oracle.out.substr(0, oracle.out.find('\n')) << "\n";
  int n = 0;
  for (const auto& [key, status] : got) n += status == 1 || status == 3 ? 1 : 0;
  EXPECT_GE(n * 10000, static_cast<int>(got.size()) * settled) << n << " of " << got.size();
  if (part.part == 0) {
    int detected = 0;
    ASSERT_NO_FATAL_FAILURE(atg_test::expect_replay_detects(dir, m, got, replay_args, &detected));
    EXPECT_GT(detected, 0);
  }
}

// c6288, the 16-bit array multiplier, in six parts. The replay runs with
// the activity limits off, as kyp_atg simulates its kept vectors: the
// multiplier's faults are active enough to be dropped there.
class AtgEndToEndC6288 : public AtgEndToEnd, public testing::WithParamInterface<atg_test::CircuitPart> {};

TEST_P(AtgEndToEndC6288, MultiplierAgainstReplayAndProofs) {
  check_part_with_abc(circuits, GetParam(), 9985, {"-hypertrophic", "0", "-hyperactive", "0"});
}

INSTANTIATE_TEST_SUITE_P(Iscas85, AtgEndToEndC6288, testing::ValuesIn(atg_test::circuit_parts({{"c6288", 6}})),
                         atg_test::circuit_part_name);

// c7552, the adder and comparator circuit whose hardest faults the search
// gives up on: the random vectors simulated 64 to a word before the search
// detect most of them, and a search whose justifications keep failing ends
// at its bound instead of spending the backtrack limit again for every
// frontier choice. In eight parts; every fault but a few is settled
// (before, 26 faults were left aborted, 99.865%).
class AtgEndToEndC7552 : public AtgEndToEnd, public testing::WithParamInterface<atg_test::CircuitPart> {};

TEST_P(AtgEndToEndC7552, AdderComparatorAgainstReplayAndProofs) { check_part_with_abc(circuits, GetParam(), 9990, {}); }

INSTANTIATE_TEST_SUITE_P(Iscas85, AtgEndToEndC7552, testing::ValuesIn(atg_test::circuit_parts({{"c7552", 8}})),
                         atg_test::circuit_part_name);

// c432 from the lowest element up: the equivalence classes of NAND2_113.Z
// and NAND2_134.Z stuck-at-1 (each with its NAND2 inputs stuck-at-0 and
// NAND4_143.C or .D stuck-at-1) are targeted through the NAND2 outputs
// (from the top down, through NAND4_143), and the search for NAND2_113.Z
// reaches the justification's backtrack limit. Without the line
// justification's assignment at that limit both classes, all testable,
// ended aborted at the forward limit: eight faults. Every fault must be
// DETECTED or UNDETECTABLE, and the oracle confirms both.
TEST_F(AtgEndToEnd, C432FromTheLowestElementLeavesNoFaultAborted) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", "c432"));
  const RunResult r = run_in(dir, {kyp::test::bin("kyp_atg"), "c432", "-time", "1000", "-reverse_fault_list"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  kyp::test::write_file(dir / "atg.out", r.out);
  const std::map<fault_key, int> got = atg_test::fault_statuses(dir / "c432.out.flt");
  ASSERT_FALSE(got.empty());
  std::map<int, int> by_status;
  for (const auto& [key, status] : got) ++by_status[status];
  EXPECT_EQ(by_status[DETECTED] + by_status[UNDETECTABLE], static_cast<int>(got.size()))
      << "aborted " << by_status[ATG_GAVE_UP] << ", other "
      << static_cast<int>(got.size()) - by_status[DETECTED] - by_status[UNDETECTABLE] - by_status[ATG_GAVE_UP];

  const RunResult oracle = run_in(dir, {"python3", atg_test::oracle("atg_run_oracle.py"), "c432.v", "c432.tvc",
                                        "c432.out.flt", "atg.out", "--negative", "3"});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
}

struct Fixture {
  const char* name;
  const char* verilog;
  std::vector<std::string> atg_args;     // beside the model and -time
  std::vector<std::string> oracle_args;  // beside the four files
};

// Exclusive-nor chains with a redundant fault, two kyp_tsb drivers on a
// bus, and a loop of NAND gates run with -comb_loops: kyp_atg twice (same
// vectors and statuses), Icarus on the good and each injected copy
// (atg_fixture_oracle.py), Yosys proofs for the loop-free fixture without
// buses, and the kyp_vozo replay.
TEST_F(AtgEndToEnd, FixturesAgainstIcarusAndReplay) {
  const std::vector<Fixture> fixtures = {
      {"xn",
       "module xn (a, b, c, d, e, y, z, w);\n  input a, b, c, d, e; output y, z, w;\n  wire t1, t2, t3, s, o;\n"
       "  xnor k1 (t1, a, b);\n  xnor k2 (t2, t1, c);\n  and k4 (s, c, e);\n  xnor k3 (t3, t2, s);\n"
       "  xnor k5 (y, t3, d);\n  or k6 (z, s, t1);\n  or k7 (o, a, b);\n  and k8 (w, a, o);\nendmodule\n",
       {},
       {"--prove", "--negative", "5"}},
      {"bus",
       "module bus (a, b, ea, c, d, y, z);\n  input a, b, ea, c, d; output y, z;\n  tri t; wire x, eb;\n"
       "  not n1 (eb, ea);\n  kyp_tsb t1 (t, ea, a);\n  kyp_tsb t2 (t, eb, b);\n  xnor k1 (x, t, c);\n"
       "  and k2 (y, x, d);\n  xnor k3 (z, a, d);\nendmodule\n",
       {},
       {"--bus-nets", "t,ea,eb"}},
      {"fl",
       "module fl (a, b, c, y, z);\n  input a, b, c; output y, z;\n  wire p1, p2, e, t;\n  not n1 (e, a);\n"
       "  nand l1 (p1, a, p2);\n  nand l2 (p2, p1, e);\n  xnor x1 (t, p1, b);\n  and o1 (y, t, c);\n"
       "  nand o2 (z, p2, b);\nendmodule\n",
       {"-comb_loops"},
       {}},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const std::string m = f.name;
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, m, f.verilog));
    RunResult first;
    std::map<fault_key, int> got;
    ASSERT_NO_FATAL_FAILURE(run_twice(dir, m, f.atg_args, first, got));
    // The loop is found and cut: neither warning switches the processing off.
    EXPECT_EQ(first.out.find("<30"), std::string::npos) << first.out.substr(0, 3000);

    std::vector<std::string> oracle = {"python3", atg_test::oracle("atg_fixture_oracle.py"),
                                       m + ".v", m + ".tvc", m + ".out.flt", "atg.out"};
    oracle.insert(oracle.end(), f.oracle_args.begin(), f.oracle_args.end());
    const RunResult checked = run_in(dir, oracle);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    std::cout << m << " oracle: " << checked.out.substr(0, checked.out.find('\n')) << "\n";

    ASSERT_NO_FATAL_FAILURE(expect_replay_detects(dir, m, got));
  }
}

}  // namespace

namespace {

// The line justification by consistency drive through the probe: each
// element output required at 0 and at 1; the oracle simulates every cube,
// proves every "no justification" with Yosys and checks the marks.
TEST_F(AtgEndToEnd, ConsistencyDriveJustifiesEveryLine) {
  for (const char* name : {"c17", "c432", "c499", "c880"}) {
    SCOPED_TRACE(name);
    const std::string m = name;
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas85", m));
    const RunResult probe = run_in(dir, {atg_test::probe("atg_dalg_probe"), m, "--consis"});
    ASSERT_EQ(probe.status, 0) << probe.err;
    kyp::test::write_file(dir / "consis.out", probe.out);
    const RunResult oracle = run_in(
        dir, {"python3", atg_test::oracle("atg_run_oracle.py"), "--consis", m + ".v",
              "consis.out"});
    EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
    EXPECT_NE(oracle.out.find(" TEST "), std::string::npos) << oracle.out;
    std::cout << m << " consistency drive: " << oracle.out.substr(0, oracle.out.find('\n')) << "\n";
  }
}

}  // namespace

namespace {

// The flip-flop order of ISCAS-89 circuits against the netlist's graph.
TEST_F(AtgEndToEnd, FlipFlopOrderBySequentialDistance) {
  for (const char* name : {"s27", "s298", "s1196", "s1423", "s38417"}) {
    SCOPED_TRACE(name);
    const std::string m = name;
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", m));
    const RunResult probe = run_in(dir, {atg_test::probe("atg_dalg_probe"), m, "--ff-order"});
    ASSERT_EQ(probe.status, 0) << probe.err;
    kyp::test::write_file(dir / "ff.out", probe.out);
    const RunResult oracle =
        run_in(dir, {"python3", atg_test::oracle("atg_ff_order_oracle.py"),
                     (circuits / "iscas89" / (m + ".bench")).string(), "ff.out"});
    EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err << probe.out.substr(0, 2000);
    std::cout << m << ": " << oracle.out.substr(0, oracle.out.find('\n')) << "\n";
  }
}

}  // namespace

namespace {

// The drivability measure of every stuck-at fault of ISCAS-89 circuits
// against atg_drivab_oracle.py (the model's structure against the .bench,
// then the measure computed from its rules).
class AtgDrivabilityEndToEnd : public AtgEndToEndCircuit {};

TEST_P(AtgDrivabilityEndToEnd, DrivabilityTargetsOfEveryFault) {
  const std::string m = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile_iscas(dir, circuits, "iscas89", m));
  const RunResult tap = run_in(dir, {kyp::test::bin("scoap"), m});
  ASSERT_EQ(tap.status, 0) << tap.out << tap.err;
  const RunResult probe = run_in(
      dir, {atg_test::probe("atg_dalg_probe"), m, "--tap", "--drive"});
  ASSERT_EQ(probe.status, 0) << probe.err;
  EXPECT_NE(probe.out.find(":23:"), std::string::npos);
  kyp::test::write_file(dir / "drive.out", probe.out);
  const RunResult oracle =
      run_in(dir, {"python3", atg_test::oracle("atg_drivab_oracle.py"),
                   (circuits / "iscas89" / (m + ".bench")).string(), "drive.out"});
  EXPECT_EQ(oracle.status, 0) << oracle.out << oracle.err;
  std::cout << m << ": " << oracle.out.substr(0, oracle.out.find('\n')) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Iscas89, AtgDrivabilityEndToEnd, testing::Values("s27", "s298", "s1423"),
                         atg_test::circuit_name);

}  // namespace
