// Stand-ins for what the simulator control's later pieces own: the core
// start-up and its identity flags and prompts, the run command, the program
// hooks, the print file, the scan and test-mode settings the options fill,
// and the distributed run. They carry their final names and signatures and
// neutral behaviour; the pieces that own them replace them.
#pragma once

#include <cstdio>

// --- core start-up ---

// Reads the circuit, the fault list and the start-up files and opens the
// vector source. Stand-in: does nothing.
void sim_init_circuit();

// 1 once the test generator's start-up is complete.
extern int sim_init_env_setup;

// Identity flags of the programs built on the core.
extern int tap_flag;        // testability-number program
extern int kyp_duve_flag;   // testability advisor, step identity
extern int kyp_tap_flag;    // testability advisor, testability identity
extern int interactive_lsim_mode;       // test generator in logic-simulation mode
extern int interactive_debug_atg_mode;  // test generator in debug mode

// The prompts; the "prompt" command replaces them.
extern const char* sim_prompt;
extern const char* atg_logic_prompt;
extern const char* atg_fscan_prompt;
extern const char* atg_debug_prompt;

// --- run command and program hooks ---

// The run command: with null runs the simulation to the end of the vectors.
// Stand-in: does nothing.
void sim_cmd(char* args);

// The test generator's termination hook; never returns. Stand-in: ends the
// run through exit_simulation with the status.
[[noreturn]] void call_atg_terminate(int status);

// --- print file ---

// The simulation print file, or null while it is not open.
extern FILE* spt_file;

// --- scan and test-mode settings filled by the options ---

struct sim_pscan_rec {
  char* scan_file_name = nullptr;  // -scan_file or <model>.scn
  char partial_scan = 0;           // -sp
  char full_scan = 0;              // -sf
};
extern sim_pscan_rec pscan_struct;

struct sim_tm_control_rec {
  int tm_control = 0;  // -st: use the scan file's TMI and TPO information
};
extern sim_tm_control_rec tm_control_struct;

struct sim_serialize_rec {
  int reformat = 0;  // -reformat_scan_in
};
extern sim_serialize_rec sim_serialize;

// --- distributed fault simulation ---

// The distributed master's whole run; never returns. Stand-in: a message
// on standard error and status 1.
[[noreturn]] void dfsim_main(int argc, char** argv);

// The worker's handshake with its master, run between the two option
// passes. Stand-in: a message on standard error and status 1.
void sim_slave_handshake();
