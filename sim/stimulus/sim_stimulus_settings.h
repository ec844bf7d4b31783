// Settings only the run control and the stimulus read that the simulator
// options and the control's commands set: the vector limit, the serial
// scan-in form, the print file and the tester vector file streams, the
// unstable-event flags' default marks, the command input and the continue
// mark. Defined here with their initial values (in brackets).
#pragma once

#include <cstdio>

extern int vector_limit;                  // -veclimit
extern int vector_limit_selected;
// -reformat_scan_in was given.
extern int sim_cmd_reformat_scan_in_selected;

// The simulation print file, or null while printing is off; it may be
// sim_stdout itself.
extern FILE* spt_file;
// Set when the print order changed; the print-file header is printed again.
extern int print_vec_change_flag;
// The vector output file (written per vector); its name is
// `tvc_file_name` (sim/sim_control_settings.h).
extern FILE* tvc_file;

// The unstable-event flags' default marks [1: not set by the user; the
// vector reader may change a flag only while its mark is 1].
extern int unstable_show_default;
extern int unstable_cancel_default;
extern int unstable_drop_default;

// The current command input: standard input except while a command file is
// read; null after a command file was closed because of a non-ASCII
// character (the file is then finished).
extern FILE* sim_stdin;
// Set by a run command from a breakpoint's list or the test generator's
// continue command; the test generator's readers stop on it.
extern int continue_cmd_executed;
