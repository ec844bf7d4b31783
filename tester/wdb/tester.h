// Timing resources of the tester: timing generators (TGs) with their edges
// per TG timing set, time sets (time plates of one period realised by one
// TG timing set) and wave sets (five stored words). The three tables belong
// to the tester part (mask 0x20) and are read and written as sections of
// wdbate.d, after the pin formats, in the order TGs, time sets, wave sets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tester/util/qrb_time.h"
#include "tester/wdb/idlist.h"

// The timing of one TG in one TG timing set.
struct WDBtgTiming {
  int32_t propertyList = -1;
  std::vector<TIME> edgeTimes;             // maxTIME when unset
  std::vector<std::string> edgeVariables;  // "" = no binding
  int32_t repCount = 0;
  TIME repPeriod = maxTIME;
  std::string repPeriodVariable;           // "" = no binding
};

struct WDBtg {
  std::string name;
  int32_t tgSpare = -1;
  int32_t kind = 0;
  int32_t edgeCount = 0;
  std::vector<WDBtgTiming> timingSets;
};

struct WDBtgTable {
  int32_t timingSetCount = 0;
  std::vector<WDBtg> tgs;  // indexed by TG index; tgCount = size()
};

struct WDBtimeSet {
  int32_t id;
  int32_t tsSpare;
  int32_t tgTimingSet;
  WDBidList timePlates;
};

struct WDBwaveSet {
  int32_t id;
  int32_t values[5];
};

// Most edges a TG may have: the count is stored as a 16-bit value.
constexpr int WDB_TG_MAX_EDGES = 32767;

// ---- timing generators ----
// Reads the TG section from file (null: empty table); 0 or -2.
int WDBtgInit(FILE* file, int db);
// Writes the TG section; 0 or -2 (also for a TG of more than 32767 edges).
int WDBtgSave(FILE* file, int db);
// Appends a TG; its index, or -1 (also for an edge count outside 0..32767).
int WDBtgNew(int db, const char* name, int kind, int edgeCount);
WDBtg* WDBtgInqByID(int db, int tg);
int WDBtgInqByName(int db, const char* name, int* kind);
// Number of TGs of kind (4: all TGs).
int WDBtgInqCnt(int db, int kind);
// Indexes of the TGs of exactly kind (caller frees with free), null if none.
int* WDBtgInqAll(int db, int kind, int* count);
int WDBtgInqEdgeCnt(int db, int tg);
int WDBtgInqRepCount(int db, int set, int tg);
int WDBtgSetRepCount(int db, int set, int tg, int count);
TIME WDBtgInqByEdge(int db, int set, int tg, int edge);
// Stores an edge time in timing set `set`, creating the set; 0 or -2.
int WDBtgEdgeInsert(int db, int set, int tg, int edge, TIME time);
struct WDBproperty;
int WDBtgPropInsert(int db, int set, int tg, const WDBproperty* property);
int WDBtgPropDelete(int db, int set, int tg);
int WDBtgInqNumTimeSets(int db);
// Makes sure the table has timing set s; 0 or -2.
int CreateTimingSet(WDBtgTable* table, int s);
// The slot's TG table (tester part).
WDBtgTable* WDBtesterTimingInq(int db);

// ---- time sets ----
int WDBtimeSetInit(int db, FILE* file);
int WDBtimeSetSave(int db, FILE* file);
WDBtimeSet* WDBtimeSetNew();
void WDBtimeSetFree(WDBtimeSet* set);
// Enters set or finds its equal (*isNew 0); the position or -1.
int WDBtimeSetInsert(int db, WDBtimeSet* set, int* isNew);
void WDBtimeSetDelete(int db, int index);
WDBtimeSet* WDBtimeSetInqByID(int db, int index);
int* WDBtimeSetInqAll(int db, int* count);
int WDBtimeSetInqIndex(int db, int index);
TIME WDBtimeSetInqPeriod(int db, int index);
void WDBtimeSetCutTimePlate(int db, int index, int plate);

// ---- wave sets ----
int WDBwaveSetInit(int db, FILE* file);
int WDBwaveSetSave(int db, FILE* file);
WDBwaveSet* WDBwaveSetNew();
void WDBwaveSetFree(WDBwaveSet* set);
int WDBwaveSetInsert(int db, WDBwaveSet* set, int* isNew);
void WDBwaveSetDelete(int db, int index);
void WDBwaveSetClear(int db);
WDBwaveSet* WDBwaveSetInqByID(int db, int index);
int WDBwaveSetInqCount(int db);
int* WDBwaveSetInqAll(int db, int* count);
int WDBwaveSetInqLargestID(int db);

// Frees the three tables of a slot (tester part close).
void wdbTesterTimingFree(int db);
