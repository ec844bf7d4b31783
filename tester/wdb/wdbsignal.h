// The signal namespace of a database: scalar signals, busses, groups, muxes
// and mux busses (and the scan elements, which share its records and
// names), the predefined groups, pattern-column allocation, deletion with
// its delete map, and the text file wdb.s. Part bit 0x4 of the container.
#pragma once

#include "tester/wdb/idlist.h"
#include "tester/wdb/table.h"
#include "tester/wdb/wdb.h"

// Record types.
enum {
  WDB_SCALAR = 0, WDB_BUS = 1, WDB_GROUP = 2, WDB_SCANCELL = 3, WDB_SCANREG = 4,
  WDB_SCANGROUP = 5, WDB_SCANCHAIN = 6, WDB_MUX = 7, WDB_MUXBUS = 8
};
// Ids of the predefined records.
constexpr int WDB_ALL = 100000, WDB_ALLINPUT = 100001, WDB_ALLOUTPUT = 100002, WDB_ALLBIDIR = 100003,
              WDB_ALLMUX = 100004, WDB_ALLSCAN = 0x07030D40;
// The id counter wraps from this value back to 1.
constexpr int WDB_MAX_ID = 0xFFFFFF;

struct WDBsignalRec {
  int id;
  char* name;
  int radix;
  int reservedId;
  int type;
  short inputColumn, outputColumn;
  short first, last;
  WDBidList members;
  WDBidList sources;
  WDBidList testerPins;
  WDBidList devicePins;
  WDBidList pinColumns;
  char* text1;
  char* text2;
  int variety;
  WDBsymbolTable tables[2];
  char direction;  // 0 input, 1 output, 2 bidirectional, -1 unset
  char initialState;
};

struct WDBsignalSpace {
  int idTable;    // QRBhashTable handle, records by id
  int nameTable;  // QRBhashTable handle, named records by name
  WDBidList groups;
  int columnCounter;
  int nextId;
  // Scan counters (scanelt.cpp): indices of cells/registers/groups, of
  // chains, and the next scan-state column; 1 when the part opens.
  int scanElementNext = 1;
  int scanChainNext = 1;
  int scanColumnNext = 1;
};

// Part operations (0 or -2); the container calls them.
int WDBsignalOpen(int slot, int columns);
int WDBsignalSave(int slot, const char* dir);
int WDBsignalClose(int slot);
int WDBsignalReload(int slot);
int WDBsignalCopy(const char* dst, const char* src);
int WDBsignalDeleteFile(const char* dir);
int WDBsignalDestroy(int slot);
extern const WDBpartOps wdbSignalOps;

// Records.
WDBsignalRec* WDBsignalNew();
WDBsignalRec* WDBsignalMemCopy(const WDBsignalRec* rec);
// Frees the name, the five lists, the texts, the tables and the record.
void WDBsignalMemFree(WDBsignalRec* rec);
// Enters a filled record: its new id, or -1 (status 7 + error 126 for a
// name in use). The namespace owns the record afterwards.
int WDBsignalInsert(int slot, WDBsignalRec* rec);
// Insert, then make the members of a bus or mux bus.
int WDBsignalCreate(int slot, WDBsignalRec* rec);
// Create, then enter the record into the predefined groups.
int WDBsignalAdd(int slot, WDBsignalRec* rec);
// Makes a bus of existing scalar records (signals[0] .. as many as the
// bus's index range needs); the bus id or -1.
int WDBbusAdd(int slot, WDBsignalRec* bus, WDBsignalRec** signals);
// Removes and frees a record; an unknown id gives status 5 and -2.
int WDBsignalDelete(int slot, int id);
int WDBsignalColumnAlloc(int slot, WDBsignalRec* rec);
int WDBsignalSetDirection(WDBsignalRec* rec, int direction);
int WDBsignalChangeName(int slot, WDBsignalRec* rec, const char* name);
int WDBsignalCheckName(int slot, const WDBsignalRec* rec, const char* name);
int WDBsetVariety(int slot, int id, int variety);
// Moves a record between the direction groups after its direction changed.
int WDBswapPredefinedMem(int slot, WDBsignalRec* rec, int oldDirection);
int WDBsignalAddToGroup(int slot, WDBsignalRec* rec);

// Queries.
WDBsignalRec* WDBsignalInqByID(int slot, int id);
WDBsignalRec* WDBsignalInqByName(int slot, const char* name);
// Any record of the namespace by name (scan elements included).
WDBsignalRec* wdbSignalLookupName(int slot, const char* name);
// Any record by id (scan elements included).
WDBsignalRec* wdbSignalLookupId(int slot, int id);
int* WDBgroupsInqAll(int slot, int* count);
int* WDBbussesInqAll(int slot, int* count);
int* WDBbusMuxBusInqAll(int slot, int* count);
int* WDBmuxesInqAll(int slot, int* count);
WDBsignalRec** WDBsignalInqAll(int slot, int* count);
int WDBgroupIsImplicit(const WDBsignalRec* rec);
int WDBsignalIsImplicit(const WDBsignalRec* rec);
// Scalar signals of an object or a list (module-owned, next call
// overwrites); an unknown id gives status 5, count -1 and null.
int* WDBsignalInqScalars(int slot, int id, int* count);
int* WDBsignalListToScalars(int slot, const WDBidList* list, int* count);

// Delete support.
void mapDeletedSignals(int slot);
int WDBsignalIdListDeleteFromImplicitGroups(int slot, const WDBidList* list);

// ---- groupings and members ----

// Flattens a list of objects to scalar signals (caller frees the list with
// WDBidListFree and delete). Muxes by mode: 0 their sources flattened,
// 1 their own id, 2 their source at `index`.
WDBidList* WDBsignalListFlatten(int slot, const WDBidList* list, int mode, int index);
// 1 when id is the record itself or occurs at any depth below it.
int WDBsignalContains(int slot, const WDBsignalRec* rec, int id);
int WDBsignalListContains(int slot, const WDBidList* list, int id);
WDBsignalRec* WDBsignalInqBusParent(int slot, int id, int* position);
WDBsignalRec* WDBsignalInqMuxParent(int slot, int id, int* position);
int WDBsignalInqMuxAncestors(int slot, int id, WDBsignalRec** mux, WDBsignalRec** top);

// Member operations: 1 success, 0 failure (status 1, 2, 3, 5, 6, 14, 15).
// A change of a scan chain or scan group updates the scan rows that run it.
int WDBmemberInsert(int slot, int container, int position, int member);
int WDBmemberDelete(int slot, int container, int position);
int WDBmemberReplace(int slot, int container, int position, int member);
int WDBmemberMove(int slot, int container, int from, int to);
int WDBmemberInqCount(int slot, int container);
int WDBmemberInqByPos(int slot, int container, int position);

// ---- objects (dispatch on the id's class) ----
int WDBobjectInqClass(unsigned slot, int id);
int WDBobjectInqByName(unsigned slot, const char* name, int space);
char* WDBobjectName(unsigned slot, int id);
int WDBobjectRename(unsigned slot, int id, const char* name);
