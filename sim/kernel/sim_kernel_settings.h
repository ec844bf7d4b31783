// Settings only the kernel reads that the simulator options, the settings
// commands and the output file commands set: the fault simulation's limits
// and thresholds, the initial state, the oscillation watch, the CMOS
// behaviour, the file names the run's input list reads and the
// initial-state command file. Defined here with their
// initial values (in brackets).
#pragma once

// ---- fault simulation (simulator options) ----
extern int load_init_state_value;         // -init_state [8, Z]
extern int load_init_state_rand_option;   // -init_state random [0]
extern int load_init_state_rand_seed;     // [0]
extern int sim_accelerate_vozo_mode;      // -accelerate [1]
extern int hypertrophic_limit;            // -hypertrophic [-1, automatic]
extern int hyperactive_limit;             // -hyperactive [500]
extern int detection_threshold;           // -hard [1]
extern int probable_threshold;            // -probable [5]
// Given flags of those options ("sim_cmd_<option>_selected").
extern int sim_cmd_accelerate_selected, sim_cmd_hypertrophic_selected, sim_cmd_hyperactive_selected;
extern int sim_cmd_hard_selected, sim_cmd_probable_selected;
extern int sim_cmd_no_detect_highz_selected, sim_cmd_no_detect_strength_selected;

// The compact line form of the detected-fault list (numbers, not names).
extern int sim_dct_compact;

// ---- oscillation watch and behaviour (settings commands) ----
extern int osc_threshold;                // evaluations per cycle before a report [0: off]
extern int max_oscillations;             // evaluations per cycle that end the run [0]
extern int oscillation_set_to_x_flag;    // drive X instead of ending the run [0]
extern int weak_cmos_x_bhvr_flag;        // CMOS with one active control gives X [0]

// ---- file names only the run's input list reads (null: not given) ----
extern char* init_so_file_name;           // -init_file / -so
extern char* log_file_name;               // -log_file or <outmodel>.log
extern char* config_file_name;            // -distconfig
extern char* ord_file_name;               // print order file (MODEL.ord by default; "null" none)
// The command echo file's name (<outmodel>.ech); a set name with a null
// stream means that the open failed and echoing is off for the run.
extern char* echo_file_name;
// Echo mode ("echocmd"): every command is written into the echo file.
extern int echo_command_echo_file;

// ---- the initial-state command file ----
// The initial-state command file (<model>.ins, when readable), or null.
extern char* ins_file_name;
// 1 while the initial-state command file runs (its commands are not
// announced in the log).
extern int sim_reading_ins_file;
