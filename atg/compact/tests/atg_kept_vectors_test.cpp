// What a combinational run's written vectors say against its fault list:
// the compaction is decided on the circuit's inputs (a constant output or
// a gate input tied high or low leaves it on, an input port tied to a
// supply turns it off; kyp_vozo replaying the .tvc confirms every
// DETECTED claim), and every fault the written vectors detect is DETECTED
// in the run's .out.flt, including faults the run had given up that a
// vector the compaction changed detects (atg_run_oracle.py replays the
// .tvc on the netlist; with --complete no fault of another status may be
// detected), on a small fixture and on the EPFL sine (designs/sin).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "atg/tests/atg_test_util.h"

namespace {

namespace fs = std::filesystem;
using atg_test::fault_key;
using atg_test::run_in;
using kyp::test::RunResult;
using kyp::test::TempDir;

const char kNotCompacted[] = "Vectors not compacted: frozen or supply-tied inputs.";

// The oracle's verdict on a run in dir (circuit m.v, stdout in atg.out).
void expect_oracle_agrees(const TempDir& dir, const std::string& m, const std::string& v,
                          const std::vector<std::string>& extra = {}) {
  std::vector<std::string> argv = {"python3", atg_test::oracle("atg_run_oracle.py"), v, m + ".tvc", m + ".out.flt",
                                   "atg.out", "--complete"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  const RunResult o = run_in(dir, argv);
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("checked "), std::string::npos) << o.out << o.err;
}

struct CompactionCase {
  const char* name;
  const char* verilog;
  bool compacted;
};

// A constant output as synthesis writes it, gate inputs tied to 1'b1 and
// 1'b0: no input is tied, the vectors are compacted and every claim
// stands. An input port that is a supply net is tied: no compaction.
TEST(AtgKeptVectors, CompactionIsDecidedOnTheInputs) {
  const CompactionCase cases[] = {
      {"cst",
       "module cst (a, b, c, d, e, y, z, w, po, pz);\n"
       "  input a, b, c, d, e; output y, z, w, po, pz;\n"
       "  wire n1, n2, n3;\n"
       "  and g1 (n1, a, b);\n  or g2 (n2, c, d);\n  xor g3 (y, n1, n2);\n"
       "  nand g4 (z, n1, c, 1'b1);\n  nor g5 (n3, e, 1'b0);\n  xor g6 (w, n3, n2);\n"
       "  assign po = 1'b1;\n  assign pz = 1'b0;\n"
       "endmodule\n",
       true},
      {"tie",
       "module tie (a, b, c, vdd, y, z);\n"
       "  input a, b, c, vdd; output y, z;\n  supply1 vdd;\n  wire n1;\n"
       "  and g1 (n1, a, b);\n  xor g3 (y, n1, c);\n  nand g4 (z, n1, vdd);\n"
       "endmodule\n",
       false},
  };
  for (const CompactionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(atg_test::compile(dir, c.name, c.verilog));
    const RunResult r = atg_test::run_atg(dir, {c.name});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    kyp::test::write_file(dir / "atg.out", r.out);
    EXPECT_EQ(r.out.find(kNotCompacted) == std::string::npos, c.compacted) << r.out;
    if (c.compacted) {
      // Fewer vectors written than generated.
      std::smatch m;
      ASSERT_TRUE(std::regex_search(r.out, m, std::regex("Compaction: (\\d+) of (\\d+) vectors kept"))) << r.out;
      EXPECT_LT(std::stoi(m[1]), std::stoi(m[2]));
    }
    const std::map<fault_key, int> statuses = atg_test::fault_statuses(dir / (std::string(c.name) + ".out.flt"));
    int detected = 0;
    ASSERT_NO_FATAL_FAILURE(atg_test::expect_replay_detects(dir, c.name, statuses, {}, &detected));
    EXPECT_GT(detected, 0);
  }
}

// The faults of `marked` get status 4 (given up) in a copy of the
// compiled fault list, written as in.flt.
void write_marked_fault_list(const TempDir& dir, const std::string& m, const std::vector<fault_key>& marked) {
  std::istringstream in(kyp::test::read_file(dir / (m + ".flt")));
  std::ostringstream out;
  bool header = false;
  for (std::string line; std::getline(in, line);) {
    if (header) {
      std::istringstream f(line);
      int e = 0, p = 0, v = 0, s = 0;
      if (f >> e >> p >> v >> s && std::find(marked.begin(), marked.end(), fault_key{e, p, v}) != marked.end())
        line = std::to_string(e) + "\t" + std::to_string(p) + "\t" + std::to_string(v) + "\t4";
    }
    header = header || line.rfind("202\t", 0) == 0;
    out << line << "\n";
  }
  kyp::test::write_file(dir / "in.flt", out.str());
}

// Faults given up by an earlier run (status 4 in the fault list) are
// simulated but no target. None of the generated vectors detects two of
// them; a vector the compaction changed to take over another's faults
// does: both end DETECTED, as the written vectors show.
TEST(AtgKeptVectors, UndetectedFaultsTheKeptVectorsDetectEndDetected) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(atg_test::compile(
      dir, "top",
      "module top (i0, i1, i2, i3, i4, i5, i6, on6, on9, on11, on13, on14, on15, on16);\n"
      "  input i0, i1, i2, i3, i4, i5, i6;\n  output on6, on9, on11, on13, on14, on15, on16;\n"
      "  wire n0, n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, n11, n12, n13, n14, n15, n16;\n"
      "  nor g0 (n0, i5, i6);\n  nand g1 (n1, i4, n0);\n  and g2 (n2, i3, n1);\n  and g3 (n3, n2, i0);\n"
      "  xor g4 (n4, i0, n0);\n  xor g5 (n5, n2, n0);\n  and g6 (n6, i4, n0);\n  and g7 (n7, i4, n2);\n"
      "  xor g8 (n8, i6, i4);\n  and g9 (n9, n0, n5);\n  nor g10 (n10, n3, n8);\n  and g11 (n11, n5, n3);\n"
      "  xor g12 (n12, n4, n3);\n  nand g13 (n13, i0, n2, i5);\n  xor g14 (n14, n12, n3);\n"
      "  nor g15 (n15, n10, n7);\n  xor g16 (n16, n8, n10);\n"
      "  buf bn6 (on6, n6);\n  buf bn9 (on9, n9);\n  buf bn11 (on11, n11);\n  buf bn13 (on13, n13);\n"
      "  buf bn14 (on14, n14);\n  buf bn15 (on15, n15);\n  buf bn16 (on16, n16);\n"
      "endmodule\n"));
  write_marked_fault_list(
      dir, "top",
      {{1, 3, 0},  {1, 3, 1},  {2, 1, 1},  {2, 2, 0},  {2, 3, 1},  {3, 1, 1},  {3, 2, 1},  {3, 3, 1},
       {4, 3, 0},  {4, 3, 1},  {5, 1, 0},  {6, 2, 0},  {6, 2, 1},  {7, 1, 1},  {7, 3, 0},  {7, 3, 1},
       {8, 1, 0},  {8, 2, 1},  {8, 3, 0},  {9, 2, 1},  {10, 3, 0}, {11, 1, 0}, {11, 2, 0}, {11, 3, 1},
       {12, 2, 1}, {14, 1, 0}, {14, 3, 1}, {14, 4, 1}, {16, 3, 1}, {17, 1, 1}, {17, 2, 1}, {20, 2, 0},
       {20, 2, 1}, {21, 2, 0}, {21, 2, 1}, {22, 2, 0}, {23, 1, 1}, {24, 1, 0}, {24, 2, 0}, {24, 2, 1}});
  const RunResult r = atg_test::run_atg(dir, {"top", "-fault_file", "in.flt", "-inhibit_random"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  kyp::test::write_file(dir / "atg.out", r.out);
  // The kept vectors detect more than the generated ones did.
  EXPECT_NE(r.out.find("Compaction: the 5 kept vectors detect 131 faults; the 7 generated ones detected 129."),
            std::string::npos)
      << r.out;
  expect_oracle_agrees(dir, "top", "top.v");
  const std::map<fault_key, int> statuses = atg_test::fault_statuses(dir / "top.out.flt");
  EXPECT_EQ(statuses.at({2, 2, 1}), 1);
  EXPECT_EQ(statuses.at({14, 3, 1}), 1);
  ASSERT_NO_FATAL_FAILURE(atg_test::expect_replay_detects(dir, "top", statuses, {"-fault_file", "in.flt"}));
}

class AtgKeptVectorsSine : public atg_test::CircuitsTest {};

// The EPFL sine synthesized to gates, every tenth of its faults (from the
// second), with a per-fault limit of a hundredth of a second: hundreds of
// targets are given up, and some of them are detected by the vectors the
// compaction changed.
TEST_F(AtgKeptVectorsSine, EveryFaultTheWrittenVectorsDetectIsDetected) {
  const fs::path netlist = circuits.parent_path() / "designs" / "sin" / "sin_net.v";
  if (!fs::exists(netlist)) GTEST_SKIP() << "no sine design at " << netlist;
  TempDir dir;
  RunResult r = run_in(dir, {"python3", atg_test::oracle("atg_yosys_gates.py"), netlist.string(), "sin.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = run_in(dir, {kyp::test::bin("vlcc"), "sin.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Every tenth record from the second; the header counts them.
  std::istringstream in(kyp::test::read_file(dir / "sin.flt"));
  std::string text, header;
  std::vector<std::string> records;
  for (std::string line; std::getline(in, line);) {
    if (!header.empty()) records.push_back(line);
    else if (line.rfind("202\t", 0) == 0) header = line;
    else text += line + "\n";
  }
  ASSERT_FALSE(records.empty());
  std::string sample;
  int kept = 0;
  for (size_t k = 1; k < records.size(); k += 10, ++kept) sample += records[k] + "\n";
  header = header.substr(0, header.rfind('\t') + 1) + std::to_string(kept);
  kyp::test::write_file(dir / "part.flt", text + header + "\n" + sample);
  r = atg_test::run_atg(dir, {"sin", "-fault_file", "part.flt", "-time", "1"});
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0) << r.err;
  kyp::test::write_file(dir / "atg.out", r.out);
  EXPECT_NE(r.out.find(" vectors kept (by fault simulation of every vector)"), std::string::npos);
  // The DETECTED claims of a tenth of the faults, the UNDETECTABLE ones,
  // and every fault of another status.
  expect_oracle_agrees(dir, "sin", "sin.v", {"--part", "0/10"});
}

}  // namespace
