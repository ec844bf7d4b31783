// The text vector file reader: raw lines (joins, non-ASCII end), comments,
// IDDQ strobe lines, the line prefix (@time, $timeplate, ${ command blocks),
// the state field of the IN vector (nets, binary, hex, octal, bidir, jedec
// buses) and the per-vector application through the current timeplate.
#pragma once

#include <cstdio>
#include <string>

#include "sim/kernel/sim_run_state.h"

struct sim_vec;

// The current line and its parsed prefix. Offsets index `text`; npos none.
struct sim_vector_buffer {
  std::string text;
  double time = -1;        // time units; -1 when the line has no time
  int cmd_block = 0;       // the line opens a command block
  size_t timepl_name = std::string::npos;  // start of the timeplate name (cut at its end)
  size_t timepl_name_len = 0;
  size_t state = std::string::npos;        // start of the state field
};
extern sim_vector_buffer vector_buffer;

// The input is exhausted; the last application created no event (the vector
// number of the last stimulus, last_stim_vector_count, is in
// kernel/sim_run_state.h).
extern int no_more_stimulus_flag;
extern int same_stimulus_flag;
// 1 while the command block of a vector file runs; commands that run the
// simulation or open a vector source are refused, output files must be
// plain names.
extern int sim_reading_vector_cmd_block;
// Once-per-process warnings: extra states (21838), scan data ignored (21840).
extern int sim_extra_states_warned;
extern int sim_scan_ignored_warned;

// Reads one raw line into `line` (joins a backslash-newline, tabs become
// blanks, counts newlines in *line_num). 1 for a line, -1 at the end of the
// stream with nothing read or at a character above 127 (warning 21856).
// `join` 0 keeps backslash-newline as is (value-change dumps).
int sim_read_vec_line(std::string& line, FILE* stream, int* line_num, int join = 1);
// Removes "!" comments and "--" / "//" comments (not after a backslash in
// the same word).
void sim_strip_vec_comment(std::string& line);
// Fetches the next non-blank line of the input (sources of a list chained,
// IDDQ strobe lines consumed) into vector_buffer: 1, or -1 at the end.
int sim_get_vec_file_line();
// Parses time, command block, timeplate name and state field of the line.
void sim_parse_vec_line_prefix(sim_vector_buffer& buf);
// Fills the value buffer of `vec` from a state field; returns the columns
// filled. Messages name `source` and `line_num`. When `rejected` is given it
// receives the number of characters skipped as no state of their column
// (each one warned about).
int sim_parse_vec_states(sim_vec* vec, const char* text, const char* source, int line_num, int* rejected = nullptr);
// 1 when a vector (or scan data: *scan 1) was read from the current line.
int sim_get_vector_field(sim_vec* vec, int* scan);
// Recognises a SCAN_IN line: 0 when it is none, 1 when it is one (*scan 1
// only when accepted).
int sim_parse_scan_in_line(int* scan);
// Applies the current vector and schedules the next one.
void sim_get_next_vector();
