// The compilers' message layer: every message of the Verilog compiler and of
// the primitive converter goes through `vcmsg` with a severity and a number.
// The number indexes the severity's own table of texts; the line goes to the
// standard error stream and, once it is open, to the log file; the counters
// below are kept; an abort ends the program with its number as exit status.
//
// Severities:
//   0 information       bare text                      counts an information
//   1 continuation      an empty line                  no count
//   2 warning           "KYP/VLCC WARNING: " + text    counts a warning
//   3 error             "KYP/VLCC ERROR: " + text      counts an error and a hard error
//   4 abort             "KYP/VLCC ABORT: " + text      ends the program (status = number)
//   7 source error      "`file', line N, ERROR: " + text ("SYNTAX ERROR " for number 0)
//                                                      counts an error and a hard error
//   8 source warning    "`file', line N, WARNING: " + text   counts a warning
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "lib/vcmsg/vcfmt.h"

namespace vc {

enum Severity : int {
  SEV_INFORMATION = 0,
  SEV_CONTINUED = 1,
  SEV_WARNING = 2,
  SEV_ERROR = 3,
  SEV_ABORT = 4,
  SEV_SOURCE_ERROR = 7,
  SEV_SOURCE_WARNING = 8,
};

// One entry of a message table: its number (equal to its position) and text.
struct MsgEntry {
  int code;
  const char* text;
};

// The six tables (information 0-20, warning 0-11, error 0-13, abort 0-18,
// source warning 0-15, source error 0-43).
extern const MsgEntry information_msg_table[21];
extern const MsgEntry warning_msg_table[12];
extern const MsgEntry error_msg_table[14];
extern const MsgEntry abort_msg_table[19];
extern const MsgEntry vc_warning_msg_table[16];
extern const MsgEntry vc_error_msg_table[44];

// Message counters, all starting at 0.
extern int number_of_messages;      // every call of vcmsg
extern int number_of_informations;  // severity 0
extern int number_of_warnings;      // severities 2 and 8
extern int number_of_errors;        // severities 3 and 7
extern int number_of_hard_errors;   // severities 3 and 7; reset between phases
extern int hard_error_detected;     // 1 once get_hard_error_count saw a hard error

// The log file; null until the program opens it. Every message line is also
// written here while it is open.
extern std::FILE* log_file;
// Closes the log file `name` with its writes checked and makes log_file
// null. One cut short (a full disk) is removed and ends the program with
// abort 6 ("Cannot close output file"). Called at the end of a run.
void close_log_file(const char* name);

// The place quoted by source messages (severities 7 and 8): the file being
// read and its current line. The programs' scanners keep them up to date.
extern std::string current_input_file;
extern int yylineno;

// Builds the line that vcmsg writes for (severity, code, arguments), with its
// prefix and line end. A code outside the severity's table, or a severity that
// has no table, gives a line saying so instead of reading past a table.
std::string vcmsg_line(int severity, int code, std::initializer_list<FmtArg> args);

// Writes a finished message line to standard error and the log, counts it
// and, for severity 4, ends the program with `code` as exit status.
void vcmsg_emit(int severity, int code, const std::string& line);

// Reports message `code` of the severity's table formatted with the arguments
// (see the table at the top of this file). Does not return for severity 4.
template <class... A>
void vcmsg(int severity, int code, const A&... args) {
  vcmsg_emit(severity, code, vcmsg_line(severity, code, {FmtArg(args)...}));
}

// Abort `code` (severity 4): writes the line and ends the program with
// `code` as exit status. The same as vcmsg(4, code, ...), for callers that
// need the compiler to know that it does not return.
template <class... A>
[[noreturn]] void vcabort(int code, const A&... args) {
  vcmsg_emit(SEV_ABORT, code, vcmsg_line(SEV_ABORT, code, {FmtArg(args)...}));
  std::exit(code);  // not reached: vcmsg_emit ends the program
}

// Source warning 2, "%s not supported - ignored", with the text.
void print_beahvior_warn(const std::string& text);

// The syntax error of the generated parsers: source error 0 ("at or near
// token %s") quoting the text of the token the scanner read last, as given
// by the function registered with set_token_text_source. `msg` (the parser's
// own text) is not printed.
void yyerror(const char* msg);
// Registers the function that yields the scanner's current token text.
void set_token_text_source(const char* (*source)());

// Counter functions.
void reset_hard_err_count();      // hard errors = 0
void reset_warning_count();       // warnings = 0
int reset_error_counts();         // both = 0; returns 1
void add_err_count(int n);        // hard errors += n
void add_warning_count(int n);    // warnings += n
// The hard error count; when it is above 0 also remembers for the rest of
// the run that a hard error was seen (any_hard_error_in_compilation).
int get_hard_error_count();
int get_warning_count();
int any_hard_error_in_compilation();

}  // namespace vc
