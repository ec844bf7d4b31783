// kyp_atg with the fault simulation judging the kept vectors: the same run,
// but where the fault loop's own simulation dropped the faults, each
// detected fault is simulated again by the fault simulation from the kept
// vector that detects it first instead of taking that vector's detections
// from the gate model. The tests compare a run of kyp_atg against it.
//
//   atg_kernel_judged_probe <kyp_atg arguments>
#include "atg/atg_compaction.h"
#include "atg/atg_run.h"

int main(int argc, char** argv) {
  atg_compaction_model_detections = 0;
  atg_main(argc, argv);
}
