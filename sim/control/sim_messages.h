// Numbered messages, the log and the command echo file of the programs built
// on the simulation core.
//
// The core writes to four streams: standard output, the current command
// output `sim_stdout` (standard output unless one command redirected its
// output), the run's log `log_file` and the echo file. A numbered message
// (`sim_xpt_err` of lib/xpt/sim_core_links.h, whose body this module
// installs) appears once on the terminal, once more in a redirection file
// and once in a separate log; a fatal message ends the run through
// `exit_simulation(18)` (the test generator's termination after its
// start-up), and a second fatal message raised while that end of run is
// written ends the process at once with the message number's low byte as
// status (18 when that byte is 0, so that no fatal message exits 0).
#pragma once

#include <cstdarg>
#include <cstdio>

// The current command output: standard output except during one redirected
// command. Never null while the core runs.
extern FILE* sim_stdout;

// The log stream: equal to `sim_stdout` when no separate log is kept; null
// in the testability-number program.
extern FILE* log_file;

// The command echo file (<outmodel>.ech) and its name; a set name with a
// null stream means that the open failed and echoing is off for the run.
extern FILE* echo_file;
extern char* echo_file_name;

// 1 once the first fatal message has been reported.
extern int fatal_error_flag;

// Makes the core's numbered messages (`sim_links.vmessage`) go through
// `sim_control_vmessage` and points `sim_links.exit_simulation` at the run
// control's end of run, and fills the kernel's table of the run control's
// services (sim_install_run_links). Called once at the start of a core
// program.
void sim_control_install_links();

// The core's numbered-message body (see the header comment): severity 0
// information, 1 continuation, 2 warning, 3 error, 4 fatal (does not
// return). In the testability-number program only severities 3 and 4 print.
void sim_control_vmessage(int severity, int number, const char* format, va_list args);

// Prints formatted text on `sim_stdout` and copies it into a separate log.
void sim_print_alog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same as sim_print_alog, but prints nothing in the testability advisor
// and the testability-number program (`dfta_flag`).
void sim_print_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends formatted text to the echo file, opening <outmodel>.ech on first
// use; a failed open is reported once (21700) and echoing stays off.
void sim_print_echo_file(const char* format, ...) __attribute__((format(printf, 1, 2)));
