// Stand-ins of the later circuit-model input readers (see model_standins.h).
#include "sim/model_standins.h"

void init_apf() {}
void sim_read_scn_file() {}
int sim_read_sdf() { return 0; }
