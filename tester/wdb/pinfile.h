// The pin file reader: an outside SRF pin file assigns tester and device
// pins, pin classes, modes and groups to the signals of an open database in
// three passes; the order of the file is kept in the groups
// TLK_PinFileOrder and TLK_PinFileOrderFlat; then pins, signals and columns
// are cross-linked and pins that serve two signals are reported. Messages go
// to the error and warning logs (WDBpinFileMessages). One parse at a time.
#pragma once

#include "tester/wdb/idlist.h"

extern const char* const WDBpinFileMessages[16];

// Parses path (null: only preparation and cross-linking) into db; a failed
// parse sets *status to -2. groupText (may be null) receives the group name
// of every signal-to-group record, blank-separated. 0 or -2.
int WDBparsePinFile(int db, const char* path, int* status, char** groupText);
// Makes the links between signals, pins and columns consistent; 0 or -2.
int WDBcrossLinkPins(int db);
// Logs every pin serving two signals (messages 0 and 1); 0 or -2.
int WDBcheckPinFile(int db);
int WDBpafNotifyRd();
int WDBparsePinSetModules(int value);
int WDBidUniqueInsert(WDBidList* list, int id);
// "binary" 0, "octal" 1, "decimal" 2, "hexadecimal" 3, "symbolic" 4, by
// prefix, blanks removed, case folded; 0 or -2 (empty or over 511 chars).
int WDBparseRadix(const char* text, int* code);
int WDBsignalNumberMapInit(int db);
int WDBsignalNumber(int id);
