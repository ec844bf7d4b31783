// Stand-ins for the stimulus and run control (end of run, break key,
// vector-file command blocks and state words) that the simulator control
// calls. They carry their final names and signatures; the run control
// replaces them with the real ones.
#pragma once

// Ends the run with the given exit status; never returns. Stand-in: flushes
// the command output, the log and standard output, then exits.
[[noreturn]] void exit_simulation(int status);

// Set by the break-key handler; polled by help listings and the executor.
extern int sim_interrupt_trapped_flag;

// 1 while the command block of a vector file runs (commands typed by the
// file's author); output redirection then accepts plain file names only.
extern int sim_reading_vector_cmd_block;

// The logic state of a state word ("0", "1", "X", "Z" by first character,
// the state names A0 ... PAX, "SA0", "SA1", then the first 21 state
// letters); -1 when it is no state (U and C are not accepted).
int sim_get_value(const char* word);
