// Helpers of the test generator's tests: compiling Verilog fixtures with
// the installed vlcc, running kyp_atg and the gate-model probe as
// processes, and a stand-in `scoap` script in a stand-in installation.
#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kyp_test.h"

namespace atg_test {

namespace fs = std::filesystem;

// Writes <name>.v (and the extra files) into dir and compiles it with vlcc
// (extra arguments appended); fails the test when vlcc fails.
void compile(const kyp::test::TempDir& dir, const std::string& name, const std::string& verilog,
             const std::vector<std::string>& extra_args = {});

// Copies an ISCAS circuit's Verilog into dir and compiles it; the
// behavioural flip-flop module is replaced by one DFF1 with set and clear
// tied to 1'b1 (clocked when the netlist's flip-flops take a clock).
void compile_iscas(const kyp::test::TempDir& dir, const fs::path& circuits, const std::string& set,
                   const std::string& name);

// Runs kyp_atg in dir with the arguments. `root`, when given, is the
// installation the run sees (KYP_ROOT): its bin/scoap is the child the
// generator starts; its lib is the real installation's. Default: the real
// installation. PATH never holds the installation's programs.
kyp::test::RunResult run_atg(const kyp::test::TempDir& dir, const std::vector<std::string>& args,
                             const std::string& root = "");

// Runs any command in dir with the installed programs first in PATH (so
// the real scoap is found).
kyp::test::RunResult run_in(const kyp::test::TempDir& dir, const std::vector<std::string>& argv);

// A fault of a fault list: element, pin, stuck-at value.
using fault_key = std::tuple<int, int, int>;
// The statuses of a fault list file (format 202: banner, header, then
// "element pin value status" entries).
std::map<fault_key, int> fault_statuses(const fs::path& flt);

// The path of a test-only probe program of the generator (tests/bin/name).
std::string probe(const std::string& name);
// The path of one of the generator's Python oracles (atg/tests/script).
std::string oracle(const std::string& script);

// The fixture of the tests on the shared benchmark circuits: skips the test
// with a message when the circuits folder is absent, else `circuits` is it.
class CircuitsTest : public testing::Test {
 protected:
  void SetUp() override;
  fs::path circuits;
};

// Replays a run's vector file (dir/<m>.tvc) with kyp_vozo under another
// output model (with the extra arguments): every fault of `got` that the
// run marked DETECTED must be detected in the replay too. `detected`, when
// given, receives how many faults the run marked DETECTED.
void expect_replay_detects(const kyp::test::TempDir& dir, const std::string& m, const std::map<fault_key, int>& got,
                           const std::vector<std::string>& extra_args = {}, int* detected = nullptr);

// Runs the gate-model probe in dir.
kyp::test::RunResult run_probe(const kyp::test::TempDir& dir, const std::vector<std::string>& args);

// Writes dir/fake/bin/scoap: records its arguments one per line in
// dir/scoap.args, copies dir/<tap_source> (when named and present) to
// "<model>.tap" (or "<name>.tap" after -outmodel <name>) and exits with
// `status`. Returns the installation folder
// dir/fake for run_atg.
std::string fake_scoap(const kyp::test::TempDir& dir, const std::string& tap_source, int status);

// How many times `needle` occurs in `text`.
int count(const std::string& text, const std::string& needle);

// The name of a case whose parameter is a circuit's name: that name.
std::string circuit_name(const testing::TestParamInfo<const char*>& info);

// One case of an oracle sweep over circuits: a circuit and, for a circuit
// whose oracle takes long, one of the `parts` its checks are cut into (the
// oracle's --part K/N), so that ctest runs the parts side by side.
struct CircuitPart {
  const char* circuit;
  int part;
  int parts;
};

// Every part of each {circuit, number of parts}, in order.
std::vector<CircuitPart> circuit_parts(const std::vector<std::pair<const char*, int>>& circuits);
// The case's name: "s1196_3", or "s27" for a circuit in one part.
std::string circuit_part_name(const testing::TestParamInfo<CircuitPart>& info);
// The oracle's arguments for the part: "--part K/N", none for one part.
std::vector<std::string> part_args(const CircuitPart& c);
// How gtest shows a case: "s1196 part 3 of 10".
void PrintTo(const CircuitPart& c, std::ostream* os);

}  // namespace atg_test
