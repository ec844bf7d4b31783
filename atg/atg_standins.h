// Stand-ins for the test generator's own later stages, with their final
// names: the end of run, the generator's commands, the fault loop and the
// combinational-loop processing. They live in the generator's library (not
// in the core's stand-in file) because the end of run is a program hook
// that every other program defines itself, and the loop processing clears
// an option flag of the generator.
#pragma once

#include <cstdio>

// One cut gate of a combinational loop (feedback list, newest first).
struct ffb_link {
  int gate;
  int value;  // the stored value
  ffb_link* next;
};

// The feedback list of the loop processing; empty.
extern ffb_link* ffb_list;

// The diagnosis report's stream (the end of run opens it); null.
extern FILE* diag_file;

// Outcome counters of the fault loop: targets given up on the time limit
// ('T'), on the frame limit ('S'), and of the latter those whose fault
// stayed undetected. Stand-in: 0.
extern int ntermT;
extern int ntermS;
extern int ntermS_gave_up;

// The D-algorithm's frontier (front .. rear); empty.
struct frontier_rec;
extern frontier_rec* front;
extern frontier_rec* rear;

// Pin freeze, scan-disable and user clock inputs (pin_cond records: input
// gate - 1 in the object, the value character in the value); empty.
struct pin_cond;
extern pin_cond* global_pin_freeze_list;
extern pin_cond* funct_frozen_inps;
extern pin_cond* clock_net_list;

// Empties the deferred scan-in list. Stand-in: nothing (the list is empty).
void clear_deferred_scan_list();

// The end of run (hook of the core): stand-in calls exit_simulation with
// the status; never returns.
int call_atg_terminate(int status);

// Registers the generator's commands. Stand-in: registers nothing.
void initialize_natg_cmd();

// The fault loop. Stand-in: returns at once.
void scontrol();

// Combinational-loop processing. Stand-in: dep_look_for_loops finds no
// loop (warning 301) and clears comb_loops_flag; the other two do nothing.
void dep_look_for_loops();
void cut_all_loops();
void create_feedback_list();

// ---- per-target description of the fault loop (set per target; the
// searches read it). Stand-ins until the fault loop exists. ----
extern int cur_flt_el_num;    // element of the fault being processed
extern int faulty_gate;       // the fault's element (gate) number
extern int faulty_net;        // the fault's net
extern int stuck_val;         // the stuck-at value
extern int gate_input_test;   // 0 fault on the element's output net, 1 on an input
extern int fan_no;            // input fault: the faulty input's index (0-based)
extern int begin_cpu_time;    // process CPU time at the start of the target, 1/100 s
extern int DOUBTFUL;          // untestability uncertain
extern struct mod_link* tgt_list;  // observation targets of the present step
extern char* backup_vec;      // per input position 1..nbr_PI: first value to try
