// The VHDL compiler's messages.
//
// Every diagnostic of the compiler goes through one reporter,
// `xptMsgManager`: the caller names its package and module, a severity and a
// message code, and passes the arguments of the message's format. The
// reporter takes the format from the severity's table, writes one message to
// standard error and, when it is open, to the log, and counts it.
//
//   severity 0 information     no word          information_msg_table (7)
//   severity 2 warning         "warning: "      warning_msg_table (33)
//   severity 3 error           "error: "        error_msg_table (159)
//   severity 4 compiler error  "abort: "        hazard_msg_table (3)
//
// Messages of module "vhd" (the compiler proper) carry the source place:
// "`file', line N, " before the word; messages of other modules ("smo", the
// intermediate-file writers) only the word. Errors and compiler errors are
// hard errors: they stop the writing of intermediate files and the
// expansion but not the compilation; nothing here ends the program.
//
// This layer is the compiler's own, not lib/vcmsg's `vcmsg`: its own tables
// (in this namespace, since the names are the same), prefixes and per-file
// counts. It shares lib/vcmsg's counters `number_of_messages` ...
// `number_of_hard_errors`, so that `vc::get_hard_error_count` sees the
// compiler's hard errors, and formats with lib/vcmsg's `vcformat`.
//
// A code outside its table, or a severity without a table, is reported as
// compiler error 1 ("Unknown error message") instead.
#pragma once

#include <array>
#include <cstdio>
#include <initializer_list>

#include "lib/vcmsg/vcfmt.h"

namespace vh {

// One message: its code (equal to its position) and its format.
struct msg_record {
  int code;
  const char* text;
};

extern const msg_record information_msg_table[7];
extern const msg_record warning_msg_table[33];
extern const msg_record error_msg_table[161];
extern const msg_record hazard_msg_table[3];

// Severities.
enum : int { SEV_INFORMATION = 0, SEV_WARNING = 2, SEV_ERROR = 3, SEV_HAZARD = 4 };

// Source words that every caller passes.
inline constexpr const char* package_name = "kyp";
inline constexpr const char* module_name = "vhd";

// Counters of this layer (the shared ones are vc::number_of_messages,
// vc::number_of_informations, vc::number_of_warnings, vc::number_of_errors
// and vc::number_of_hard_errors).
extern int number_of_hazards;
// Per severity (slot 1 stays 0): messages of module "vhd" while the current
// source file is read (the driver clears it before each file) ...
extern std::array<int, 5> total_file_error_count;
// ... and every message since the parse of the current source began.
extern std::array<int, 5> total_program_error_count;
// Hard errors recorded at the start of the current design unit.
extern int current_hard_error_count;
// Failed opens of source and listing files.
extern int open_file_error_count;

// Reports message `code` of the severity's table; see the top of this file.
void xptMsgManager_args(const char* package, const char* module, int severity, int code,
                        std::initializer_list<vc::FmtArg> args);
template <class... A>
void xptMsgManager(const char* package, const char* module, int severity, int code,
                   const A&... args) {
  xptMsgManager_args(package, module, severity, code, {vc::FmtArg(args)...});
}

// The parser's and the allocator's error entry. "syntax error" reports
// error 6 with the current token's text (and the recovery text when option
// word 6 is on), or error 102 when there is no token, then a delayed
// undeclared name; any other text is written as "<program>: <text> near
// line N." (or without the line outside the parse) followed by compiler
// error 0.
void yyerror(const char* text);

// Counts a failed open and writes "<program>: could not open <what> file
// "<path>"" to standard error.
void open_file_error(const char* program, const char* what, const char* path);
// 1 when no open has failed in the run.
int no_open_file_error();

// Errors plus compiler errors since the parse of the current source began.
int report_current_hard_error_count();
// Records that count as the mark of the design unit that begins; returns 1.
int record_current_hard_error_count();
// 1 when hard errors were reported since the mark, else 0.
int new_hard_error_found();

// Held errors (index checks while a port map is parsed, undeclared names
// with arguments): see vh_msg.cpp for the order in which they are reported.
void delay_error_message(const char* name);
void change_error_message();
void hold_error_message(const char* name, int left, const char* direction, int right);
void hold_nullslice_message(const char* name, int left, const char* direction, int right);
void cancel_error_message();
void confirm_error_message();

// Writes the message counts (indexed by severity) of a file or unit:
// nothing when all are 0, one line when one severity counted, else a header
// "In <what> <name>" and one indented line per severity.
void print_error_summary_to_file(std::FILE* file, const std::array<int, 5>& counts,
                                 const char* what, const char* name);
// print_error_summary_to_file on standard error.
void print_error_summary(const std::array<int, 5>& counts, const char* what, const char* name);

}  // namespace vh
