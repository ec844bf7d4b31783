// vlogdump and vhdump on s38417, the largest shared ISCAS-89 netlist: the
// Verilog and the VHDL halves of the check as two cases, so that they run
// side by side (each still tens of seconds: ctest label "slow").
#include "tools/dump/tests/iscas_check.h"

TEST(PrintersIscasSlow, S38417Verilog) {
  KYP_REQUIRE_CIRCUITS(circuits);
  dumptest::check_iscas(circuits, "s38417", true, false);
}

TEST(PrintersIscasSlow, S38417Vhdl) {
  KYP_REQUIRE_CIRCUITS(circuits);
  dumptest::check_iscas(circuits, "s38417", false, true);
}
