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

// initialize_printlog, calc_times and the end-of-run reports:
#include "sim/control/sim_fault_reports.h"
#include "sim/control/sim_stat_report.h"
#include "sim/control/sim_unknowns.h"

// --- print file, print order, vector file writer: sim_print_file.h, sim_plot.h ---
#include "sim/control/sim_plot.h"
#include "sim/control/sim_print_file.h"

// --- scan and test-mode settings filled by the options: the kernel's records ---
#include "sim/kernel/sim_scan_descr.h"

// The SCAN_IN reformatting state (sim_serialize; -reformat_scan_in sets on).
#include "sim/stimulus/sim_serial_scan.h"

// --- distributed fault simulation ---

// The distributed master's whole run; never returns (sim_dfsim_master.h).
[[noreturn]] void dfsim_main(int argc, char** argv);

// The worker's side: sim_slave_handshake, send_status_msg, send_done_msg.
#include "sim/control/sim_dfsim_proto.h"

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
