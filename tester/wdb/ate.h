// The tester part of a database (mask 0x20): the tester header wdbate.h
// (version, tester type, register fields, check width, the map from tester
// pins to tester register columns), the tester data file wdbate.d (pin
// formats, timing generators, time sets, wave sets, in this order), the
// pattern address workspace (wdbate.ak, wdbate.ad), the tester register
// file wdbate.r and the opcode files ("wdbopcode*", any case).
#pragma once

#include <cstdio>

#include "tester/wdb/wdb.h"

struct WDBsignalRec;
struct WDBtgTable;

// Version read from the last wdbate.h opened; the TG reader reads the
// variable bindings only when it is above 10.
extern int ateVersion;
// 1 at start; LimitCheckOfPIFdevelopedWDB clears it.
extern char fullWDBcheck;

// ---- part operations (0 or -2; messages on standard error name the directory) ----
int WDBateOpen(int db);
// Writes wdbate.h and wdbate.d into dir (null: the database's own).
int WDBateSave(int db, const char* dir);
int WDBateClose(int db);
int WDBateReload(int db);
// Frees the tester data, discards the address workspace and deletes every
// tester file of the directory.
int WDBateDestroy(int db);
// Copies wdbate.h, .ak, .ad, .r, .d when present; opcode files are not copied.
int WDBateCopy(const char* toDir, const char* fromDir);
// Removes every tester file of dir, opcode files included; always 0.
int WDBateDelete(const char* dir, int ignored = 0);
// Removes only wdbate.ak, wdbate.ad and the opcode files; always 0.
int WDBateDelAR(const char* dir);
extern const WDBpartOps wdbAteOps;

// ---- settings (a setter returns db) ----
int WDBateVersionInq(int db);
int WDBateVersionSet(int db, int v);
int WDBateTypeInq(int db);
int WDBateTypeSet(int db, int t);
// Name of the tester family of the type; null for 0x2000000 or no match.
const char* WDBateTypeStringInq(int db);
int WDBregFieldsInq(int db);
int WDBregFieldsSet(int db, int n);
int WDBcheckWidthInq(int db);
int WDBcheckWidthSet(int db, int n);
int WDBatePinsUsed(int db);
// The register column of tester pin `pin`, -1 when none (negative pins too).
int WDBpinToRegColInq(int db, int pin);
// Stores col for pin, growing the map by 50; 0, or -2 (negative pin, memory).
int WDBpinToRegColSet(int db, int pin, int col);
// Lowest pin mapped to col, -1 when none.
int WDBregColToPinInq(int db, int col);
int WDBregColToPinNumInq(int db, int col);
int WDBregColToSigInq(int db, int col);
WDBsignalRec* WDBregColToSignalInq(int db, int col);
const char* WDBregColToSigNameInq(int db, int col);
// The slot's address workspace (-1 when not open).
int WDBateAddressWs(int db);
// The slot's register stream wdbate.r (null when not open).
FILE* WDBateRegFile(int db);
// Sets fullWDBcheck to 0; returns x.
int LimitCheckOfPIFdevelopedWDB(int x);

// ---- removing tester-derived data (db is an open slot) ----
// Destroys and reopens the tester part empty, clearing the tester pins'
// auxiliary ids and texts, the plates' tester fields and the wave sets.
// Returns db, or -1 for db = -1.
int WDBcleanTester(int db);
// As WDBcleanTester, and also unlinks the signals from all pins and deletes
// every pin; 0, or -2 when a step failed (no time plates, no signals).
int WDBnukeAteData(int db);
// Empties each signal's tester pins, device pins and pin columns, sets its
// variety to 0 and deletes every pin; -2 when the database has no signals.
int WDBcleanSignals(int db);
