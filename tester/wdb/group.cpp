// The signal namespace: records, ids, names, predefined groups, columns,
// deletion and the file wdb.s.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_memory.h"
#include "tester/util/pb_string.h"
#include "tester/util/qrb_hash.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/textio.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/wdbsignal.h"

// Keeps a database's signals, busses, muxes and groups as heap records found through two hash
// tables, one by id and one by name, and loads and stores them as wdb.s. The table here offers
// those operations to the database's part handling, and WDBsignalOpen has to succeed before the
// other functions find a space for the slot. A new record goes from WDBsignalNew through
// WDBsignalInsert, which gives it an id, to the creation of bus members and the predefined groups.
// Before a save, mapDeletedSignals can work out which ids write_file leaves out.
const WDBpartOps wdbSignalOps = {
    [](int slot, int columns, int) { return WDBsignalOpen(slot, columns); },
    WDBsignalReload,
    WDBsignalSave,
    WDBsignalCopy,
    WDBsignalClose,
    WDBsignalDestroy,
    WDBsignalDeleteFile,
};

namespace {

// write_file always writes this version, while read_file also accepts 0 to 3 and 9. A new field
// needs a higher number and a version test in read_record.
constexpr int kFileVersion = 10;

int32_t id_hash(const void* item) { return static_cast<const WDBsignalRec*>(item)->id; }
// Compares instead of subtracting, because the difference of two ints can overflow.
int id_cmp(const void* a, const void* b) {
  int x = static_cast<const WDBsignalRec*>(a)->id, y = static_cast<const WDBsignalRec*>(b)->id;
  return x < y ? -1 : x > y ? 1 : 0;
}
int32_t name_hash(const void* item) { return QRBhashString(static_cast<const WDBsignalRec*>(item)->name); }
int name_cmp(const void* a, const void* b) {
  return HashCmpStr(static_cast<const WDBsignalRec*>(a)->name, static_cast<const WDBsignalRec*>(b)->name);
}

// Null means a bad slot, an unused slot or a signal part that isn't open; the public functions
// rely on this one check.
WDBsignalSpace* space(int slot) {
  if (slot < 0 || slot >= WDB_MAX_OPEN || !openDBs[slot].inUse) return nullptr;
  return openDBs[slot].signals;
}

int scan_class(int id) { return (id >> 24) & 0x7f; }
// Classes 3 to 11 and 14 upward mark ids that the WDBsignalInq functions by id, by name and for
// all records hide. wdbSignalLookupId and wdbSignalLookupName still find them.
bool has_scan_class(int id) {
  int c = scan_class(id);
  return (c >= 3 && c <= 11) || c >= 14;
}

WDBsignalRec* by_id(WDBsignalSpace* s, int id) {
  WDBsignalRec probe{};
  // Hash and comparison read nothing but the id, so an otherwise empty record serves as the search
  // key.
  probe.id = id;
  return static_cast<WDBsignalRec*>(HashLookup(s->idTable, &probe));
}

WDBsignalRec* by_name(WDBsignalSpace* s, const char* name) {
  if (!name) return nullptr;
  WDBsignalRec probe{};
  probe.name = const_cast<char*>(name);
  return static_cast<WDBsignalRec*>(HashLookup(s->nameTable, &probe));
}

bool is_predefined_id(int id) { return (id >= WDB_ALL && id <= WDB_ALLMUX) || id == WDB_ALLSCAN; }

void free_space(WDBsignalSpace* s) {
  if (!s) return;
  // Collected first, because the walk must not continue through records already freed. The id
  // table holds all records, named or not, so each is freed once.
  std::vector<WDBsignalRec*> recs;
  for (void* p = HashFirst(s->idTable); p; p = HashNext(s->idTable)) recs.push_back(static_cast<WDBsignalRec*>(p));
  for (WDBsignalRec* r : recs) WDBsignalMemFree(r);
  HashDestroy(s->idTable);
  HashDestroy(s->nameTable);
  WDBidListFree(&s->groups);
  delete s;
}

// Enters a record into the tables; -1 on failure.
int enter(WDBsignalSpace* s, WDBsignalRec* r) {
  if (HashInsert(s->idTable, r) != 0) return -1;
  // A nameless record lives in the id table alone. When the name can't be entered, the id entry is
  // taken back, so the caller may free the record without leaving a stale pointer.
  if (r->name && HashInsert(s->nameTable, r) != 0) {
    QRBhashDelete(s->idTable, r);
    return -1;
  }
  return 0;
}

// Runs through 1 to WDB_MAX_ID - 1, wraps back to 1 and skips ids still in use. The number of
// tries is bounded, so a full namespace gives -1 rather than an endless loop.
int next_id(WDBsignalSpace* s) {
  for (int tries = 0; tries < WDB_MAX_ID; ++tries) {
    if (s->nextId >= WDB_MAX_ID || s->nextId < 1) s->nextId = 1;
    int id = s->nextId++;
    if (!by_id(s, id)) return id;
  }
  return -1;
}

int take_column(int slot, WDBsignalSpace* s) {
  // Records keep columns as short, so the counter must not pass SHRT_MAX.
  if (s->columnCounter == SHRT_MAX) return -1;
  int column = s->columnCounter++;
  // Pattern rows too narrow for the new column are widened first.
  WDBdatabase& db = openDBs[slot];
  // Needed only while the pattern part is open: with 10 columns, new column 10 widens the rows to
  // 11.
  if ((db.openParts & WDB_PATTERNS) && column >= db.columns && WDBpatternSetWidth(slot, column + 1) != 0)
    return -1;
  return column;
}

// ---- scalar expansion ----
std::vector<int> g_scalars;

// Appends the scalars below id to g_scalars, depth first. One unknown id makes the whole expansion
// fail.
bool add_scalars(WDBsignalSpace* s, int id, std::set<int>& path) {
  WDBsignalRec* r = by_id(s, id);
  if (!r) return false;
  if (r->type == WDB_SCALAR) {
    g_scalars.push_back(id);
    return true;
  }
  if (!path.insert(id).second) return true;  // a cycle read from a file: do not loop
  // A mux leads to its scalars through its sources, the other types through their members.
  const WDBidList& l = r->type == WDB_MUX ? r->sources : r->members;
  bool ok = true;
  for (int i = 0; ok && i < l.len; ++i) ok = add_scalars(s, l.ids[i], path);
  // path holds only the ancestors of the current record, so a scalar reached by two branches is
  // listed twice: a group with signal 5 and a bus of 5 and 6 gives 5, 5, 6.
  path.erase(id);
  return ok;
}

// ---- wdb.s ----

bool at_end(FILE* f) {
  int c;
  while ((c = std::fgetc(f)) != EOF)
    if (!std::isspace(c)) {
      // The character is put back because it starts the next record.
      std::ungetc(c, f);
      return false;
    }
  return true;
}

bool read_word(FILE* f, std::string* word, size_t limit) {
  word->clear();
  int c;
  while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
  }
  while (c != EOF && !std::isspace(c)) {
    // The limit stops a damaged file from growing the word without end; the keyword in read_file
    // may have 16 characters.
    if (word->size() >= limit) return false;
    word->push_back(static_cast<char>(c));
    c = std::fgetc(f);
  }
  if (c != EOF) std::ungetc(c, f);
  return !word->empty();
}

bool in_range(long v, long lo, long hi) { return v >= lo && v <= hi; }

// Reads one record of the given version; 1 read, 0 end of file, -1 error.
int read_record(FILE* f, int version, WDBsignalRec* r) {
  wdb::FileIn in(f);
  if (at_end(f)) return 0;
  // Filled in file order. The later fields are only appended by newer versions, so the positions
  // are fixed: n[9] exists from version 2, n[10] to n[15] from version 9.
  long n[17];
  int items = 0;
  std::string word;
  auto num = [&](long lo, long hi) {
    long v;
    if (!in.number(&v) || !in_range(v, lo, hi)) return false;
    n[items++] = v;
    return true;
  };
  const long I = INT_MAX, S = SHRT_MAX;
  // id, [name,] radix, reserved, type, direction, in col, out col, first, last
  if (!num(INT_MIN, I)) return -1;
  // Version 0 has the name as a bare word directly after the id; later versions store it behind
  // the numbers, where nameRead fetches it.
  if (version == 0) {
    if (!read_word(f, &word, 1 << 20)) return -1;
  }
  // The columns and the bus bounds are limited to the range of short, so the casts below lose
  // nothing.
  if (!num(INT_MIN, I) || !num(INT_MIN, I) || !num(INT_MIN, I) || !num(INT_MIN, I) || !num(-S - 1, S) ||
      !num(-S - 1, S) || !num(-S - 1, S) || !num(-S - 1, S))
    return -1;
  if (version >= 2 && !num(INT_MIN, I)) return -1;
  if (version >= 3) {
    int c;
    // Skips blanks and tabs but not the line end: a line that stops here lacks its state character
    // and is an error.
    while ((c = std::fgetc(f)) == ' ' || c == '\t') {
    }
    if (c == EOF || c == '\n') return -1;
    r->initialState = static_cast<char>(c);
  }
  if (version >= 9)
    for (int k = 0; k < 6; ++k)
      if (!num(INT_MIN, I)) return -1;
  r->id = static_cast<int>(n[0]);
  r->radix = static_cast<int>(n[1]);
  r->reservedId = static_cast<int>(n[2]);
  r->type = static_cast<int>(n[3]);
  r->direction = static_cast<char>(n[4] & 0xff);
  r->inputColumn = static_cast<short>(n[5]);
  r->outputColumn = static_cast<short>(n[6]);
  r->first = static_cast<short>(n[7]);
  r->last = static_cast<short>(n[8]);
  if (version >= 2) r->variety = static_cast<int>(n[9]);
  if (version >= 9) {
    for (int side = 0; side < 2; ++side) {
      r->tables[side].radix = static_cast<int>(n[10 + 3 * side]);
      r->tables[side].props = static_cast<int>(n[11 + 3 * side]);
      // The length says how many table entries wdbTableReadText has to read further down, so a
      // negative one is refused before it is stored.
      if (n[12 + 3 * side] < 0) return -1;
      r->tables[side].length = static_cast<int>(n[12 + 3 * side]);
    }
  }
  // The oldest layout ends with four id lists; it has no extra texts, sources or symbol tables.
  if (version == 0) {
    r->name = PBcopyStr(word.c_str());
    if (read_id_list(&r->members, in, "SignalDataRead") || read_id_list(&r->testerPins, in, "SignalDataRead") ||
        read_id_list(&r->devicePins, in, "SignalDataRead") || read_id_list(&r->pinColumns, in, "SignalDataRead"))
      return -2;
    return 1;
  }
  if (nameRead(&r->name, f) || nameRead(&r->text1, f) || nameRead(&r->text2, f)) return -2;
  if (read_id_list(&r->members, in, "SignalDataRead")) return -2;
  if (version >= 10 && read_id_list(&r->sources, in, "SignalDataRead")) return -2;
  if (read_id_list(&r->testerPins, in, "SignalDataRead") || read_id_list(&r->devicePins, in, "SignalDataRead") ||
      read_id_list(&r->pinColumns, in, "SignalDataRead"))
    return -2;
  for (auto& t : r->tables)
    if (t.length > 0 && wdbTableReadText(&t, in) != 0) return -2;
  return 1;
}

// A scan element read from the file raises the counters past its index
// and (for a cell) past its column.
void raise_scan_counters(WDBsignalSpace* s, const WDBsignalRec* r) {
  int cls = scan_class(r->id), index = r->id & 0xFFFFFF;
  if ((cls == 5 || cls == 6 || cls == 7) && r->id != WDB_ALLSCAN)
    s->scanElementNext = std::max(s->scanElementNext, index + 1);
  if (cls == 9) s->scanChainNext = std::max(s->scanChainNext, index + 1);
  if (cls == 5) {
    // A cell's column can exceed a short, so outputColumn carries the bits from 15 up: input 4 and
    // output 2 give 65540, and the next free column becomes 65541.
    int column = (r->outputColumn <= 0 ? 0 : r->outputColumn << 15) | r->inputColumn;
    s->scanColumnNext = std::max(s->scanColumnNext, column + 1);
  }
}

int read_file(int slot, WDBsignalSpace* s, const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) {
    PBpushError("SignalDataRead", 81, path);
    return -2;
  }
  int result = 0;
  std::string keyword;
  long version = -1, columns = 0, nextId = 0;
  wdb::FileIn in(f);
  // Versions 4 to 8 are refused, as read_record has no layout for them. The checks run left to
  // right, so each number is read only after the earlier ones were valid.
  if (!read_word(f, &keyword, 16) || keyword != "SIGNALS" || !in.number(&version) || version < 0 ||
      version > kFileVersion || (version >= 4 && version <= 8) || !in.number(&columns) ||
      !in_range(columns, 0, SHRT_MAX) || !in.number(&nextId) || !in_range(nextId, 0, INT_MAX) ||
      read_id_list(&s->groups, in, "SignalDataRead") != 0) {
    PBpushError("SignalDataRead", 87, path);
    result = -2;
  }
  if (result == 0) {
    s->columnCounter = static_cast<int>(columns);
    s->nextId = static_cast<int>(nextId);
    for (;;) {
      WDBsignalRec* r = WDBsignalNew();
      int got = read_record(f, static_cast<int>(version), r);
      // A repeated id or name makes the file invalid, because each record has to be reachable by
      // its own keys.
      if (got == 1 && (by_id(s, r->id) || (r->name && by_name(s, r->name)))) got = -1;  // duplicates
      if (got == 1 && enter(s, r) == 0) {
        raise_scan_counters(s, r);
        continue;
      }
      // Reached at the end of the file as well as on errors: the record made for this round never
      // entered the tables and still belongs to this function.
      WDBsignalMemFree(r);
      if (got == 0) break;
      PBpushError("SignalDataRead", 87, path);
      result = -2;
      break;
    }
  }
  // The writer puts a record for every group of the list (the predefined
  // ones included) into the file: one missing is a file cut short at a
  // record boundary, which would otherwise read as a smaller namespace.
  for (int i = 0; result == 0 && version >= 9 && i < s->groups.len; ++i)
    if (!by_id(s, s->groups.ids[i])) {
      PBpushError("SignalDataRead", 87, path);
      result = -2;
    }
  if (WDBisFsyncSet()) ::fsync(::fileno(f));
  std::fclose(f);
  (void)slot;
  return result;
}

// Only a 0 in the map drops a record. Without a map, or for ids outside it, the record is written.
bool dropped(int id) { return wdbDeleteMap && id >= 0 && id < wdbDeleteMapSize && wdbDeleteMap[id] == 0; }

int write_file(WDBsignalSpace* s, const char* dir) {
  wdb::SafeFile file;
  if (!file.open(dir, "wdb.s")) {
    PBpushError("SignalDataWrite", 81, dir);
    return -2;
  }
  FILE* f = file.stream();
  wdb::FileOut out(f);
  bool ok = std::fprintf(f, "%s %d\n%d %d\n", "SIGNALS", kFileVersion, s->columnCounter, s->nextId) > 0 &&
            print_id_list(&s->groups, out, false) == 0;
  for (void* p = HashFirst(s->idTable); ok && p; p = HashNext(s->idTable)) {
    const WDBsignalRec* r = static_cast<const WDBsignalRec*>(p);
    if (dropped(r->id)) continue;
    // The order of these fields is the order in which read_record takes them from the file; the
    // two must change together.
    ok = std::fprintf(f, "%ld %d %ld %d %d %d %d %d %d %d %c %d %ld %d %d %ld %d\n", static_cast<long>(r->id),
                      r->radix, static_cast<long>(r->reservedId), r->type, static_cast<int>(r->direction),
                      r->inputColumn, r->outputColumn, r->first, r->last, r->variety, r->initialState,
                      r->tables[0].radix, static_cast<long>(r->tables[0].props), r->tables[0].length,
                      r->tables[1].radix, static_cast<long>(r->tables[1].props), r->tables[1].length) > 0;
    ok = ok && namePrint(r->name, f) == 0 && namePrint(r->text1, f) == 0 && namePrint(r->text2, f) == 0;
    ok = ok && print_id_list(&r->members, out, true) == 0 && print_id_list(&r->sources, out, true) == 0 &&
         print_id_list(&r->testerPins, out, false) == 0 && print_id_list(&r->devicePins, out, false) == 0 &&
         print_id_list(&r->pinColumns, out, false) == 0;
    for (int side = 0; ok && side < 2; ++side) ok = wdbTablePrintText(&r->tables[side], out) == 0;
  }
  if (!ok || std::ferror(f)) {
    PBpushError("SignalDataWrite", 85, dir);
    return -2;  // the old wdb.s stays
  }
  return file.commit();
}

void free_list(WDBidList& l) { WDBidListFree(&l); }

WDBsignalRec* predefined(WDBsignalSpace* s, int id) { return by_id(s, id); }

}  // namespace

// ---- part operations ----

int WDBsignalOpen(int slot, int columns) {
  if (slot < 0 || slot >= WDB_MAX_OPEN || !openDBs[slot].inUse) return -2;
  WDBdatabase& db = openDBs[slot];
  // Opening twice is harmless: the loaded namespace is kept and the file isn't read again.
  if (db.signals) return 0;
  int size = std::max(columns + 4, 8);
  auto* s = new WDBsignalSpace{QRBhashCreate(size, id_cmp, id_hash), QRBhashCreate(size, name_cmp, name_hash),
                               NULL_LIST, 0, 1};
  if (!s->idTable || !s->nameTable) {
    PBpushError("SignalDataCreate", 82, nullptr);
    if (s->idTable) HashDestroy(s->idTable);
    if (s->nameTable) HashDestroy(s->nameTable);
    delete s;
    return -2;
  }
  std::string path = std::string(db.path) + "/wdb.s";
  // An unreadable file fails the open before the space is attached to the database, so no partly
  // loaded namespace becomes visible.
  if (PBfileExists(path.c_str()) && read_file(slot, s, path.c_str()) != 0) {
    free_space(s);
    return -2;
  }
  static const struct { const char* name; int id; int type; } kPre[] = {
      {"ALL", WDB_ALL, WDB_GROUP},           {"ALLINPUT", WDB_ALLINPUT, WDB_GROUP},
      {"ALLOUTPUT", WDB_ALLOUTPUT, WDB_GROUP}, {"ALLBIDIR", WDB_ALLBIDIR, WDB_GROUP},
      {"ALLMUX", WDB_ALLMUX, WDB_GROUP},       {"ALLSCAN", WDB_ALLSCAN, WDB_SCANGROUP}};
  // Runs after the file was read, so only predefined records the file didn't bring are added.
  for (const auto& p : kPre) {
    if (by_id(s, p.id)) continue;
    WDBsignalRec* r = WDBsignalNew();
    r->name = PBcopyStr(p.name);
    r->id = p.id;
    r->type = p.type;
    // A file may already use the name for another record: keep that one.
    if (by_name(s, p.name) || enter(s, r) != 0) {
      WDBsignalMemFree(r);
      if (by_name(s, p.name)) continue;
      free_space(s);
      return -2;
    }
    // ALLSCAN has another type and so isn't entered in the list of groups here.
    if (p.type == WDB_GROUP && WDBidInsert(&s->groups, p.id) != 0) {
      free_space(s);
      return -2;
    }
  }
  db.signals = s;
  db.openParts |= WDB_SIGNALS;
  return 0;
}

int WDBsignalSave(int slot, const char* dir) {
  WDBsignalSpace* s = space(slot);
  if (!s) return -2;
  return write_file(s, dir ? dir : openDBs[slot].path);
}

int WDBsignalClose(int slot) {
  WDBsignalSpace* s = space(slot);
  if (!s) return -2;
  // When the save fails the space stays open with its contents, so nothing is lost and the close
  // can be repeated.
  if (openDBs[slot].writable && WDBsignalSave(slot, nullptr) != 0) return -2;
  free_space(s);
  openDBs[slot].signals = nullptr;
  openDBs[slot].openParts &= ~WDB_SIGNALS;
  return 0;
}

int WDBsignalReload(int slot) {
  // For a writable database the close saves first, so the reload brings back the current state;
  // otherwise unsaved changes are dropped.
  if (WDBsignalClose(slot) != 0) return -2;
  return WDBsignalOpen(slot, openDBs[slot].columns);
}

int WDBsignalCopy(const char* dst, const char* src) { return copyFile(dst, src, "wdb.s"); }

int WDBsignalDeleteFile(const char* dir) {
  std::string path = std::string(dir) + "/wdb.s";
  return PBfileExists(path.c_str()) ? PBunlink(path.c_str()) : 0;
}

// Frees the space without saving, so the file deleted at the end isn't written first.
int WDBsignalDestroy(int slot) {
  WDBsignalSpace* s = space(slot);
  if (!s) return -2;
  free_space(s);
  openDBs[slot].signals = nullptr;
  openDBs[slot].openParts &= ~WDB_SIGNALS;
  return WDBsignalDeleteFile(openDBs[slot].path);
}

// ---- records ----

WDBsignalRec* WDBsignalNew() {
  // Zeroed memory gives null names and radix 0; the fields where 0 is a valid value are set to -1
  // below to mean "none". The record has to be released with WDBsignalMemFree, not delete.
  auto* r = static_cast<WDBsignalRec*>(XCalloc(1, sizeof(WDBsignalRec)));
  if (!r) return nullptr;
  r->id = -1;
  r->reservedId = -1;
  r->inputColumn = r->outputColumn = -1;
  r->first = r->last = -1;
  r->members = r->sources = r->testerPins = r->devicePins = r->pinColumns = NULL_LIST;
  r->tables[0] = r->tables[1] = wdbTableEmpty();
  r->direction = -1;
  r->initialState = 'D';
  return r;
}

// The copy has its own strings and lists but keeps id and reservedId at -1 and empty symbol
// tables, and it belongs to no table until WDBsignalInsert.
WDBsignalRec* WDBsignalMemCopy(const WDBsignalRec* src) {
  if (!src) return nullptr;
  WDBsignalRec* r = WDBsignalNew();
  if (!r) return nullptr;
  if (src->name && !(r->name = PBcopyStr(src->name))) {
    WDBsignalMemFree(r);
    return nullptr;
  }
  r->radix = src->radix;
  r->type = src->type;
  r->inputColumn = src->inputColumn;
  r->outputColumn = src->outputColumn;
  r->first = src->first;
  r->last = src->last;
  WDBidListCopy(&r->members, &src->members);
  WDBidListCopy(&r->sources, &src->sources);
  WDBidListCopy(&r->testerPins, &src->testerPins);
  WDBidListCopy(&r->devicePins, &src->devicePins);
  WDBidListCopy(&r->pinColumns, &src->pinColumns);
  r->text1 = PBcopyStr(src->text1);
  r->text2 = PBcopyStr(src->text2);
  r->variety = src->variety;
  r->direction = src->direction;
  r->initialState = src->initialState;
  return r;
}

void WDBsignalMemFree(WDBsignalRec* r) {
  if (!r) return;
  std::free(r->name);
  std::free(r->text1);
  std::free(r->text2);
  free_list(r->members);
  free_list(r->sources);
  free_list(r->testerPins);
  free_list(r->devicePins);
  free_list(r->pinColumns);
  wdbTableFree(&r->tables[0]);
  wdbTableFree(&r->tables[1]);
  std::free(r);
}

int WDBsignalInsert(int slot, WDBsignalRec* r) {
  WDBsignalSpace* s = space(slot);
  if (!s) {
    wdbSetStatus(slot, 1);
    return -1;
  }
  if (!r) {
    wdbSetStatus(slot, 10);
    return -1;
  }
  // Names are unique across all record types, so a group can't take the name of a signal. A record
  // without a name skips the test.
  if (r->name && by_name(s, r->name)) {
    wdbSetStatus(slot, 7);
    PBpushError("WDBsignalInsert", 126, r->name);
    return -1;
  }
  int id = next_id(s);
  if (id < 0) {
    wdbSetStatus(slot, 21);
    return -1;
  }
  // Set before enter, because the id table hashes this field; it is reset when entering fails.
  r->id = id;
  if (enter(s, r) != 0) {
    r->id = -1;
    wdbSetStatus(slot, 2);
    return -1;
  }
  // Only scalars get columns of their own; a bus reaches its columns through its members.
  if (r->type == WDB_SCALAR) WDBsignalColumnAlloc(slot, r);
  if (r->type == WDB_GROUP && r->name && WDBidInsert(&s->groups, id) != 0) return -1;
  wdbClearStatus(slot);
  return id;
}

static int create_bus_members(int slot, WDBsignalRec* bus) {
  if (bus->type != WDB_BUS && bus->type != WDB_MUXBUS) return 0;
  // Members are made from last to first. A bus with first 3 and last 0 counts up and gets [0],
  // [1], [2], [3]; first 0 and last 3 counts down from [3].
  int step = bus->first < bus->last ? -1 : 1;
  for (int i = bus->last;; i += step) {
    WDBsignalRec* m = WDBsignalNew();
    if (!m) return -1;
    std::string name = std::string(bus->name ? bus->name : "") + "[" + std::to_string(i) + "]";
    m->name = PBcopyStr(name.c_str());
    m->type = bus->type == WDB_BUS ? WDB_SCALAR : WDB_MUX;
    m->direction = bus->direction;
    m->first = m->last = static_cast<short>(i);
    int id = WDBsignalInsert(slot, m);
    if (id < 0) {
      WDBsignalMemFree(m);
      return -1;
    }
    if (WDBidInsert(&bus->members, id) != 0) return -1;
    // Tested after the work, so a bus with first equal to last still gets its one member.
    if (i == bus->first) break;
  }
  return 0;
}

int WDBsignalCreate(int slot, WDBsignalRec* r) {
  // The bus goes in first, so a name already taken is refused before any member is created.
  int id = WDBsignalInsert(slot, r);
  if (id < 0) return -1;
  return create_bus_members(slot, r) == 0 ? id : -1;
}

int WDBsignalAdd(int slot, WDBsignalRec* r) {
  int id = WDBsignalCreate(slot, r);
  if (id < 0) return -1;
  // Only the record itself joins the predefined groups; the members made for a bus are found
  // through the bus.
  return WDBsignalAddToGroup(slot, r) == 0 ? id : -1;
}

static WDBsignalRec* direction_group(WDBsignalSpace* s, int direction) {
  switch (direction) {
    case 0: return predefined(s, WDB_ALLINPUT);
    case 1: return predefined(s, WDB_ALLOUTPUT);
    case 2: return predefined(s, WDB_ALLBIDIR);
    default: return nullptr;
  }
}

int WDBsignalAddToGroup(int slot, WDBsignalRec* r) {
  WDBsignalSpace* s = space(slot);
  if (!s || !r) return -2;
  // Groups are not collected in ALL, so they pass through here unchanged with result 0.
  if (r->type != WDB_SCALAR && r->type != WDB_BUS && r->type != WDB_MUX && r->type != WDB_MUXBUS) return 0;
  WDBsignalRec* all = predefined(s, WDB_ALL);
  // A predefined group can be absent when the file uses its name for another record, so each one
  // is tested before use.
  if (all && WDBidInsert(&all->members, r->id) != 0) return -2;
  WDBsignalRec* g = direction_group(s, r->direction);
  if (g && WDBidInsert(&g->members, r->id) != 0) return -2;
  if (r->type == WDB_MUX || r->type == WDB_MUXBUS) {
    WDBsignalRec* mux = predefined(s, WDB_ALLMUX);
    if (mux && WDBidInsert(&mux->members, r->id) != 0) return -2;
  }
  return 0;
}

// Makes a bus from existing signals. signals must hold one entry for each bit, or a null entry
// where it ends early, which gives -1.
int WDBbusAdd(int slot, WDBsignalRec* bus, WDBsignalRec** signals) {
  WDBsignalSpace* s = space(slot);
  if (!s || !bus || !signals || !signals[0]) return -1;
  int id = WDBsignalInsert(slot, bus);
  if (id < 0) return -1;
  WDBsignalRec* groups[2] = {predefined(s, WDB_ALL), direction_group(s, bus->direction)};
  for (WDBsignalRec* g : groups) {
    if (!g) continue;
    int at = idIndex(&g->members, signals[0]->id);
    if (at < 0) return -1;
    // The bus takes the place of its first signal, and the other signals are removed below, so the
    // order of the groups is kept: 1, 2, 3, 4 with 2 and 3 joined into bus 9 becomes 1, 9, 4.
    g->members.ids[at] = id;
  }
  if (WDBidInsert(&bus->members, signals[0]->id) != 0) return -1;
  if (bus->first != bus->last) {
    // The number of signals after the first: first 7 and last 0 give 7 more, 8 in all.
    int count = std::abs(bus->first - bus->last);
    for (int k = 1; k <= count; ++k) {
      WDBsignalRec* m = signals[k];
      if (!m || WDBidInsert(&bus->members, m->id) != 0) return -1;
      for (WDBsignalRec* g : groups)
        if (g) WDBidDeleteByID(&g->members, m->id);
    }
  }
  return id;
}

int WDBsignalDelete(int slot, int id) {
  WDBsignalSpace* s = space(slot);
  if (!s) {
    wdbSetStatus(slot, 1);
    return -2;
  }
  WDBsignalRec* r = by_id(s, id);
  if (!r) {
    wdbSetStatus(slot, 5);
    return -2;
  }
  for (auto& t : r->tables) wdbTableDeleteEntries(&t, 0, t.length);
  // Taken out of both tables while id and name are still valid, since the tables find an entry by
  // hashing them.
  QRBhashDelete(s->idTable, r);
  if (r->name) QRBhashDelete(s->nameTable, r);
  for (void* p = HashFirst(s->idTable); p; p = HashNext(s->idTable)) {
    auto* g = static_cast<WDBsignalRec*>(p);
    // Changing the member lists during the walk doesn't disturb the table, which depends on ids
    // only.
    if (g->type == WDB_GROUP) WDBidDeleteByID(&g->members, id);
  }
  if (r->type == WDB_GROUP) {
    WDBidDeleteByID(&s->groups, id);
    // Time plates that name the group keep driving its signals: the group's
    // id in their signal lists becomes its members.
    timePlateDeleteGroup(slot, r);
  }
  // Comes last because timePlateDeleteGroup still needs the group's members. Pointers to this
  // record held elsewhere are invalid from here on.
  WDBsignalMemFree(r);
  wdbClearStatus(slot);
  return 0;
}

int WDBsignalColumnAlloc(int slot, WDBsignalRec* r) {
  WDBsignalSpace* s = space(slot);
  if (!s || !r) return -2;
  // Only a column still at -1 is given, so calling again changes nothing. A bidirectional signal
  // takes two, input first: with the counter at 10 they are 10 and 11.
  if (r->inputColumn == -1 && (r->direction == 0 || r->direction == 2))
    r->inputColumn = static_cast<short>(take_column(slot, s));
  if (r->outputColumn == -1 && (r->direction == 1 || r->direction == 2))
    r->outputColumn = static_cast<short>(take_column(slot, s));
  return 0;
}

int WDBsignalSetDirection(WDBsignalRec* r, int direction) {
  // A scalar that changes sides takes its column along instead of getting a new one: input 4 and
  // output -1 become input -1 and output 4. A formerly bidirectional scalar has both columns, so
  // nothing is swapped.
  if (r->type == WDB_SCALAR &&
      ((direction == 0 && r->inputColumn == -1) || (direction == 1 && r->outputColumn == -1)))
    std::swap(r->inputColumn, r->outputColumn);
  // The predefined groups are not touched here; WDBswapPredefinedMem moves the id, given the old
  // direction.
  r->direction = static_cast<char>(direction);
  return 0;
}

int WDBsignalChangeName(int slot, WDBsignalRec* r, const char* name) {
  WDBsignalSpace* s = space(slot);
  if (!s || !r) return -2;
  if (r->name) {
    // Must come before the name is freed, because the name table hashes the string.
    QRBhashDelete(s->nameTable, r);
    std::free(r->name);
    r->name = nullptr;
  }
  if (!name) return 0;
  // The old name is already gone at this point, so a refused name leaves the record nameless;
  // WDBsignalCheckName can test a name beforehand.
  if (by_name(s, name)) return -2;
  r->name = PBcopyStr(name);
  if (!r->name || HashInsert(s->nameTable, r) != 0) {
    std::free(r->name);
    r->name = nullptr;
    return -2;
  }
  return 0;
}

int WDBsignalCheckName(int slot, const WDBsignalRec* r, const char* name) {
  WDBsignalSpace* s = space(slot);
  if (!s) return -2;
  // A record may keep its own name, so that isn't reported as taken; neither is a null name.
  if (!name || (r && r->name && std::strcmp(r->name, name) == 0)) return 0;
  return by_name(s, name) ? -2 : 0;
}

int WDBsetVariety(int slot, int id, int variety) {
  WDBsignalSpace* s = space(slot);
  WDBsignalRec* r = s ? by_id(s, id) : nullptr;
  if (!r) {
    PBpushError("WDBsetVariety", 0, "Failed to find a signal.\n");
    return -2;
  }
  // The variety is stored in the members and not in the bus or group itself, so a record without
  // members gives -2.
  if (r->members.len == 0) return -2;
  for (int i = 0; i < r->members.len; ++i) {
    WDBsignalRec* m = by_id(s, r->members.ids[i]);
    if (m)
      m->variety = variety;
    else
      PBpushError("WDBsetVariety", 0, "Failed to find a member of a bus/group.\n");
  }
  return 0;
}

int WDBswapPredefinedMem(int slot, WDBsignalRec* r, int oldDirection) {
  WDBsignalSpace* s = space(slot);
  if (!s || !r) {
    wdbSetStatus(slot, 5);
    return -2;
  }
  WDBsignalRec* from = direction_group(s, oldDirection);
  WDBsignalRec* to = direction_group(s, r->direction);
  if (!from || !to) return -2;
  // Moves the id only when it is the last entry of the old direction's group; anywhere else the
  // lists stay as they are and the result is 0. r must already carry its new direction.
  if (from->members.len > 0 && from->members.ids[from->members.len - 1] == r->id) {
    WDBidDelete(&from->members, from->members.len - 1);
    if (WDBidInsert(&to->members, r->id) != 0) return -2;
  }
  return 0;
}

// ---- queries ----

WDBsignalRec* wdbSignalLookupId(int slot, int id) {
  WDBsignalSpace* s = space(slot);
  return s ? by_id(s, id) : nullptr;
}

WDBsignalRec* wdbSignalLookupName(int slot, const char* name) {
  WDBsignalSpace* s = space(slot);
  return s ? by_name(s, name) : nullptr;
}

WDBsignalRec* WDBsignalInqByID(int slot, int id) {
  if (id == -1 || has_scan_class(id)) return nullptr;
  return wdbSignalLookupId(slot, id);
}

WDBsignalRec* WDBsignalInqByName(int slot, const char* name) {
  WDBsignalRec* r = wdbSignalLookupName(slot, name);
  return r && !has_scan_class(r->id) ? r : nullptr;
}

int* WDBgroupsInqAll(int slot, int* count) {
  WDBsignalSpace* s = space(slot);
  if (!s) {
    *count = -1;
    return nullptr;
  }
  *count = s->groups.len;
  // This is the namespace's own array, not a copy: the caller must not free it or keep it across a
  // change of the groups.
  return s->groups.ids;
}

static int* ids_of_types(int slot, int* count, int t1, int t2) {
  // Shared by the three queries below, so each call overwrites the list of the one before. The ids
  // come in the order of the hash table, not sorted.
  static std::vector<int> result;
  result.clear();
  WDBsignalSpace* s = space(slot);
  if (!s) {
    *count = -1;
    return nullptr;
  }
  for (void* p = HashFirst(s->idTable); p; p = HashNext(s->idTable)) {
    auto* r = static_cast<WDBsignalRec*>(p);
    if (r->type == t1 || r->type == t2) result.push_back(r->id);
  }
  *count = static_cast<int>(result.size());
  return result.data();
}

int* WDBbussesInqAll(int slot, int* count) { return ids_of_types(slot, count, WDB_BUS, WDB_BUS); }
int* WDBbusMuxBusInqAll(int slot, int* count) { return ids_of_types(slot, count, WDB_BUS, WDB_MUXBUS); }
int* WDBmuxesInqAll(int slot, int* count) { return ids_of_types(slot, count, WDB_MUX, WDB_MUXBUS); }

WDBsignalRec** WDBsignalInqAll(int slot, int* count) {
  static std::vector<WDBsignalRec*> result;
  result.clear();
  *count = 0;
  WDBsignalSpace* s = space(slot);
  if (!s) return nullptr;
  for (void* p = HashFirst(s->idTable); p; p = HashNext(s->idTable)) {
    auto* r = static_cast<WDBsignalRec*>(p);
    // The array is reused by the next call and points at live records, so an entry is invalid once
    // its signal is deleted.
    if (!has_scan_class(r->id)) result.push_back(r);
  }
  *count = static_cast<int>(result.size());
  return result.empty() ? nullptr : result.data();
}

int WDBgroupIsImplicit(const WDBsignalRec* r) {
  if (!r) return 0;
  // Besides the predefined ids, two fixed group names count as implicit.
  if (is_predefined_id(r->id)) return 1;
  return r->name && (!std::strcmp(r->name, "TLK_PinFileOrder") || !std::strcmp(r->name, "TLK_PinFileOrderFlat"));
}

int WDBsignalIsImplicit(const WDBsignalRec* r) {
  if (!r) return 0;
  if (r->variety == 2 || r->variety == 3) return 1;
  return r->name && (!std::strcmp(r->name, "TLK_PinFileOrder") || !std::strcmp(r->name, "TLK_PinFileOrderFlat"));
}

int* WDBsignalInqScalars(int slot, int id, int* count) {
  // WDBsignalListToScalars fills the same buffer, so a result has to be used or copied before
  // either function is called again. The id of a scalar gives just that id.
  g_scalars.clear();
  WDBsignalSpace* s = space(slot);
  std::set<int> path;
  if (!s || !add_scalars(s, id, path)) {
    wdbSetStatus(slot, s ? 5 : 1);
    *count = -1;
    return nullptr;
  }
  *count = static_cast<int>(g_scalars.size());
  return g_scalars.data();
}

int* WDBsignalListToScalars(int slot, const WDBidList* list, int* count) {
  g_scalars.clear();
  WDBsignalSpace* s = space(slot);
  std::set<int> path;
  // An empty or null list is no error and gives count 0; one unknown id fails the whole list with
  // count -1.
  for (int i = 0; s && list && i < list->len; ++i)
    if (!add_scalars(s, list->ids[i], path)) {
      wdbSetStatus(slot, 5);
      *count = -1;
      return nullptr;
    }
  if (!s) {
    *count = -1;
    return nullptr;
  }
  *count = static_cast<int>(g_scalars.size());
  return g_scalars.data();
}

void mapDeletedSignals(int slot) {
  // The old map is dropped first, so the early returns below leave no map and the next save keeps
  // all records.
  std::free(wdbDeleteMap);
  wdbDeleteMap = nullptr;
  wdbDeleteMapSize = 0;
  WDBsignalSpace* s = space(slot);
  if (!s) return;
  WDBsignalRec* all = predefined(s, WDB_ALL);
  // Without "ALL" nothing is known to be referenced: drop nothing.
  if (!all || s->nextId <= 1) return;
  // The map is indexed by id up to the highest one given out; mark ignores ids beyond it, and
  // dropped keeps those.
  int size = s->nextId;
  auto* map = static_cast<unsigned char*>(XCalloc(static_cast<size_t>(size), 1));
  if (!map) return;
  auto mark = [&](int id) {
    if (id >= 0 && id < size) map[id] = 1;
  };
  // Marks what ALL leads to. With nextId 5 and ALL holding bus 1 with members 2 and 3, the map
  // keeps 1 to 3, and record 4 is left out of the file unless it is a group.
  for (int i = 0; i < all->members.len; ++i) {
    int id = all->members.ids[i];
    mark(id);
    int n = 0;
    int* sc = WDBsignalInqScalars(slot, id, &n);
    for (int k = 0; sc && k < n; ++k) mark(sc[k]);
    WDBsignalRec* r = by_id(s, id);
    // The expansion yields scalars only, so the muxes between a mux bus and its scalars have to be
    // marked separately.
    if (r && r->type == WDB_MUXBUS) {
      for (int k = 0; k < r->members.len; ++k) mark(r->members.ids[k]);
      for (int k = 0; k < r->sources.len; ++k) mark(r->sources.ids[k]);
    }
  }
  // The groups themselves are kept, but being a member of one doesn't keep a signal.
  for (int i = 0; i < s->groups.len; ++i) mark(s->groups.ids[i]);
  bool all_marked = true;
  // Starts at 1 because next_id never gives out 0. With all ids in use no map is needed.
  for (int i = 1; i < size && all_marked; ++i) all_marked = map[i] != 0;
  if (all_marked) {
    std::free(map);
    return;
  }
  wdbDeleteMap = map;
  wdbDeleteMapSize = size;
}

int WDBsignalIdListDeleteFromImplicitGroups(int slot, const WDBidList* list) {
  WDBsignalSpace* s = space(slot);
  if (!s || !list) return -2;
  // The group records are looked up once, before the loop over the ids. The signals stay in the
  // namespace, but once out of ALL, mapDeletedSignals may find them unreferenced and let the next
  // save leave them out.
  std::vector<WDBsignalRec*> groups;
  for (int i = 0; i < s->groups.len; ++i)
    if (is_predefined_id(s->groups.ids[i]))
      if (WDBsignalRec* g = by_id(s, s->groups.ids[i])) groups.push_back(g);
  for (int i = 0; i < list->len; ++i)
    for (WDBsignalRec* g : groups) WDBidDeleteByID(&g->members, list->ids[i]);
  return 0;
}
