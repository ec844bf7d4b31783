// Values of value symbol tables: signal-side tables hold each value as a
// page of wdb.pd with the 4-bit states of the owner's pattern columns of
// that side; a scan element's table holds scan-state ids. Symbol, value,
// radix, property, insertion and deletion operations on both kinds.
#pragma once

#include "tester/wdb/wdbsignal.h"

int WDBtableSymbolLookup(const WDBsignalRec* record, int side, const char* text);
int WDBscanTableSymbolLookup(int db, int element, const char* text);
int WDBtableSymbolSet(WDBsignalRec* record, int side, int index, const char* text);
int WDBscanTableSymbolSet(int db, int element, int index, const char* text);
const char* WDBtableSymbolInq(int db, int element, int index);
// Stores the value given as text in the table's radix (right-aligned in
// the value width, padded with a blank for decimal, else map[0]); 0 / -2.
int WDBtableValueSet(int db, WDBsignalRec* record, int side, int index, const char* text, const char* map);
int WDBscanTableValueSet(int db, int element, int index, int state);
// The value as text in the table's radix (module buffer), null for none.
const char* WDBtableValueInq(int db, const WDBsignalRec* record, int side, int index, const char* map);
int WDBscanTableValueInq(int db, int element, int index);
// Index of the first entry holding the value text denotes; -1 none or
// empty table, -2 for a text that is no valid value.
int WDBtableValueLookup(int db, const WDBsignalRec* record, int side, const char* text, const char* map);
int WDBtableRadixSet(int db, int element, int radix);
int WDBtableRadixInq(int db, int element);
int WDBtablePropSet(int db, int element, int list);
int WDBtablePropInq(int db, int element);
int WDBtableLen(int db, int element);
int WDBtableInsert(WDBsignalRec* record, int side, int position, int n);
int WDBscanTableInsert(int db, int element, int position, int n);
// Deletes entries; a signal-side table frees their value pages, a scan
// table deletes their scan states (and so the runs of named ones).
int WDBtableDelete(int db, WDBsignalRec* record, int side, int first, int n);
int WDBscanTableDelete(int db, int element, int first, int n);
int WDBsignalWidth(int db, const WDBsignalRec* record, int side, int radix);
int WDBtableWidth(int db, const WDBsignalRec* record, int side);
