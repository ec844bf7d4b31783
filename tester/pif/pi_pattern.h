// Pattern rows of the handle interface: creating a row, finding a row by a
// key (row number, cycle, simulation time, row id or tester address),
// reading and changing its attributes, finding the next row of a kind and
// removing a time plate from all rows. Row ids are class 4 (bit 31 set);
// the subroutine id -1 stands for the main pattern.
//
// Most operations take a row address: (row id, key, method, subroutine).
// With a key and a method 0-4 the row is looked up by the key, which the
// store completes; with method -1 the row id addresses it. A per-database
// cache of the 5 most recently used row keys and a process-wide copy of
// the states of the row last read keep the frequent lookups cheap.
#pragma once

#include "tester/pif/pif.h"
#include "tester/util/qrb_time.h"
#include "tester/wdb/pattern.h"

// A new row of the key's type (byte 28) at the key's row number (method
// 0 only), calling `called` (-1 or class 14); the row id or -1 (6, 27, 28,
// 14, 21). The key is completed.
PIFobjId PIFpatternRowCreate(PIFdbHandle db, PIFobjId sub, WDBkey* key, int method, PIFobjId called);
// The id of the row the key and method address; -1 (5; no status for a
// null key). The key is completed.
PIFobjId PIFpatternRowInq(PIFdbHandle db, WDBkey* key, int method, PIFobjId sub);
// A new copy of the row's key (caller frees with std::free); null (6, 5).
WDBkey* PIFpatternRowInqKey(PIFdbHandle db, PIFobjId row);
// The subroutine holding the row; -1 for the main pattern (status 0) and
// on failure (6, 5).
PIFobjId PIFpatternRowInqParent(PIFdbHandle db, PIFobjId row);

// State code (0-8) of the signal's column on side 0 (input) or 1
// (output); 0 when it has no such column; -1 (6, 16, 17, 5, 28).
int PIFpatternRowInqState(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, PIFobjId signal,
                          int side);
// Writes state 0-4 into the column; 1/0 (6, 5, 16, 17, 26, 21).
int PIFpatternRowSetState(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, PIFobjId signal,
                          int side, int state);

// Row attributes; a row of an unsuitable type records status 17.
int PIFpatternRowSetTimePlate(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, PIFobjId plate);
PIFobjId PIFpatternRowInqTimePlate(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
int PIFpatternRowSetSubroutine(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, PIFobjId called);
PIFobjId PIFpatternRowInqSubroutine(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// On a loop start the matching loop end gets the same count.
int PIFpatternRowSetRepeat(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, int count);
int PIFpatternRowInqRepeat(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
int PIFpatternRowSetSimTime(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, const TIME* time);
// maxTIME on failure; status 0 on success.
TIME PIFpatternRowInqSimTime(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
int PIFpatternRowSetDuration(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, const TIME* time);
TIME PIFpatternRowInqDuration(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// Loop name in the row's data area (too long for it, terminator included:
// status 25).
int PIFpatternRowSetName(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, const char* name);
// A new copy (caller frees); null with status 0 when there is no name.
char* PIFpatternRowInqName(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// Named cycle (class 17 or -1); the inquiry records status 0 on success.
int PIFpatternRowSetCycle(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, PIFobjId cycle);
PIFobjId PIFpatternRowInqCycle(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// Address increment of an address-increment row (above 0, else 14); 0 on
// failure.
int PIFpatternRowSetAddrInc(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, int increment);
int PIFpatternRowInqAddrInc(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);
// The matching loop end of a loop start, or start of an end; -1.
PIFobjId PIFpatternRowInqLoopMatch(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub);

// The first row after `row` (row-number order, loop bodies included) of
// the type and, for types 4, 5, 7, 8, referring to obj (-1: any); -1.
PIFobjId PIFpatternRowFindNext(PIFdbHandle db, PIFobjId sub, PIFobjId row, int type, PIFobjId obj);
// Removes the time plate from every row that uses it; 1/0 (6).
int PIFpatternRowUnbindTimePlate(PIFdbHandle db, PIFobjId plate);

// Switches the row key cache off for the rest of the process.
void pifDisablePatternKeyCache();
// Empties the slot's row key cache and the row state cache.
void invalidateCache(PIFdbHandle db);
// Enters a row into / looks a row up in the slot's row key cache; the
// lookup returns the cached key and sets *sub, or null.
void pifRowKeyCacheInsert(PIFdbHandle db, PIFobjId row, const WDBkey* key, PIFobjId sub);
const WDBkey* pifRowKeyCacheLookup(PIFdbHandle db, PIFobjId row, PIFobjId* sub);

// Resolves a row address to the store's row buffer (release it with
// WDBpatternFree); null with status 6, 28 or 5. With no key and method -1
// the row's key is made and, when outKey is given, handed over there
// (caller frees with std::free).
WDBpatternRow* _pif_getRowPtr(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, WDBkey** outKey);
