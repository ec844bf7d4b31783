// The WGL waveform writer: while a simulation runs, the applied vectors
// become a WGL file (signal declarations, the timeplates, the scan cell,
// chain and state declarations under virtual scan, one vector statement per
// vector written one vector late, a scan statement at a direct scan load).
// The scan states are collected in <outmodel>.scan.wgl during the run and
// merged into the WGL file at its end. Switched on by the `wgl` command;
// the run control opens the file and calls these functions.
#pragma once

#include <cstdint>
#include <cstdio>

// The WGL file (null when off) and its name ("null" when switched off);
// the scan state definition file and its name; the vector and scan
// statements produced for the current file.
extern FILE* wgl_file;
extern char* wgl_file_name;
extern FILE* wgl_scan_def_file;
extern char* wgl_scan_def_file_name;
extern int32_t wgl_file_vector_count;

// Checks the scan data and writes the header to the just opened wgl_file;
// on failure closes it and switches WGL output off (22701). Call once per
// newly opened file at the run start.
void sim_print_wgl_header();
// Writes the pending vector and builds the current one (nothing when no
// file is open or during a trial simulation). Call at each vector boundary.
void sim_print_wgl_file();
// Writes the last pending vector and the closing lines, merges the scan
// state definitions into the file and closes it.
void sim_print_wgl_end();
