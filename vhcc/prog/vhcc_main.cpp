// The program vhcc.
#include "vhcc/vh_driver.h"

int main(int argc, char** argv) { vh::vhcc_main(argc, argv); }
