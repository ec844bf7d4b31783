// The test generator kyp_atg.
#include "atg/atg_run.h"
#include "lib/xpt/sim_alloc.h"

int main(int argc, char** argv) {
  sim_catch_allocation_failures();
  atg_main(argc, argv);
}
