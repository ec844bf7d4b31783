// Status word, numbered error messages and the process-wide `Spec` record
// of the spec-sheet engine. A reported error appends its row of
// SpecErrorTable to the info log and ORs the row's status bit into
// SpecStatusMask; callers clear it with ss_statusClear. Single-threaded.
#pragma once

#include <vector>

#include "tester/spec/spec_infolog.h"

struct SpecInstance;

using SpecStatus = int;
extern SpecStatus SpecStatusMask;

inline constexpr int SPEC_ERROR_ROWS = 43;
extern const SpecMessageRow SpecErrorTable[SPEC_ERROR_ROWS];

// A cell of a sheet that an error concerns.
struct SpecCellRef {
  SpecInstance* instance;
  int sheet;
  int row;
  int column;
};

// One registered instance (for clients of an editor or server).
// The third client word is the client's notification function, called
// with the client key whenever a note about the instance is posted.
using SpecNotifyFn = void (*)(int key);
struct SpecInstanceEntry {
  SpecInstance* instance;
  void* client1;
  void* client2;
  int key;
  SpecNotifyFn client3;
  int references;
};

struct SpecNote;

struct SpecRecord {
  int instanceCount = 0;                  // entries of `instances`
  std::vector<SpecInstanceEntry> instances;
  std::vector<SpecNote*> notes;           // client notes (spec_notes.h)
  int testerControl = 3;
  int debug = 0;
  int nameWidth = 14;  // widest variable name seen
  int exprWidth = 24;  // widest expression text seen
};
extern SpecRecord Spec;

// Cell error marking belongs to the sheet layer; until it is linked in, a
// hook that the sheet layer sets (null: cells are not marked).
extern void (*SpecMarkCellError)(const SpecCellRef* cell);

// Report row `code` with one, two or two texts (the int is not logged).
const SpecMessageRow* SpecError1(int code, const char* text, const SpecCellRef* cell);
const SpecMessageRow* SpecError2(int code, const char* text, const char* second, const SpecCellRef* cell);
const SpecMessageRow* SpecError3(int code, const char* text, const char* second, int n, const SpecCellRef* cell);
// SpecError1, then the new entry gets the coordinates {b, a, c, d}.
const SpecMessageRow* SpecSheetError(int code, const char* text, int a, int b, int c, int d,
                                     const SpecCellRef* cell);
// Empties the info log's entries and the status; returns x.
int SpecErrorClear(int x);
// The last log entry formatted.
const char* SpecErrorMsg();

struct SpecSheetMsgRecord {
  int a, c, d, b;
  const char* text;
};
// The n-th entry with that status bit, or null.
const SpecSheetMsgRecord* SpecSheetMsg(int statusBit, int n);

const char* ss_statusMsg();
int ss_statusClear(int x);
SpecStatus ss_status();
// The info-log file's text (free() it), empty it, rewrite it from the log.
char* ss_infoLogGet();
int ss_infoLogClear(int x);
int ss_infoLogUpdate(int x);
