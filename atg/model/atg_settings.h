// Run settings and option values of the test generator: process-wide,
// set by the entry (options and start-up) and read by every later stage.
// The core's own settings the generator changes (natg_flag, atpg_flag,
// fault_sim_flag, keepsim_undetectables, vector_limit, probable_threshold,
// the file names, save_use_partial_scan_flag) stay declared where the core
// keeps them.
#pragma once

#include <cstdint>

// ---- search limits and modes (start values in brackets) ----
extern int max_backup;             // decision backtrack limit [5000]
extern int MAX_BACK_FRAMES;        // sequential frames per fault (-seq_back_frames) [10]
extern int cpu_limit;              // CPU time per fault, 1/100 s (-time) [50]
extern uint8_t almost_full_scan_mode;  // optimistic deferred partial scan [1]
extern uint8_t min_changes;        // unassigned inputs keep their values [1]
extern int conflict_check_mode;    // conflict checks on internal buses [1]
extern uint8_t try_hard_to_deactivate;  // 1 before the fault loop [0]
extern int podem_flag;             // 1: the combinational generator handles every fault
extern int scan_flag;              // full-scan run (-sf)

// ---- flags of the options (all start at 0) ----
extern int automatic_retry;        // -automatic_retry
extern int compact_test_flag;      // -compact_test
extern int comb_loops_flag;        // -comb_loops
extern int dont_close_latch;       // -dont_close_latch
extern int spit_vectors;           // -excess_vectors
extern int user_clocks;            // -forced_clocks
extern int inhibit_D_random;       // -inhibit_random (and the validation mode)
extern int maximize_goals;         // -maximize_goals
extern int print_percent_flag;     // -print_percent
extern int quick_xor;              // -quick
extern int fault_list_count_up;    // -reverse_fault_list
extern int random_fault_list;      // -randomize_fault_list
extern int use_comb_tap_nums;      // -use_comb_tap_nums
extern int bypass_tap_call;        // -use_existing_tap_file
extern int init_vectors;           // -seed_vectors with a file name
extern int weski;                  // -wesk_internal
extern int validate_scan_chains_flag;  // -validate_scan_chains
extern int scan_leave_unassigned;  // -sn: unassigned scan elements stay unassigned
extern int scan_out_seed_vectors;  // -ss: scan-out vectors with the seed vectors

// ---- the scan options as typed (the child program gets these) ----
extern int atg_opt_st, atg_opt_sp, atg_opt_sf;
extern int atg_opt_scan_file_given, atg_opt_scan_file_set;
extern char* atg_opt_scan_file;    // the -scan_file value as typed

// ---- per-input counters and marks (allocated at start-up) ----
extern int32_t* zeros_count_array;  // nbr_PI counts of 0 values
extern int32_t* ones_count_array;   // nbr_PI counts of 1 values
extern uint8_t* join_flag_array;    // in_pin_count + 4 marks of joined clocks
