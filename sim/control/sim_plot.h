// The print order file (.ord: nets, buses and "$" placeholders, read into a
// vector), the tester vector file writer (.tvc: one value line, SCAN_IN
// line or STROBE_IDDQ line per vector) and the "info states" legend.
#pragma once

#include <cstdio>

struct sim_vec;

// Adds the entries listed in the stream to the vector and returns it. The
// vector name "IN" (any case) takes input-side nets and refuses decimal
// buses; "PRINT" gets a placeholder column for a name it cannot resolve.
// The caller opens and closes the stream; the file name is for messages.
sim_vec* read_ord_file(sim_vec* vec, const char* vec_name, FILE* stream, const char* file_name);

// Writes the current vector to the tester vector file (nothing when none is
// open or during a trial simulation); called once per vector.
void sim_print_tvc_file();

// "info states": the legend of the state letters and tester characters.
void info_states_cmd(char* args);

// Registers "info states" (start-up).
void initialize_plot();
