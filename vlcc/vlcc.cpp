// vlcc: the suite's Verilog compiler.
#include "vlcc/vlcc_main.h"

int main(int argc, char** argv) { return vc::vlcc_main(argc, argv); }
