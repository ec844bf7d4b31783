// Numbered messages. Every diagnostic of the base library and of the
// programs built on it starts with the product word, the program identifier,
// a fixed message number and a severity word:
//     KYP/ATG <500001> WARNING: Command-line: model name defaulting to 'alu'.
// so that users, log readers and wrapper scripts recognise a message by its
// number whatever program printed it. Neither function ends the program
// because of the severity: the caller decides.
#pragma once

#include <cstdarg>
#include <cstdio>

// Severities of a message; a severity above XPT_ABORT prints ABORT too.
enum xpt_severity : int {
  XPT_INFORMATION = 0,
  XPT_CONTINUED = 1,
  XPT_WARNING = 2,
  XPT_ERROR = 3,
  XPT_ABORT = 4,
};

// The printed word of a severity: INFORMATION, CONTINUED, WARNING, ERROR,
// ABORT (also for any severity above 4). A negative severity prints ABORT.
const char* xpt_severity_word(int severity);

// Prints "%s/%s <%d> %s: " (product word and program identifier of kyp_env,
// the number, the severity word) and then the formatted text on `stream`;
// the caller supplies the line end. When the text cannot be printed (a full
// disk), prints "%s/%s %s: Unable to print error message. Perhaps disk is
// full?\n" on standard output and exits with status 1. The base library's
// own messages go to standard output.
void xpt_err(FILE* stream, int severity, int number, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The same as xpt_err with an argument list.
void vxpt_err(FILE* stream, int severity, int number, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
