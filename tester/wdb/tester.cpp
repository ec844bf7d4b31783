// Timing generators, time sets and wave sets of the tester part, and their
// sections of wdbate.d (big-endian; TIME as high word then low word; texts
// as a length counting the NUL, then the characters and the NUL).
#include "tester/wdb/tester.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "tester/wdb/ate.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdb.h"
#include "tester/wdb/be_stream.h"

namespace {

using wdbio::get32;
using wdbio::put32;
using wdbio::bytes_left;

// State of one database. The vectors own their sets, and a set's position serves as the handle
// callers pass in, so deletion leaves a null in place instead of shifting later sets.
struct Tables {
  WDBtgTable tg;
  std::vector<WDBtimeSet*> timeSets;  // null = deleted position
  int timeSetsUsed = 0;
  std::vector<WDBwaveSet*> waveSets;
  int waveSetsUsed = 0;
};
// Indexed directly by the database handle, which is why the public functions check valid() before
// they touch it.
Tables g_tables[WDB_MAX_OPEN];

// A range check only; it does not tell whether the database is open.
bool valid(int db) { return db >= 0 && db < WDB_MAX_OPEN; }

// The value is sign-extended, so the bytes FF FE give -2. Callers reading a count must therefore
// refuse negative results.
bool get16(FILE* f, int32_t* v) {
  unsigned char b[2];
  if (std::fread(b, 1, 2, f) != 2) return false;
  *v = static_cast<int16_t>((b[0] << 8) | b[1]);
  return true;
}
// Keeps the low 16 bits without complaint, so the caller has to limit the value beforehand, as
// WDBtimeSetSave does for its plate count.
bool put16(FILE* f, int32_t v) {
  unsigned char b[2] = {static_cast<unsigned char>((v >> 8) & 0xff), static_cast<unsigned char>(v & 0xff)};
  return std::fwrite(b, 1, 2, f) == 2;
}
// The && fixes the order, high word first, and stops at the first failed read.
bool getTime(FILE* f, TIME* t) { return get32(f, &t->hi) && get32(f, &t->lo); }
bool putTime(FILE* f, TIME t) { return put32(f, t.hi) && put32(f, t.lo); }
bool getText(FILE* f, std::string* s) {
  int32_t len = 0;
  // Checking the length against the bytes left comes before the resize, so a damaged file cannot
  // ask for a huge buffer.
  if (!get32(f, &len) || len < 0 || len > bytes_left(f)) return false;
  s->clear();
  if (len == 0) return true;
  s->resize(static_cast<size_t>(len));
  if (std::fread(s->data(), 1, static_cast<size_t>(len), f) != static_cast<size_t>(len)) return false;
  s->resize(std::strlen(s->c_str()));  // drop the NUL (and anything after one)
  return true;
}
// "ab" is written as length 3, then 'a', 'b' and the NUL. An empty text is just the length 0, with
// no NUL after it, and getText accepts that form.
bool putText(FILE* f, const std::string& s) {
  if (s.empty()) return put32(f, 0);
  int32_t len = static_cast<int32_t>(s.size()) + 1;
  return put32(f, len) && std::fwrite(s.c_str(), 1, static_cast<size_t>(len), f) == static_cast<size_t>(len);
}

// Gives both edge vectors the same length and starts the times at maxTIME, the value
// WDBtgInqByEdge also returns for an edge that does not exist.
WDBtgTiming new_timing(int edges) {
  WDBtgTiming t;
  t.edgeTimes.assign(static_cast<size_t>(edges), maxTIME);
  t.edgeVariables.assign(static_cast<size_t>(edges), std::string());
  return t;
}

// The pointer leads into a vector, so it goes stale when timing sets or generators are added.
// Callers that may need a new set call CreateTimingSet first and fetch the pointer afterwards.
WDBtgTiming* timing(int db, int set, int tg) {
  WDBtg* g = WDBtgInqByID(db, tg);
  if (!g || set < 0 || set >= static_cast<int>(g->timingSets.size())) return nullptr;
  return &g->timingSets[static_cast<size_t>(set)];
}

// The id is left out, since it is assigned on insertion. The order of the time plates counts:
// plates 1, 2 and plates 2, 1 make different sets.
bool same_time_set(const WDBtimeSet* a, const WDBtimeSet* b) {
  if (a->tgTimingSet != b->tgTimingSet || a->tsSpare != b->tsSpare || a->timePlates.len != b->timePlates.len)
    return false;
  for (int i = 0; i < a->timePlates.len; ++i)
    if (a->timePlates.ids[i] != b->timePlates.ids[i]) return false;
  return true;
}

// Returns the lowest null position, so places of deleted sets are reused. A full table grows by 10
// null entries and the first of them is returned: size 20 becomes 30 and the result is 20.
template <class T>
int first_free(std::vector<T*>& table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (!table[i]) return static_cast<int>(i);
  table.resize(table.size() + 10, nullptr);
  return static_cast<int>(table.size() - 10);
}

// The array comes from malloc and the caller releases it with free. A table without live entries
// gives null and a count of 0.
template <class T>
int* positions(const std::vector<T*>& table, int* count) {
  int n = 0;
  for (T* p : table) n += p != nullptr;
  if (count) *count = n;
  if (n == 0) return nullptr;
  int* out = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(n)));
  if (!out) return nullptr;
  int k = 0;
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i]) out[k++] = static_cast<int>(i);
  return out;
}

// Deleted positions need no test here because WDBtimeSetFree accepts null.
void free_time_sets(Tables& t) {
  for (WDBtimeSet* s : t.timeSets) WDBtimeSetFree(s);
  t.timeSets.clear();
  t.timeSetsUsed = 0;
}

}  // namespace

// ---- timing generators ----

WDBtgTable* WDBtesterTimingInq(int db) { return valid(db) ? &g_tables[db].tg : nullptr; }

// Makes timing set s exist in every generator, along with the ones below it: with one set present,
// s = 3 raises the count to 4. This keeps the rule that each generator has at least timingSetCount
// sets, on which WDBtgSave relies when it indexes them. Existing sets are not changed.
int CreateTimingSet(WDBtgTable* table, int s) {
  if (!table || s < 0) return -2;
  if (s < table->timingSetCount) return 0;
  for (WDBtg& g : table->tgs)
    while (static_cast<int>(g.timingSets.size()) <= s) g.timingSets.push_back(new_timing(g.edgeCount));
  table->timingSetCount = s + 1;
  return 0;
}

int WDBtgInit(FILE* file, int db) {
  if (!valid(db)) return -2;
  WDBtgTable& t = g_tables[db].tg;
  // The old contents go first, so a null file means an empty table and a failed read leaves the
  // table empty too.
  t = WDBtgTable{};
  if (!file) return 0;
  int32_t sets = 0, count = 0;
  // Each timing set of each TG takes at least 16 bytes, each TG at least 16.
  if (!get32(file, &sets) || sets < 0 || sets > bytes_left(file) / 4) {
    std::fputs("Error initializing: reading number of TG timing sets\n", stderr);
    return -2;
  }
  // Dividing by count instead of multiplying sets by count avoids overflow. With 3200 bytes left
  // and 10 generators, at most 20 timing sets are accepted.
  if (!get32(file, &count) || count < 0 || count > bytes_left(file) / 16 ||
      (count > 0 && sets > bytes_left(file) / 16 / count)) {
    std::fputs("Error initializing: reading number of timing generators\n", stderr);
    return -2;
  }
  // Variable names are present in the section only for versions above 10, so ateVersion has to be
  // set before this runs; a wrong value would put all later reads out of step.
  const bool bindings = ateVersion > 10;
  WDBtgTable read;
  read.timingSetCount = sets;
  for (int i = 0; i < count; ++i) {
    WDBtg g;
    if (!getText(file, &g.name) || !get32(file, &g.tgSpare) || !get32(file, &g.edgeCount) || !get32(file, &g.kind))
      return -2;
    // Tested before new_timing allocates the edge vectors. The division by 8 reflects the two
    // 32-bit words of each edge time.
    if (g.edgeCount < 0 || g.edgeCount > WDB_TG_MAX_EDGES || g.edgeCount > bytes_left(file) / 8) return -2;
    for (int s = 0; s < sets; ++s) {
      WDBtgTiming tm = new_timing(g.edgeCount);
      if (!get32(file, &tm.propertyList) || !get32(file, &tm.repCount) || !getTime(file, &tm.repPeriod)) return -2;
      if (bindings && !getText(file, &tm.repPeriodVariable)) return -2;
      for (auto& e : tm.edgeTimes)
        if (!getTime(file, &e)) return -2;
      if (bindings)
        for (auto& v : tm.edgeVariables)
          if (!getText(file, &v)) return -2;
      g.timingSets.push_back(std::move(tm));
    }
    read.tgs.push_back(std::move(g));
  }
  // The table is replaced only once the whole section has been read, so no partly read generator
  // becomes visible.
  t = std::move(read);
  return 0;
}

// Variable texts are written whatever the version, which is the layout WDBtgInit expects for an
// ateVersion above 10. The order of the fields must match that reader exactly.
int WDBtgSave(FILE* file, int db) {
  if (!valid(db) || !file) return -2;
  const WDBtgTable& t = g_tables[db].tg;
  if (!put32(file, t.timingSetCount)) {
    std::fputs("Error saving: writing number of TG timing sets\n", stderr);
    return -2;
  }
  if (!put32(file, static_cast<int32_t>(t.tgs.size()))) {
    std::fputs("Error saving: writing number of timing generators\n", stderr);
    return -2;
  }
  for (const WDBtg& g : t.tgs) {
    // Readers take the edge count as 16 bits: refuse what would read back different.
    if (g.edgeCount < 0 || g.edgeCount > WDB_TG_MAX_EDGES) return -2;
    if (!putText(file, g.name.empty() ? std::string() : g.name) || !put32(file, g.tgSpare) ||
        !put32(file, g.edgeCount) || !put32(file, g.kind))
      return -2;
    for (int s = 0; s < t.timingSetCount; ++s) {
      // Indexed without a check: CreateTimingSet, WDBtgNew and WDBtgInit all give each generator
      // at least timingSetCount sets.
      const WDBtgTiming& tm = g.timingSets[static_cast<size_t>(s)];
      if (!put32(file, tm.propertyList) || !put32(file, tm.repCount) || !putTime(file, tm.repPeriod) ||
          !putText(file, tm.repPeriodVariable))
        return -2;
      for (TIME e : tm.edgeTimes)
        if (!putTime(file, e)) return -2;
      for (const auto& v : tm.edgeVariables)
        if (!putText(file, v)) return -2;
    }
  }
  return 0;
}

// Returns the position of the new generator, or -1 when the arguments are refused. Adding one can
// move the vector, so pointers from WDBtgInqByID must be fetched again afterwards.
int WDBtgNew(int db, const char* name, int kind, int edgeCount) {
  if (!valid(db) || edgeCount < 0 || edgeCount > WDB_TG_MAX_EDGES) return -1;
  WDBtgTable& t = g_tables[db].tg;
  WDBtg g;
  g.name = name ? name : "";
  g.kind = kind;
  g.edgeCount = edgeCount;
  // The new generator must have as many timing sets as the others, or saving would index past its
  // end.
  for (int s = 0; s < t.timingSetCount; ++s) g.timingSets.push_back(new_timing(edgeCount));
  t.tgs.push_back(std::move(g));
  // The section reader expects variable texts for versions above 10, so a version 10 database
  // moves up to 11 here; other versions stay as they are.
  if (WDBateVersionInq(db) == 10) WDBateVersionSet(db, 11);
  return static_cast<int>(t.tgs.size()) - 1;
}

WDBtg* WDBtgInqByID(int db, int tg) {
  if (!valid(db) || tg < 0 || tg >= static_cast<int>(g_tables[db].tg.tgs.size())) return nullptr;
  return &g_tables[db].tg.tgs[static_cast<size_t>(tg)];
}

// The first generator with exactly this name wins. kind is optional and is left untouched when
// nothing matches.
int WDBtgInqByName(int db, const char* name, int* kind) {
  if (!valid(db) || !name) return -1;
  auto& tgs = g_tables[db].tg.tgs;
  for (size_t i = 0; i < tgs.size(); ++i)
    if (tgs[i].name == name) {
      if (kind) *kind = tgs[i].kind;
      return static_cast<int>(i);
    }
  return -1;
}

// Kind 4 counts all generators, whatever their own kind.
int WDBtgInqCnt(int db, int kind) {
  if (!valid(db)) return 0;
  int n = 0;
  for (const WDBtg& g : g_tables[db].tg.tgs) n += kind == 4 || g.kind == kind;
  return n;
}

// The kind is compared exactly, so 4 is no wildcard here as it is in WDBtgInqCnt. The caller frees
// the returned array; a null result comes with a count of 0.
int* WDBtgInqAll(int db, int kind, int* count) {
  if (count) *count = 0;
  if (!valid(db)) return nullptr;
  std::vector<int> ids;
  auto& tgs = g_tables[db].tg.tgs;
  for (size_t i = 0; i < tgs.size(); ++i)
    if (tgs[i].kind == kind) ids.push_back(static_cast<int>(i));
  if (ids.empty()) return nullptr;
  int* out = static_cast<int*>(std::malloc(sizeof(int) * ids.size()));
  if (!out) return nullptr;
  std::memcpy(out, ids.data(), sizeof(int) * ids.size());
  if (count) *count = static_cast<int>(ids.size());
  return out;
}

int WDBtgInqEdgeCnt(int db, int tg) {
  WDBtg* g = WDBtgInqByID(db, tg);
  return g ? g->edgeCount : -1;
}

int WDBtgInqRepCount(int db, int set, int tg) {
  WDBtgTiming* t = timing(db, set, tg);
  return t ? t->repCount : -1;
}

// Changes an existing timing set only; unlike WDBtgEdgeInsert it does not create a missing one.
int WDBtgSetRepCount(int db, int set, int tg, int count) {
  WDBtgTiming* t = timing(db, set, tg);
  if (!t) return -2;
  t->repCount = count;
  return 0;
}

// A missing set, generator or edge reads as maxTIME, the same as an edge that was never given a
// time.
TIME WDBtgInqByEdge(int db, int set, int tg, int edge) {
  WDBtgTiming* t = timing(db, set, tg);
  if (!t || edge < 0 || edge >= static_cast<int>(t->edgeTimes.size())) return maxTIME;
  return t->edgeTimes[static_cast<size_t>(edge)];
}

int WDBtgEdgeInsert(int db, int set, int tg, int edge, TIME time) {
  // The generator is checked before the timing set is created, so an unknown tg does not enlarge
  // the table for the other generators.
  if (!valid(db) || !WDBtgInqByID(db, tg)) return -2;
  if (CreateTimingSet(&g_tables[db].tg, set) != 0) {
    std::fputs("Unable to create timing set (setting TG edge)\n", stderr);
    return -2;
  }
  // Not null at this point: the generator exists and CreateTimingSet has just made sure that it
  // holds this set. Fetching the pointer earlier would risk a stale one.
  WDBtgTiming* t = timing(db, set, tg);
  if (edge < 0 || edge >= static_cast<int>(t->edgeTimes.size())) return -2;
  t->edgeTimes[static_cast<size_t>(edge)] = time;
  return 0;
}

int WDBtgPropInsert(int db, int set, int tg, const WDBproperty* property) {
  if (!valid(db) || !WDBtgInqByID(db, tg)) return -2;
  if (CreateTimingSet(&g_tables[db].tg, set) != 0) {
    std::fputs("Unable to create timing set (setting TG edge)\n", stderr);
    return -2;
  }
  WDBtgTiming* t = timing(db, set, tg);
  // Both -1 and 0 count as having no property list. The new list is recorded before the insertion,
  // so later properties go into the same list.
  if (t->propertyList == -1 || t->propertyList == 0) {
    int list = WDBpropListNew(db);
    if (list == -1) return -2;
    t->propertyList = list;
  }
  return WDBpropInsert(db, t->propertyList, property) == 0 ? 0 : -2;
}

// Having nothing to delete counts as success. The id is reset to -1 so that the next
// WDBtgPropInsert starts a new list.
int WDBtgPropDelete(int db, int set, int tg) {
  WDBtgTiming* t = timing(db, set, tg);
  if (!t || t->propertyList == -1) return 0;
  WDBpropListDelete(db, t->propertyList);
  t->propertyList = -1;
  return 0;
}

// Counts the timing sets of the generators, not the entries of timeSets.
int WDBtgInqNumTimeSets(int db) { return valid(db) ? g_tables[db].tg.timingSetCount : 0; }

// ---- time sets ----

WDBtimeSet* WDBtimeSetNew() {
  // Zeroed memory gives an empty plate list; the three ids then start at -1. The set must be
  // released through WDBtimeSetFree, which frees the plate list as well.
  auto* s = static_cast<WDBtimeSet*>(std::calloc(1, sizeof(WDBtimeSet)));
  if (!s) return nullptr;
  s->id = -1;
  s->tsSpare = -1;
  s->tgTimingSet = -1;
  return s;
}

void WDBtimeSetFree(WDBtimeSet* set) {
  if (!set) return;
  WDBidListFree(&set->timePlates);
  std::free(set);
}

int WDBtimeSetInit(int db, FILE* file) {
  if (!valid(db)) return -2;
  Tables& t = g_tables[db];
  free_time_sets(t);
  if (!file) return 0;
  int32_t cap = 0;
  // Every position takes at least 14 bytes.
  if (!get32(file, &cap) || cap < 0 || cap > bytes_left(file) / 14) {
    std::fputs("Error initializing: reading number of time sets\n", stderr);
    return -2;
  }
  // Sets go back to the positions they were saved from, with nulls between them, so indexes held
  // elsewhere stay valid after a reload.
  t.timeSets.assign(static_cast<size_t>(cap), nullptr);
  t.timeSetsUsed = cap;
  for (int i = 0; i < cap; ++i) {
    int32_t id = 0, spare = 0, tgSet = 0, plates = 0;
    if (!get32(file, &id) || !get32(file, &spare) || !get32(file, &tgSet) || !get16(file, &plates) || plates < 0 ||
        plates > bytes_left(file) / 4)
      return -2;
    // A negative id marks a deleted position. No set is made for it, but its plates are still read
    // below to keep the stream in step.
    WDBtimeSet* s = id >= 0 ? WDBtimeSetNew() : nullptr;
    if (id >= 0 && !s) return -2;
    for (int k = 0; k < plates; ++k) {
      int32_t plate = 0;
      if (!get32(file, &plate) || (s && WDBidInsert(&s->timePlates, plate) < 0)) {
        // The set has not yet been entered in the table here, so it has to be freed before
        // leaving; freeing null for a deleted position is harmless.
        WDBtimeSetFree(s);
        return -2;
      }
    }
    if (s) {
      s->id = id;
      s->tsSpare = spare;
      s->tgTimingSet = tgSet;
      t.timeSets[static_cast<size_t>(i)] = s;
    }
  }
  return 0;
}

int WDBtimeSetSave(int db, FILE* file) {
  if (!valid(db) || !file) return -2;
  Tables& t = g_tables[db];
  if (!put32(file, static_cast<int32_t>(t.timeSets.size()))) {
    std::fputs("Error saving: writing number of time sets\n", stderr);
    return -2;
  }
  for (WDBtimeSet* s : t.timeSets) {
    if (!s) {
      // A deleted position takes 14 bytes: three words of -1 and a plate count of 0. Leaving it
      // out would shift every later set on reload.
      if (!put32(file, -1) || !put32(file, -1) || !put32(file, -1) || !put16(file, 0)) return -2;
      continue;
    }
    // The count is stored in 16 signed bits, so 32768 would read back as negative and be refused.
    if (s->timePlates.len > 32767) {
      std::fputs("Error saving: writing number of timesets. Timeset Overflow.\n", stderr);
      return -2;
    }
    if (!put32(file, s->id) || !put32(file, s->tsSpare) || !put32(file, s->tgTimingSet) ||
        !put16(file, s->timePlates.len))
      return -2;
    for (int k = 0; k < s->timePlates.len; ++k)
      if (!put32(file, s->timePlates.ids[k])) return -2;
  }
  return 0;
}

// With *isNew at 1 and a result of 0 or more, the table has taken over the set. With *isNew at 0
// an equal set was already there, and the caller still owns its own, whose id now names the
// existing one. A result of -1 leaves ownership with the caller, although *isNew is 1.
int WDBtimeSetInsert(int db, WDBtimeSet* set, int* isNew) {
  if (isNew) *isNew = 1;
  if (!valid(db) || !set) return -1;
  Tables& t = g_tables[db];
  for (size_t i = 0; i < t.timeSets.size(); ++i)
    if (t.timeSets[i] && same_time_set(t.timeSets[i], set)) {
      if (isNew) *isNew = 0;
      set->id = static_cast<int32_t>(i);
      return static_cast<int>(i);
    }
  // Every plate must exist and have the same period as the first. WDBtimeSetInqPeriod depends on
  // this when it asks the first plate alone.
  for (int k = 0; k < set->timePlates.len; ++k) {
    int id = set->timePlates.ids[k];
    if (!WDBtimePlateInqByID(db, id) ||
        !(WDBtimePlatePeriod(db, id) == WDBtimePlatePeriod(db, set->timePlates.ids[0]))) {
      std::fputs("All timeplates in a timing set must have the same cycle length\n", stderr);
      return -1;
    }
  }
  int pos = first_free(t.timeSets);
  t.timeSets[static_cast<size_t>(pos)] = set;
  ++t.timeSetsUsed;
  // Makes the timing set that this time set refers to available in all generators.
  if (set->tgTimingSet >= 0) CreateTimingSet(&t.tg, set->tgTimingSet);
  set->id = pos;
  return pos;
}

void WDBtimeSetDelete(int db, int index) {
  if (!valid(db)) return;
  Tables& t = g_tables[db];
  if (index < 0 || index >= static_cast<int>(t.timeSets.size()) || !t.timeSets[static_cast<size_t>(index)]) return;
  // Both gone and top are taken before the set is freed, since they need its timing set number.
  int gone = t.timeSets[static_cast<size_t>(index)]->tgTimingSet;
  int top = -1;
  for (WDBtimeSet* s : t.timeSets)
    if (s && s->tgTimingSet > top) top = s->tgTimingSet;
  WDBtimeSetFree(t.timeSets[static_cast<size_t>(index)]);
  t.timeSets[static_cast<size_t>(index)] = nullptr;
  if (gone == -1) return;
  // Closes the gap in the timing set numbers. If sets use 0, 1, 2 and 3 and the one using 1 is
  // deleted, the user of 2 moves to 1 and the user of 3 to 2, the contents following in every
  // generator. Going upwards matters: each source is copied before it is overwritten. A number
  // without a user ends the moves.
  for (int k = gone + 1; k <= top; ++k) {
    WDBtimeSet* user = nullptr;
    for (WDBtimeSet* s : t.timeSets)
      if (s && s->tgTimingSet == k) {
        user = s;
        break;
      }
    if (!user) break;
    user->tgTimingSet = k - 1;
    // Timing set k moves down; k itself keeps a copy of its contents.
    for (WDBtg& g : t.tg.tgs)
      if (k < static_cast<int>(g.timingSets.size()))
        g.timingSets[static_cast<size_t>(k - 1)] = g.timingSets[static_cast<size_t>(k)];
  }
}

// Null stands for a deleted position as well as for an index out of range. The set remains owned
// by the table.
WDBtimeSet* WDBtimeSetInqByID(int db, int index) {
  if (!valid(db) || index < 0 || index >= static_cast<int>(g_tables[db].timeSets.size())) return nullptr;
  return g_tables[db].timeSets[static_cast<size_t>(index)];
}

int* WDBtimeSetInqAll(int db, int* count) {
  if (count) *count = 0;
  if (!valid(db)) return nullptr;
  int n = 0;
  int* out = positions(g_tables[db].timeSets, &n);
  // The scan yields the exact number of live sets, so the stored count is refreshed here. The
  // returned array belongs to the caller.
  g_tables[db].timeSetsUsed = n;
  if (count) *count = out ? n : 0;
  return out;
}

int WDBtimeSetInqIndex(int db, int index) {
  WDBtimeSet* s = WDBtimeSetInqByID(db, index);
  return s ? s->tgTimingSet : -1;
}

// One plate is enough because insertion requires equal periods. A missing set, an empty plate list
// and an unknown plate all give zeroTIME.
TIME WDBtimeSetInqPeriod(int db, int index) {
  WDBtimeSet* s = WDBtimeSetInqByID(db, index);
  if (!s || s->timePlates.len == 0) return zeroTIME;
  WDBtimePlate* p = WDBtimePlateInqByID(db, s->timePlates.ids[0]);
  return p ? p->period : zeroTIME;
}

// The set keeps its position even when its last plate is removed; its period then reads as
// zeroTIME.
void WDBtimeSetCutTimePlate(int db, int index, int plate) {
  if (index == -1) return;
  if (WDBtimeSet* s = WDBtimeSetInqByID(db, index)) WDBidDeleteByID(&s->timePlates, plate);
}

// ---- wave sets ----

WDBwaveSet* WDBwaveSetNew() {
  auto* w = static_cast<WDBwaveSet*>(std::malloc(sizeof(WDBwaveSet)));
  if (!w) return nullptr;
  w->id = -1;
  // malloc leaves the memory undefined, so each value is set to -1 by hand; the id stays -1 until
  // the set is inserted or loaded.
  for (int32_t& v : w->values) v = -1;
  return w;
}

void WDBwaveSetFree(WDBwaveSet* set) { std::free(set); }

void WDBwaveSetClear(int db) {
  if (!valid(db)) return;
  for (WDBwaveSet* w : g_tables[db].waveSets) WDBwaveSetFree(w);
  g_tables[db].waveSets.clear();
  g_tables[db].waveSetsUsed = 0;
}

int WDBwaveSetInit(int db, FILE* file) {
  if (!valid(db)) return -2;
  WDBwaveSetClear(db);
  if (!file) return 0;
  int32_t n = 0;
  if (!get32(file, &n) || n < 0 || n > bytes_left(file) / 24) {
    std::fputs("Error initializing: reading number of wavesets\n", stderr);
    return -2;
  }
  Tables& t = g_tables[db];
  t.waveSets.assign(static_cast<size_t>(n), nullptr);
  t.waveSetsUsed = n;
  for (int i = 0; i < n; ++i) {
    WDBwaveSet* w = WDBwaveSetNew();
    if (!w) return -2;
    // Entered in the table before its fields are read, so after a failed read the set is still
    // owned and WDBwaveSetClear will free it.
    t.waveSets[static_cast<size_t>(i)] = w;
    if (!get32(file, &w->id)) return -2;
    for (int32_t& v : w->values)
      if (!get32(file, &v)) return -2;
  }
  return 0;
}

int WDBwaveSetSave(int db, FILE* file) {
  if (!valid(db) || !file) return -2;
  Tables& t = g_tables[db];
  int n = 0;
  // Only live sets are written, so the count must leave out the nulls or the reader would run past
  // the section. Unlike time sets, wave sets close up: those at positions 0 and 2 come back at 0
  // and 1, with their stored ids.
  for (WDBwaveSet* w : t.waveSets) n += w != nullptr;
  if (!put32(file, n)) {
    std::fputs("Error saving: writing number of wavesets\n", stderr);
    return -2;
  }
  for (WDBwaveSet* w : t.waveSets) {
    if (!w) continue;
    if (!put32(file, w->id)) return -2;
    for (int32_t v : w->values)
      if (!put32(file, v)) return -2;
  }
  return 0;
}

// Sets are equal when their values match; the id does not count. Ownership follows the same rule
// as in WDBtimeSetInsert: the table keeps a new set, while a duplicate stays with the caller and
// receives the id of the existing one.
int WDBwaveSetInsert(int db, WDBwaveSet* set, int* isNew) {
  if (isNew) *isNew = 1;
  if (!valid(db) || !set) return -1;
  Tables& t = g_tables[db];
  for (size_t i = 0; i < t.waveSets.size(); ++i)
    if (t.waveSets[i] && std::memcmp(t.waveSets[i]->values, set->values, sizeof(set->values)) == 0) {
      if (isNew) *isNew = 0;
      set->id = static_cast<int32_t>(i);
      return static_cast<int>(i);
    }
  int pos = first_free(t.waveSets);
  t.waveSets[static_cast<size_t>(pos)] = set;
  ++t.waveSetsUsed;
  set->id = pos;
  return pos;
}

void WDBwaveSetDelete(int db, int index) {
  if (!valid(db) || index < 0 || index >= static_cast<int>(g_tables[db].waveSets.size())) return;
  // A reference to the slot, so that setting w to null below clears the table entry and not a
  // local copy.
  WDBwaveSet*& w = g_tables[db].waveSets[static_cast<size_t>(index)];
  if (!w) return;
  WDBwaveSetFree(w);
  w = nullptr;
  --g_tables[db].waveSetsUsed;
}

WDBwaveSet* WDBwaveSetInqByID(int db, int index) {
  if (!valid(db) || index < 0 || index >= static_cast<int>(g_tables[db].waveSets.size())) return nullptr;
  return g_tables[db].waveSets[static_cast<size_t>(index)];
}

int WDBwaveSetInqCount(int db) { return valid(db) ? g_tables[db].waveSetsUsed : 0; }

// The result holds positions, not the id fields, and is released by the caller with free.
int* WDBwaveSetInqAll(int db, int* count) {
  if (count) *count = 0;
  return valid(db) ? positions(g_tables[db].waveSets, count) : nullptr;
}

// Looks at the id fields rather than the positions. The result 0 also stands for a database
// without wave sets.
int WDBwaveSetInqLargestID(int db) {
  int top = 0;
  if (valid(db))
    for (WDBwaveSet* w : g_tables[db].waveSets)
      if (w && w->id > top) top = w->id;
  return top;
}

// Leaves the slot empty but usable, so the same handle can be filled again by the Init functions.
void wdbTesterTimingFree(int db) {
  if (!valid(db)) return;
  g_tables[db].tg = WDBtgTable{};
  free_time_sets(g_tables[db]);
  WDBwaveSetClear(db);
}
