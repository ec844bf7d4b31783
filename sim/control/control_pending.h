// Stand-ins for what the simulator control's later pieces own: the core
// start-up and its identity flags and prompts, the run command, the program
// hooks, the print file, the scan and test-mode settings the options fill,
// and the distributed run. They carry their final names and signatures and
// neutral behaviour; the pieces that own them replace them.
#pragma once

#include <cstdint>
#include <cstdio>

struct num_descr;
struct pin_cond;

// --- program identity, prompts and start-up: sim_startup.h ---
#include "sim/control/sim_startup.h"

// --- registrars and services of later control pieces ---

// Registers the simulation command module (sim_choices.cpp) into
// `cmdlist`, per program identity and help class.
void initialize_choices();

// Registers the output-file and report commands. Stand-in: nothing.
void initialize_printlog();
// Records time stamps (21 start, 22 end of set-up). Stand-in: nothing.
void calc_times(int kind);

// --- print file, print order, vector file writer: sim_print_file.h, sim_plot.h ---
#include "sim/control/sim_plot.h"
#include "sim/control/sim_print_file.h"

// --- scan and test-mode settings filled by the options: the kernel's records ---
#include "sim/kernel/sim_scan_descr.h"

// The SCAN_IN reformatting state (sim_serialize; -reformat_scan_in sets on).
#include "sim/stimulus/sim_serial_scan.h"

// --- distributed fault simulation ---

// The distributed master's whole run; never returns. Stand-in: a message
// on standard error and status 1.
[[noreturn]] void dfsim_main(int argc, char** argv);

// The worker's handshake with its master, run between the two option
// passes. Stand-in: a message on standard error and status 1.
void sim_slave_handshake();

// --- per-run outputs, reports and checks of the run control ---

struct sim_vec;

// The vector output file (written per vector) and its name ("null": none).
extern FILE* tvc_file;
extern char* tvc_file_name;
// The detected-fault list of a fault simulation and its name.
extern FILE* dct_file;
extern char* dct_file_name;
// Set when the print order changed; the print-file header is printed again.
extern int print_vec_change_flag;
// The stable_conflict settings: option 0 off, 1 bidirectional ports, 2 all
// nets; report 0 report, 1 break, 2 abort.
extern int stable_conflict_option;
extern int stable_conflict_report;

// One line of the fault coverage curve (final 1 on the last call).
// Stand-in: nothing.
void sim_print_stt_file(int final);
// The time table, the statistics report, the fault coverage summary and
// the lists appended to the detected-fault list. Stand-ins: nothing.
void print_timing_info(FILE* stream);
void print_stat(FILE* stream);
void print_fault_stat(FILE* stream, int final);
void print_probable_detects(FILE* stream);
void print_suspended_faults(FILE* stream);
void print_oscillating_faults(FILE* stream);
void print_hyperactive_faults(FILE* stream);
// Settles the final fault statuses. Stand-in: nothing.
void determine_final_fault_status();
// Writes the output fault list <outmodel>.out.flt. Stand-in: nothing.
void print_new_flt_file();
// Counts (and with mode 2 lists) the nets breaking the rules of a state
// listing kind. Stand-in: 0.
int sim_print_unknowns(int kind, int mode);
// A distributed worker reports how its run ended. Stand-in: nothing.
void send_done_msg(int status);
// A distributed worker reports its progress (at most once a second) at the
// start of every vector fetch. Stand-in: nothing.
void send_status_msg(int vector);
