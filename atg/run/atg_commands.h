// The test generator's own commands (registered by initialize_natg_cmd
// before the core's set-up, so the start-up command files can use them):
// unfreeze_pin, freeze_pin, quit (hidden alias q), vector_file, sim,
// clock_input, scan_enable, scan_disable, conflicts; and the vector-file
// state they share with the sequential initialisation.
#pragma once

#include <cstdint>

#include "atg/atg_run_state.h"

// The vector-file state: vector_file / vector_file_name are the core's
// (sim_vec_source.h, sim_options.h).
extern uint8_t vector_file_end_met;   // 1 once the whole file was simulated
extern uint8_t usr_fault_simed_afile; // set once a user vector file was simulated

// Registers the nine commands and the hidden alias, in their order.
void initialize_natg_cmd();

// Fault-simulates the vector file from step 3 of the sim command on;
// silent when its end was already reached (the seed vectors).
void atg_vector_read();

// Closes the vector stream, frees its name, clears the end and reading
// flags; returns 1.
int close_vector_file();

// The handlers (argument text or null).
void natg_unfreeze_pin_cmd(char* args);
void natg_freeze_pin_cmd(char* args);
void natg_quit_cmd(char* args);
void natg_vector_file_cmd(char* args);
void natg_sim_cmd(char* args);
void natg_clock_input_cmd(char* args);
void natg_scan_enable_cmd(char* args);
void natg_scan_disable_cmd(char* args);
void natg_conflicts_cmd(char* args);
