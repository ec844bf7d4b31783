// kyp_atg without the compaction of its vectors: the same run, the fault
// loop's vectors fault-simulated as they are applied (the fault loop's own
// simulation is off with the compaction) and written as they were
// generated. The tests compare a run
// of kyp_atg against it.
//
//   atg_uncompacted_probe <kyp_atg arguments>
#include "atg/atg_compaction.h"
#include "atg/atg_run.h"

int main(int argc, char** argv) {
  atg_compaction_enabled = 0;
  atg_main(argc, argv);
}
