// Fault detection end to end: the installed kyp_vozo fault-simulates every
// shared ISCAS-85 and ISCAS-89 circuit (compiled by the installed vlcc,
// fault list of stuck-at-0 and stuck-at-1 on every pin) with seeded random
// vectors and writes its detected-fault list; the serial oracle
// tests/data/serial_fault_oracle.py --detect injects every fault as its own
// machine from the gate rules and formats the line of its first hard
// detection from the name file (tests/data/detect_oracle.py does the same
// for the combinational circuits alone). Accurate mode must write exactly
// those lines; fast mode a subset of them (the difference is printed).
//
// ISCAS-89 flip-flops are the DFF1 library module; every random data
// vector is applied twice, with the clock low and then raised. The large
// sequential circuits get fewer vectors here (KYP_DETECT_ORACLE_FULL=1
// gives every one 200 by hand). On s510 even 200 random vectors hard
// detect no fault, serially or in the simulator (both lists stay empty):
// its flip-flops keep the unknown start state. s38417 and s38584 are left
// out: the serial machines of every fault take many minutes there
// (fault_oracle_test.cpp compares a sample of their faults).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <utility>

#include "sim/kernel/tests/fault_dut.h"
#include "sim/kernel/tests/oracle.h"

namespace {

using namespace kernel_test;
using kyp::test::TempDir;

// The shared circuit set-up, with the fault simulator's printed output and
// the oracle's verdict.
struct Dut : fault_dut::Dut {
  // Runs the fault simulator with extra options; its printed output.
  std::string vozo(std::vector<std::string> extra) {
    const auto r = fault_dut::Dut::vozo(std::move(extra));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r.out + r.err;
  }

  // The oracle's verdict (exit status) and summary: the combinational
  // oracle for an ISCAS-85 circuit, the serial one with registers for an
  // ISCAS-89 circuit.
  int oracle(const std::string& mode, std::string& summary) {
    const fs::path data = kyp::test::source_dir() / "sim/kernel/tests/data";
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto r = sequential
                 ? kyp::test::run({"python3", (data / "serial_fault_oracle.py").string(), "net.txt", model + ".flt",
                                   "oracle.vec", "--detect", model + ".nnm", model + ".dct", mode},
                                  opt)
                 : kyp::test::run({"python3", (data / "detect_oracle.py").string(), "net.txt", model + ".flt",
                                   model + ".nnm", "in.vec", model + ".dct", mode},
                                  opt);
    summary = r.out + r.err;
    return r.status;
  }
};

class DetectOracle : public testing::TestWithParam<const char*> {};

TEST_P(DetectOracle, DetectedListEqualsSerialInjection) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dut d;
  ASSERT_NO_FATAL_FAILURE(d.prepare(circuits, GetParam(), 40, 11));
  for (const std::string mode : {"acc", "fast"}) {
    d.vozo({"-accelerate", mode == "acc" ? "0" : "1"});
    std::string summary;
    EXPECT_EQ(d.oracle(mode, summary), 0) << mode << ":\n" << summary;
    std::cout << GetParam() << " " << mode << ": " << summary;
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas85, DetectOracle, testing::Values("c17", "c432", "c499", "c880", "c1355", "c6288"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

struct SeqCase {
  const char* name;
  int vectors;  // data vectors, each applied with the clock low and high
};

void PrintTo(const SeqCase& c, std::ostream* os) { *os << c.name; }

class DetectOracleSeq : public testing::TestWithParam<SeqCase> {};

TEST_P(DetectOracleSeq, DetectedListEqualsSerialInjection) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const SeqCase& c = GetParam();
  const int count = std::getenv("KYP_DETECT_ORACLE_FULL") != nullptr ? 200 : c.vectors;
  Dut d;
  ASSERT_NO_FATAL_FAILURE(d.prepare(circuits, c.name, count, 17, "iscas89"));
  // A fault seen as X against a known level on several vectors would turn
  // PROBABLE and stop counting hard detections: it is kept simulated, and
  // the hyperactive and hypertrophic limits are off, so every fault runs
  // to its first hard detection as in the serial machines.
  for (const std::string mode : {"acc", "fast"}) {
    kyp::test::write_file(d.dir / "keep.init", "keep_probable on\nhyperactive 0\nhypertrophic 0\n");
    d.vozo({"-accelerate", mode == "acc" ? "0" : "1", "-init_file", "keep.init"});
    std::string summary;
    EXPECT_EQ(d.oracle(mode, summary), 0) << mode << ":\n" << summary;
    std::cout << c.name << " " << mode << ": " << summary;
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas89, DetectOracleSeq,
                         testing::Values(SeqCase{"s27", 100}, SeqCase{"s298", 100}, SeqCase{"s344", 100},
                                         SeqCase{"s349", 100}, SeqCase{"s382", 100}, SeqCase{"s386", 100},
                                         SeqCase{"s400", 100}, SeqCase{"s420", 100}, SeqCase{"s444", 100},
                                         SeqCase{"s510", 40}, SeqCase{"s526", 100}, SeqCase{"s641", 80},
                                         SeqCase{"s713", 80}, SeqCase{"s820", 60}, SeqCase{"s832", 60},
                                         SeqCase{"s953", 60}, SeqCase{"s1196", 50}, SeqCase{"s1238", 50},
                                         SeqCase{"s1423", 50}, SeqCase{"s1488", 50}),
                         [](const testing::TestParamInfo<SeqCase>& info) { return std::string(info.param.name); });

// Counts the lines of `text` holding `part`.
int count_lines(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// With a hard threshold of 3 a fault writes one line at each of its first
// three detecting vectors and none afterwards (it is dropped at the third).
TEST(DetectThreshold, HardThreeWritesThreeLinesThenDrops) {
  KYP_REQUIRE_CIRCUITS(circuits);
  Dut d;
  ASSERT_NO_FATAL_FAILURE(d.prepare(circuits, "c17", 0, 1));
  // Output N22 = NAND(N10, N16): with N1 = N3 = 1, N10 = 0 and N22 = 1;
  // NAND2_5.Z SA0 is seen at every one of these vectors.
  kyp::test::write_file(d.dir / "in.vec", "10100\n10100\n10101\n10110\n10111\n");
  d.vozo({"-hard", "3"});
  const std::string dct = kyp::test::read_file(d.dir / "c17.dct");
  EXPECT_EQ(count_lines(dct, "NAND2_5.Z   SA0"), 3) << dct;
  EXPECT_NE(dct.find("NAND2_5.Z   SA0 v:3      g:A1 f:A0 d:N22"), std::string::npos) << dct;
  EXPECT_EQ(dct.find("NAND2_5.Z   SA0 v:4"), std::string::npos) << dct;
}

}  // namespace
