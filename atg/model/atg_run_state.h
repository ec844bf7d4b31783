// The state of a run that the searches on every floor read and set: the
// present target and the flags its search leaves for the retry ladder, the
// fault list's cursor, the sequential search's present back-frame count,
// the supply lists of start-up, the inputs driving set and reset pins, the
// vector-file flag and the diagnosis report's stream. It is defined on the
// lowest floor so that no floor reaches above itself for it; the code that
// sets each value is named with it.
#pragma once

#include <cstdint>
#include <cstdio>

struct num_descr;
struct pin_cond;

// ---- The fault loop's present target (set by run/atg_fault_loop.cpp) ----
extern int clocking_failures;  // attempts with a clocking failure
extern char termination_code;  // 'D', 'S', 'T' or 'U'
extern int faulty_gate;        // the fault's element
extern int faulty_net;
extern int stuck_val;
extern int gate_input_test;    // 0: output fault, 1: input fault
extern int fan_no;             // input faults: the input's index (pin - 2)
extern int begin_cpu_time;     // CPU time at the target's start, 1/100 s
extern int DOUBTFUL;           // the search is not sure the fault is untestable
// First-choice value per primary input (1..nbr_PI) for the justification.
extern uint8_t* backup_vec;
// Flags the sequential search leaves for the retry ladder (all 0 until a
// search sets them).
extern int clock_fail_flag;
extern int which_ram_used;
extern int which_ram;
extern int deferred_scan_used;

// ---- The fault list's cursor (run/atg_fault_select.cpp) ----
// The list cursor: element number and index within its fault origins.
extern int cur_flt_el_num;
extern int cur_flt_origin_num;

// ---- The sequential search (seq/atg_seq_fault.cpp) ----
// The present back-frame count (0 at the start of a fault) and the flag
// under which storing a state leaves the feedback values alone.
extern int back_frames;
extern int try_present_state;

// ---- Start-up lists (run/atg_sinit.cpp, run/atg_init.cpp) ----
// Supply lists (number cells), filled once after the gate model: gate
// numbers of the gates tied to supply1 / supply0, the input vector
// positions tied to them, and the supply nets' numbers.
extern num_descr* VCC_gate_num_list;
extern num_descr* GND_gate_num_list;
extern num_descr* VCC_vec_index_list;
extern num_descr* GND_vec_index_list;
extern num_descr* VCC_net_num_list;
extern num_descr* GND_net_num_list;
// Inputs driving a set or reset pin: object = input number (1-based),
// value = the input's inactive value.
extern pin_cond* SR_PI_pin_nbr;

// ---- Commands and end of run (run/atg_commands.cpp, run/atg_terminate.cpp) ----
extern int reading_vector_file;       // 1 while a vector file is fault-simulated
// The report's stream; null until the end of run opens it.
extern FILE* diag_file;
