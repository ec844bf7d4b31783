// vlogdump and vhdump on s38417, the largest shared ISCAS-89 netlist (tens
// of seconds: ctest label "slow").
#include "tools/dump/tests/iscas_check.h"

TEST(PrintersIscasSlow, S38417) {
  KYP_REQUIRE_CIRCUITS(circuits);
  dumptest::check_iscas(circuits, "s38417");
}
