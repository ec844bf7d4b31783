// The end-of-run fault reports of the installed kyp_vozo, end to end: the
// output fault list (.out.flt) against the serial fault oracle of the kernel
// tests (sim/kernel/tests/data/serial_fault_oracle.py --outflt: every fault
// its own machine, three values, from the netlist dump and the same
// vectors), the coverage summary recomputed from that list, the coverage
// curve (.stt), the settlement of loaded statuses, the lists appended to the
// detected-fault list, the statistics report, the "unknowns" and
// "stable_conflict" commands, and the two failures of the output files.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <tuple>
#include <random>
#include <sstream>

#include "sim/kernel/tests/fault_dut.h"

namespace {

using namespace kernel_test;
using namespace fault_dut;
using kyp::test::TempDir;

class OutFltOracle : public testing::TestWithParam<const char*> {};

// DETECTED records of .out.flt equal the serial oracle's hard detections;
// the printed summary and the last curve line agree with the list.
TEST_P(OutFltOracle, DetectedFaultsAndCoverageMatchSerialSimulation) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const std::string name = GetParam();
  Dut d;
  const bool seq = name[0] == 's';
  ASSERT_NO_FATAL_FAILURE(d.prepare(circuits, name, seq ? 60 : 40, 5, seq ? "iscas89" : "iscas85"));
  // Faults seen as X against a known level stay simulated, so that each
  // runs to its first hard detection as in the serial machines.
  kyp::test::write_file(d.dir / "keep.init", "keep_probable on\nhyperactive 0\nhypertrophic 0\n");
  auto r = d.vozo({"-accelerate", "0", "-init_file", "keep.init"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  kyp::test::RunOptions opt;
  opt.cwd = d.dir.path();
  const fs::path oracle = kyp::test::source_dir() / "sim/kernel/tests/data/serial_fault_oracle.py";
  auto o = kyp::test::run({"python3", oracle.string(), "net.txt", name + ".flt", "oracle.vec", "--outflt",
                           name + ".out.flt"},
                          opt);
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  std::cout << name << ": " << o.out;

  int header = -1;
  const auto recs = read_flt(d.dir / (name + ".out.flt"), &header);
  int in_header = -1;
  const auto input = read_flt(d.dir / (name + ".flt"), &in_header);
  EXPECT_EQ(header, static_cast<int>(recs.size()));
  ASSERT_EQ(recs.size(), input.size());
  int detected = 0, detectable = 0, probable = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].element, input[i].element);
    EXPECT_EQ(recs[i].pin, input[i].pin);
    EXPECT_EQ(recs[i].type, input[i].type);
    if (recs[i].status != 3 && recs[i].status != 8) ++detectable;
    if (recs[i].status == 1) ++detected;
    if (recs[i].status == 2) ++probable;
  }
  EXPECT_EQ(value_after(r.out, "NUMBER OF DETECTABLE FAULTS"), detectable);
  EXPECT_EQ(value_after(r.out, "NUMBER OF FAULTS DETECTED"), detected);
  const float q = detectable == 0 || detected == 0 ? 0.0f : static_cast<float>(detected) / static_cast<float>(detectable);
  char coverage[64];
  std::snprintf(coverage, sizeof coverage, "FAULT COVERAGE = %3.3f %%\n",
                static_cast<double>(static_cast<float>(static_cast<double>(q) * 100.0)));
  EXPECT_NE(r.out.find(coverage), std::string::npos) << coverage << r.out;
  EXPECT_FALSE(fs::exists(d.dir / (name + ".out.flt.tmp")));

  // The curve: one line per change, then the final line and EOF.
  std::istringstream stt(kyp::test::read_file(d.dir / (name + ".stt")));
  std::vector<std::string> lines;
  for (std::string l; std::getline(stt, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "EOF");
  std::istringstream last(lines[lines.size() - 2]);
  double cov = 0;
  int vec = 0, det = 0, prob = 0, sig = 0, other = 0;
  last >> cov >> vec >> det >> prob >> sig >> other;
  EXPECT_EQ(det, detected);
  EXPECT_EQ(prob, probable);
  EXPECT_EQ(sig, detectable);
  for (size_t i = 1; i + 2 < lines.size(); ++i) {
    auto tail = [](const std::string& l) { return l.substr(l.find(' ', l.find(' ') + 1)); };
    EXPECT_NE(tail(lines[i]), tail(lines[i - 1])) << "a curve line without a change: " << lines[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas, OutFltOracle, testing::Values("c17", "c432", "s27"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// c17 with a hand-written fault list: settlement of loaded statuses, the
// two-of-three coverage, the lists appended to .dct, the curve's final line.
TEST(FaultReports, SettlementCoverageAndLists) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dut d;
  ASSERT_NO_FATAL_FAILURE(d.prepare(circuits, "c17", 0, 1));
  int header = 0;
  const auto all = read_flt(d.dir / "c17.flt", &header);
  ASSERT_GE(all.size(), 8u);
  // Output N22 = NAND(N10, N16); with N1 = N3 = 1, N10 = 0 and N22 = 1, so
  // NAND2_5.Z (the element driving N22) stuck-at-0 is detected at vector 1;
  // the same fault stuck-at-1 is not.
  auto find = [&](int element, int pin, int type) {
    for (const auto& r : all)
      if (r.element == element && r.pin == pin && r.type == type) return true;
    return false;
  };
  std::map<std::string, int> el;  // element numbers by name from the name file
  {
    std::istringstream nnm(kyp::test::read_file(d.dir / "c17.nnm"));
    for (std::string line; std::getline(nnm, line);) {
      if (line.find('\t') != std::string::npos || line.empty()) continue;
      std::istringstream w(line);
      int n = 0;
      std::string s;
      w >> n >> s;
      el[s] = n;
    }
  }
  const int z = el["NAND2_5"];
  ASSERT_GT(z, 0);
  ASSERT_TRUE(find(z, 1, 0) && find(z, 1, 1));
  const int other = el["NAND2_1"];
  // The circuit's time stamp from the compiler's fault list header.
  std::string stamp;
  {
    std::istringstream in(kyp::test::read_file(d.dir / "c17.flt"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("202\t", 0) == 0) {
        stamp = line.substr(4, line.find('\t', 4) - 4);
        break;
      }
  }
  // A fault that the vector does not detect, on neither element used below.
  d.set_vectors({"10100"});
  auto r = d.vozo({"-accelerate", "0"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int h = 0;
  FltRecord quiet{};
  for (const auto& rec : read_flt(d.dir / "c17.out.flt", &h))
    if (rec.status == 0 && rec.element != z && rec.element != other) quiet = rec;
  ASSERT_GT(quiet.element, 0);
  auto line = [](int e, int p, int t, int s) {
    return std::to_string(e) + "\t" + std::to_string(p) + "\t" + std::to_string(t) + "\t" + std::to_string(s) + "\n";
  };
  // Detected SA0 and undetected SA1 (UNDETECTED), an ATG_WONT fault (the
  // loader gives it the mark 9: it stays ATG_WONT), an IGNORE, an
  // UNDETECTABLE and a DETECTED fault (all kept).
  std::string flt = "202\t" + stamp + "\t6\n" + line(z, 1, 0, 0) + line(z, 1, 1, 0) +
                    line(quiet.element, quiet.pin, quiet.type, 9) + line(other, 2, 0, 8) + line(other, 2, 1, 3) +
                    line(other, 3, 0, 1);
  kyp::test::write_file(d.dir / "six.flt", flt);
  r = d.vozo({"-fault_file", "six.flt", "-accelerate", "0"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Detectable: 6 less one UNDETECTABLE and one IGNORE = 4; detected: 2.
  EXPECT_NE(r.out.find("NUMBER OF VECTORS             = 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NUMBER OF DETECTABLE FAULTS   = 4\n"
                       "NUMBER OF UNDETECTABLE        = 1\n"
                       "NUMBER OF FAULTS DETECTED     = 2\n\n"
                       "FAULT COVERAGE = 50.000 %\n\n"),
            std::string::npos)
      << r.out;
  std::map<std::tuple<int, int, int>, int> status;
  const auto out = read_flt(d.dir / "c17.out.flt", &h);
  EXPECT_EQ(h, 6);
  for (const auto& rec : out) status[{rec.element, rec.pin, rec.type}] = rec.status;
  EXPECT_EQ(status, (std::map<std::tuple<int, int, int>, int>{{{z, 1, 0}, 1},
                                                               {{z, 1, 1}, 0},
                                                               {{quiet.element, quiet.pin, quiet.type}, 9},
                                                               {{other, 2, 0}, 8},
                                                               {{other, 2, 1}, 3},
                                                               {{other, 3, 0}, 1}}));
  // The final call writes its line even when nothing changed, then EOF.
  const std::string stt = kyp::test::read_file(d.dir / "c17.stt");
  EXPECT_EQ(stt, "50.000 1 2 0 4 1\n50.000 1 2 0 4 1\nEOF\n");
  // No list is appended when its counter is 0.
  const std::string dct = kyp::test::read_file(d.dir / "c17.dct");
  for (const char* title : {"PROBABLE DETECTED FAULTS", "SUSPENDED FAULTS", "HYPERACTIVE FAULTS", "OSCILLATE"})
    EXPECT_EQ(dct.find(title), std::string::npos) << title;
  EXPECT_NE(dct.find("FAULT COVERAGE = 50.000 %"), std::string::npos) << dct;

  // Two of three detectable faults detected: 66.667.
  flt = "202\t" + stamp + "\t3\n" + line(z, 1, 0, 0) + line(z, 1, 1, 0) + line(other, 3, 0, 1);
  kyp::test::write_file(d.dir / "three.flt", flt);
  r = d.vozo({"-fault_file", "three.flt"});
  EXPECT_NE(r.out.find("FAULT COVERAGE = 66.667 %"), std::string::npos) << r.out;
}

// The output files: a curve that cannot be created warns once and the run
// goes on; a fault list that cannot be written ends the run and leaves no
// partial file.
TEST(FaultReports, OutputFileFailures) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dut d;
  ASSERT_NO_FATAL_FAILURE(d.prepare(circuits, "c17", 4, 3));
  fs::create_directory(d.dir / "c17.stt");
  auto r = d.vozo({});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string all = r.out + r.err;
  size_t n = 0;
  for (size_t at = all.find("21401"); at != std::string::npos; at = all.find("21401", at + 1)) ++n;
  EXPECT_EQ(n, 1u) << all;
  EXPECT_NE(all.find("Cannot open output file 'c17.stt'."), std::string::npos) << all;
  EXPECT_TRUE(fs::exists(d.dir / "c17.out.flt"));

  // A folder in the fault list's place cannot be replaced: the run fails
  // and leaves the folder and no temporary file.
  fs::remove(d.dir / "c17.out.flt");
  fs::create_directory(d.dir / "c17.out.flt");
  r = d.vozo({});
  EXPECT_NE(r.status, 0);
  EXPECT_NE((r.out + r.err).find("Cannot open output file c17.out.flt."), std::string::npos) << r.out << r.err;
  EXPECT_TRUE(fs::is_directory(d.dir / "c17.out.flt"));
  for (const auto& e : fs::directory_iterator(d.dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".c17.out.flt."), std::string::npos) << e.path();
}

// "unknowns" and "stable_conflict" in the command loop, and the `info`
// topics: before any vector every net of c17 is at FX (floating, feeding
// NAND gates, never "unknown").
TEST(FaultReports, StateListingsAndInfoTopics) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dut d;
  ASSERT_NO_FATAL_FAILURE(d.prepare(circuits, "c17", 1, 3));
  struct Case {
    const char* command;
    int lines;  // listed nets
  } cases[] = {{"unknowns", 11}, {"unknowns Float", 11}, {"unknowns f", 11}, {"unknowns xyz", 11},
               {"unknowns u", 0}, {"unknowns unknowns", 0}, {"unknowns reg", 0}, {"unknowns conflict", 0},
               {"unknowns pull", 0}, {"unknowns iddq", 11}};
  for (const Case& c : cases) {
    auto r = d.vozo({"-i"}, std::string(c.command) + "\nquit\n");
    int n = 0;
    for (size_t at = r.out.find("(floating net drives a logic gate)"); at != std::string::npos;
         at = r.out.find("(floating net drives a logic gate)", at + 1))
      ++n;
    // c17 has 11 nets; the 2 outputs drive no gate.
    EXPECT_EQ(n, c.lines == 11 ? 9 : 0) << c.command << "\n" << r.out;
  }
  auto r = d.vozo({"-i"}, "stable_conflict\nstable_conflict b abort\nstable_conflict\nstable_conflict off abort\n"
                          "stable_conflict All x\nquit\n");
  EXPECT_NE(r.out.find("Test for C states when stable option is off.\n"), std::string::npos);
  EXPECT_NE(r.out.find("Test for C states when stable option is bidir. The report option is abort.\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Test for C states when stable option is all. The report option is report.\n"),
            std::string::npos)
      << r.out;

  r = d.vozo({"-i"}, "info detection\ninfo statistics\nquit\n");
  EXPECT_NE(r.out.find("Detection status during vector 1 at time      0\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("MEMORY USAGE PARAMETERS"), std::string::npos);
  for (const char* section : {"MODEL PARAMETERS", "MODEL GATE TYPE COUNTS", "COMMAND VARIABLES",
                              "SCHEDULER PARAMETERS", "VOZO COMMAND VARIABLES", "VOZO FAULT STATUS",
                              "VOZO PARAMETERS"})
    EXPECT_NE(r.out.find(std::string("\n\n") + section + "\n\n"), std::string::npos) << section;
  EXPECT_NE(r.out.find("    nand                 = 6\n"), std::string::npos);
  EXPECT_NE(r.out.find("    number of vectors    = 0    \n"), std::string::npos);
  EXPECT_NE(r.out.find("Invoked with:  kyp_vozo c17 -vector_file in.vec -i\n"), std::string::npos) << r.out;

  // The logic simulator: exactly the four model and scheduler sections.
  kyp::test::RunOptions opt;
  opt.cwd = d.dir.path();
  opt.input = "info statistics\nquit\n";
  opt.env["KYP_SIM_MEMORY_STATS"] = "1";
  auto l = kyp::test::run({kyp::test::bin("kyp_lsim"), "c17", "-i"}, opt);
  std::vector<std::string> headings;
  for (size_t at = l.out.find("\n\n"); at != std::string::npos; at = l.out.find("\n\n", at + 1)) {
    const size_t end = l.out.find("\n\n", at + 2);
    if (end == std::string::npos) break;
    const std::string title = l.out.substr(at + 2, end - at - 2);
    // A heading is a line of capitals alone between blank lines.
    if (!title.empty() && title.find('\n') == std::string::npos &&
        title.find_first_of("abcdefghijklmnopqrstuvwxyz=()") == std::string::npos)
      headings.push_back(title);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"MODEL PARAMETERS", "MODEL GATE TYPE COUNTS",
                                                "MEMORY USAGE PARAMETERS", "COMMAND VARIABLES",
                                                "SCHEDULER PARAMETERS"}))
      << l.out;
}

}  // namespace
