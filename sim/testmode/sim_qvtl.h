// The QVTL tester program writer: while a simulation runs, the applied
// vectors become a functional test program (pins and their timing sets
// derived from the current timeplate, the pin order, one line of state
// letters per vector, the closing statements). Switched on by the `qvtl`
// command; the run control opens the file and calls these functions.
#pragma once

#include <cstdint>
#include <cstdio>

// The QVTL file (null when off), its name ("null" when switched off) and
// the vector lines written to the current file.
extern FILE* qvtl_file;
extern char* qvtl_file_name;
extern int32_t qvtl_file_vector_count;

// Analyses the pins of the port vector under the current timeplate and
// writes the header to the just opened qvtl_file; when the analysis fails,
// closes the file and switches QVTL output off (error 22601). Call once per
// newly opened file at the run start.
void sim_print_qvtl_header();
// Writes the line of the current vector (nothing when no file is open or
// during a trial simulation); at the vector of a direct scan load closes
// the program and switches the output off (22600). Call at each vector
// boundary.
void sim_print_qvtl_file();
// Writes the closing lines and closes the file; qvtl_file becomes null
// (the name and the vector count are kept).
void sim_print_qvtl_end();
