// The flat circuit end to end: every shared ISCAS netlist written as
// intermediate files (one entity; flip-flops in an entity of their own with
// a VCC net; gates split over two levels of entities with generic maps
// over the parent's generics) and the small wired, supply and rejection
// fixtures go through the installed flatr. The result must be the circuit
// that tests/data/flat_oracle.py predicts byte for byte (.ckt, .nnm, the
// .nam's modules), must load in the simulator's loader, must print with
// vlogdump to Verilog that Yosys and ABC prove equivalent to the source
// netlist, and fodelay must rewrite it as its own oracle computes. (s420's
// .bench declares no outputs and s953's .bench names several signals
// differently from its .v, so neither makes a fixture.)
#include "tools/flatr/tests/flatr_test_util.h"

namespace {

using namespace flatrtest;

RunResult py(const fs::path& dir, const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"python3", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_in(dir, argv);
}

std::string data(const char* folder, const char* file) {
  return (kyp::test::source_dir() / "tools" / folder / "tests" / "data" / file).string();
}

RunResult tool(const fs::path& dir, const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {kyp::test::bin(name)};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_in(dir, argv);
}

void expect_predicted(const fs::path& dir, const std::string& top, const std::string& tech = "CMOS") {
  const RunResult c = oracle(dir, {"check", dir.string(), top, tech});
  EXPECT_EQ(c.status, 0) << c.out << c.err;
  EXPECT_NE(c.out.find("flat circuit as predicted"), std::string::npos) << c.out;
}

void expect_loads(const fs::path& dir, const std::string& top) {
  const RunResult l = run_in(dir, {(kyp::test::kyp_root().parent_path() / "tests" / "bin" / "sim_load_probe").string(), top});
  EXPECT_EQ(l.status, 0) << l.out << l.err;
  EXPECT_NE(l.out.find("loaded"), std::string::npos) << l.out << l.err;
}

struct IscasCase {
  const char* set;
  const char* name;
};

class FlatrIscas : public testing::TestWithParam<IscasCase> {};

TEST_P(FlatrIscas, FlatCircuitIsPredictedLoadsAndIsEquivalent) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const IscasCase c = GetParam();
  const fs::path bench = circuits / c.set / (std::string(c.name) + ".bench");
  const fs::path source = circuits / c.set / (std::string(c.name) + ".v");
  for (const char* mode : {"flat", "ffsub", "hier"}) {
    SCOPED_TRACE(mode);
    kyp::test::TempDir dir;
    RunResult r = oracle(dir.path(), {"bench", dir.path().string(), c.name, bench.string(), source.string(), mode});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = flatr(dir.path(), {c.name});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_predicted(dir.path(), c.name);
    expect_loads(dir.path(), c.name);
    if (std::string(mode) == "flat") {
      // fodelay on flatr's circuit, against its own load-delay oracle.
      ASSERT_EQ(oracle(dir.path(), {"fodelay", dir.path().string(), c.name}).status, 0);
      r = tool(dir.path(), "fodelay", {c.name});
      ASSERT_EQ(r.status, 0) << r.err;
      r = py(dir.path(), data("dump", "fodelay_check.py"), {"check", dir.path().string(), c.name});
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      // Print the circuit as flatr wrote it again for the equivalence.
      r = flatr(dir.path(), {c.name});
      ASSERT_EQ(r.status, 0) << r.err;
    }
    r = tool(dir.path(), "vlogdump", {c.name});
    ASSERT_EQ(r.status, 0) << r.err;
    kyp::test::write_file(dir / "printed.v", r.out);
    // Several ISCAS-89 netlists have unused inputs GND and VDD: they stay
    // ports of the flat circuit like any other.
    r = py(dir.path(), data("dump", "equiv.py"),
           {"verilog", dir.path().string(), source.string(), c.name, (dir / "printed.v").string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Networks are equivalent"), std::string::npos) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Iscas85, FlatrIscas,
                         testing::Values(IscasCase{"iscas85", "c17"}, IscasCase{"iscas85", "c432"},
                                         IscasCase{"iscas85", "c499"}, IscasCase{"iscas85", "c880"},
                                         IscasCase{"iscas85", "c1355"}));
INSTANTIATE_TEST_SUITE_P(
    Iscas89, FlatrIscas,
    testing::Values(IscasCase{"iscas89", "s27"}, IscasCase{"iscas89", "s298"}, IscasCase{"iscas89", "s344"},
                    IscasCase{"iscas89", "s349"}, IscasCase{"iscas89", "s382"}, IscasCase{"iscas89", "s386"},
                    IscasCase{"iscas89", "s400"}, IscasCase{"iscas89", "s444"},
                    IscasCase{"iscas89", "s510"}, IscasCase{"iscas89", "s526"}, IscasCase{"iscas89", "s641"},
                    IscasCase{"iscas89", "s713"}, IscasCase{"iscas89", "s820"}, IscasCase{"iscas89", "s832"},
                    IscasCase{"iscas89", "s1196"}, IscasCase{"iscas89", "s1238"},
                    IscasCase{"iscas89", "s1423"}, IscasCase{"iscas89", "s1488"}),
    [](const testing::TestParamInfo<IscasCase>& i) { return std::string(i.param.name); });

// Wired nets of every strength class, in the top and in an instance, and a
// top input port driven inside, for each technology's wired types.
TEST(FlatrFlat, WiredNetsAsPredicted) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-t", "ECL"}, {"-t", "TTL"}}) {
    kyp::test::TempDir dir;
    ASSERT_EQ(oracle(dir.path(), {"small", dir.path().string(), "wired"}).status, 0);
    std::vector<std::string> a = args;
    a.push_back("wtop");
    const RunResult r = flatr(dir.path(), a);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_predicted(dir.path(), "wtop", args.empty() ? "CMOS" : args[1]);
    expect_loads(dir.path(), "wtop");
    const std::string log = kyp::test::read_file(dir / "flatr.log");
    EXPECT_NE(log.find("Net u.WIRE_NET_7 driven by fixed-strength gates, WIRE_GATE_5 and wired-nets added."),
              std::string::npos) << log;
    EXPECT_NE(log.find("Net y is driven by both fixed-strength and variable-strength elements."), std::string::npos);
    EXPECT_NE(log.find("Net n2 with non-zero fanout is driven by a single tristate gate."), std::string::npos);
  }
}

// Supply nets of several entities merge into one VCC and one GND; an UNUSED
// net gives no undriven warning; generic words, negative ones included.
TEST(FlatrFlat, SupplyNetsMerge) {
  kyp::test::TempDir dir;
  ASSERT_EQ(oracle(dir.path(), {"small", dir.path().string(), "supply"}).status, 0);
  const RunResult r = flatr(dir.path(), {"stop"});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_predicted(dir.path(), "stop");
  expect_loads(dir.path(), "stop");
  const std::string log = kyp::test::read_file(dir / "flatr.log");
  EXPECT_EQ(log.find("undriven"), std::string::npos) << log;
  EXPECT_NE(log.find("-ve generic expression -4"), std::string::npos) << log;
}

// Bidirectional top ports split into an output and an input side joined by
// a DEL, driven inside (wired elements on the port nets, two tristates on
// one of them).
TEST(FlatrFlat, BidirectionalTopPorts) {
  kyp::test::TempDir dir;
  ASSERT_EQ(oracle(dir.path(), {"small", dir.path().string(), "bidir"}).status, 0);
  const RunResult r = flatr(dir.path(), {"btop"});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_predicted(dir.path(), "btop");
  expect_loads(dir.path(), "btop");
}

// 150 levels of hierarchy: names of any depth.
TEST(FlatrFlat, DeepHierarchy) {
  kyp::test::TempDir dir;
  ASSERT_EQ(oracle(dir.path(), {"small", dir.path().string(), "deep"}).status, 0);
  const RunResult r = flatr(dir.path(), {"dtop"});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_predicted(dir.path(), "dtop");
  expect_loads(dir.path(), "dtop");
}

// A driven supply net and a NOR_LATCH: the name files are written, no
// circuit, the older circuit is removed and the status says so.
TEST(FlatrFlat, RejectedElementsRemoveTheOldCircuit) {
  kyp::test::TempDir dir;
  ASSERT_EQ(oracle(dir.path(), {"small", dir.path().string(), "rejected"}).status, 0);
  kyp::test::write_file(dir / "rtop.ckt", "an older circuit");
  const RunResult r = flatr(dir.path(), {"rtop"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_FALSE(fs::exists(dir / "rtop.ckt"));
  EXPECT_TRUE(fs::exists(dir / "rtop.nnm"));
  EXPECT_TRUE(fs::exists(dir / "rtop.nam"));
  expect_predicted(dir.path(), "rtop");
  EXPECT_NE(r.err.find("VCC driven by element number 2."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("KYP primitive KYP_NOR_LATCH element number 3 not supported by ATG."), std::string::npos) << r.err;
}

}  // namespace
