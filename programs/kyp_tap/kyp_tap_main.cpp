// The testability-number program, installed as kyp_tap and as scoap.
#include "programs/kyp_tap/kyp_tap_run.h"

int main(int argc, char** argv) { return kyp_tap_main(argc, argv); }
