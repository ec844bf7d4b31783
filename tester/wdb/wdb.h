// The database container of the tester waveform database store: the table
// of 16 open databases (slots), the header file wdb.h, opening a database
// with a chosen set of parts, saving, closing and reloading it, the per-slot
// status code with its texts and the stored check status.
//
// A database is a directory; each part keeps its own files there and offers
// the container seven operations (open, reload, save, copy, close, destroy,
// delete files) through wdbPartTable. A part without an entry there has no
// operations: a mask bit of such a part makes WDBopen fail with -1.
#pragma once

#include <cstdint>

#include "tester/util/qrb_time.h"

// Part mask bits.
enum WDBpartMask {
  WDB_PROPERTIES = 0x1,
  WDB_PINS = 0x2,
  WDB_SIGNALS = 0x4,
  WDB_TIMEPLATES = 0x8,
  WDB_PATTERNS = 0x10,
  WDB_ATE = 0x20,
  WDB_MESSAGES = 0x40,
  WDB_SCANSTATES = 0x80,
  WDB_LABELS = 0x100,
  WDB_EQUATIONS = 0x200,
};

// Check counts; -1 = not checked.
struct WDBcheckStatus {
  int patternErrors;
  int timingErrors;
  int patternWarnings;
  int timingWarnings;
};

using WDBrowCallback = void (*)(int rows, void* arg);
// The report channel of time bindings (equation.h): slot, report code, the
// plate or null, track index, time-set position or TG timing set, TG index,
// edge index, the spec engine's status of the variable lookup.
struct WDBtimePlate;
using WDBtimeEqCallback = void (*)(int slot, int code, WDBtimePlate* plate, int track, intptr_t timeSet, int tg,
                                   int edge, int status);
struct SpecInstance;  // tester/spec: the database's spec sheet (wdb.sdb)

struct WDBsignalSpace;  // the signal namespace of an open database
struct WDBtimePlate;    // timeplate.h
struct WDBcycle;        // timeplate.h
struct WDBsubroutine;   // pattern.h

// State of the properties part (wdb.l, wdb.v) of an open database.
struct WDBpropState {
  int listFile;         // paged-file handle, -1 closed
  int valueFile;        // compressed-file handle, -1 closed
  char* workListPath;   // working copies while not writable
  char* workValuePath;
  int format;           // value-file format 0 or 1
  int hint;             // lowest list number that may be free
  char changed, stripNeeded, deleted;
};

// One open database. The first four ints are the header words of wdb.h.
struct WDBdatabase {
  int32_t version;
  int32_t hostType;
  int32_t patternRoot;
  int32_t initialColumns;
  int openParts;
  // The folder the parts read and write: the private working copy of the
  // database (workcopy.h). `home` is the database's own directory.
  char* path;
  char* home;
  short cachePages;
  short columns;
  int pmode;
  WDBsignalSpace* signals;
  char inUse;
  char writable;
  char modified;
  WDBcheckStatus checkStatus;
  WDBrowCallback rowCallback;
  int rowInterval;
  char* tmpDir;
  WDBtimeEqCallback timeEqCallback;
  SpecInstance* spec;  // owned; null when wdb.sdb is not open
  // Pin part (pin.h): the tables while bit 0x2 is open, the tester-pin
  // count, the hash size of the open, the pin-format slots.
  struct WDBpinTables* pinTables;
  int atePinCount;
  int pinHashSize;
  int pinFormatCapacity;
  struct WDBpinFormat** pinFormats;
  int props;
  int status;
  WDBpropState prop;
  // Time-plate part (timeplate.h): the table of plates by id, the id
  // counter shared with the named cycles, the overlap and the cycles.
  int tpCount;
  WDBtimePlate** tpTable;
  int tpCapacity;
  int tpNextId;
  TIME overlap;
  WDBcycle* cycles;
  short cycleCapacity;
  short cycleCount;
  short cycleCursor;
  // Pattern part (pattern.h): the three page files, their working paths,
  // the subroutine table and the deferred-recount state.
  int keyFile, rowFile, runFile;
  char* runFilePath;
  char* rowFilePath;
  char* keyFilePath;
  int32_t mainStartAddress;
  WDBsubroutine* subroutines;
  short subroutineCount;
  short subroutineCapacity;
  short subroutineCursor;
  int32_t deferDepth;
  int32_t pendingRecount;
};

constexpr int WDB_MAX_OPEN = 16;
extern WDBdatabase openDBs[WDB_MAX_OPEN];

// The operations a part offers the container; each returns 0 or -2.
// open(slot, a, b): a and b are the part's open arguments (cache for
// properties; columns for pins and signals; columns, cache for patterns).
struct WDBpartOps {
  int (*open)(int slot, int a, int b);
  int (*reload)(int slot);
  int (*save)(int slot, const char* dir);
  int (*copy)(const char* dst, const char* src);
  int (*close)(int slot);
  int (*destroy)(int slot);
  int (*deleteFiles)(const char* dir);
};

// Index of a part in wdbPartTable (pins and pin groups share bit 0x2).
enum WDBpartIndex {
  WDBP_PROPERTIES,
  WDBP_PINS,
  WDBP_PINGROUPS,
  WDBP_SIGNALS,
  WDBP_TIMEPLATES,
  WDBP_EQUATIONS,
  WDBP_PATTERNS,
  WDBP_ATE,
  WDBP_MESSAGES,
  WDBP_SCANSTATES,
  WDBP_LABELS,
  WDBP_COUNT
};
// Operations of each built part, null for parts not built. Filled by each
// part's source; tests may put their own operations in.
extern const WDBpartOps* wdbPartTable[WDBP_COUNT];
// The mask bit of a part index.
int wdbPartBit(int part);

// ---- opening and finding ----

// Opens or creates the database in directory `path` with the parts of
// `mask` (bits above 0x200 ignored); the slot or -1. Opening a path that is
// already open returns its slot and opens the parts not yet open.
int WDBopen(const char* path, int writable, int columns, int cachePages, int mask);
// As WDBopen but opens only the time plates (without the spec sheet).
int WDBopenTimeplates(const char* path, int writable, int columns, int cachePages);
// 1 when path is a directory that holds wdb.h.
int WDBexists(const char* path);
// Slot of the open database with exactly this path, -1 when none.
int WDBalreadyOpen(const char* path);
int WDBinqByName(const char* path);
// The same, also storing the slot's open-part mask.
int WDBobjectsAlreadyOpen(const char* path, int* mask);
// 1 when the header of path is accepted, 0 for a refused host type, -1 when
// missing, short or of a wrong version.
int WDBcompatible(const char* path);
// 1 from the moment a new slot is taken until its open succeeds.
int getWDBOpenState();

// Reads dir/wdb.h: 1 accepted, 0 refused host type, -1 unreadable/short/
// wrong version (errors 87, 124, 125). props may be null.
int ReadWDBheader(const char* dir, int32_t header[4], int32_t status[4], int* props);
// Writes dir/wdb.h (36 bytes, version 9) from the slot; 0 or -2. The old
// file is replaced only once the new one is complete.
int wdbWriteHeader(int slot, const char* dir);

// ---- saving, closing, reloading (0 or -2) ----
int WDBsave(int slot);
// Saves every open part into dir (null: the database's own) and copies the
// files of the other parts there; goes on past a failing part.
int WDBsaveAs(int slot, const char* dir);
// Writes back (writable) or discards (read-only) every open part; the slot
// is free afterwards in every case.
int WDBclose(int slot);
int WDBcloseEqType(int slot, int type);
// Closes every open slot; returns x.
int WDBcloseAll(int x);
// Removes the working copies of every open database without saving them;
// for a program's signal handler just before it ends (async-signal-safe).
void WDBremoveWorkCopies();
int WDBreload(int slot);
int WDBobjectsReload(int slot, int mask);

// ---- accessors (callers pass an open slot) ----
const char* WDBinqName(int slot);
void WDBsetModified(int slot);
void WDBclearModified(int slot);
int WDBinqModified(int slot);
WDBcheckStatus* WDBinqStatus(int slot);
int WDBstatusOK(int slot);
// Text summary of the check status (static buffer, overwritten next call).
const char* WDBstatusMsg(int slot);
void WDBsetRowCallback(int slot, WDBrowCallback fn, int interval);
const char* WDBtmpDir(int slot);
int WDBinqProps(int slot);
void WDBsetProps(int slot, int id);
int WDBinUse(int slot);

// ---- status codes ----
// Store code (only for an open slot 0..15); return the slot.
unsigned wdbSetStatus(unsigned slot, int code);
unsigned wdbClearStatus(unsigned slot);
// 1 for a bad or free slot (text untouched); otherwise the code, its text
// in *text when given; a code outside the table gives 21 and
// "INTERNAL ERROR: Error table out of date".
int WDBerrorStatus(unsigned slot, const char** text);

// ---- helpers for the parts ----
// Copies dst/name from src/name when the source exists; 0 when absent.
int copyFile(const char* dst, const char* src, const char* name);
// A working copy of dir/name in tmpDir, created exclusively (empty when the
// file does not exist); a new string (caller frees) or null.
char* BackupFile(const char* dir, const char* name, const char* tmpDir);

// The fsync switch: when set, every file the store writes is passed to
// fsync before it is closed.
void WDBsetFsync(int on);
int WDBisFsyncSet();
