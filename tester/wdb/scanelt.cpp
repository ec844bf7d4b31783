// Scan elements in the signal namespace: ids and counters, creation of
// cells, registers, groups and chains, chain signals, scan-cycle counts,
// register ranges and the namespace access the scan parts share.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tester/util/pb_string.h"
#include "tester/util/qrb_hash.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// An id of 0x0900000C gives 9, a chain; -1 gives 0x7f, which matches none of the scan classes, so
// class tests also turn away the "none" id.
int cls_of(int id) { return (id >> 24) & 0x7f; }

// Gives null without setting a status, so the counter functions can fall back to a default for a
// slot that is not open.
WDBsignalSpace* space(int db) {
  if (db < 0 || db >= WDB_MAX_OPEN || !openDBs[db].inUse) return nullptr;
  return openDBs[db].signals;
}

// The signal part must be open; else status 1.
bool signals_ok(int db) {
  // A slot number out of range fails without a status, because there is no slot to keep it in.
  if (db < 0 || db >= WDB_MAX_OPEN) return false;
  if (!openDBs[db].inUse || !(openDBs[db].openParts & WDB_SIGNALS) || !openDBs[db].signals) {
    wdbSetStatus(static_cast<unsigned>(db), 1);
    return false;
  }
  return true;
}

void status(int db, int code) { wdbSetStatus(static_cast<unsigned>(db), code); }

// Next free id of class cls from the given counter.
int next_scan_id(int db, int cls, int* counter) {
  // Ids still in use are skipped, which matters once the counter has wrapped back to 1. With class
  // 5 and the counter at 1 the first candidate is 0x05000001, and the counter moves on to 2 even
  // if that id is taken. Cells, registers and groups draw from one counter, chains from their own.
  for (int tries = 0; tries < WDB_MAX_ID; ++tries) {
    if (*counter >= WDB_MAX_ID || *counter < 1) *counter = 1;
    int id = (cls << 24) | (*counter)++;
    if (!wdbSignalLookupId(db, id)) return id;
  }
  return -1;
}

// Enters a new record named `name` with class cls; null with status 2.
WDBsignalRec* enter_record(int db, const char* name, int cls) {
  // The slot must have passed signals_ok, since s is used unchecked.
  WDBsignalSpace* s = space(db);
  WDBsignalRec* r = WDBsignalNew();
  if (!r) return status(db, 2), nullptr;
  r->name = PBcopyStr(name);
  r->id = next_scan_id(db, cls, cls == WDB_CLASS_CHAIN ? &s->scanChainNext : &s->scanElementNext);
  r->type = cls == WDB_CLASS_CHAIN ? WDB_SCANCHAIN : cls - 2;  // cell 3, register 4, group 5
  if (!r->name || r->id < 0 || HashInsert(s->idTable, r) != 0) {
    WDBsignalMemFree(r);
    return status(db, 2), nullptr;
  }
  if (HashInsert(s->nameTable, r) != 0) {
    // The id table already refers to the record, so it has to come out of there before its memory
    // is freed.
    QRBhashDelete(s->idTable, r);
    WDBsignalMemFree(r);
    return status(db, 2), nullptr;
  }
  return r;
}

// Reverses give_column: the low 15 bits come from inputColumn, the rest from outputColumn. With
// inputColumn 5 and outputColumn 1 the column is 32768 + 5 = 32773.
int cell_column(const WDBsignalRec* r) {
  return ((r->outputColumn <= 0) ? 0 : r->outputColumn << 15) | (r->inputColumn & 0x7fff);
}

// Takes a fresh column at each call, even for a cell that has one, and splits it because the two
// fields are shorts. Column 32773 is stored as 5 in inputColumn and 1 in outputColumn.
void give_column(int db, WDBsignalRec* r) {
  WDBsignalSpace* s = space(db);
  int column = s->scanColumnNext++;
  r->inputColumn = static_cast<short>(column & 0x7fff);
  r->outputColumn = static_cast<short>(column >> 15);
}

// Cells below r, depth first through groups and registers.
int count_cells(int db, const WDBsignalRec* r, std::set<int>& path) {
  if (!r) return 0;
  // The recursion must end here: a register cell's own member list holds its parent register, so
  // going on would climb back up.
  if (r->type == WDB_SCANCELL) return 1;
  if (!path.insert(r->id).second) return 0;  // a loop of a damaged file
  int n = 0;
  for (int i = 0; i < r->members.len; ++i) {
    int m = r->members.ids[i];
    if (m == -1) continue;
    n += count_cells(db, wdbSignalLookupId(db, m), path);
  }
  // The path holds just the elements above the current one, so a register reached through two
  // different groups counts both times and only a true loop is cut off.
  path.erase(r->id);
  return n;
}

int cycles(int db, int id, std::set<int>& path) {
  if (id == -1) return 0;
  WDBsignalRec* r = wdbSignalLookupId(db, id);
  int c = cls_of(id);
  if (!r) {
    status(db, 5);
    return -1;
  }
  switch (c) {
    case WDB_CLASS_CELL: return 1;
    // Taken from the bounds, not from the member list: 7 to 0 gives 8. A register's bounds must
    // therefore be set before chains are updated for it.
    case WDB_CLASS_REGISTER: return std::abs(r->last - r->first) + 1;
    case WDB_CLASS_SCANGROUP: return count_cells(db, r, path);
    case WDB_CLASS_CHAIN: {
      if (!path.insert(id).second) return 0;
      long n = 0;
      for (int i = 0; i < r->members.len; ++i) {
        int k = cycles(db, r->members.ids[i], path);
        // Inversion markers give 0 and a member that fails gives -1. Neither changes the sum,
        // though the failing member leaves its status in the slot.
        if (k > 0) n += k;
      }
      path.erase(id);
      return static_cast<int>(std::min<long>(n, 0x7fffffff));
    }
    default: status(db, 21); return -1;
  }
}

// Creates one cell and links both ways: the cell's first member is its register, which
// WDBinqRegisterParent reads, and the register's list gets the cell. Passing reg->id as parent
// keeps the cell out of the WDB_ALLSCAN list. Bit 3 of register "R" is named "R[3]".
int make_register_cell(int db, WDBsignalRec* reg, int bit) {
  std::string name = std::string(reg->name) + "[" + std::to_string(bit) + "]";
  WDBsignalRec* cell = nullptr;
  int id = wdbScanElementCreate(db, name.c_str(), WDB_CLASS_CELL, reg->id, &cell);
  if (id < 0) return -1;
  give_column(db, cell);
  if (WDBidInsert(&cell->members, reg->id) != 0) {
    status(db, 2);
    return -1;
  }
  if (WDBidInsert(&reg->members, id) != 0) {
    status(db, 2);
    return -1;
  }
  return id;
}

// Chain signal checks: class and direction (input side or output side).
bool signal_ok(int db, int signal, bool input) {
  if (signal == -1) return true;
  if (cls_of(signal) != 0) return status(db, 6), false;
  WDBsignalRec* s = wdbSignalLookupId(db, signal);
  if (!s) return true;  // an id that names no signal is taken as it is
  int dir = s->direction;
  // Direction 2 serves either side; otherwise a scan-in signal needs direction 0 and a scan-out
  // signal direction 1.
  if (dir == 2 || dir == (input ? 0 : 1)) return true;
  status(db, 16);
  return false;
}

// Pads the list with -1 so that index 0 (scan-in) and index 1 (scan-out) both exist before
// set_chain_signal writes one of them.
bool ensure_signal_slots(WDBsignalRec* chain) {
  while (chain->devicePins.len < 2)
    if (WDBidInsert(&chain->devicePins, -1) != 0) return false;
  return true;
}

WDBsignalRec* chain_for(int db, int chain) {
  if (!signals_ok(db)) return nullptr;
  if (chain == -1) return status(db, 5), nullptr;
  if (cls_of(chain) != WDB_CLASS_CHAIN) return status(db, 6), nullptr;
  WDBsignalRec* r = wdbSignalLookupId(db, chain);
  if (!r) return status(db, 5), nullptr;
  return r;
}

int set_chain_signal(int db, int chain, int signal, int which) {
  WDBsignalRec* r = chain_for(db, chain);
  if (!r) return 0;
  if (!signal_ok(db, signal, which == 0)) return 0;
  if (!ensure_signal_slots(r)) return status(db, 2), 0;
  wdbClearStatus(static_cast<unsigned>(db));
  r->devicePins.ids[which] = signal;
  return 1;
}

int inq_chain_signal(int db, int chain, int which) {
  WDBsignalRec* r = chain_for(db, chain);
  if (!r) return -1;
  wdbClearStatus(static_cast<unsigned>(db));
  return r->devicePins.len > which ? r->devicePins.ids[which] : -1;
}

// The bit of a register cell: the number after the last "[" of its name.
int cell_bit(const WDBsignalRec* cell) {
  // The last bracket counts, as the register's own name may contain one: "A[2][12]" is bit 12.
  // Without a bracket, without digits or outside 0..WDB_MAX_BIT the result is -1.
  const char* open = cell->name ? std::strrchr(cell->name, '[') : nullptr;
  if (!open) return -1;
  char* end = nullptr;
  long v = std::strtol(open + 1, &end, 10);
  return end == open + 1 || v < 0 || v > WDB_MAX_BIT ? -1 : static_cast<int>(v);
}

// The bounds may come in either order, as registers can run downwards: bit 3 lies within 7, 0 just
// as within 0, 7.
bool within(int bit, int a, int b) { return bit >= std::min(a, b) && bit <= std::max(a, b); }

}  // namespace

// ---- counters ----

void wdbScanElementInit(int db) {
  // Both counters start at 1; next_scan_id never hands out the number 0.
  if (WDBsignalSpace* s = space(db)) s->scanElementNext = s->scanColumnNext = 1;
}
void wdbScanChainInit(int db) {
  if (WDBsignalSpace* s = space(db)) s->scanChainNext = 1;
}
int wdbScanElementInqMaxHandle(int db) {
  WDBsignalSpace* s = space(db);
  return s ? s->scanElementNext : 1;
}
int wdbScanChainInqMaxHandle(int db) {
  WDBsignalSpace* s = space(db);
  return s ? s->scanChainNext : 1;
}
void wdbScanElementSetMaxHandle(int db, int id) {
  WDBsignalSpace* s = space(db);
  // The mask strips the class bits, so id 0x05000007 raises the counter to at least 8. The counter
  // never goes down here, so ids may arrive in any order. WDB_ALLSCAN is left out and does not
  // move it.
  if (s && id != WDB_ALLSCAN) s->scanElementNext = std::max(s->scanElementNext, (id & 0xFFFFFF) + 1);
}
void wdbScanChainSetMaxHandle(int db, int id) {
  WDBsignalSpace* s = space(db);
  if (s) s->scanChainNext = std::max(s->scanChainNext, (id & 0xFFFFFF) + 1);
}
int wdbInqScanColumn(int db, int cell) {
  WDBsignalRec* r = cls_of(cell) == WDB_CLASS_CELL ? wdbSignalLookupId(db, cell) : nullptr;
  return r ? cell_column(r) : -1;
}
void wdbSetScanColumn(int db, int cell) {
  WDBsignalRec* r = cls_of(cell) == WDB_CLASS_CELL ? wdbSignalLookupId(db, cell) : nullptr;
  if (r) give_column(db, r);
}
// The highest column given so far, or 0 when none has been, since the counter starts at 1.
int wdbInqMaxScanColumn(int db) {
  WDBsignalSpace* s = space(db);
  return s ? s->scanColumnNext - 1 : 0;
}
void wdbSetMaxScanColumn(int db, int cell) {
  WDBsignalSpace* s = space(db);
  int column = wdbInqScanColumn(db, cell);
  // A cell with column 40 raises the counter to at least 41, so give_column cannot hand out 40
  // again. An unknown id or one of another class yields -1 and changes nothing.
  if (s && column >= 0) s->scanColumnNext = std::max(s->scanColumnNext, column + 1);
}

// ---- creation ----

int wdbScanElementCreate(int db, const char* name, int cls, int parent, WDBsignalRec** out) {
  if (!signals_ok(db)) return -1;
  if (!name) return status(db, 10), -1;
  if (!*name) return status(db, 9), -1;
  if (cls != WDB_CLASS_CELL && cls != WDB_CLASS_REGISTER && cls != WDB_CLASS_SCANGROUP) return status(db, 6), -1;
  if (wdbSignalLookupName(db, name)) return status(db, 7), -1;
  wdbClearStatus(static_cast<unsigned>(db));
  WDBsignalRec* r = enter_record(db, name, cls);
  if (!r) return -1;
  // Registers and cells without a parent are entered in WDB_ALLSCAN. A register's cell is reached
  // through its register, and listing it too would make it appear twice. Groups are not entered.
  if (cls == WDB_CLASS_REGISTER || (cls == WDB_CLASS_CELL && parent == -1)) {
    WDBsignalRec* all = wdbSignalLookupId(db, WDB_ALLSCAN);
    if (!all || WDBidInsert(&all->members, r->id) != 0) return status(db, 2), -1;
    // A register's length is known only once its bounds are set; its
    // creator updates the chains then.
    if (cls == WDB_CLASS_CELL && !wdbScanChainModifyMember(db, WDB_ALLSCAN)) return -1;
  }
  if (out) *out = r;
  return r->id;
}

int WDBscanCellCreate(int db, const char* name) {
  WDBsignalRec* r = nullptr;
  int id = wdbScanElementCreate(db, name, WDB_CLASS_CELL, -1, &r);
  if (id >= 0) give_column(db, r);
  return id;
}

int WDBscanRegisterCreate(int db, const char* name, int from, int to, int radix) {
  if (!signals_ok(db)) return -1;
  // Checked before anything is created, so bad bounds leave no register behind.
  if (from < 0 || to < 0 || from > WDB_MAX_BIT || to > WDB_MAX_BIT) return status(db, 14), -1;
  WDBsignalRec* reg = nullptr;
  int id = wdbScanElementCreate(db, name, WDB_CLASS_REGISTER, -1, &reg);
  if (id < 0) return -1;
  reg->radix = radix;
  // The field last holds the from bound and first holds the to bound; WDBsetRange and WDBinqRange
  // read them the same way round.
  reg->last = static_cast<short>(from);
  reg->first = static_cast<short>(to);
  // From 3 to 0 the step is -1 and cells 3, 2, 1, 0 are made in that order. The end test follows
  // the creation, so equal bounds still give one cell.
  int step = to < from ? -1 : 1;
  for (int bit = from;; bit += step) {
    if (make_register_cell(db, reg, bit) < 0) return -1;
    if (bit == to) break;
  }
  // Runs only now because the count of a register comes from its bounds and its cells are complete
  // at this point.
  if (!wdbScanChainModifyMember(db, WDB_ALLSCAN)) return -1;
  wdbClearStatus(static_cast<unsigned>(db));
  return id;
}

int WDBscanGroupCreate(int db, const char* name, int radix) {
  WDBsignalRec* r = nullptr;
  int id = wdbScanElementCreate(db, name, WDB_CLASS_SCANGROUP, -1, &r);
  if (id >= 0) r->radix = radix;
  return id;
}

int WDBscanChainCreate(int db, const char* name, int inSignal, int outSignal) {
  if (!signals_ok(db)) return -1;
  if (!name) return status(db, 10), -1;
  if (!*name) return status(db, 9), -1;
  // The signals are checked before the record is entered, so a wrong direction leaves no chain
  // behind.
  if (!signal_ok(db, inSignal, true) || !signal_ok(db, outSignal, false)) return -1;
  if (wdbSignalLookupName(db, name)) return status(db, 7), -1;
  wdbClearStatus(static_cast<unsigned>(db));
  WDBsignalRec* r = enter_record(db, name, WDB_CLASS_CHAIN);
  if (!r) return -1;
  // The order matters: scan-in is index 0 and scan-out index 1. A missing signal is stored as -1
  // so that the other keeps its index.
  if (WDBidInsert(&r->devicePins, inSignal) != 0 || WDBidInsert(&r->devicePins, outSignal) != 0)
    return status(db, 2), -1;
  return r->id;
}

// ---- chain signals ----

int WDBsetInSignal(int db, int chain, int signal) { return set_chain_signal(db, chain, signal, 0); }
int WDBsetOutSignal(int db, int chain, int signal) { return set_chain_signal(db, chain, signal, 1); }
int WDBinqInSignal(int db, int chain) { return inq_chain_signal(db, chain, 0); }
int WDBinqOutSignal(int db, int chain) { return inq_chain_signal(db, chain, 1); }

void wdbScanChainSignals(int db, int chain, int* scanIn, int* scanOut) {
  WDBsignalRec* r = cls_of(chain) == WDB_CLASS_CHAIN ? wdbSignalLookupId(db, chain) : nullptr;
  if (scanIn) *scanIn = r && r->devicePins.len > 0 ? r->devicePins.ids[0] : -1;
  if (scanOut) *scanOut = r && r->devicePins.len > 1 ? r->devicePins.ids[1] : -1;
}

// ---- counts ----

int wdbMemberInqNumCycles(int db, int id) {
  std::set<int> path;
  return cycles(db, id, path);
}

int WDBscanChainInqNumCycles(int db, int chain) {
  if (cls_of(chain) != WDB_CLASS_CHAIN || !wdbSignalLookupId(db, chain)) {
    status(db, 5);
    return -1;
  }
  return wdbMemberInqNumCycles(db, chain);
}

// ---- registers ----

int WDBinqRegisterParent(int db, int cell) {
  if (!signals_ok(db)) return -1;
  if (cls_of(cell) != WDB_CLASS_CELL) return status(db, 6), -1;
  WDBsignalRec* r = wdbSignalLookupId(db, cell);
  if (!r) return status(db, 5), -1;
  wdbClearStatus(static_cast<unsigned>(db));
  // A cell of its own also gives -1, but with the status cleared; the status tells it from an
  // error.
  return r->members.len > 0 ? r->members.ids[0] : -1;
}

int WDBsetRange(int db, int reg, int from, int to) {
  if (!signals_ok(db)) return 0;
  if (reg == -1) return status(db, 5), 0;
  if (cls_of(reg) != WDB_CLASS_REGISTER) return status(db, 6), 0;
  if (from < 0 || to < 0 || from > WDB_MAX_BIT || to > WDB_MAX_BIT) return status(db, 14), 0;
  WDBsignalRec* r = wdbSignalLookupId(db, reg);
  if (!r) return status(db, 5), 0;
  wdbClearStatus(static_cast<unsigned>(db));
  // The old bounds decide further down which bits already have cells and whether the length
  // changed.
  int oldFrom = r->last, oldTo = r->first;
  // Going from 7..0 to 3..0 removes cells 7 to 4 and keeps the rest in place. A member whose name
  // yields no bit is removed too. After a removal i stays, because the next member takes that
  // index.
  for (int i = 0; i < r->members.len;) {
    WDBsignalRec* cell = wdbSignalLookupId(db, r->members.ids[i]);
    if (!cell) return status(db, 5), 0;
    int bit = cell_bit(cell);
    if (bit >= 0 && within(bit, from, to)) {
      ++i;
      continue;
    }
    // The record goes first, then its entry in the register's list, since wdbScanElementDelete
    // does not itself search member lists for the id.
    wdbScanElementDelete(db, cell->id);
    WDBidDelete(&r->members, i);
  }
  int step = to < from ? -1 : 1;
  for (int bit = from;; bit += step) {
    // Only bits outside the old range get a cell: from 0..3 to 0..5 adds 4 and 5. This relies on
    // the register having held a cell for each bit of its old range.
    if (!within(bit, oldFrom, oldTo) && make_register_cell(db, r, bit) < 0) return 0;
    if (bit == to) break;
  }
  r->last = static_cast<short>(from);
  r->first = static_cast<short>(to);
  // Moving 0..3 to 4..7 replaces the cells but keeps the length at 4, so the cycle counts of the
  // chains still hold and the update is skipped.
  if (std::abs(from - to) != std::abs(oldFrom - oldTo)) return wdbScanChainModifyMember(db, reg);
  return 1;
}

int WDBinqRange(int db, int reg, int* from, int* to) {
  // Both results are zeroed first, so a caller that ignores a failure reads 0 and not stale
  // values.
  if (from) *from = 0;
  if (to) *to = 0;
  if (!signals_ok(db)) return 0;
  if (!from || !to) return status(db, 10), 0;
  if (cls_of(reg) != WDB_CLASS_REGISTER) return status(db, 6), 0;
  WDBsignalRec* r = wdbSignalLookupId(db, reg);
  if (!r) return status(db, 5), 0;
  wdbClearStatus(static_cast<unsigned>(db));
  *from = r->last;
  *to = r->first;
  return 1;
}

// ---- namespace access ----

WDBsignalRec* wdbScanElementInqByID(int db, int id) { return wdbSignalLookupId(db, id); }

int wdbSignalNSinqByName(int db, const char* name) {
  WDBsignalRec* r = wdbSignalLookupName(db, name);
  if (!r) return status(db, 8), -1;
  return r->id;
}

int wdbSignalNSinqNameLen(int db, int id) {
  WDBsignalRec* r = wdbSignalLookupId(db, id);
  if (!r) return status(db, 5), -1;
  return r->name ? static_cast<int>(std::strlen(r->name)) : 0;
}

int wdbSignalNSinqName(int db, int id, char* buffer) {
  WDBsignalRec* r = wdbSignalLookupId(db, id);
  if (!r || !buffer) return status(db, 5), 0;
  // The buffer must have room for wdbSignalNSinqNameLen plus one byte for the NUL.
  std::strcpy(buffer, r->name ? r->name : "");
  return 1;
}

int wdbSignalNSrename(int db, int id, const char* newName) {
  WDBsignalRec* r = wdbSignalLookupId(db, id);
  if (!r) return status(db, 5), 0;
  // A register's cell keeps its name, because cell_bit reads the bit number from it when the range
  // changes.
  if (r->type == WDB_SCANCELL && r->members.len > 0) return status(db, 4), 0;
  if (!newName) return status(db, 10), 0;
  if (!*newName) return status(db, 9), 0;
  // The record itself is found as well, so renaming to the current name also ends with status 7.
  if (wdbSignalLookupName(db, newName)) return status(db, 7), 0;
  if (WDBsignalChangeName(db, r, newName) != 0) return status(db, 2), 0;
  return 1;
}

int wdbScanElementContains(int db, const WDBsignalRec* rec, int id) {
  if (!rec) return 0;
  if (rec->id == id) return 1;
  // A register cell lists its parent as a member; without this stop the cell would seem to contain
  // its register.
  if (rec->type == WDB_SCANCELL) return 0;
  return WDBsignalContains(db, rec, id);
}

int wdbScanElementDelete(int db, int id) {
  WDBsignalSpace* s = space(db);
  WDBsignalRec* r = s ? wdbSignalLookupId(db, id) : nullptr;
  if (!r) return status(db, 5), 0;
  // Both table entries go before the record is freed, or the tables would be left pointing at
  // released memory.
  QRBhashDelete(s->idTable, r);
  if (r->name) QRBhashDelete(s->nameTable, r);
  WDBsignalMemFree(r);
  return 1;
}

// ---- scan cells of an element ----

namespace {
std::vector<int> g_scalars;

// Appends the cells in member order and keeps markers in place: members A, -1, B give A, -1, B.
// Unlike count_cells, an unknown member or a loop makes the whole call fail instead of counting as
// nothing.
bool add_scan_scalars(int db, int id, std::set<int>& path) {
  if (id == -1) {
    g_scalars.push_back(-1);
    return true;
  }
  WDBsignalRec* r = wdbSignalLookupId(db, id);
  if (!r) return false;
  if (cls_of(id) == WDB_CLASS_CELL) {
    g_scalars.push_back(id);
    return true;
  }
  if (!path.insert(id).second) return false;  // a loop of a damaged file
  for (int i = 0; i < r->members.len; ++i)
    if (!add_scan_scalars(db, r->members.ids[i], path)) return false;
  path.erase(id);
  return true;
}
}  // namespace

int* wdbScanElementInqScalars(int db, int id, int* count) {
  g_scalars.clear();
  std::set<int> path;
  if (!add_scan_scalars(db, id, path)) {
    g_scalars.clear();
    if (count) *count = -1;
    return nullptr;
  }
  if (count) *count = static_cast<int>(g_scalars.size());
  // For an element without cells the count is 0 and this pointer may be null as well, so callers
  // should tell failure by the count of -1.
  return g_scalars.data();
}
