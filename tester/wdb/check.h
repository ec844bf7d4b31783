// Consistency checker of a database: contradictions between signals,
// groups, tester pins, time plates, timing equations (timing phase) and
// pattern rows, scan rows and the use of subroutines and time plates
// (pattern phase). Each finding is a kind-2 message of the messages part
// whose code is the check number (0..54); the counts of errors and warnings
// of both phases land in the database's check status (wdb.h).
#pragma once

#include <cstdio>

// One check: short name, wording with "@n" placeholders, 1 error / 0 warning.
struct WDBcheckEntry {
  const char* name;
  const char* wording;
  char severity;
};
inline constexpr int WDB_CHECK_COUNT = 55;
extern const WDBcheckEntry WDBcheckTable[WDB_CHECK_COUNT];

// Runs the timing phase (timing) and then the pattern phase (patterns),
// storing at most limit messages per check number, then reports to stream
// (null: no report). A database never checked gets a full run with limit 0
// when timing is 0. 0, or -2 with the messages stored so far kept.
int WDBcheck(int db, char timing, char patterns, FILE* stream, int limit);
// Runs only the checks of both phases that show damage: records that must
// exist (scalars, predefined groups, group members, time plates, the
// signals their channels list, rows), sound key trees (pattern.h
// BcheckTrees),
// directions in 0..2, plates of one slot, channels within their plate,
// valid row state codes. Nothing is stored, counted or changed (no finding,
// no check status, no spec re-evaluation, no pin cross-linking), and the
// conventions the full run also enforces (a track's first edge at time 0,
// at most 16384 signals) do not count. Call before reading a database as a
// whole. 0 when the structure holds, 1 when corrupt data was met ("corrupt
// data detected" on the error stack), -2 when the run failed otherwise.
int WDBcheckStructure(int db);
// Prints the stored checker messages ("error: "/"warning: " and the
// wording) in lines of 72 columns; null stream: nothing, 0.
int WDBreportCheckMessages(int db, FILE* stream);
