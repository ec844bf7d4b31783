// The start-up of every program built on the simulation core: the program
// identity flags and prompts, `sim_init_circuit` (names and defaults per
// identity, log and banner, command registration, circuit, time wheel,
// model data, event pool, fault list, start-up files, first run set-up).
#pragma once

#include <cstdio>

#include "lib/xpt/sim_core_links.h"
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/sim_control_settings.h"
#include "sim/sim_file_names.h"

// ---- program identity (set by the program's entry before the start-up) ----
// atpg_flag, natg_flag, KYP_VAVAVU, kyp_duve_flag, kyp_tap_flag, tap_flag,
// interactive_lsim_mode: sim/sim_control_settings.h.
extern int interactive_debug_atg_mode;  // test generator in debug mode

// 1 once the first-run set-up is done (sim_set_init_env); never cleared.
extern int sim_init_env_setup;

// The prompts (heap copies made by the command registration; "prompt"
// replaces the one in use).
extern char* sim_prompt;
extern char* atg_logic_prompt;
extern char* atg_fscan_prompt;
extern char* atg_debug_prompt;

// ---- settings made or read by the start-up ----
extern int sim_mem_swap_avail;  // swap space in megabytes found at start-up (0 unknown)
extern char* progname;          // the invocation name (set by the program's entry)
extern char* progsubname;       // its part after the last '/'
extern int default_print_vec;   // 1 when PRINT was filled from the circuit's pins
extern int sim_sdf_read;        // result of reading the delay file (0 none read)
extern int zero_delay_count;    // elements without delay-file paths and a zero rise or fall delay

// The start-up (once per process, after the options are parsed). Returns
// when the program may continue; a fatal message ends the process.
void sim_init_circuit();

// The model data step of the start-up: initial-state file name, scan file
// and test-mode logic, last-change times, dead logic, delay file and delay
// summaries, the PRINT vector, the fault value array, the memory reserve.
void sim_init_model_data();

// Creates the initial block of event links: element count / 8 when fault
// simulating, else / 10, at least 32, chained in front of the free list.
void init_event_pool();

// The file-name helpers (sim_sysfile, sim_outmodelfile, make_file_name) and
// the banner line (version_info_file) are in sim/sim_file_names.h.
