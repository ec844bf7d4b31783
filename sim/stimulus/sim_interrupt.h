// The end of a core program and its signals: exit_simulation (final
// reports in a fixed order, the worker's done message, the exit status),
// the program-error signal handler, the interrupt key (which only sets
// sim_interrupt_trapped_flag, sim_run.h) and the interrupt menu that the
// polling loops open, and the yes-or-no question `query`.
#pragma once

// Ends the program: final reports and outputs, then exit with the status
// (9 after automatic repartition in a worker's normal end). Never returns.
[[noreturn]] void exit_simulation(int status);

// When non-zero, the process ends with this status instead of exit_simulation's
// own, after the final reports ran with the run's status (a program whose
// own report failed late sets it). 0 at start.
extern int sim_exit_status_override;

// The handler of SIGFPE, SIGBUS, SIGSEGV and SIGSYS: at debug level 2 or
// more an abort (core image), else fatal message 21701.
void sim_internal_fatal(int signal_number);

// The SIGINT handler: sets sim_interrupt_trapped_flag.
void sim_interrupt_trapper(int signal_number);

// Installs sim_interrupt_trapper for SIGINT and sim_internal_fatal for the
// program-error signals (the start-up of a core program calls it).
void sim_install_signal_traps();

// The interrupt menu on standard input and output; returns when the user
// resumes (r, or end of input). In the test generator end of input quits
// as q does (the run ends with its files written). Called by the loops
// that see the flag.
void sim_interrupt_handler();

// Asks a yes-or-no question on standard output (the format and values, then
// " (y or n) "); 1 for yes (also at end of input), 0 for no.
int query(const char* format, ...) __attribute__((format(printf, 1, 2)));
