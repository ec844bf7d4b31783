// Stand-ins of the test generator's later stages (see atg_standins.h).
#include "atg/atg_standins.h"

#include <cstdio>

#include "atg/atg_dalg.h"
#include "atg/atg_fault_loop.h"
#include "atg/atg_gate.h"
#include "atg/atg_pin_lists.h"
#include "atg/atg_random_fill.h"
#include "atg/atg_search_lists.h"
#include "atg/atg_settings.h"
#include "atg/atg_side_lists.h"
#include "atg/atg_terminate.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/xpt_syscalls.h"
#include "sim/atg_standins.h"
#include "sim/control/sim_options.h"
#include "sim/sim_logic.h"
#include "sim/sim_model.h"
#include "sim/sim_query.h"
#include "sim/stimulus/sim_run.h"
#include "sim/stimulus/sim_timepl.h"
#include "sim/stimulus/sim_vec_reader.h"

// Defines the storage behind globals that other parts of the generator share, and holds no logic
// of its own. Both frontier pointers start null together, which stands for an empty list.
frontier_rec* front = nullptr;
frontier_rec* rear = nullptr;
int clock_fail_flag = 0;
int which_ram_used = 0;
int which_ram = 0;
int deferred_scan_used = 0;
int compact_flag = 0;
// Like the flags above, this has a single definition here; other files reach it through the extern
// declaration in the header.
int atg_mode = 0;
int ps_join_clocks_flag = 0;

