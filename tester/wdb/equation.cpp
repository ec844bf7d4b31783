// Spec-variable bindings of times (see equation.h).
#include "tester/wdb/equation.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/spec/spec_evaluate.h"
#include "tester/spec/spec_file.h"
#include "tester/spec/spec_status.h"
#include "tester/spec/spec_variable.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/tester.h"
#include "tester/wdb/wdb.h"

namespace {

constexpr const char* kFile = "wdb.sdb";
// The unit code WDBspecValueToTIME accepts; other units are a conversion error.
constexpr int kSeconds = 5;
// Stands for a value without a unit. WDBgetSpecValue presets it, so a cell that was not filled in
// can be recognised.
constexpr int kUndefinedUnit = 9;

bool valid_db(int db) { return db >= 0 && db < WDB_MAX_OPEN && openDBs[db].inUse; }

std::string sdb_path(const char* dir) { return std::string(dir) + "/" + kFile; }

// Does nothing while no callback is set. db is used as an index unchecked, so callers must have
// validated it.
void report(int db, int code, WDBtimePlate* plate, int track, intptr_t set, int tg, int edge, int status) {
  if (WDBtimeEqCallback fn = openDBs[db].timeEqCallback) fn(db, code, plate, track, set, tg, edge, status);
}

// Replaces *slot with an own copy of name (null: unbinds); false on memory
// failure, leaving the slot unbound.
bool rebind(char** slot, const char* name) {
  // The old string is freed before the new one is copied, so name must not point into the string
  // the slot holds.
  std::free(*slot);
  *slot = nullptr;
  if (!name) return true;
  *slot = PBcopyStr(name);
  return *slot != nullptr;
}

// Report codes of one kind of bound time, by conversion error 1..4 (below
// 1 ps, above 10^6 s, negative, not in seconds) and for undefined/order.
struct Codes {
  int undefined, below, above, negative, order;
  // Error 4, a value not in seconds, shares the code of an undefined variable.
  int by_error(int e) const {
    switch (e) {
      case 1: return below;
      case 2: return above;
      case 3: return negative;
      default: return undefined;
    }
  }
};
// The values stand in the order undefined, below, above, negative, order, with -1 where no order
// check is made. A plate edge under 1 ps, conversion error 1, is thus reported as 7, and an edge
// out of order as 5.
constexpr Codes kPeriod{1, 2, 3, 0, -1};
constexpr Codes kPlateEdge{6, 7, 8, 4, 5};
constexpr Codes kLoneEdge{21, 17, 18, 19, 20};
constexpr Codes kTgRep{14, 15, 16, 13, -1};
constexpr Codes kTgEdge{10, 11, 12, 9, -1};

// Looks a TG binding up and converts it; the callback gets the set (TG
// timing set at binding, time-set position during re-evaluation), TG, edge.
TIME evaluate_tg(int db, const std::string& name, const Codes& c, intptr_t set, int tg, int edge) {
  SpecValue v{};
  int status = 0;
  if (WDBgetSpecValue(db, name.c_str(), &v, &status) != 0) report(db, c.undefined, nullptr, 0, set, tg, edge, status);
  int error = 0;
  // A value that cannot be converted comes back as zero, and callers store that as the time. The
  // callback is what tells an error from a real result.
  TIME t = WDBspecValueToTIME(0, &v, &error);
  if (error) report(db, c.by_error(error), nullptr, 0, set, tg, edge, status);
  return t;
}

// Evaluates the bound repetition period and edges of one TG timing.
void evaluate_tg_timing(int db, WDBtgTiming& tm, intptr_t set, int tg) {
  // An empty name means unbound; such a period keeps the time it has. The same holds for the edges
  // below.
  if (!tm.repPeriodVariable.empty()) tm.repPeriod = evaluate_tg(db, tm.repPeriodVariable, kTgRep, set, tg, 0);
  for (size_t k = 0; k < tm.edgeVariables.size() && k < tm.edgeTimes.size(); ++k)
    if (!tm.edgeVariables[k].empty())
      tm.edgeTimes[k] = evaluate_tg(db, tm.edgeVariables[k], kTgEdge, set, tg, static_cast<int>(k));
}

// Calls fn(timing, time-set position, TG) for the TG timing named by every
// time set, in the order of WDBtimeSetInqAll, every TG in index order.
template <class Fn>
void for_each_tg_timing(int db, Fn fn) {
  int n = 0;
  int* sets = WDBtimeSetInqAll(db, &n);
  // The ids are copied so that the array, which is the caller's to free, can be released before
  // the timings are visited.
  std::vector<int> all(sets, sets + n);
  std::free(sets);
  WDBtgTable* table = WDBtesterTimingInq(db);
  if (!table) return;
  for (int pos = 0; pos < static_cast<int>(all.size()); ++pos) {
    // The position in the list and the index into timingSets are different numbers. If the first
    // time set has index 2, fn gets timingSets[2] together with position 0. A TG without a timing
    // at that index is skipped.
    int s = WDBtimeSetInqIndex(db, all[static_cast<size_t>(pos)]);
    for (size_t g = 0; g < table->tgs.size(); ++g)
      if (s >= 0 && s < static_cast<int>(table->tgs[g].timingSets.size()))
        fn(table->tgs[g].timingSets[static_cast<size_t>(s)], pos, static_cast<int>(g));
  }
}

// Looks the variable up and converts it, reporting through the callback.
TIME evaluate(int db, const char* name, const Codes& c, WDBtimePlate* plate, int track, int edge, bool again) {
  SpecValue v{};
  int status = 0;
  if (WDBgetSpecValue(db, name, &v, &status) != 0) report(db, c.undefined, plate, track, 0, 0, edge, status);
  // In re-evaluation a variable that was found but holds the undefined value is reported as well.
  // At the first binding this test is left out.
  if (again && (v.unit == kUndefinedUnit || v.value == SpecUndefinedValue()))
    report(db, c.undefined, plate, track, 0, 0, edge, status);
  int error = 0;
  TIME t = WDBspecValueToTIME(0, &v, &error);
  if (error) report(db, c.by_error(error), plate, track, 0, 0, edge, status);
  return t;
}

// Strict, so equal times are not later. The lo part counts only when hi is equal.
bool later(TIME a, TIME b) { return a.hi > b.hi || (a.hi == b.hi && a.lo > b.lo); }

// Evaluates edge i of a track; the order checks as the bound times expect.
void evaluate_edge(int db, WDBtrack* t, int i, const Codes& c, WDBtimePlate* plate, int track, bool again) {
  TIME time = evaluate(db, t->edgeVariables[i], c, plate, track, i, again);
  // An edge equal to its predecessor is reported too, since later() is strict.
  if (i > 0 && !later(time, t->edges[i - 1])) report(db, c.order, plate, track, 0, 0, i, 0);
  // The next edge is compared here only when it is unbound. A bound one is evaluated after this
  // one in update() and makes its own check against the new time.
  if (i + 1 < t->edgeCount && !t->edgeVariables[i + 1] && !later(t->edges[i + 1], time))
    report(db, c.order, plate, track, 0, 0, i, 0);
  // The time is stored even after a report; the order checks warn but do not reject.
  t->edges[i] = time;
}

void evaluate_period(int db, WDBtimePlate* p) {
  if (p->periodVariable) p->period = evaluate(db, p->periodVariable, kPeriod, p, 0, 0, false);
}

// Re-evaluates bound plate periods and edges, then the TG timings. Values that cannot be evaluated
// go to the callback and do not change the result, so 0 does not mean that all variables were
// defined.
int update(int db, bool patterns) {
  if (!valid_db(db)) return -2;
  int n = 0;
  int* ids = WDBtimePlateInqAll(db, &n);
  // The loop runs over its own copy of the ids, so the calls inside it cannot disturb the list
  // being walked.
  std::vector<int> all(ids, ids + n);
  for (int id : all) {
    WDBtimePlate* p = WDBtimePlateInqByID(db, id);
    if (!p) continue;
    if (p->periodVariable) {
      evaluate_period(db, p);
      // The rows follow the period just computed, so this must come after evaluate_period(). A
      // failure ends the update, and later plates and the TG timings keep their former values.
      if (patterns && (openDBs[db].openParts & WDB_PATTERNS) && WDBpatternUpdatePeriods(db, p) != 0) return -2;
    }
    if (p->levelCount < 1 || !p->levels) continue;
    // Level 0 alone is re-evaluated; tracks of other levels are left as they are.
    WDBlevel& slot0 = p->levels[0];
    for (int c = 0; c < slot0.trackCount; ++c) {
      WDBtrack& t = slot0.tracks[c];
      // A track without a name array has no bound edges.
      if (!t.edgeVariables) continue;
      for (int e = 1; e < t.edgeCount; ++e)
        if (t.edgeVariables[e]) evaluate_edge(db, &t, e, kPlateEdge, p, c, true);
    }
  }
  for_each_tg_timing(db, [db](WDBtgTiming& tm, int pos, int tg) { evaluate_tg_timing(db, tm, pos, tg); });
  return 0;
}

int open_sheet(int db) {
  WDBdatabase& d = openDBs[db];
  std::string path = sdb_path(d.path);
  if (PBfileExists(path.c_str())) {
    // The result is not checked: the part is marked open even if no sheet came back. Code that
    // uses d.spec therefore has to test it for null.
    ss_open(&d.spec, path.c_str(), "rw");
    if (d.spec) ss_evaluate(d.spec, 0, 0);
  } else {
    SpecInstance* in = nullptr;
    if (ss_new(&in) != 0) {
      if (in) ss_free(in);
      return -2;
    }
    d.spec = in;
    // The new sheet is saved at once, which ties it to wdb.sdb in the database's directory.
    ss_saveAs(in, path.c_str());
  }
  // Clears what the sheet calls left in the engine status and errno, so that a later check does
  // not take it for its own error.
  ss_statusClear(0);
  errno = 0;
  d.openParts |= WDB_EQUATIONS;
  return 0;
}

int close_sheet(int db, int kind) {
  if (!valid_db(db)) return -2;
  WDBdatabase& d = openDBs[db];
  // Nothing open counts as closed, so a second close gives 0.
  if (!(d.openParts & WDB_EQUATIONS) || !d.spec) return 0;
  ss_statusClear(0);
  // When the exit step fails, the sheet stays bound and the part stays open, so the caller can go
  // on using it or try again.
  if (ss_exit(d.spec, kind) != 0) return -2;
  // A writable database closes its sheet, one opened for reading just frees it. The two differ on
  // failure: after ss_free the pointer is kept, after ss_close it must be dropped.
  if ((d.writable ? ss_close(d.spec) : ss_free(d.spec)) != 0) {
    // ss_close has already released the instance whatever the status says.
    if (d.writable) {
      d.spec = nullptr;
      d.openParts &= ~WDB_EQUATIONS;
    }
    return -2;
  }
  d.spec = nullptr;
  d.openParts &= ~WDB_EQUATIONS;
  return 0;
}

// Fits WDBequationOpen to the three-argument open entry of the part table; the last two arguments
// have no meaning for this part.
int op_open(int db, int, int) { return valid_db(db) ? WDBequationOpen(db) : -2; }

}  // namespace

// ---- the part ----

int WDBequationOpen(int db) { return valid_db(db) ? open_sheet(db) : -2; }
int WDBequationClose(int db) { return close_sheet(db, 0); }
int WDBequationCloseType(int db, int kind) { return close_sheet(db, kind); }

int WDBequationSave(int db, const char* dir) {
  if (!valid_db(db) || !dir) return -2;
  SpecInstance* in = openDBs[db].spec;
  // Without a sheet there is nothing to save, which is not an error.
  if (!in) return 0;
  ss_statusClear(0);
  std::string path = sdb_path(dir);
  // Save-as binds the sheet to the file in dir from here on. write_sheet() in dirops.cpp writes a
  // copy without that effect.
  return ss_saveAs(in, path.c_str()) == 0 ? 0 : -2;
}

int WDBequationCopy(const char* target, const char* source) {
  if (!target || !source || !PBdirExists(target)) return -2;
  // A source without a sheet file is normal and gives 0; the target's own file, if there is one,
  // stays.
  if (!PBfileExists(sdb_path(source).c_str())) return 0;
  return copyFile(target, source, kFile) == 0 ? 0 : -2;
}

int WDBequationCopyReload(int db, const char* target, const char* source) {
  if (!valid_db(db)) return -2;
  // The sheet is closed first, so that the one in memory does not outlive the file it came from.
  // It is opened again even when the copy failed, and the result is that of the copy.
  WDBequationClose(db);
  int r = WDBequationCopy(target, source);
  if (!openDBs[db].spec) open_sheet(db);
  return r;
}

int WDBequationReload(int db) {
  if (WDBequationClose(db) != 0) return -2;
  return WDBequationOpen(db);
}

int WDBequationDestroy(int db) {
  if (!valid_db(db)) return -2;
  WDBdatabase& d = openDBs[db];
  if (d.spec) {
    ss_statusClear(0);
    // Here the sheet is freed even for a writable database, as its file is about to go. If either
    // step fails, the file and the binding stay.
    if (ss_exit(d.spec, 0) != 0 || ss_free(d.spec) != 0) return -2;
  }
  d.spec = nullptr;
  d.openParts &= ~WDB_EQUATIONS;
  return WDBequationDeleteFile(d.path);
}

int WDBequationDeleteFile(const char* dir) {
  if (!dir) return 0;
  std::string path = sdb_path(dir);
  // A file that is already missing counts as deleted.
  return PBfileExists(path.c_str()) ? PBunlink(path.c_str()) : 0;
}

int WDBequationExists(const char* dir) { return dir && PBfileExists(sdb_path(dir).c_str()); }

SpecInstance* WDBinqEquation(int db) { return valid_db(db) ? openDBs[db].spec : nullptr; }

int WDBsetEquation(int db, SpecInstance* in) {
  if (!valid_db(db) || !(openDBs[db].openParts & WDB_EQUATIONS)) return -2;
  // The sheet bound before is not freed here; whoever replaces it must still hold it and release
  // it.
  openDBs[db].spec = in;
  return 0;
}

void WDBsetTimeEquationCallBack(int db, WDBtimeEqCallback fn) {
  if (valid_db(db)) openDBs[db].timeEqCallback = fn;
}

// The entries are filled in by position and must follow the member order of WDBpartOps. Several of
// them have the same signature, so swapping two would still compile.
const WDBpartOps wdbEquationOps = {
    op_open, WDBequationReload, WDBequationSave, WDBequationCopy, WDBequationClose, WDBequationDestroy,
    WDBequationDeleteFile,
};

// ---- values ----

int WDBgetSpecValue(int db, const char* name, SpecValue* out, int* status) {
  *out = SpecValue{};
  // Set before the first return, so that a caller may pass the value to WDBspecValueToTIME even
  // after a failure and get error 4 with time zero.
  out->unit = kUndefinedUnit;
  out->value = 0;
  *status = 0;
  SpecInstance* in = valid_db(db) ? openDBs[db].spec : nullptr;
  if (!in || !name) return -2;
  SpecSymbol* s = nullptr;
  SpecStatus keep = SpecStatusMask;
  SpecStatus st = ss_getSymbolID(in, name, 0, &s);
  SpecValue v{};
  v.unit = kUndefinedUnit;
  if (st == 0 && s) st = ss_getVarCell(in, s, 4, &v);
  // A failed lookup is reported to the caller, not left in the engine.
  SpecStatusMask = keep;
  *status = st;
  // A lookup without an error can still leave the unit undefined. The result is then -2 although
  // *status is 0, so callers must test the return value.
  if (st != 0 || !s || v.unit == kUndefinedUnit) return -2;
  out->unit = v.unit;
  out->value = v.value;
  return 0;
}

TIME WDBspecValueToTIME(int, const SpecValue* value, int* error) {
  TIME t{0, 0};
  int e = 0;
  // The unit is tested first, so a negative number in another unit gives 4, not 3. Zero is not
  // negative but lies under 1 ps and gives 1.
  if (!value || value->unit != kSeconds) e = 4;
  else if (value->value < 0) e = 3;
  else if (value->value < 1e-12) e = 1;
  else if (value->value > 1e6) e = 2;
  if (error) *error = e;
  if (e) return t;
  // Rounds to whole picoseconds and splits them at 10^9. 0.0025 s is 2,500,000,000 ps, which gives
  // hi 2 and lo 500,000,000. The limit of 10^6 s gives hi 10^9, which still fits into 32 bits.
  double ps = std::floor(value->value * 1e12 + 0.5);
  double hi = std::floor(ps / 1e9);
  t.hi = static_cast<int32_t>(hi);
  t.lo = static_cast<int32_t>(ps - hi * 1e9);
  return t;
}

// ---- bindings ----

int WDBtimePeriodVarInsert(int db, WDBtimePlate* plate, const char* name) {
  // A null name removes the binding and leaves the period at its last value. On memory failure the
  // plate ends up unbound.
  if (!plate || !rebind(&plate->periodVariable, name)) return -2;
  if (name && valid_db(db)) evaluate_period(db, plate);
  return 0;
}

void WDBtimePeriodVarDelete(WDBtimePlate* plate) {
  if (!plate) return;
  std::free(plate->periodVariable);
  plate->periodVariable = nullptr;
}

namespace {
// Null for an index out of range or a missing array. Callers pass it straight on, because
// bind_edge() and WDBedgeVarDelete() accept a null track.
WDBtrack* plate_track(WDBtimePlate* plate, int slot, int track) {
  if (!plate || slot < 0 || slot >= plate->levelCount || !plate->levels) return nullptr;
  WDBlevel& l = plate->levels[slot];
  if (track < 0 || track >= l.trackCount || !l.tracks) return nullptr;
  return &l.tracks[track];
}

int bind_edge(int db, WDBtrack* t, int edge, const char* name, const Codes& c, WDBtimePlate* plate, int track) {
  if (!t || edge < 0 || edge >= t->edgeCount || !t->edgeVariables) return -2;
  if (!rebind(&t->edgeVariables[edge], name)) return -2;
  // The result says that the binding was stored, not that the variable has a usable value; that
  // goes to the callback. With an invalid db the name is kept without being evaluated.
  if (name && valid_db(db)) evaluate_edge(db, t, edge, c, plate, track, false);
  return 0;
}
}  // namespace

int WDBtimeVarInsert(int db, WDBtimePlate* plate, int slot, int track, int edge, const char* name) {
  return bind_edge(db, plate_track(plate, slot, track), edge, name, kPlateEdge, plate, track);
}

void WDBtimeVarDelete(int, WDBtimePlate* plate, int slot, int track, int edge) {
  WDBedgeVarDelete(plate_track(plate, slot, track), edge);
}

void WDBtrackVarDelete(int, WDBtimePlate* plate, int slot, int track) {
  WDBtrack* t = plate_track(plate, slot, track);
  if (!t) return;
  // Runs to the capacity, not the edge count, so names left in places beyond the edges in use are
  // freed too.
  for (int e = 0; e < t->capacity; ++e) WDBedgeVarDelete(t, e);
}

void WDBedgeVarDelete(WDBtrack* track, int edge) {
  if (!track || !track->edgeVariables || edge < 0 || edge >= track->capacity) return;
  std::free(track->edgeVariables[edge]);
  track->edgeVariables[edge] = nullptr;
}

// For a track outside a plate: the callback gets a null plate, track 0 and the codes of kLoneEdge.
int WDBtrackVarSet(int db, WDBtrack* track, int edge, const char* name) {
  return bind_edge(db, track, edge, name, kLoneEdge, nullptr, 0);
}

// ---- re-evaluation ----

int WDBtimeVariableUpdate(int db) { return update(db, true); }
// The plates get new periods while the pattern rows keep theirs, so a caller that needs them to
// agree must use WDBtimeVariableUpdate.
int WDBtimeVarUpdateNoPattern(int db) { return update(db, false); }

// Drops the names and leaves the times, so periods and edges become fixed at their last evaluated
// values.
int WDBdetachVariables(int db) {
  if (!valid_db(db)) return -2;
  int n = 0;
  int* ids = WDBtimePlateInqAll(db, &n);
  std::vector<int> all(ids, ids + n);
  for (int id : all) {
    WDBtimePlate* p = WDBtimePlateInqByID(db, id);
    if (!p) continue;
    WDBtimePeriodVarDelete(p);
    if (p->levelCount < 1 || !p->levels) continue;
    for (int c = 0; c < p->levels[0].trackCount; ++c) WDBtrackVarDelete(db, p, 0, c);
  }
  for_each_tg_timing(db, [](WDBtgTiming& tm, int, int) {
    tm.repPeriodVariable.clear();
    for (auto& v : tm.edgeVariables) v.clear();
  });
  return 0;
}

// ---- TG bindings ----

namespace {
// Null when the TG is unknown or has no timing at that index; nothing is created here.
WDBtgTiming* tg_timing(int db, int set, int tg) {
  WDBtg* g = WDBtgInqByID(db, tg);
  if (!g || set < 0 || set >= static_cast<int>(g->timingSets.size())) return nullptr;
  return &g->timingSets[static_cast<size_t>(set)];
}
}  // namespace

int WDBtgRepPeriodVarInsert(int db, int set, int tg, const char* name) {
  // CreateTimingSet has to run before the timing is fetched: it makes sure that the entry exists,
  // and growing the vector could move entries a pointer already refers to.
  if (!valid_db(db) || !WDBtgInqByID(db, tg) || CreateTimingSet(WDBtesterTimingInq(db), set) != 0) return -2;
  WDBtgTiming* tm = tg_timing(db, set, tg);
  tm->repPeriodVariable = name ? name : "";
  // Without a name the former period stays, now unbound. The edge variant below takes a time for
  // that case instead.
  if (name && *name) tm->repPeriod = evaluate_tg(db, tm->repPeriodVariable, kTgRep, set, tg, 0);
  return 0;
}

void WDBtgRepPeriodVarDelete(int db, int set, int tg) {
  if (WDBtgTiming* tm = tg_timing(db, set, tg)) tm->repPeriodVariable.clear();
}

int WDBtgEdgeVarInsert(int db, int set, int tg, int edge, const char* name, TIME time) {
  WDBtg* g = valid_db(db) ? WDBtgInqByID(db, tg) : nullptr;
  if (!g || edge < 0 || edge >= g->edgeCount || CreateTimingSet(WDBtesterTimingInq(db), set) != 0) return -2;
  WDBtgTiming* tm = tg_timing(db, set, tg);
  // The edge was checked against edgeCount, so the timing's vectors must hold at least that many
  // entries.
  tm->edgeVariables[static_cast<size_t>(edge)] = name ? name : "";
  if (name && *name)
    tm->edgeTimes[static_cast<size_t>(edge)] = evaluate_tg(db, tm->edgeVariables[static_cast<size_t>(edge)], kTgEdge, set, tg, edge);
  else
    tm->edgeTimes[static_cast<size_t>(edge)] = time;
  return 0;
}

int WDBtgEdgeVarDelete(int db, int set, int tg, int edge) {
  WDBtg* g = WDBtgInqByID(db, tg);
  if (!g || edge < 0 || edge >= g->edgeCount) return -2;
  // Unlike the insertion, this creates no timing set. A missing one has no binding to remove and
  // still gives 0, and the edge keeps its last time.
  if (WDBtgTiming* tm = tg_timing(db, set, tg)) tm->edgeVariables[static_cast<size_t>(edge)].clear();
  return 0;
}
