// Line readers: the buffered reader of the suite's text inputs.
//
// An xpt_file_buf lives in caller storage: xpt_open_file_buf (or
// xpt_init_file_buf), any number of reads, xpt_close_file_buf, then
// xpt_free_file_buf_mem (also after a failed open, to free the copies).
// Every read puts its line or field, NUL-terminated, into `line`, which grows
// in steps of 512 bytes as long lines need it and is reused across reads;
// its content is valid until the next read. `pos` is set to the start of the
// line by every read; callers that cut the line into tokens advance it.
//
// Allowed text is printable ASCII and the blank; tab and newline are handled
// by each reader, STX and ETX by the JEDEC reader. Any other byte (a carriage
// return, a form feed, NUL, a byte of 128 and above) stops reading: the read
// returns -1 with an empty line, message 502001 names the byte, the file and
// the line on standard output, and `error` is set to XPT_FILE_BUF_BAD_BYTE so
// that callers can tell it from the end of the file.
//
// A last line without a final newline is returned like any other line (and
// counted as a line); the next read then gives -1.
#pragma once

#include <cstdio>

// `error` after a failed open or a failed growth of the line buffer.
inline constexpr int XPT_FILE_BUF_FAILED = 1;
// `error` after a read stopped at a byte that is not allowed text.
inline constexpr int XPT_FILE_BUF_BAD_BYTE = 2;

struct xpt_file_buf {
  void* user = nullptr;       // the caller's word, never touched by the readers
  char* file_name = nullptr;  // own copy
  std::FILE* fp = nullptr;
  char* mode = nullptr;       // own copy of the open mode
  char* line = nullptr;       // the current line or field
  char* pos = nullptr;        // read position within `line`
  int size = 0;               // usable size of `line` (grows by 512)
  int line_num = 0;           // newlines consumed so far
  int spare = 0;              // cleared at open
  int error = 0;              // 0, XPT_FILE_BUF_FAILED or XPT_FILE_BUF_BAD_BYTE
  // Set by the caller after the open: a carriage return right before a
  // newline is then part of the line end (the line readers of command input,
  // whose files may have CR LF line ends). Any other carriage return still
  // stops reading.
  bool crlf_line_ends = false;
};

// Opens `file_name` with `mode` for line reading, keeping copies of both.
// 0 when the file is open; 1 (error flag set) when the name or the mode is
// null or the file cannot be opened.
int xpt_open_file_buf(xpt_file_buf* buf, const char* file_name, const char* mode, void* user);

// Sets up a buffer over an already open stream whose line already holds a
// copy of `first_text` (buffer size 8192, or the text's length + 1 when that
// is larger); with a null text no line is made. Returns 0. Used to parse a
// command's argument text and go on reading from standard input.
int xpt_init_file_buf(xpt_file_buf* buf, const char* file_name, const char* mode, std::FILE* stream,
                      const char* first_text, void* user);

// Closes the stream when one is open and forgets it; clears the error flag.
// Returns 0.
int xpt_close_file_buf(xpt_file_buf* buf);

// Frees the name, the mode and the line; sets the size to 0 and clears the
// error flag. Returns 0.
int xpt_free_file_buf_mem(xpt_file_buf* buf);

// Reads the next logical line: the newline ends it (counted, not stored),
// tabs become blanks, a backslash before a newline joins the next line (the
// newline counted). 1 with the line; -1 at the end of the file, at a byte
// that is not allowed text, or when the buffer cannot grow.
int xpt_get_file_line(xpt_file_buf* buf);

// As xpt_get_file_line, but the line ends at `terminator` (not stored, not
// counted); newlines are counted and stored as blanks.
int xpt_get_file_line_term(xpt_file_buf* buf, char terminator);

// As xpt_get_file_line, for tester-format text: "{" starts a comment that
// runs to the next "}" and is dropped (its newlines are not counted; braces
// do not nest); a comment that the file ends inside gives -1.
int xpt_get_zolt_line(xpt_file_buf* buf);

// Reads the next JEDEC field, up to and including its "*", with the white
// space and newlines in front of it (newlines counted and kept, tabs kept).
// An ETX ends the field that holds it; an STX is a field of its own. 1 with
// the field; -1 as for the line readers. Text after the last "*" that holds
// more than white space is returned as a last field.
int xpt_get_jedec_field(xpt_file_buf* buf);

// Reads lines with xpt_get_file_line until one is not empty after comment
// removal: the line is cut at the first `comment_ch` (when it is allowed
// text; NUL cuts nothing) and at the first "--" or "//" outside an escaped
// name, and trailing white space is removed. 1 with the line; -1 at the end.
int xpt_get_nocom_line(xpt_file_buf* buf, char comment_ch);

// The same for tester-format text: xpt_get_zolt_line, with "#", "--" and
// "//" comments outside double quotes and not escaped.
int xpt_get_zolt_nocom_line(xpt_file_buf* buf);
