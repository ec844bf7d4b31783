// Pattern phase of the consistency checker: every row of the main pattern
// and of each subroutine against its time plate, scan rows against their
// chains and states, then unused subroutines, time plates and channels.
#include <algorithm>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/sef.h"
#include "tester/wdb/ate.h"
#include "tester/wdb/check_impl.h"
#include "tester/wdb/iterate.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

namespace {

WDBcheckRun& R = wdbCheckRun;

// An entry is made on the first mention, by a call row or by the subroutine listing, so a call can
// be recorded before its subroutine is reached.
struct SubUse {
  int subroutine;
  bool called, defined;
};

// Holds one flag per signal list of the plate in channels, set once a row's signal picks that
// channel.
struct PlateUse {
  WDBtimePlate* plate;
  bool used = false;
  std::vector<char> channels;
};

// last points into plates, so plates must not grow once lookups have begun.
struct PatternRun {
  std::vector<SubUse> subs;
  std::vector<PlateUse> plates;  // reverse of WDBtimePlateInqAll order
  PlateUse* last = nullptr;
};

PatternRun* g_run = nullptr;

// Adds the entry when it is missing. The reference points into a vector and can dangle after the
// next call that adds one, so use it at once.
SubUse& sub_use(int s) {
  for (SubUse& u : g_run->subs)
    if (u.subroutine == s) return u;
  g_run->subs.push_back(SubUse{s, false, false});
  return g_run->subs.back();
}

// Tries the previous hit first, which spares the search while successive rows stay on one plate.
// Null means the plate was not among those gathered at the start of the phase.
PlateUse* plate_use(const WDBtimePlate* p) {
  if (g_run->last && g_run->last->plate == p) return g_run->last;
  for (PlateUse& u : g_run->plates)
    if (u.plate == p) return g_run->last = &u;
  return nullptr;
}

// A negative column means the signal has no cell on that side and reads as state 0, the same as an
// empty cell.
int state_of(const WDBpatternRow* row, int column) { return column < 0 ? 0 : WDBrowState(row, column); }

bool valid_state(int s) { return (s >= 0 && s <= 4) || s == 8; }

// Looks at level 0 alone. Callers treat null as a track without events.
const WDBtrack* track_of(const WDBtimePlate* p, int c) {
  if (p->levelCount < 1 || !p->levels || c < 0 || c >= p->levels[0].trackCount) return nullptr;
  return &p->levels[0].tracks[c];
}

// True when maps 0 and 1 lead to channels tagged 0 and 1 and map 2 has no entry for the signal. An
// out-of-range channel gets tag -1, which matches neither side.
bool has_separate_channels(const WDBtimePlate* p, const WDBsignalRec* x) {
  if (!p->maps[0] || !p->maps[1] || x->id < 0 || x->id >= p->mapSize) return false;
  int ci = p->maps[0][x->id], co = p->maps[1][x->id];
  int cb = p->maps[2] ? p->maps[2][x->id] : -1;
  auto tag = [&](int c) { return c >= 0 && c < p->signalLists.used ? p->signalLists.tags[c] : -1; };
  return ci != -1 && co != -1 && tag(ci) == 0 && tag(co) == 1 && cb == -1;
}

// The rule table for a bidirectional signal: finding or -1.
int bidir_finding(bool in, bool out, bool D, bool C, int inState, int outState, bool separate) {
  // Packs the four facts into one number. Input and output data on a track that only compares give
  // 8+4+1 = 0b1101, which is check 8 with separate channels and check 1 otherwise.
  int k = (in ? 8 : 0) | (out ? 4 : 0) | (D ? 2 : 0) | (C ? 1 : 0);
  switch (k) {
    case 0b0001: return 4;
    case 0b0010: return 3;
    case 0b0011: return 5;
    case 0b0100: return 0;
    case 0b0110: return outState == 1 || outState == 2 ? 44 : 7;
    case 0b0111: return 3;
    case 0b1000: return 1;
    case 0b1001: return inState == 1 || inState == 2 ? 43 : 6;
    case 0b1011: return 4;
    case 0b1100: return 2;
    case 0b1101: return separate ? 8 : 1;
    case 0b1110: return separate ? 8 : 0;
    // Reached when data and events agree, such as 0b1010 (input data on a driving track), or when
    // there is neither.
    default: return -1;
  }
}

// Tests the row's states against the events of the channel picked for each scalar signal. edges
// lists the signals a scan row shifts through; they get no finding here. It is empty for plain
// vector rows.
int check_vector_row(int s, int i, const WDBpatternRow* row, WDBtimePlate* p, const std::vector<int>& edges) {
  if (p->levelCount < 1) return 0;
  if (p->levelCount > 1) return wdbCheckCorrupt();
  int n = p->signalLists.used;
  std::vector<char> drives(static_cast<size_t>(n)), compares(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    const WDBtrack* t = track_of(p, c);
    for (int k = 0; t && k < t->stateCount; ++k) {
      if (wdbIsDriveEvent(t->states[k])) drives[static_cast<size_t>(c)] = 1;
      if (wdbIsCompareEvent(t->states[k])) compares[static_cast<size_t>(c)] = 1;
    }
    // A channel tagged 0 counts for driving and one tagged 1 for comparing, so events of the other
    // class on them are ignored.
    if (p->signalLists.tags[c] == 0) compares[static_cast<size_t>(c)] = 0;
    if (p->signalLists.tags[c] == 1) drives[static_cast<size_t>(c)] = 0;
  }
  PlateUse* use = plate_use(p);
  for (WDBsignalRec* x : R.scalars) {
    int in = state_of(row, x->inputColumn), out = state_of(row, x->outputColumn);
    int dir = -1;
    int c = WDBpickTrack(x, p, in != 0, out != 0, &dir);
    if (c == -1) continue;
    // Must come before drives, compares and channels are indexed with c. Signals without a channel
    // have already been skipped, so their states are not validated here.
    if (!valid_state(in) || !valid_state(out) || c < 0 || c >= n || !use) return wdbCheckCorrupt();
    bool D = drives[static_cast<size_t>(c)], C = compares[static_cast<size_t>(c)];
    // State 4 counts as data only if the track has an event of that side: in = 4 on a track
    // without drive events leaves inData false.
    bool inData = in != 0 && !(in == 4 && !D);
    bool outData = out != 0 && !(out == 4 && !C);
    // State 3 or 4 in the opposite column still serves a one-sided track. With in = 0, out = 3 and
    // drive events only, the row counts as input data, giving 0b1010 and no finding for a
    // bidirectional signal.
    if (D && in == 0 && !C && (out == 3 || out == 4)) outData = false, inData = true;
    if (C && out == 0 && !D && (in == 3 || in == 4)) outData = true, inData = false;
    // Set before the skip below, so a channel used through state 8 or by a scan signal is not
    // reported as unused by check 42.
    use->channels[static_cast<size_t>(c)] = 1;
    bool edge = std::find(edges.begin(), edges.end(), x->id) != edges.end();
    if (in == 8 || out == 8 || !(x->direction == 2 || x->direction == dir) || edge || !fullWDBcheck) continue;
    int finding = -1, finding2 = -1;
    if (x->direction == 0) {
      if (D && !inData) finding = 3;
    } else if (x->direction == 1) {
      if (C && !outData) finding = 4;
      if (outData && !C) finding2 = 0;
    } else {
      finding = bidir_finding(inData, outData, D, C, in, out, has_separate_channels(p, x));
    }
    for (int f : {finding, finding2})
      if (f != -1 &&
          wdbCheckRaise(f, {wdbParam(2, s), wdbParam(8, i), wdbParam(3, row->rowId()), wdbParam(0, x->id)}) != 0)
        return -2;
  }
  return 0;
}

// Scan-edge check of signal e on the scan-in (in) or scan-out side.
int check_scan_edge(int s, int i, const WDBpatternRow* row, WDBtimePlate* p, int e, bool in) {
  WDBsignalRec* x = WDBsignalInqByID(R.database, e);
  if (!x) return wdbCheckCorrupt();
  auto raise = [&](int no) {
    return wdbCheckRaise(no, {wdbParam(2, s), wdbParam(8, i), wdbParam(3, row->rowId()), wdbParam(0, e)});
  };
  // The side comes from the scan direction, not from the row's states, because a scan signal's
  // cells are expected to be 0.
  int c = WDBpickTrack(x, p, in, !in, nullptr);
  if (c == -1) return 0;
  if (c >= p->signalLists.used) return wdbCheckCorrupt();
  const WDBtrack* t = track_of(p, c);
  bool sample = false;
  for (int k = 0; t && k < t->stateCount && !sample; ++k) {
    unsigned char ch = t->states[k];
    // The event test comes first, so a character that is no event cannot pass merely because its
    // masked bits are 0.
    sample = in ? wdbIsDriveEvent(ch) : wdbIsEventChar(ch) && (stateBits[ch] & 0x18) == 0x00;
  }
  if (!sample && raise(36) != 0) return -2;
  int inState = state_of(row, x->inputColumn), outState = state_of(row, x->outputColumn);
  // A bidirectional signal must have both cells at 0, others just the cell of the scanned side. A
  // bidirectional scan-in with in = 1 and out = 2 raises check 0 here and then check 1 below.
  if (x->direction == 2) {
    if (in && outState != 0 && raise(0) != 0) return -2;
    if (!in && inState != 0 && raise(1) != 0) return -2;
  }
  if (!in && outState != 0 && raise(0) != 0) return -2;
  if (in && inState != 0 && raise(1) != 0) return -2;
  return 0;
}

// Raises check 45 for each class 5 member of the chain whose value in the state vector is 4. A
// value that cannot be read ends the run with -2.
int check_cells_x(int s, int i, int chain, int state) {
  int db = R.database;
  int n = WDBmemberInqCount(db, chain);
  for (int k = 0; k < n; ++k) {
    int m = WDBmemberInqByPos(db, chain, k);
    if (m == -1 || WDBobjectInqClass(static_cast<unsigned>(db), m) != 5) continue;
    unsigned char v = 0;
    if (WDBinqStateValue(db, state, m, &v) != 1) return -2;
    if (v == 4 && wdbCheckRaise(45, {wdbParam(2, s), wdbParam(8, i), wdbParam(14, m), wdbParam(13, chain)}) != 0)
      return -2;
  }
  return 0;
}

int check_scan_run(int s, int i, const WDBpatternRow* row, WDBtimePlate* p, int run) {
  int db = R.database;
  int type = WDBinqType(db, run), chain = WDBinqChain(db, run), state = WDBinqStateVector(db, run);
  auto raise = [&](int no) { return wdbCheckRaise(no, {wdbParam(2, s), wdbParam(8, i), wdbParam(3, row->rowId())}); };
  if (chain == -1 && raise(33) != 0) return -2;
  if (state == -1 && raise(34) != 0) return -2;
  int sin = -1, sout = -1;
  // Without a chain both signals stay -1, so a type 0 run lacking one raises check 33 and then
  // check 35.
  if (chain != -1) wdbScanChainSignals(db, chain, &sin, &sout);
  switch (type) {
    case 0:
      if (sin == -1) return raise(35);
      if (check_scan_edge(s, i, row, p, sin, true) != 0) return -2;
      return chain != -1 && state != -1 ? check_cells_x(s, i, chain, state) : 0;
    case 1:
      if (sout == -1) return raise(35);
      return check_scan_edge(s, i, row, p, sout, false);
    case 2:
      if (sin == -1 || sout == -1) return raise(35);
      if (check_scan_edge(s, i, row, p, sin, true) != 0) return -2;
      return check_scan_edge(s, i, row, p, sout, false);
    default: return raise(32);
  }
}

int internal_error() {
  PBpushError("WDBcheck", 0, "Internal error");
  return -2;
}

int check_scan_row(int s, int i, const WDBpatternRow* row, WDBtimePlate* p) {
  int db = R.database;
  wdbClearStatus(static_cast<unsigned>(db));  // the iterator's own status is judged below
  WDBiterator* it = WDBcreateScanRunIterator(db, row);
  if (!it) {
    PBpushError("WDBcheck", 82, nullptr);
    return -2;
  }
  // The runs are copied out first, because the pair comparison below needs random access and the
  // iterator is deleted before it.
  std::vector<int> runs;
  for (int r = WDBfirst(db, it); r != -1; r = WDBnext(db, it)) runs.push_back(r);
  int count = WDBiterationCount(db, it);
  if (WDBerrorStatus(static_cast<unsigned>(db), nullptr) != 0 || WDBdeleteIterator(db, it) != 1) return internal_error();
  auto raise = [&](int no) { return wdbCheckRaise(no, {wdbParam(2, s), wdbParam(8, i), wdbParam(3, row->rowId())}); };
  if (count == 0 && raise(37) != 0) return -2;
  std::vector<int> edges;
  for (size_t a = 0; a < runs.size(); ++a) {
    int r = runs[a];
    if (check_scan_run(s, i, row, p, r) != 0) return -2;
    int rt = WDBinqType(db, r), rc = WDBinqChain(db, r);
    int rin = -1, rout = -1;
    if (rc != -1) wdbScanChainSignals(db, rc, &rin, &rout);
    if (rin != -1) edges.push_back(rin);
    if (rout != -1) edges.push_back(rout);
    // Starting at a + 1 visits each pair once.
    for (size_t b = a + 1; b < runs.size(); ++b) {
      int q = runs[b];
      int qt = WDBinqType(db, q), qc = WDBinqChain(db, q);
      if (qt == rt && qc == rc && WDBinqStateVector(db, q) != WDBinqStateVector(db, r) && raise(38) != 0) return -2;
      int qin = -1, qout = -1;
      if (qc != -1) wdbScanChainSignals(db, qc, &qin, &qout);
      // Two runs clash when both use the same scan-in signal. Types 0 and 2 can clash here, while
      // types 0 and 1 on one chain do not, as they use opposite ends.
      bool in = (rt == 0 || rt == 2) && (qt == 0 || qt == 2) && rin != -1 && rin == qin;
      bool out = (rt == 1 || rt == 2) && (qt == 1 || qt == 2) && rout != -1 && rout == qout;
      if ((in || out) && raise(38) != 0) return -2;
    }
  }
  return check_vector_row(s, i, row, p, edges);
}

// s is a subroutine id, or -1 for the main pattern. An empty pattern raises check 10.
int check_rows(int s) {
  int db = R.database;
  WDBkey len;
  WDBpatternLength(db, s, &len);
  int n = len.rows;
  if (n == 0 && wdbCheckRaise(10, {wdbParam(2, s)}) != 0) return -2;
  for (int i = 0; i < n; ++i) {
    // The countdown carries on from one pattern to the next, so with an interval of 100 the
    // callback comes every 100 rows overall, not per subroutine.
    if (openDBs[db].rowCallback && --wdbCheckRowCountdown <= 0) {
      ++wdbCheckRowCount;
      openDBs[db].rowCallback(wdbCheckRowCount, const_cast<char*>(""));
      wdbCheckRowCountdown = openDBs[db].rowInterval;
    }
    WDBkey key = zeroKey;
    key.rows = i;
    WDBpatternRow* row = WDBpatternInqRow(db, s, &key, WDB_BY_ROW);
    if (!row) return wdbCheckCorrupt();
    int rc = 0;
    int type = row->type();
    if (type == WDB_ROW_CALL) {
      sub_use(row->ref()).called = true;
    } else if (type == WDB_ROW_VECTOR || type == WDB_ROW_VECTOR2 || type == WDB_ROW_SCAN) {
      if (row->timePlate() == -1) {
        rc = wdbCheckRaise(14, {wdbParam(2, s), wdbParam(8, i), wdbParam(3, row->rowId())});
      } else {
        WDBtimePlate* p = WDBtimePlateInqByID(db, row->timePlate());
        PlateUse* use = p ? plate_use(p) : nullptr;
        if (!use) {
          // Sets rc instead of returning, so the row is still freed below.
          rc = wdbCheckCorrupt();
        } else {
          use->used = true;
          rc = type == WDB_ROW_SCAN ? check_scan_row(s, i, row, p) : check_vector_row(s, i, row, p, {});
        }
      }
    }
    WDBpatternFree(db, row);
    if (rc != 0) return -2;
  }
  return 0;
}

int pattern_phase() {
  int db = R.database;
  R.phase = 1;
  // A structure-only run must leave the stored counts as they are.
  if (!R.structure_only) {
    R.status->patternErrors = 0;
    R.status->patternWarnings = 0;
  }
  int count = 0;
  int* ids = WDBtimePlateInqAll(db, &count);
  std::vector<int> plates(ids ? ids : nullptr, ids ? ids + count : nullptr);
  // The list is filled completely before the first row is checked, which keeps the pointers handed
  // out by plate_use valid.
  g_run->plates.reserve(plates.size());
  for (auto it = plates.rbegin(); it != plates.rend(); ++it) {
    WDBtimePlate* p = WDBtimePlateInqByID(db, *it);
    if (!p) return wdbCheckCorrupt();
    PlateUse u;
    u.plate = p;
    u.channels.assign(static_cast<size_t>(p->signalLists.used), 0);
    g_run->plates.push_back(std::move(u));
  }
  if (check_rows(-1) != 0) return -2;
  std::vector<int> subs;
  for (int s = WDBsubrInqFirst(db); s >= 0; s = WDBsubrInqNext(db)) subs.push_back(s);
  for (int s : subs) {
    sub_use(s).defined = true;
    if (check_rows(s) != 0) return -2;
  }
  // Has to wait until all patterns are read, since a later subroutine may hold the call. A call
  // from a subroutine that is itself never called still counts.
  for (const SubUse& u : std::vector<SubUse>(g_run->subs))
    if (u.subroutine != -1 && !u.called && wdbCheckRaise(30, {wdbParam(2, u.subroutine)}) != 0) return -2;
  for (const PlateUse& u : g_run->plates) {
    // An unused plate gets check 41 alone; without the continue, check 42 would follow for each of
    // its channels.
    if (!u.used) {
      if (wdbCheckRaise(41, {wdbParam(1, u.plate->id)}) != 0) return -2;
      continue;
    }
    for (int c = 0; c < static_cast<int>(u.channels.size()); ++c) {
      if (u.channels[static_cast<size_t>(c)]) continue;
      int n = 0;
      int* sc = WDBsignalListToScalars(db, &u.plate->signalLists.lists[c], &n);
      int first = sc && n > 0 ? sc[0] : -1;
      if (wdbCheckRaise(42, {wdbParam(7, c), wdbParam(0, first), wdbParam(12, u.plate->signalLists.tags[c]),
                             wdbParam(1, u.plate->id)}) != 0)
        return -2;
    }
  }
  return 0;
}

}  // namespace

// Reads R.database and R.scalars, and R.status unless the run is structure-only, without setting
// them, so they must be filled beforehand. The usage records live on this stack frame, so g_run is
// valid only during the call.
int wdbCheckPatternPhase() {
  PatternRun run;
  g_run = &run;
  int rc = pattern_phase();
  g_run = nullptr;
  return rc;
}
