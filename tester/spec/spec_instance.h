// Spec-sheet instances: the in-memory record of one spec-sheet database
// (sheets, sets, sites, selections, symbol table, file link), made with
// its defaults and built-in symbols by ss_instance; validity checks and
// attributes. Every ss_ operation returns SpecStatusMask; an invalid
// instance reports code 8 with the operation's context and changes nothing.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tester/spec/spec_symbol.h"

// A changed cell of an incremental evaluation; row -1 ends a results array.
struct SpecExprIndex;  // spec_expr.cpp: which expressions name which symbols

struct SpecChange {
  int sheet;
  int row;
  SpecSymbol* symbol;
};

struct SpecInstance {
  SpecInstance* self = nullptr;
  char* path = nullptr;
  FILE* file = nullptr;
  const char* mode = nullptr;
  int version[3] = {0, 0, 0};
  char* title = nullptr;
  int currentSelection = 0;
  std::vector<SpecSymbol*> selections;
  int currentSite = 0;
  std::vector<SpecSymbol*> sites;
  int currentSheet = 0, currentRow = 0;
  std::vector<SpecSymbol*> sheets;
  SpecHashList* symbols = nullptr;
  std::vector<SpecSymbol*> variables;
  std::vector<SpecSymbol*> pins;
  SpecOrderedList* resources = nullptr;
  int violation[4] = {0, 0, 0, 0};
  SpecOrderedList* previousChanges = nullptr;
  SpecOrderedList* latestChanges = nullptr;
  // Evaluation bookkeeping (spec_evaluate.h): the arrays handed out by
  // ss_evaluationResults, the timers in microseconds and the counts.
  std::vector<SpecChange> previousResults, latestResults;
  double timeCost = 0, timeStart = 0, timeStop = 0, timeElapsed = 0;
  double incrStart[5] = {}, incrStop[5] = {}, incrTotal[5] = {};
  int definedCount = 0, evaluatedCount = 0, undefinedCount = 0;
  int showColumns[9] = {0, 1, 1, 1, 1, 1, 0, 1, 0};
  int coords[4] = {0, 0, 0, 0};
  int changeStatus = 0;
  // Built on demand by the expression layer; rebuilt after any change to
  // the expression tables other than a new expression.
  std::shared_ptr<SpecExprIndex> exprIndex;
  // The first installed variable of each name, in `variables` order, for
  // ss_findVariable; valid while variableIndexEpoch equals sym_namesEpoch.
  std::unordered_map<std::string, SpecSymbol*> variableIndex;
  uint64_t variableIndexEpoch = 0;
};

inline constexpr int SPEC_SYMBOL_TABLE_BUCKETS = 541;


// A new instance with one sheet "Sheet1" (set "Sheet1:Set1"), site "Site1",
// selection "Select1" and the built-in constants and functions.
SpecStatus ss_instance(SpecInstance** out);
// Gives a sheet its first set and an empty expression table.
SpecStatus ss_initSheet(SpecInstance* in, SpecSymbol* sheet);
// Frees the instance, its symbols and lists (a null pointer: code 8).
SpecStatus ss_free(SpecInstance* in);

int ss_invalid(const SpecInstance* in);
int ss_specSetInvalid(const SpecInstance* in, int set);
int ss_sheetInvalid(const SpecInstance* in, int sheet);
int ss_siteInvalid(const SpecInstance* in, int site);
int ss_selectInvalid(const SpecInstance* in, int selection);
int ss_symbolInvalid(const SpecSymbol* s);

SpecStatus ss_setChangeStatus(SpecInstance* in, int v);
SpecStatus ss_getChangeStatus(SpecInstance* in, int* out);
SpecStatus ss_getSDBname(SpecInstance* in, const char** out);
SpecStatus ss_setSDBtitle(SpecInstance* in, const char* title);
SpecStatus ss_getSDBtitle(SpecInstance* in, const char** out);
SpecStatus ss_setSpecVersion(SpecInstance* in, int a, int b, int c);
SpecStatus ss_getSpecVersion(SpecInstance* in, int* a, int* b, int* c);
SpecStatus ss_setShowColumn(SpecInstance* in, int column, int v);
SpecStatus ss_getShowColumn(SpecInstance* in, int column, int* v);
SpecStatus ss_setCoord(SpecInstance* in, int a, int b, int c, int d);
SpecStatus ss_getCoord(SpecInstance* in, int* a, int* b, int* c, int* d);
SpecStatus ss_testerControl(int v);

// Stubs of the spec-engine server and tester link.
int specServerRequired();
SpecStatus ziviDavadoEditorStartUp();
int ziviDavadoServerShutDown(int x);
int ziviDavadoServerConnect(const char* host);
void ziviDavadoConnectGui(int a, int b, int c);
int ziviDavadoServerStartUp(const char* host, const char* server);
int ziviDavadoGetEnvironment(const char** out);
int ziviDavadoTesterDbmConnect(int n);
const char* ziviDavadoTesterDbmGetSDB();
int ziviDavadoTesterConnect();
int ziviDavadoTesterAcquire();
int ziviDavadoAcquireRestore();
int ziviDavadoGetCommSocket();
