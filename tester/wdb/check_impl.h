// State of a checker run, shared by the timing phase (check.cpp) and the
// pattern phase (checkpattern.cpp).
#pragma once

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "tester/wdb/check.h"
#include "tester/wdb/message.h"

struct WDBsignalRec;
struct WDBcheckStatus;

struct WDBcheckRun {
  int database = -1;
  FILE* stream = nullptr;
  int limit = 0;
  char phase = 0;
  bool structure_only = false;  // WDBcheckStructure: damage checks alone
  bool corrupt = false;         // the run stopped at corrupt data
  int occurrences[WDB_CHECK_COUNT]{};
  WDBcheckStatus* status = nullptr;
  std::vector<WDBsignalRec*> scalars;
  WDBsignalRec* groups[4]{};  // ALL, ALLINPUT, ALLOUTPUT, ALLBIDIR
};
extern WDBcheckRun wdbCheckRun;
// Row countdown and row count of the progress callback (kept across runs).
extern int wdbCheckRowCountdown;
extern int wdbCheckRowCount;

// Parameter makers.
inline WDBmsgParam wdbParam(int kind, int value) { return WDBmsgParam{kind, value, 0, nullptr}; }
// Counts the finding and stores it while under the limit; 0 or -2. A
// structure-only run takes no finding: 0.
int wdbCheckRaise(int check, std::initializer_list<WDBmsgParam> params);
// Pushes ("WDBcheck", 0, "corrupt data detected"), marks the run as one
// that met corrupt data; returns -2.
int wdbCheckCorrupt();
// The pattern phase; 0 or -2.
int wdbCheckPatternPhase();
// Event classes of a state-event character.
bool wdbIsEventChar(unsigned char c);
bool wdbIsDriveEvent(unsigned char c);
bool wdbIsCompareEvent(unsigned char c);
