// The pattern part of a database (part bit 0x10): the main pattern and the
// numbered subroutines, each an ordered sequence of rows. A row is one page
// of the row file wdb.pd (its page number is its id); the order of each
// sequence and its running sums live in a key tree of wdb.pk (btree.cpp);
// the subroutine table is the text file wdb.ps; scan runs are 16-byte pages
// of wdb.rd.
//
// pattern.cpp: rows, subroutines, opening/saving/closing the part.
// btree.cpp: the key trees. patsearch.cpp: row queries and editing.
#pragma once

#include <cstdint>

#include "tester/util/qrb_time.h"
#include "tester/wdb/wdb.h"

// Row types.
enum {
  WDB_ROW_LOOP_START = 2, WDB_ROW_LOOP_END = 3, WDB_ROW_CALL = 4, WDB_ROW_VECTOR = 5,
  WDB_ROW_ADDR_INC = 6, WDB_ROW_SCAN = 7, WDB_ROW_VECTOR2 = 8
};
constexpr int WDB_ROW_HEAD = 60;  // bytes before the variable part

// A row buffer: the cached page of the row file itself. Integers are
// big-endian in the page; the accessors convert. The variable part (states
// or loop name) follows the 60-byte head.
struct WDBpatternRow {
  unsigned char head[WDB_ROW_HEAD];

  int32_t type() const { return get(0); }
  int32_t rowId() const { return get(4); }
  int16_t cycle() const { return get16(8); }
  int16_t timePlate() const { return get16(10); }
  int32_t ref() const { return get(12); }
  int32_t addressHi() const { return get(16); }
  int32_t addressLo() const { return get(20); }
  int32_t repeat() const { return get(24); }
  int32_t addressIncrement() const { return get(28); }
  int32_t propertyList() const { return get(40); }
  TIME simTime() const { return TIME{get(44), get(48)}; }
  TIME duration() const { return TIME{get(52), get(56)}; }
  void setType(int32_t v) { put(0, v); }
  void setRowId(int32_t v) { put(4, v); }
  void setCycle(int16_t v) { put16(8, v); }
  void setTimePlate(int16_t v) { put16(10, v); }
  void setRef(int32_t v) { put(12, v); }
  void setAddressId(int32_t hi, int32_t lo) { put(16, hi), put(20, lo); }
  void setRepeat(int32_t v) { put(24, v); }
  void setAddressIncrement(int32_t v) { put(28, v); }
  void setPropertyList(int32_t v) { put(40, v); }
  void setSimTime(TIME t) { put(44, t.hi), put(48, t.lo); }
  void setDuration(TIME t) { put(52, t.hi), put(56, t.lo); }
  // The two views of the variable part.
  unsigned char* states() { return reinterpret_cast<unsigned char*>(this) + WDB_ROW_HEAD; }
  const unsigned char* states() const { return reinterpret_cast<const unsigned char*>(this) + WDB_ROW_HEAD; }
  char* name() { return reinterpret_cast<char*>(this) + WDB_ROW_HEAD; }

  int32_t get(int at) const {
    return static_cast<int32_t>((uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) |
                                (uint32_t{head[at + 2]} << 8) | head[at + 3]);
  }
  int16_t get16(int at) const { return static_cast<int16_t>((head[at] << 8) | head[at + 1]); }
  void put(int at, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    head[at] = static_cast<unsigned char>(u >> 24), head[at + 1] = static_cast<unsigned char>(u >> 16);
    head[at + 2] = static_cast<unsigned char>(u >> 8), head[at + 3] = static_cast<unsigned char>(u);
  }
  void put16(int at, int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    head[at] = static_cast<unsigned char>(u >> 8), head[at + 1] = static_cast<unsigned char>(u);
  }
};

// The 4-bit state code of column c of a row.
int WDBrowState(const WDBpatternRow* row, int column);
void WDBrowSetState(WDBpatternRow* row, int column, int code);

// Search key, position and summary; also the key-tree entry (32 bytes,
// big-endian in the pages).
struct WDBkey {
  TIME duration;
  int32_t rows;
  int32_t cycles;
  int32_t addresses;
  int32_t page;
  int16_t repeat;
  int16_t ref;
  uint8_t type;
  uint8_t spare;
  int16_t cycle;
};
static_assert(sizeof(WDBkey) == 32);

// Search methods.
enum WDBmethod { WDB_BY_ROW = 0, WDB_BY_CYCLE = 1, WDB_BY_TIME = 2, WDB_BY_ID = 3, WDB_BY_ADDRESS = 4 };

struct WDBsubroutine {
  int32_t root;  // -1 in a free slot
  char* name;    // null in a free slot
  WDBkey summary;
  int32_t startAddress;
  char visited;
  char changed;
};

// ---- part operations (pattern.cpp; 0 or -2) ----
int WDBpatternOpen(int db, int columns, int cachePages);
int WDBpatternClose(int db);
int WDBpatternSave(int db, const char* dir);
int WDBpatternReload(int db);
int WDBpatternUpdate(int db);
int WDBpatternDestroy(int db);
int WDBpatternDeleteFile(const char* dir);
int WDBpatternCopy(const char* dst, const char* src);
int WDBpatternExists(const char* dir);
int widthToTrueWidth(int columns);
int WDBpatternTrueWidth(int db);
int WDBpatternSetWidth(int db, int columns);
extern const WDBpartOps wdbPatternOps;

// ---- subroutines ----
int WDBsubrInqFirst(int db);
int WDBsubrInqNext(int db);
int WDBsubrInqByName(int db, const char* name);
int WDBsubrInqByNameNoCase(int db, const char* name);
const char* WDBsubrInqName(int db, int index);
int WDBsubrNew(int db, const char* name);
int WDBsubrDelete(int db, int index);
int WDBsubrPurge(int db);
int WDBsubrRename(int db, int index, const char* name);
int WDBsubrAddrSet(int db, int subroutine, int address);
int WDBsubrAddrInq(int db, int subroutine);

// ---- row buffers (reserved pages; release with WDBpatternFree) ----
WDBpatternRow* WDBpatternNew(int db);
WDBpatternRow* WDBpatternFreeNew(int db, WDBpatternRow* row);
int WDBpatternFree(int db, WDBpatternRow* row);
int WDBpatternFreeNoScan(int db, WDBpatternRow* row);
WDBpatternRow* WDBpatternRowCopy(int db, WDBpatternRow* row);
// A heap copy (head and states in one block); free with WDBpatternMemFree.
WDBpatternRow* WDBpatternMemCopy(int db, const WDBpatternRow* row);
// Frees a heap copy; returns null.
WDBpatternRow* WDBpatternMemFree(WDBpatternRow* copy);
void WDBpatternClearRow(int db, WDBpatternRow* row);
void WDBpatternCopyStates(int db, WDBpatternRow* dst, const WDBpatternRow* src);
int WDBinqNumScanCycles(int db, const WDBpatternRow* row);
// The key entry of a row (its measures and identity).
WDBkey patternRowEntry(int db, const WDBpatternRow* row);
// The store's own short reads of rows: reads the row of page `id`
// (reserved), null when it cannot be read; wdbRowRelease leaves the page
// reserved while a caller holds it. wdbRowHandOut records a row given to a
// caller (released by WDBpatternFree).
WDBpatternRow* wdbRowRead(int db, int32_t id);
void wdbRowWrite(int db, const WDBpatternRow* row);
void wdbRowRelease(int db, const WDBpatternRow* row);
WDBpatternRow* wdbRowHandOut(int db, WDBpatternRow* row);
// Drops every caller hold recorded for row page `id` once a deletion has
// freed that page (the freeing already ended its reservation); call it
// instead of WDBpatternFree for a held row that was deleted.
void wdbRowForget(int db, int32_t id);
// The usable tree of a subroutine (-1: main pattern); -1 when none.
int32_t wdbPatternTree(int db, int subroutine);
int32_t wdbStartAddress(int db, int subroutine);

// ---- key trees (btree.cpp) ----
extern const WDBkey zeroKey;
int Blookup(int db, int32_t root, WDBkey* key, int kind);
int Bnext(int db, int32_t root, WDBkey* key, int kind);
int Bprev(int db, int32_t root, WDBkey* key, int kind);
int Bfirst(int db, int32_t root, WDBkey* key);
int Blast(int db, int32_t root, WDBkey* key);
int Binsert(int db, int32_t root, WDBkey* key, const WDBkey* entry, int kind);
int Breplace(int db, int32_t root, WDBkey* key, const WDBkey* entry, int kind);
int Bdelete(int db, int32_t root, WDBkey* key, int kind);
int32_t BnewRoot(int db);
int Bopen(int db);
int BopenKeyFile(int db);
int Bflush(int db);
int Bduration(int db, int32_t root, WDBkey* out);
using BentryFn = int (*)(int db, WDBkey* entry, int32_t id, int kind, int flag);
int BcomputeKeys(int db, WDBkey* summary, int32_t id, int kind, int flag);
using BdeleteFn = void (*)(int db, const WDBkey* entry);
int BdeleteTree(int db, int32_t root, BdeleteFn fn);
using BmaxFn = int (*)(int db, const WDBkey* entry, int* out);
int Bmax(int db, int32_t root, BmaxFn fn, int* out);
using BtraverseFn = int (*)(int db, const WDBkey* entry, void* arg);
int Btraverse(int db, int32_t root, BtraverseFn fn, void* arg);
using BfindFn = int (*)(int db, const WDBkey* entry, int offset, int type, int value);
int Bfind(int db, int32_t root, int start, int type, int value, BfindFn fn);
// Checks the shape of every key tree of the pattern part (the main
// pattern's, each subroutine's, each loop body's): every page is reached
// once, every inner entry holds the sums of the page below it, the pages
// reached are all the pages the key file has in use (a root that names
// another page of a tree leaves the rest unreached), and every row page of
// the row file is named by exactly one leaf entry. 0 when so, -2 with a
// fault ("Btree", 87) otherwise. Reads each key page once.
int BcheckTrees(int db);
// Converts the key file of a database of version 7 or lower.
int convertKeyFile(int db, const char* keyFilePath, int version);
// Set when a walk met a damaged page or nested too deep (cleared by the
// caller before a walk it judges).
extern int wdbBtreeFault;

// ---- queries and edits (patsearch.cpp) ----
WDBpatternRow* WDBpatternInqRow(int db, int subroutine, WDBkey* key, int method);
WDBpatternRow* WDBpatternInqRowNoScan(int db, int subroutine, WDBkey* key, int method);
int WDBpatternInqTimePlate(int db, int subroutine, WDBkey* key, int method);
int WDBpatternLength(int db, int subroutine, WDBkey* out);
int WDBpatternRowCount(int db);
int WDBpatternInsert(int db, int subroutine, WDBkey* key, int method, WDBpatternRow* row);
int WDBpatternDelete(int db, int subroutine, WDBkey* key, int method);
int WDBpatternWrite(int db, int subroutine, WDBkey* key, int method, WDBpatternRow* row);
int WDBpatternDeferUpdate(int db);
int WDBpatternResumeUpdate(int db);
int WDBpatternUpdateCycles(int db, int index);
struct WDBtimePlate;
int WDBpatternUpdatePeriods(int db, const WDBtimePlate* plate);
int WDBpatternDeleteTimePlate(int db, int id);
WDBpatternRow* WDBpatternInqMatch(int db, int subroutine, const WDBkey* key, WDBkey* out);
int WDBpatternNext(int db, int subroutine, int start, int type, int value);
// Fills two new arrays (caller frees with delete[]); subroutineCapacity, or
// -1 with status 5 when a subroutine calls itself (arrays null).
int WDBpatternInqNesting(int db, int** calls, int** loops);
int* WDBsubrInqNesting(int db);
int WDBpatternInqRecursive(int db, int a, int b);
// The recount (kind 4: subroutine id changed/deleted; 5: plate or cycle).
void patternRecount(int db, int id, int kind, int flag);
int patternComputeKey(int db, WDBkey* entry, int32_t id, int kind, int flag);
void wdbRecountOrDefer(int db, int subroutine);
