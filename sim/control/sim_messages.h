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

// sim_stdout, log_file, sim_print_alog and sim_print_log: sim/sim_command_output.h;
// echo_file_name: sim/kernel/sim_kernel_settings.h.
#include "sim/kernel/sim_kernel_settings.h"
#include "sim/sim_command_output.h"
#include "sim/sim_control_settings.h"

// The command echo file (<outmodel>.ech); its name is the kernel's setting
// `echo_file_name`.
extern FILE* echo_file;

// 1 once the first fatal message has been reported.
extern int fatal_error_flag;

// Makes the core's numbered messages (`sim_links.vmessage`) go through
// `sim_control_vmessage`, points `sim_links.exit_simulation` at the run
// control's end of run, and fills the lower floors' tables of control
// services (`sim_control_links`, sim/sim_control_links.h, and the kernel's
// table of the run control's services, sim_install_run_links). Called once
// at the start of a core program.
void sim_control_install_links();

// The core's numbered-message body (see the header comment): severity 0
// information, 1 continuation, 2 warning, 3 error, 4 fatal (does not
// return). In the testability-number program only severities 3 and 4 print.
void sim_control_vmessage(int severity, int number, const char* format, va_list args);

// Appends formatted text to the echo file, opening <outmodel>.ech on first
// use; a failed open is reported once (21700) and echoing stays off.
void sim_print_echo_file(const char* format, ...) __attribute__((format(printf, 1, 2)));
