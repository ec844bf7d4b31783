// Info log of the spec-sheet engine: every reported message kept unformatted
// (its table row and copies of its texts) with counts per class, lookups by
// status bit, printing, and the text file ".spec_infoLog" in the current
// directory. Process-wide; single-threaded.
#pragma once

#include <cstdio>
#include <string>

// One row of a caller's message table; `format` has up to three
// conversions, filled with the entry's texts in order (missing ones empty).
struct SpecMessageRow {
  int code;
  int messageClass;  // 0 information, 1 warning, 2 error
  int statusBit;
  const char* format;
};

struct SpecInfoLogEntry {
  const SpecMessageRow* table;
  int row;
  int statusBit;
  int argCount;
  char* args[3];
  int coords[4];
};

inline constexpr const char* SPEC_INFOLOG_FILE = ".spec_infoLog";

const SpecMessageRow* InfoLogPut(const SpecMessageRow* table, int row);
const SpecMessageRow* InfoLogPut1(const SpecMessageRow* table, int row, const char* a);
const SpecMessageRow* InfoLogPut2(const SpecMessageRow* table, int row, const char* a, const char* b);
// As InfoLogPut2; the number is not kept.
const SpecMessageRow* InfoLogPut3(const SpecMessageRow* table, int row, const char* a, const char* b, int n);
// Copies four sheet coordinates into the last entry.
int* InfoLogAddCoord(int* coords);
int InfoLogCount(int messageClass);
// The n-th (from 0) entry with that status bit, formatted (static buffer),
// its coordinates into out; null when none.
const char* InfoLogGetMsg(int statusBit, int n, int* out);
// The last entry formatted, or "Sorry, no information available.".
const char* InfoLogGetLastMsg();
// "<class>: <text>\n" per entry; flushes.
FILE* InfoLogPrint(FILE* stream);
// Frees the entries' texts; counts become 0. Returns value.
int InfoLogEmpty(int value);
// Appends text to ".spec_infoLog" (kept open between calls); returns text.
const char* InfoLogAdd(const char* text);
// The whole file as a new text (free() it); " " when it cannot be read.
char* InfoLogGet();
// Empties the file; returns value.
int InfoLogClear(int value);
// Prints the log into the existing file from its start (a missing file is
// not created); returns value.
int InfoLogUpdate(int value);
// The number of entries and entry i (0 = oldest; null outside), for tests
// and the status layer.
int InfoLogEntries();
const SpecInfoLogEntry* InfoLogEntryAt(int i);
// Formats a row's format with up to three texts: each conversion takes the
// next text (missing: empty); "%%" is a percent sign. Never reads arguments
// the caller did not give.
std::string SpecFormatMessage(const char* format, const char* a, const char* b, const char* c);
