// Stand-ins of the circuit model's later counts (see model_standins.h).
#include "sim/model_standins.h"

int sim_bhvr_gate_type_count = 0;
