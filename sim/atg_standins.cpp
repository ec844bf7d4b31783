// Stand-ins of the test generator (see atg_standins.h).
#include "sim/atg_standins.h"

#include "lib/xpt/sim_alloc.h"
#include "sim/sim_vec.h"

int8_t trial_lsimg = 0;
int8_t trial_dbug = 0;
int save_use_partial_scan_flag = 0;
