// Stand-ins for the simulator control's services and settings that the
// simulation kernel uses and that later control issues own: the settings of the commands the kernel reads,
// with their defaults.
#pragma once

#include <cstdint>
#include <cstdio>

// sim_stdout, sim_print_log, sim_source_cmd and the option settings below
// come from the simulator control itself.
#include "sim/control/sim_cmd_files.h"
#include "sim/control/sim_messages.h"
#include "sim/control/sim_options.h"

// The strobe-condition lists.
#include "sim/control/sim_nv_option.h"

// ---- Settings of the commands the kernel reads (defaults as given) ----
extern int max_delta;                     // delta limit per time step (2000); 0 no limit
extern int unstable_show_events;          // 1
extern int unstable_cancel_good_events;   // 1
extern int unstable_drop_fault_events;    // 1
extern char* ins_file_name;               // initial-state command file, or null
extern int sim_reading_ins_file;          // 1 while that file runs
extern int oscillation_flag;              // the oscillation watch is on
extern int osc_threshold;                 // evaluations per cycle before a report
extern int max_oscillations;              // evaluations per cycle that end the run; 0 none
extern int oscillation_set_to_x_flag;     // drive X instead of ending the run
extern int weak_cmos_x_bhvr_flag;         // CMOS with one half conducting gives X
extern int output_change;                 // a printed net changed in this delta
extern int toggle_count_option;           // toggle counting is on
// The toggle strobe lists under the names the kernel and the run control use:
// count toggles only where set_toggle_strobe holds, never where
// no_toggle_strobe holds.
inline sim_nv_option& sim_toggle_strobe_option = sim_nv_option_set_togs_strobe;
inline sim_nv_option& sim_no_toggle_strobe_option = sim_nv_option_no_togs_strobe;
