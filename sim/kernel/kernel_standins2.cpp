// Stand-ins of kernel state (see kernel_standins2.h).
#include "sim/kernel/kernel_standins2.h"

int sim_reading_ins_file = 0;
