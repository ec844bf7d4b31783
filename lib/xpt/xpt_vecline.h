// Vector-file line helpers, for the tools that walk a vector file: read the
// next significant line, classify it, count the lines of each kind, take the
// time field out of a line, and convert between logic states, their letters
// and their names.
//
// A vector file holds one vector per line: a line of state letters, possibly
// with a time or address field ("@" and a decimal number), or a keyword line
// (SCAN_IN, STROBE_IDDQ, BUS, VECTOR). Comments start with "!", "--" or "//".
#pragma once

#include "lib/xpt/xpt_filebuf.h"

// Line kinds of xpt_get_vec_line_type.
inline constexpr int XPT_VEC_STATE_LINE = 1, XPT_VEC_SCAN_IN_LINE = 2, XPT_VEC_STROBE_IDDQ_LINE = 3,
                     XPT_VEC_BUS_LINE = 4, XPT_VEC_VECTOR_LINE = 5;
// The state code that stands for no state.
inline constexpr int XPT_VEC_NO_STATE = 23;

// The next line that is not empty after removing "!", "--" and "//" comments
// and trailing white space: 1 with the line in buf->line, -1 at the end.
int xpt_get_vec_file_line(xpt_file_buf* buf);

// The kind of a line: a keyword line (SCAN_IN 2, STROBE_IDDQ 3, BUS 4,
// VECTOR 5; recognised as a prefix after leading white space, ignoring case,
// so BUSES is a BUS line), else 1 (a state line).
int xpt_get_vec_line_type(const char* line);

// Reads the whole vector file and counts its significant lines by kind (BUS
// and VECTOR lines count as other lines); returns the number of physical
// lines read, or -1 when the file cannot be opened (counters untouched).
int xpt_count_vec_file(const char* file_name, int* state_lines, int* scan_in_lines,
                       int* strobe_iddq_lines, int* other_lines);

// Takes the time or address field out of the buffer's current line: an "@",
// blanks, and up to 10 decimal digits that fit in 32 bits. 1 with the value
// stored and the field blanked in the line; 0 (value 0, line unchanged) when
// there is none. Digits followed by anything but a blank or the end of the
// line give warning 502000, and the value is still taken.
int xpt_get_vec_time_field(xpt_file_buf* buf, unsigned* value);

// The letter of a logic state 0 to 22; 'e' for any other code.
char xpt_get_vec_state_ch(int state);

// The name of a logic state 0 to 22 (A0 ... C); "error" for any other code.
const char* xpt_get_logic_state_st(int state);

// The logic state whose letter this is (exact case); 23 when none.
int xpt_lookup_vec_state_ch(char letter);

// The logic state named at the start of the text: "0", "1", "X", "Z" exactly;
// else the first state whose name is a prefix, ignoring case; else SA0 or
// SA1, ignoring case; else 23.
int xpt_lookup_vec_state_st(const char* text);
