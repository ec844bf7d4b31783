// udp2kyp: converts the user-defined primitives of Verilog libraries into
// modules built from the suite's primitives (see udp_driver.h).
#include "udp2kyp/udp_driver.h"

int main(int argc, char** argv) { return udp::udp2kyp_main(argc, argv); }
