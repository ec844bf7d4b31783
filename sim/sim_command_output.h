// The output streams of a core run and the printing every floor shares: the
// current command output `sim_stdout` (standard output unless one command
// redirected its output) and the run's log `log_file`, with the two print
// functions that write a text to both.
#pragma once

#include <cstdio>

// The current command output: standard output except during one redirected
// command. Never null while the core runs.
extern FILE* sim_stdout;

// The log stream: equal to `sim_stdout` when no separate log is kept; null
// in the testability-number program.
extern FILE* log_file;

// Prints formatted text on `sim_stdout` and copies it into a separate log.
void sim_print_alog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same as sim_print_alog, but prints nothing in the testability advisor
// and the testability-number program (`dfta_flag`).
void sim_print_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
