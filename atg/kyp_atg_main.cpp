// The test generator kyp_atg.
#include "atg/atg_run.h"

int main(int argc, char** argv) { atg_main(argc, argv); }
