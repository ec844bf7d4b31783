// Row queries through loops, calls and repetitions; inserting, deleting and
// rewriting rows with their sums kept right; the recount of sums that
// depend on subroutines, periods and named cycles; loop partners, searches
// for a row of a kind, nesting depths and the recursion test.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/qrb_timer.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/equation.h"
#include "lib/xpt/xpt_endian.h"
#include "tester/zip/page_file.h"

namespace {

// Deepest nesting of loops and calls a query or an edit follows.
constexpr int kMaxNesting = 302;

bool pat_open(int db) {
  return db >= 0 && db < WDB_MAX_OPEN && openDBs[db].inUse && (openDBs[db].openParts & WDB_PATTERNS);
}

// Adds the four sums and leaves type, page and ref of a alone, so a keeps naming its own entry.
void add_pos(WDBkey* a, const WDBkey& b) {
  a->duration = addTIME(a->duration, b.duration);
  a->rows += b.rows;
  a->cycles += b.cycles;
  a->addresses += b.addresses;
}

WDBkey rows_key(int32_t rows) {
  WDBkey k = zeroKey;
  k.rows = rows;
  return k;
}

// The full ref word of a row (loop body root, subroutine, first scan run).
int32_t row_ref(int db, int32_t id) {
  // The ref is taken from the row because a key entry holds it in 16 bits only.
  WDBpatternRow* r = wdbRowRead(db, id);
  if (!r) return -1;
  int32_t ref = r->ref();
  wdbRowRelease(db, r);
  return ref;
}

bool is_vector(int type) { return type == WDB_ROW_VECTOR || type == WDB_ROW_SCAN || type == WDB_ROW_VECTOR2; }

// Remakes the entry of the loop start at row number `at` of tree t.
int refresh_loop_start(int db, int32_t t, int32_t at, int32_t id) {
  // The entry of a loop start carries the sums of its body. After a change inside the body it must
  // be derived again at every level on the way out, or the outer tree keeps the old sums.
  WDBpatternRow* r = wdbRowRead(db, id);
  if (!r) return -2;
  WDBkey e = patternRowEntry(db, r);
  wdbRowRelease(db, r);
  WDBkey k = rows_key(at);
  return Breplace(db, t, &k, &e, WDB_BY_ROW);
}

// Walks down one tree per level. Blookup turns q into the entry found with the sums in front of
// it; r, a, c and d gather these, and what is left of the request is looked up in the loop body or
// called subroutine. A lookup by id reads the row directly and leaves the position in key
// untouched.
WDBpatternRow* inq_row(int db, int subroutine, WDBkey* key, int method, bool scan) {
  if (!pat_open(db) || !key) return nullptr;
  if (method == WDB_BY_ID) return wdbRowHandOut(db, wdbRowRead(db, key->page));
  int32_t t = wdbPatternTree(db, subroutine);
  if (t < 0) return nullptr;
  int32_t start = wdbStartAddress(db, subroutine);
  if (method == WDB_BY_ADDRESS) {
    key->addresses -= start;
    if (key->addresses < 0) return nullptr;
  }
  WDBkey q = *key;
  int32_t r = 0, a = 0, c = 0;
  TIME d = zeroTIME;
  bool inCall = false;
  for (int level = 0; level <= kMaxNesting; ++level) {
    if (t < 0 || Blookup(db, t, &q, method) != 0) return nullptr;
    WDBpatternRow* row = wdbRowRead(db, q.page);
    if (!row) return nullptr;
    // Rows and addresses stop counting once a call is entered: a row found inside a subroutine is
    // reported at the row number of the outermost call, while its cycles and time run on.
    if (!inCall) {
      r += q.rows;
      a += q.addresses;
    }
    c += q.cycles;
    d = addTIME(d, q.duration);
    int type = row->type();
    bool answer = true;
    int32_t next = -1;
    if (type == WDB_ROW_LOOP_START) {
      // By row, the loop start itself is the answer when its number is reached. Otherwise it
      // counts as one row and the body is numbered from 0: with a loop start at row 5, a request
      // for row 8 looks for row 2 of the body.
      if (!(method == WDB_BY_ROW && r >= key->rows)) {
        answer = false;
        if (!inCall) r += 1;
        next = row->ref();
      }
    } else if (type == WDB_ROW_CALL && method != WDB_BY_ROW) {
      answer = false;
      next = wdbPatternTree(db, row->ref());
      inCall = true;
    }
    int32_t h = 0;
    int32_t repeat = row->repeat();
    // Whole passes before the wanted point are skipped by arithmetic. For a loop at cycle 100 with
    // 10 cycles a pass and repeat 5, cycle 137 gives h = 3 and c = 130, and the body is searched
    // for cycle 7.
    if (method != WDB_BY_ROW && repeat > 1) {
      WDBkey one = zeroKey;
      if (type == WDB_ROW_LOOP_START || type == WDB_ROW_CALL) {
        if (next >= 0) Bduration(db, next, &one);
      } else if (type == WDB_ROW_ADDR_INC) {
        one.rows = one.cycles = 1;
        one.addresses = row->addressIncrement();
        one.duration = row->duration();
      } else {
        one.rows = one.cycles = one.addresses = 1;
        one.duration = WDBrowDuration(db, row, nullptr);
      }
      if (method == WDB_BY_CYCLE) {
        h = one.cycles > 0 ? (key->cycles - c) / one.cycles : 0;
      } else if (!(one.duration == zeroTIME) && cmpTIME(key->duration, d) > 0) {
        TIME quotient = divTIME(subTIME(key->duration, d), one.duration);
        h = quotient.hi > 0 ? repeat - 1 : TIMEtol(quotient);
      }
      // A point behind the last pass stays in the last pass, and one before the first in pass 0.
      h = std::clamp(h, 0, repeat - 1);
      if (h > 0) {
        c += h * one.cycles;
        d = addTIME(d, multTIME(one.duration, ltoTIME(h)));
      }
    }
    if (answer) {
      WDBkey out = q;
      out.rows = r;
      out.cycles = c;
      // The start address was taken off for the search inside the tree, so it is added back here.
      out.addresses = a + start;
      out.duration = d;
      *key = out;
      // For a scan row h is the pass that was hit, and the row is changed in place to the state of
      // that pass. A lookup by row keeps the scan row as stored.
      if (scan && type == WDB_ROW_SCAN && method != WDB_BY_ROW && !WDBrowStateToWaveform(db, row, h, row)) {
        wdbRowRelease(db, row);
        return nullptr;
      }
      return wdbRowHandOut(db, row);
    }
    wdbRowRelease(db, row);
    switch (method) {
      case WDB_BY_ROW: q.rows = key->rows - r; break;
      case WDB_BY_CYCLE: q.cycles = key->cycles - c; break;
      case WDB_BY_TIME: q.duration = subTIME(key->duration, d); break;
      default: q.addresses = key->addresses - a; break;
    }
    t = next;
  }
  return nullptr;
}

// ---- editing inside one tree ----

int tree_insert(int db, int32_t t, WDBkey* key, int method, WDBpatternRow* row, int depth);

// A position inside a loop, or on its end row, belongs to the body's tree and is handled by
// recursion; a position on the loop start inserts in front of the loop. On return key holds the
// position counted in tree t.
int tree_insert(int db, int32_t t, WDBkey* key, int method, WDBpatternRow* row, int depth) {
  if (depth > kMaxNesting) return -1;
  WDBkey p = *key;
  if (Blookup(db, t, &p, method) == 0 &&
      (p.type == WDB_ROW_LOOP_END || (p.type == WDB_ROW_LOOP_START && p.rows < key->rows))) {
    if (p.type == WDB_ROW_LOOP_END) {
      WDBkey s = *key;
      if (Bprev(db, t, &s, method) != 0 || s.type != WDB_ROW_LOOP_START) return -1;
      p = s;
    }
    int32_t loopId = p.page;
    // With a loop start at row 5 and three body rows, the end is row 9. Inserting at 9 gives inner
    // row 3, which is behind the last body row; inserting at 7 gives inner row 1.
    WDBkey inner = rows_key(key->rows - p.rows - 1);
    int r = tree_insert(db, row_ref(db, loopId), &inner, method, row, depth + 1);
    if (r < 0) return -1;
    if (refresh_loop_start(db, t, p.rows, loopId) != 0) return -1;
    WDBkey out = p;
    add_pos(&out, inner);
    out.rows += 1;
    *key = out;
    return r;
  }
  if (row->type() == WDB_ROW_LOOP_START) {
    int32_t body = BnewRoot(db);
    if (body < 0) return -1;
    if (body > INT16_MAX) {  // a key entry carries the body's root in 16 bits
      PageFree(openDBs[db].keyFile, body);
      return -1;
    }
    row->setRef(body);
  }
  // The entry is derived after setRef, because it has to carry the root of the new body.
  WDBkey e = patternRowEntry(db, row);
  if (Binsert(db, t, key, &e, method) != 0) return -1;
  wdbRowWrite(db, row);
  // A loop is two neighbouring entries, start and end, with the body in a tree of its own. The new
  // body is empty, so the end goes in one row behind the start. unloop and WDBpatternInqMatch find
  // the partner as the next or previous entry.
  if (row->type() == WDB_ROW_LOOP_START) {
    WDBpatternRow* end = WDBpatternNew(db);
    if (!end) return -1;
    end->setType(WDB_ROW_LOOP_END);
    end->setRepeat(row->repeat());
    size_t room = static_cast<size_t>(WDBpatternTrueWidth(db));
    size_t n = strnlen(row->name(), room - 1);
    std::memcpy(end->name(), row->name(), n);
    end->name()[n] = 0;
    WDBkey ek = patternRowEntry(db, end);
    WDBkey at = rows_key(key->rows + 1);
    int r = Binsert(db, t, &at, &ek, WDB_BY_ROW);
    wdbRowWrite(db, end);
    WDBpatternFree(db, end);
    if (r != 0) return -1;
  }
  return row->rowId();
}

void free_row_page(int db, int32_t id) { PageFree(openDBs[db].rowFile, id); }

// Re-inserting the rows of a dissolved loop body.
int32_t g_unloopTree = -1;
int32_t g_unloopAt = 0;
int g_unloopFailed = 0;
// Called by BdeleteTree with an entry alone, so the target comes from the variables above. The
// position does not advance: a later entry lands in front of an earlier one, and the body keeps
// its order when entries arrive last to first.
void unloopReinsert(int db, const WDBkey* e) {
  WDBkey k = rows_key(g_unloopAt);
  if (Binsert(db, g_unloopTree, &k, e, WDB_BY_ROW) != 0) g_unloopFailed = 1;
}

// Dissolves the loop whose start or end is p and moves its body rows into tree t. Without e both
// end rows go; with e the side named by p becomes e and the other side goes.
int unloop(int db, int32_t t, const WDBkey& p, const WDBkey* e) {
  WDBkey s = p, l = p;
  bool start = p.type == WDB_ROW_LOOP_START;
  if (start) {
    if (Bnext(db, t, &l, WDB_BY_ROW) != 0 || l.type != WDB_ROW_LOOP_END) return -2;
  } else {
    if (Bprev(db, t, &s, WDB_BY_ROW) != 0 || s.type != WDB_ROW_LOOP_START) return -2;
  }
  // The caller may have rewritten the loop start's buffer already (its ref
  // included): its key entry still names the body.
  int32_t body = -1;
  if (WDBpatternRow* r = wdbRowRead(db, s.page)) {
    // The body root has to be known before the steps below, which may free the page of the start
    // row.
    body = r->type() == WDB_ROW_LOOP_START ? r->ref() : static_cast<uint16_t>(s.ref);
    wdbRowRelease(db, r);
  }
  // The end is handled before the start: it lies behind it, so removing it leaves the start's row
  // number valid, while the other order would shift the end.
  if (start || !e) {
    WDBkey k = l;
    if (Bdelete(db, t, &k, WDB_BY_ROW) != 0) return -2;
    free_row_page(db, l.page);
  } else {
    WDBkey k = l;
    if (Breplace(db, t, &k, e, WDB_BY_ROW) != 0) return -2;
  }
  if (start && e) {
    WDBkey k = s;
    if (Breplace(db, t, &k, e, WDB_BY_ROW) != 0) return -2;
  } else {
    WDBkey k = s;
    if (Bdelete(db, t, &k, WDB_BY_ROW) != 0) return -2;
    free_row_page(db, s.page);
  }
  if (body >= 0) {
    g_unloopTree = t;
    g_unloopAt = s.rows;
    g_unloopFailed = 0;
    BdeleteTree(db, body, unloopReinsert);
    if (g_unloopFailed) return -2;
  }
  return 0;
}

int tree_delete(int db, int32_t t, WDBkey* key, int method, int depth) {
  if (depth > kMaxNesting) return -2;
  WDBkey p = *key;
  if (Blookup(db, t, &p, method) != 0) return -2;
  if (p.type != WDB_ROW_LOOP_START && p.type != WDB_ROW_LOOP_END) {
    if (p.type == WDB_ROW_SCAN) {
      WDBpatternRow* row = wdbRowRead(db, p.page);
      if (!row) return -2;
      // The count of run pages bounds the walk, so a chain that leads back into itself still ends.
      int limit = PageLength(openDBs[db].runFile) + 1;
      for (int32_t id = row->ref(); id != -1 && limit-- > 0;) {
        unsigned char* run = PageRead(openDBs[db].runFile, id & 0xFFFFFF);
        if (!run) break;
        // The link must be read before the run is deleted. The low 24 bits of a run's id are its
        // page number, while WDBdeleteScanRun takes the whole id.
        int32_t next = xpt_get_be32s(run + 12);
        PageUnreserve(openDBs[db].runFile, id & 0xFFFFFF);
        if (!WDBdeleteScanRun(db, row, id)) {
          wdbRowRelease(db, row);
          return -2;
        }
        id = next;
      }
      wdbRowRelease(db, row);
    }
    if (Bdelete(db, t, key, method) != 0) return -2;
    free_row_page(db, p.page);
    return 0;
  }
  // Deleting either end row of a loop dissolves the loop; its body rows stay in the pattern, one
  // level further out.
  if (p.type == WDB_ROW_LOOP_END || p.rows >= key->rows) return unloop(db, t, p, nullptr);
  int32_t loopId = p.page;
  WDBkey inner = rows_key(key->rows - p.rows - 1);
  if (tree_delete(db, row_ref(db, loopId), &inner, method, depth + 1) != 0) return -2;
  if (refresh_loop_start(db, t, p.rows, loopId) != 0) return -2;
  WDBkey out = p;
  add_pos(&out, inner);
  out.rows += 1;
  *key = out;
  return 0;
}

int tree_write(int db, int32_t t, WDBkey* key, WDBpatternRow* row, WDBkey* e, int depth) {
  if (depth > kMaxNesting) return -2;
  WDBkey p = *key;
  if (Blookup(db, t, &p, WDB_BY_ROW) != 0) return -2;
  if (p.type == WDB_ROW_LOOP_START && p.rows < key->rows) {
    int32_t loopId = p.page;
    WDBkey inner = rows_key(key->rows - p.rows - 1);
    if (tree_write(db, row_ref(db, loopId), &inner, row, e, depth + 1) != 0) return -2;
    if (refresh_loop_start(db, t, p.rows, loopId) != 0) return -2;
    add_pos(&p, inner);
    p.rows += 1;
    *key = p;
    return 0;
  }
  // An entry can be replaced in place when the type stays the same or the old row was not an end
  // row of a loop. Otherwise the loop has to be dissolved first, at the end of this function.
  if (p.type == e->type || (p.type != WDB_ROW_LOOP_START && p.type != WDB_ROW_LOOP_END)) {
    bool newLoop = e->type == WDB_ROW_LOOP_START && p.type != WDB_ROW_LOOP_START;
    if (newLoop) {
      // A row rewritten as a loop start gets an empty body of its own.
      int32_t body = BnewRoot(db);
      if (body < 0) return -2;
      if (body > INT16_MAX) {
        PageFree(openDBs[db].keyFile, body);
        return -2;
      }
      // The ref changes here, so the entry derived by the caller is out of date and is made again.
      row->setRef(body);
      *e = patternRowEntry(db, row);
    }
    WDBkey k = *key;
    if (Breplace(db, t, &k, e, WDB_BY_ROW) != 0) return -2;
    if (newLoop) {
      WDBpatternRow* end = WDBpatternNew(db);
      if (!end) return -2;
      end->setType(WDB_ROW_LOOP_END);
      WDBkey ek = patternRowEntry(db, end);
      WDBkey at = rows_key(key->rows + 1);
      int r = Binsert(db, t, &at, &ek, WDB_BY_ROW);
      wdbRowWrite(db, end);
      WDBpatternFree(db, end);
      if (r != 0) return -2;
    }
    return 0;
  }
  if (unloop(db, t, p, e) != 0) return -2;
  *key = p;
  return 0;
}

void mark_plate(int db, const WDBpatternRow* row) {
  if (!is_vector(row->type()) || row->timePlate() < 0) return;
  if (WDBtimePlate* p = WDBtimePlateInqByID(db, row->timePlate())) p->fromFile = 1;
}

// ---- recount ----

int recount_sub(int db, int s, int32_t id, int kind, int flag) {
  // Marked as visited before its tree is walked, so a chain of calls leading back here ends. Until
  // the walk is done changed stays 0, and a caller met on the way takes this subroutine as
  // unchanged.
  WDBsubroutine& r = openDBs[db].subroutines[s];
  r.visited = 1;
  r.changed = 0;
  r.summary.page = r.root;
  int changed = r.root >= 0 ? BcomputeKeys(db, &r.summary, id, kind, flag) : 0;
  // After an edit the tree of the subroutine already holds its new sums, so the walk may find
  // nothing to change. Its callers must be renewed all the same, hence the forced mark; id -1
  // forces it for every subroutine.
  if (kind == 4 && (id == s || id == -1)) changed = 1;
  r.changed = static_cast<char>(changed);
  return changed;
}

// ---- nesting ----
int* g_calls = nullptr;
int* g_loops = nullptr;
int g_capacity = 0;
bool g_cycle = false;

int nesting_of(int db, int i, int* out);

// The return value is the call depth and *out the loop depth. A loop around a call to a subroutine
// that has one loop and no calls gives 1 and 2: the call adds one call level, the loop adds one
// loop level.
int nesting_entry(int db, const WDBkey* e, int* out) {
  if (e->type == WDB_ROW_LOOP_START) {
    int o = 0;
    int c = Bmax(db, row_ref(db, e->page), nesting_entry, &o);
    *out = o + 1;
    return c;
  }
  // An index out of range yields -1 there, so such a call counts as depth 0.
  if (e->type == WDB_ROW_CALL) return nesting_of(db, e->ref, out) + 1;
  *out = 0;
  return 0;
}

int nesting_of(int db, int i, int* out) {
  *out = 0;
  if (i < 0 || i >= g_capacity) return -1;
  // -1 means not computed, -3 being computed, and other values are finished results that are used
  // again. Meeting -3 means the walk has come back to a subroutine it is still inside.
  if (g_calls[i] == -3) {  // the subroutine calls itself
    g_cycle = true;
    return 0;
  }
  int32_t root = openDBs[db].subroutines[i].root;
  if (g_calls[i] == -1 && root >= 0) {
    g_calls[i] = -3;
    int o = 0;
    g_calls[i] = Bmax(db, root, nesting_entry, &o);
    g_loops[i] = o;
  }
  *out = std::max(g_loops[i], 0);
  return g_calls[i];
}

// ---- recursion test ----
bool g_mainVisited = false;
int visit_sub(int db, int a, int b);
// A nonzero result means that subroutine a was reached; it is passed up through loops and calls
// alike.
int visit_entry(int db, const WDBkey* e, void* arg) {
  int a = *static_cast<int*>(arg);
  if (e->type == WDB_ROW_LOOP_START) return Btraverse(db, row_ref(db, e->page), visit_entry, arg);
  if (e->type == WDB_ROW_CALL) return visit_sub(db, a, e->ref);
  return 0;
}
// Tells whether a can be reached from b through calls, b itself included. The visited marks let
// each body be walked once, which also ends the search on call cycles. The main pattern has no
// subroutine record, so its mark is g_mainVisited.
int visit_sub(int db, int a, int b) {
  if (b == a) return 1;
  WDBdatabase& d = openDBs[db];
  if (b == -1) {
    if (g_mainVisited) return 0;
    g_mainVisited = true;
  } else {
    if (b < -1 || b >= d.subroutineCapacity || d.subroutines[b].visited) return 0;
    d.subroutines[b].visited = 1;
  }
  int32_t t = wdbPatternTree(db, b);
  return t >= 0 ? Btraverse(db, t, visit_entry, &a) : 0;
}

// ---- next row of a kind ----
int next_match(int db, const WDBkey* e, int offset, int type, int value) {
  // offset counts rows within this entry: 0 is the entry itself, more lies in its loop body.
  // Offset 3 searches the body from row 2, and a hit at body row 4 returns 5. A value can match
  // the ref or, for vector rows, an existing named cycle.
  if (offset == 0 && e->type == type) {
    if (value == -1 || value == e->ref) return 0;
    if (is_vector(type) && value > 0 && value == e->cycle && WDBcycleInqById(db, value, nullptr)) return 0;
  }
  if (e->type == WDB_ROW_LOOP_START) {
    int r = Bfind(db, row_ref(db, e->page), offset - 1, type, value, next_match);
    return r >= 0 ? r + 1 : -1;
  }
  return -1;
}

}  // namespace

// ---- queries ----

WDBpatternRow* WDBpatternInqRow(int db, int subroutine, WDBkey* key, int method) {
  return inq_row(db, subroutine, key, method, true);
}

// Like WDBpatternInqRow, but a scan row is returned as stored, not as the state of the pass that
// was hit.
WDBpatternRow* WDBpatternInqRowNoScan(int db, int subroutine, WDBkey* key, int method) {
  return inq_row(db, subroutine, key, method, false);
}

int WDBpatternInqTimePlate(int db, int subroutine, WDBkey* key, int method) {
  WDBpatternRow* row = WDBpatternInqRow(db, subroutine, key, method);
  // -1 is returned when there is no such row, the same value a row without a plate gives.
  if (!row) return -1;
  int tp = row->timePlate();
  WDBpatternFree(db, row);
  return tp;
}

int WDBpatternLength(int db, int subroutine, WDBkey* out) {
  *out = zeroKey;
  int32_t t = wdbPatternTree(db, subroutine);
  if (t >= 0) Bduration(db, t, out);
  return db;
}

// Adds the main pattern and all subroutines. Body rows count once whatever the repeat, and a call
// counts as one row.
int WDBpatternRowCount(int db) {
  if (!pat_open(db)) return 0;
  WDBkey k;
  WDBpatternLength(db, -1, &k);
  int n = k.rows;
  for (int s = WDBsubrInqFirst(db); s >= 0; s = WDBsubrInqNext(db)) {
    WDBpatternLength(db, s, &k);
    n += k.rows;
  }
  return n;
}

// ---- edits ----

void wdbRecountOrDefer(int db, int subroutine) {
  // Sums in calling rows are taken from subroutines alone, so an edit of the main pattern leaves
  // no other tree to renew.
  if (subroutine == -1) return;
  WDBdatabase& d = openDBs[db];
  if (d.deferDepth != 0) {
    // -2 means nothing pending, an index one subroutine, and -1 several. Edits in 3, 3 and 7 take
    // it from -2 to 3, 3 and then -1, which stands for a recount of all.
    d.pendingRecount = d.pendingRecount == -2 || d.pendingRecount == subroutine ? subroutine : -1;
  } else {
    patternRecount(db, subroutine, 4, 0);
  }
}

int WDBpatternInsert(int db, int subroutine, WDBkey* key, int method, WDBpatternRow* row) {
  if (!pat_open(db) || !key || !row) return -1;
  int32_t t = wdbPatternTree(db, subroutine);
  if (t < 0) return -1;
  int32_t start = wdbStartAddress(db, subroutine);
  if (method == WDB_BY_ADDRESS) {
    key->addresses -= start;
    if (key->addresses < 0) return -1;
  }
  int id = tree_insert(db, t, key, method, row, 0);
  if (id < 0) return -1;
  key->addresses += start;
  mark_plate(db, row);
  wdbRecountOrDefer(db, subroutine);
  return id;
}

int WDBpatternDelete(int db, int subroutine, WDBkey* key, int method) {
  if (!pat_open(db) || !key) return -2;
  int32_t t = wdbPatternTree(db, subroutine);
  if (t < 0) return -2;
  int32_t start = wdbStartAddress(db, subroutine);
  if (method == WDB_BY_ADDRESS) {
    key->addresses -= start;
    if (key->addresses < 0) return -2;
  }
  if (tree_delete(db, t, key, method, 0) != 0) return -2;
  if (method == WDB_BY_ADDRESS) key->addresses += start;
  wdbRecountOrDefer(db, subroutine);
  return 0;
}

int WDBpatternWrite(int db, int subroutine, WDBkey* key, int method, WDBpatternRow* row) {
  if (!pat_open(db) || !key || !row) return -2;
  // By id the row is written without touching a tree entry, apart from the recount that follows.
  if (method != WDB_BY_ID) {
    int32_t t = wdbPatternTree(db, subroutine);
    if (t < 0) return -2;
    int32_t start = wdbStartAddress(db, subroutine);
    WDBkey e = patternRowEntry(db, row);
    if (method == WDB_BY_ADDRESS) {
      key->addresses -= start;
      if (key->addresses < 0) return -2;
    }
    if (tree_write(db, t, key, row, &e, 0) != 0) return -2;
    if (method == WDB_BY_ADDRESS) key->addresses += start;
  }
  mark_plate(db, row);
  // The row is written after tree_write, which may have given it the root of a new loop body.
  wdbRowWrite(db, row);
  wdbRecountOrDefer(db, subroutine);
  return 0;
}

int WDBpatternDeferUpdate(int db) {
  if (pat_open(db)) ++openDBs[db].deferDepth;
  return db;
}

int WDBpatternResumeUpdate(int db) {
  if (!pat_open(db)) return db;
  // The update runs while this level of deferral still counts; the depth then drops by one and
  // does not go below 0.
  WDBpatternUpdate(db);
  if (openDBs[db].deferDepth > 0) --openDBs[db].deferDepth;
  return db;
}

int WDBpatternUpdateCycles(int db, int index) {
  if (pat_open(db)) patternRecount(db, index, 5, 0);
  return 0;
}

int WDBpatternUpdatePeriods(int db, const WDBtimePlate* plate) {
  if (pat_open(db) && plate) patternRecount(db, plate->id, 5, 0);
  return 0;
}

int WDBpatternDeleteTimePlate(int db, int id) {
  if (pat_open(db)) patternRecount(db, id, 5, 1);
  return 0;
}

void patternRecount(int db, int id, int kind, int flag) {
  if (!pat_open(db)) return;
  WDBdatabase& d = openDBs[db];
  // The marks must be cleared first, since recount_sub sets them and a stale one would skip a
  // subroutine. A subroutine reached through a call is done by then and is passed over in the loop
  // below. The main pattern comes last, when the summaries it needs are complete.
  for (int i = 0; i < d.subroutineCapacity; ++i) d.subroutines[i].visited = 0;
  for (int i = 0; i < d.subroutineCapacity; ++i)
    if (d.subroutines[i].name && !d.subroutines[i].visited) recount_sub(db, i, id, kind, flag);
  WDBkey main = zeroKey;
  main.page = d.patternRoot;
  BcomputeKeys(db, &main, id, kind, flag);
}

// Renews one tree entry and returns 1 if it changed, so that the sums above it can follow. It
// works in mutual recursion with BcomputeKeys: a loop start sums its body again, a call takes the
// callee's summary.
int patternComputeKey(int db, WDBkey* entry, int32_t id, int kind, int flag) {
  WDBdatabase& d = openDBs[db];
  WDBkey s = zeroKey;
  int changed = 0;
  int32_t repeat = 0;
  if (entry->type == WDB_ROW_LOOP_START) {
    WDBpatternRow* row = wdbRowRead(db, entry->page);
    if (!row) return 0;
    repeat = row->repeat();
    s.page = row->ref();
    wdbRowRelease(db, row);
    changed = s.page >= 0 ? BcomputeKeys(db, &s, id, kind, flag) : 0;
    s.rows += 1;
  } else if (entry->type == WDB_ROW_CALL) {
    WDBpatternRow* row = wdbRowRead(db, entry->page);
    if (!row) return 0;
    repeat = row->repeat();
    int callee = row->ref();
    if (kind == 4 && flag && id == callee) {
      // The called subroutine was deleted: the call becomes a vector row.
      row->setType(WDB_ROW_VECTOR);
      row->setRef(-1);
      row->setTimePlate(-1);
      row->setCycle(-1);
      row->setDuration(zeroTIME);
      wdbRowWrite(db, row);
      wdbRowRelease(db, row);
      entry->type = WDB_ROW_VECTOR;
      entry->ref = -1;
      entry->cycle = -1;
      s.duration = DEFAULT_PERIOD;
      s.rows = s.cycles = s.addresses = 1;
      changed = 1;
    } else {
      wdbRowRelease(db, row);
      if (callee < 0 || callee >= d.subroutineCapacity || !d.subroutines[callee].name) return 0;
      // The callee is recounted on demand, so its summary is up to date before it is used,
      // whatever the order of the subroutine indexes.
      if (!d.subroutines[callee].visited) recount_sub(db, callee, id, kind, flag);
      s = d.subroutines[callee].summary;
      s.rows = 1;
      s.addresses = 0;  // a call occupies no tester addresses of its caller
      changed = d.subroutines[callee].changed;
    }
  } else if (is_vector(entry->type) && kind == 5 && (id == entry->ref || id == entry->cycle)) {
    WDBpatternRow* row = wdbRowRead(db, entry->page);
    if (!row) return 0;
    // id is compared with both the plate and the cycle of a row, so a row may be here for its
    // cycle alone; this test keeps its plate in that case.
    if (flag && row->timePlate() == id) {
      row->setTimePlate(-1);
      wdbRowWrite(db, row);
    }
    // The row's measures as an insert computes them: a named cycle takes
    // precedence over the plate's period, and the full repeat counts.
    WDBkey e = patternRowEntry(db, row);
    wdbRowRelease(db, row);
    bool differs = !(e.duration == entry->duration) || e.cycles != entry->cycles || e.ref != entry->ref ||
                   e.cycle != entry->cycle || e.addresses != entry->addresses;
    *entry = e;
    return differs ? 1 : 0;
  } else {
    return 0;
  }
  if (!changed) return 0;
  entry->rows = s.rows;
  entry->addresses = s.addresses;
  if (repeat <= 0) {
    entry->duration = zeroTIME;
    entry->cycles = 0;
  } else if (repeat == 1) {
    entry->duration = s.duration;
    entry->cycles = s.cycles;
  } else {
    // The repeat multiplies cycles and time, but not rows or addresses. A loop with 4 body rows,
    // 10 cycles and repeat 5 counts 5 rows, its start included, and 50 cycles.
    entry->cycles = repeat * s.cycles;
    entry->duration = multTIME(s.duration, ltoTIME(repeat));
  }
  return 1;
}

// ---- loop partners, searches, nesting, recursion ----

WDBpatternRow* WDBpatternInqMatch(int db, int subroutine, const WDBkey* key, WDBkey* out) {
  if (!pat_open(db) || !key || !out) return nullptr;
  if (key->type != WDB_ROW_LOOP_START && key->type != WDB_ROW_LOOP_END) return nullptr;
  int32_t t = wdbPatternTree(db, subroutine);
  int32_t start = wdbStartAddress(db, subroutine);
  *out = rows_key(key->rows);
  int32_t r = 0, c = 0, a = 0;
  TIME d = zeroTIME;
  for (int level = 0; level <= kMaxNesting && t >= 0; ++level) {
    if (Blookup(db, t, out, WDB_BY_ROW) != 0) return nullptr;
    int32_t n = out->rows;
    // Below the wanted row the entry found is a loop around it, so the search goes into the body.
    // With an outer loop at row 2 and the wanted start at 5, r becomes 3 and body row 2 is looked
    // up; then 3 + 2 reaches 5 and the partner is the neighbouring entry.
    if (r + n >= key->rows) {
      int rc = key->type == WDB_ROW_LOOP_START ? Bnext(db, t, out, WDB_BY_ROW) : Bprev(db, t, out, WDB_BY_ROW);
      if (rc != 0) return nullptr;
      out->rows += r;
      out->cycles += c;
      out->addresses += start + a;
      out->duration = addTIME(out->duration, d);
      return wdbRowHandOut(db, wdbRowRead(db, out->page));
    }
    d = addTIME(d, out->duration);
    r += n + 1;
    c += out->cycles;
    a += out->addresses;
    t = row_ref(db, out->page);
    *out = rows_key(key->rows - r);
  }
  return nullptr;
}

int WDBpatternNext(int db, int subroutine, int start, int type, int value) {
  int32_t t = wdbPatternTree(db, subroutine);
  if (t < 0) return -1;
  // A value is compared for calls and vector rows; for other types -1 makes any row of the type
  // match.
  if (!(type == WDB_ROW_CALL || is_vector(type))) value = -1;
  return Bfind(db, t, start, type, value, next_match);
}

// Returns the number of subroutine slots, and the arrays asked for then belong to the caller, made
// with new[]. A slot without a tree keeps -1. On failure both pointers stay null.
int WDBpatternInqNesting(int db, int** calls, int** loops) {
  if (calls) *calls = nullptr;
  if (loops) *loops = nullptr;
  if (!pat_open(db)) return -1;
  WDBdatabase& d = openDBs[db];
  g_capacity = d.subroutineCapacity;
  g_calls = new int[static_cast<size_t>(std::max(g_capacity, 1))];
  g_loops = new int[static_cast<size_t>(std::max(g_capacity, 1))];
  std::fill(g_calls, g_calls + g_capacity, -1);
  std::fill(g_loops, g_loops + g_capacity, -1);
  g_cycle = false;
  // Cleared first, so that a fault seen after the loop comes from this walk.
  wdbBtreeFault = 0;
  for (int i = 0; i < g_capacity && !g_cycle; ++i) {
    if (g_calls[i] != -1 || d.subroutines[i].root == -1) continue;
    int o = 0;
    nesting_of(db, i, &o);
  }
  if (g_cycle || wdbBtreeFault) {
    delete[] g_calls;
    delete[] g_loops;
    g_calls = g_loops = nullptr;
    wdbSetStatus(static_cast<unsigned>(db), g_cycle ? 5 : 22);
    return -1;
  }
  if (calls)
    *calls = g_calls;
  else
    delete[] g_calls;
  if (loops)
    *loops = g_loops;
  else
    delete[] g_loops;
  g_calls = g_loops = nullptr;
  return g_capacity;
}

int* WDBsubrInqNesting(int db) {
  int* calls = nullptr;
  WDBpatternInqNesting(db, &calls, nullptr);
  return calls;
}

// Tells whether a call of b placed in a would lead back to a: it returns 1 when b is a or reaches
// it through calls. For the main pattern as a the answer is 0.
int WDBpatternInqRecursive(int db, int a, int b) {
  if (a == -1 || !pat_open(db)) return 0;
  WDBdatabase& d = openDBs[db];
  for (int i = 0; i < d.subroutineCapacity; ++i) d.subroutines[i].visited = 0;
  g_mainVisited = false;
  return visit_sub(db, a, b);
}
