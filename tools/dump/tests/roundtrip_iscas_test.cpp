// The VHDL round trip on every shared ISCAS-85/-89 netlist: vlcc compiles
// the Verilog, vhdump prints it as VHDL, GHDL analyses the print under
// VHDL-93 and VHDL-2008, vhcc and flatr compile the print again, vlogdump
// prints the result as Verilog, and Yosys and ABC prove that Verilog
// equivalent to the source netlist (flip-flops as D to Q, their set and
// clear checked to sit on supply1 nets). Names are compared regardless of
// case: VHDL identifiers have none.
#include "tools/dump/tests/dump_test_util.h"

namespace {

namespace fs = std::filesystem;

class VhdlRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(VhdlRoundTrip, RecompiledPrintIsEquivalentToTheSource) {
  KYP_REQUIRE_CIRCUITS(circuits);
  const std::string name = GetParam();
  kyp::test::TempDir dir;
  const fs::path source = dumptest::compile_iscas(circuits, dir.path(), name);
  fs::create_directory(dir / "vhdl");
  auto r = dumptest::print_to(dir.path(), "vhdump", {name}, dir / "vhdl" / (name + ".vhd"));
  ASSERT_EQ(r.status, 0) << r.err;

  for (const char* std : {"93c", "08"}) {
    const fs::path work = dir / (std::string("ghdl") + std);
    fs::create_directory(work);
    const auto a = dumptest::python(work, "equiv.py", {"analyse", work.string(), std,
                                                       (dir / "vhdl" / (name + ".vhd")).string()});
    EXPECT_EQ(a.status, 0) << "GHDL --std=" << std << ":\n" << a.out << a.err;
  }

  r = dumptest::vhcc(dir / "vhdl", name + ".vhd");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = dumptest::print_to(dir / "vhdl", "vlogdump", {name}, dir / "vhdl" / "printed.v");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto e = dumptest::python(dir / "vhdl", "equiv.py",
                                  {"verilog-nocase", (dir / "vhdl").string(), source.string(), name,
                                   (dir / "vhdl" / "printed.v").string()});
  EXPECT_EQ(e.status, 0) << e.out << e.err;
  EXPECT_NE(e.out.find("Networks are equivalent"), std::string::npos) << e.out;
}

INSTANTIATE_TEST_SUITE_P(Iscas85, VhdlRoundTrip, testing::Values("c17", "c432", "c499", "c880", "c1355"));
INSTANTIATE_TEST_SUITE_P(Iscas89, VhdlRoundTrip,
                         testing::Values("s27", "s298", "s344", "s349", "s382", "s386", "s400", "s420", "s444",
                                         "s510", "s526", "s641", "s713", "s820", "s832", "s953", "s1196",
                                         "s1238", "s1423", "s1488"));

// Delays keep their absolute time through the loop: 3 ns and 5 ns under
// `timescale 1ns/1ps are 3000 and 5000 ps in the compiled circuit, print as
// 30 and 50 units of 100 ps, and come back as #(30, 50) at 100 ps.
TEST(VhdlRoundTripDelays, GateDelaysKeepTheirTime) {
  kyp::test::TempDir dir;
  kyp::test::write_file(dir / "d.v",
                        "`timescale 1ns/1ps\nmodule d (y, a, b);\n  output y;\n  input a, b;\n"
                        "  nand #(3, 5) g (y, a, b);\nendmodule\n");
  auto r = dumptest::tool(dir.path(), "vlcc", {"d.v"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  fs::create_directory(dir / "vhdl");
  r = dumptest::print_to(dir.path(), "vhdump", {"d"}, dir / "vhdl" / "d.vhd");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("generic map (30, 50,"), std::string::npos) << r.out;
  r = dumptest::vhcc(dir / "vhdl", "d.vhd");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = dumptest::tool(dir / "vhdl", "vlogdump", {"d"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("timescale 100ps / 100ps"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#(30, 50)"), std::string::npos) << r.out;
}

}  // namespace

