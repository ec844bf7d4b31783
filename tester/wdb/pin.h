// Pins of the tester (ATE) and of the device (DUT), the pin-file columns
// that tie signals to pins, and the tester's pin formats. Pins and columns
// live in seven hash tables per open database (by id for each kind, by name
// and by number text for each pin kind) and in the text file wdb.p (part bit
// 0x2, shared with the pin groups). Pin formats sit in a slot array of the
// database and are saved as the first section of the tester data file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tester/wdb/idlist.h"
#include "tester/wdb/wdb.h"

struct WDBpinRec {
  int32_t id;
  char* name;
  int32_t number;
  char* numberText;
  int8_t direction;  // 0 in, 1 out, 2 bidirectional, -1 unset
  WDBidList pins;    // connected pins of the other kind
  WDBidList signals;
  WDBidList columns;
  WDBidList auxIds;
  int32_t propertyList;
  int32_t variety;   // 0 normal, 1 reserved, 2 reference, 3 timing, 4 monitor
  char* extraText;
};

struct WDBcolumnRec {
  int32_t id;
  int32_t position;
  int8_t code;
  WDBidList atePins;
  WDBidList dutPins;
  WDBidList signals;
};

// The seven tables (handles of tester/util qrb_hash) and the id counter.
struct WDBpinTables {
  int ateById, dutById, columnById;
  int ateByName, dutByName;
  int ateByNumber, dutByNumber;
  int32_t nextId;
};

struct WDBpinFormat {
  char* name;
  int32_t number;
  uint8_t code;
  int32_t shapeCapacity;
  int32_t shapeCount;
  char* shapes;  // no terminator; positions past shapeCount hold '?'
};

// ---- inquiries (records owned by the tables, or null) ----
WDBpinRec* WDBATEpinInqByID(int db, int id);
WDBpinRec* WDBDUTpinInqByID(int db, int id);
WDBcolumnRec* WDBcolumnInqByID(int db, int id);
WDBpinRec* WDBATEpinInqByName(int db, const char* name);
WDBpinRec* WDBDUTpinInqByName(int db, const char* name);
WDBpinRec* WDBATEpinInqByNumberName(int db, const char* text);
WDBpinRec* WDBDUTpinInqByNumberName(int db, const char* text);
WDBpinRec* WDBATEpinInqByNumber(int db, int n);
// Walks of the id tables (one walk per table at a time).
WDBpinRec* WDBATEpinInqFirst(int db);
WDBpinRec* WDBATEpinInqNext(int db);
WDBpinRec* WDBDUTpinInqFirst(int db);
WDBpinRec* WDBDUTpinInqNext(int db);
WDBcolumnRec* WDBcolumnInqFirst(int db);
WDBcolumnRec* WDBcolumnInqNext(int db);
// The tester-pin count of the database.
int WDBATEpinCount(int db);

// ---- creation and change ----
WDBpinRec* WDBpinNew();
WDBcolumnRec* WDBcolumnNew();
// Give the record a new id and enter it into its tables; the id or -1.
int WDBATEpinInsert(int db, WDBpinRec* pin);
int WDBDUTpinInsert(int db, WDBpinRec* pin);
int WDBcolumnInsert(int db, WDBcolumnRec* column);
// Re-enter a pin by name and number text after either changed; 0 or -2.
int WDBATEpinRehash(int db, int id);
int WDBDUTpinRehash(int db, int id);
// number := n, numberText := "n" (rehash afterwards).
int WDBpinSetNumber(int db, WDBpinRec* pin, long n);
// Sets the direction of every tester pin of the signal.
int WDBpinSetDirection(int db, int signal, int direction);

// ---- removal ----
int WDBATEpinDelete(int db, int id);
int WDBDUTpinDelete(int db, int id);
int WDBcolumnDelete(int db, int id);
// Remove every reference to the pin (signals, connected pins, columns, its
// property list), then delete it.
int WDBATEpinPurge(int db, int id);
int WDBDUTpinPurge(int db, int id);

// ---- the part (0 or -2) ----
int WDBpinOpen(int db, int hashSize);
int WDBpinReload(int db);
int WDBpinSave(int db, const char* dir);
int WDBpinClose(int db);
int WDBpinDestroy(int db);
int WDBpinCopy(const char* dst, const char* src);
int WDBpinDeleteFile(const char* dir);
extern const WDBpartOps wdbPinOps;

// ---- pin formats ----
// Reads the pin-format section from stream (null: just empties the slots).
int WDBpinFormatInit(int db, FILE* stream);
int WDBpinFormatSave(int db, FILE* stream);
// Stores format, or finds an equal stored one (*isNew 0); the slot or -1.
int WDBpinFormatInsert(int db, WDBpinFormat* format, int* isNew);
int WDBpinFormatDelete(int db, int index);
WDBpinFormat* WDBpinFormatInqByID(int db, int index);
const char* WDBpinFormatInqName(int db, int index);
// The filled slots in increasing order (caller frees), null when none.
int* WDBpinFormatInqAll(int db, int* n);
int WDBpinFormatInqByName(int db, const char* name);
WDBpinFormat* WDBpinFormatNew();
void WDBpinFormatFree(WDBpinFormat* format);  // not the name
// Inserts one shape at pos (-1 appends; past the end pads with '?').
int WDBformatShapeInsert(WDBpinFormat* format, int pos, char shape);
int WDBformatSetShapes(WDBpinFormat* format, const char* text);
// The number of slots written on save (one past the highest ever filled).
int WDBpinFormatStoredCount(int db);

// Frees the pin formats of a database slot (the container calls it when
// the slot is taken again).
void wdbPinFormatsReset(int db);

// Switches of the pin-file reader; each returns x.
int WDBsetMonitorMode(int x);
int WDBsetNoAlloc(int x);
extern unsigned char monitorMode;
extern unsigned char replacePins;
