// The testability-number program, installed as kyp_tap and as scoap.
#include "lib/xpt/sim_alloc.h"
#include "duve/kyp_tap_run.h"

int main(int argc, char** argv) {
  sim_catch_allocation_failures();
  return kyp_tap_main(argc, argv);
}
