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

// The settings of the settings commands and the strobe-condition lists.
#include "sim/control/sim_settings_cmds.h"
#include "sim/control/sim_nv_option.h"

// ---- Settings of the commands the kernel reads (defaults as given) ----
extern char* ins_file_name;               // initial-state command file, or null
extern int sim_reading_ins_file;          // 1 while that file runs
extern int output_change;                 // a printed net changed in this delta
extern int toggle_count_option;           // toggle counting is on
// The toggle strobe lists under the names the kernel and the run control use:
// count toggles only where set_toggle_strobe holds, never where
// no_toggle_strobe holds.
inline sim_nv_option& sim_toggle_strobe_option = sim_nv_option_set_togs_strobe;
inline sim_nv_option& sim_no_toggle_strobe_option = sim_nv_option_no_togs_strobe;

// ---- Fault simulation: the test generator's re-simulation switches ----
// (fault_file_name, resim_probables and resim_hyperactives are options,
// sim_print_spt_file is the print file's)
#include "sim/control/sim_print_file.h"
extern int resim_atg_gave_up;             // 0
extern int resim_atg_wont;                // 0

// display_cond_node (the condition of a pin-to-pin delay record) is the
// delay-file reader's: model/sim_sdf_cond.h.
#include "sim/model/sim_sdf_cond.h"
