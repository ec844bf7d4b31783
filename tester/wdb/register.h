// Tester registers: named rows of tester register column values kept in the
// append-only file wdbate.r of the tester part (ate.h). A record is known by
// its byte offset in the file; several records may share a name. Per open
// database an index lists each name with the offsets of its live records;
// a process-wide cache of 10 records, one scratch register and one
// iterator serve the tester-link tool.
//
// File records (big-endian int32): id (own offset, -2 once deleted), name
// length + 1, the name with its NUL, auxWord, column count C, column type
// T (0 bytes, 1 and 2 ints), then C bytes or C ints.
#pragma once

#include <cstdint>

struct WDBtesterReg {
  int id;          // offset in wdbate.r, -1 when not stored
  char* name;      // owned (malloc)
  int auxWord;     // kept as given, -1 for records made here
  int colCount;
  int colType;     // 0 byte columns, 1 int columns, 2 int columns
  int* intCols;               // colType 1
  unsigned char* byteCols;    // colType 0
  int* intCols2;              // colType 2
};

// The register iterator (one per process).
struct WDBregIterator {
  int db;
  char* name;
  int type;
  WDBtesterReg* last;
};

// ---- file and index ----
// (Re)builds the name index of slot db from wdbate.r; 0, -1 (memory, bad
// type) or -2 (short record, index update) after a message on stderr.
int WDBtesterRegInit(int db);
// Frees the index and the shared read record; both maxima become 0.
int WDBtesterRegDispose(int db);
// Stores reg unless an identical record exists (search-on-insert switch
// set): the existing id (*appended 0) or the new one (*appended 1); -1 on
// failure. A stored record of reg's name that does not fit it (count,
// name) means the register file no longer fits the database: the tester
// data are removed and the process ends with status 1.
int WDBtesterRegInsert(int db, WDBtesterReg* reg, int* appended);
// Appends reg without searching; the new id or -1.
int WDBtesterRegPut(int db, WDBtesterReg* reg);
// Marks record id deleted (-2) and drops it from the index; 0 or -2.
int WDBtesterRegDelete(int db, int id);
// Rewrites record id's values from reg (same name, count, compatible
// type); 0 or -2.
int WDBtesterRegReplace(int db, int id, WDBtesterReg* reg);
int WDBtesterRegCount(int db);
int WDBtesterRegInqLength(int db, const char* name);
int WDBregExists(int db, const char* name);
// Allocates (unlock frees) the shared read record the inquiries fill.
int WDBtesterRegBufLock(int db);
int WDBtesterRegBufUnlock(int db);
// The shared read record filled from record id; null on failure.
WDBtesterReg* WDBtesterRegInqByID(int db, int id);
// A new record read from id (free with WDBtesterRegFreeCopy); null on failure.
WDBtesterReg* WDBtesterRegCopyByID(int db, int id);
// File order: the first record, then the record after the last one read
// (deleted records included); *end 1 at the end of the file.
WDBtesterReg* WDBtesterRegInqFirst(int db, int* end);
WDBtesterReg* WDBtesterRegInqNext(int db, int* end);
// The live records of name in file order; *end 1 when not indexed; null
// after the last.
WDBtesterReg* WDBtesterRegInqFirstByName(int db, const char* name, int* end);
WDBtesterReg* WDBtesterRegInqNextByName(int db, const char* name, int* end);
// A new record (id -1, auxWord -1) of count zeroed values; null for a type
// other than 0..2.
WDBtesterReg* WDBtesterRegNew(int db, int type, int count);
void WDBtesterRegFree(int db, WDBtesterReg* reg);
void WDBtesterRegFreeCopy(WDBtesterReg* reg);
// Frees only the values array.
void freeRegisterCols(WDBtesterReg* reg);
// Names with list capacity and record count, on stderr.
void WDBregDumpStat(int db);
// The 16 slots' largest column counts.
int* WDBgetMaxNumCols();

// ---- cached and scratch registers (id -1 = the scratch register) ----
int WDBregCreate(int db, const char* name, int type);
void WDBregMake(int db, const char* name, int type);
// Stores the scratch register unless an identical record exists; the id.
int WDBregUniqify(int db, int* position);
WDBtesterReg* WDBgetRegInProgress();
WDBtesterReg* WDBregInqVal(int db, int id);
// A cached record (release with WDBregFree); null on failure.
WDBtesterReg* WDBregInqByID(int db, int id);
// A new record from the first record of name (free with WDBregFree).
WDBtesterReg* WDBregInqByName(int db, const char* name);
void WDBregFree(int db, WDBtesterReg* reg);
int WDBregSetCol(int db, int id, int column, int value);
int WDBregInqCol(int db, int id, int column);
int WDBregFill(int db, int id, int value);
int WDBregSearchForVal(int db, int id, int value);
int WDBregSetSize(int db, int n);
void WDBregClearCache(int db);
WDBregIterator* WDBregCreateIterator(int db, const char* name, int type);
int WDBregFirst(WDBregIterator* it);
int WDBregNext(WDBregIterator* it);
// Scratch registers "TEMP" holding the int values of each type-1 record of
// name, ending with a null entry (free each with WDBtesterRegFreeCopy, the
// array with std::free); null on failure.
WDBtesterReg** WDBregMakeArray(int db, const char* name);
// The search-on-insert switch (1 at start).
extern int wdbRegSearchOnInsert;
