// vlogdump and vhdump on every shared ISCAS-85/-89 netlist (s38417 has its
// own test program, labelled "slow").
#include "tools/dump/tests/iscas_check.h"

namespace {

class PrintersIscas : public testing::TestWithParam<std::string> {};

TEST_P(PrintersIscas, PrintedNetlistsAreEquivalentAndRecompileIdentically) {
  KYP_REQUIRE_CIRCUITS(circuits);
  dumptest::check_iscas(circuits, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Iscas85, PrintersIscas, testing::Values("c17", "c432", "c499", "c880", "c1355"));
INSTANTIATE_TEST_SUITE_P(Iscas89, PrintersIscas,
                         testing::Values("s27", "s298", "s344", "s349", "s382", "s386", "s400", "s420",
                                         "s444", "s510", "s526", "s641", "s713", "s820", "s832", "s953",
                                         "s1196", "s1238", "s1423", "s1488"));

// A printed netlist with one gate changed is not equivalent: the oracle can
// fail.
TEST(PrintersOracle, AlteredNetlistIsNotEquivalent) {
  KYP_REQUIRE_CIRCUITS(circuits);
  kyp::test::TempDir dir;
  const auto source = dumptest::compile_iscas(circuits, dir.path(), "c17");
  auto r = dumptest::print_to(dir.path(), "vlogdump", {"c17"}, dir / "printed.v");
  ASSERT_EQ(r.status, 0);
  std::string text = r.out;
  const size_t at = text.find("nand ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 5, "and  ");
  kyp::test::write_file(dir / "altered.v", text);
  auto e = dumptest::python(dir.path(), "equiv.py",
                            {"verilog", dir.path().string(), source.string(), "c17", (dir / "altered.v").string()});
  EXPECT_NE(e.status, 0);
  EXPECT_NE(e.out.find("NOT EQUIVALENT"), std::string::npos) << e.out;
}

}  // namespace
