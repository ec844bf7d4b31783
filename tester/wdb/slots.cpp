// Time-plate channels (signal list c with its direction byte and track c of
// the slots): inserting, moving, packing and deleting them, choosing the
// channel of a signal, resolving event characters, row durations,
// comparing tracks, lists and plates, flattening group channels, following
// deletions in the signal namespace, and multiplexed tracks.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/equation.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// Edits and compares the channels of time plates, where channel c is signal list c, its direction
// byte in tags and track c of the levels. Inserting, deleting and demultiplexing shift these
// parallel arrays, whose structs own memory, so a shift hands over ownership and the vacated entry
// is reset. The maps lead from a signal id to its channel, one map per direction, and go out of
// date when channels move. Flattening, following deletions and demultiplexing end by recomputing
// them; the plain insert, move, pack and delete functions leave that to the caller.
int list_count(const WDBtimePlate* p) { return p->signalLists.used; }
int track_count0(const WDBtimePlate* p) { return p->levelCount > 0 ? p->levels[0].trackCount : 0; }

// The allocation is followed by trackCount = 0, so a plate that got its storage here does not
// appear to have a channel already.
bool ensure_slot0(WDBtimePlate* p) {
  if (p->levelCount > 0) return true;
  if (WDBallocAsNecessary(p, 0, 0) != 0) return false;
  p->levels[0].trackCount = 0;
  return true;
}

// Makes room for n lists; lists beyond `used` stay empty.
bool lists_fit(WDBidListList* l, int n) { return n <= l->capacity || listExpand(l, n) == 0; }

std::vector<int> sorted_ids(const WDBidList* l) {
  std::vector<int> v(l->ids, l->ids + l->len);
  std::sort(v.begin(), v.end());
  return v;
}

// c is tested first because strchr also finds the terminating 0 and would report an event of 0 as
// a match. Characters in neither set, such as the lower-case ones, form a third class in
// WDBstateResolve.
bool is_compare_event(int c) { return c && std::strchr(",HLQRTX", c); }
bool is_drive_event(int c) { return c && std::strchr(".CDNPSUZ", c); }

}  // namespace

// ---- channels ----

int WDBadjustTimePlateSlotTrack(WDBtimePlate* plate, int c) {
  if (!plate || c < 0 || !ensure_slot0(plate)) return 0;
  WDBlevel& l = plate->levels[0];
  // Growing 8 beyond the larger of capacity and c covers index c and leaves spare room for later
  // insertions. The lists have a capacity of their own, cut at SHRT_MAX below because
  // signalLists.used is a short.
  int tracks = std::max(l.trackCapacity, c) + 8;
  if (WDBtimePlateExpandLevel(&l, tracks) != 0) return 0;
  int lists = plate->signalLists.capacity < c ? c + 8 : l.trackCapacity + 8;
  lists = std::min(lists, SHRT_MAX + 0);
  if (!lists_fit(&plate->signalLists, lists)) return 0;
  return 1;
}

// Opens an empty list and track at c and moves the later ones up by one. With 3 lists, c = 1 moves
// lists 1 and 2 to 2 and 3 and leaves 4 lists. A c beyond the end extends the counts to c + 1.
// Lists and tracks are counted apart, as a plate may have more of one than of the other.
int WDBtimePlateInsertSlotTrack(WDBtimePlate* plate, int c) {
  if (!WDBadjustTimePlateSlotTrack(plate, c)) return 0;
  WDBidListList& ls = plate->signalLists;
  WDBlevel& l = plate->levels[0];
  int used = std::max<int>(ls.used, c);
  int tc = std::max(l.trackCount, c);
  if (!lists_fit(&ls, used + 1) || WDBtimePlateExpandLevel(&l, tc + 1) != 0) return 0;
  // The entry that the shift overwrites is freed first. After the shift, entry c holds the same
  // pointers as entry c + 1, so it is reset and not freed.
  WDBidListFree(&ls.lists[used]);
  for (int i = used; i > c; --i) {
    ls.lists[i] = ls.lists[i - 1];
    ls.tags[i] = ls.tags[i - 1];
  }
  ls.lists[c] = NULL_LIST;
  ls.used = static_cast<short>(used + 1);
  WDBtrackMemFree(&l.tracks[tc]);
  for (int i = tc; i > c; --i) l.tracks[i] = l.tracks[i - 1];
  WDBtimePlateInitTrack(&l.tracks[c]);
  l.trackCount = tc + 1;
  return 1;
}

// A channel needs a signal and a track with edges and states to count as used. An index out of
// range is empty, so callers may probe past the end, and a signal whose track has no edges is
// reported empty too.
int WDBtimePlateIsEmptySlotTrack(const WDBtimePlate* plate, int c) {
  if (c < 0 || c >= list_count(plate) || plate->signalLists.lists[c].len == 0) return 1;
  if (c >= track_count0(plate)) return 1;
  const WDBtrack& t = plate->levels[0].tracks[c];
  return t.edgeCount == 0 || t.stateCount == 0 ? 1 : 0;
}

int WDBtimePlateFindFreeSlot(const WDBtimePlate* plate) {
  for (int c = 0; c < list_count(plate); ++c)
    if (WDBtimePlateIsEmptySlotTrack(plate, c)) return c;
  return -1;
}

// Copies channel from into to; the source keeps its list and track, so removing it is a separate
// step. The target must be empty by the test of WDBtimePlateIsEmptySlotTrack.
int WDBtimePlateMoveSlotTrack(WDBtimePlate* plate, int from, int to) {
  if (!plate || from < 0 || to < 0) return 0;
  if (from < to) {
    if (!WDBadjustTimePlateSlotTrack(plate, to)) return 0;
  } else if (from >= list_count(plate) || from >= track_count0(plate)) {
    return 0;
  }
  if (!WDBtimePlateIsEmptySlotTrack(plate, to) || from >= plate->signalLists.capacity) return 0;
  if (WDBallocAsNecessary(plate, 0, std::max(from, to)) != 0 || !lists_fit(&plate->signalLists, to + 1)) return 0;
  // Taken after the allocating calls, so that it does not refer to storage they have replaced.
  WDBlevel& l = plate->levels[0];
  if (WDBtimeTrackCopy(&l.tracks[to], &l.tracks[from]) != 0) return 0;
  WDBidListList& ls = plate->signalLists;
  if (WDBidListCopy(&ls.lists[to], &ls.lists[from]) != 0) return 0;
  ls.tags[to] = ls.tags[from];
  ls.used = static_cast<short>(std::max<int>(ls.used, to + 1));
  return 1;
}

// Swaps lists and direction bytes but no tracks, so the timing stays at its index. The bound is
// the capacity, which admits entries beyond used.
void WDBtimePlateExchangeSlots(WDBidListList* lists, int a, int b) {
  if (!lists || a < 0 || b < 0 || a >= lists->capacity || b >= lists->capacity) return;
  std::swap(lists->lists[a], lists->lists[b]);
  std::swap(lists->tags[a], lists->tags[b]);
}

// Removes channel c and pulls the later ones down by one, so a caller walking upwards has to look
// at c again.
void WDBtimePlateDeleteSlotTrack(WDBtimePlate* plate, int c) {
  WDBidListList& ls = plate->signalLists;
  if (c < 0 || c >= ls.used) return;
  WDBidListFree(&ls.lists[c]);
  for (int i = c; i + 1 < ls.used; ++i) {
    ls.lists[i] = ls.lists[i + 1];
    ls.tags[i] = ls.tags[i + 1];
  }
  // The last entry still holds pointers that now belong to its neighbour, so it is cleared;
  // freeing it would destroy the moved list.
  ls.lists[ls.used - 1] = NULL_LIST;
  ls.tags[ls.used - 1] = 0;
  --ls.used;
  for (int s = 0; s < plate->levelCount; ++s) {
    WDBlevel& l = plate->levels[s];
    if (l.trackCount <= c) break;
    WDBtrackMemFree(&l.tracks[c]);
    for (int i = c; i + 1 < l.trackCount; ++i) l.tracks[i] = l.tracks[i + 1];
    --l.trackCount;
    WDBtimePlateInitTrack(&l.tracks[l.trackCount]);
  }
}

int WDBtimePlatePackSlotTrack(WDBtimePlate* plate) {
  int t = track_count0(plate), l = list_count(plate);
  // The index stays the same because a deletion pulls the next channel into it: 5 lists with 3
  // tracks delete index 3 twice.
  for (int k = std::abs(t - l); k > 0; --k) WDBtimePlateDeleteSlotTrack(plate, std::min(t, l));
  // Walking downwards means that a deletion shifts channels that were already examined.
  for (int c = std::max(t, l) - 1; c >= 0; --c)
    if (WDBtimePlateIsEmptySlotTrack(plate, c)) WDBtimePlateDeleteSlotTrack(plate, c);
  return 1;
}

void WDBdeleteTrackStates(int db, WDBlevel* slot, int c) {
  if (!slot || c < 0 || c >= slot->trackCount) return;
  WDBtrack& t = slot->tracks[c];
  // Runs over the capacity and not edgeCount, so variables left beyond the current edges go as
  // well. The arrays stay allocated for reuse; zero counts are what empties the track.
  for (int e = 0; e < t.capacity; ++e) WDBedgeVarDelete(&t, e);
  t.edgeCount = t.stateCount = 0;
  if (t.propertyList >= 0) WDBpropListDelete(db, t.propertyList);
  t.propertyList = -1;
  t.members.len = 0;
}

// ---- choosing channels and resolving states ----

int WDBsignalToSlot(const WDBsignalRec* signal, const WDBtimePlate* plate, int drive, int compare) {
  if (!signal || !plate || plate->mapSize <= 0 || signal->id < 0 || signal->id >= plate->mapSize) return -1;
  int id = signal->id;
  // Direction 0 or 1 looks in its own map alone, even if that yields a negative channel. Other
  // signals try the maps in an order set by which of drive and compare is 1 or 2.
  if (signal->direction == 0 || signal->direction == 1) return plate->maps[static_cast<int>(signal->direction)][id];
  bool dv = drive == 1 || drive == 2, cv = compare == 1 || compare == 2;
  int order[3];
  if (dv && cv)
    order[0] = 2, order[1] = 0, order[2] = 1;
  else if (dv)
    order[0] = 0, order[1] = 2, order[2] = 1;
  else if (cv)
    order[0] = 1, order[1] = 2, order[2] = 0;
  else
    order[0] = 1, order[1] = 0, order[2] = 2;
  // The first two maps win if they hold a channel, and the third is returned as it is, negative or
  // not. Drive 1 with compare 0 tries maps 0, 2 and 1.
  for (int k = 0; k < 2; ++k)
    if (plate->maps[order[k]][id] >= 0) return plate->maps[order[k]][id];
  return plate->maps[order[2]][id];
}

int WDBpickTrack(const WDBsignalRec* signal, const WDBtimePlate* plate, int wantDrive, int wantCompare,
                 int* direction) {
  if (!signal || !plate || plate->mapSize <= 0 || signal->id < 0 || signal->id >= plate->mapSize) return -1;
  // The row is the preferred direction. Directions 0 and 1 fall back to map 2 first, and direction
  // 2 falls back to map 0.
  static const int kPref[3][3] = {{0, 2, 1}, {1, 2, 0}, {2, 0, 1}};
  int row = signal->direction;
  // Direction 2 and values out of range let the caller's wishes decide: drive alone takes row 0,
  // compare alone row 1, both or neither row 2.
  if (row == 2 || row < 0 || row > 2) row = wantDrive && !wantCompare ? 0 : (wantCompare && !wantDrive ? 1 : 2);
  for (int m : kPref[row]) {
    if (!plate->maps[m]) continue;
    int c = plate->maps[m][signal->id];
    if (c != -1) {
      // *direction is written when the channel has a list and keeps its old value otherwise, so
      // callers should set it beforehand.
      if (direction && c >= 0 && c < plate->signalLists.used) *direction = plate->signalLists.tags[c];
      return c;
    }
  }
  return -1;
}

// Turns an event character into the level it gives for the supplied values. Compare events use
// compare, other events use drive, and characters outside both sets give lower-case results, or
// '?' for 8. 'R', 'C' and 'c' invert 1 and 2: with drive 1, 'N' gives 'D' but 'C' gives 'U'.
int WDBstateResolve(int event, int drive, int compare, int keep) {
  bool cmp = is_compare_event(event);
  bool drv = is_drive_event(event);
  int value = cmp ? compare : drive;
  switch (value) {
    case 0:
      // With keep at 0 the event comes back unchanged; any other keep replaces it by 'X', 'Z' or
      // 'z'.
      if (!keep) return event;
      return cmp ? 'X' : (drv ? 'Z' : 'z');
    case 1: return cmp ? (event == 'R' ? 'H' : 'L') : drv ? (event == 'C' ? 'U' : 'D') : (event == 'c' ? 'u' : 'd');
    case 2: return cmp ? (event == 'R' ? 'L' : 'H') : drv ? (event == 'C' ? 'D' : 'U') : (event == 'c' ? 'd' : 'u');
    case 3: return cmp ? 'T' : (drv ? 'Z' : 'z');
    case 4: return cmp ? 'X' : (drv ? 'N' : 'n');
    case 8: return cmp ? ',' : (drv ? '.' : '?');
    default: return '?';
  }
}

// A cycle above 0 that can be found wins over the period of the plate, yet *plate is filled in
// either case. WDB_ROW_ADDR_INC rows carry their own duration, and the remaining types give zero.
TIME WDBrowDuration(int db, const WDBpatternRow* row, WDBtimePlate** plate) {
  if (plate) *plate = nullptr;
  if (!row) return zeroTIME;
  int type = row->type();
  if (type == WDB_ROW_VECTOR || type == WDB_ROW_SCAN || type == WDB_ROW_VECTOR2) {
    if (plate) *plate = row->timePlate() == -1 ? nullptr : WDBtimePlateInqByID(db, row->timePlate());
    TIME t{};
    int cycle = row->cycle();
    if (cycle > 0 && db >= 0 && db < WDB_MAX_OPEN && cycle < openDBs[db].cycleCapacity &&
        WDBcycleInqById(db, cycle, &t))
      return t;
    return WDBtimePlatePeriod(db, row->timePlate());
  }
  if (type == WDB_ROW_ADDR_INC) return row->duration();
  return zeroTIME;
}

// ---- comparison ----

int WDBtimePlateCompareTracks(const WDBtrack* a, const WDBtrack* b, TIME tolerance) {
  if (a->edgeCount != b->edgeCount) return 0;
  int n = a->edgeCount;
  for (int i = 0; i < n; ++i) {
    // A track may have fewer states than edges. The missing ones count as '?', so three edges with
    // the states D and U equal the same edges with D, U and ?.
    int sa = i < a->stateCount ? a->states[i] : '?', sb = i < b->stateCount ? b->states[i] : '?';
    if (sa != sb) return 0;
  }
  // The tolerance applies to times and not to states. A zero tolerance compares with == and avoids
  // the conversion to float, so rounding cannot make two different times equal.
  bool exact = tolerance == zeroTIME;
  float tol = static_cast<float>(tolerance.hi) * 1e9f + static_cast<float>(tolerance.lo);
  for (int i = 0; i < n; ++i) {
    if (exact) {
      if (!(a->edges[i] == b->edges[i])) return 0;
    } else {
      float x = static_cast<float>(a->edges[i].hi) * 1e9f + static_cast<float>(a->edges[i].lo);
      float y = static_cast<float>(b->edges[i].hi) * 1e9f + static_cast<float>(b->edges[i].lo);
      if (std::abs(x - y) > tol) return 0;
    }
  }
  return 1;
}

int WDBtimePlateTracksAreTheSame(const WDBtimePlate* plate, int a, int b, TIME tolerance) {
  if (!plate || plate->levelCount < 1) return 0;
  const WDBlevel& l = plate->levels[0];
  if (a < 0 || b < 0 || a >= l.trackCapacity || b >= l.trackCapacity) return 0;
  return WDBtimePlateCompareTracks(&l.tracks[a], &l.tracks[b], tolerance);
}

// Shell sort into descending order. The gap goes from g to (5g - 1) / 11, and to 1 once g is 4 or
// less, so 20 ids are passed with gaps 9, 4 and 1. The closing pass with gap 1 is what guarantees
// the order.
void WDBidSort(int* ids, int n) {
  for (int g = n; g > 1;) {
    g = g <= 4 ? 1 : (5 * g - 1) / 11;
    for (int i = g; i < n; ++i) {
      int v = ids[i];
      int j = i;
      for (; j >= g && ids[j - g] < v; j -= g) ids[j] = ids[j - g];
      ids[j] = v;
    }
  }
}

// Order does not matter but repeats do: 1, 1, 2 differs from 1, 2, 2.
int WDBidListsAreTheSame(const WDBidList* a, const WDBidList* b) {
  if (a->len != b->len) return 0;
  return sorted_ids(a) == sorted_ids(b) ? 1 : 0;
}

void WDBtimePlateSortSlotList(WDBidListList* lists) {
  // Descending length; equal lengths ordered by direction and contents so
  // that two lists of the same lists sort alike.
  int n = lists->used;
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  auto key = [&](int i) { return std::make_tuple(-lists->lists[i].len, lists->tags[i], sorted_ids(&lists->lists[i])); };
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return key(x) < key(y); });
  // The structs are moved with their pointers, so ownership goes along and no id array is copied.
  std::vector<WDBidList> l(static_cast<size_t>(n));
  std::vector<char> t(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    l[static_cast<size_t>(i)] = lists->lists[order[static_cast<size_t>(i)]];
    t[static_cast<size_t>(i)] = lists->tags[order[static_cast<size_t>(i)]];
  }
  for (int i = 0; i < n; ++i) {
    lists->lists[i] = l[static_cast<size_t>(i)];
    lists->tags[i] = t[static_cast<size_t>(i)];
  }
}

int WDBtimePlateSlotListsAreTheSame(const WDBidListList* a, const WDBidListList* b) {
  if (a->used != b->used) return 0;
  // The inputs are const, so copies are sorted. Both start as NULL_LIST_LIST, which lets them be
  // freed even if the first copy fails; a failed copy answers 0.
  WDBidListList x = NULL_LIST_LIST, y = NULL_LIST_LIST;
  int same = WDBlistCopy(&x, a) == 0 && WDBlistCopy(&y, b) == 0;
  if (same) {
    WDBtimePlateSortSlotList(&x);
    WDBtimePlateSortSlotList(&y);
    for (int i = 0; same && i < x.used; ++i)
      same = x.tags[i] == y.tags[i] && WDBidListsAreTheSame(&x.lists[i], &y.lists[i]);
  }
  WDBlistFree(&x);
  WDBlistFree(&y);
  return same ? 1 : 0;
}

// Compares two channels by the scalar signals they cover, so a group equals the list of its
// members. The direction bytes must match; the timing is not looked at.
int WDBtimePlateSlotsAreTheSame(int db, const WDBidListList* lists, int a, int b) {
  if (!lists || a < 0 || b < 0 || a >= lists->used || b >= lists->used || lists->tags[a] != lists->tags[b]) return 0;
  int n = 0;
  int* s = WDBsignalListToScalars(db, &lists->lists[a], &n);
  // Copied before the next call, so x does not depend on what that call does with the returned
  // buffer.
  std::vector<int> x(s, s + std::max(n, 0));
  s = WDBsignalListToScalars(db, &lists->lists[b], &n);
  std::vector<int> y(s, s + std::max(n, 0));
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  return x == y ? 1 : 0;
}

// Compares period, property list and signal lists, then, for the directions asked for, the level 0
// tracks signal by signal through the maps. The order of the channels therefore does not matter,
// but edge times have to match exactly.
int WDBtimePlatesAreTheSame(int db, const WDBtimePlate* a, const WDBtimePlate* b, int input, int output,
                            int bidir) {
  if (!a || !b || a->mapSize != b->mapSize) return 0;
  // Two temporary copies are entered under names no plate or cycle uses and
  // taken out again before the answer.
  WDBtimePlate* ca = WDBtimePlateNew();
  WDBtimePlate* cb = WDBtimePlateNew();
  if (!ca || !cb || WDBtimePlateMemCopy(ca, a) != 0 || WDBtimePlateMemCopy(cb, b) != 0) PBassertFail("slots", 529);
  for (WDBtimePlate* c : {ca, cb}) {
    std::free(c->name);
    c->name = nullptr;
  }
  // The insertions may change the database status, so it is saved here and put back after them.
  int status = openDBs[db].status;
  // Entered without a name (so no name search runs), then named by the
  // temporary-name service, whose names no plate or cycle carries.
  if (WDBtimePlateInsert(db, ca) < 0) PBassertFail("slots", 536);
  if (WDBtimePlateInsert(db, cb) < 0) PBassertFail("slots", 537);
  for (WDBtimePlate* c : {ca, cb}) {
    const char* n = PBmakeTmpName("./CMPTP");
    if (!n || !(c->name = PBcopyStr(n))) PBassertFail("slots", 529);
  }
  openDBs[db].status = status;
  int same = ca->propertyList == cb->propertyList && ca->period == cb->period &&
             WDBtimePlateSlotListsAreTheSame(&ca->signalLists, &cb->signalLists);
  const int flags[3] = {input, output, bidir};
  for (int d = 0; same && d < 3; ++d) {
    if (!flags[d] || ca->mapSize <= 0) continue;
    for (int j = 0; same && j < ca->mapSize; ++j) {
      int x = ca->maps[d][j], y = cb->maps[d][j];
      // A signal with no channel in either plate is no difference, while one with a channel in
      // just one of them is.
      if (x < 0 && y < 0) continue;
      if (x < 0 || y < 0) {
        same = 0;
        break;
      }
      WDBtrack empty;
      WDBtimePlateInitTrack(&empty);
      // A channel number may lie beyond the tracks when the plate has more lists; such a channel
      // compares like an empty track.
      const WDBtrack* tx = x < track_count0(ca) ? &ca->levels[0].tracks[x] : &empty;
      const WDBtrack* ty = y < track_count0(cb) ? &cb->levels[0].tracks[y] : &empty;
      same = WDBtimePlateCompareTracks(tx, ty, zeroTIME);
    }
  }
  WDBtimePlateDelete(db, ca->id);
  WDBtimePlateDelete(db, cb->id);
  return same ? 1 : 0;
}

// Returns the first group whose direct members are the same ids in some order, or -1. Members are
// not flattened, so a group that holds another group does not match the list of its scalars.
int WDBfindSimilarGroup(int db, const WDBidList* list) {
  int n = 0;
  int* groups = WDBgroupsInqAll(db, &n);
  if (!groups || n <= 0 || !list) return -1;
  std::vector<int> g(groups, groups + n);
  std::vector<int> want = sorted_ids(list);
  for (int id : g) {
    WDBsignalRec* r = WDBsignalInqByID(db, id);
    if (r && sorted_ids(&r->members) == want) return id;
  }
  return -1;
}

// After a successful insert the record is left to the database; after a failed one it is freed
// here and *id receives -1.
int WDBcreateGroup(int db, const char* name, const WDBidList* list, int* id) {
  WDBsignalRec* r = WDBsignalNew();
  if (!r) return 0;
  r->name = PBcopyStr(name);
  r->type = WDB_GROUP;
  if (list) WDBidListCopy(&r->members, list);
  int got = WDBsignalInsert(db, r);
  if (got == -1) WDBsignalMemFree(r);
  if (id) *id = got;
  return got != -1 ? 1 : 0;
}

// ---- flattening and deletions ----

int WDBflattenTimePlates(int db) {
  int n = 0;
  int* all = WDBtimePlateInqAll(db, &n);
  std::vector<int> ids(all, all + n);
  for (int id : ids) {
    WDBtimePlate* p = WDBtimePlateInqByID(db, id);
    if (!p) PBassertFail("timeplate", 3207);
    WDBidListList& ls = p->signalLists;
    // First pass: a list that covers more scalars than it has ids is replaced by them. If group 10
    // holds 3 and 4, the list 10, 5 grows to three ids.
    for (int c = 0; c < ls.used; ++c) {
      int k = 0;
      int* sc = WDBsignalListToScalars(db, &ls.lists[c], &k);
      if (sc && k > ls.lists[c].len) {
        std::vector<int> scalars(sc, sc + k);
        if (idListExpand(&ls.lists[c], k) != 0) PBassertFail("timeplate", 3220);
        std::copy(scalars.begin(), scalars.end(), ls.lists[c].ids);
        ls.lists[c].len = k;
      }
    }
    // Second pass: the bound is fixed before channels are appended, as the new ones hold a single
    // id. Ids are split off from the end, so 7, 8, 9 leaves 7 in channel c and appends 9, then 8,
    // with the direction and level 0 track of c.
    int original = ls.used;
    for (int c = 0; c < original; ++c) {
      while (ls.lists[c].len > 1) {
        int last = ls.lists[c].ids[ls.lists[c].len - 1];
        int pos = ls.used;
        if (WDBlistInsert(&ls, pos, last) != 0) break;
        ls.tags[pos] = ls.tags[c];
        --ls.lists[c].len;
        if (WDBallocAsNecessary(p, 0, std::max(pos, c)) == 0)
          WDBtimeTrackCopy(&p->levels[0].tracks[pos], &p->levels[0].tracks[c]);
      }
    }
  }
  WDBtimePlateRecomputeMaps(db);
  return 0;
}

// Expands group inside channel c, then moves the listed ids out of it into channels of their own.
// They start with a copy of the track and direction of c, so the waveform of a signal does not
// change through the split.
int WDBflattenGroupSeperateIDlist(int db, WDBtimePlate* plate, int s, int c, const WDBsignalRec* group,
                                  const WDBidList* ids) {
  if (!plate || !group || !ids || c < 0 || c >= plate->signalLists.used) return -2;
  if (WDBallocAsNecessary(plate, s, c) != 0) return -2;
  WDBlevel& l = plate->levels[s];
  WDBidListList& ls = plate->signalLists;
  // New channels start past both the lists and the tracks, since either may be longer: with 6
  // tracks and 4 lists the first one goes to 6.
  int e = std::max<int>(l.trackCount, ls.used);
  WDBidExpand(&ls.lists[c], group->id, &group->members);
  if (WDBtimePlateExpandLevel(&l, e + ids->len + 1) != 0) return -2;
  for (int i = 0; i < ids->len; ++i) {
    WDBtimeTrackCopy(&l.tracks[e + i], &l.tracks[c]);
    l.trackCount = e + i + 1;
    WDBidDeleteByID(&ls.lists[c], ids->ids[i]);
    if (WDBlistInsert(&ls, e + i, ids->ids[i]) != 0) return -2;
    ls.tags[e + i] = ls.tags[c];
    ls.used = static_cast<short>(e + i + 1);
  }
  return WDBtimePlateComputeMap(db, plate) == 0 ? 0 : -2;
}

// Puts the members in the place of group in the database's plates, so they keep its channel and
// timing. The group record must still be intact, because its member list is read here. Maps are
// recomputed for the plates that changed.
void timePlateDeleteGroup(int db, const WDBsignalRec* group) {
  if (!group || !(openDBs[db].openParts & WDB_TIMEPLATES)) return;
  int n = 0;
  int* all = WDBtimePlateInqAll(db, &n);
  std::vector<int> ids(all, all + n);
  for (int id : ids) {
    WDBtimePlate* p = WDBtimePlateInqByID(db, id);
    bool changed = false;
    for (int c = 0; p && c < p->signalLists.used; ++c)
      if (WDBidExpand(&p->signalLists.lists[c], group->id, &group->members)) changed = true;
    if (changed) WDBtimePlateComputeMap(db, p);
  }
}

void WDBtimePlateFlattenGroups(int db, char** names, int n) {
  for (int i = 0; i < n; ++i)
    if (WDBsignalRec* r = names[i] ? WDBsignalInqByName(db, names[i]) : nullptr) timePlateDeleteGroup(db, r);
}

void WDBtimePlateDeleteSignals(int db, const WDBidList* deleted) {
  if (!deleted || !(openDBs[db].openParts & WDB_TIMEPLATES)) return;
  int n = 0;
  int* all = WDBtimePlateInqAll(db, &n);
  std::vector<int> ids(all, all + n);
  for (int id : ids) {
    WDBtimePlate* p = WDBtimePlateInqByID(db, id);
    if (!p) continue;
    bool changed = false;
    for (int j = 0; j < p->signalLists.used;) {
      WDBidList& l = p->signalLists.lists[j];
      // Lists that were already empty stay; the removal below is for channels that this deletion
      // empties.
      if (l.len == 0) {
        ++j;
        continue;
      }
      // Groups are expanded before plain ids are removed. If group 10 holds 3 and 4, deleting 10
      // and 3 from the list 10, 5 leaves 4 and 5. Group records must still be found at this point,
      // since an id that cannot be looked up is treated as a plain signal and dropped.
      for (int k = 0; k < deleted->len; ++k) {
        WDBsignalRec* r = wdbSignalLookupId(db, deleted->ids[k]);
        if (r && r->type == WDB_GROUP && WDBidExpand(&l, r->id, &r->members)) changed = true;
      }
      for (int k = 0; k < deleted->len; ++k) {
        WDBsignalRec* r = wdbSignalLookupId(db, deleted->ids[k]);
        if (r && r->type == WDB_GROUP) continue;
        changed = true;
        WDBidDeleteByID(&l, deleted->ids[k]);
      }
      if (l.len == 0) {
        // j is not advanced, because the next channel has moved into it.
        WDBtimePlateDeleteSlotTrack(p, j);
        continue;
      }
      ++j;
    }
    if (changed) WDBtimePlateComputeMap(db, p);
  }
}

// ---- multiplexed tracks ----

int WDBmuxSwitchInsert(WDBtimePlate* plate, int s, int c, int position, TIME time, int member) {
  if (WDBallocAsNecessary(plate, s, c) != 0) return -2;
  WDBtrack& t = plate->levels[s].tracks[c];
  // A negative position appends. A position beyond the count is accepted and raises the count to
  // cover it: count 2 with position 5 gives 6.
  if (position < 0) position = t.muxSwitchCount;
  // The highest index written below: the old count when entries shift up, or position when it lies
  // beyond them.
  int need = std::max(t.muxSwitchCount, position);
  if (need >= t.muxSwitchCapacity) {
    int n = need + 8;
    void* a = std::realloc(t.muxSwitchTimes, static_cast<size_t>(n) * sizeof(TIME));
    // Stored before the second realloc, as the old block may be gone by then. If the members
    // cannot grow, the capacity keeps its old value, which both arrays still satisfy.
    if (a) t.muxSwitchTimes = static_cast<TIME*>(a);
    void* b = a ? std::realloc(t.muxSwitchMembers, static_cast<size_t>(n) * sizeof(int)) : nullptr;
    if (!b) {
      PBpushError("WDBmuxSwitchInsert", 82, nullptr);
      return -2;
    }
    t.muxSwitchMembers = static_cast<int*>(b);
    for (int i = t.muxSwitchCapacity; i < n; ++i) {
      t.muxSwitchTimes[i] = zeroTIME;
      t.muxSwitchMembers[i] = -1;
    }
    t.muxSwitchCapacity = n;
  }
  for (int i = t.muxSwitchCount; i > position; --i) {
    t.muxSwitchTimes[i] = t.muxSwitchTimes[i - 1];
    t.muxSwitchMembers[i] = t.muxSwitchMembers[i - 1];
  }
  t.muxSwitchTimes[position] = time;
  t.muxSwitchMembers[position] = member;
  t.muxSwitchCount = std::max(t.muxSwitchCount + 1, position + 1);
  return 0;
}

// Splits the period evenly: period 100 with n = 4 starts members 0 to 3 at 0, 25, 50 and 75. One
// more switch at the period carries n, which matches no member and closes the last window.
// WDBdemuxMuxedSlots expects this count of n + 1.
void WDBsetDefaultMuxSwitch(WDBtimePlate* plate, int s, int c, int n) {
  if (!plate || n <= 0 || WDBallocAsNecessary(plate, s, c) != 0) return;
  plate->levels[s].tracks[c].muxSwitchCount = 0;
  TIME step = divTIME(plate->period, ltoTIME(n));
  TIME at = zeroTIME;
  for (int k = 0; k < n; ++k) {
    WDBmuxSwitchInsert(plate, s, c, k, at, k);
    at = addTIME(at, step);
  }
  WDBmuxSwitchInsert(plate, s, c, n, plate->period, n);
}

namespace {
// Searches groups recursively; a mux itself is not searched further. seen ends the recursion for a
// group that contains itself. The loop goes on after the first hit because muxes is to receive the
// others too.
bool mux_member(int db, const WDBsignalRec* r, WDBidList* muxes, std::set<int>& seen) {
  if (!r || !seen.insert(r->id).second) return false;
  if (r->type == WDB_MUX || r->type == WDB_MUXBUS) {
    if (muxes) WDBidInsert(muxes, r->id);
    return true;
  }
  if (r->type != WDB_GROUP) return false;
  bool found = false;
  for (int i = 0; i < r->members.len; ++i)
    if (mux_member(db, wdbSignalLookupId(db, r->members.ids[i]), muxes, seen)) found = true;
  return found;
}

// The member tracks of a mux: its second id list.
const WDBidList& mux_members(const WDBsignalRec* mux) { return mux->sources; }
}  // namespace

int WDBthereIsMuxMem(int db, const WDBsignalRec* signal, WDBidList* muxes) {
  std::set<int> seen;
  return mux_member(db, signal, muxes, seen) ? 1 : 0;
}

void WDBcleanTrack(WDBtrack* t, TIME period) {
  for (int i = 0; i + 1 < t->edgeCount; ++i)
    if (i + 1 < t->stateCount && t->states[i] == t->states[i + 1]) WDBtrackTimeStateDelete(t, i + 1);
  // A '?' exactly at the period begins where the plate ends and spans no time, so it is dropped.
  while (t->edgeCount > 0 && t->stateCount >= t->edgeCount && t->states[t->edgeCount - 1] == '?' &&
         t->edges[t->edgeCount - 1] == period)
    WDBtrackTimeStateDelete(t, t->edgeCount - 1);
  std::free(t->auxTimes);
  t->auxTimes = nullptr;
  t->auxCount = 0;
}

// Inserts n member tracks before track c and fills them from mt, the waveform of the mux. mt must
// be a copy outside the level, since the tracks move here. A member gets the part between its
// switch and the next one, with '?' outside. With period 100, switches at 0, 50 and 100, and edges
// D at 0, U at 30 and D at 70, member 0 gets D at 0, U at 30, ? at 50, and member 1 gets ? at 0, U
// at 50, D at 70.
void WDBdemuxTrackStates(int db, WDBtimePlate* plate, int s, int c, const WDBsignalRec* mux, const WDBtrack* mt) {
  int n = mux_members(mux).len;
  if (n <= 0 || WDBallocAsNecessary(plate, s, c) != 0) return;
  WDBlevel& l = plate->levels[s];
  int tc = l.trackCount;
  if (WDBtimePlateExpandLevel(&l, tc + n) != 0) return;
  // The shift overwrites these entries, so they are freed first. The entries from c on are
  // initialised afterwards without freeing, as their contents live on n places higher.
  for (int i = tc; i < tc + n; ++i) WDBtrackMemFree(&l.tracks[i]);
  for (int i = tc - 1; i >= c; --i) l.tracks[i + n] = l.tracks[i];
  for (int i = c; i < c + n; ++i) WDBtimePlateInitTrack(&l.tracks[i]);
  l.trackCount = tc + n;
  for (int i = 0; i < n; ++i) {
    int k = 0;
    while (k < mt->muxSwitchCount && mt->muxSwitchMembers[k] != i) ++k;
    // A member without a switch has no window and keeps an empty track.
    if (k == mt->muxSwitchCount) continue;
    TIME start = mt->muxSwitchTimes[k];
    TIME end = k + 1 < mt->muxSwitchCount ? mt->muxSwitchTimes[k + 1] : plate->period;
    WDBtrack& t = l.tracks[c + i];
    WDBdeleteTrackStates(db, &l, c + i);
    t.strobe = mt->strobe;
    if (!(start == zeroTIME)) WDBtrackInsert(&t, -1, zeroTIME, '?');
    int last = -1;
    // The last edge at or before the start gives the state with which the window opens. The scan
    // stops at the first later edge, so edges must be in ascending time.
    for (int e = 0; e < mt->edgeCount && cmpTIME(mt->edges[e], start) <= 0; ++e) last = e;
    if (last >= 0)
      WDBtrackInsertVar(&t, -1, start, last < mt->stateCount ? mt->states[last] : '?', mt->edgeVariables[last]);
    for (int e = last + 1; e < mt->edgeCount; ++e) {
      if (cmpTIME(mt->edges[e], end) >= 0) break;
      if (cmpTIME(mt->edges[e], start) <= 0) continue;
      WDBtrackInsertVar(&t, -1, mt->edges[e], e < mt->stateCount ? mt->states[e] : '?', mt->edgeVariables[e]);
    }
    if (cmpTIME(end, plate->period) < 0) WDBtrackInsert(&t, -1, end, '?');
    WDBcleanTrack(&t, plate->period);
  }
}

int WDBdemuxMuxedSlots(int db, WDBtimePlate* plate, int first, int last, int* added) {
  if (added) *added = 0;
  if (!plate) return db;
  WDBidListList& ls = plate->signalLists;
  // last moves up as channels are added, so the channels of the original range are still reached
  // after the shift.
  for (int a = std::max(first, 0); a < ls.used && a <= last; ++a) {
    for (int i = 0; i < ls.lists[a].len;) {
      int id = ls.lists[a].ids[i];
      WDBsignalRec* r = wdbSignalLookupId(db, id);
      if (!r) {
        PBpushError("WDBdemuxMuxedSlots", 127, nullptr);
        ++i;
        continue;
      }
      // A group that holds a mux is replaced in place by its direct members, and position i is
      // looked at again, which unfolds nested groups level by level.
      if (r->type == WDB_GROUP && WDBthereIsMuxMem(db, r, nullptr)) {
        WDBidList& l = ls.lists[a];
        std::vector<int> v(l.ids, l.ids + l.len);
        v.erase(v.begin() + i);
        v.insert(v.begin() + i, r->members.ids, r->members.ids + r->members.len);
        if (idListExpand(&l, static_cast<int>(v.size())) != 0) {
          PBpushError("WDBdemuxMuxedSlots", 82, nullptr);
          ++i;
          continue;
        }
        std::copy(v.begin(), v.end(), l.ids);
        l.len = static_cast<int>(v.size());
        continue;
      }
      if ((r->type != WDB_MUX && r->type != WDB_MUXBUS) || mux_members(r).len == 0) {
        ++i;
        continue;
      }
      // Expand mux r of channel a into one channel per member.
      std::vector<int> members(mux_members(r).ids, mux_members(r).ids + mux_members(r).len);
      int n = static_cast<int>(members.size());
      if (ls.used + n > SHRT_MAX || !lists_fit(&ls, ls.used + n)) return db;
      for (int k = ls.used; k < ls.used + n; ++k) WDBidListFree(&ls.lists[k]);
      // Moves from the top down so that no list is overwritten before it has moved. The channel
      // that held the mux ends up at a + n.
      for (int k = ls.used - 1; k >= a; --k) {
        ls.lists[k + n] = ls.lists[k];
        ls.tags[k + n] = ls.tags[k];
      }
      char dir = ls.tags[a + n];
      for (int k = 0; k < n; ++k) {
        ls.lists[a + k] = NULL_LIST;
        WDBidInsert(&ls.lists[a + k], members[static_cast<size_t>(k)]);
        ls.tags[a + k] = dir;
      }
      ls.used = static_cast<short>(ls.used + n);
      for (int s = 0; s < plate->levelCount; ++s) {
        WDBlevel& l = plate->levels[s];
        if (a >= l.trackCount) continue;
        // A switch count other than n + 1 does not fit the n members, so the even split of the
        // period replaces it.
        if (l.tracks[a].muxSwitchCount != n + 1) WDBsetDefaultMuxSwitch(plate, s, a, n);
        WDBtrack copy;
        WDBtimePlateInitTrack(&copy);
        // The copy is needed because the next call shifts the tracks and may reallocate them. The
        // source is indexed anew, as the default switches may have caused an allocation.
        WDBtimeTrackCopy(&copy, &plate->levels[s].tracks[a]);
        WDBdemuxTrackStates(db, plate, s, a, r, &copy);
        WDBtrackMemFree(&copy);
      }
      int grown = n;
      // The mux leaves its old channel. Other signals in that list keep the channel, and the plate
      // has grown by n. A list that held the mux alone is deleted, so a mux of 4 members turns one
      // channel into four and grown is 3.
      WDBidDeleteByID(&ls.lists[a + n], id);
      if (ls.lists[a + n].len == 0) {
        WDBtimePlateDeleteSlotTrack(plate, a + n);
        --grown;
      }
      last += grown;
      if (added) *added += grown;
      break;  // channel a now holds the first member
    }
  }
  if (WDBtimePlateComputeMap(db, plate) != 0) PBpushError("WDBdemuxMuxedSlots", 82, nullptr);
  return db;
}

// Tells whether n neighbouring tracks can share one line, that is, whether their stretches other
// than '?' stay apart. A round picks the track with the earliest such edge from cur on, follows it
// to its next '?' or the period, and continues there. With period 100, A driven from 0 to 50 and B
// from 50 pass; B from 40 fails in the second round, because 40 lies inside A's stretch.
int WDBcanMuxTracks(WDBtimePlate* plate, int s, int first, int n) {
  if (!plate || n <= 0 || first < 0) return 0;
  if (WDBallocAsNecessary(plate, s, first + n - 1) != 0) {
    std::fputs("Error: Problem allocating timeplate space, checking for mux tracks.\n", stderr);
    return 0;
  }
  const WDBlevel& l = plate->levels[s];
  std::vector<std::pair<TIME, int>> scratch;
  TIME cur = zeroTIME, prev = zeroTIME;
  int current = -1;
  // Bounds the number of rounds by the number of edges, so the loop ends for whatever edges the
  // tracks hold; running out answers 0.
  long budget = 4;
  for (int k = 0; k < n; ++k) budget += l.tracks[first + k].edgeCount + 1;
  auto state = [](const WDBtrack& t, int e) { return e < t.stateCount ? t.states[e] : '?'; };
  while (budget-- > 0) {
    int best = -1, bestEdge = -1;
    TIME bestTime{};
    for (int k = 0; k < n; ++k) {
      const WDBtrack& t = l.tracks[first + k];
      for (int e = 0; e < t.edgeCount; ++e) {
        if (state(t, e) == '?') continue;
        // prev to cur is the stretch given to current, so an edge of another track inside it is an
        // overlap.
        if (k != current && cmpTIME(t.edges[e], prev) >= 0 && cmpTIME(t.edges[e], cur) < 0) return 0;
      }
      for (int e = 0; e < t.edgeCount; ++e) {
        if (cmpTIME(t.edges[e], cur) < 0 || state(t, e) == '?') continue;
        // Two tracks that start at the same moment cannot be put one after the other.
        if (best >= 0 && t.edges[e] == bestTime) return 0;
        if (best < 0 || cmpTIME(t.edges[e], bestTime) < 0) best = k, bestEdge = e, bestTime = t.edges[e];
        break;
      }
    }
    if (best < 0) return 1;
    // scratch collects the merged waveform. A gap is entered as a '?' that a following edge at the
    // same time or earlier may displace; displacing a real state fails the check below.
    if (cmpTIME(bestTime, cur) > 0 && !(bestTime == zeroTIME)) scratch.emplace_back(cur, '?');
    const WDBtrack& t = l.tracks[first + best];
    TIME endAt = plate->period;
    for (int e = bestEdge; e < t.edgeCount; ++e) {
      if (state(t, e) == '?') {
        endAt = t.edges[e];
        break;
      }
      while (!scratch.empty() && cmpTIME(scratch.back().first, t.edges[e]) >= 0) {
        if (scratch.back().second != '?') return 0;
        scratch.pop_back();
      }
      scratch.emplace_back(t.edges[e], state(t, e));
    }
    prev = cur;
    if (cmpTIME(endAt, cur) <= 0) return 0;  // no progress: the waveforms cannot be merged
    cur = endAt;
    current = best;
  }
  return 0;
}
