// The consistency checker: check table, run, finding storage, report and
// the timing phase (signals, groups, tester pins, time plates, equations).
#include "tester/wdb/check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/lineout.h"
#include "tester/util/pb_error.h"
#include "tester/util/pb_string.h"
#include "tester/util/sef.h"
#include "tester/wdb/ate.h"
#include "tester/wdb/check_impl.h"
#include "tester/wdb/equation.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/pinfile.h"
#include "tester/wdb/tester.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdb.h"
#include "tester/wdb/wdbsignal.h"

// The index is the check number, used as a literal by the code that raises findings and stored as
// the message code, so entries must not be moved; the reserved rows keep the later numbers in
// place. @n in a wording stands for the nth parameter passed to wdbCheckRaise. The last value is 1
// for an error and 0 for a warning.
const WDBcheckEntry WDBcheckTable[WDB_CHECK_COUNT] = {
    {"unnecessary output", "signal @4 has unnecessary output pattern data in pattern row @2 in @1", 0},  // 0
    {"unnecessary input", "signal @4 has unnecessary input pattern data in pattern row @2 in @1", 0},  // 1
    {"unnecessary data", "signal @4 has unnecessary input and output pattern data in pattern row @2 in @1", 0},  // 2
    {"missing input", "signal @4 is missing input pattern data in pattern row @2 in @1", 1},  // 3
    {"missing output", "signal @4 is missing output pattern data in pattern row @2 in @1", 1},  // 4
    {"missing data", "signal @4 is missing input and output pattern data in pattern row @2 in @1", 1},  // 5
    {"data in wrong column", "signal @4 may have data in the wrong column in pattern row @2 in @1: expecting output pattern data but found input pattern data (X or Z)", 0},  // 6
    {"data in wrong column", "signal @4 may have data in the wrong column in pattern row @2 in @1: expecting input pattern data but found output pattern data (X or Z)", 0},  // 7
    {"bus contention", "signal @4 has possible bus contention in pattern row @2 in @1: both input and output pattern data appear, but separate tracks are used", 1},  // 8
    {"extra slot for signal", "signal @3 is in too many slots in timeplate @1", 1},  // 9
    {"no patterns", "there are no pattern rows in @1", 0},  // 10
    {"signal needs input slot", "signal @2 needs an input slot in timeplate @1", 1},  // 11
    {"signal needs output slot", "signal @2 needs an output slot in timeplate @1", 1},  // 12
    {"bidir signal needs slot", "bidirectional signal @2 needs a slot in timeplate @1", 1},  // 13
    {"no timeplate for row", "pattern row @2 in @1 has no timeplate assigned", 1},  // 14
    {"no timeplates", "there are no timeplates in the database", 0},  // 15
    {nullptr, nullptr, 0},  // 16 reserved
    {"signal in wrong group", "signal @2 does not belong in group @1", 1},  // 17
    {"signal not in ALL", "signal @1 is not in group ALL", 1},  // 18
    {"signal not in ALLBIDIR", "signal @1 is not in group ALLBIDIR", 1},  // 19
    {"signal not in ALLINPUT", "signal @1 is not in group ALLINPUT", 1},  // 20
    {"signal not in ALLOUTPUT", "signal @1 is not in group ALLOUTPUT", 1},  // 21
    {"slot: no signals/states", "slot @2 in timeplate @1 has no signals and no states", 1},  // 22
    {"slot has no signals", "slot @2 in timeplate @1 has no signals", 1},  // 23
    {"slot has no states", "slot @2 (signal @3, @4) in timeplate @1 has no states", 1},  // 24
    {"wrong direction state", "slot @2 (signal @3, @4) in timeplate @1 has an incorrect direction state", 1},  // 25
    {"wrong slot for signal", "slot @2 (signal @4, @5) in timeplate @1 is the wrong direction for signal @3", 1},  // 26
    {"mixed direction bus", "direction of bus @1 is different from member @2", 1},  // 27
    {"redundant times in slot", "redundant times in slot @2 (signal @3, @4) in timplate @1", 0},  // 28
    {"decreasing times in slot", "times out of order in slot @2 (signal @3, @4) in timeplate @1", 1},  // 29
    {"unused subroutine", "subroutine @1 is unused", 0},  // 30
    {"group member invalid class", "member of group @1 (@2) is in wrong type of group", 1},  // 31
    {"scan run type not defined", "pattern row @2 in @1 has scan run with undefined type", 1},  // 32
    {"missing scan chain", "pattern row @2 in @1 has scan run with nonexistent scan chain", 1},  // 33
    {"missing state vector", "pattern row @2 in @1 has scan run with nonexistent state vector", 1},  // 34
    {"wrong scan run type", "scan run in pattern row @2 in @1 has type conflict with chain edge signal(s)", 1},  // 35
    {"missing sample", "signal @4 is missing sample state in pattern row @2 in @1", 1},  // 36
    {"empty scan pattern row", "pattern row @2 in @1 has no scan runs", 1},  // 37
    {"conflicting scan runs", "pattern row @2 in @1 has conflicting scan runs", 1},  // 38
    {nullptr, nullptr, 0},  // 39 reserved
    {"duplicate atename", "signal @1 and signal @2 have same atename", 0},  // 40
    {"unused timeplate", "timeplate @1 is unused", 0},  // 41
    {"unused track", "slot @1 (signal @2, @3) in timeplate @4 is unused", 0},  // 42
    {"data in wrong column", "signal @4 has data in the wrong column in pattern row @2 in @1: expecting output pattern data but found input pattern data (0 or 1)", 1},  // 43
    {"data in wrong column", "signal @4 has data in the wrong column in pattern row @2 in @1: expecting input pattern data but found output pattern data (0 or 1)", 1},  // 44
    {"X value in input Scan chain", "scan cell @3 in scan chain @4 referenced in scan pattern row @2 in @1 contains an X pattern character", 0},  // 45
    {"equation period not positive", "timeplate @1 has period variable that evalutes to negative TIME", 1},  // 46
    {"period variable not defined", "timeplate @1 has period variable that is undefined", 1},  // 47
    {"equation event is not positive", "event number @1 in track number @2 of timeplate @3 has variable that evaluates to negative TIME", 1},  // 48
    {"equation event is not increasing", "event number @1 in track number @2 of timeplate @3 is not greater than previous event time", 1},  // 49
    {"equation event is not defined", "event number @1 in track number @2 of timeplate @3 has undefined variable", 1},  // 50
    {"tg equation event is not positive", "event number @1 in timing generator @2 has variable that evaluates to negative TIME", 1},  // 51
    {"tg variable is not defined", "event number @1 in timing generator @2 has undefined variable", 1},  // 52
    {"tg rep period is not positive", "repeat period in timing generator @1 has variable that evalutes to negative TIME", 1},  // 53
    {"tg rep period variable is not defined", "repeat period in timing generator @1 has undefined variable", 1},  // 54
};

// State of the one run in progress, shared with the pattern phase. Both entry points fill it anew,
// so two runs cannot overlap.
WDBcheckRun wdbCheckRun;
int wdbCheckRowCountdown = 1;
int wdbCheckRowCount = 0;

namespace {

constexpr int kMaxScalars = 16384;
// Message kind under which findings are stored. Clearing and reporting use the same kind, so
// messages of other kinds are left alone.
constexpr int kCheckKind = 2;

WDBcheckRun& R = wdbCheckRun;

}  // namespace

// Needs bit 0x40 set, bit 0x20 clear and low three bits other than 6. A character whose stateBits
// value is 0 fails at the first test.
bool wdbIsEventChar(unsigned char c) {
  unsigned b = stateBits[c];
  return (b & 0x40) && !(b & 0x20) && (b & 7) != 6;
}
// The two bits of 0x18 select the class: 0x08 counts as drive only, 0x00 as compare only, while
// 0x10 and 0x18 satisfy both this test and the next.
bool wdbIsDriveEvent(unsigned char c) { return wdbIsEventChar(c) && (stateBits[c] & 0x18) != 0x00; }
bool wdbIsCompareEvent(unsigned char c) { return wdbIsEventChar(c) && (stateBits[c] & 0x18) != 0x08; }

// The flag lets WDBcheckStructure tell damaged data (1) from a run that could not be carried out
// (-2). Returning -2 lets callers stop with a single return statement.
int wdbCheckCorrupt() {
  wdbCheckRun.corrupt = true;
  PBpushError("WDBcheck", 0, "corrupt data detected");
  return -2;
}

// Counts a finding and, within the limit, stores it as a message. In a structure-only run it does
// nothing and reports success, so the same check functions can run there without touching the
// database's messages or status. R.status must have been set by check_setup before a full run gets
// here.
int wdbCheckRaise(int check, std::initializer_list<WDBmsgParam> params) {
  if (R.structure_only) return 0;
  const WDBcheckEntry& e = WDBcheckTable[check];
  // Phase 1 is the pattern phase; findings of any other phase go to the timing counts. Counting
  // comes before the limit test, so the status holds all findings, stored or not.
  bool pattern = R.phase == 1;
  if (e.severity)
    ++(pattern ? R.status->patternErrors : R.status->timingErrors);
  else
    ++(pattern ? R.status->patternWarnings : R.status->timingWarnings);
  // The text is stored once per check, at its first occurrence in a run, and the messages refer to
  // it by kind and code. The parameter kinds recorded with it come from that first finding, so
  // each raise of one check should pass the same kinds in the same order.
  if (R.occurrences[check]++ == 0) {
    WDBmessageText t{};
    t.kind = kCheckKind;
    t.code = check;
    for (const WDBmsgParam& p : params) t.paramKinds[t.paramKindCount++] = p.kind;
    t.low = 0;
    t.high = 2147483647;
    t.texts[0] = const_cast<char*>(e.name);
    t.texts[1] = const_cast<char*>(e.wording);
    if (WDBmessageTextInsert(R.database, &t) != 0) return -2;
  }
  // The count already includes this finding: with a limit of 2 the third one is counted but not
  // stored. A limit of 0 stores no message at all, though the text above is still written.
  if (R.occurrences[check] > R.limit) return 0;
  // The parameters are handed over first, and the message inserted afterwards belongs to them.
  for (const WDBmsgParam& p : params)
    if (WDBmessageParam(R.database, &p) != 0) {
      WDBmessageParamYank(R.database);
      return -2;
    }
  return WDBmessageInsert(R.database, kCheckKind, check) == 0 ? 0 : -2;
}

namespace {

// Index 0 is the group of all signals; 1 + d is the group for signals of direction d, which is how
// the direction check uses it.
WDBsignalRec* group(int k) { return R.groups[k]; }

// ---- set-up ----

int check_setup() {
  // Collects what the phases share: the scalar signal records, the status record, the four
  // standard groups and cleared occurrence counts. It must succeed before any phase runs, since
  // they use these without further tests.
  int db = R.database;
  const char* path = WDBinqName(db);
  if (!path) return -2;
  std::string own = path;
  // The pins serve only the duplicate-pin finding.
  if (!R.structure_only &&
      WDBopen(own.c_str(), openDBs[db].writable, openDBs[db].columns, openDBs[db].cachePages, WDB_PINS) < 0)
    return -2;
  // The list is still filled from an earlier run.
  R.scalars.clear();
  int count = 0;
  int* ids = WDBsignalInqScalars(db, WDB_ALL, &count);
  // No ids with a count of 0 is an empty database and passes; no ids with a positive count cannot
  // be right.
  if (count < 0 || (!ids && count > 0)) return wdbCheckCorrupt();
  // The limit is checked before any record is collected.
  if (count > kMaxScalars && !R.structure_only) {
    PBpushError("WDBcheck", 0, "too many signals");
    return -2;
  }
  // The ids are copied so that the lookups in the loop do not depend on the buffer the inquiry
  // returned. A null pointer gives an empty range.
  std::vector<int> copy(ids ? ids : nullptr, ids ? ids + count : nullptr);
  for (int id : copy) {
    WDBsignalRec* r = WDBsignalInqByID(db, id);
    if (!r) return wdbCheckCorrupt();
    R.scalars.push_back(r);
  }
  R.status = WDBinqStatus(db);
  if (!R.status) return wdbCheckCorrupt();
  for (int k = 0; k < 4; ++k) {
    R.groups[k] = WDBsignalInqByID(db, WDB_ALL + k);
    if (!R.groups[k]) return wdbCheckCorrupt();
  }
  // With stale counts the first finding of this run would not store its text and the limit would
  // be reached too early.
  for (int& n : R.occurrences) n = 0;
  return 0;
}

// ---- timing phase ----

int check_all_membership() {
  // Goes through all signal records, not just R.scalars, and looks only at those with type 0 and
  // an id of 0 or more. A null list or a null record is passed over.
  int count = 0;
  WDBsignalRec** all = WDBsignalInqAll(R.database, &count);
  for (int i = 0; all && i < count; ++i) {
    WDBsignalRec* s = all[i];
    if (s && s->id >= 0 && s->type == 0 && !WDBsignalContains(R.database, group(0), s->id))
      if (wdbCheckRaise(18, {wdbParam(0, s->id)}) != 0) return -2;
  }
  return 0;
}

int check_directions() {
  // A signal has to be in the group of its own direction and in neither of the other two. An input
  // signal (direction 0) missing from its group raises 20; if it is also in the output group, that
  // raises 17 as well.
  for (WDBsignalRec* s : R.scalars) {
    int d = s->direction;
    if (d < 0 || d > 2) return wdbCheckCorrupt();
    // Indexed by direction: 0 needs ALLINPUT, 1 ALLOUTPUT and 2 ALLBIDIR, matching the order of
    // groups 1 to 3.
    static const int kNeed[3] = {20, 21, 19};
    if (!WDBsignalContains(R.database, group(1 + d), s->id))
      if (wdbCheckRaise(kNeed[d], {wdbParam(0, s->id)}) != 0) return -2;
    for (int g = 0; g < 3; ++g) {
      if (g == d || !WDBsignalContains(R.database, group(1 + g), s->id)) continue;
      if (wdbCheckRaise(17, {wdbParam(0, group(1 + g)->id), wdbParam(0, s->id)}) != 0) return -2;
    }
  }
  return 0;
}

int check_ate_pins() {
  if (R.structure_only) return 0;  // findings only, and the cross-link changes the pins
  int db = R.database;
  if (WDBcrossLinkPins(db) != 0) return -2;
  for (WDBsignalRec* s : R.scalars)
    for (int i = 0; i < s->testerPins.len; ++i) {
      // A pin id without a record is skipped here and not treated as corrupt data.
      WDBpinRec* pin = WDBATEpinInqByID(db, s->testerPins.ids[i]);
      if (!pin) continue;
      for (int j = 0; j < pin->signals.len; ++j) {
        WDBsignalRec* o = WDBsignalInqByID(db, pin->signals.ids[j]);
        // Reports a pair from one side only. If A and B share a pin, A sees the greater name B and
        // raises 40, while B finds A smaller and skips it. The comparison also drops the signal
        // itself.
        if (!o || !o->name || !s->name || std::strcmp(o->name, s->name) <= 0) continue;
        if (wdbCheckRaise(40, {wdbParam(0, s->id), wdbParam(0, o->id)}) != 0) return -2;
      }
    }
  return 0;
}

int check_group_members() {
  int db = R.database;
  int count = 0;
  int* ids = WDBgroupsInqAll(db, &count);
  // Both the group ids and, below, each member list are copied before the loops, because the
  // bodies look up further records and raise findings.
  std::vector<int> groups(ids ? ids : nullptr, ids ? ids + count : nullptr);
  for (int g : groups) {
    WDBsignalRec* rec = WDBsignalInqByID(db, g);
    if (!rec) return wdbCheckCorrupt();
    std::vector<int> members(rec->members.ids, rec->members.ids + rec->members.len);
    for (int m : members) {
      WDBsignalRec* mr = WDBsignalInqByID(db, m);
      if (!mr) return wdbCheckCorrupt();
      int t = mr->type;
      // Only these member types are accepted. A wrong type is a finding, whereas a member id
      // without a record is corrupt data and ends the run.
      if (t != 0 && t != 1 && t != 2 && t != 7 && t != 8)
        if (wdbCheckRaise(31, {wdbParam(0, g), wdbParam(0, m)}) != 0) return -2;
    }
  }
  return 0;
}

// The time-equation callback of the run: findings 46..54.
int g_callbackResult = 0;
// Translates the problem number of the time update into a finding. Numbers without a case are
// ignored, and a call with failed set pushes an error and raises nothing. The plate may be null,
// in which case its id is passed as -1.
void check_time_equation(int db, int problem, WDBtimePlate* plate, int track, intptr_t, int generator, int event,
                         int failed) {
  if (g_callbackResult != 0) return;
  if (failed) {
    PBpushError("SPEC TOOL", 0, "");
    return;
  }
  int tp = plate ? plate->id : -1;
  auto tg_name = [&]() -> WDBmsgParam {
    WDBtg* g = WDBtgInqByID(db, generator);
    return WDBmsgParam{6, 0, 0, PBcopyStr(g ? g->name.c_str() : "?")};
  };
  int rc = 0;
  switch (problem) {
    case 0: rc = wdbCheckRaise(46, {wdbParam(1, tp)}); break;
    case 1: rc = wdbCheckRaise(47, {wdbParam(1, tp)}); break;
    case 4: rc = wdbCheckRaise(48, {wdbParam(15, event), wdbParam(15, track), wdbParam(1, tp)}); break;
    case 5: rc = wdbCheckRaise(49, {wdbParam(15, event), wdbParam(15, track), wdbParam(1, tp)}); break;
    case 6: rc = wdbCheckRaise(50, {wdbParam(15, event), wdbParam(15, track), wdbParam(1, tp)}); break;
    case 9:
    case 10:
    case 13:
    case 14: {
      WDBmsgParam name = tg_name();
      // Problems 9, 10, 13 and 14 become findings 51 to 54. The wordings of 51 and 52 name the
      // event before the timing generator; 53 and 54 have the generator as their sole parameter.
      int no = problem == 9 ? 51 : problem == 10 ? 52 : problem == 13 ? 53 : 54;
      if (problem <= 10)
        rc = wdbCheckRaise(no, {wdbParam(15, event), name});
      else
        rc = wdbCheckRaise(no, {name});
      // A message not stored (limit) leaves the copy with us.
      if (rc == 0 && R.occurrences[no] > R.limit) std::free(name.text);
      break;
    }
    default: break;
  }
  if (rc != 0) g_callbackResult = -2;
}

// The first scalar of channel c's list, -1 when none (also for a channel
// that is only a track, past the signal lists).
int first_signal(const WDBtimePlate* p, int c) {
  if (c >= p->signalLists.used) return -1;
  int count = 0;
  int* ids = WDBsignalListToScalars(R.database, &p->signalLists.lists[c], &count);
  return ids && count > 0 ? ids[0] : -1;
}

const WDBtrack* track_of(const WDBtimePlate* p, int c) {
  // A null result means the channel has no track; callers treat that as having no states and no
  // edges.
  if (p->levelCount < 1 || !p->levels || c >= p->levels[0].trackCount) return nullptr;
  return &p->levels[0].tracks[c];
}

// For each scalar signal, looks for the channels that serve it, directly or through a group, and
// reports wrong directions, surplus channels and missing ones. The direction of a channel is its
// tag: 0, 1 or 2, anything else being corrupt data.
int check_channel_coverage(const WDBtimePlate* p) {
  int db = R.database;
  for (WDBsignalRec* s : R.scalars) {
    int d = s->direction;
    // Marks the directions in which a channel was already found. A second channel with the same
    // direction raises 9, so a bidirectional signal may have one channel of each kind.
    bool served[3] = {false, false, false};
    for (int c = 0; c < p->signalLists.used; ++c) {
      const WDBidList& l = p->signalLists.lists[c];
      bool serves = false;
      for (int i = 0; i < l.len && !serves; ++i) {
        if (l.ids[i] == s->id) {
          serves = true;
        } else {
          WDBsignalRec* r = WDBsignalInqByID(db, l.ids[i]);
          serves = r && r->type != 0 && WDBsignalContains(db, r, s->id);
        }
      }
      if (!serves) continue;
      int cd = p->signalLists.tags[c];
      if (cd < 0 || cd > 2) return wdbCheckCorrupt();
      // A bidirectional signal accepts any channel. An input signal on an output channel is let
      // through as well, but an output signal on an input channel raises 26.
      if (d != 2 && cd != d && !(d == 0 && cd == 1)) {
        if (wdbCheckRaise(26, {wdbParam(1, p->id), wdbParam(7, c), wdbParam(0, s->id), wdbParam(0, first_signal(p, c)),
                               wdbParam(12, cd)}) != 0)
          return -2;
      } else if (served[cd]) {
        if (wdbCheckRaise(9, {wdbParam(1, p->id), wdbParam(7, c), wdbParam(0, s->id)}) != 0) return -2;
      } else {
        served[cd] = true;
      }
    }
    // An input or output signal needs a channel of exactly its own direction. An input signal
    // found only on an output channel therefore raises no 26 but still raises 11. A bidirectional
    // signal is content with any one channel.
    bool covered = (d >= 0 && d <= 2 && served[d]) || (d == 2 && (served[0] || served[1]));
    if (!covered) {
      int no = d == 0 ? 11 : d == 1 ? 12 : 13;
      if (wdbCheckRaise(no, {wdbParam(1, p->id), wdbParam(0, s->id)}) != 0) return -2;
    }
  }
  return 0;
}

int check_channel_states(const WDBtimePlate* p, int c, int dir, int first) {
  // Channels of direction 2 take states of both classes, so there is nothing to compare.
  if (dir == 2) return 0;
  const WDBtrack* t = track_of(p, c);
  for (int i = 0; t && i < t->stateCount; ++i) {
    unsigned char ch = t->states[i];
    unsigned b = stateBits[ch];
    if (!b) continue;
    unsigned cls = b & 0x18;
    // Class 0x18 is wrong for both remaining directions. Class 0x00 is wrong for direction 0 and
    // 0x08 for direction 1, while 0x10 passes in both. Characters without state bits were skipped
    // above.
    bool lower_drive = cls == 0x18;
    bool wrong = lower_drive || (dir == 0 && cls == 0x00) || (dir == 1 && cls == 0x08);
    // Returns at the first wrong state, so a channel yields at most one finding 25.
    if (wrong)
      return wdbCheckRaise(25, {wdbParam(1, p->id), wdbParam(7, c), wdbParam(0, first), wdbParam(12, dir)});
  }
  return 0;
}

int check_event_order(const WDBtimePlate* p, int c, int dir, int first) {
  const WDBtrack* t = track_of(p, c);
  if (!t || t->edgeCount < 1) return 0;
  // A first edge after time 0 is a convention of the full run; the
  // interface lets a channel's events begin later.
  if ((t->edges[0].hi != 0 || t->edges[0].lo != 0) && !R.structure_only) return wdbCheckCorrupt();
  // Stops at the first pair that does not increase. Times 0, 10, 10 raise the warning 28; times 0,
  // 10, 5 raise the error 29.
  for (int i = 1; i < t->edgeCount; ++i) {
    int cmp = cmpTIME(t->edges[i], t->edges[i - 1]);
    if (cmp > 0) continue;
    return wdbCheckRaise(cmp == 0 ? 28 : 29, {wdbParam(1, p->id), wdbParam(7, c), wdbParam(0, first), wdbParam(12, dir)});
  }
  return 0;
}

int check_channels(const WDBtimePlate* p) {
  if (p->levelCount > 1) return wdbCheckCorrupt();
  // The plate's channels: its signal lists and the tracks of slot 0, a
  // track past the lists being a channel without signals.
  int channels = p->signalLists.used;
  if (p->levelCount >= 1 && p->levels) channels = std::max(channels, p->levels[0].trackCount);
  // k becomes one past the last channel with signals or states. With five channels of which 0 and
  // 2 are in use, k is 3: the empty channel 1 is reported as 22, while the empty channels 3 and 4
  // at the end are not.
  int k = 0;
  for (int c = 0; c < channels; ++c) {
    const WDBtrack* t = track_of(p, c);
    if (first_signal(p, c) != -1 || (t && t->stateCount > 0)) k = c + 1;
  }
  for (int c = 0; c < k; ++c) {
    int first = first_signal(p, c);
    const WDBtrack* t = track_of(p, c);
    bool signals = first != -1;
    bool states = t && t->stateCount > 0;
    // A channel past the signal lists has no tag. The 0 is only a filler: such a channel has no
    // signals and ends in finding 22 or 23, which do not use the direction.
    int dir = c < p->signalLists.used ? p->signalLists.tags[c] : 0;
    int rc = 0;
    if (!signals && !states)
      rc = wdbCheckRaise(22, {wdbParam(1, p->id), wdbParam(7, c)});
    else if (!signals)
      rc = wdbCheckRaise(23, {wdbParam(1, p->id), wdbParam(7, c)});
    else if (!states)
      rc = wdbCheckRaise(24, {wdbParam(1, p->id), wdbParam(7, c), wdbParam(0, first), wdbParam(12, dir)});
    else {
      // The tag is tested only for channels with both signals and states, before the checks that
      // compare it.
      if (dir < 0 || dir > 2) return wdbCheckCorrupt();
      if (fullWDBcheck) rc = check_channel_states(p, c, dir, first);
      if (rc == 0) rc = check_event_order(p, c, dir, first);
    }
    if (rc != 0) return -2;
  }
  return 0;
}

int check_time_plates() {
  int db = R.database;
  int count = 0;
  int* ids = WDBtimePlateInqAll(db, &count);
  std::vector<int> plates(ids ? ids : nullptr, ids ? ids + count : nullptr);
  if (plates.empty() && wdbCheckRaise(15, {}) != 0) return -2;
  // The re-evaluation of spec-bound times gives findings only, and changes
  // the plates: not in a structure-only run.
  if (!R.structure_only) {
    g_callbackResult = 0;
    // The callback is installed just for this update and removed before the results are tested, so
    // it is also gone when the function returns early and later updates raise no findings.
    WDBsetTimeEquationCallBack(db, check_time_equation);
    int rc = WDBtimeVariableUpdate(db);
    WDBsetTimeEquationCallBack(db, nullptr);
    if (rc != 0 || g_callbackResult != 0) return -2;
  }
  for (int id : plates) {
    WDBtimePlate* p = WDBtimePlateInqByID(db, id);
    if (!p) return wdbCheckCorrupt();
    // Every signal a channel lists must be a record of the namespace.
    for (int c = 0; R.structure_only && c < p->signalLists.used; ++c)
      for (int i = 0; i < p->signalLists.lists[c].len; ++i)
        if (!WDBsignalInqByID(db, p->signalLists.lists[c].ids[i])) return wdbCheckCorrupt();
    // Depends on the signal groups and tags, and like the state check it runs only when
    // fullWDBcheck is set. The order of events is checked regardless.
    if (fullWDBcheck && !R.structure_only && check_channel_coverage(p) != 0) return -2;
    if (check_channels(p) != 0) return -2;
  }
  return 0;
}

// Must run before the pattern phase of the same run, because it clears the stored findings and
// resets the whole status.
int timing_phase() {
  R.phase = 0;
  if (!R.structure_only) {
    // The status starts at -1 throughout, which WDBcheck reads as "never checked". Only the timing
    // counts are set to 0 here, so the pattern counts still show that no pattern check has been
    // made.
    if (WDBmessageClear(R.database, kCheckKind, -1) != 0) return -2;
    *R.status = WDBcheckStatus{-1, -1, -1, -1};
    R.status->timingErrors = 0;
    R.status->timingWarnings = 0;
  }
  // The steps run in this order and the first failure ends the phase. Findings are not failures: a
  // step that raised some still returns 0.
  for (int (*step)() : {check_all_membership, check_directions, check_ate_pins, check_group_members, check_time_plates})
    if (step() != 0) return -2;
  return 0;
}

int report(int db, FILE* stream) {
  SetUpLineOut(72, 3, 0, 0, " ", 15);
  int rc = 0;
  // Tells an empty store from one that was listed, for the closing line.
  bool any = false;
  for (WDBmessage* m = WDBmessageFirst(db, kCheckKind); m; m = WDBmessageNext(db)) {
    any = true;
    WDBmessage copy = *m;
    WDBmessageText t;
    // The text lookup reads the other file; the message stays valid.
    if (WDBmessageTextFind(db, kCheckKind, copy.code, &t) != 0) return -2;
    const char* wording = WDBmessageFormat(db, &copy, &t, 1);
    // The severity comes from the table, not from the stored message. The range test protects the
    // table access from an unexpected code, which is then printed as a warning.
    bool error = copy.code >= 0 && copy.code < WDB_CHECK_COUNT && WDBcheckTable[copy.code].severity;
    LineOut(stream, error ? "error: " : "warning: ");
    if (!wording) {
      LineOut(stream, "corrupt data detected");
      LineOut(stream, "\n");
      WDBmessageFreeText(&t);
      return wdbCheckCorrupt();
    }
    LineOut(stream, wording);
    LineOut(stream, "\n");
    // The looked-up text is freed on this path as well as on the corrupt one above; a new one is
    // fetched for each message.
    WDBmessageFreeText(&t);
  }
  // The loop also ends when reading messages fails, and only this flag tells that apart from the
  // real end of the list.
  if (wdbMessageError) rc = -2;
  if (!any) {
    LineOut(stream, "no checker messages stored in database");
    LineOut(stream, "\n");
  }
  return rc;
}

}  // namespace

// With timing set it runs the timing phase and, if patterns is set too, the pattern phase;
// patterns alone has no effect. With a stream it then prints the stored findings, so a call with
// both flags 0 just reports an earlier run. Limit is the number of messages stored per check.
int WDBcheck(int db, char timing, char patterns, FILE* stream, int limit) {
  if (db < 0 || db >= WDB_MAX_OPEN || !openDBs[db].inUse) return -2;
  R.database = db;
  R.stream = stream;
  R.limit = limit;
  R.structure_only = false;
  R.corrupt = false;
  if (check_setup() != 0) return -2;
  if (timing) {
    if (timing_phase() != 0) return -2;
    if (patterns && wdbCheckPatternPhase() != 0) return -2;
  }
  if (!stream) return 0;
  const WDBcheckStatus& s = *R.status;
  // All four at -1 means no check has been recorded yet, so a full one is run first. This does not
  // repeat, since the timing phase sets its counts to 0.
  if (s.patternErrors == -1 && s.timingErrors == -1 && s.patternWarnings == -1 && s.timingWarnings == -1)
    return WDBcheck(db, 1, 1, stream, 0);
  return report(db, stream);
}

// Runs the same phases as WDBcheck but stores no findings and only looks for data that cannot be
// right. Returns 0 when nothing corrupt is found, 1 for corrupt data and -2 when the check could
// not be completed.
int WDBcheckStructure(int db) {
  if (db < 0 || db >= WDB_MAX_OPEN || !openDBs[db].inUse) return -2;
  R.database = db;
  R.stream = nullptr;
  R.limit = 0;
  R.structure_only = true;
  R.corrupt = false;
  int rc = check_setup();
  // The key trees first: the rows are read through them.
  if (rc == 0 && openDBs[db].keyFile >= 0 && BcheckTrees(db) != 0) rc = wdbCheckCorrupt();
  if (rc == 0) rc = timing_phase();
  if (rc == 0) rc = wdbCheckPatternPhase();
  // Reset on success and failure alike; left on, it would make wdbCheckRaise drop findings raised
  // later.
  R.structure_only = false;
  if (rc == 0) return 0;
  return R.corrupt ? 1 : -2;
}

// Prints what is already stored and, unlike WDBcheck, does not start a check when there is none.
// Without a stream it does nothing and returns 0.
int WDBreportCheckMessages(int db, FILE* stream) {
  if (!stream) return 0;
  return report(db, stream);
}
