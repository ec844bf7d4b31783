// Stand-ins for the test-mode services that the simulation core uses: the
// toggle totals. The value-change dump, the QVTL and WGL writers, the IDDQ
// fault simulation and commands, the cell-level lookups, the toggle
// analysis and the virtual test-mode logic are real (sim_vcd.h, sim_qvtl.h,
// sim_wgl.h, sim_iddq.h, sim_cell_level.h, sim_toggle.h, sim_tm_control.h,
// included for callers).
#pragma once

#include <cstdint>
#include <cstdio>

#include "sim/testmode/sim_cell_level.h"
#include "sim/testmode/sim_iddq.h"
#include "sim/testmode/sim_qvtl.h"
#include "sim/testmode/sim_tm_control.h"
#include "sim/testmode/sim_toggle.h"
#include "sim/testmode/sim_vcd.h"
#include "sim/testmode/sim_wgl.h"

// Toggle totals: nets that toggled at all, toggles to 0 and to 1.
extern int64_t total_net_toggled;
extern int64_t total_toggle_count_zero;
extern int64_t total_toggle_count_one;
