// Stand-ins of the stimulus subsystem's later issues (see stimulus_standins.h).
#include "sim/stimulus/stimulus_standins.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "lib/xpt/xpt_util.h"
#include "sim/control/sim_options.h"
#include "sim/kernel/sim_wheel.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_logic.h"
#include "sim/sim_vec.h"
#include "sim/sim_model.h"

// Leaves event vectors without effect: reading a header stops the run with the no-vectors reason,
// and the event hooks apply and free nothing.
void sim_execute_bvc_event(sim_bvc_event*) {}
// Marking the breakpoint done ends the repeat at its first execution.
void sim_execute_bvc_repeat(sim_breakpnt* bp) { bp->done = 1; }
void sim_free_bvc_event(sim_bvc_event*) {}
void sim_free_bvc_repeat(sim_bvc_repeat*) {}
void sim_read_bvc_header() { sim_stop_flag = SIM_STOP_NO_VECTORS; }
void sim_read_bvc_vector() {}
