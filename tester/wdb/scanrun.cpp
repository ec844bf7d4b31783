// Scan runs (16-byte pages of wdb.rd linked from a scan row) and the upkeep
// of the scan-cycle counts of scan rows when chains change.
#include <unordered_set>

#include "lib/xpt/xpt_endian.h"
#include "tester/wdb/iterate.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/zip/page_file.h"

namespace {

// Maintains the linked list of runs that hangs from a row's ref, and adjusts the row's repeat
// count to the longest chain among them. A run id carries its page number in the low 24 bits, and
// each page names the next run, with -1 at the end. Creating and deleting runs work on one row
// object; the upkeep functions go through the rows of the subroutines and write changed ones back.
// List walks remember the ids seen, so links in a circle end with status 21, not in an endless
// loop.
int cls_of(int id) { return (id >> 24) & 0x7f; }
void status(int db, int code) { wdbSetStatus(static_cast<unsigned>(db), code); }

bool patterns_ok(int db) {
  // No status is set here, because db is not a valid index.
  if (db < 0 || db >= WDB_MAX_OPEN) return false;
  if (!openDBs[db].inUse || !(openDBs[db].openParts & WDB_PATTERNS) || openDBs[db].runFile < 0) {
    status(db, 1);
    return false;
  }
  return true;
}

// A page holds these fields in this order as big-endian 32-bit words at offsets 0, 4, 8 and 12,
// which the callers of write_field rely on.
struct Run {
  int32_t type, chain, state, next;
};

// Reads the run's page; false with status 21 when it cannot be read.
bool read_run(int db, int32_t run, Run* out) {
  unsigned char* p = PageRead(openDBs[db].runFile, run & 0xFFFFFF);
  if (!p) return status(db, 21), false;
  *out = {xpt_get_be32s(p), xpt_get_be32s(p + 4), xpt_get_be32s(p + 8), xpt_get_be32s(p + 12)};
  // The fields are copied out before the reservation ends.
  PageUnreserve(openDBs[db].runFile, run & 0xFFFFFF);
  return true;
}

// Rewrites one field (byte offset) of a run's page.
bool write_field(int db, int32_t run, int offset, int32_t value) {
  int h = openDBs[db].runFile;
  unsigned char* p = PageRead(h, run & 0xFFFFFF);
  if (!p) return status(db, 21), false;
  xpt_put_be32(p + offset, static_cast<uint32_t>(value));
  PageWrite(h, run & 0xFFFFFF);
  PageUnreserve(h, run & 0xFFFFFF);
  return true;
}

// A chain's length for the maximum: -1 (never raises it) when unknown.
int chain_length(int db, int chain) { return WDBscanChainInqNumCycles(db, chain); }

// The class test keeps another element's id from being taken for a page number of the run file.
bool run_id_ok(int db, int run) {
  if (run == -1 || cls_of(run) != WDB_CLASS_RUN) return status(db, 6), false;
  return true;
}

}  // namespace

int WDBcreateScanRun(int db, WDBpatternRow* row, int type, int chain, int state) {
  if (!patterns_ok(db)) return -1;
  if (!row) return status(db, 10), -1;
  if (chain == -1 || state == -1) return status(db, 5), -1;
  if (cls_of(chain) != WDB_CLASS_CHAIN || cls_of(state) != WDB_CLASS_STATE) return status(db, 6), -1;
  int in = -1, out = -1;
  wdbScanChainSignals(db, chain, &in, &out);
  // Type 0 scans in, 1 scans out and 2 does both, so each needs the matching signal of the chain.
  if (type == 3 || ((type == 0 || type == 2) && in == -1) || ((type == 1 || type == 2) && out == -1))
    return status(db, 17), -1;
  wdbClearStatus(static_cast<unsigned>(db));
  int h = openDBs[db].runFile;
  unsigned char* p = nullptr;
  int32_t page = PageNew(h, &p);
  if (page < 0 || !p) return status(db, 2), -1;
  xpt_put_be32(p, static_cast<uint32_t>(type));
  xpt_put_be32(p + 4, static_cast<uint32_t>(chain));
  xpt_put_be32(p + 8, static_cast<uint32_t>(state));
  xpt_put_be32(p + 12, 0xFFFFFFFFu);
  PageWrite(h, page);
  PageUnreserve(h, page);
  // Page 5 becomes run 0x0A000005; read_run masks the high byte off again.
  int32_t id = 0x0A000000 | page;
  int f = chain_length(db, chain);
  int m = 0;
  if (row->ref() == -1) {
    row->setRef(id);
  } else {
    std::unordered_set<int32_t> seen;
    int32_t last = -1;
    // Finds the last run, to link the new one behind it, and the longest chain already on the row.
    for (int32_t r = row->ref(); r != -1;) {
      Run run;
      if (!seen.insert(r).second) return status(db, 21), -1;  // links in a circle
      if (!read_run(db, r, &run)) return -1;
      if (run.chain != -1) m = std::max(m, chain_length(db, run.chain));
      last = r;
      r = run.next;
    }
    if (!write_field(db, last, 12, id)) return -1;
  }
  // The count is only raised: beside chains of 8 and 12 cycles, a new one of 15 gives 15 and one
  // of 10 changes nothing.
  if (m < f) row->setRepeat(f);
  return id;
}

int WDBdeleteScanRun(int db, WDBpatternRow* row, int run) {
  if (!patterns_ok(db)) return 0;
  if (!row) return status(db, 10), 0;
  if (!run_id_ok(db, run)) return 0;
  Run self;
  if (!read_run(db, run, &self)) return 0;
  wdbClearStatus(static_cast<unsigned>(db));
  int e = self.chain == -1 ? 0 : chain_length(db, self.chain);
  int m = 0;
  std::unordered_set<int32_t> seen;
  int32_t prev = -1;
  bool ok = true;
  for (int32_t r = row->ref(); r != -1;) {
    if (!seen.insert(r).second) {
      status(db, 21);
      ok = false;
      break;
    }
    Run cur;
    if (r == run) {
      // The copy read earlier supplies the next link and prev stays put, so the walk goes on
      // behind the removed run and measures the remaining chains.
      cur = self;
      if (prev == -1)
        row->setRef(self.next);
      else if (!write_field(db, prev, 12, self.next))
        return 0;
    } else {
      if (!read_run(db, r, &cur)) return 0;
      if (cur.chain != -1) m = std::max(m, chain_length(db, cur.chain));
      prev = r;
    }
    r = cur.next;
  }
  // Drops only when the removed chain was longer than all that remain: removing 15 beside 12 gives
  // 12.
  if (ok && m < e) row->setRepeat(m);
  PageFree(openDBs[db].runFile, run & 0xFFFFFF);
  return ok ? 1 : 0;
}

namespace {
int set_field(int db, int run, int offset, int value) {
  if (!patterns_ok(db) || !run_id_ok(db, run)) return 0;
  if (!write_field(db, run, offset, value)) return 0;
  wdbClearStatus(static_cast<unsigned>(db));
  return 1;
}
bool inq(int db, int run, Run* out) {
  if (!patterns_ok(db) || !run_id_ok(db, run) || !read_run(db, run, out)) return false;
  wdbClearStatus(static_cast<unsigned>(db));
  return true;
}
}  // namespace

// The three setters change the run's page alone, not the row's repeat count.
int WDBsetType(int db, int run, int type) { return set_field(db, run, 0, type); }
int WDBsetChain(int db, int run, int chain) { return set_field(db, run, 4, chain); }
int WDBsetStateVector(int db, int run, int state) { return set_field(db, run, 8, state); }
int WDBinqType(int db, int run) {
  Run r;
  // Type 3 is refused by WDBcreateScanRun, so it can stand for failure.
  return inq(db, run, &r) ? r.type : 3;
}
int WDBinqChain(int db, int run) {
  Run r;
  return inq(db, run, &r) ? r.chain : -1;
}
int WDBinqStateVector(int db, int run) {
  Run r;
  return inq(db, run, &r) ? r.state : -1;
}

// ---- chain upkeep ----

namespace {
// Calls fn(row, key) for every row of subroutine s; false at the first
// failure (fn returning false, an unreadable row).
template <class Fn>
bool each_row(int db, int s, Fn fn) {
  WDBkey length;
  WDBpatternLength(db, s, &length);
  // The number of rows is taken once, so fn must not insert or delete rows.
  for (int32_t i = 0; i < length.rows; ++i) {
    WDBkey key = zeroKey;
    key.rows = i;
    WDBpatternRow* row = WDBpatternInqRowNoScan(db, s, &key, WDB_BY_ROW);
    if (!row) return false;
    // The fetch had the key by address, so the index is set again before fn uses the key to write
    // the row.
    key.rows = i;
    bool ok = fn(row, key);
    WDBpatternFree(db, row);
    if (!ok) return false;
  }
  return true;
}

template <class Fn>
bool each_subroutine(int db, Fn fn) {
  if (!fn(-1)) return false;
  // The position of this iteration is not held here, so fn must not start another one on the same
  // database.
  for (int s = WDBsubrInqFirst(db); s >= 0; s = WDBsubrInqNext(db))
    if (!fn(s)) return false;
  return true;
}

// Tests the same as patterns_ok but sets no status: for the upkeep functions, closed patterns mean
// nothing to do, not a failure.
bool patterns_open(int db) {
  return db >= 0 && db < WDB_MAX_OPEN && openDBs[db].inUse && (openDBs[db].openParts & WDB_PATTERNS) &&
         openDBs[db].runFile >= 0;
}
}  // namespace

int wdbScanChainUpdateRows(int db, int s, int chain, int n) {
  return each_row(db, s, [&](WDBpatternRow* row, WDBkey key) {
    if (row->type() != WDB_ROW_SCAN) return true;
    bool affected = false;
    // The changed chain counts with the given n, and other chains can only raise that: 9 beside a
    // chain of 12 gives 12.
    int m = n;
    std::unordered_set<int32_t> seen;
    for (int32_t r = row->ref(); r != -1;) {
      Run run;
      if (!seen.insert(r).second) return status(db, 21), false;
      if (!read_run(db, r, &run)) return false;
      if (run.chain == chain)
        affected = true;
      else if (run.chain != -1)
        m = std::max(m, chain_length(db, run.chain));
      r = run.next;
    }
    if (!affected || m == row->repeat()) return true;
    row->setRepeat(m);
    return WDBpatternWrite(db, s, &key, WDB_BY_ROW, row) == 0;
  }) ? 1 : 0;
}

int wdbScanChainModify(int db, int chain) {
  if (!patterns_open(db)) return 1;  // no rows to keep
  int n = WDBscanChainInqNumCycles(db, chain);
  return each_subroutine(db, [&](int s) { return wdbScanChainUpdateRows(db, s, chain, n) == 1; }) ? 1 : 0;
}

int wdbScanChainModifyMember(int db, int element) {
  if (!patterns_open(db)) return 1;
  WDBsignalSpace* sp = openDBs[db].signals;
  if (!sp) return 0;
  int limit = wdbScanChainInqMaxHandle(db);
  for (int index = 1; index < limit; ++index) {
    WDBsignalRec* chain = wdbSignalLookupId(db, (WDB_CLASS_CHAIN << 24) | index);
    if (!chain) continue;
    for (int i = 0; i < chain->members.len; ++i) {
      // Only direct members are compared. An element listed twice repeats the update, which then
      // finds the counts already right.
      if (chain->members.ids[i] != element) continue;
      if (!wdbScanChainModify(db, chain->id)) return 0;
    }
  }
  return 1;
}

int wdbDeleteFromSubr(int db, int s, int id) {
  if (!patterns_open(db)) return 1;
  return each_row(db, s, [&](WDBpatternRow* row, WDBkey key) {
    if (row->type() != WDB_ROW_SCAN) return true;
    std::unordered_set<int32_t> seen;
    bool changed = false;
    for (int32_t r = row->ref(); r != -1;) {
      Run run;
      if (!seen.insert(r).second) return status(db, 21), false;
      if (!read_run(db, r, &run)) return false;
      if (run.chain == id || run.state == id) {
        if (!WDBdeleteScanRun(db, row, r)) return false;
        changed = true;
      }
      // The fields were copied before the deletion, so this link still serves after the page is
      // freed.
      r = run.next;
    }
    // The row is written once, after all its matching runs are gone, since the deletions change
    // its ref and repeat count.
    return !changed || WDBpatternWrite(db, s, &key, WDB_BY_ROW, row) == 0;
  }) ? 1 : 0;
}

int wdbScanChainDelete(int db, int chain) {
  // Runs go first: WDBdeleteScanRun asks for the chain's length to lower the repeat count, so the
  // chain must still exist.
  if (!each_subroutine(db, [&](int s) { return wdbDeleteFromSubr(db, s, chain) == 1; })) return 0;
  return wdbScanElementDelete(db, chain);
}
