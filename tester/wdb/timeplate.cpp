// Time plates: records, the table of plates with its free-index list, the
// file wdb.tp, slots/tracks/edges, named cycles, the check point, the pool
// of recycled records and the pattern-mode codes.
#include "tester/wdb/timeplate.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_memory.h"
#include "tester/util/pb_string.h"
#include "tester/util/sef.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/textio.h"
#include "tester/wdb/equation.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// Keeps each open database's time plates and named cycles in memory and moves them to and from
// wdb.tp. Opening reads the text into a table indexed by plate id and sets up the free-index list;
// saving builds the whole text in memory before writing it, and closing a writable database saves
// first. Plates hold slots, slots hold tracks, and a track holds parallel arrays of edges, edge
// variables and states that share one capacity. Plates and cycles share one name space and one id
// counter, tpNextId. The check point, the pool, the base plate and the id buffer are process-wide
// rather than per database. The writer emits the version below, while the reader takes 0 up to it.
constexpr int kVersion = 8;
// Largest plate id a file may carry: the table is indexed by id.
constexpr long kMaxPlateId = 1L << 22;
// Once the pool holds this many records, WDBtimePlateCachedFree releases further ones instead of
// keeping them.
constexpr int kPoolMax = 2048;

// Per-slot free-index lists: the back is the head.
std::vector<int> g_free[WDB_MAX_OPEN];
// Check point.
WDBtimePlate* g_check = nullptr;
// Both are -1 while no check point has been taken successfully.
int g_checkDb = -1, g_checkId = -1;
// Pool of recycled records and the base plate.
std::vector<WDBtimePlate*> g_pool;
// Template that WDBtimePlateCachedNew copies into a newly allocated record; only the pointer is
// kept, so the plate must stay alive while it is set.
WDBtimePlate* g_base = nullptr;
// Backs the array returned by WDBtimePlateInqAll, so each call overwrites the previous result.
std::vector<int> g_all;

// The range test must come first, because openDBs is indexed by db right after it.
bool valid_db(int db) { return db >= 0 && db < WDB_MAX_OPEN && openDBs[db].inUse; }
bool tp_open(int db) { return valid_db(db) && (openDBs[db].openParts & WDB_TIMEPLATES); }

// Only the first slot is reset, but over its whole track capacity. The arrays stay allocated,
// which lets a recycled record be refilled without new allocations.
void clear_track_counts(WDBtimePlate* p) {
  if (p->levelCount < 1 || !p->levels) return;
  WDBlevel& l = p->levels[0];
  for (int t = 0; t < l.trackCapacity; ++t) l.tracks[t].edgeCount = l.tracks[t].stateCount = 0;
}

// The pointers are cleared as they are freed, so this also works on a plate whose maps were only
// partly allocated, as happens when WDBtimePlateComputeMap or WDBtimePlateMemCopy runs out of
// memory.
void free_maps(WDBtimePlate* p) {
  for (auto& m : p->maps) {
    std::free(m);
    m = nullptr;
  }
  p->mapSize = 0;
}

// Frees everything a record owns and leaves it empty (id kept).
void free_contents(WDBtimePlate* p) {
  std::free(p->name);
  p->name = nullptr;
  WDBtimePeriodVarDelete(p);
  for (int s = 0; s < p->levelCount; ++s) WDBlevelFree(&p->levels[s]);
  std::free(p->levels);
  p->levels = nullptr;
  p->levelCount = 0;
  WDBlistFree(&p->signalLists);
  free_maps(p);
}

// Leaves tpNextId and the free-index list alone; the callers clear that list themselves, since its
// indices refer to the table dropped here.
void free_all_plates(WDBdatabase& d) {
  for (int i = 0; i < d.tpCapacity; ++i)
    if (d.tpTable[i]) WDBtimePlateFree(d.tpTable[i]);
  std::free(d.tpTable);
  d.tpTable = nullptr;
  d.tpCapacity = 0;
  d.tpCount = 0;
}

// Freeing a null name is harmless, so unused entries need no test.
void free_cycles(WDBdatabase& d) {
  for (int i = 0; i < d.cycleCapacity; ++i) std::free(d.cycles[i].name);
  std::free(d.cycles);
  d.cycles = nullptr;
  d.cycleCapacity = d.cycleCount = 0;
  d.cycleCursor = -1;
}

// Grows the table to hold index id (to id + 16 entries).
bool table_fit(WDBdatabase& d, int id) {
  if (id < d.tpCapacity) return true;
  int n = id + 16;
  void* t = XRealloc(d.tpTable, static_cast<size_t>(n) * sizeof(WDBtimePlate*));
  if (!t) return false;
  d.tpTable = static_cast<WDBtimePlate**>(t);
  for (int i = d.tpCapacity; i < n; ++i) d.tpTable[i] = nullptr;
  d.tpCapacity = n;
  return true;
}

// Linear search over named entries; -1 means a null name or no match. The table is sparse, so
// entries without a name are skipped.
int cycle_index(int db, const char* name) {
  WDBdatabase& d = openDBs[db];
  if (!name) return -1;
  for (int i = 0; i < d.cycleCapacity; ++i)
    if (d.cycles[i].name && std::strcmp(d.cycles[i].name, name) == 0) return i;
  return -1;
}

// `self` is left out of the comparison so that a plate already in the table does not clash with
// its own name; pass null to compare against every plate.
bool name_taken(int db, const char* name, const WDBtimePlate* self) {
  WDBdatabase& d = openDBs[db];
  for (int i = 0; i < d.tpCapacity; ++i) {
    const WDBtimePlate* p = d.tpTable[i];
    if (p && p != self && p->name && std::strcmp(p->name, name) == 0) return true;
  }
  return false;
}

// ---- wdb.tp ----

// Appends the time; false (nothing written) for a time the reader would
// refuse, so that a save never leaves a file that cannot be opened again.
bool put_time(wdb::StrOut& o, TIME t) {
  if (!WDBtimeStorable(t)) return false;
  o.text() += TIMEtoa(t);
  o.text() += '\n';
  return true;
}

// The length goes first so the reader knows how many bytes to take and names may contain spaces.
// "fast clk" becomes "8", then the name on its own line; a null or empty name is just "0" with no
// second line.
void put_name(wdb::StrOut& o, const char* name) {
  size_t n = name ? std::strlen(name) : 0;
  o.line(static_cast<long>(n));
  if (n) {
    o.text() += name;
    o.text() += '\n';
  }
}

// The order of the fields must match read_plate, read_track and read_file exactly, as the text
// carries no field names. Nothing reaches *out unless the whole text was built, so a refused time
// leaves the caller's string untouched.
bool write_text(int db, std::string* out) {
  WDBdatabase& d = openDBs[db];
  wdb::StrOut o;
  std::string& s = o.text();
  s += "TIMEPLATES " + std::to_string(kVersion) + " " + std::to_string(d.tpCount) + "\nD " +
       std::to_string(d.pmode) + "\n";
  for (int id = 0; id < d.tpCapacity; ++id) {
    WDBtimePlate* p = d.tpTable[id];
    // Holes are not stored; each plate carries its own id, so ids survive a save and reopen.
    if (!p) continue;
    o.line(id);
    put_name(o, p->name);
    if (!put_time(o, p->period)) return false;
    o.line(p->levelCount);
    // The reader takes this field as a white-space delimited word, so a missing variable needs a
    // visible placeholder; an empty line would make it swallow the next field.
    s += p->periodVariable && *p->periodVariable ? p->periodVariable : "*";
    s += '\n';
    o.line(p->multiplier);
    print_list_list(&p->signalLists, o);
    o.line(p->propertyList);
    o.line(p->spareId);
    for (int l = 0; l < p->levelCount; ++l) {
      const WDBlevel& lv = p->levels[l];
      if (!put_time(o, lv.length)) return false;
      o.line(lv.trackCount);
      // Only tracks below trackCount are written; spare capacity is not.
      for (int t = 0; t < lv.trackCount; ++t) {
        const WDBtrack& tr = lv.tracks[t];
        char buf[160];
        std::snprintf(buf, sizeof buf, "%d %d %ld %ld %ld %ld %d\n", tr.edgeCount, tr.stateCount,
                      static_cast<long>(tr.propertyList), static_cast<long>(tr.spareIds[0]),
                      static_cast<long>(tr.spareIds[1]), static_cast<long>(tr.spareIds[2]), tr.strobe);
        s += buf;
        for (int e = 0; e < tr.edgeCount; ++e) {
          if (!put_time(o, tr.edges[e])) return false;
          const char* v = tr.edgeVariables[e];
          s += v && *v ? v : "*";
          s += '\n';
        }
        // The states follow as raw bytes, one per state, and the line is left out when there are
        // none; the reader makes the same test on the count.
        if (tr.stateCount > 0) {
          s.append(reinterpret_cast<const char*>(tr.states), static_cast<size_t>(tr.stateCount));
          s += '\n';
        }
        print_id_list(&tr.members, o, false);
      }
    }
  }
  s += "\n" + std::to_string(d.cycleCapacity) + " " + std::to_string(d.cycleCount) + "\n";
  int written = 0;
  for (int i = 0; i < d.cycleCapacity; ++i) {
    if (!d.cycles[i].name) continue;
    o.line(i);
    put_name(o, d.cycles[i].name);
    if (!put_time(o, d.cycles[i].time)) return false;
    ++written;
  }
  // The count was already written ahead of the entries, so a mismatch would give a file the reader
  // misparses; the save is refused instead.
  if (written != d.cycleCount) return false;
  *out = std::move(s);
  return true;
}

// Adds range and size checks to StrIn for the parsing functions below. Both members refer to the
// caller's string, which must outlive the Reader and stay unchanged.
struct Reader {
  wdb::StrIn in;
  const std::string& text;
  explicit Reader(const std::string& t) : in(t), text(t) {}
  // Bytes not yet consumed, used to reject counts the rest of the file could not possibly hold.
  size_t left() const { return text.size() - in.pos(); }
  // *v may already be overwritten when this returns false, so callers use it only on success.
  bool num(long* v, long lo, long hi) { return in.number(v) && *v >= lo && *v <= hi; }
  // A count of items that each take at least `each` bytes of what is left.
  bool count(long* v, long each) { return in.number(v) && *v >= 0 && *v <= static_cast<long>(left() / each + 1); }
  bool time(TIME* t) {
    std::string w;
    if (!in.word(&w, 64)) return false;
    *t = atoTIME(w.c_str());
    // maxTIME stands for a time that cannot be accepted, which is why WDBtimeStorable refuses to
    // let it be stored.
    return !(*t == maxTIME);
  }
  // The counted name form.
  bool name(char** out) {
    *out = nullptr;
    long n = 0;
    // A length beyond the remaining text is refused before any byte is collected.
    if (!in.number(&n) || n < 0 || static_cast<size_t>(n) > left()) return false;
    // Only blanks may follow the length, up to its line end. The name starts right after that
    // newline, so leading spaces in a name are preserved.
    for (;;) {
      int c = in.get();
      if (c == '\n') break;
      if (c != ' ' && c != '\t' && c != '\r') return false;
    }
    // Zero length succeeds with *out null: a plate may be unnamed, while read_file refuses a cycle
    // without a name.
    if (n == 0) return true;
    std::string s;
    for (long i = 0; i < n; ++i) {
      int c = in.get();
      // End of text, a line end or a zero byte inside the counted length means the length is
      // wrong; a zero would also cut the C string short.
      if (c < 0 || c == '\n' || c == 0) return false;
      s.push_back(static_cast<char>(c));
    }
    if (in.get() != '\n') return false;
    *out = PBcopyStr(s.c_str());
    return *out != nullptr;
  }
};

// Fields were added with rising version numbers, so each test on the version must stay in file
// order. A false return may leave the track partly filled; its arrays then belong to the plate and
// go with WDBtimePlateFree.
bool read_track(Reader& r, int version, WDBtrack* t) {
  long ne = 0, ns = 0, v = 0;
  if (!r.count(&ne, 2) || !r.count(&ns, 1) || !r.num(&v, INT_MIN, INT_MAX)) return false;
  t->propertyList = static_cast<int>(v);
  // Files without these fields get 0 here, which differs from the -1 and the strobe of 1 that
  // WDBtimePlateInitTrack sets.
  t->spareIds[0] = t->spareIds[1] = t->spareIds[2] = 0;
  t->strobe = 0;
  if (version >= 3) {
    if (!r.num(&v, INT_MIN, INT_MAX)) return false;
    t->spareIds[0] = static_cast<int>(v);
  }
  if (version >= 4) {
    for (int k = 1; k < 3; ++k) {
      if (!r.num(&v, INT_MIN, INT_MAX)) return false;
      t->spareIds[k] = static_cast<int>(v);
    }
  }
  if (version >= 5) {
    if (!r.num(&v, INT_MIN, INT_MAX)) return false;
    t->strobe = static_cast<int>(v);
  }
  // The three arrays share one capacity, so the larger count decides. A track with 2 edges and 5
  // states gets 5 entries in each, and edges 2 to 4 stay zero.
  int cap = static_cast<int>(std::max(ne, ns));
  if (cap > 0) {
    t->edges = static_cast<TIME*>(XCalloc(static_cast<size_t>(cap), sizeof(TIME)));
    t->edgeVariables = static_cast<char**>(XCalloc(static_cast<size_t>(cap), sizeof(char*)));
    t->states = static_cast<unsigned char*>(XMalloc(static_cast<size_t>(cap)));
    if (!t->edges || !t->edgeVariables || !t->states) return false;
    std::memset(t->states, '?', static_cast<size_t>(cap));
    t->capacity = cap;
  }
  for (long e = 0; e < ne; ++e) {
    if (!r.time(&t->edges[e])) return false;
    ++t->edgeCount;
    if (version >= 8) {
      std::string w;
      if (!r.in.word(&w, 4096)) return false;
      // "*" is the writer's mark for no variable, so the entry stays null; PBcmpStrNoCase is true
      // on a match.
      if (!PBcmpStrNoCase(w.c_str(), "*") && !(t->edgeVariables[e] = PBcopyStr(w.c_str()))) return false;
    }
  }
  if (ns > 0) {
    // get() returns raw bytes, so the line end left over from the previous field has to be passed
    // before the states are read one by one.
    r.in.skip_space();
    for (long e = 0; e < ns; ++e) {
      int c = r.in.get();
      // The end test comes first because c indexes stateBits; a character with no bits set there
      // is not a state and fails the file.
      if (c < 0 || stateBits[static_cast<unsigned char>(c)] == 0) return false;
      t->states[e] = static_cast<unsigned char>(c);
    }
    t->stateCount = static_cast<int>(ns);
    if (r.in.get() != '\n') return false;
  }
  if (version >= 1 && read_id_list(&t->members, r.in, "WDBtimePlateOpen") != 0) return false;
  return true;
}

// Fills a plate fresh from WDBtimePlateNew and returns the file's id through *id without entering
// it in the table. On failure the caller frees the plate, whatever was read so far.
bool read_plate(Reader& r, int version, WDBtimePlate* p, long* id) {
  long v = 0;
  if (!r.num(id, 0, kMaxPlateId)) return false;
  if (!r.name(&p->name) || !r.time(&p->period)) return false;
  long slots = 0;
  // levelCount is a short, so larger slot counts are refused before the cast below.
  if (!r.count(&slots, 4) || slots > SHRT_MAX) return false;
  if (version >= 8) {
    std::string w;
    if (!r.in.word(&w, 4096)) return false;
    // A word that does not begin with a letter, such as "*", leaves the plate without a period
    // variable.
    if (std::isalpha(static_cast<unsigned char>(w[0])) && !PBcmpStrNoCase(w.c_str(), "*") &&
        !(p->periodVariable = PBcopyStr(w.c_str())))
      return false;
  }
  p->multiplier = 1;
  if (version >= 7) {
    if (!r.num(&v, SHRT_MIN, SHRT_MAX)) return false;
    p->multiplier = static_cast<short>(v);
  }
  if (read_list_list(&p->signalLists, r.in) != 0) return false;
  if (!r.num(&v, INT_MIN, INT_MAX)) return false;
  p->propertyList = static_cast<int>(v);
  if (!r.num(&v, INT_MIN, INT_MAX)) return false;
  p->spareId = static_cast<int>(v);
  if (slots > 0) {
    p->levels = static_cast<WDBlevel*>(XCalloc(static_cast<size_t>(slots), sizeof(WDBlevel)));
    if (!p->levels) return false;
  }
  for (long s = 0; s < slots; ++s) {
    WDBlevel& l = p->levels[s];
    WDBtimePlateInitLevel(&l);
    // Raised slot by slot, after the slot is initialised, so that freeing the plate after a
    // failure visits only slots in a defined state.
    p->levelCount = static_cast<short>(s + 1);
    long tracks = 0;
    if (!r.time(&l.length) || !r.count(&tracks, 6)) return false;
    if (tracks > 0 && WDBtimePlateExpandLevel(&l, static_cast<int>(tracks)) != 0) return false;
    // Trailing tracks with no edges, states or members and a strobe of 1 are dropped from the
    // count but stay allocated. If only the second of 4 tracks holds edges and all strobes are 1,
    // trackCount becomes 2. An empty track before a used one is kept, since tracks are addressed
    // by position.
    int used = 0;
    for (long t = 0; t < tracks; ++t) {
      WDBtrack& tr = l.tracks[t];
      if (!read_track(r, version, &tr)) return false;
      if (tr.edgeCount > 0 || tr.stateCount > 0 || tr.members.len > 0 || tr.strobe != 1)
        used = static_cast<int>(t + 1);
    }
    l.trackCount = used;
  }
  return true;
}

// Loads plates first and cycles after them, because the cycle table is sized with the tpNextId the
// plates have left behind. On failure the plates and cycles entered so far stay in the database,
// and WDBtimePlateOpen drops them.
int read_file(int db, const char* path) {
  WDBdatabase& d = openDBs[db];
  std::string text;
  if (!wdb::read_whole_cf(path, &text)) return -2;
  Reader r(text);
  auto fail = [&]() {
    PBpushError("WDBtimePlateOpen", 87, path);
    return -2;
  };
  std::string keyword;
  long version = 0, count = 0, v = 0;
  if (!r.in.word(&keyword, 32) || keyword != "TIMEPLATES" || !r.num(&version, 0, kVersion) ||
      !r.count(&count, 8))
    return fail();
  if (version > 1) {
    r.in.skip_space();
    // The mode line starts with a letter, which is consumed without being compared; files of
    // version 0 and 1 have no such line and keep the mode set by the open.
    if (r.in.get() < 0 || !r.num(&v, INT_MIN, INT_MAX)) return fail();
    d.pmode = static_cast<int>(v);
  }
  for (long i = 0; i < count; ++i) {
    WDBtimePlate* p = WDBtimePlateNew();
    if (!p) return -2;
    long id = 0;
    bool ok = read_plate(r, static_cast<int>(version), p, &id);
    // Testing ok first matters, since id is within range only when the plate was read. An id past
    // the table's capacity cannot be a duplicate yet.
    if (ok && (id < d.tpCapacity && d.tpTable[id])) ok = false;  // the same id twice
    if (!ok) {
      WDBtimePlateFree(p);
      return fail();
    }
    if (!table_fit(d, static_cast<int>(id))) {
      WDBtimePlateFree(p);
      PBpushError("(WDB)tpStore", 82, nullptr);
      return -2;
    }
    p->id = static_cast<int>(id);
    p->fromFile = 1;
    // From here on the table owns the plate; before this point every failure path has to free it.
    d.tpTable[id] = p;
    ++d.tpCount;
    if (id >= d.tpNextId) d.tpNextId = static_cast<int>(id + 1);
    // Gives empty maps when the signals are not open yet; WDBtimePlateReComputeMaps can fill them
    // later.
    WDBtimePlateComputeMap(db, p);
  }
  if (version >= 6) {
    long cap = 0, used = 0;
    if (!r.num(&cap, 0, SHRT_MAX) || !r.count(&used, 4) || used > SHRT_MAX) return fail();
    if (used > 0) {
      // The table must cover the stored capacity, the number of entries and the ids already given
      // out. A stored capacity of 16 with 2 cycles and tpNextId at 40 gives 40 entries.
      long n = std::max({cap, used, static_cast<long>(d.tpNextId)});
      if (n > SHRT_MAX) return fail();
      d.cycles = static_cast<WDBcycle*>(XCalloc(static_cast<size_t>(n), sizeof(WDBcycle)));
      if (!d.cycles) return -2;
      d.cycleCapacity = static_cast<short>(n);
      for (long k = 0; k < used; ++k) {
        long idx = 0;
        char* name = nullptr;
        TIME t{};
        // The order of these tests counts: the index is checked before it is used, and a repeated
        // index is refused before a name is allocated. The name is null or owned here at every
        // exit, so freeing it on failure is right in each case.
        if (!r.num(&idx, 1, n - 1) || d.cycles[idx].name || !r.name(&name) || !name || !r.time(&t)) {
          std::free(name);
          return fail();
        }
        d.cycles[idx].name = name;
        d.cycles[idx].time = t;
        ++d.cycleCount;
        // Keeps the shared counter above every stored cycle, so WDBcycleCreate cannot hand out an
        // index in use.
        if (idx >= d.tpNextId) d.tpNextId = static_cast<int>(idx + 1);
      }
    }
  }
  // Trailing white space is accepted; anything else after the last entry fails the file.
  r.in.skip_space();
  if (!r.in.at_end()) return fail();
  return 0;
}

void track_init_range(WDBtrack* tracks, int from, int to) {
  for (int i = from; i < to; ++i) WDBtimePlateInitTrack(&tracks[i]);
}

}  // namespace

// ---- part operations ----

const WDBpartOps wdbTimePlateOps = {
    [](int db, int, int) { return WDBtimePlateOpen(db); },
    WDBtimePlateReload,
    WDBtimePlateSave,
    WDBtimePlateCopy,
    WDBtimePlateClose,
    WDBtimePlateDestroy,
    WDBtimePlateDeleteFile,
};

// Resets the fields without freeing them, so the part must not hold plates or cycles when this is
// called. A missing wdb.tp is not an error and gives an empty part. The part's bit is set last, so
// a failed open never shows as open.
int WDBtimePlateOpen(int db) {
  if (!valid_db(db)) return -2;
  WDBdatabase& d = openDBs[db];
  d.tpNextId = 1;
  d.pmode = 1;
  d.tpCount = 0;
  d.tpTable = nullptr;
  d.tpCapacity = 0;
  d.overlap = zeroTIME;
  d.cycles = nullptr;
  d.cycleCapacity = d.cycleCount = 0;
  d.cycleCursor = -1;
  g_free[db].clear();
  std::string path = std::string(d.path) + "/wdb.tp";
  if (PBfileExists(path.c_str())) {
    if (read_file(db, path.c_str()) != 0) {
      // The slot is given up after a failed open: drop what was read.
      free_all_plates(d);
      free_cycles(d);
      return -2;
    }
    // Needs all plates loaded, since it takes the largest overrun among them.
    WDBtimePlateOverlap(db);
    // Pushed from high to low so that the lowest free index lies at the back and is handed out
    // first. The spare entries at the table's end are included.
    for (int i = d.tpCapacity - 1; i >= 0; --i)
      if (!d.tpTable[i]) g_free[db].push_back(i);
  }
  d.openParts |= WDB_TIMEPLATES;
  return 0;
}

// A null dir means the database's own directory. The text is complete before the file is touched,
// so a time that cannot be stored leaves an existing wdb.tp as it was.
int WDBtimePlateSave(int db, const char* dir) {
  if (!valid_db(db)) return -2;
  WDBdatabase& d = openDBs[db];
  if (!dir) dir = d.path;
  // Must come before write_text, which writes the plates as they stand. The range covers every
  // signal list of the plate, and the step is skipped when the signals are not open.
  if (d.openParts & WDB_SIGNALS) {
    for (int i = 0; i < d.tpCapacity; ++i) {
      WDBtimePlate* p = d.tpTable[i];
      if (p && p->signalLists.used > 0) WDBdemuxMuxedSlots(db, p, 0, p->signalLists.used - 1, nullptr);
    }
  }
  std::string text;
  std::string path = std::string(dir) + "/wdb.tp";
  if (!write_text(db, &text)) {
    PBpushError("WDBtimePlateSave", 85, path.c_str());
    return -2;
  }
  return wdb::write_whole_cf(dir, "wdb.tp", text, "WDBtimePlateSave");
}

// When the save fails nothing is freed and the part stays open, so the caller can still reach the
// data or try again. A database that is not writable is closed without saving.
int WDBtimePlateClose(int db) {
  if (!valid_db(db)) return -2;
  WDBdatabase& d = openDBs[db];
  if ((d.openParts & WDB_TIMEPLATES) && d.writable && WDBtimePlateSave(db, nullptr) != 0) return -2;
  free_all_plates(d);
  g_free[db].clear();
  free_cycles(d);
  d.openParts &= ~WDB_TIMEPLATES;
  return 0;
}

// A writable database is saved by the close, so its changes in memory are written and read back
// rather than discarded.
int WDBtimePlateReload(int db) {
  if (WDBtimePlateClose(db) != 0) return -2;
  return WDBtimePlateOpen(db);
}

// Unlike WDBtimePlateClose, this drops the plates without saving, as the file goes too.
int WDBtimePlateDestroy(int db) {
  if (!valid_db(db)) return -2;
  WDBdatabase& d = openDBs[db];
  free_all_plates(d);
  g_free[db].clear();
  free_cycles(d);
  d.openParts &= ~WDB_TIMEPLATES;
  return WDBtimePlateDeleteFile(d.path);
}

// A file that does not exist counts as success.
int WDBtimePlateDeleteFile(const char* dir) {
  std::string path = std::string(dir) + "/wdb.tp";
  return PBfileExists(path.c_str()) ? PBunlink(path.c_str()) : 0;
}

int WDBtimePlateExists(const char* dir) { return dir && PBfileExists((std::string(dir) + "/wdb.tp").c_str()); }

int WDBtimePlateCopy(const char* target, const char* source) {
  if (!target || !source || !PBdirExists(target)) return -2;
  return copyFile(target, source, "wdb.tp") == 0 ? 0 : -2;
}

// ---- table ----

WDBtimePlate* WDBtimePlateNew() {
  auto* p = static_cast<WDBtimePlate*>(XCalloc(1, sizeof(WDBtimePlate)));
  if (!p) {
    PBpushError("WDBtimePlateNew", 82, nullptr);
    return nullptr;
  }
  p->id = -1;
  p->multiplier = 1;
  p->signalLists = NULL_LIST_LIST;
  p->propertyList = -1;
  p->spareId = -1;
  return p;
}

void WDBtimePlateFree(WDBtimePlate* plate) {
  if (!plate) return;
  free_contents(plate);
  std::free(plate);
}

// Returns the new id, or -1. On success the table owns the plate; after a name clash it still
// belongs to the caller. Unnamed plates are accepted in any number.
int WDBtimePlateInsert(int db, WDBtimePlate* plate) {
  if (!valid_db(db) || !plate) return -1;
  WDBdatabase& d = openDBs[db];
  if (plate->name && (name_taken(db, plate->name, plate) || WDBcycleInqByName(db, plate->name, nullptr) >= 0))
    return -1;
  int id;
  if (!g_free[db].empty()) {
    id = g_free[db].back();
    g_free[db].pop_back();
  } else {
    // The counter can lag behind a table padded at open. Plates 1 to 3 from a file give 17 entries
    // and tpNextId 4; the free list then supplies the other 14 ids, and with 17 plates the next id
    // must be 17, not 4.
    d.tpNextId = std::max(d.tpNextId, d.tpCount);
    id = d.tpNextId++;
  }
  if (!table_fit(d, id)) {
    PBpushError("(WDB)tpStore", 82, nullptr);
    std::free(d.tpTable);
    d.tpTable = nullptr;
    d.tpCapacity = d.tpCount = 0;
    return -1;
  }
  d.tpTable[id] = plate;
  plate->id = id;
  ++d.tpCount;
  return id;
}

namespace {
// Hands the plate to the caller and makes its id the next one WDBtimePlateInsert gives out, since
// the list is used from the back.
WDBtimePlate* take_out(int db, int id) {
  if (!valid_db(db)) return nullptr;
  WDBdatabase& d = openDBs[db];
  if (id < 0 || id >= d.tpCapacity || !d.tpTable[id]) return nullptr;
  WDBtimePlate* p = d.tpTable[id];
  d.tpTable[id] = nullptr;
  g_free[db].push_back(id);
  --d.tpCount;
  return p;
}
}  // namespace

int WDBtimePlateDelete(int db, int id) {
  WDBtimePlate* p = take_out(db, id);
  if (!p) return -2;
  WDBtimePlateFree(p);
  return 0;
}

// Differs from WDBtimePlateDelete in that the record goes to the pool for reuse; in both cases the
// caller's pointer must not be used afterwards.
int WDBtimePlateRemove(int db, int id) {
  WDBtimePlate* p = take_out(db, id);
  if (!p) return -2;
  WDBtimePlateCachedFree(p);
  return 0;
}

// Ids come in ascending order. The array belongs to this module and holds only until the next
// call, so a caller that needs it longer copies it.
int* WDBtimePlateInqAll(int db, int* count) {
  g_all.clear();
  if (valid_db(db))
    for (int i = 0; i < openDBs[db].tpCapacity; ++i)
      if (openDBs[db].tpTable[i]) g_all.push_back(i);
  if (count) *count = static_cast<int>(g_all.size());
  // Gives an empty vector storage, so that callers get a usable pointer instead of null.
  if (g_all.empty()) g_all.reserve(1);
  return g_all.data();
}

// Null for an id out of range as well as for a hole in the table. The plate remains owned by the
// table.
WDBtimePlate* WDBtimePlateInqByID(int db, int id) {
  if (!valid_db(db) || id < 0 || id >= openDBs[db].tpCapacity) return nullptr;
  return openDBs[db].tpTable[id];
}

WDBtimePlate* WDBtimePlateInqByName(int db, const char* name) {
  if (!valid_db(db) || !name) return nullptr;
  WDBdatabase& d = openDBs[db];
  for (int i = 0; i < d.tpCapacity; ++i)
    if (d.tpTable[i] && d.tpTable[i]->name && std::strcmp(d.tpTable[i]->name, name) == 0) return d.tpTable[i];
  return nullptr;
}

// An id of -1 or one without a plate yields the default period, so callers need no test of their
// own.
TIME WDBtimePlatePeriod(int db, int id) {
  WDBtimePlate* p = id == -1 ? nullptr : WDBtimePlateInqByID(db, id);
  return p ? p->period : DEFAULT_PERIOD;
}

// The property list is created on first use, and its index is kept in the plate and saved with it.
// The text is stored under key 0, the key WDBtimePlateInqProperty asks for.
void WDBtimePlateSetProperty(int db, int id, const char* text) {
  WDBtimePlate* p = WDBtimePlateInqByID(db, id);
  if (!p) return;
  if (p->propertyList < 0) p->propertyList = WDBpropListNew(db);
  if (p->propertyList < 0) return;
  WDBproperty prop{0, const_cast<char*>(text)};
  WDBpropInsert(db, p->propertyList, &prop);
}

const char* WDBtimePlateInqProperty(int db, int id) {
  WDBtimePlate* p = WDBtimePlateInqByID(db, id);
  if (!p || p->propertyList < 0) return nullptr;
  WDBproperty* prop = WDBpropInqFirst(db, p->propertyList, 0);
  return prop ? prop->value : nullptr;
}

// Builds three arrays, one per tag 0 to 2, that give the index of the signal list holding each
// scalar signal. While filling, -1 means none and -2 means several different lists; at the end
// both read -1. Without signals or lists the plate is left with no maps and 0 is returned.
int WDBtimePlateComputeMap(int db, WDBtimePlate* p) {
  free_maps(p);
  if (!valid_db(db) || p->signalLists.used == 0 || !(openDBs[db].openParts & WDB_SIGNALS) || !openDBs[db].signals)
    return 0;
  int size = openDBs[db].signals->nextId;
  if (size <= 1) return 0;
  for (auto& m : p->maps) {
    m = static_cast<int*>(XMalloc(static_cast<size_t>(size) * sizeof(int)));
    if (!m) {
      free_maps(p);
      return -2;
    }
    std::fill(m, m + size, -1);
  }
  p->mapSize = size;
  for (int c = 0; c < p->signalLists.used; ++c) {
    int dir = p->signalLists.tags[c];
    // Lists with other tags have no map and take no part.
    if (dir < 0 || dir > 2) continue;
    int n = 0;
    int* ids = WDBsignalListToScalars(db, &p->signalLists.lists[c], &n);
    for (int k = 0; ids && k < n; ++k) {
      int s = ids[k];
      if (s < 0 || s >= size) continue;
      int& e = p->maps[dir][s];
      // A signal repeated within the same list keeps its entry. One found in lists 1 and 4 of the
      // same tag goes from -1 to 1 and then to -2.
      if (e == -1)
        e = c;
      else if (e != c)
        e = -2;
    }
  }
  // A signal found only under tag 2, in a single list, is also entered in the other two maps: list
  // 3 there gives 3 in all of them. This must run while -2 is still distinct from -1, so that a
  // conflict under tag 0 or 1 blocks the copying.
  for (int s = 0; s < size; ++s) {
    if (p->maps[0][s] == -1 && p->maps[1][s] == -1 && p->maps[2][s] >= 0) {
      p->maps[0][s] = p->maps[1][s] = p->maps[2][s];
    } else {
      for (auto& m : p->maps)
        if (m[s] == -2) m[s] = -1;
    }
  }
  return 0;
}

int WDBtimePlateReComputeMaps(int db) {
  if (!tp_open(db)) return 0;
  WDBdatabase& d = openDBs[db];
  for (int i = 0; i < d.tpCapacity; ++i)
    if (d.tpTable[i] && WDBtimePlateComputeMap(db, d.tpTable[i]) != 0) return -2;
  return 0;
}

int WDBtimePlateRecomputeMaps(int db) {
  int n = 0;
  int* ids = WDBtimePlateInqAll(db, &n);
  // Copied because the ids lie in the buffer shared by all WDBtimePlateInqAll calls.
  std::vector<int> list(ids, ids + n);
  for (int id : list) {
    WDBtimePlate* p = WDBtimePlateInqByID(db, id);
    if (!p) PBassertFail("slots", 51);
    WDBtimePlateComputeMap(db, p);
  }
  return 0;
}

// Finds by how much the latest final edge runs past its plate's period, over all plates; zero when
// none does. With a period of 100, two slots of length 60 and a final edge at 50 in the second,
// the end is 60 + 50 = 110 and the overlap 10.
void WDBtimePlateOverlap(int db) {
  if (!valid_db(db)) return;
  WDBdatabase& d = openDBs[db];
  d.overlap = zeroTIME;
  for (int i = 0; i < d.tpCapacity; ++i) {
    const WDBtimePlate* p = d.tpTable[i];
    if (!p) continue;
    TIME start = zeroTIME;
    for (int s = 0; s < p->levelCount; ++s) {
      const WDBlevel& l = p->levels[s];
      for (int t = 0; t < l.trackCount; ++t) {
        const WDBtrack& tr = l.tracks[t];
        // The last state's position indexes the edges, so it has to lie within the shared
        // capacity.
        if (tr.stateCount < 1 || tr.stateCount > tr.capacity) continue;
        TIME end = addTIME(start, tr.edges[tr.stateCount - 1]);
        if (cmpTIME(end, p->period) > 0) {
          TIME over = subTIME(end, p->period);
          if (cmpTIME(over, d.overlap) > 0) d.overlap = over;
        }
      }
      start = addTIME(start, l.length);
    }
  }
}

// ---- slots, tracks, edges ----

void WDBtimePlateInitLevel(WDBlevel* slot) { *slot = WDBlevel{zeroTIME, nullptr, 0, 0}; }

// Meant for raw memory: it overwrites the pointers without freeing them. Use WDBtrackMemFree first
// on a track that owns arrays.
void WDBtimePlateInitTrack(WDBtrack* t) {
  std::memset(t, 0, sizeof *t);
  t->propertyList = -1;
  t->members = NULL_LIST;
  t->spareIds[0] = t->spareIds[1] = t->spareIds[2] = -1;
  t->strobe = 1;
}

// Grows only the capacity, never trackCount, and never shrinks. Existing tracks may move, so
// pointers to them are invalid after a call that grows the slot.
int WDBtimePlateExpandLevel(WDBlevel* slot, int n) {
  if (n <= slot->trackCapacity) return 0;
  void* p = XRealloc(slot->tracks, static_cast<size_t>(n) * sizeof(WDBtrack));
  if (!p) {
    PBpushError("WDBtimePlateExpandLevel", 82, nullptr);
    return -2;
  }
  slot->tracks = static_cast<WDBtrack*>(p);
  track_init_range(slot->tracks, slot->trackCapacity, n);
  slot->trackCapacity = n;
  return 0;
}

// Makes slot s and track c exist and count as used. On an empty plate, s = 2 and c = 3 give three
// slots, the first two with no tracks and the last with four. The limit on s keeps levelCount
// within a short.
int WDBallocAsNecessary(WDBtimePlate* plate, int s, int c) {
  if (!plate || s < 0 || c < 0 || s >= SHRT_MAX) return -2;
  if (s >= plate->levelCount) {
    void* p = XRealloc(plate->levels, static_cast<size_t>(s + 1) * sizeof(WDBlevel));
    if (!p) {
      PBpushError("WDBallocAsNecessary", 82, nullptr);
      return -2;
    }
    plate->levels = static_cast<WDBlevel*>(p);
    for (int i = plate->levelCount; i <= s; ++i) WDBtimePlateInitLevel(&plate->levels[i]);
    plate->levelCount = static_cast<short>(s + 1);
  }
  WDBlevel& l = plate->levels[s];
  if (WDBtimePlateExpandLevel(&l, c + 1) != 0) return -2;
  l.trackCount = std::max(l.trackCount, c + 1);
  return 0;
}

// Frees what the track owns but not the track itself, which usually lies inside a slot's array.
// The variables go first, while their array still exists, and over the full capacity, so every
// entry up to there must be null or a valid string.
void WDBtrackMemFree(WDBtrack* t) {
  if (!t) return;
  for (int e = 0; e < t->capacity; ++e) WDBedgeVarDelete(t, e);
  std::free(t->edges);
  std::free(t->edgeVariables);
  std::free(t->states);
  t->edges = nullptr;
  t->edgeVariables = nullptr;
  t->states = nullptr;
  t->edgeCount = t->stateCount = t->capacity = 0;
  WDBidListFree(&t->members);
  std::free(t->muxSwitchTimes);
  std::free(t->muxSwitchMembers);
  t->muxSwitchTimes = nullptr;
  t->muxSwitchMembers = nullptr;
  t->muxSwitchCount = t->muxSwitchCapacity = 0;
  std::free(t->auxTimes);
  t->auxTimes = nullptr;
  t->auxCount = 0;
}

void WDBtrackFree(WDBtrack* t) {
  if (!t) return;
  WDBtrackMemFree(t);
  std::free(t);
}

// Walks the capacity rather than trackCount, since tracks beyond the count may own memory too.
void WDBlevelFree(WDBlevel* slot) {
  for (int t = 0; t < slot->trackCapacity; ++t) WDBtrackMemFree(&slot->tracks[t]);
  std::free(slot->tracks);
  slot->tracks = nullptr;
  slot->trackCount = slot->trackCapacity = 0;
}

void WDBtimePlateSetStrobe(WDBtrack* track, int strobe) { track->strobe = strobe; }

// Accepts what a saved file can give back: both parts non-negative, lo at most 999999999, and not
// maxTIME itself, which Reader::time treats as a failure.
bool WDBtimeStorable(TIME t) {
  return t.hi >= 0 && t.hi <= maxTIME.hi && t.lo >= 0 && t.lo <= 999999999 && !(t == maxTIME);
}

namespace {
// Inserts an edge, its variable and its state at one position, moving later entries up; a negative
// position appends after the last edge. Edges and states are moved separately because their counts
// may differ. A position past the end is allowed: with 2 edges, position 5 makes the count 6.
int track_insert(WDBtrack* t, int pos, TIME time, int state, const char* var) {
  if (!WDBtimeStorable(time)) return -2;
  if (pos < 0) pos = t->edgeCount;
  // A track read from a file may hold more states than edges: the state
  // count takes part so that moving the states up stays inside the arrays.
  int need = std::max({t->edgeCount, t->stateCount, pos});
  // One more entry is about to be added, so equality already calls for growth. With 5 edges, 8
  // states and a capacity of 8, need is 8 and the arrays grow to 16.
  if (need >= t->capacity) {
    int n = need + 8;
    void* e = XRealloc(t->edges, static_cast<size_t>(n) * sizeof(TIME));
    // Each new pointer is stored at once, since the old block is gone after a successful resize.
    // The capacity is raised only when all three have grown, so a failure midway leaves a
    // consistent track.
    if (e) t->edges = static_cast<TIME*>(e);
    void* v = e ? XRealloc(t->edgeVariables, static_cast<size_t>(n) * sizeof(char*)) : nullptr;
    if (v) t->edgeVariables = static_cast<char**>(v);
    void* s = v ? XRealloc(t->states, static_cast<size_t>(n)) : nullptr;
    if (!s) {
      PBpushError("WDBtrackInsert", 82, nullptr);
      return -2;
    }
    t->states = static_cast<unsigned char*>(s);
    for (int i = t->capacity; i < n; ++i) {
      t->edges[i] = zeroTIME;
      t->edgeVariables[i] = nullptr;
      t->states[i] = '?';
    }
    t->capacity = n;
  }
  // Copied before anything moves, so running out of memory here leaves the sequence unchanged.
  char* copy = nullptr;
  if (var && !(copy = PBcopyStr(var))) return -2;
  if (pos < t->edgeCount) {
    std::memmove(t->edges + pos + 1, t->edges + pos, static_cast<size_t>(t->edgeCount - pos) * sizeof(TIME));
    std::memmove(t->edgeVariables + pos + 1, t->edgeVariables + pos,
                 static_cast<size_t>(t->edgeCount - pos) * sizeof(char*));
  }
  t->edges[pos] = time;
  t->edgeVariables[pos] = copy;
  t->edgeCount = std::max(t->edgeCount + 1, pos + 1);
  if (pos < t->stateCount) std::memmove(t->states + pos + 1, t->states + pos, static_cast<size_t>(t->stateCount - pos));
  t->states[pos] = static_cast<unsigned char>(state);
  t->stateCount = std::max(t->stateCount + 1, pos + 1);
  return 0;
}
}  // namespace

int WDBtrackInsert(WDBtrack* track, int position, TIME time, int state) {
  return track ? track_insert(track, position, time, state, nullptr) : -2;
}
int WDBtrackInsertVar(WDBtrack* track, int position, TIME time, int state, const char* variable) {
  return track ? track_insert(track, position, time, state, variable) : -2;
}

int WDBtimeStateInsert(WDBtimePlate* plate, int s, int c, int position, TIME time, int state) {
  // The time is tested before the plate is extended, so a refused time does not leave new empty
  // slots or tracks behind.
  if (!WDBtimeStorable(time) || WDBallocAsNecessary(plate, s, c) != 0) return -2;
  return WDBtrackInsert(&plate->levels[s].tracks[c], position, time, state);
}

int WDBtimeStateInsertVar(WDBtimePlate* plate, int s, int c, int position, TIME time, int state,
                          const char* variable) {
  if (!WDBtimeStorable(time) || WDBallocAsNecessary(plate, s, c) != 0) return -2;
  return WDBtrackInsertVar(&plate->levels[s].tracks[c], position, time, state, variable);
}

// The counts are treated separately, as a track may have more states than edges; a position past
// both is ignored.
void WDBtrackTimeStateDelete(WDBtrack* t, int pos) {
  if (!t || pos < 0 || pos >= std::max(t->edgeCount, t->stateCount)) return;
  WDBedgeVarDelete(t, pos);
  if (pos < t->edgeCount) {
    std::memmove(t->edges + pos, t->edges + pos + 1, static_cast<size_t>(t->edgeCount - pos - 1) * sizeof(TIME));
    std::memmove(t->edgeVariables + pos, t->edgeVariables + pos + 1,
                 static_cast<size_t>(t->edgeCount - pos - 1) * sizeof(char*));
    // After the move the last pointer exists twice. Clearing the vacated one keeps
    // WDBtrackMemFree, which walks the whole capacity, from freeing the same string again.
    t->edgeVariables[t->edgeCount - 1] = nullptr;
    --t->edgeCount;
  }
  if (pos < t->stateCount) {
    std::memmove(t->states + pos, t->states + pos + 1, static_cast<size_t>(t->stateCount - pos - 1));
    --t->stateCount;
  }
}

namespace {
// Tests against the capacity, so allocated tracks beyond trackCount can be reached as well; null
// when the slot or track does not exist.
WDBtrack* track_at(WDBtimePlate* p, int s, int c) {
  if (!p || s < 0 || s >= p->levelCount || c < 0 || c >= p->levels[s].trackCapacity) return nullptr;
  return &p->levels[s].tracks[c];
}
}  // namespace

void WDBtimeStateDelete(WDBtimePlate* plate, int s, int c, int position) {
  WDBtrackTimeStateDelete(track_at(plate, s, c), position);
}

// An edge with a variable keeps its time and only its state changes, so the time argument is not
// checked in that case. The counts are not touched.
void WDBtimeStateReplace(WDBtimePlate* plate, int s, int c, int position, TIME time, int state) {
  WDBtrack* t = track_at(plate, s, c);
  if (!t || position < 0 || position >= t->capacity) return;
  if (!t->edgeVariables[position] && !WDBtimeStorable(time)) return;
  t->states[position] = static_cast<unsigned char>(state);
  if (!t->edgeVariables[position]) t->edges[position] = time;
}

int WDBtimeTrackCopy(WDBtrack* dst, const WDBtrack* src) {
  if (dst == src) return 0;
  dst->propertyList = src->propertyList;
  if (WDBidListCopy(&dst->members, &src->members) != 0) return -2;
  std::memcpy(dst->spareIds, src->spareIds, sizeof dst->spareIds);
  dst->strobe = src->strobe;
  dst->spareWord = src->spareWord;
  if (src->capacity > 0) {
    int n = src->capacity;
    // The old variables must be freed before the array is resized and zeroed, or their only
    // pointers would be lost.
    for (int e = 0; e < dst->capacity; ++e) WDBedgeVarDelete(dst, e);
    void* e = XRealloc(dst->edges, static_cast<size_t>(n) * sizeof(TIME));
    if (e) dst->edges = static_cast<TIME*>(e);
    void* v = e ? XRealloc(dst->edgeVariables, static_cast<size_t>(n) * sizeof(char*)) : nullptr;
    if (v) dst->edgeVariables = static_cast<char**>(v);
    void* s = v ? XRealloc(dst->states, static_cast<size_t>(n)) : nullptr;
    if (!s) {
      PBpushError("WDBtimeTrackCopy", 82, nullptr);
      return -2;
    }
    dst->states = static_cast<unsigned char*>(s);
    std::memset(dst->edgeVariables, 0, static_cast<size_t>(n) * sizeof(char*));
    std::memset(dst->states, '?', static_cast<size_t>(n));
    std::fill(dst->edges, dst->edges + n, zeroTIME);
    std::memcpy(dst->edges, src->edges, static_cast<size_t>(src->edgeCount) * sizeof(TIME));
    std::memcpy(dst->states, src->states, static_cast<size_t>(src->stateCount));
    dst->capacity = n;
    dst->edgeCount = src->edgeCount;
    dst->stateCount = src->stateCount;
    for (int i = 0; i < src->edgeCount; ++i)
      if (src->edgeVariables[i]) dst->edgeVariables[i] = PBcopyStr(src->edgeVariables[i]);
    std::free(dst->auxTimes);
    dst->auxTimes = nullptr;
    dst->auxCount = 0;
    if (src->auxCount > 0) {
      dst->auxTimes = static_cast<TIME*>(XMalloc(static_cast<size_t>(src->auxCount) * sizeof(TIME)));
      if (!dst->auxTimes) return -2;
      std::memcpy(dst->auxTimes, src->auxTimes, static_cast<size_t>(src->auxCount) * sizeof(TIME));
      dst->auxCount = src->auxCount;
    }
  }
  // The switch arrays are always dropped from the target, so a source without any leaves none
  // behind.
  std::free(dst->muxSwitchTimes);
  std::free(dst->muxSwitchMembers);
  dst->muxSwitchTimes = nullptr;
  dst->muxSwitchMembers = nullptr;
  dst->muxSwitchCount = dst->muxSwitchCapacity = 0;
  if (src->muxSwitchCapacity > 0) {
    int n = src->muxSwitchCapacity;
    dst->muxSwitchTimes = static_cast<TIME*>(XMalloc(static_cast<size_t>(n) * sizeof(TIME)));
    dst->muxSwitchMembers = static_cast<int*>(XMalloc(static_cast<size_t>(n) * sizeof(int)));
    if (!dst->muxSwitchTimes || !dst->muxSwitchMembers) return -2;
    std::memcpy(dst->muxSwitchTimes, src->muxSwitchTimes, static_cast<size_t>(n) * sizeof(TIME));
    std::memcpy(dst->muxSwitchMembers, src->muxSwitchMembers, static_cast<size_t>(n) * sizeof(int));
    dst->muxSwitchCapacity = n;
    dst->muxSwitchCount = src->muxSwitchCount;
  }
  return 0;
}

// Copies every allocated track, not just the counted ones. The target is freed first, so it must
// be initialised or zeroed, never raw memory.
int WDBlevelCopy(WDBlevel* dst, const WDBlevel* src) {
  WDBlevelFree(dst);
  dst->length = src->length;
  if (src->trackCapacity > 0) {
    if (WDBtimePlateExpandLevel(dst, src->trackCapacity) != 0) return -2;
    for (int t = 0; t < src->trackCapacity; ++t)
      if (WDBtimeTrackCopy(&dst->tracks[t], &src->tracks[t]) != 0) return -2;
  }
  dst->trackCount = src->trackCount;
  return 0;
}

// Deep copy that keeps the target's own id, which is what lets WDBtimePlateRestore write over a
// plate in the table. The property list is copied as an index, so both plates then refer to the
// same list. On -2 the target has lost its old contents and is only partly filled.
int WDBtimePlateMemCopy(WDBtimePlate* dst, const WDBtimePlate* src) {
  if (!dst || !src) return -2;
  // Needed because the next step frees the target, which would destroy the source as well.
  if (dst == src) return 0;
  free_contents(dst);
  if (src->name && !(dst->name = PBcopyStr(src->name))) return -2;
  if (src->periodVariable && !(dst->periodVariable = PBcopyStr(src->periodVariable))) return -2;
  dst->period = src->period;
  dst->multiplier = src->multiplier;
  dst->propertyList = src->propertyList;
  dst->spareId = src->spareId;
  dst->fromFile = src->fromFile;
  if (src->levelCount > 0) {
    dst->levels = static_cast<WDBlevel*>(XCalloc(static_cast<size_t>(src->levelCount), sizeof(WDBlevel)));
    if (!dst->levels) return -2;
    // Set before the slots are copied; they are zeroed, so the plate can be freed properly if one
    // of the copies fails.
    dst->levelCount = src->levelCount;
    for (int s = 0; s < src->levelCount; ++s)
      if (WDBlevelCopy(&dst->levels[s], &src->levels[s]) != 0) return -2;
  }
  if (WDBlistCopy(&dst->signalLists, &src->signalLists) != 0) return -2;
  if (src->mapSize > 0) {
    for (int k = 0; k < 3; ++k) {
      dst->maps[k] = static_cast<int*>(XMalloc(static_cast<size_t>(src->mapSize) * sizeof(int)));
      if (!dst->maps[k]) {
        free_maps(dst);
        return -2;
      }
      std::memcpy(dst->maps[k], src->maps[k], static_cast<size_t>(src->mapSize) * sizeof(int));
    }
    dst->mapSize = src->mapSize;
  }
  return 0;
}

// ---- named cycles ----

int WDBcycleCreate(int db, const char* name, TIME time) {
  if (!tp_open(db)) return -1;
  WDBdatabase& d = openDBs[db];
  if (!name || !*name) {
    wdbSetStatus(static_cast<unsigned>(db), 9);
    return -1;
  }
  if (WDBcycleInqByName(db, name, nullptr) >= 0 || name_taken(db, name, nullptr)) {
    wdbSetStatus(static_cast<unsigned>(db), 7);
    return -1;
  }
  if (!WDBtimeStorable(time)) {
    wdbSetStatus(static_cast<unsigned>(db), 21);
    return -1;
  }
  if (d.cycleCapacity <= d.tpNextId) {
    // Rounds the growth up to whole blocks of 16 that cover tpNextId. From capacity 0 with
    // tpNextId 20 this is (20 / 16 + 1) * 16 = 32. The result must fit the short that holds the
    // capacity.
    long n = d.cycleCapacity + ((d.tpNextId - d.cycleCapacity) / 16 + 1) * 16L;
    void* p = n <= SHRT_MAX ? XRealloc(d.cycles, static_cast<size_t>(n) * sizeof(WDBcycle)) : nullptr;
    if (!p) {
      PBpushError("WDBcycleCreate", 82, nullptr);
      wdbSetStatus(static_cast<unsigned>(db), 2);
      return -1;
    }
    d.cycles = static_cast<WDBcycle*>(p);
    for (long i = d.cycleCapacity; i < n; ++i) d.cycles[i] = WDBcycle{nullptr, zeroTIME};
    d.cycleCapacity = static_cast<short>(n);
  }
  char* copy = PBcopyStr(name);
  if (!copy) {
    wdbSetStatus(static_cast<unsigned>(db), 2);
    return -1;
  }
  // Taken only after everything that can fail, so a failed call uses up no index.
  int idx = d.tpNextId++;
  d.cycles[idx] = WDBcycle{copy, time};
  ++d.cycleCount;
  return idx;
}

namespace {
// Index 0 is never a cycle: the counter starts at 1 and the reader refuses 0.
WDBcycle* used_cycle(int db, int index) {
  WDBdatabase& d = openDBs[db];
  if (index <= 0 || index >= d.cycleCapacity || !d.cycles[index].name) return nullptr;
  return &d.cycles[index];
}
}  // namespace

// The index is not put on any free list, and the counter does not go back, so later cycles get new
// indices.
int WDBcycleDelete(int db, int index) {
  if (!tp_open(db)) return -2;
  WDBcycle* c = used_cycle(db, index);
  if (!c) {
    wdbSetStatus(static_cast<unsigned>(db), 5);
    return -2;
  }
  std::free(c->name);
  *c = WDBcycle{nullptr, zeroTIME};
  --openDBs[db].cycleCount;
  return 0;
}

// Returns the index, with the time copied out when asked for; the name match is case-sensitive.
int WDBcycleInqByName(int db, const char* name, TIME* time) {
  if (!tp_open(db)) return -1;
  int i = cycle_index(db, name);
  if (i < 0) {
    wdbSetStatus(static_cast<unsigned>(db), 5);
    return -1;
  }
  if (time) *time = openDBs[db].cycles[i].time;
  return i;
}

const char* WDBcycleInqById(int db, int index, TIME* time) {
  if (!tp_open(db)) return nullptr;
  WDBcycle* c = used_cycle(db, index);
  if (!c) return nullptr;
  if (time) *time = c->time;
  return c->name;
}

int WDBcycleSetName(int db, int index, const char* name) {
  if (!tp_open(db)) return -2;
  WDBcycle* c = used_cycle(db, index);
  // A cycle may be given the name it already has; a name held by another cycle or by a plate is
  // refused.
  if (!c || !name || (cycle_index(db, name) >= 0 && cycle_index(db, name) != index) || name_taken(db, name, nullptr)) {
    wdbSetStatus(static_cast<unsigned>(db), 5);
    return -2;
  }
  // Copied before the old name is freed, since the argument may be the pointer WDBcycleInqById
  // returned.
  char* copy = PBcopyStr(name);
  if (!copy) return -2;
  std::free(c->name);
  c->name = copy;
  return 0;
}

int WDBcycleSetValue(int db, int index, TIME time) {
  if (!tp_open(db)) return -2;
  WDBcycle* c = used_cycle(db, index);
  if (!c) {
    wdbSetStatus(static_cast<unsigned>(db), 5);
    return -2;
  }
  if (!WDBtimeStorable(time)) {
    wdbSetStatus(static_cast<unsigned>(db), 21);
    return -2;
  }
  c->time = time;
  // Called after the new time is stored, and only when the patterns are open.
  if (openDBs[db].openParts & WDB_PATTERNS) WDBpatternUpdateCycles(db, index);
  return 0;
}

// Starts a walk whose position is kept in the database, so there is one walk per database and
// nested loops over cycles would disturb each other.
int WDBcycleInqFirst(int db, const char** name, TIME* time) {
  if (!tp_open(db)) return -1;
  openDBs[db].cycleCursor = -1;
  return WDBcycleInqNext(db, name, time);
}

int WDBcycleInqNext(int db, const char** name, TIME* time) {
  if (!tp_open(db)) return -1;
  WDBdatabase& d = openDBs[db];
  for (int i = d.cycleCursor + 1; i < d.cycleCapacity; ++i) {
    if (!d.cycles[i].name) continue;
    d.cycleCursor = static_cast<short>(i);
    if (name) *name = d.cycles[i].name;
    if (time) *time = d.cycles[i].time;
    return i;
  }
  // Parks the cursor at the end, so that repeated calls keep returning -1 instead of starting
  // over.
  d.cycleCursor = d.cycleCapacity;
  return -1;
}

// ---- check point and pool ----

int WDBtimePlateCheckPoint(int db, int id) {
  g_checkDb = g_checkId = -1;
  WDBtimePlateFree(g_check);
  g_check = nullptr;
  WDBtimePlate* p = WDBtimePlateInqByID(db, id);
  if (!p) return 0;
  g_check = WDBtimePlateNew();
  if (!g_check || WDBtimePlateMemCopy(g_check, p) != 0) return 0;
  g_checkDb = db;
  g_checkId = id;
  return 1;
}

// Returns 1 on success. The check point is copied, not used up, so it can be restored again.
int WDBtimePlateRestore(int db, int id) {
  WDBtimePlate* p = WDBtimePlateInqByID(db, id);
  if (!p || !g_check) return 0;
  return WDBtimePlateMemCopy(p, g_check) == 0 ? 1 : 0;
}

int WDBtimePlateRestoreAvailable(int db) { return g_check && g_checkDb == db ? g_checkId : -1; }

// A record from the pool comes with no name and an id of -1, and its first slot's tracks are
// empty, but its other fields keep their earlier values; the caller has to set what it needs. The
// base plate is applied only to newly allocated records.
WDBtimePlate* WDBtimePlateCachedNew() {
  if (!g_pool.empty()) {
    WDBtimePlate* p = g_pool.back();
    g_pool.pop_back();
    return p;
  }
  WDBtimePlate* p = WDBtimePlateNew();
  if (!p) PBassertFail("timeplate", 3297);
  if (g_base) {
    WDBtimePlateMemCopy(p, g_base);
    clear_track_counts(p);
  }
  return p;
}

// Takes ownership of the record, which must already be out of the table. The latest one returned
// is the first to be reused.
void WDBtimePlateCachedFree(WDBtimePlate* p) {
  if (!p) return;
  if (static_cast<int>(g_pool.size()) >= kPoolMax) {
    WDBtimePlateFree(p);
    return;
  }
  std::free(p->name);
  p->name = nullptr;
  p->id = -1;
  clear_track_counts(p);
  g_pool.push_back(p);
}

void WDBtimePlateDeleteCache() {
  for (WDBtimePlate* p : g_pool) WDBtimePlateFree(p);
  g_pool.clear();
}

void WDBtimePlateCachedSetBaseTp(WDBtimePlate* plate) { g_base = plate; }
WDBtimePlate* WDBtimePlateCachedGetBaseTp() { return g_base; }
// The base plate itself goes into the pool, or is freed when that is full, so the plate given to
// WDBtimePlateCachedSetBaseTp must be one that may be released this way.
void WDBtimePlateCachedDeleteBaseTp() {
  WDBtimePlateCachedFree(g_base);
  g_base = nullptr;
}
int wdbTimePlateCacheSize() { return static_cast<int>(g_pool.size()); }

// ---- pattern mode ----

int StringToPmode(int* code, const char* text) {
  if (!text) return -2;
  if ((text[0] == 'p' || text[0] == 'P') && text[1] == '_') text += 2;
  static const struct {
    const char* word;
    int code;
  } kWords[] = {{"LAST_FORCE", 1}, {"LAST_DRIVE", 2}, {"FORCE_OR_Z", 3}, {"ADVANTEST", 4}, {"IMS", 5}, {"DONT_CARE", 0}};
  for (const auto& w : kWords)
    if (PBcmpStrNoCase(text, w.word)) {
      *code = w.code;
      return 0;
    }
  *code = 1;
  return -2;
}

// The code is the index into the names, so their order must agree with the codes in StringToPmode.
// A code outside 0 to 5 gives null.
const char* PmodeToString(int code) {
  static const char* const kNames[] = {"P_DONT_CARE", "P_LAST_FORCE", "P_LAST_DRIVE",
                                       "P_FORCE_OR_Z", "P_ADVANTEST", "P_IMS"};
  return code >= 0 && code < 6 ? kNames[code] : nullptr;
}

// Needs the whole name, in any case. An unknown or null name sets the code to 1, the same mode a
// fresh open starts with, and returns -2.
int TesterNameToPmode(int* code, const char* name) {
  // Tester model families of the suite's own naming; the grouping by code
  // is fixed (13, 2, 3, 1, 1).
  static const struct {
    const char* name;
    int code;
  } kModels[] = {
      {"T100", 1}, {"T200", 1}, {"T300", 1}, {"T400", 1}, {"T500", 1},   {"T600", 1},  {"T700", 1},
      {"T800", 1}, {"T900", 1}, {"T1000", 1}, {"T2000", 1}, {"T3000", 1}, {"T4000", 1}, {"D100", 2},
      {"D200", 2}, {"Z100", 3}, {"Z200", 3},  {"Z300", 3},  {"ADVANTEST", 4}, {"IMS", 5},
  };
  if (name)
    for (const auto& m : kModels)
      if (PBcmpStrNoCase(name, m.name)) {
        *code = m.code;
        return 0;
      }
  *code = 1;
  return -2;
}

int WDBinqPmode(int db) { return openDBs[db].pmode; }
// Changes only the value in memory; it reaches the file with the next WDBtimePlateSave, and the
// next open resets it before reading the file.
void WDBsetPmode(int db, int code) { openDBs[db].pmode = code; }
