// Pattern rows of the handle interface and their two caches.
#include "tester/pif/pi_pattern.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tester/util/pb_string.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// ---- row key cache: per slot, 5 entries in most-recently-used order ----

struct KeyEntry {
  // An entry counts as used only while row is not -1. Invalidation resets this field alone, so key
  // and sub may hold leftovers.
  PIFobjId row = -1;  // -1: unused
  WDBkey key{};
  PIFobjId sub = -1;
};

// Governs both caches: with it false, key inserts and lookups do nothing and the state inquiry
// reads the row afresh on each call.
bool g_keyCacheOn = true;
// Unused entries always form the tail, so "first unused, else the last"
// is the entry the reuse pointer designates.
std::array<std::vector<KeyEntry>, WDB_MAX_OPEN> g_keyCache;

// ---- row state cache: the states of the row last read ----

struct StateCache {
  int slot = -1;
  // The subroutine as the caller passed it. It is compared only for key addresses; an address by
  // row id matches on row alone.
  PIFobjId sub = -1;
  PIFobjId row = -1;
  // Tells which address form filled the cache. The four key fields below are compared only when
  // this is true, so an entry made by row id never answers a key address, nor the reverse.
  bool viaKey = false;
  TIME time{};
  int32_t rows = 0, cycles = 0;
  int type = 0;
  // Owned by the cache and separate from the store's row buffer, which is released as soon as the
  // row has been read.
  WDBpatternRow* copy = nullptr;
};
StateCache g_state;

// The key fields keep their old values. That does no harm, because viaKey false blocks a match by
// key and row -1 blocks a match by id.
void clear_state_cache() {
  g_state.copy = WDBpatternMemFree(g_state.copy);
  g_state.slot = -1;
  g_state.sub = -1;
  g_state.row = -1;
  g_state.viaKey = false;
}

int slot_of(PIFdbHandle db) { return WDBtoWDBid(db); }
// The main pattern has no subroutine object, so -1 passes through unconverted, as the store calls
// here also take -1 for it.
int store_sub(PIFdbHandle db, PIFobjId sub) { return sub == -1 ? -1 : PIFidtoWDBid(db, sub); }

// Row and subroutine ids of a row address: -1 or the right class (else 6).
bool classes_ok(PIFdbHandle db, PIFobjId row, PIFobjId sub) {
  if ((row != -1 && PIFobjInqClass(db, row) != PIF_ROW) || (sub != -1 && PIFobjInqClass(db, sub) != PIF_SUBROUTINE)) {
    pifStatus(db, 6);
    return false;
  }
  return true;
}

// Finds a row's key and the subroutine holding it: from the key cache, else
// by reading the main pattern and then every subroutine row by row.
bool find_key(PIFdbHandle db, PIFobjId row, WDBkey* out, PIFobjId* parent) {
  // The key is copied out at once because the pointer leads into the cache's list, which later
  // inserts and lookups rearrange.
  if (const WDBkey* k = pifRowKeyCacheLookup(db, row, parent)) {
    *out = *k;
    return true;
  }
  // This fallback costs one row read for each row passed, so its result is cached at the end. If
  // no row matches, *out and *parent keep the caller's values.
  int slot = slot_of(db);
  int32_t want = PIFidtoWDBid(db, row);
  auto scan = [&](int s) {
    WDBkey len;
    WDBpatternLength(slot, s, &len);
    // Row numbers start at 0: with len.rows 3, rows 0, 1 and 2 are read. A row that cannot be read
    // is skipped and does not end the search.
    for (int32_t r = 0; r < len.rows; ++r) {
      WDBkey k = zeroKey;
      k.rows = r;
      WDBpatternRow* p = WDBpatternInqRowNoScan(slot, s, &k, WDB_BY_ROW);
      if (!p) continue;
      // The id is compared before the buffer is released, since p must not be used after that.
      bool hit = p->rowId() == want;
      WDBpatternFree(slot, p);
      if (hit) {
        *out = k;
        return true;
      }
    }
    return false;
  };
  if (scan(-1)) {
    *parent = -1;
  } else {
    bool found = false;
    // The step to the next subroutine runs once more after a hit, before found is tested. The
    // parent is therefore taken from s inside the body, not after the loop.
    for (int s = WDBsubrInqFirst(slot); s >= 0 && !found; s = WDBsubrInqNext(slot))
      if (scan(s)) {
        *parent = WDBidtoPIFid(db, s, PIF_SUBROUTINE);
        found = true;
      }
    if (!found) return false;
  }
  pifRowKeyCacheInsert(db, row, out, *parent);
  return true;
}

// A resolved row address: the row buffer and how to write it back.
struct Row {
  PIFdbHandle db;
  WDBpatternRow* row = nullptr;
  // After an address by id this points at own, otherwise at the caller's key, so the caller's key
  // must outlive this object.
  WDBkey* key = nullptr;  // the caller's key, or own
  WDBkey own{};
  int method = WDB_BY_ROW;
  // The same subroutine is kept in two forms: sub for store calls and subId for the cache and
  // callers. Both change together when the row is located by its id.
  int sub = -1;  // store subroutine index
  PIFobjId subId = -1;
  Row(PIFdbHandle d) : db(d) {}
  ~Row() {
    if (row) WDBpatternFree(WDBtoWDBid(db), row);
  }
  // A copy would release the row buffer twice, and its key could still point into the other
  // object's own.
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;

  // Resolves the address; null with a status recorded.
  WDBpatternRow* resolve(PIFobjId id, WDBkey* k, int m, PIFobjId s) {
    // There are three outcomes: a key with a method wins over the row id, method -1 uses the id,
    // and method -1 without an id falls through to status 5. A method without a key is status 28.
    if (!classes_ok(db, id, s)) return nullptr;
    int slot = slot_of(db);
    subId = s;
    sub = store_sub(db, s);
    if (k && m != -1) {
      if (m < WDB_BY_ROW || m > WDB_BY_ADDRESS) {
        pifStatus(db, 28);
        return nullptr;
      }
      key = k;
      method = m;
      row = WDBpatternInqRow(slot, sub, key, method);
      // The key is cached after the read, when the store has completed it, so later calls with
      // this row's id need no scan.
      if (row) pifRowKeyCacheInsert(db, WDBidtoPIFid(db, row->rowId(), PIF_ROW), key, s);
    } else if (m != -1) {
      pifStatus(db, 28);
      return nullptr;
    } else if (id != -1) {
      // Addressed by id: written back by row number in the subroutine that
      // holds the row, found through its key.
      if (!find_key(db, id, &own, &subId)) {
        pifStatus(db, 5);
        return nullptr;
      }
      // The caller's subroutine is replaced by the one that really holds the row, so an id works
      // even when the caller passed -1 or another subroutine.
      sub = store_sub(db, subId);
      // A key passed with method -1 is not used for the lookup; it only receives the row's store
      // id.
      if (k) k->page = PIFidtoWDBid(db, id);
      // The lookup works on a copy, so own keeps the row number that write() needs, whatever the
      // store puts into the key it is given.
      WDBkey byId = own;
      row = WDBpatternInqRow(slot, sub, &byId, WDB_BY_ID);
      key = &own;
      method = WDB_BY_ROW;
    }
    if (!row) pifStatus(db, 5);
    return row;
  }
  // The row is one of the types (bit mask); else status 17.
  bool type_in(unsigned mask) {
    int t = row->type();
    // The range test comes first because shifting by a negative count or by 32 or more is
    // undefined.
    if (t >= 0 && t < 32 && (mask & (1u << t))) return true;
    pifStatus(db, 17);
    return false;
  }
  bool write() {
    // Until this call, changes exist only in the row buffer. It uses the key and method that
    // resolve() settled on, so it is valid only after a successful resolve().
    if (WDBpatternWrite(slot_of(db), sub, key, method, row) != 0) {
      pifStatus(db, 21);
      return false;
    }
    return true;
  }
  PIFobjId id() const { return WDBidtoPIFid(db, row->rowId(), PIF_ROW); }
};

constexpr unsigned bit(int t) { return 1u << t; }
// The mask is 32 + 128 + 256 = 416. Type 7 gives 128 and passes; type 6 gives 64, shares no bit
// with it and is refused with status 17.
constexpr unsigned kVectorTypes = bit(5) | bit(7) | bit(8);
constexpr unsigned kLoopTypes = bit(2) | bit(3);

// Empties both caches and enters the changed row again with its key (the
// caller's, or the one found for its id), so that a caller working on one
// row by id does not rescan the pattern for every change.
void after_change(PIFdbHandle db, Row& r) {
  // The order matters: emptying the cache after the insert would drop the entry just made.
  invalidateCache(db);
  pifRowKeyCacheInsert(db, r.id(), r.key, r.subId);
}

// Size of a row's data area in bytes.
int data_bytes(PIFdbHandle db) { return WDBpatternTrueWidth(slot_of(db)); }

// The signal's column on a side (-1 none); null record: status 5.
const WDBsignalRec* signal_of(PIFdbHandle db, PIFobjId signal) {
  // The id -1 is caught before conversion and gets the same status 5 as an id the store does not
  // know.
  const WDBsignalRec* s = signal == -1 ? nullptr : WDBsignalInqByID(slot_of(db), PIFidtoWDBid(db, signal));
  if (!s) pifStatus(db, 5);
  return s;
}

}  // namespace

// ---- caches ----

void pifDisablePatternKeyCache() { g_keyCacheOn = false; }

// The key entries of this slot alone are dropped, but the state copy goes whichever database it
// came from, since there is just one for the process.
void invalidateCache(PIFdbHandle db) {
  if (!g_keyCacheOn) return;
  int slot = slot_of(db);
  if (slot >= 0 && slot < WDB_MAX_OPEN)
    for (KeyEntry& e : g_keyCache[static_cast<size_t>(slot)]) e.row = -1;
  clear_state_cache();
}

// Puts the row in front as the most recent entry, copying the key. Without a database, key, row id
// or valid slot it quietly does nothing.
void pifRowKeyCacheInsert(PIFdbHandle db, PIFobjId row, const WDBkey* key, PIFobjId sub) {
  if (!g_keyCacheOn || !db || !key || row == -1) return;
  int slot = slot_of(db);
  if (slot < 0 || slot >= WDB_MAX_OPEN) return;
  std::vector<KeyEntry>& list = g_keyCache[static_cast<size_t>(slot)];
  // The list gets its five entries on first use and keeps that size, because each insert removes
  // one entry before adding one.
  if (list.empty()) list.resize(5);
  // A row already in front keeps its stored key. To replace the key of a changed row, the cache is
  // emptied first, as after_change does.
  if (list.front().row == row) return;
  // With entries A, B and three unused, index 2 is reused and the list becomes N, A, B and two
  // unused. With A to E all in use, index 4 is reused, so E is dropped and the list becomes N, A,
  // B, C, D.
  size_t reuse = list.size() - 1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].row == -1) {
      reuse = i;
      break;
    }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(reuse));
  list.insert(list.begin(), KeyEntry{row, *key, sub});
}

// The returned pointer leads into the slot's list and is good only until the next insert, lookup
// or invalidation there; copy the key if it is needed longer.
const WDBkey* pifRowKeyCacheLookup(PIFdbHandle db, PIFobjId row, PIFobjId* sub) {
  if (!g_keyCacheOn || !db || row == -1) return nullptr;
  int slot = slot_of(db);
  if (slot < 0 || slot >= WDB_MAX_OPEN) return nullptr;
  std::vector<KeyEntry>& list = g_keyCache[static_cast<size_t>(slot)];
  // Stopping at the first unused entry is enough because unused entries form the tail.
  for (size_t i = 0; i < list.size() && list[i].row != -1; ++i) {
    if (list[i].row != row) continue;
    // The entry is copied before the erase, which shifts the others over its place, and then goes
    // back in front as the most recent.
    KeyEntry e = list[i];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    list.insert(list.begin(), e);
    if (sub) *sub = list.front().sub;
    return &list.front().key;
  }
  return nullptr;
}

WDBpatternRow* _pif_getRowPtr(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, WDBkey** outKey) {
  Row r(db);
  if (!r.resolve(row, key, method, sub)) return nullptr;
  // On success *outKey is null unless the address was by id alone, and also when its allocation
  // fails, while the row is still returned. When the address does not resolve, *outKey is left
  // untouched.
  if (outKey) {
    *outKey = nullptr;
    if (!key && method == -1) {
      *outKey = static_cast<WDBkey*>(std::malloc(sizeof(WDBkey)));
      if (*outKey) **outKey = r.own;
    }
  }
  WDBpatternRow* p = r.row;
  // Clearing the member hands the buffer to the caller; otherwise the destructor would release it
  // on return.
  r.row = nullptr;
  return p;
}

// ---- rows ----

PIFobjId PIFpatternRowCreate(PIFdbHandle db, PIFobjId sub, WDBkey* key, int method, PIFobjId called) {
  if (sub != -1 && PIFobjInqClass(db, sub) != PIF_SUBROUTINE) {
    pifStatus(db, 6);
    return -1;
  }
  if (!key) {
    pifStatus(db, 10);
    return -1;
  }
  if (key->type > 8) {
    pifStatus(db, 27);
    return -1;
  }
  if (method != WDB_BY_ROW) {
    pifStatus(db, 28);
    return -1;
  }
  int slot = slot_of(db);
  int s = store_sub(db, sub);
  WDBkey len;
  WDBpatternLength(slot, s, &len);
  if (key->rows < 0 || key->rows > len.rows + 1) {
    pifStatus(db, 14);
    return -1;
  }
  if (called != -1 && PIFobjInqClass(db, called) != PIF_SUBROUTINE) {
    pifStatus(db, 6);
    return -1;
  }
  WDBpatternRow* row = WDBpatternNew(slot);
  if (!row) {
    pifStatus(db, 21);
    return -1;
  }
  row->setType(key->type);
  // A reference of -1 marks a row that calls no subroutine.
  row->setRef(called == -1 ? -1 : PIFidtoWDBid(db, called));
  int id = WDBpatternInsert(slot, s, key, WDB_BY_ROW, row);
  // The buffer is released before the result is tested, so both the failure and the success path
  // are covered.
  WDBpatternFree(slot, row);
  if (id < 0) {
    pifStatus(db, 21);
    return -1;
  }
  // Cached keys of later rows no longer hold their positions.
  invalidateCache(db);
  PIFobjId rid = WDBidtoPIFid(db, id, PIF_ROW);
  // This must follow the invalidation, so that the new row is the one entry left in the slot's
  // cache.
  pifRowKeyCacheInsert(db, rid, key, sub);
  return rid;
}

PIFobjId PIFpatternRowInq(PIFdbHandle db, WDBkey* key, int method, PIFobjId sub) {
  if (!key) return -1;
  Row r(db);
  if (method == -1) {  // a key alone addresses by its row-id field
    // The page field holds a store id, while resolve() expects an interface id and converts it
    // back, so it is wrapped here first.
    if (!r.resolve(WDBidtoPIFid(db, key->page, PIF_ROW), key, method, sub)) return -1;
  } else if (!r.resolve(-1, key, method, sub)) {
    return -1;
  }
  return r.id();
}

WDBkey* PIFpatternRowInqKey(PIFdbHandle db, PIFobjId row) {
  if (PIFobjInqClass(db, row) != PIF_ROW) {
    pifStatus(db, 6);
    return nullptr;
  }
  WDBkey k;
  PIFobjId parent = -1;
  if (!find_key(db, row, &k, &parent)) {
    pifStatus(db, 5);
    return nullptr;
  }
  auto* copy = static_cast<WDBkey*>(std::malloc(sizeof(WDBkey)));
  if (!copy) {
    pifStatus(db, 2);
    return nullptr;
  }
  *copy = k;
  return copy;
}

PIFobjId PIFpatternRowInqParent(PIFdbHandle db, PIFobjId row) {
  if (PIFobjInqClass(db, row) != PIF_ROW) {
    pifStatus(db, 6);
    return -1;
  }
  // A cache hit or a row of the main pattern clears the status; a row
  // found in a subroutine by scanning leaves it as it was.
  PIFobjId parent = -1;
  if (pifRowKeyCacheLookup(db, row, &parent)) {
    pifStatus(db, 0);
    return parent;
  }
  WDBkey k;
  if (!find_key(db, row, &k, &parent)) {
    pifStatus(db, 5);
    return -1;
  }
  if (parent == -1) pifStatus(db, 0);
  return parent;
}

// ---- states ----

int PIFpatternRowInqState(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, PIFobjId signal,
                          int side) {
  if (PIFobjInqClass(db, signal) != PIF_SIGNAL) {
    pifStatus(db, 6);
    return -1;
  }
  if (side != 0 && side != 1) {
    pifStatus(db, 16);
    return -1;
  }
  int slot = slot_of(db);
  bool hit = false;
  // A key passed with method -1 does not count as a key address; the row id decides, just as in
  // resolve().
  bool viaKey = key && method != -1;
  // A hit skips both the store read and the type test. Skipping the type is sound because only
  // rows of the vector types are ever stored here.
  if (g_keyCacheOn && g_state.copy && g_state.slot == slot) {
    if (viaKey)
      hit = g_state.viaKey && g_state.sub == sub && g_state.time == key->duration && g_state.rows == key->rows &&
            g_state.cycles == key->cycles && g_state.type == key->type;
    else
      hit = !g_state.viaKey && row != -1 && g_state.row == row;
  }
  if (!hit) {
    Row r(db);
    if (!r.resolve(row, key, method, sub) || !r.type_in(kVectorTypes)) return -1;
    // The copy is needed because r releases its own buffer at the end of this block, while the
    // cached states must last for later calls.
    WDBpatternRow* copy = WDBpatternMemCopy(slot, r.row);
    if (!copy) {
      pifStatus(db, 2);
      return -1;
    }
    // The old copy is freed here; assigning over g_state without this would leak it.
    clear_state_cache();
    g_state = StateCache{slot, sub, r.id(), viaKey, {}, 0, 0, 0, copy};
    // These are taken after resolve() has let the store complete the key. A caller that passes the
    // same key again, unchanged, therefore matches.
    if (viaKey) {
      g_state.time = key->duration;
      g_state.rows = key->rows;
      g_state.cycles = key->cycles;
      g_state.type = key->type;
    }
  }
  const WDBsignalRec* s = signal_of(db, signal);
  if (!s) return -1;
  int column = side == 0 ? s->inputColumn : s->outputColumn;
  // A signal without a column on this side is no error: the result is state 0 and no status is
  // recorded.
  if (column < 0) return 0;
  // Each data byte holds two columns. With 10 bytes, columns 0 to 19 are valid and column 20 gives
  // status 14.
  if (column >= 2 * data_bytes(db)) {  // a column the rows cannot hold
    pifStatus(db, 14);
    return -1;
  }
  return WDBrowState(g_state.copy, column);
}

int PIFpatternRowSetState(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, PIFobjId signal,
                          int side, int state) {
  if (PIFobjInqClass(db, signal) != PIF_SIGNAL) {
    pifStatus(db, 6);
    return 0;
  }
  const WDBsignalRec* s = signal_of(db, signal);
  if (!s) return 0;
  // Direction 2 allows either side; any other direction must equal the side asked for.
  if (s->direction != 2 && s->direction != side) {
    pifStatus(db, 16);
    return 0;
  }
  Row r(db);
  if (!r.resolve(row, key, method, sub) || !r.type_in(kVectorTypes)) return 0;
  // Still needed after the direction test, because a signal of direction 2 passes that test with
  // any side, for example 5.
  if (side != 0 && side != 1) {
    pifStatus(db, 16);
    return 0;
  }
  // Only codes 0 to 4 can be written, although the inquiry can return higher ones.
  if (state < 0 || state > 4) {
    pifStatus(db, 26);
    return 0;
  }
  int column = side == 0 ? s->inputColumn : s->outputColumn;
  if (column < 0) {
    pifStatus(db, 16);
    return 0;
  }
  if (column >= 2 * data_bytes(db)) {
    pifStatus(db, 14);
    return 0;
  }
  // This changes the buffer only; nothing reaches the store until write() below.
  WDBrowSetState(r.row, column, state);
  if (!r.write()) return 0;
  after_change(db, r);
  return 1;
}

// ---- attributes ----

int PIFpatternRowSetTimePlate(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, PIFobjId plate) {
  if (PIFobjInqClass(db, plate) != PIF_TIMEPLATE) {
    pifStatus(db, 6);
    return 0;
  }
  int index = PIFidtoWDBid(db, plate);
  // Index 32768 would turn negative in the signed field, and the inquiry reads a negative value as
  // no time plate.
  if (index > 32767) {  // the row's field holds 16 bits
    pifStatus(db, 21);
    return 0;
  }
  Row r(db);
  if (!r.resolve(row, key, method, sub) || !r.type_in(kVectorTypes)) return 0;
  r.row->setTimePlate(static_cast<int16_t>(index));
  if (!r.write()) return 0;
  after_change(db, r);
  return 1;
}

PIFobjId PIFpatternRowInqTimePlate(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  Row r(db);
  if (!r.resolve(row, key, method, sub)) return -1;
  int tp = r.row->timePlate();
  // A row without a time plate also gives -1, but unlike a failed address it records no status.
  return tp < 0 ? -1 : WDBidtoPIFid(db, tp, PIF_TIMEPLATE);
}

int PIFpatternRowSetSubroutine(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub,
                               PIFobjId called) {
  if (PIFobjInqClass(db, called) != PIF_SUBROUTINE) {
    pifStatus(db, 6);
    return 0;
  }
  Row r(db);
  if (!r.resolve(row, key, method, sub) || !r.type_in(bit(4))) return 0;
  r.row->setRef(PIFidtoWDBid(db, called));
  if (!r.write()) return 0;
  after_change(db, r);
  return 1;
}

PIFobjId PIFpatternRowInqSubroutine(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  Row r(db);
  if (!r.resolve(row, key, method, sub) || !r.type_in(bit(4))) return -1;
  return WDBidtoPIFid(db, r.row->ref(), PIF_SUBROUTINE);
}

int PIFpatternRowSetRepeat(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, int count) {
  Row r(db);
  // Only one of the two loop types is accepted, so the count of a loop is set through its start
  // row. A loop end gets status 17.
  if (!r.resolve(row, key, method, sub) || !r.type_in(bit(2) | kVectorTypes)) return 0;
  int slot = slot_of(db);
  if (r.row->type() == WDB_ROW_LOOP_START) {
    // The match is searched with a copy, so setting the type does not alter the caller's key.
    WDBkey probe = *r.key;
    probe.type = WDB_ROW_LOOP_START;
    WDBkey endKey;
    WDBpatternRow* end = WDBpatternInqMatch(slot, r.sub, &probe, &endKey);
    if (!end) {
      pifStatus(db, 21);
      return 0;
    }
    end->setRepeat(count);
    // The loop end is written before the start. If there is no end or its write fails, the start
    // row in the store keeps its old count.
    int rc = WDBpatternWrite(slot, r.sub, &endKey, WDB_BY_ROW, end);
    WDBpatternFree(slot, end);
    if (rc != 0) {
      pifStatus(db, 21);
      return 0;
    }
  }
  r.row->setRepeat(count);
  if (!r.write()) return 0;
  after_change(db, r);
  return 1;
}

int PIFpatternRowInqRepeat(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  Row r(db);
  // Wider than the setter's mask: the count can also be read from a loop end and from a row of
  // type 4.
  if (!r.resolve(row, key, method, sub) || !r.type_in(kLoopTypes | bit(4) | kVectorTypes)) return -1;
  return r.row->repeat();
}

int PIFpatternRowSetSimTime(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, const TIME* time) {
  if (!time) {
    pifStatus(db, 10);
    return 0;
  }
  Row r(db);
  if (!r.resolve(row, key, method, sub)) return 0;
  r.row->setSimTime(*time);
  return r.write() ? 1 : 0;
}

TIME PIFpatternRowInqSimTime(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  Row r(db);
  // A time has no -1 to signal failure, so maxTIME stands in and the status tells the cause.
  if (!r.resolve(row, key, method, sub)) return maxTIME;
  pifStatus(db, 0);
  return r.row->simTime();
}

int PIFpatternRowSetDuration(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, const TIME* time) {
  if (!time) {
    pifStatus(db, 10);
    return 0;
  }
  Row r(db);
  // Durations belong to rows of type 6 alone, the same type that carries the address increment.
  if (!r.resolve(row, key, method, sub) || !r.type_in(bit(6))) return 0;
  r.row->setDuration(*time);
  if (!r.write()) return 0;
  after_change(db, r);
  return 1;
}

TIME PIFpatternRowInqDuration(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  Row r(db);
  if (!r.resolve(row, key, method, sub) || !r.type_in(bit(6))) return maxTIME;
  return r.row->duration();
}

int PIFpatternRowSetName(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, const char* name) {
  if (!name) {
    pifStatus(db, 10);
    return 0;
  }
  Row r(db);
  if (!r.resolve(row, key, method, sub) || !r.type_in(kLoopTypes)) return 0;
  // The name lives in the row's data area, so its length limit depends on the width of the
  // database's rows.
  size_t room = static_cast<size_t>(data_bytes(db));
  size_t n = std::strlen(name);
  // One byte is kept for the terminator: an area of 8 bytes takes names of up to 7 characters.
  if (n + 1 > room) {
    pifStatus(db, 25);
    return 0;
  }
  // Clearing the whole area removes the rest of a longer old name and supplies the terminator,
  // since only the n characters are copied.
  std::memset(r.row->name(), 0, room);
  std::memcpy(r.row->name(), name, n);
  return r.write() ? 1 : 0;
}

char* PIFpatternRowInqName(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  Row r(db);
  if (!r.resolve(row, key, method, sub) || !r.type_in(kLoopTypes)) return nullptr;
  const char* area = r.row->name();
  // The search for the terminator is bounded by the area, so a full area without one is not read
  // past its end.
  size_t n = strnlen(area, static_cast<size_t>(data_bytes(db)));
  if (n == 0) {
    pifStatus(db, 0);
    return nullptr;
  }
  auto* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) {
    pifStatus(db, 2);
    return nullptr;
  }
  std::memcpy(copy, area, n);
  copy[n] = '\0';
  return copy;
}

int PIFpatternRowSetCycle(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, PIFobjId cycle) {
  if (cycle != -1 && PIFobjInqClass(db, cycle) != PIF_CYCLE) {
    pifStatus(db, 6);
    return 0;
  }
  // Cycle -1 clears the reference: as 16 unsigned bits it becomes 65535, the value the inquiry
  // reads as none.
  int index = cycle == -1 ? -1 : PIFidtoWDBid(db, cycle);
  if (index > 36863) {
    pifStatus(db, 21);
    return 0;
  }
  Row r(db);
  if (!r.resolve(row, key, method, sub)) return 0;
  // Going through the unsigned type keeps the bit pattern: 36863 is stored as -28673, and the
  // inquiry's cast turns it back into 36863.
  r.row->setCycle(static_cast<int16_t>(static_cast<uint16_t>(index)));
  return r.write() ? 1 : 0;
}

PIFobjId PIFpatternRowInqCycle(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  Row r(db);
  if (!r.resolve(row, key, method, sub)) return -1;
  pifStatus(db, 0);
  // The 16-bit field is read unsigned so that indexes up to 36863 survive;
  // all bits set means none.
  auto index = static_cast<uint16_t>(r.row->cycle());
  return index == 0xFFFF ? -1 : WDBidtoPIFid(db, index, PIF_CYCLE);
}

int PIFpatternRowSetAddrInc(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, int increment) {
  Row r(db);
  if (!r.resolve(row, key, method, sub) || !r.type_in(bit(6))) return 0;
  // The type is tested first, so a row of another type gets status 17 even when the increment is
  // also out of range.
  if (increment <= 0) {
    pifStatus(db, 14);
    return 0;
  }
  r.row->setAddressIncrement(increment);
  return r.write() ? 1 : 0;
}

int PIFpatternRowInqAddrInc(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  Row r(db);
  // The failure value 0 cannot be mistaken for an increment set through this interface, which
  // accepts only values above 0.
  if (!r.resolve(row, key, method, sub) || !r.type_in(bit(6))) return 0;
  return r.row->addressIncrement();
}

PIFobjId PIFpatternRowInqLoopMatch(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  Row r(db);
  if (!r.resolve(row, key, method, sub) || !r.type_in(kLoopTypes)) return -1;
  int slot = slot_of(db);
  WDBkey probe = *r.key;
  // The row's own type goes into the probe so that the store knows whether it starts from a loop
  // start or a loop end.
  probe.type = static_cast<uint8_t>(r.row->type());
  WDBkey out;
  WDBpatternRow* m = WDBpatternInqMatch(slot, r.sub, &probe, &out);
  if (!m) {
    pifStatus(db, 5);
    return -1;
  }
  // The id is read before the buffer is released. Only the id is returned, so the partner row must
  // be addressed again to be used.
  PIFobjId id = WDBidtoPIFid(db, m->rowId(), PIF_ROW);
  WDBpatternFree(slot, m);
  return id;
}

// ---- searches ----

PIFobjId PIFpatternRowFindNext(PIFdbHandle db, PIFobjId sub, PIFobjId row, int type, PIFobjId obj) {
  if (!classes_ok(db, row, sub)) return -1;
  WDBkey k;
  PIFobjId parent = -1;
  // The row's position comes from its key, so a row that is not cached costs a scan on the first
  // call.
  if (row == -1 || !find_key(db, row, &k, &parent)) {
    pifStatus(db, 5);
    return -1;
  }
  int slot = slot_of(db);
  int s = store_sub(db, sub);
  int value = obj == -1 ? -1 : PIFidtoWDBid(db, obj);
  // The search starts one past the given row: from row number 7 it begins at 8, so the given row
  // is never returned. No match gives -1 without a status.
  int n = WDBpatternNext(slot, s, k.rows + 1, type, value);
  if (n < 0) return -1;
  WDBkey found = zeroKey;
  found.rows = n;
  WDBpatternRow* p = WDBpatternInqRowNoScan(slot, s, &found, WDB_BY_ROW);
  if (!p) {
    pifStatus(db, 5);
    return -1;
  }
  PIFobjId id = WDBidtoPIFid(db, p->rowId(), PIF_ROW);
  WDBpatternFree(slot, p);
  // Caching the found row keeps a walk cheap: when its id is passed to the next call, find_key
  // answers from the cache without scanning again.
  pifRowKeyCacheInsert(db, id, &found, sub);
  return id;
}

int PIFpatternRowUnbindTimePlate(PIFdbHandle db, PIFobjId plate) {
  if (PIFobjInqClass(db, plate) != PIF_TIMEPLATE) {
    pifStatus(db, 6);
    return 0;
  }
  // The store's recount clears the plate of every row that uses it, in
  // every subroutine and the main pattern, and their derived times.
  WDBpatternDeleteTimePlate(slot_of(db), PIFidtoWDBid(db, plate));
  // No single row is entered again here, because the change may touch many rows and any cached key
  // or state copy could be out of date.
  invalidateCache(db);
  return 1;
}
