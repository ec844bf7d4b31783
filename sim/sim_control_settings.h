// Process-wide settings, identity flags and file names that several floors
// of the core read but that the program entries and the simulator control
// set: the program identity, the simulator options, the run's file names,
// the run-control settings and the output streams of the run. They are
// defined here with their initial values; the option parser and the
// settings commands of sim/control/ store into them.
#pragma once

#include <cstdint>
#include <cstdio>

// ---- program identity (set by the program's entry before the start-up) ----
extern int atpg_flag;      // the test generator (set together with natg_flag)
extern int natg_flag;      // the test generator
extern int KYP_VAVAVU;     // the IDDQ fault-model generator (plain-text load errors, status 0)
extern int kyp_duve_flag;  // testability advisor, step identity
extern int kyp_tap_flag;   // testability advisor, testability identity
extern int tap_flag;       // testability-number program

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
extern int resim_probables;               // -resim_probable [0]
extern int resim_hyperactives;            // -resim_hyper [0]
// The test generator's re-simulation switches of the fault file's gave-up
// and won't-test classes [0].
extern int resim_atg_gave_up;
extern int resim_atg_wont;
extern int vector_limit;                  // -veclimit
extern int vector_limit_selected;
extern int sfsim_good_run;                // -sfg
extern int sfsim_falt_run;                // -sff
// Given flags of options read outside the option layer.
extern int sim_cmd_suppress_unused_selected, sim_cmd_scn_file_selected, sim_cmd_reformat_scan_in_selected;

// ---- the run's file names (null: not given) ----
extern char* vector_file_name;            // -vector_file
extern char* init_so_file_name;           // -init_file / -so
extern char* toggle_file_name;            // -tssin_file
extern char* fault_file_name;             // -fault_file
extern char* sdf_file_name;               // -sdf_file
extern char* log_file_name;               // -log_file or <outmodel>.log
extern char* config_file_name;            // -distconfig
extern char* ord_file_name;               // print order file (MODEL.ord by default; "null" none)

// The vector output file (written per vector) and its name ("null": none).
extern FILE* tvc_file;
extern char* tvc_file_name;
// The detected-fault list of a fault simulation and its name.
extern FILE* dct_file;
extern char* dct_file_name;
// 1 once vcd_dumpvars selected a net.
extern int vcd_dumpvars_flag;
// Net flag: selected for the VCD file by vcd_dumpvars.
inline constexpr uint8_t SIM_NET_VCD_SELECT = 0x80;

// The command echo file's name (<outmodel>.ech); a set name with a null
// stream means that the open failed and echoing is off for the run.
extern char* echo_file_name;
// Echo mode ("echocmd"): every command is written into the echo file.
extern int echo_command_echo_file;

// The simulation print file, or null while printing is off; it may be
// sim_stdout itself.
extern FILE* spt_file;
// Set when a printed net changed in this delta (the kernel sets it; the run
// prints the change when every change is traced).
extern int output_change;
// Set when the print order changed; the print-file header is printed again.
extern int print_vec_change_flag;

// ---- run-control settings (settings commands; defaults in brackets) ----
extern int max_delta;                    // delta steps allowed per time [2000]
extern int oscillation_flag;             // the oscillation watch is on [0]
// Unstable-event flags [1] and their default marks [1: not set by the user;
// the vector reader may change a flag only while its mark is 1].
extern int unstable_show_events;
extern int unstable_cancel_good_events;
extern int unstable_drop_fault_events;
extern int unstable_show_default;
extern int unstable_cancel_default;
extern int unstable_drop_default;
// The stable_conflict settings: option 0 off, 1 bidirectional ports, 2 all
// nets; report 0 report, 1 break, 2 abort.
extern int stable_conflict_option;
extern int stable_conflict_report;

// ---- command input ----

// The current command input: standard input except while a command file is
// read; null after a command file was closed because of a non-ASCII
// character (the file is then finished).
extern FILE* sim_stdin;
// 1 while a start-up file runs (commands protect command-line choices).
extern int sim_reading_init_file;
// Set by a run command from a breakpoint's list or the test generator's
// continue command; the test generator's readers stop on it.
extern int continue_cmd_executed;

// A timeplate and one channel of it (records of the run control).
struct timepl;
struct timepl_chan;

// The current timeplate; null before the default timeplate exists
// (defined with the timeplates, sim/stimulus/sim_timepl.cpp).
extern timepl* sim_timepl_ptr;

// The channel of a net in the current timeplate: null when there is no
// current timeplate, the number is not a net or the net has no channel.
timepl_chan* sim_get_net_timepl_chan_ptr(int net);
