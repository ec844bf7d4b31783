// Scan rows to plain rows: the values that scan cycle c of a scan row puts
// on each chain's scan-in signal and expects on its scan-out signal, and
// the replacement of a scan row by one plain row per scan cycle. A cache
// per database describes the chains and runs of the row converted last.
#include <algorithm>
#include <vector>

#include "tester/wdb/iterate.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/wdbsignal.h"

namespace {

struct ChainEntry {
  int chain;
  std::vector<int> cells;
  std::vector<unsigned char> invertIn, invertOut;
};

struct RunEntry {
  int type, chain, state;
};

struct RowCache {
  int32_t cachedRow = -1;
  int32_t firstRun = -1;  // the row's first run when cached
  std::vector<ChainEntry> chains;
  std::vector<RunEntry> runs;
};

RowCache g_cache[WDB_MAX_OPEN];

void status(int db, int code) { wdbSetStatus(static_cast<unsigned>(db), code); }

bool fill_cache(int db, const WDBpatternRow* row) {
  RowCache& cache = g_cache[db];
  // A row page reused by another row, or a row whose first run changed,
  // is described anew.
  if (cache.cachedRow == row->rowId() && cache.cachedRow != -1 && cache.firstRun == row->ref()) return true;
  cache.cachedRow = -1;
  cache.chains.clear();
  cache.runs.clear();
  WDBiterator* it = WDBcreateScanRunIterator(db, row);
  if (!it) return false;
  int n = WDBiterationCount(db, it);
  if (n < 0) {
    WDBdeleteIterator(db, it);
    return false;
  }
  cache.runs.reserve(static_cast<size_t>(n));
  for (int run = WDBfirst(db, it); run != -1; run = WDBnext(db, it)) {
    RunEntry e{WDBinqType(db, run), WDBinqChain(db, run), WDBinqStateVector(db, run)};
    if (e.chain == -1) {
      WDBdeleteIterator(db, it);
      cache.runs.clear();
      cache.chains.clear();
      return false;
    }
    cache.runs.push_back(e);
    bool known = std::any_of(cache.chains.begin(), cache.chains.end(),
                             [&](const ChainEntry& c) { return c.chain == e.chain; });
    if (known) continue;
    int count = 0;
    int* list = wdbScanElementInqScalars(db, e.chain, &count);
    ChainEntry c{e.chain, {}, {}, {}};
    if (list) {
      std::vector<int> scalars(list, list + count);
      int parity = 0;
      for (int id : scalars) {
        if (id == -1) {
          parity ^= 1;
          continue;
        }
        c.cells.push_back(id);
        c.invertIn.push_back(static_cast<unsigned char>(parity));
      }
      parity = 0;
      c.invertOut.assign(c.cells.size(), 0);
      size_t k = c.cells.size();
      for (auto s = scalars.rbegin(); s != scalars.rend(); ++s) {
        if (*s == -1)
          parity ^= 1;
        else
          c.invertOut[--k] = static_cast<unsigned char>(parity);
      }
    }
    cache.chains.push_back(std::move(c));
  }
  WDBdeleteIterator(db, it);
  cache.cachedRow = row->rowId();
  cache.firstRun = row->ref();
  return true;
}

// The value of a chain at cycle c (in: scan-in side); 0 on failure.
int chain_value(int db, const ChainEntry& ch, int state, int N, int c, bool in) {
  int L = static_cast<int>(ch.cells.size());
  if (N > L && ((in && c < N - L) || (!in && c >= L))) return 4;
  int k = in ? N - c - 1 : L - c - 1;
  if (k < 0 || k >= L) return 4;
  unsigned char v = 0;
  if (!WDBinqStateValue(db, state, ch.cells[static_cast<size_t>(k)], &v) || v == 0) return 0;
  bool invert = (in ? ch.invertIn : ch.invertOut)[static_cast<size_t>(k)] != 0;
  if (invert && (v == 1 || v == 2)) v = static_cast<unsigned char>(3 - v);
  return v;
}

bool in_width(int db, int column) { return column >= 0 && column < openDBs[db].columns; }

}  // namespace

int WDBrowStateToWaveform(int db, WDBpatternRow* row, int c, WDBpatternRow* target) {
  if (db < 0 || db >= WDB_MAX_OPEN || !openDBs[db].inUse) {
    if (db >= 0 && db < WDB_MAX_OPEN) status(db, 1);
    return 0;
  }
  if (!row || !target) return status(db, 10), 0;
  int N = row->repeat();
  if (c < 0 || c >= N) return status(db, 19), 0;
  wdbClearStatus(static_cast<unsigned>(db));
  if (!fill_cache(db, row)) return 0;
  const RowCache& cache = g_cache[db];
  for (const RunEntry& run : cache.runs) {
    if (run.type == 3) return status(db, 18), 0;
    const ChainEntry* ch = nullptr;
    for (const ChainEntry& e : cache.chains)
      if (e.chain == run.chain) ch = &e;
    if (!ch) return status(db, 21), 0;
    bool doIn = run.type == 0 || run.type == 2, doOut = run.type == 1 || run.type == 2;
    int d = 0, u = 0;
    if (doIn && (d = chain_value(db, *ch, run.state, N, c, true)) == 0) return 0;
    if (doOut && (u = chain_value(db, *ch, run.state, N, c, false)) == 0) return 0;
    auto drive = [&](int signal, int value, bool input) {
      if (signal == -1) return status(db, 18), false;
      WDBsignalRec* s = wdbSignalLookupId(db, signal);
      if (!s) return status(db, 5), false;
      int own = input ? s->inputColumn : s->outputColumn, other = input ? s->outputColumn : s->inputColumn;
      if (in_width(db, own)) WDBrowSetState(target, own, value);
      if (s->direction == 2 && in_width(db, other) && WDBrowState(row, other) != 0) WDBrowSetState(target, other, 0);
      return true;
    };
    if (doIn && !drive(WDBinqInSignal(db, run.chain), d, true)) return 0;
    if (doOut && !drive(WDBinqOutSignal(db, run.chain), u, false)) return 0;
  }
  return 1;
}

int WDBrowConvertToWaveform(int db, int subroutine, WDBpatternRow* row, WDBkey* key, int* count) {
  if (db < 0 || db >= WDB_MAX_OPEN || !openDBs[db].inUse) {
    if (db >= 0 && db < WDB_MAX_OPEN) status(db, 1);
    return 0;
  }
  if (!row || !key) return status(db, 10), 0;
  wdbClearStatus(static_cast<unsigned>(db));
  int N = WDBinqNumScanCycles(db, row);
  if (count) *count = N;
  g_cache[db].cachedRow = -1;  // runs may have been edited since the last conversion
  if (N < 0) return 0;  // not a scan row: never deleted
  // The caller's hold on the scan row lasts through its deletion: the
  // deletion frees the page (ending its reservation), and only then is the
  // hold dropped, so a failed deletion leaves the buffer the caller's.
  const int32_t rowId = row->rowId();
  auto delete_scan_row = [&](int32_t at) {
    WDBkey k = zeroKey;
    k.rows = at;
    if (WDBpatternDelete(db, subroutine, &k, WDB_BY_ROW) != 0) return 0;
    wdbRowForget(db, rowId);
    return 1;
  };
  if (N == 0) return delete_scan_row(key->rows);
  int32_t at = key->rows;
  for (int c = 0; c < N; ++c) {
    WDBpatternRow* plain = WDBpatternNew(db);
    if (!plain) return status(db, 2), 0;
    plain->setTimePlate(row->timePlate());
    WDBpatternCopyStates(db, plain, row);
    if (!WDBrowStateToWaveform(db, row, c, plain)) {
      WDBpatternFree(db, plain);
      return 0;
    }
    WDBkey k = zeroKey;
    k.rows = at + 1 + c;
    if (WDBpatternInsert(db, subroutine, &k, WDB_BY_ROW, plain) < 0) {
      WDBpatternFree(db, plain);
      return status(db, 21), 0;
    }
    WDBpatternFree(db, plain);
  }
  return delete_scan_row(at);
}

int WDBrowConvertToState() { return -1; }
