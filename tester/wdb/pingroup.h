// Pin groups: named groups of tester pins with direction, radix, scan
// channel, module, three pin formats, timing generators and voltage and
// current levels; one table per database with a current-group cursor, the
// text file wdb.pg (part bit 0x2 with wdb.p) and the four predefined groups
// IPIN, OPIN, IOPIN and ALLPIN, rebuilt from the tester pins and never
// written. Errors are logged (ErrorLogInsert) with the table's messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tester/wdb/wdb.h"

struct WDBpinLevel {
  float value;
  int32_t flag;  // -1 unset
};

struct WDBpinGroupRec {
  int32_t id;
  char* name;
  int32_t direction;
  int32_t radix;
  std::vector<char*> members;  // owned copies
  int32_t scanChannel;
  int32_t module;
  std::vector<int32_t> tgs;
  int32_t formats[3];
  WDBpinLevel currents[3];
  WDBpinLevel voltages[3][3];
};

// The record returned by WDBpinGroupInq (overwritten by the next call).
struct WDBpinGroupInfo {
  int count;
  const char* name;
  int id, memberCount, direction, radix, tgCount;
  const int32_t* tgs;
  int formats[3];
  int scanChannel, module;
};

extern const char* const WDBpinGroupMessages[12];

// ---- cursor and lookup ----
int WDBpinGroupInqPos(int db);
int WDBpinGroupSetPos(int db, int pos);
int WDBpinGroupFirst(int db);
int WDBpinGroupNext(int db);
int WDBpinGroupCount(int db);
int WDBpinGroupInqByName(int db, const char* name);
int WDBpinGroupInqByID(int db, int id);
int WDBpinGroupIsPredefined(int db);

// ---- the current group ----
const char* WDBpinGroupInqName(int db);
int WDBpinGroupInqID(int db);
int WDBpinGroupInqDir(int db);
int WDBpinGroupInqRadix(int db);
int WDBpinGroupInqScanChannel(int db);
int WDBpinGroupInqModule(int db);
char** WDBpinGroupInqMembers(int db, int* n);
int32_t* WDBpinGroupInqTGs(int db, int* n);
int WDBpinGroupInqFormat(int db, int i);
WDBpinLevel WDBpinGroupInqVoltage(int db, int dir, int range);
WDBpinLevel WDBpinGroupInqCurrent(int db, int range);
const WDBpinGroupInfo* WDBpinGroupInq(int db);

// ---- changes ----
int WDBpinGroupAdd(int db, const char* name, int direction, int radix);
int WDBpinGroupSetName(int db, const char* name);
int WDBpinGroupSetScanChannel(int db, int n);
int WDBpinGroupSetModule(int db, int n);
int WDBpinGroupSetFormat(int db, int formatId, int i);
int WDBpinGroupSetVoltage(int db, int dir, int range, double value, int flag);
int WDBpinGroupSetCurrent(int db, int range, double value, int flag);
int WDBpinGroupAddTG(int db, int tgId);
int WDBpinGroupAddMember(int db, const char* name);
int WDBpinGroupDelMember(int db, const char* name);
int WDBpinGroupDelMemberByPin(int db, int number);
int WDBpinGroupDelete(int db, const char* name);
int WDBpinGroupClear(int db);
int WDBpinGroupReplicate(int db, const char* name);
int WDBpinGroupAnd(int db, const char* target, const char* other);
int WDBpinGroupDiff(int db, const char* target, const char* other);
// A group (not the current, not predefined) whose members all belong to
// the current group (exact: of the same size too); its name or null.
const char* WDBpinGroupFindDupPins(int db, int exact);
// Rebuilds IPIN, OPIN, IOPIN and ALLPIN from the tester pins.
int WDBpinGroupIObuild(int db);
int WDBpinGroupDump(int db, FILE* stream);

// ---- the part (0 or -2) ----
int WDBpinGroupOpen(int db);
int WDBpinGroupSave(int db, const char* dir);
int WDBpinGroupClose(int db);
int WDBpinGroupReload(int db);
int WDBpinGroupDestroy(int db);
int WDBpinGroupCopy(const char* dst, const char* src);
int WDBpinGroupDeleteFile(const char* dir);
int WDBpinGroupExists(const char* dir);
extern const WDBpartOps wdbPinGroupOps;
