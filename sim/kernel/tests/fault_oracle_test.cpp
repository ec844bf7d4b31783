// Concurrent fault simulation against serial fault injection on every
// shared ISCAS-85 and ISCAS-89 netlist: vlcc compiles the circuit and
// writes its fault list (stuck-at-0 and stuck-at-1 on every pin); the run
// probe simulates all faults at once through run_vozo in accurate and in
// fast mode and prints, at every strobe, each fault's value on each output;
// tests/data/serial_fault_oracle.py simulates every fault as its own
// machine from the gate rules and compares. Accurate mode must agree
// everywhere; fast mode may show X where the serial value is known, never
// another known value.
//
// Flip-flops are the DFF1 library module (faults on D, CK, SET, CLR and Q);
// the clock is an input column (data with the clock low, then the clock
// raised). Random vectors are seeded; the large circuits get fewer vectors
// here (KYP_FAULT_ORACLE_FULL=1 runs 200 vectors on each by hand). The
// probe also checks the fault-effect bookkeeping after every vector, and a
// second run that finds fault effects only by walking the elements' lists
// must print the same.
// c6288, s38417 and s38584 simulate a seeded sample of their faults (with
// every fault, accurate mode's runs there take minutes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>

#include "sim/kernel/tests/oracle.h"

namespace {

using namespace kernel_test;
using kyp::test::TempDir;

enum class Flop { none, module, undefined };

struct Case {
  const char* set;
  const char* name;
  Flop flop;
  int vectors;
  // Per cent of the fault list simulated (a seeded random sample through
  // splitfaults); 0: every fault.
  int sample_percent = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs the probe with `args` in `dir`, output into `out`; the exit status.
int probe(const fs::path& dir, const std::vector<std::string>& args, const std::string& out) {
  std::string cmd = "cd '" + dir.string() + "' && '" + (probe_dir() / "sim_run_probe").string() + "'";
  for (const std::string& a : args) cmd += " " + a;
  cmd += " > " + out + " 2>&1";
  return std::system(cmd.c_str());
}

// Runs the serial oracle; its summary line goes to `summary`.
int serial(const fs::path& dir, const std::string& model, const std::string& kernel, const std::string& mode,
           std::string& summary) {
  const fs::path script = kyp::test::source_dir() / "sim/kernel/tests/data/serial_fault_oracle.py";
  const std::string out = "oracle_" + mode + ".txt";
  const std::string cmd = "cd '" + dir.string() + "' && python3 '" + script.string() + "' net.txt " + model +
                          ".flt kernel.vec " + kernel + " " + mode + " > " + out + " 2>&1";
  const int status = std::system(cmd.c_str());
  summary = kyp::test::read_file(dir / out);
  return status;
}

// The case's seeded random vectors (`count` of them) over the circuit's
// inputs: data with the clock low, then the clock raised, where it has
// flip-flops.
Vectors case_vectors(const Case& c, const Strobes& ports, int count) {
  if (c.flop == Flop::none) return random_vectors(ports.inputs, count, 23, 3);
  std::vector<std::string> data;
  for (const std::string& n : ports.inputs)
    if (n != "CK") data.push_back(n);
  const Vectors d = random_vectors(data, count / 2, 31);
  Vectors v;
  v.inputs = data;
  v.inputs.push_back("CK");
  for (const std::string& l : d.lines) {
    v.lines.push_back(l + "0");
    v.lines.push_back(l + "1");
  }
  return v;
}

// Compiles the case's circuit in dir, writes `count` vectors to kernel.vec
// and the netlist for the serial oracle to net.txt.
void prepare_case(const fs::path& dir, const fs::path& circuits, const Case& c, int count) {
  const std::vector<std::string> vlcc_args = write_top(
      dir, kyp::test::read_file(circuits / c.set / (std::string(c.name) + ".v")), c.name, c.flop != Flop::none);
  ASSERT_NO_FATAL_FAILURE(compile(dir, vlcc_args));
  const Strobes ports = run_kernel(dir, c.name, {});
  ASSERT_FALSE(ports.inputs.empty()) << ports.text;
  write_vectors(dir / "kernel.vec", case_vectors(c, ports, count));
  ASSERT_EQ(probe(dir, {c.name, "kernel.vec", "--dump"}, "net.txt"), 0);
  if (c.sample_percent == 0) return;
  const std::string flt = std::string(c.name) + ".flt";
  const kyp::test::RunResult r = kyp::test::run(
      {kyp::test::bin("splitfaults"), "-%", std::to_string(c.sample_percent), "11", flt, "sample.flt"}, {.cwd = dir});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  fs::rename(dir / "sample.flt", dir / flt);
}

class FaultOracle : public testing::TestWithParam<Case> {};

TEST_P(FaultOracle, AgreesWithSerialInjection) {
  KYP_REQUIRE_CIRCUITS(circuits);
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
  const Case& c = GetParam();
  TempDir dir;
  const bool full = std::getenv("KYP_FAULT_ORACLE_FULL") != nullptr;
  ASSERT_NO_FATAL_FAILURE(prepare_case(dir.path(), circuits, c, full ? 200 : c.vectors));
  for (const std::string mode : {"acc", "fast"}) {
    const std::string out = "kernel_" + mode + ".txt";
    ASSERT_EQ(probe(dir.path(), {c.name, "kernel.vec", "--faults", mode, "--check"}, out), 0)
        << kyp::test::read_file(dir / out).substr(0, 2000);
    const std::string kernel = kyp::test::read_file(dir / out);
    EXPECT_EQ(kernel.find("invariant"), std::string::npos) << kernel.substr(kernel.find("invariant"), 2000);
    // Finding every fault effect by walking its element's list, without
    // the per-element tables, gives the same run to the byte.
    const std::string walk = "walk_" + mode + ".txt";
    ASSERT_EQ(probe(dir.path(), {c.name, "kernel.vec", "--faults", mode, "--check", "--walk"}, walk), 0);
    EXPECT_TRUE(kyp::test::read_file(dir / walk) == kernel) << mode << ": the tables change the run";
    // Accurate mode's solving looking up every effect instead of taking
    // the ones its placing noted: the same run to the byte.
    if (mode == "acc") {
      ASSERT_EQ(probe(dir.path(), {c.name, "kernel.vec", "--faults", mode, "--check", "--lookup"}, "lookup.txt"), 0);
      EXPECT_TRUE(kyp::test::read_file(dir / "lookup.txt") == kernel) << "the noted effects change the run";
    }
    std::string summary;
    const int status = serial(dir.path(), c.name, out, mode, summary);
    // Accurate mode must agree everywhere, fast mode never show another
    // known value (the oracle's exit status says so); the X differences of
    // fast mode are printed.
    EXPECT_EQ(status, 0) << mode << ":\n" << summary;
    std::cout << c.name << " " << mode << ": " << summary.substr(summary.rfind("strobes"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Iscas85, FaultOracle,
    testing::Values(Case{"iscas85", "c17", Flop::none, 64}, Case{"iscas85", "c432", Flop::none, 40},
                    Case{"iscas85", "c499", Flop::none, 30}, Case{"iscas85", "c880", Flop::none, 30},
                    Case{"iscas85", "c1355", Flop::none, 20}, Case{"iscas85", "c6288", Flop::none, 12, 5}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Iscas89, FaultOracle,
    testing::Values(Case{"iscas89", "s27", Flop::module, 40}, Case{"iscas89", "s298", Flop::module, 30},
                    Case{"iscas89", "s344", Flop::module, 30}, Case{"iscas89", "s349", Flop::module, 30},
                    Case{"iscas89", "s382", Flop::module, 30}, Case{"iscas89", "s386", Flop::module, 30},
                    Case{"iscas89", "s400", Flop::module, 30}, Case{"iscas89", "s420", Flop::module, 30},
                    Case{"iscas89", "s444", Flop::module, 30}, Case{"iscas89", "s510", Flop::module, 30},
                    Case{"iscas89", "s526", Flop::module, 30}, Case{"iscas89", "s641", Flop::module, 20},
                    Case{"iscas89", "s713", Flop::module, 20}, Case{"iscas89", "s820", Flop::undefined, 20},
                    Case{"iscas89", "s832", Flop::undefined, 20}, Case{"iscas89", "s953", Flop::undefined, 20},
                    Case{"iscas89", "s1196", Flop::undefined, 16}, Case{"iscas89", "s1238", Flop::module, 16},
                    Case{"iscas89", "s1423", Flop::module, 16}, Case{"iscas89", "s1488", Flop::module, 16}, Case{"iscas89", "s38417", Flop::module, 8, 5}, Case{"iscas89", "s38584", Flop::module, 8, 5}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Every list of two effects or more through a table (its tagged entries,
// the predecessor found through it, the elements' fault bits), on a
// combinational and a sequential circuit in both modes. Without drops every fault's value agrees with
// serial injection as through the walks; while the hypertrophic limit
// drops faults (the collections pass over elements by their fault bits)
// the run prints what the list walks print and the bookkeeping holds.
TEST(FaultTables, EveryListThroughATableAgreesWithSerialInjectionAndTheWalks) {
  KYP_REQUIRE_CIRCUITS(circuits);
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
  for (const Case& c : {Case{"iscas85", "c880", Flop::none, 30}, Case{"iscas89", "s1423", Flop::module, 16}}) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(prepare_case(dir.path(), circuits, c, c.vectors));
    for (const std::string mode : {"acc", "fast"}) {
      const std::string out = "tables_" + mode + ".txt";
      ASSERT_EQ(probe(dir.path(), {c.name, "kernel.vec", "--faults", mode, "--check", "--tables-from", "2"}, out), 0);
      const std::string kernel = kyp::test::read_file(dir / out);
      EXPECT_EQ(kernel.find("invariant"), std::string::npos) << c.name << " " << mode << ": "
                                                            << kernel.substr(kernel.find("invariant"), 2000);
      std::string summary;
      EXPECT_EQ(serial(dir.path(), c.name, out, mode, summary), 0) << c.name << " " << mode << ":\n" << summary;

      const std::vector<std::string> dropping = {c.name, "kernel.vec", "--faults", mode, "--check", "--limits", "0", "1"};
      std::vector<std::string> tables = dropping, walks = dropping;
      tables.insert(tables.end(), {"--tables-from", "2"});
      walks.push_back("--walk");
      ASSERT_EQ(probe(dir.path(), tables, "drop_tables.txt"), 0);
      ASSERT_EQ(probe(dir.path(), walks, "drop_walks.txt"), 0);
      const std::string dropped = kyp::test::read_file(dir / "drop_tables.txt");
      EXPECT_NE(dropped.find("Dropped by hypertrophic limit"), std::string::npos) << c.name << " " << mode;
      EXPECT_EQ(dropped.find("invariant"), std::string::npos) << c.name << " " << mode << ": "
                                                             << dropped.substr(dropped.find("invariant"), 2000);
      EXPECT_TRUE(dropped == kyp::test::read_file(dir / "drop_walks.txt"))
          << c.name << " " << mode << ": the tables change a run that drops faults";
    }
  }
}

}  // namespace

namespace {

// The bookkeeping while faults are dropped: a hypertrophic limit of 1
// percent of the live nets drops many faults as their effects spread; the
// probe collects at every strobe and checks that no effect of a dropped
// fault survives, that the counts agree and that the pool holds exactly
// the slots in use.
TEST(FaultInvariants, HoldWhileFaultsAreDropped) {
  KYP_REQUIRE_CIRCUITS(circuits);
  for (const char* name : {"s1423", "c880"}) {
    kyp::test::TempDir dir;
    const std::vector<std::string> args = write_top(
        dir.path(), kyp::test::read_file(circuits / (name[0] == 's' ? "iscas89" : "iscas85") / (std::string(name) + ".v")),
        name, name[0] == 's');
    ASSERT_NO_FATAL_FAILURE(compile(dir.path(), args));
    const Strobes ports = run_kernel(dir.path(), name, {});
    write_vectors(dir / "kernel.vec", random_vectors(ports.inputs, 24, 7, 2));
    for (const std::string mode : {"fast", "acc"}) {
      ASSERT_EQ(probe(dir.path(), {name, "kernel.vec", "--faults", mode, "--check", "--limits", "0", "1"}, "out.txt"), 0);
      const std::string out = kyp::test::read_file(dir / "out.txt");
      EXPECT_NE(out.find("Dropped by hypertrophic limit"), std::string::npos) << name << " " << mode;
      EXPECT_EQ(out.find("invariant"), std::string::npos) << name << " " << mode << ": "
                                                         << out.substr(out.find("invariant"), 1500);
    }
  }
}

// A list of every `step`-th fault of `flt` (from its first), its header's
// count set to match.
std::string every_nth_fault(const fs::path& flt, size_t step) {
  std::istringstream in(kyp::test::read_file(flt));
  std::string head, header;
  std::vector<std::string> kept;
  size_t k = 0;
  for (std::string line; std::getline(in, line);) {
    if (header.empty()) {
      if (line.rfind("20", 0) == 0 && line.find('\t') != std::string::npos) header = line;
      else head += line + "\n";
    } else if (!line.empty() && k++ % step == 0) {
      kept.push_back(line);
    }
  }
  std::string out = head + header.substr(0, header.rfind('\t')) + "\t" + std::to_string(kept.size()) + "\n";
  for (const std::string& l : kept) out += l + "\n";
  return out;
}

// A few faults spread over the circuit: fast mode's good events count
// pending fault inputs only at the fanouts in the zone of the faulty
// machines, and the run prints to the byte what it prints when every
// sensitive fanout counts them (each fault's outputs at every strobe, the
// fault evaluations and events, the good events and evaluations), also
// while a hypertrophic limit drops faults and with one fault alone.
TEST(FaultZone, FewFaultsRunAsWhenEveryFanoutCounts) {
  KYP_REQUIRE_CIRCUITS(circuits);
  for (const Case& c : {Case{"iscas85", "c880", Flop::none, 40}, Case{"iscas89", "s1423", Flop::module, 40},
                        Case{"iscas89", "s1488", Flop::module, 40}}) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(prepare_case(dir.path(), circuits, c, c.vectors));
    const fs::path flt = dir / (std::string(c.name) + ".flt");
    kyp::test::write_file(dir / "few.flt", every_nth_fault(flt, 23));
    kyp::test::write_file(dir / "one.flt", every_nth_fault(flt, 1u << 30));
    for (const std::string list : {"few.flt", "one.flt"}) {
      for (const std::vector<std::string>& limits : {std::vector<std::string>{}, {"--limits", "0", "1"}}) {
        std::vector<std::string> args = {c.name, "kernel.vec", "--faults", "fast", "--check", "--flt", list};
        args.insert(args.end(), limits.begin(), limits.end());
        ASSERT_EQ(probe(dir.path(), args, "zoned.txt"), 0);
        args.push_back("--unzoned");
        ASSERT_EQ(probe(dir.path(), args, "unzoned.txt"), 0);
        const std::string zoned = kyp::test::read_file(dir / "zoned.txt");
        const std::string what = std::string(c.name) + " " + list + (limits.empty() ? "" : " dropping");
        EXPECT_EQ(zoned.find("invariant"), std::string::npos) << what << ": " << zoned.substr(zoned.find("invariant"), 1500);
        EXPECT_NE(zoned.find("fault-events "), std::string::npos) << what;
        EXPECT_TRUE(zoned == kyp::test::read_file(dir / "unzoned.txt")) << what << ": the zone changes the run";
      }
    }
  }
}

}  // namespace

namespace {

// Compiles the design, runs the kernel's fault simulation in accurate and
// fast mode and the serial oracle; `faults` is the number of simulated
// faults the oracle must report.
void memory_against_serial(const std::string& verilog, const Vectors& v, int faults) {
  TempDir dir;
  kyp::test::write_file(dir / "top.v", verilog);
  ASSERT_NO_FATAL_FAILURE(compile(dir.path(), {"top.v"}));
  write_vectors(dir / "kernel.vec", v);
  ASSERT_EQ(probe(dir.path(), {"top", "kernel.vec", "--dump"}, "net.txt"), 0);
  for (const std::string mode : {"acc", "fast"}) {
    const std::string out = "kernel_" + mode + ".txt";
    ASSERT_EQ(probe(dir.path(), {"top", "kernel.vec", "--faults", mode, "--check"}, out), 0)
        << kyp::test::read_file(dir / out).substr(0, 2000);
    const std::string kernel = kyp::test::read_file(dir / out);
    EXPECT_EQ(kernel.find("invariant"), std::string::npos) << kernel.substr(kernel.find("invariant"), 2000);
    EXPECT_NE(kernel.find("\nf "), std::string::npos);  // fault machines differ somewhere
    std::string summary;
    EXPECT_EQ(serial(dir.path(), "top", out, mode, summary), 0) << mode << ":\n" << summary;
    const std::string expect = "strobes " + std::to_string(v.lines.size()) + " faults " + std::to_string(faults) + " ";
    EXPECT_NE(summary.find(expect), std::string::npos) << summary;
  }
}

// A RAM (two address bits) with logic around it: its write enable is an
// AND of two inputs, its output feeds an XOR and a NAND. Faults on every
// pin of the RAM and of the gates; accurate mode must give every fault's
// value the serial oracle's RAM rules give, fast mode no other known
// value. Each random step is three periods: the address and data change
// with the write input low, then the write input rises (with the enable
// at 0, 1 or X), then it falls; data and the XOR input are X now and then.
// The enable changes only while the write input is high, so that no fault
// machine sees its write enable and its address change in one period
// (the oracle evaluates each period once and has no write glitches).
TEST(FaultOracleMemory, RamWithLogicAgreesWithSerialInjection) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
  Vectors v;
  v.inputs = {"D", "WI", "EN", "A0", "A1", "X"};
  std::mt19937 rng(7);
  auto pick = [&](int x_percent) { return static_cast<int>(rng() % 100) < x_percent ? 'x' : "01"[rng() % 2]; };
  char en = '1';
  for (int k = 0; k < 80; ++k) {
    const char d = pick(15), a0 = pick(0), a1 = pick(0), x = pick(10);
    auto line = [&](char wi) { return std::string{d, wi, en, a0, a1, x}; };
    v.lines.push_back(line('0'));
    if (rng() % 2) en = pick(20);
    v.lines.push_back(line('1'));
    v.lines.push_back(line('0'));
  }
  memory_against_serial("module top (O1, O2, D, WI, EN, A0, A1, X);\n"
                        "  output O1, O2;\n  input D, WI, EN, A0, A1, X;\n  wire we, dout;\n"
                        "  and g1 (we, WI, EN);\n  kyp_ram mem (dout, D, we, {A1, A0});\n"
                        "  xor g2 (O1, dout, X);\n  nand g3 (O2, dout, D);\nendmodule\n",
                        v, 28);
}

// A two-port memory (two address bits per port): both writes at one
// address with different data (X there), port B first when only WEA is X,
// port C reading after the writes. Both write enables pass one gate, so
// that they change in the same delta (with a delta between them the
// kernel rightly writes with one port still enabled, which the oracle's
// one evaluation per period does not model).
TEST(FaultOracleMemory, MultiPortMemoryAgreesWithSerialInjection) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
  Vectors v;
  v.inputs = {"DA", "DB", "WA", "WB", "EN", "AA0", "AA1", "AB0", "AB1", "AC0", "AC1", "R", "X"};
  std::mt19937 rng(11);
  auto pick = [&](int x_percent) { return static_cast<int>(rng() % 100) < x_percent ? 'x' : "01"[rng() % 2]; };
  char en = '1';
  for (int k = 0; k < 80; ++k) {
    std::string fixed;  // address pins, REC
    for (int i = 0; i < 6; ++i) fixed += pick(0);
    fixed += pick(20);
    const char da = pick(10), db = pick(10), x = pick(10);
    auto line = [&](char wa, char wb) { return std::string{da, db, wa, wb, en} + fixed + x; };
    v.lines.push_back(line('0', '0'));
    if (rng() % 2) en = pick(20);
    v.lines.push_back(line(pick(20), pick(20)));
    v.lines.push_back(line('0', '0'));
  }
  memory_against_serial(
      "module top (O1, O2, DA, DB, WA, WB, EN, AA0, AA1, AB0, AB1, AC0, AC1, R, X);\n"
      "  output O1, O2;\n  input DA, DB, WA, WB, EN, AA0, AA1, AB0, AB1, AC0, AC1, R, X;\n"
      "  wire wea, web, dout;\n  and g1 (wea, WA, EN);\n  or g4 (web, WB, 1'b0);\n"
      "  kyp_mpram mem (dout, DA, wea, DB, web, R, {AC1, AC0, AB1, AB0, AA1, AA0});\n"
      "  xor g2 (O1, dout, X);\n  nor g3 (O2, dout, DB);\nendmodule\n",
      v, 47);
}

// The gates of one and two inputs that the fault evaluation takes straight
// from their pins: AND, OR, NAND and NOR of two inputs, BUF and NOT (which
// the compiler also makes of the one-input gates), with X on the inputs now
// and then, so that stuck pins, the fault effects' pin values over the good
// ones and unknown values all reach them; both modes against the serial
// oracle (accurate mode agreeing everywhere, fast mode with no other known
// value).
TEST(FaultOracleGates, OneAndTwoInputGatesAgreeWithSerialInjection) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
  Vectors v;
  v.inputs = {"A", "B", "C"};
  std::mt19937 rng(5);
  for (int k = 0; k < 60; ++k) {
    std::string line;
    for (int i = 0; i < 3; ++i) line += rng() % 100 < 10 ? 'x' : "01"[rng() % 2];
    v.lines.push_back(line);
  }
  memory_against_serial("module top (O1, O2, O3, O4, O5, A, B, C);\n"
                        "  output O1, O2, O3, O4, O5;\n  input A, B, C;\n  wire w1, w2, w3, w4, w5;\n"
                        "  and g1 (w1, A);\n  or g2 (w2, B);\n  nand g3 (w3, C);\n  nor g4 (w4, A);\n"
                        "  nand g5 (w5, w1, w2);\n  nor g6 (O1, w5, w3);\n  buf g7 (O2, w4);\n"
                        "  not g8 (O3, w5);\n  and g9 (O4, w3, w4);\n  or g10 (O5, w1, C);\nendmodule\n",
                        v, 48);
}

// An update finds the driver's effect of each fault at the fanout element
// either through an index of the driver's effects made for the update or
// by a lookup in the driver's own list or table; which one it takes
// depends on the fanout's effect count. Taking either one always gives the
// run of the default to the byte, in both modes, also while faults are
// dropped (so that lists shrink under the updates), and the bookkeeping
// holds.
TEST(FaultUpdate, DriverIndexOrLookupsGiveTheSameRun) {
  KYP_REQUIRE_CIRCUITS(circuits);
  for (const Case& c : {Case{"iscas85", "c880", Flop::none, 30}, Case{"iscas89", "s1423", Flop::module, 16}}) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(prepare_case(dir.path(), circuits, c, c.vectors));
    for (const std::string mode : {"acc", "fast"})
      for (const bool dropping : {false, true}) {
        std::vector<std::string> args = {c.name, "kernel.vec", "--faults", mode, "--check"};
        if (dropping) args.insert(args.end(), {"--limits", "0", "1"});
        ASSERT_EQ(probe(dir.path(), args, "default.txt"), 0);
        const std::string run = kyp::test::read_file(dir / "default.txt");
        EXPECT_EQ(run.find("invariant"), std::string::npos) << c.name << " " << mode;
        for (const char* from : {"1", "1000000"}) {
          std::vector<std::string> forced = args;
          forced.insert(forced.end(), {"--driver-index-from", from});
          ASSERT_EQ(probe(dir.path(), forced, "forced.txt"), 0);
          EXPECT_TRUE(kyp::test::read_file(dir / "forced.txt") == run)
              << c.name << " " << mode << (dropping ? " dropping" : "") << ": index from " << from
              << " changes the run";
        }
      }
  }
}

}  // namespace
