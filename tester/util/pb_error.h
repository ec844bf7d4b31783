// Error stack, message logs and fatal errors of the tester database library.
//
// A routine that fails pushes one entry (its name, an error number indexing
// the 128 texts of PBerrorText, the errno of the moment and an optional
// detail) and returns -2 or null; callers above may push their own entries,
// so the stack reads as a trace from the lowest failure outwards. Every
// recording routine saves errno in its entry and then sets errno to 0.
// The stack and both logs hold 32 entries; further entries are dropped.
// The fatal path runs the clean-up handlers pushed with error_handlerPush and
// ends the process with status 1. All of it is process-wide, single-threaded.
#pragma once

#include <cstdio>

// One entry of the error stack. `name` is not copied (a text that lives for
// the run); `detail` is an owned copy or null.
struct PBerrorEntry {
  const char* name;
  int number;
  int savedErrno;
  char* detail;
};

inline constexpr int PB_ERROR_STACK_SIZE = 32;
inline constexpr int PB_LOG_SIZE = 32;
inline constexpr int PB_HANDLER_STACK_SIZE = 32;

// The 128 error texts by number.
extern const char* const PBerrorText[128];

// Pushes an entry (saving errno, then clearing it); a full stack ignores the
// push and leaves errno alone.
void PBpushError(const char* name, int number, const char* detail);
// Removes the newest entry; sets errno to 0.
void PBpopError();
// Removes every entry, sets errno to 0 and returns `value` (for "return
// PBclearError(x)" in callers that accept a probe's failure).
int PBclearError(int value = 0);
// The number of entries.
int PBinqNumErrors();
// Composes the text of entry `row` (0 = oldest) into buf, cut to len - 1
// characters; an empty text for a row outside the stack; nothing for len <= 0.
void PBinqError(int row, char* buf, int len);
// 1 when an entry matches the name (null: any) and the number (0: any).
int PBcheckError(const char* name, int number);
// Prints and removes every entry on standard error, newest first; an entry
// that saved a non-zero errno goes through perror.
void PBdumpErrors();
// The read-only view of one entry, for tests and reports; null outside.
const PBerrorEntry* PBerrorAt(int row);
// "(file) line N: \"text\"" in a module buffer overwritten by the next call.
const char* PBerrorLine(const char* file, int line, const char* text);

// Message logs. `table` is the caller's array of formats (three %s at most).
void ErrorLogInsert(const char* const* table, int index, const char* a1, const char* a2,
                    const char* a3);
void WarnLogInsert(const char* const* table, int index, const char* a1, const char* a2,
                   const char* a3);
// The library's own formats: 0 "Error: Out of Memory", 1 "%s", 2 "%s %s", 3 "%s %s %s".
extern const char* const PBlibLogFormats[4];
void ErrorNoMem();
void ErrorLog1(const char* a1);
void ErrorLog2(const char* a1, const char* a2);
void ErrorLog3(const char* a1, const char* a2, const char* a3);
int ErrorLogCount();
int WarnLogCount();
void ErrorLogClear();
void WarnLogClear();
// Prints every entry in insertion order (kept), then sets errno to 0.
void ErrorLogPrint(FILE* out);
void WarnLogPrint(FILE* out);
// A function that receives each printed text instead of the stream; null
// restores the stream.
using PBlogHandler = void (*)(const char* text);
void ErrorLogSetHandler(PBlogHandler handler);
void WarnLogSetHandler(PBlogHandler handler);

// Fatal errors.
struct ErrorHandler {
  void (*callback)(void* argument);
  void* argument;
};
// Removes earlier occurrences of the record and pushes it on top; a 33rd
// handler ends the process with status 1.
void error_handlerPush(ErrorHandler* handler);
// Removes every occurrence of the record.
void error_handlerDelete(ErrorHandler* handler);
// Runs the handlers (newest first), prints the message and exits with 1.
// Returns only when called again from inside a handler.
void error_exitf(const char* message);

// The replaceable assertion report (module name, line). Its default prints
// the error log and the internal-error notice on standard error; the caller
// then exits with status 1.
extern void (*AssertReport)(const char* module, int line);
void PBdefaultAssertReport(const char* module, int line);
// Report and exit with status 1 (the library's internal-error path).
[[noreturn]] void PBassertFail(const char* module, int line);
inline constexpr const char* ASSERT_FMT = "Assert failed: file %s, line %d\n";

// The program name used by fatal messages and record-file messages ("" until set).
extern const char* QRB_progName;
