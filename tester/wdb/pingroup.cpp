// Pin groups (see pingroup.h).
#include "tester/wdb/pingroup.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/tester.h"
#include "tester/wdb/textio.h"
#include "tester/wdb/wdbsignal.h"

// Keeps, for each open database, a table of pin groups in memory and moves it to and from the text
// file wdb.pg. One cursor per table selects the group that the inquiry and set functions work on,
// so callers first place it by name, id, position or stepping, or by adding a group. Group and
// member names are heap copies owned by the table, matched without regard to case. Opening
// rebuilds the predefined groups and then reads the file's groups over them; saving takes them
// out, writes the rest and rebuilds them. Failures are logged by message index and returned as -2
// or a neutral value.
const char* const WDBpinGroupMessages[12] = {
    "Error: Invalid WDB handle (PinGroup Manager).",
    "Error: WDB not open (PinGroup Manager).",
    "Error: Pin group name is nil (PinGroup Manager).",
    "Error: Invalid label type (PinGroup Manager).",
    "Error: Invalid Pin Group handle (PinGroup Manager).",
    "Error: Out of memory (PinGroup Manager).",
    "Error: Cannot read WDB pin groups (PinGroup Manager).",
    "Error: Cannot write WDB pin groups (PinGroup Manager).",
    "Error: Cannot open WDB for write (PinGroup Manager).",
    "Error: Traversal position undefined (PinGroup Manager).",
    "Error: Signal direction must be input, output, or bidir (PinGroup Manager).",
    "Error: Range of 0 (min), 1 (max), or 2 (common) required (PinGroup Manager).",
};

namespace {

constexpr const char* kFile = "wdb.pg";
constexpr int kVersion = 2;
// The order is shared: index k here is also the index into Table::built, into dirs in
// WDBpinGroupIObuild and into the calls of add in add_pin. Change all of them together.
const char* const kPredefined[4] = {"IPIN", "OPIN", "IOPIN", "ALLPIN"};

// The state of one database. The cursor is an index into groups, usable only from 0 to size - 1;
// -1 means no group. The table owns the records, and nextId is the id the next new group gets.
struct Table {
  int cursor = -1;
  std::vector<WDBpinGroupRec*> groups;
  int nextId = 0;
  // Pins counted into each predefined group during the last rebuild; a group whose count stays 0
  // is removed again.
  int built[4] = {0, 0, 0, 0};
};
Table g_tables[WDB_MAX_OPEN];
// Shared by all databases, so a result of WDBpinGroupInq holds only until the next call for any of
// them.
WDBpinGroupInfo g_info;

// n indexes WDBpinGroupMessages directly. Callers often write log(n), -2, which logs first and
// then yields -2.
void log(int n) { ErrorLogInsert(WDBpinGroupMessages, n, nullptr, nullptr, nullptr); }

// The common checks: the table of an open database, or null (logged).
Table* table(int db) {
  // Tested before openDBs is indexed below; message 0 means a bad handle, message 1 a valid handle
  // whose database is not open.
  if (db == -1 || db < 0 || db >= WDB_MAX_OPEN) {
    log(0);
    return nullptr;
  }
  if (!openDBs[db].inUse) {
    log(1);
    return nullptr;
  }
  return &g_tables[db];
}

// The current group (message 9 and the first group when the cursor is bad).
WDBpinGroupRec* current(int db) {
  Table* t = table(db);
  if (!t) return nullptr;
  if (t->cursor >= 0 && t->cursor < static_cast<int>(t->groups.size())) return t->groups[t->cursor];
  log(9);
  return t->groups.empty() ? nullptr : t->groups[0];
}

// Two null names do not count as equal, so an unnamed group is never found by name.
bool same(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// Linear search without regard to case: "Bus" finds "BUS". It returns the first match or -1 and
// leaves the cursor alone.
int find(const Table& t, const char* name) {
  for (size_t i = 0; i < t.groups.size(); ++i)
    if (same(t.groups[i]->name, name)) return static_cast<int>(i);
  return -1;
}

// The record has no destructor that frees its strings, so this must run before a record is
// dropped. Names are released with free, as PBcopyStr copies are everywhere here.
void free_group(WDBpinGroupRec* g) {
  for (char* m : g->members) std::free(m);
  std::free(g->name);
  delete g;
}

// Later groups move down one index and the cursor is not adjusted: with the cursor at 3, erasing
// group 1 leaves it on the group that was at 4. Callers that need the same group must find it
// again.
void erase_at(Table& t, int i) {
  free_group(t.groups[i]);
  t.groups.erase(t.groups.begin() + i);
  if (t.groups.empty()) t.groups.shrink_to_fit();
}

bool has_member(const WDBpinGroupRec* g, const char* name) {
  for (char* m : g->members)
    if (same(m, name)) return true;
  return false;
}

// nextId is left as it is, so ids are not reused after a plain clear; only WDBpinGroupOpen starts
// again from 0.
void clear(Table& t) {
  for (WDBpinGroupRec* g : t.groups) free_group(g);
  t.groups.clear();
  t.groups.shrink_to_fit();
  t.cursor = -1;
}

// Each name is searched anew because every erase shifts the indexes behind it.
void delete_predefined(Table& t) {
  for (const char* n : kPredefined) {
    int i = find(t, n);
    if (i >= 0) erase_at(t, i);
  }
}

// Adds the tester pin to the predefined groups by its direction, keeping
// the cursor.
void add_pin(int db, Table& t, const WDBpinRec* p) {
  // A pin without a name is entered under its number text.
  const char* text = p->name ? p->name : p->numberText;
  auto add = [&](int k) {
    int i = find(t, kPredefined[k]);
    if (i < 0) return;
    // Counted before the duplicate check, so the count tells that a pin of this kind was met, not
    // how many members the group has.
    ++t.built[k];
    WDBpinGroupRec* g = t.groups[i];
    if (text && !has_member(g, text)) g->members.push_back(PBcopyStr(text));
  };
  if (p->direction == 0) add(0);
  if (p->direction == 1) add(1);
  // A pin of direction 2 goes into IOPIN, IPIN and OPIN, and through the last call into ALLPIN as
  // well. A pin of any direction outside 0 to 2 reaches only ALLPIN.
  if (p->direction == 2) {
    add(2);
    add(0);
    add(1);
  }
  add(3);
  (void)db;
}

WDBpinGroupInfo g_empty;

}  // namespace

// ---- cursor and lookup ----

int WDBpinGroupInqPos(int db) {
  Table* t = table(db);
  return t ? t->cursor : -1;
}

int WDBpinGroupSetPos(int db, int pos) {
  Table* t = table(db);
  if (!t) return -2;
  if (pos < 0 || pos >= static_cast<int>(t->groups.size())) {
    log(9);
    return -2;
  }
  t->cursor = pos;
  return 0;
}

// Starts a walk: a nonzero result means the cursor is on a group, and WDBpinGroupNext continues
// until it returns 0. The cursor becomes 0 even in an empty table.
int WDBpinGroupFirst(int db) {
  Table* t = table(db);
  if (!t) return 0;
  t->cursor = 0;
  return !t->groups.empty();
}

int WDBpinGroupNext(int db) {
  Table* t = table(db);
  if (!t) return 0;
  // Moves first and tests afterwards, so a finished walk leaves the cursor one past the last
  // group, and from -1 the first step lands on group 0.
  ++t->cursor;
  return t->cursor < static_cast<int>(t->groups.size());
}

int WDBpinGroupCount(int db) {
  Table* t = table(db);
  return t ? static_cast<int>(t->groups.size()) : 0;
}

int WDBpinGroupInqByName(int db, const char* name) {
  Table* t = table(db);
  if (!t) return 0;
  if (!name) {
    log(2);
    return 0;
  }
  // A name that is not found sets the cursor to -1, so the previous current group is lost; a null
  // name leaves it in place.
  t->cursor = find(*t, name);
  return t->cursor >= 0;
}

int WDBpinGroupInqByID(int db, int id) {
  Table* t = table(db);
  if (!t) return 0;
  if (id == -1) {
    log(4);
    return 0;
  }
  // Reset before the search, so an unknown id leaves no current group.
  t->cursor = -1;
  for (size_t i = 0; i < t->groups.size(); ++i)
    if (t->groups[i]->id == id) {
      t->cursor = static_cast<int>(i);
      return 1;
    }
  return 0;
}

int WDBpinGroupIsPredefined(int db) {
  WDBpinGroupRec* g = current(db);
  if (!g || !g->name) return 0;
  // The comparison is exact in case here, while find ignores case.
  for (const char* n : kPredefined)
    if (std::strcmp(g->name, n) == 0) return 1;
  return 0;
}

// ---- inquiries ----

const char* WDBpinGroupInqName(int db) {
  WDBpinGroupRec* g = current(db);
  return g ? g->name : nullptr;
}
int WDBpinGroupInqID(int db) {
  WDBpinGroupRec* g = current(db);
  return g ? g->id : 0;
}
int WDBpinGroupInqDir(int db) {
  WDBpinGroupRec* g = current(db);
  return g ? g->direction : 0;
}
int WDBpinGroupInqRadix(int db) {
  WDBpinGroupRec* g = current(db);
  // 5 stands for no group here, the same value WDBpinGroupInq reports for a bad cursor.
  return g ? g->radix : 5;
}
int WDBpinGroupInqScanChannel(int db) {
  WDBpinGroupRec* g = current(db);
  return g ? g->scanChannel : -1;
}
int WDBpinGroupInqModule(int db) {
  WDBpinGroupRec* g = current(db);
  return g ? g->module : -1;
}
// Returns the group's own array, not a copy. It stays valid only until the members change or the
// group is deleted; an empty group gives null and 0.
char** WDBpinGroupInqMembers(int db, int* n) {
  WDBpinGroupRec* g = current(db);
  *n = g ? static_cast<int>(g->members.size()) : 0;
  return g && !g->members.empty() ? g->members.data() : nullptr;
}
int32_t* WDBpinGroupInqTGs(int db, int* n) {
  WDBpinGroupRec* g = current(db);
  *n = g ? static_cast<int>(g->tgs.size()) : 0;
  return g && !g->tgs.empty() ? g->tgs.data() : nullptr;
}
// 0 means no group or an index outside 0 to 2, whereas a format that was never set reads as -1.
int WDBpinGroupInqFormat(int db, int i) {
  WDBpinGroupRec* g = current(db);
  return g && i >= 0 && i < 3 ? g->formats[i] : 0;
}
// dir is 0 input, 1 output, 2 bidir, and range is 0 minimum, 1 maximum, 2 common. The neutral
// result {0, 0} differs from an unset level, whose flag is -1.
WDBpinLevel WDBpinGroupInqVoltage(int db, int dir, int range) {
  WDBpinGroupRec* g = current(db);
  if (!g) return {0, 0};
  if (dir < 0 || dir > 2) return log(10), WDBpinLevel{0, 0};
  if (range < 0 || range > 2) return log(11), WDBpinLevel{0, 0};
  return g->voltages[dir][range];
}
WDBpinLevel WDBpinGroupInqCurrent(int db, int range) {
  WDBpinGroupRec* g = current(db);
  if (!g) return {0, 0};
  if (range < 0 || range > 2) return log(11), WDBpinLevel{0, 0};
  return g->currents[range];
}

// Does not go through current: a bad cursor logs nothing and does not fall back to the first
// group. The count is still filled in, which lets a caller ask for it alone.
const WDBpinGroupInfo* WDBpinGroupInq(int db) {
  Table* t = table(db);
  g_info = g_empty;
  if (!t) return &g_info;
  g_info.count = static_cast<int>(t->groups.size());
  if (t->cursor < 0 || t->cursor >= g_info.count) {
    g_info.id = g_info.memberCount = g_info.direction = -1;
    g_info.radix = 5;
    return &g_info;
  }
  const WDBpinGroupRec* g = t->groups[t->cursor];
  // The name and the tgs pointer refer to the group's own storage, so they end with the group or
  // with a change to it.
  g_info.name = g->name;
  g_info.id = g->id;
  g_info.memberCount = static_cast<int>(g->members.size());
  g_info.direction = g->direction;
  g_info.radix = g->radix;
  g_info.tgCount = static_cast<int>(g->tgs.size());
  g_info.tgs = g->tgs.empty() ? nullptr : g->tgs.data();
  for (int i = 0; i < 3; ++i) g_info.formats[i] = g->formats[i];
  g_info.scanChannel = g->scanChannel;
  g_info.module = g->module;
  return &g_info;
}

// ---- changes ----

int WDBpinGroupAdd(int db, const char* name, int direction, int radix) {
  Table* t = table(db);
  if (!t) return -2;
  if (!name) return log(2), -2;
  int i = find(*t, name);
  // An existing name is no error: that group becomes current and keeps its direction, radix and
  // members. Callers rely on the cursor being on the named group after a 0 result.
  if (i >= 0) {
    t->cursor = i;
    return 0;
  }
  auto* g = new (std::nothrow) WDBpinGroupRec{};
  char* copy = PBcopyStr(name);
  if (!g || !copy) {
    delete g;
    std::free(copy);
    return log(5), -2;
  }
  g->name = copy;
  // Ids rise by one per new group and do not follow the index, which changes when groups are
  // erased.
  g->id = t->nextId++;
  g->direction = direction;
  g->radix = radix;
  g->scanChannel = g->module = -1;
  // -1 marks a format as unset; WDBpinGroupDump skips such entries.
  for (int& f : g->formats) f = -1;
  for (WDBpinLevel& l : g->currents) l = {0.0f, -1};
  for (auto& row : g->voltages)
    for (WDBpinLevel& l : row) l = {0.0f, -1};
  t->groups.push_back(g);
  t->cursor = static_cast<int>(t->groups.size()) - 1;
  return 0;
}

int WDBpinGroupSetName(int db, const char* name) {
  // table is called for its checks, so a bad handle logs its own message and only an open database
  // logs message 2.
  if (!name) return table(db) ? (log(2), -2) : -2;
  WDBpinGroupRec* g = current(db);
  if (!g) return -2;
  // Copied before the old name is freed, so a failed copy keeps the old name and name may even be
  // the group's own string.
  char* copy = PBcopyStr(name);
  if (!copy) return log(5), -2;
  std::free(g->name);
  g->name = copy;
  return 0;
}

int WDBpinGroupSetScanChannel(int db, int n) {
  WDBpinGroupRec* g = current(db);
  return g ? (g->scanChannel = n, 0) : -2;
}
int WDBpinGroupSetModule(int db, int n) {
  WDBpinGroupRec* g = current(db);
  return g ? (g->module = n, 0) : -2;
}
int WDBpinGroupSetFormat(int db, int formatId, int i) {
  WDBpinGroupRec* g = current(db);
  if (!g || i < 0 || i > 2) return -2;
  g->formats[i] = formatId;
  return 0;
}
int WDBpinGroupSetVoltage(int db, int dir, int range, double value, int flag) {
  WDBpinGroupRec* g = current(db);
  if (!g) return -2;
  if (dir < 0 || dir > 2) return log(10), -2;
  if (range < 0 || range > 2) return log(11), -2;
  // The value is narrowed to float; flag is stored unchecked.
  g->voltages[dir][range] = {static_cast<float>(value), flag};
  return 0;
}
int WDBpinGroupSetCurrent(int db, int range, double value, int flag) {
  WDBpinGroupRec* g = current(db);
  if (!g) return -2;
  if (range < 0 || range > 2) return log(11), -2;
  g->currents[range] = {static_cast<float>(value), flag};
  return 0;
}
int WDBpinGroupAddTG(int db, int tgId) {
  WDBpinGroupRec* g = current(db);
  if (!g) return -2;
  g->tgs.push_back(tgId);
  return 0;
}
int WDBpinGroupAddMember(int db, const char* name) {
  WDBpinGroupRec* g = current(db);
  // A name already present in any case counts as success. This keeps members unique, which
  // WDBpinGroupDelMember and WDBpinGroupFindDupPins build on.
  if (!g || !name || has_member(g, name)) return 0;
  char* copy = PBcopyStr(name);
  if (!copy) return log(5), -2;
  g->members.push_back(copy);
  return 0;
}
int WDBpinGroupDelMember(int db, const char* name) {
  WDBpinGroupRec* g = current(db);
  if (!g || !name) return 0;
  for (size_t i = 0; i < g->members.size(); ++i)
    if (same(g->members[i], name)) {
      std::free(g->members[i]);
      g->members.erase(g->members.begin() + static_cast<long>(i));
      // Stopping at the first match is enough because members are unique.
      break;
    }
  return 0;
}
int WDBpinGroupDelMemberByPin(int db, int number) {
  WDBpinGroupRec* g = current(db);
  if (!g) return 0;
  for (size_t i = 0; i < g->members.size(); ++i) {
    // Members are stored as names, so each is looked up as a tester pin to compare numbers; a name
    // that finds no pin is passed over.
    WDBpinRec* p = WDBATEpinInqByName(db, g->members[i]);
    if (p && p->number == number) {
      std::free(g->members[i]);
      g->members.erase(g->members.begin() + static_cast<long>(i));
      break;
    }
  }
  return 0;
}
int WDBpinGroupDelete(int db, const char* name) {
  Table* t = table(db);
  if (!t || !name) return -2;
  int i = find(*t, name);
  if (i >= 0) erase_at(*t, i);
  return 0;
}
int WDBpinGroupClear(int db) {
  Table* t = table(db);
  if (!t) return -2;
  clear(*t);
  return 0;
}

int WDBpinGroupReplicate(int db, const char* name) {
  Table* t = table(db);
  if (!t) return -2;
  if (!name) return log(2), -2;
  WDBpinGroupRec* src = current(db);
  if (!src) return -2;
  // Copy what is needed first: Add may move the records' array.
  WDBpinGroupRec copy = *src;
  // Deep copies of the names, since the record copy above shares its string pointers with the
  // source.
  std::vector<std::string> members(src->members.begin(), src->members.end());
  if (WDBpinGroupAdd(db, name, copy.direction, copy.radix) != 0) return -2;
  // Add has put the cursor on the new group or on an existing one of that name. In the latter case
  // formats, scan channel and module are replaced, while TGs and members are added to what is
  // there.
  WDBpinGroupRec* g = t->groups[t->cursor];
  // The name was that of the current group itself; going on would append its own TGs to it a
  // second time.
  if (g == src) return 0;
  for (int i = 0; i < 3; ++i) g->formats[i] = copy.formats[i];
  g->scanChannel = copy.scanChannel;
  g->module = copy.module;
  g->tgs.insert(g->tgs.end(), copy.tgs.begin(), copy.tgs.end());
  for (const std::string& m : members) WDBpinGroupAddMember(db, m.c_str());
  return 0;
}

namespace {
// Removes from target the members for which drop(member) holds; returns the
// number removed; deletes an emptied target.
template <typename Drop>
int filter(Table& t, int ti, Drop drop) {
  WDBpinGroupRec* g = t.groups[ti];
  int removed = 0;
  // i advances only when a member is kept, because an erase moves the next member into position i.
  for (size_t i = 0; i < g->members.size();) {
    if (drop(g->members[i])) {
      std::free(g->members[i]);
      g->members.erase(g->members.begin() + static_cast<long>(i));
      ++removed;
    } else {
      ++i;
    }
  }
  // After this the record is gone and ti may denote another group, so callers must check before
  // using either. A target that was empty from the start is deleted too, with 0 removed.
  if (g->members.empty()) erase_at(t, ti);
  return removed;
}
}  // namespace

// Keeps in target only what other also has: {A, B, C} and {b, C} leave {B, C}. An unknown group on
// either side changes nothing and returns 0.
int WDBpinGroupAnd(int db, const char* target, const char* other) {
  Table* t = table(db);
  if (!t) return -2;
  if (!target || !other) return log(2), -2;
  int ti = find(*t, target), oi = find(*t, other);
  if (ti < 0 || oi < 0) return 0;
  // Names are copied because target and other may be the same group, whose strings filter could
  // free while they are still being compared.
  std::vector<std::string> keep(t->groups[oi]->members.begin(), t->groups[oi]->members.end());
  filter(*t, ti, [&](const char* m) {
    return std::none_of(keep.begin(), keep.end(), [&](const std::string& k) { return same(m, k.c_str()); });
  });
  return 0;
}

int WDBpinGroupDiff(int db, const char* target, const char* other) {
  Table* t = table(db);
  if (!t) return -2;
  if (!target || !other) return log(2), -2;
  int ti = find(*t, target), oi = find(*t, other);
  if (ti < 0 || oi < 0) return 0;
  std::vector<std::string> drop(t->groups[oi]->members.begin(), t->groups[oi]->members.end());
  WDBpinGroupRec* g = t->groups[ti];
  int removed = filter(*t, ti, [&](const char* m) {
    return std::any_of(drop.begin(), drop.end(), [&](const std::string& k) { return same(m, k.c_str()); });
  });
  // find fails when the target was emptied and deleted, and this test stops before g is touched.
  // Nothing removed means no renaming either.
  if (find(*t, target) != ti || t->groups[ti] != g || removed == 0) return 0;
  WDBsignalRec* s = WDBsignalInqByName(db, target);
  // When a signal group of the same name no longer has as many members as the pin group, the pin
  // group gets another name. With a four-member signal group BUS and one pin removed, 3 differs
  // from 4 and the pin group becomes BUS_.
  if (s && s->type == WDB_GROUP && s->members.len != static_cast<int>(g->members.size())) {
    std::string n = std::string(g->name) + "_";
    char* copy = PBcopyStr(n.c_str());
    if (copy) {
      std::free(g->name);
      g->name = copy;
    }
  }
  return 0;
}

const char* WDBpinGroupFindDupPins(int db, int exact) {
  Table* t = table(db);
  WDBpinGroupRec* cur = current(db);
  if (!t || !cur) return nullptr;
  size_t m = cur->members.size();
  for (WDBpinGroupRec* g : t->groups) {
    if (g == cur || g->members.empty()) continue;
    if (std::any_of(std::begin(kPredefined), std::end(kPredefined),
                    [&](const char* p) { return g->name && std::strcmp(g->name, p) == 0; }))
      continue;
    // With a current group of four members, a group of three passes only when exact is 0. At equal
    // size, unique members that all belong to the current group mean the two sets are the same.
    if (exact ? g->members.size() != m : g->members.size() > m) continue;
    bool all = std::all_of(g->members.begin(), g->members.end(), [&](const char* x) { return has_member(cur, x); });
    if (all) return g->name;
  }
  return nullptr;
}

int WDBpinGroupIObuild(int db) {
  Table* t = table(db);
  if (!t) return -2;
  int keep = t->cursor;
  WDBpinGroupRec* kept = keep >= 0 && keep < static_cast<int>(t->groups.size()) ? t->groups[keep] : nullptr;
  for (int& c : t->built) c = 0;
  // The old groups must go first: Add only selects an existing name, so their former members would
  // otherwise survive the rebuild.
  delete_predefined(*t);
  const int dirs[4] = {0, 1, 2, 2};
  for (int k = 0; k < 4; ++k) WDBpinGroupAdd(db, kPredefined[k], dirs[k], 0);
  if (WDBsignalRec* all = WDBsignalInqByID(db, WDB_ALL)) {
    std::vector<int> ids(all->members.ids, all->members.ids + all->members.len);
    for (int id : ids) {
      WDBsignalRec* s = WDBsignalInqByID(db, id);
      // Only scalar signals contribute pins, and those of variety 2 or 3 are left out.
      if (!s || s->type != WDB_SCALAR || s->variety == 2 || s->variety == 3) continue;
      const WDBidList* pins = &s->testerPins;
      // A signal without tester pins of its own takes those of its mux parent; without a parent it
      // adds nothing. Several signals may reach the same pin, which add_pin enters once.
      if (pins->len == 0) {
        int pos = 0;
        WDBsignalRec* mux = WDBsignalInqMuxParent(db, id, &pos);
        if (!mux) continue;
        pins = &mux->testerPins;
      }
      for (int i = 0; i < pins->len; ++i)
        if (WDBpinRec* p = WDBATEpinInqByID(db, pins->ids[i])) add_pin(db, *t, p);
    }
  }
  // A predefined group for which no pin was met is not kept, so callers cannot count on all four
  // being present.
  for (int k = 0; k < 4; ++k)
    if (t->built[k] == 0) WDBpinGroupDelete(db, kPredefined[k]);
  // The cursor stays on the group it was on.
  t->cursor = -1;
  for (size_t i = 0; i < t->groups.size(); ++i)
    if (t->groups[i] == kept) t->cursor = static_cast<int>(i);
  return 0;
}

int WDBpinGroupDump(int db, FILE* stream) {
  Table* t = table(db);
  if (!t) return -2;
  // The cursor is moved along with the listing and ends one past the last group, so the caller's
  // position is not preserved.
  t->cursor = 0;
  if (t->groups.empty()) {
    std::fputs("No pin groups in database.\n", stream);
    return 0;
  }
  std::fputs("--- Pin Groups ---\n", stream);
  char letter = '\0';
  for (const WDBpinGroupRec* g : t->groups) {
    if (g->direction >= 0 && g->direction <= 2) letter = "IOB"[g->direction];
    std::fprintf(stream, "%s %c := [", g->name ? g->name : "", letter);
    for (size_t i = 0; i < g->members.size(); ++i)
      std::fprintf(stream, "%s%s", g->members[i], i + 1 < g->members.size() ? ", " : "");
    std::fputs("]\n        (", stream);
    for (int f : g->formats)
      if (f != -1)
        if (const char* n = WDBpinFormatInqName(db, f)) std::fprintf(stream, "%s ", n);
    // A timing-generator id that names no TG of the tester part is skipped.
    std::fputs(") (", stream);
    for (int tg : g->tgs)
      if (const WDBtg* t = WDBtgInqByID(db, tg)) std::fprintf(stream, "%s ", t->name.c_str());
    std::fputs(")\n", stream);
    ++t->cursor;
  }
  return 0;
}

// ---- the file ----

namespace {

// Reads a length line, then exactly that many bytes and a newline: a 3 line followed by ABC gives
// "ABC". Length 0 has no second line and succeeds with a null result, which read_groups refuses
// for names and members. A newline or zero byte inside the text fails. The caller frees the
// result.
bool read_text(wdb::StrIn& in, char** out) {
  long n = 0;
  *out = nullptr;
  if (!wdb::read_count(in, INT_MAX, &n)) return false;
  int c = in.get();
  while (c == ' ' || c == '\t' || c == '\r') c = in.get();
  if (c != '\n') return false;
  if (n == 0) return true;
  std::string s;
  for (long i = 0; i < n; ++i) {
    int ch = in.get();
    if (ch < 0 || ch == '\n' || ch == 0) return false;
    s.push_back(static_cast<char>(ch));
  }
  if (in.get() != '\n') return false;
  *out = PBcopyStr(s.c_str());
  return *out != nullptr;
}

// The default bounds are those of int32_t, so the later casts to that type lose nothing.
bool read_long(wdb::StrIn& in, long* v, long lo = INT32_MIN, long hi = INT32_MAX) {
  return in.number(v) && *v >= lo && *v <= hi;
}

// A "%f" number: sign, digits, a point and digits (as written here).
bool read_float(wdb::StrIn& in, float* v) {
  in.skip_space();
  std::string s;
  // Letters are taken too, so that the words printf writes for infinities and not-a-number come
  // back through strtod.
  for (int c = in.peek(); c >= 0 && (std::isdigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' ||
                                     std::isalpha(c));
       c = in.peek()) {
    if (s.size() > 400) return false;
    s.push_back(static_cast<char>(in.get()));
  }
  if (s.empty()) return false;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  // The whole word must be a number; 1.5x fails.
  if (*end) return false;
  *v = static_cast<float>(d);
  return true;
}

int read_groups(int db, Table& t, const std::string& text) {
  wdb::StrIn in(text);
  std::string word;
  long version = -1, count = 0;
  // The version must be 0 to 2 and the group count no larger than the file's byte count, which
  // rejects absurd counts at once.
  bool header = in.word(&word, 16) && word == "PINGROUP" && read_long(in, &version, 0, 2) &&
                read_long(in, &count, 0, static_cast<long>(text.size()));
  // Runs before the header is judged, so the predefined groups are built even when the file is
  // refused. They also come before the file's groups in the table.
  WDBpinGroupIObuild(db);
  if (!header) return -2;
  for (long gi = 0; gi < count; ++gi) {
    char* name = nullptr;
    long id, members, tgs, dir, radix, scan = -1, formats[3];
    float cur[3][2]{};
    float volt[3][3][2]{};
    in.skip_space();
    if (!read_text(in, &name)) return -2;
    // Counts are bounded by the bytes left: each entry takes at least two.
    long left = static_cast<long>(text.size() - in.pos());
    // The && chain stops at the first value that cannot be read. The scan channel is present only
    // from version 2 on; for older files the -1 set by Add stays.
    bool ok = read_long(in, &id) && read_long(in, &members, 0, left) && read_long(in, &tgs, 0, left) &&
              read_long(in, &dir) && read_long(in, &radix) && (version < 2 || read_long(in, &scan));
    for (long& f : formats) ok = ok && read_long(in, &f);
    for (auto& c : cur) ok = ok && read_float(in, &c[0]) && read_long(in, &id) && (c[1] = static_cast<float>(id), true);
    for (auto& d : volt)
      for (auto& r : d) ok = ok && read_float(in, &r[0]) && read_long(in, &id) && (r[1] = static_cast<float>(id), true);
    if (!ok || !name) {
      std::free(name);
      return -2;
    }
    WDBpinGroupAdd(db, name, static_cast<int>(dir), static_cast<int>(radix));
    std::free(name);
    // Add has just made this group current, and WDBpinGroupAddMember below relies on the same
    // cursor.
    WDBpinGroupRec* g = t.groups[t.cursor];
    if (version > 1) g->scanChannel = static_cast<int32_t>(scan);
    for (int i = 0; i < 3; ++i) g->formats[i] = static_cast<int32_t>(formats[i]);
    for (int r = 0; r < 3; ++r) g->currents[r] = {cur[r][0], static_cast<int32_t>(cur[r][1])};
    for (int d = 0; d < 3; ++d)
      for (int r = 0; r < 3; ++r) g->voltages[d][r] = {volt[d][r][0], static_cast<int32_t>(volt[d][r][1])};
    in.skip_space();
    for (long m = 0; m < members; ++m) {
      char* member = nullptr;
      // Groups entered before a failure stay in the table; the caller gets only the -2.
      if (!read_text(in, &member) || !member) {
        std::free(member);
        return -2;
      }
      WDBpinGroupAddMember(db, member);
      std::free(member);
      in.skip_space();
    }
    for (long k = 0; k < tgs; ++k) {
      long tg = 0;
      if (!read_long(in, &tg)) return -2;
      g->tgs.push_back(static_cast<int32_t>(tg));
    }
  }
  if (count > 0 && t.cursor >= 0) t.nextId = t.groups[t.cursor]->id + 1;
  // The predefined groups already hold ids: keep the counter above all ids.
  for (const WDBpinGroupRec* g : t.groups) t.nextId = std::max(t.nextId, g->id + 1);
  in.skip_space();
  // Anything but white space after the last group makes the read fail.
  return in.at_end() ? 0 : -2;
}

// The counterpart of read_text: a null or empty string becomes a bare length 0 with no text line.
void put_text(wdb::StrOut& out, const char* s) {
  long n = s ? static_cast<long>(std::strlen(s)) : 0;
  out.line(n);
  if (n > 0) {
    out.put(s, n);
    out.put("\n", 1);
  }
}

void put_float(wdb::StrOut& out, float v) {
  char buf[64];
  // Six decimals are kept, so 0.0000001 is stored as 0.000000. The largest finite float needs 39
  // digits before the point, which fits the buffer.
  int n = std::snprintf(buf, sizeof buf, "%f\n", static_cast<double>(v));
  if (n > 0 && n < static_cast<int>(sizeof buf)) {
    out.put(buf, n);
  } else {
    std::string s = std::to_string(static_cast<double>(v)) + "\n";
    out.put(s.c_str(), static_cast<long>(s.size()));
  }
}

}  // namespace

int WDBpinGroupOpen(int db) {
  Table* t = table(db);
  if (!t) return -2;
  clear(*t);
  t->nextId = 0;
  std::string path = std::string(openDBs[db].path) + "/" + kFile;
  // A missing file is not an error: the table stays empty and 0 is returned.
  if (!PBfileExists(path.c_str())) return 0;
  std::string text;
  if (!wdb::read_whole_cf(path.c_str(), &text)) {
    std::fprintf(stderr, "Error opening pingroup file %s\n", path.c_str());
    return -2;
  }
  if (read_groups(db, *t, text) != 0) {
    log(6);
    return -2;
  }
  return 0;
}

int WDBpinGroupSave(int db, const char* dir) {
  Table* t = table(db);
  if (!t) return -2;
  if (!dir) dir = openDBs[db].path;
  wdb::SafeFile f;
  // Opened before the table is touched, so a failure here leaves all groups as they were.
  if (!f.open(dir, kFile)) return log(8), -2;
  // Must precede the header, whose count has to equal the number of groups written.
  delete_predefined(*t);
  wdb::StrOut out;
  std::string head = "PINGROUP " + std::to_string(kVersion) + " " + std::to_string(t->groups.size()) + "\n";
  out.put(head.c_str(), static_cast<long>(head.size()));
  for (const WDBpinGroupRec* g : t->groups) {
    // The order of the fields from here on is the file format; read_groups has to read them in
    // exactly this sequence.
    put_text(out, g->name);
    out.line(g->id);
    out.line(static_cast<long>(g->members.size()));
    out.line(static_cast<long>(g->tgs.size()));
    out.line(g->direction);
    out.line(g->radix);
    out.line(g->scanChannel);
    for (int x : g->formats) out.line(x);
    for (const WDBpinLevel& l : g->currents) {
      put_float(out, l.value);
      out.line(l.flag);
    }
    for (const auto& d : g->voltages)
      for (const WDBpinLevel& l : d) {
        put_float(out, l.value);
        out.line(l.flag);
      }
    for (const char* m : g->members) put_text(out, m);
    for (int32_t tg : g->tgs) out.line(tg);
  }
  // Commit is reached only after a complete write.
  int r = f.write(out.text().data(), out.text().size()) && f.commit() == 0 ? 0 : -2;
  if (r != 0) log(7);
  // Done after a failed write too, since the predefined groups were removed above in either case.
  WDBpinGroupIObuild(db);
  return r;
}

int WDBpinGroupClose(int db) {
  Table* t = table(db);
  if (!t) return -2;
  delete_predefined(*t);
  // When saving fails the table is not cleared, so the groups are still in memory. A database that
  // is not writable is closed without writing.
  if (openDBs[db].writable && WDBpinGroupSave(db, nullptr) != 0) return -2;
  clear(*t);
  return 0;
}

int WDBpinGroupReload(int db) {
  Table* t = table(db);
  if (!t) return -2;
  if (!(openDBs[db].openParts & WDB_PINS)) return log(1), -2;
  // Reload is only for databases that are not writable, so the close below writes nothing and the
  // file is read afresh.
  if (openDBs[db].writable) return log(0), -2;
  if (WDBpinGroupClose(db) != 0) return -2;
  return WDBpinGroupOpen(db);
}

int WDBpinGroupDestroy(int db) {
  Table* t = table(db);
  if (!t) return -2;
  clear(*t);
  return WDBpinGroupDeleteFile(openDBs[db].path);
}

int WDBpinGroupCopy(const char* dst, const char* src) {
  if (!dst || !src || !PBdirExists(src)) return -2;
  // A source without the file is a success with nothing to copy; the destination is then left as
  // it is.
  if (!WDBpinGroupExists(src)) return 0;
  return copyFile(dst, src, kFile) == 0 ? 0 : -2;
}

int WDBpinGroupDeleteFile(const char* dir) {
  if (!WDBpinGroupExists(dir)) return 0;
  return PBunlink((std::string(dir) + "/" + kFile).c_str());
}

int WDBpinGroupExists(const char* dir) { return dir && PBfileExists((std::string(dir) + "/" + kFile).c_str()); }

namespace {
// Fits WDBpinGroupOpen to the three-argument open entry; the other two arguments are ignored.
int op_open(int db, int, int) { return WDBpinGroupOpen(db); }
}  // namespace

// The entries are matched by position, so their order must follow the members of WDBpartOps.
const WDBpartOps wdbPinGroupOps = {op_open,          WDBpinGroupReload, WDBpinGroupSave,      WDBpinGroupCopy,
                                   WDBpinGroupClose, WDBpinGroupDestroy, WDBpinGroupDeleteFile};
