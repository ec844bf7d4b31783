// Scan elements and scan runs. Scan cells (class 5), registers (6), groups
// (7) and chains (9) are records of the signal namespace whose ids carry
// their class in bits 24..30; a scan cell has a scan-state column. Scan
// runs (class 10) are 16-byte pages of wdb.rd linked from a scan row; the
// row's scan-cycle count is kept equal to the longest chain of its runs.
//
// scanelt.cpp: ids, counters, creation, registers, chain signals, counts,
// namespace access. scanrun.cpp: runs and the upkeep of scan rows.
#pragma once

struct WDBsignalRec;
struct WDBpatternRow;

// Object classes of the scan objects.
enum { WDB_CLASS_CELL = 5, WDB_CLASS_REGISTER = 6, WDB_CLASS_SCANGROUP = 7, WDB_CLASS_STATE = 8,
       WDB_CLASS_CHAIN = 9, WDB_CLASS_RUN = 10 };
// Largest register bound.
constexpr int WDB_MAX_BIT = 0x7fff;

// ---- creation (the new id, or -1 with the slot's status) ----
int WDBscanCellCreate(int db, const char* name);
// A register of |from - to| + 1 cells named "NAME[bit]", bits from .. to.
int WDBscanRegisterCreate(int db, const char* name, int from, int to, int radix);
int WDBscanGroupCreate(int db, const char* name, int radix);
// A chain shifted through inSignal and outSignal (-1 none); a known signal
// must be input/bidirectional (in) or output/bidirectional (out): status 16.
int WDBscanChainCreate(int db, const char* name, int inSignal, int outSignal);
// The common step: a cell, register or group of class cls with the given
// parent register (-1 none); the record through *out when out is given.
int wdbScanElementCreate(int db, const char* name, int cls, int parent, WDBsignalRec** out);

// ---- chain signals (1 or 0; ids or -1) ----
int WDBsetInSignal(int db, int chain, int signal);
int WDBsetOutSignal(int db, int chain, int signal);
int WDBinqInSignal(int db, int chain);
int WDBinqOutSignal(int db, int chain);
// Both signals of a chain without checks (-1 when unknown); store-internal.
void wdbScanChainSignals(int db, int chain, int* scanIn, int* scanOut);

// ---- scan-cycle counts ----
// 0 for -1, 1 for a cell, the bit count of a register, the cells a group
// expands to, the sum over a chain's members; -1 with status 21 otherwise.
int wdbMemberInqNumCycles(int db, int id);
// The cycles of a chain; -1 with status 5 for an unknown chain.
int WDBscanChainInqNumCycles(int db, int chain);

// ---- registers ----
int WDBinqRegisterParent(int db, int cell);
// Changes the bounds: cells outside the new range leave the namespace,
// missing bits get new cells (appended); chains holding the register
// directly are updated when the length changed. 1 or 0.
int WDBsetRange(int db, int reg, int from, int to);
int WDBinqRange(int db, int reg, int* from, int* to);

// ---- columns and counters (no database check) ----
int wdbInqScanColumn(int db, int cell);
void wdbSetScanColumn(int db, int cell);
int wdbInqMaxScanColumn(int db);
// Raises the column counter above the cell's column (file reading).
void wdbSetMaxScanColumn(int db, int cell);
void wdbScanElementInit(int db);
void wdbScanChainInit(int db);
int wdbScanElementInqMaxHandle(int db);
int wdbScanChainInqMaxHandle(int db);
void wdbScanElementSetMaxHandle(int db, int id);
void wdbScanChainSetMaxHandle(int db, int id);

// ---- namespace access (no database check) ----
WDBsignalRec* wdbScanElementInqByID(int db, int id);
int wdbSignalNSinqByName(int db, const char* name);
int wdbSignalNSinqNameLen(int db, int id);
int wdbSignalNSinqName(int db, int id, char* buffer);
int wdbSignalNSrename(int db, int id, const char* newName);
// 1 when rec is id or holds it at any depth of its member lists.
int wdbScanElementContains(int db, const WDBsignalRec* rec, int id);
// Takes the record out of both tables and frees it; 1, or 0 (status 5).
int wdbScanElementDelete(int db, int id);

// The scan cells of an element at any depth, -1 for each -1 member (a
// chain's inversion markers), in a module-owned list that the next call
// overwrites; count -1 and null for an unknown element.
int* wdbScanElementInqScalars(int db, int id, int* count);

// ---- chain upkeep of scan rows (1 or 0) ----
int wdbScanChainModify(int db, int chain);
int wdbScanChainModifyMember(int db, int element);
int wdbScanChainUpdateRows(int db, int subroutine, int chain, int length);
// Deletes from every scan row of subroutine s (-1 main) the runs whose chain
// or scan state is id.
int wdbDeleteFromSubr(int db, int subroutine, int id);
// Deletes the chain's runs everywhere, then the chain's record.
int wdbScanChainDelete(int db, int chain);

// ---- scan runs (pattern part required) ----
// Appends a run to the row buffer (the caller writes the row back).
int WDBcreateScanRun(int db, WDBpatternRow* row, int type, int chain, int state);
int WDBdeleteScanRun(int db, WDBpatternRow* row, int run);
int WDBsetType(int db, int run, int type);
int WDBsetStateVector(int db, int run, int state);
int WDBsetChain(int db, int run, int chain);
int WDBinqType(int db, int run);
int WDBinqStateVector(int db, int run);
int WDBinqChain(int db, int run);

// ---- scan rows to plain rows (scanrow.cpp) ----
// Writes the scan-in/scan-out values of scan cycle c of a scan row into
// target (other columns as the caller filled them); 1 or 0 (status 1, 5,
// 10, 18, 19, 2).
int WDBrowStateToWaveform(int db, WDBpatternRow* row, int c, WDBpatternRow* target);
struct WDBkey;
// Replaces the scan row (at *key of subroutine s) by one plain row per scan
// cycle inserted after it, then deletes it; a scan row of 0 cycles is just
// deleted. 1 when the scan row was deleted: its buffer is then released
// here and the caller must not free it; 0 on failure (also when the final
// deletion fails) or for a row that is not a scan row (never deleted): the
// buffer is then still the caller's to free. *count gets the cycle count.
int WDBrowConvertToWaveform(int db, int subroutine, WDBpatternRow* row, WDBkey* key, int* count);
// Plain rows back to a scan row: not provided, -1.
int WDBrowConvertToState();
