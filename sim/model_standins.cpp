// Stand-in of the scan information file reader (see model_standins.h).
#include "sim/model_standins.h"

void sim_read_scn_file() {}
