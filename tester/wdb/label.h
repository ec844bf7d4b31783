// Labels: names attached to rows of the main pattern or a subroutine,
// burst begins and the burst ends computed from them, with a micro-code
// text each. One table per open database with a current-label cursor;
// stored whole as the text file wdb.lb ("LABEL 2 count", then per label the
// counted name, subroutine, type, row id, row number, counted micro code).
// Part bit 0x100 of the container. Failures are logged with the label
// error table (codes 0..9).
#pragma once

#include "tester/wdb/wdb.h"

extern const WDBpartOps wdbLabelOps;

// The inquiry record of WDBlabelInq (one per process, overwritten).
struct WDBlabelInfo {
  int count;
  const char* name;
  int type;  // 0 label, 1 burst begin, 2 burst end, 3 none
  int rowId;
  int rowNumber;
  int subroutine;
  const char* microCode;
};

int WDBlabelOpen(int db);
int WDBlabelSave(int db, const char* dir);
int WDBlabelClose(int db);
int WDBlabelReload(int db);
int WDBlabelCopy(const char* dst, const char* src);
int WDBlabelDeleteFile(const char* dir);
int WDBlabelDestroy(int db);
int WDBlabelExists(const char* dir);

// Cursor and inquiries (1 found / 0 not found; the found label is current).
int WDBlabelFirst(int db);
int WDBlabelNext(int db);
int WDBlabelInqByRowNum(int db, int rowNumber);
int WDBlabelInqByRowId(int db, int rowId);
int WDBlabelInqByRowIdType(int db, int rowId, int type);
int WDBlabelInqByRowIdFiltered(int db, int rowId, int type);
int WDBlabelInqByName(int db, const char* name, int type);
const WDBlabelInfo* WDBlabelInq(int db);
char* WDBlabelInqName(int db);       // a copy (caller frees) or null
int WDBlabelInqType(int db);
char* WDBlabelInqMicroCode(int db);  // a copy (caller frees) or null

// Settings of the current label.
void WDBlabelSetRowId(int db, int rowId);
void WDBlabelSetRowNum(int db, int rowNumber);
void WDBlabelSetType(int db, int type);
void WDBlabelSetName(int db, const char* name);
void WDBlabelSetMicroCode(int db, const char* text);

// Editing (0 or -2).
int WDBlabelInsert(int db, int subroutine, const char* name, int type, int rowNumber);
int WDBlabelRemove(int db, const char* name, int position);
int WDBlabelRemoveMicroCode(int db);
int WDBlabelRemoveByRowId(int db, int rowId, int type);
int WDBlabelRemoveByType(int db, int type);
int WDBlabelRemoveAllInSubr(int db, int subroutine);
int WDBlabelRemoveAllSubr(int db);
// Row ids from row numbers; labels whose rows are gone are removed.
int WDBlabelBind(int db);
// Burst ends: each burst runs to the row before the next burst begin, the
// last to the end of the main pattern.
int WDBlabelUpdateBursts(int db);
// Row number of the loop start of a loop holding row `row`, -1 when none.
int WDBlabelIsInLoop(int db, int subroutine, int row);
void WDBlabelDump(int db);
