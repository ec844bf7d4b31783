// The fault list file "<model>.flt": the suite's exchange format for faults
// and their statuses, read and written by every program that handles faults.
//
// Layout (text): optional comment lines ("--", "//") and history lines
// ("--$ " with a date and a command line) before the header; the header
// "202\t<circuit time stamp>\t<count>"; then one record per fault:
// "<element>\t<pin>\t<type>\t<status>[\t<weight>][\t<text>]". A line
// longer than 1 MiB is an input error.
//
// A fault list belongs to one compiled circuit: its header carries the
// circuit file's modification time. Call xpt_set_ckt_stamp once (with the
// open circuit file, or with -1 when there is none) before reading or
// writing headers. The layer never ends the program: failures come back as
// negative codes, kept as the error state until xpt_fault_io_error reports
// them.
#pragma once

#include <cstdint>
#include <cstdio>

// Fault status codes.
enum sim_fault_status : int {
  UNDETECTED = 0,
  DETECTED = 1,
  PROBABLE = 2,
  UNDETECTABLE = 3,
  ATG_GAVE_UP = 4,
  HYPERACTIVE = 5,
  SUSPENDED = 6,
  UNEXPECTED = 7,
  IGNORE = 8,
  ATG_WONT = 9,
  OSCILLATES = 10,
  EQUIVALENT = 11,
};

// Number of fault status codes (0 .. 11).
constexpr int XPT_FLT_STATUS_COUNT = 12;

// The status names indexed by code: "UNDETECTED" ... "EQUIVALENT".
extern const char* const flt_status_value_strings[XPT_FLT_STATUS_COUNT];

// The format number written into headers, and the fault-list errors.
constexpr int XPT_FLT_FORMAT = 202;
constexpr int XPT_FLT_ERR_INPUT = -1;    // input error (end of file, bad line)
constexpr int XPT_FLT_ERR_FORMAT = -2;   // unknown format number
constexpr int XPT_FLT_ERR_STAMP = -3;    // circuit time stamp mismatch

// One fault-list record in memory.
struct xpt_flt_rec {
  int32_t element;  // element number, from 1
  int16_t pin;      // pin number, from 1 (pin 1 is the output)
  uint8_t type;     // fault type 0..3 (0 stuck-at-0, 1 stuck-at-1)
  uint8_t status;   // sim_fault_status, 0..11
  int32_t weight;   // a count, 1 by default; a record of weight 0 is not written
  char* text;       // optional text (own copy from sf_malloc, release with sf_free) or null
  void* user;       // left untouched by the reader, for the caller
};

// Number of lines read from the current fault list (reset by the header read).
extern int xpt_fault_file_line;

// With fd -1: no circuit is known, every header read supplies the time stamp;
// returns 0. Otherwise the modification time of the open file fd becomes the
// circuit stamp (the stamp check is on) and is returned (-1 when the file
// cannot be examined; the check is then off). A non-zero `relaxed` makes any
// later stamp difference only a warning (501005); it is never cleared.
long xpt_set_ckt_stamp(int fd, int unused, int relaxed);

// Reads lines up to and including the header and returns the fault count, or
// -1 (end of file, a line that is neither comment nor header, a negative
// count), -2 (format not 200, 201 or 202) or -3 (stamp differs by more than
// 3600 seconds with the check on); a smaller difference warns (501001). With
// `history` non-null, history lines ("--$" and a character) are copied to it
// moved two columns right.
int xpt_read_flt_header(FILE* stream, FILE* history);

// Reads up to n records into recs; returns the number read. Comment lines
// between records are skipped; the end of file, a blank or short line, a
// fault type outside 0..3, a status outside 0..11 or a pin outside 16 bits
// (checked on the values read) stops with error -1 (that record
// is not counted).
int xpt_read_flt(FILE* stream, xpt_flt_rec* recs, int n);

// Reads the rest of a list once the header's count of records is read:
// true when only comment, blank or other lines without a leading number
// follow. A further record means the header counts fewer records than the
// file holds (a damaged or hand-edited list, whose extra faults would be
// dropped without a word): false with error -1, xpt_fault_file_line at
// that record. Readers of whole lists call it after their last record.
bool xpt_read_flt_end(FILE* stream);

// Writes the header "202\t<circuit stamp>\t<count>\n".
void xpt_put_flt_header(FILE* stream, int count);

// Writes the records (weight 0: skipped); a status above 11 stops with error
// -1. Returns the number of records handled (written or skipped).
int xpt_put_flt(FILE* stream, const xpt_flt_rec* recs, int n);

// Writes the comment line "--<text>\n".
void xpt_put_flt_comment(FILE* stream, const char* text);

// Writes a history line: "--$ ", the local date and time ("%a %b %d, %Y
// %H:%M:%S", C-locale names), " <word>" for each word with the continuation
// " \\\n--$   " after every fifth word, then "\n". Programs pass their
// command line.
void xpt_put_flt_topline(FILE* stream, int count, char* const* words);

// Reports the error state on standard output (-3: 501002 with the stamp
// difference, -2: 501003, anything else: 501004) and resets it to 0.
void xpt_fault_io_error();
