// Stand-ins of later kernel parts (see kernel_standins.h).
#include "sim/kernel/kernel_standins.h"

sim_scan_cell* sim_get_scan_el_cell_ptr(int) { return nullptr; }
