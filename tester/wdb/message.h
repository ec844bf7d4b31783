// Messages part of a database (mask 0x40): the message log wdb.m (one line
// per message: kind, code, parameters) and the message texts wdb.mt (per
// kind and code a record of up to five text lines, one of them a wording
// with "@1".."@20" placeholders). Any tool may log messages about the
// database's objects; the consistency checker (check.h) logs kind 2.
// msgindex.cpp groups messages by the object they concern.
#pragma once

#include <cstdint>

#include "tester/wdb/wdb.h"
#include "tester/wdb/wdbutil.h"

inline constexpr int WDB_MSG_MAX_PARAMS = 20;

// Parameter kinds: 0 signal, 1 time plate, 2 subroutine (-1 main), 3 row
// id, 4 pin format, 5 timing generator, 6 text owned by the message, 7
// channel (zero-based), 8 row number, 9 text owned by the caller, 10
// number, 11 TIME (value high, value2 low), 12 direction, 13 scan chain,
// 14 scan cell, 15 and 16 numbers.
struct WDBmsgParam {
  int32_t kind;
  int32_t value;
  int32_t value2;
  char* text;  // kinds 6 and 9 (the value words are unused for them)
};

// A message as read (valid until the next read of the same database).
struct WDBmessage {
  int32_t kind;
  int32_t code;
  int32_t paramCount;
  WDBmsgParam* params;
};

// A text record; texts are owned (malloc) and null when absent.
struct WDBmessageText {
  int32_t kind;
  int32_t code;
  int32_t paramKinds[WDB_MSG_MAX_PARAMS];
  int32_t paramKindCount;
  int32_t low;
  int32_t high;
  char* texts[5];
};

// ---- part operations (0 or -2) ----
int WDBmessageOpen(int db);
int WDBmessageReload(int db);
// Read-only databases: copies the working copies into dir (null: the
// database directory).
int WDBmessageSave(int db, const char* dir);
int WDBmessageCopy(const char* dst, const char* src);
int WDBmessageClose(int db);
int WDBmessageDestroy(int db);
int WDBmessageDeleteFile(const char* dir);
extern const WDBpartOps wdbMessageOps;

// ---- writing ----
// Adds a copy of *param to the pending parameters; -2 when 20 are pending.
int WDBmessageParam(int db, const WDBmsgParam* param);
int WDBmessageParamYank(int db);
// Appends a message with the pending parameters (emptied in every case).
// A text parameter that could not be read back (empty, holding a double
// quote or a line end) refuses the message with -2, nothing written.
int WDBmessageInsert(int db, int kind, int code);
// Appends a text record; texts must hold no double quote or line end and
// fit 509 characters, else -2 and nothing is written.
int WDBmessageTextInsert(int db, const WDBmessageText* text);
// Removes everything (kind -1) or the messages of kind with code (every
// code for -1) together with the text records of that kind. Each file is
// rewritten under a new name beside it and renamed over it; on failure the
// old file stays.
int WDBmessageClear(int db, int kind, int code);

// ---- reading ----
WDBmessage* WDBmessageFirst(int db, int kind);
WDBmessage* WDBmessageNext(int db);
int WDBmessageCount(int db, int kind);
// The message at entry n of the position index built on the first call
// after open; null past the count or on error.
WDBmessage* WDBmessageIndex(int db, int kind, int n);
WDBmessage* WDBmessageFind(int db, int kind, int code);
// 0 and the record in *out (caller frees the texts with
// WDBmessageFreeText); -2 and out->code -1 when none.
int WDBmessageTextFind(int db, int kind, int code, WDBmessageText* out);
void WDBmessageFreeText(WDBmessageText* text);
// Text n (0..4) with its placeholders replaced, in a buffer overwritten by
// the next call (at most 511 characters); null when absent.
const char* WDBmessageFormat(int db, const WDBmessage* message, const WDBmessageText* text, int n);
WDBtimeStamp* WDBmessageTimeStamp(int db);
// The formatted text of one parameter (as in WDBmessageFormat).
const char* wdbMessageParamText(int db, const WDBmsgParam* param);
// 1 when the last message-file operation failed.
extern char wdbMessageError;
// Seeks the message file of db to offset and reads the message there (the
// message index); null at the end or on error.
WDBmessage* wdbMessageReadAt(int db, long offset);
// Rereads the header and returns the offset of the first message, -1 on error.
long wdbMessageRewind(int db);
// Reads the next message from the current position; *start receives its
// offset. Null at the end or on error.
WDBmessage* wdbMessageReadNext(int db, long* start);
