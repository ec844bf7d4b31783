// kyp_duve's table of the simulation core's program hooks.
#pragma once

#include "sim/kernel/sim_program_hooks.h"

// The neutral table with the advisor's per-vector collection as
// dft_collect_data (duve_collect_data) and number cells handed over left
// alone. The start-up installs it before the core's start-up.
core_program_hooks duve_program_hooks();
