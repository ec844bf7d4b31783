// Process, file, time and signal services of the operating system behind one
// small, uniform set of calls. Every program of the suite uses them instead of
// the raw system calls, so that interrupted reads and waits are retried, the
// exit paths are the same everywhere, and yes/no answers are plain 1 or 0
// (-1 for a fact that could not be had).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Waits for any child process; retries while the wait is interrupted by a
// signal. Stores the wait status through `status` (may be null) and returns
// the child's process id, or -1 when there is no child to wait for.
pid_t xpt_wait(int* status);

// Reads one character of `stream`, repeating the read when it was
// interrupted by a signal. Returns the character or EOF.
int xpt_fgetc(FILE* stream);

// Reads one line as fgets does, repeating the read when it was interrupted by
// a signal. Returns `buffer`, or null at end of input or on an error.
char* xpt_fgets(char* buffer, int size, FILE* stream);

// Ends the process with `status` after flushing the streams.
[[noreturn]] void xpt_exit(int status);

// Ends the process abnormally (a core image where the system keeps one).
[[noreturn]] void xpt_abort();

// The value of an environment variable, or null when it is not set or
// `name` is null.
const char* xpt_getenv(const char* name);

// The current calendar time in seconds.
time_t xpt_time();

// The system's text of a time: 24 characters and a newline, in a static
// buffer that the next call overwrites.
const char* xpt_ctime(time_t value);

// The user CPU time of the process in hundredths of a second.
int xpt_cpu_time();

// xpt_cpu_time() read again only once the steady clock (no system call)
// shows a millisecond gone since the last reading: for time limits and
// statistics read per fault or per vector. A single-threaded process's
// CPU time grows no faster than elapsed time, so the value is at most a
// millisecond behind, well under the CPU clock's own 10 ms resolution.
int xpt_cpu_time_coarse();

// 1 when `path` is not null and the process may read it, else 0.
int xpt_read_access(const char* path);

// 1 when `path` is not null and the process may execute it, else 0.
int xpt_execute_access(const char* path);

// 1 when `path` can be written: an existing file is tested for write
// access; a missing file is created empty and removed again, and 1 is
// returned when that worked. 0 for a null path or a failure.
int xpt_write_access(const char* path);

// The size of a file in bytes, or -1 when it cannot be examined.
int64_t xpt_get_file_size(const char* path);

// The time of last modification of a file in seconds, or -1.
time_t xpt_get_file_timestamp(const char* path);

// Renames a file: 1 on success, 0 on failure or a null name.
int xpt_rename_file(const char* old_path, const char* new_path);

// Removes a file: 1 when it was removed, 0 on failure or a null path.
int xpt_remove_file(const char* path);

// Replaces the trailing "XXXXXX" of `templ` in place by a unique suffix and
// creates that file (empty, readable and writable by the owner only), so
// that no other process can take the name between its choice and its use.
// Returns `templ`, or null for a null or empty template or when no file
// could be created. The caller removes the file when done with it.
char* xpt_mktemp(char* templ);

// Runs `command` through the shell and waits for it. Returns the command's
// exit status when it ended normally, 128 + the signal number when it was
// ended by a signal (a killed command must not look like a success), and -1
// when the shell could not be run.
int xpt_execute_system(const char* command);

// Runs a program without a shell and waits for it. `argv[0]` is the
// program (searched in PATH when it holds no '/'); every entry reaches the
// program unchanged, blanks, quotes and ';' included. Standard input is
// /dev/null; standard output goes to `out_path` (created or truncated; null
// keeps the caller's), standard error too when `errors_too` is set. Returns
// the exit status when the program ended normally, 128 + the signal number
// when a signal ended it, 127 when the program could not be found or
// started, and -1 for an empty vector or an output file that could not be
// opened (nothing is run then). The program ends (SIGTERM) when the caller
// dies, and is ended by the caller's clean-up on a terminating signal
// (xpt_children.h): no child goes on writing after the run it belongs to
// is over.
int xpt_run_program(const std::vector<std::string>& argv, const char* out_path, bool errors_too);

// The signal handler type of the two trap calls below.
using xpt_signal_handler = void (*)(int);

// Installs `handler` for SIGFPE, SIGBUS, SIGSEGV and SIGSYS when `mode`,
// taken as unsigned, is above 1; else restores their default actions.
// Actions have an empty mask and SA_RESTART. Returns 1 when every action
// was installed, 0 at the first failure.
int xpt_signal_trap_program_error(int mode, xpt_signal_handler handler);

// Installs for SIGINT the default action (mode 0), "ignore" (mode 1) or
// `handler` (any other mode), with an empty mask and no flags. Returns 1 on
// success, 0 otherwise.
int xpt_signal_trap_break_key(int mode, xpt_signal_handler handler);

// Adds SA_RESTART to the current action of SIGALRM, keeping its handler.
// Returns 1 on success, 0 otherwise.
int xpt_signal_init();

// The available swap space in units of 1000 KB, from which the simulation
// core derives its default memory limit; 0 when it cannot be measured or
// lies outside 4..2000. Read from /proc/meminfo (SwapFree), or from the
// system's sysinfo report when that file cannot be read.
int xpt_get_swap_limit();

// The same measure from a file in the /proc/meminfo format (its SwapFree
// line, in kB); 0 when the file or the line is missing. Used by
// xpt_get_swap_limit and by tests.
int xpt_swap_limit_from_meminfo(const char* path);

// The measure for a number of available kilobytes: kb / 1000 when that lies
// within 4..2000, else 0.
int xpt_swap_limit_from_kb(int64_t kb);
