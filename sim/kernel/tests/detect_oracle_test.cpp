// Fault detection end to end: the installed kyp_vozo fault-simulates every
// shared ISCAS-85 circuit (compiled by the installed vlcc, fault list of
// stuck-at-0 and stuck-at-1 on every pin) with seeded random vectors and
// writes its detected-fault list; tests/data/detect_oracle.py injects every
// fault serially from the gate rules and formats the line of its first hard
// detection from the name file. Accurate mode must write exactly those
// lines; fast mode a subset of them (the difference is printed).
#include <gtest/gtest.h>

#include <iostream>
#include <random>

#include "sim/kernel/tests/oracle.h"

namespace {

using namespace kernel_test;
using kyp::test::TempDir;

struct Dut {
  TempDir dir;
  std::string model;

  // Compiles circuit `name` and writes `count` random vectors (seed) and
  // the run probe's netlist dump.
  void prepare(const fs::path& circuits, const std::string& name, int count, unsigned seed) {
    model = name;
    kyp::test::write_file(dir / "top.v", kyp::test::read_file(circuits / "iscas85" / (name + ".v")));
    ASSERT_NO_FATAL_FAILURE(compile(dir.path(), {"top.v"}));
    const Strobes ports = run_kernel(dir.path(), name, {});
    ASSERT_FALSE(ports.inputs.empty()) << ports.text;
    std::mt19937 rng(seed);
    std::string text;
    for (int k = 0; k < count; ++k) {
      for (size_t i = 0; i < ports.inputs.size(); ++i) text += static_cast<char>('0' + (rng() & 1));
      text += "\n";
    }
    kyp::test::write_file(dir / "in.vec", text);
    write_vectors(dir / "probe.vec", Vectors{ports.inputs, {}});
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto dump = kyp::test::run({(probe_dir() / "sim_run_probe").string(), name, "probe.vec", "--dump"}, opt);
    ASSERT_EQ(dump.status, 0) << dump.err;
    kyp::test::write_file(dir / "net.txt", dump.out);
  }

  // Runs the fault simulator with extra options; its printed output.
  std::string vozo(std::vector<std::string> extra) {
    std::vector<std::string> argv = {kyp::test::bin("kyp_vozo"), model, "-vector_file", "in.vec"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto r = kyp::test::run(argv, opt);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r.out + r.err;
  }

  // The oracle's verdict (exit status) and summary.
  int oracle(const std::string& mode, std::string& summary) {
    const fs::path script = kyp::test::source_dir() / "sim/kernel/tests/data/detect_oracle.py";
    kyp::test::RunOptions opt;
    opt.cwd = dir.path();
    auto r = kyp::test::run({"python3", script.string(), "net.txt", model + ".flt", model + ".nnm", "in.vec",
                             model + ".dct", mode},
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

INSTANTIATE_TEST_SUITE_P(Iscas85, DetectOracle, testing::Values("c17", "c432", "c499", "c880", "c1355"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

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
