// Time plates: the timing of one tester cycle (period, slots of tracks of
// timed edges with state characters, one signal list per channel), the
// named cycles kept beside them, the time-plate file wdb.tp, the process's
// check point and pool of recycled plates, the pattern-mode codes
// (timeplate.cpp); channels, comparison, flattening and multiplexed tracks
// (slots.cpp). Part bit 0x8 of the container.
#pragma once

#include "tester/util/qrb_time.h"
#include "tester/wdb/idlist.h"
#include "tester/wdb/wdb.h"

struct WDBsignalRec;

inline constexpr TIME DEFAULT_PERIOD{0, 100000};

struct WDBtrack {
  TIME* edges;
  char** edgeVariables;
  int edgeCount;
  unsigned char* states;
  int stateCount;
  int capacity;
  int propertyList;
  WDBidList members;
  int spareIds[3];
  int strobe;
  int spareWord;
  int muxSwitchCount;
  int muxSwitchCapacity;
  TIME* muxSwitchTimes;
  int* muxSwitchMembers;
  TIME* auxTimes;
  int auxCount;
};

// A slot.
struct WDBlevel {
  TIME length;
  WDBtrack* tracks;
  int trackCount;
  int trackCapacity;
};

struct WDBtimePlate {
  int id;
  char* name;
  TIME period;
  char* periodVariable;
  WDBlevel* levels;
  short levelCount;
  short multiplier;
  WDBidListList signalLists;  // tag = direction: 0 input, 1 output, 2 bidirectional
  int* maps[3];
  int mapSize;
  int propertyList;
  int spareId;
  char fromFile;
};

struct WDBcycle {
  char* name;
  TIME time;
};

// ---- part operations (0 or -2) ----
int WDBtimePlateOpen(int db);
int WDBtimePlateSave(int db, const char* dir);
int WDBtimePlateClose(int db);
int WDBtimePlateReload(int db);
int WDBtimePlateDestroy(int db);
int WDBtimePlateDeleteFile(const char* dir);
int WDBtimePlateExists(const char* dir);
int WDBtimePlateCopy(const char* target, const char* source);
extern const WDBpartOps wdbTimePlateOps;

// ---- the time-plate table ----
// A new unentered record (id -1, multiplier 1); null with error 82.
WDBtimePlate* WDBtimePlateNew();
void WDBtimePlateFree(WDBtimePlate* plate);
// Enters the plate: its id, -1 when its name is taken by a plate or cycle.
int WDBtimePlateInsert(int db, WDBtimePlate* plate);
// Takes the plate out of the table (its id becomes reusable) and frees it.
int WDBtimePlateDelete(int db, int id);
// As Delete, but the record goes to the recycling pool.
int WDBtimePlateRemove(int db, int id);
// Ids of all plates in ascending order (module-owned array).
int* WDBtimePlateInqAll(int db, int* count);
WDBtimePlate* WDBtimePlateInqByID(int db, int id);
WDBtimePlate* WDBtimePlateInqByName(int db, const char* name);
// The plate's period; DEFAULT_PERIOD for -1 or an unknown id.
TIME WDBtimePlatePeriod(int db, int id);
void WDBtimePlateSetProperty(int db, int id, const char* text);
const char* WDBtimePlateInqProperty(int db, int id);
// Rebuilds the signal-to-channel maps of one plate / of every plate.
int WDBtimePlateComputeMap(int db, WDBtimePlate* plate);
int WDBtimePlateReComputeMaps(int db);
int WDBtimePlateRecomputeMaps(int db);
// Largest amount by which an edge reaches past its plate's period.
void WDBtimePlateOverlap(int db);

// ---- slots, tracks and edges ----
// True when a period, slot length, edge time or cycle time can be kept:
// 0 <= t < maxTIME with the low word 0..999999999. maxTIME itself marks an
// invalid time, and wdb.tp holds at most 18 digits and no sign, so anything
// else would make the file unreadable. Every setter below refuses other values.
bool WDBtimeStorable(TIME t);
void WDBtimePlateInitLevel(WDBlevel* slot);
void WDBtimePlateInitTrack(WDBtrack* track);
int WDBtimePlateExpandLevel(WDBlevel* slot, int n);
int WDBallocAsNecessary(WDBtimePlate* plate, int slot, int track);
void WDBlevelFree(WDBlevel* slot);
void WDBtrackMemFree(WDBtrack* track);
void WDBtrackFree(WDBtrack* track);
void WDBtimePlateSetStrobe(WDBtrack* track, int strobe);
// Inserts an edge at position (negative: append); 0 or -2 (also for a time
// that is not WDBtimeStorable; the track is then unchanged).
int WDBtrackInsert(WDBtrack* track, int position, TIME time, int state);
int WDBtrackInsertVar(WDBtrack* track, int position, TIME time, int state, const char* variable);
int WDBtimeStateInsert(WDBtimePlate* plate, int slot, int track, int position, TIME time, int state);
int WDBtimeStateInsertVar(WDBtimePlate* plate, int slot, int track, int position, TIME time, int state,
                          const char* variable);
void WDBtrackTimeStateDelete(WDBtrack* track, int position);
void WDBtimeStateDelete(WDBtimePlate* plate, int slot, int track, int position);
// Sets the edge's state, and its time when the edge has no binding; an edge
// given a time that is not WDBtimeStorable is left unchanged.
void WDBtimeStateReplace(WDBtimePlate* plate, int slot, int track, int position, TIME time, int state);
int WDBtimeTrackCopy(WDBtrack* target, const WDBtrack* source);
int WDBlevelCopy(WDBlevel* target, const WDBlevel* source);
int WDBtimePlateMemCopy(WDBtimePlate* target, const WDBtimePlate* source);

// ---- named cycles (the part must be open) ----
// Create and SetValue refuse a time that is not WDBtimeStorable (status 21).
int WDBcycleCreate(int db, const char* name, TIME time);
int WDBcycleDelete(int db, int index);
int WDBcycleInqByName(int db, const char* name, TIME* time);
const char* WDBcycleInqById(int db, int index, TIME* time);
int WDBcycleSetName(int db, int index, const char* name);
int WDBcycleSetValue(int db, int index, TIME time);
int WDBcycleInqFirst(int db, const char** name, TIME* time);
int WDBcycleInqNext(int db, const char** name, TIME* time);

// ---- check point, recycling pool, pattern mode ----
int WDBtimePlateCheckPoint(int db, int id);
int WDBtimePlateRestore(int db, int id);
int WDBtimePlateRestoreAvailable(int db);
WDBtimePlate* WDBtimePlateCachedNew();
void WDBtimePlateCachedFree(WDBtimePlate* plate);
void WDBtimePlateDeleteCache();
void WDBtimePlateCachedSetBaseTp(WDBtimePlate* plate);
WDBtimePlate* WDBtimePlateCachedGetBaseTp();
void WDBtimePlateCachedDeleteBaseTp();
// Records in the pool (tests).
int wdbTimePlateCacheSize();
int StringToPmode(int* code, const char* text);
const char* PmodeToString(int code);
int TesterNameToPmode(int* code, const char* name);
int WDBinqPmode(int db);
void WDBsetPmode(int db, int code);

// ---- channels (slots.cpp) ----
int WDBadjustTimePlateSlotTrack(WDBtimePlate* plate, int c);
int WDBtimePlateInsertSlotTrack(WDBtimePlate* plate, int c);
int WDBtimePlateIsEmptySlotTrack(const WDBtimePlate* plate, int c);
int WDBtimePlateFindFreeSlot(const WDBtimePlate* plate);
int WDBtimePlateMoveSlotTrack(WDBtimePlate* plate, int from, int to);
void WDBtimePlateExchangeSlots(WDBidListList* lists, int a, int b);
int WDBtimePlatePackSlotTrack(WDBtimePlate* plate);
void WDBtimePlateDeleteSlotTrack(WDBtimePlate* plate, int c);
void WDBdeleteTrackStates(int db, WDBlevel* slot, int c);

int WDBsignalToSlot(const WDBsignalRec* signal, const WDBtimePlate* plate, int drive, int compare);
int WDBpickTrack(const WDBsignalRec* signal, const WDBtimePlate* plate, int wantDrive, int wantCompare,
                 int* direction);
int WDBstateResolve(int event, int drive, int compare, int keep);
struct WDBpatternRow;
TIME WDBrowDuration(int db, const WDBpatternRow* row, WDBtimePlate** plate);

int WDBtimePlateCompareTracks(const WDBtrack* a, const WDBtrack* b, TIME tolerance);
int WDBtimePlateTracksAreTheSame(const WDBtimePlate* plate, int a, int b, TIME tolerance);
void WDBidSort(int* ids, int n);
int WDBidListsAreTheSame(const WDBidList* a, const WDBidList* b);
void WDBtimePlateSortSlotList(WDBidListList* lists);
int WDBtimePlateSlotListsAreTheSame(const WDBidListList* a, const WDBidListList* b);
int WDBtimePlateSlotsAreTheSame(int db, const WDBidListList* lists, int a, int b);
int WDBtimePlatesAreTheSame(int db, const WDBtimePlate* a, const WDBtimePlate* b, int input, int output,
                            int bidir);
int WDBfindSimilarGroup(int db, const WDBidList* list);
int WDBcreateGroup(int db, const char* name, const WDBidList* list, int* id);

int WDBflattenTimePlates(int db);
int WDBflattenGroupSeperateIDlist(int db, WDBtimePlate* plate, int slot, int c, const WDBsignalRec* group,
                                  const WDBidList* ids);
void WDBtimePlateFlattenGroups(int db, char** names, int n);
void timePlateDeleteGroup(int db, const WDBsignalRec* group);
void WDBtimePlateDeleteSignals(int db, const WDBidList* deleted);

int WDBmuxSwitchInsert(WDBtimePlate* plate, int slot, int track, int position, TIME time, int member);
void WDBsetDefaultMuxSwitch(WDBtimePlate* plate, int slot, int track, int n);
int WDBthereIsMuxMem(int db, const WDBsignalRec* signal, WDBidList* muxes);
int WDBdemuxMuxedSlots(int db, WDBtimePlate* plate, int first, int last, int* added);
void WDBdemuxTrackStates(int db, WDBtimePlate* plate, int slot, int c, const WDBsignalRec* mux,
                         const WDBtrack* muxTrack);
void WDBcleanTrack(WDBtrack* track, TIME period);
int WDBcanMuxTracks(WDBtimePlate* plate, int slot, int first, int n);
