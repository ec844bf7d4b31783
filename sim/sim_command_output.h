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

// Closes `f`, an output the run writes as a stream into the file `name`
// (a print file, a curve, a pattern file, the log), with its last writes
// checked, and makes it null; the command output and standard output are
// left as they are. One whose writes failed (a full disk) is removed and
// reported (21014): false then, and sim_streamed_output_failed() is true
// for the rest of the process, so that the run fails at its end.
bool sim_close_streamed_output(FILE*& f, const char* name);

// Closes `f`, which appended to the file `name` from offset `start` (its
// size when it was opened), with its last writes checked, and makes it
// null. When a write failed, a regular file is cut back to `start`, so that
// it holds what it held before and no part of the appended text stands,
// and the failure is reported (21014): false then, and
// sim_streamed_output_failed() is true, as for sim_close_streamed_output.
bool sim_close_appended_output(FILE*& f, const char* name, long long start);

// True once a streamed output of this process was cut short.
bool sim_streamed_output_failed();

// The same as sim_print_alog, but prints nothing in the testability advisor
// and the testability-number program (`dfta_flag`).
void sim_print_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
