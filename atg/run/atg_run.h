// The test generator's entry: start-up in its fixed order, search mode,
// fault loop once, end of run; and the small services the other stages
// call (summary of given-up faults, CPU time report).
#pragma once

// The whole program; does not return (the end of run leaves the process,
// status 0 at the normal end).
[[noreturn]] void atg_main(int argc, char** argv);

// The start-up every run of the generator begins with: the program's
// identity (`description`: the one line -help shows), the command output
// stream, the generator's start values, the options (parsed and checked),
// its commands, and the core's start-up, which reads the circuit. atg_main
// calls it first; a tool that drives the generator's stages itself calls it
// in its place.
void atg_start_up(int argc, char** argv, const char* description);

// Allocates the run's state-element records (flip_flop_array) and its
// per-input counters once the gate model is built (after init_dalg);
// atg_main calls it after the first side lists, a probe in its place.
void atg_alloc_run_records();

// Builds the gate model and chooses the search mode (podem_flag), sets the
// scan marks from the scan file's element list.
void init_dalg();

// Whether the circuit has only element types the combinational generator
// handles (no UDP, tri-state, switch or wired-register element). Read after
// the circuit is loaded.
bool atg_combinational_types_only();

// Prepares the core's scan stimulus list (full scan with state elements).
void gen_scan_list();

// The summary of given-up faults, to the diagnosis report (nonzero
// argument) or standard output; nothing when that stream is not open.
void print_summary(int to_diag);

// The CPU time report (fault simulation, generation, total, vector count)
// to the diagnosis report (nonzero argument, when open) or standard output.
void print_time_used(int to_diag);
