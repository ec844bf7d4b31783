// The end-of-run fault reports of a fault simulation: the settlement of
// every fault's final status, the coverage summary, the fault lists
// appended to the detected-fault list (.dct), the coverage curve (.stt),
// the output fault list (<outmodel>.out.flt), the boxed time table and the
// `info` topics "statistics" and "detection".
#pragma once

#include <cstdio>

#include "sim/sim_fault.h"

class xpt_outfile;

// Counters that only the settlement computes (the kernel keeps the others,
// sim/kernel/sim_fault_counts.h).
extern int undetected_faults;
extern int atg_wont_faults;
extern int atg_gave_up_faults;
extern int ignore_faults;

// Settles every fault's status from its detection marks and recounts all
// fault counters. Called once at a normal end of a fault simulation.
void determine_final_fault_status();

// The coverage in percent (single precision, 0 when nothing is detected or
// nothing is detectable) of `detected` out of `detectable`.
float sim_fault_coverage(int detected, int detectable);

// Writes the coverage summary; nothing for a null stream. `final` non-zero
// reports one vector fewer than vector_count (the run's last count).
void print_fault_stat(FILE* stream, int final);

// The fault lists appended to the detected-fault list at the end of a run;
// each writes nothing when its counter is 0.
void print_probable_detects(FILE* stream);
void print_suspended_faults(FILE* stream);
void print_oscillating_faults(FILE* stream);
void print_hyperactive_faults(FILE* stream);

// One fault line in the layout of the kernel's detection lines: a good
// state of 23 prints no states, a net of 0 no detection net.
void print_fault_line(FILE* stream, fault_origin* o, int vector, int net, int good, int faulty);

// The coverage curve's stream (null until its first line) and its name;
// the end of the run closes it with the other streamed outputs.
extern FILE* stt_file;
extern char* stt_file_name;

// One coverage-curve line in <outmodel>.stt when a count changed; `final`
// 1 on the last call of a run (always a line, then "EOF").
void sim_print_stt_file(int final);

// Starts the coverage curve again: an open <outmodel>.stt is emptied and
// the next call of sim_print_stt_file writes its first line. For the test
// generator, which applies its kept vectors again after compacting them.
void sim_restart_stt_file();

// Writes <outmodel>.out.flt: every fault with its settled status. Complete
// or absent: written under a temporary name and renamed into place. A run
// without a fault list to write removes an older list instead.
void print_new_flt_file();

// True when the run has a fault list to write: a circuit, an output model
// name and fault origins (of any weight; a list whose faults all weigh 0
// is written as a header counting no record).
bool sim_new_flt_file_due();

// Removes the <outmodel>.out.flt of an earlier run, for a run that writes
// none, so that it does not stand beside this run's outputs as their list.
// A file that is one of the run's inputs, a folder, and the advisor
// programs' files are left alone.
void sim_remove_stale_flt_file();

// Writes the same list into `file` (opened here) and leaves it for the
// caller to commit, with the pattern file it goes with. False when there is
// nothing to write (not sim_new_flt_file_due) or it could not be opened or
// written (an ABORT message is given).
bool write_new_flt_file(xpt_outfile* file);

// Time stamps: kind 21 at program start, 22 at the end of set-up.
void calc_times(int kind);

// The boxed CPU and elapsed time table.
void print_timing_info(FILE* stream);

// Handlers of the `info` topics "detection" and "statistics".
void info_detection_cmd(char* args);
void info_statistics_cmd(char* args);

// Registers the `info` topics and the display commands "stable_conflict",
// "unknowns" and "toggle_count". Called once by the start-up.
void initialize_printlog();

// Forgets the coverage curve's stream, name and last values (tests).
void sim_reset_fault_reports();
