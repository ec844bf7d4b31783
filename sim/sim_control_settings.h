// Process-wide settings, identity flags and file names that several floors
// of the core read but that the program entries and the simulator control
// set: the program identity, the simulator options, the run's file names
// and the detected-fault list, the run-control settings. They are defined
// here with their initial values; the option parser and the settings
// commands of sim/control/ store into them. A setting only one floor reads
// is that floor's (kernel/sim_kernel_settings.h, model/sim_model_settings.h,
// stimulus/sim_stimulus_settings.h, testmode/sim_testmode_settings.h).
#pragma once

#include <cstdint>
#include <cstdio>

// ---- program identity (set by the program's entry before the start-up) ----
extern int atpg_flag;      // the test generator (set together with natg_flag)
extern int natg_flag;      // the test generator
extern int KYP_VAVAVU;     // the IDDQ fault-model generator (plain-text load errors, status 18)
extern int kyp_duve_flag;  // testability advisor, step identity
extern int kyp_tap_flag;   // testability advisor, testability identity
extern int tap_flag;       // testability-number program
// The test generator in its logic-simulation mode: its trial simulations
// print what a logic simulation prints (the timeplate's strobe messages).
extern int interactive_lsim_mode;

// ---- simulator options (initial values in brackets) ----

// The model name (the positional argument or -model) and the root name of
// the output files (-outmodel, else the model name); null until parsed.
extern char* modelname;
extern char* out_modelname;

// The core's debug level (low byte of -debug); 0 by default.
extern int8_t debug;

// Picoseconds per simulation time unit (-time_precision, default 100; 0
// counts as 1) and half of it.
extern int ps_precision;
extern int half_ps_precision;

// The delay choice of Verilog min:typ:max delays (-delay): 1 min, 2 typ
// (default), 3 max.
extern int sim_mintypmax_delay_option;

extern int interactive_mode;              // -i [0]
extern int output_all_changes;            // -spt_trace [0]
extern int tester_detects_z;              // -no_detect_highz clears [1]
extern int ignore_strg_detect;            // -no_detect_strength [0]

// ---- the run's file names (null: not given) ----
extern char* vector_file_name;            // -vector_file
extern char* toggle_file_name;            // -tssin_file
extern char* fault_file_name;             // -fault_file
extern char* sdf_file_name;               // -sdf_file

// The name of the vector output file ("null": none).
extern char* tvc_file_name;
// The detected-fault list of a fault simulation and its name.
extern FILE* dct_file;
extern char* dct_file_name;

// Set when a printed net changed in this delta (the kernel sets it; the run
// prints the change when every change is traced).
extern int output_change;

// ---- run-control settings (settings commands; defaults in brackets) ----
extern int max_delta;                    // delta steps allowed per time [2000]
extern int oscillation_flag;             // the oscillation watch is on [0]
// Unstable-event flags [1] (their default marks are the stimulus's).
extern int unstable_show_events;
extern int unstable_cancel_good_events;
extern int unstable_drop_fault_events;
// The stable_conflict settings: option 0 off, 1 bidirectional ports, 2 all
// nets; report 0 report, 1 break, 2 abort.
extern int stable_conflict_option;
extern int stable_conflict_report;

// ---- command input ----

// 1 while a start-up file runs (commands protect command-line choices).
extern int sim_reading_init_file;

// A timeplate and one channel of it (records of the run control).
struct timepl;
struct timepl_chan;

// The current timeplate; null before the default timeplate exists
// (defined with the timeplate queries, sim/sim_timepl_data.cpp).
extern timepl* sim_timepl_ptr;

// The channel of a net in the current timeplate: null when there is no
// current timeplate, the number is not a net or the net has no channel.
timepl_chan* sim_get_net_timepl_chan_ptr(int net);
