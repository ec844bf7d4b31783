// kyp_duve's table of the simulation core's program hooks.
#pragma once

#include "sim/control/sim_program_hooks.h"

// dft_collect_data is the advisor's per-vector collection
// (duve_collect_data); the other six are neutral, and number cells handed
// over are left alone. main installs it before the core's start-up.
extern const core_program_hooks duve_program_hooks;
