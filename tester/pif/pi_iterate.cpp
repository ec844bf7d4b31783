// Iterators of the handle interface.
#include "tester/pif/pi_iterate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "tester/pif/pi_member.h"
#include "tester/pif/pi_names.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_scan.h"
#include "tester/wdb/iterate.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// Walks the objects of one class, or the runs of one scan row, through an iterator the caller
// owns. Creation copies the ids for some classes, while signals, scan cells and registers, groups,
// subroutines and pins are read live from the store at each step. PIFiteratorFirst rewinds and
// yields the first id, PIFiteratorNext continues, and both go through step, which picks the method
// by class. -1 marks the end of a walk as well as an error, with the status telling errors apart.
// Counting runs the same walk on a copy.
int slot(PIFdbHandle db) { return WDBtoWDBid(db); }

// Decides how step walks a class: these filter a live member list, those in walks_table re-read a
// live table, groups have their own step, and all the rest use the ids copied at creation.
bool walks_members(int cls) { return cls == PIF_SIGNAL || cls == PIF_SCANCELL || cls == PIF_SCANREGISTER; }
bool walks_table(int cls) { return cls == PIF_SUBROUTINE || cls == PIF_ATEPIN || cls == PIF_DUTPIN; }
// Classes an iterator can walk: every class but pattern rows and property
// lists (scan runs only through PIFscanRunIteratorCreate).
bool walkable(int cls) { return cls >= 0 && cls <= PIF_CYCLE && cls != PIF_ROW && cls != PIF_PROPLIST; }

// The member list of "ALL" (signals) or "ALLSCAN" (scan cells, registers).
const WDBidList* source_list(PIFdbHandle db, int cls) {
  const WDBsignalRec* r = cls == PIF_SIGNAL ? WDBsignalInqByID(slot(db), 100000)
                                            : wdbScanElementInqByID(slot(db), PIF_ALLSCAN);
  return r ? &r->members : nullptr;
}

// Whether member sid of "ALL" / "ALLSCAN" is yielded; its interface id.
bool member_yields(PIFdbHandle db, int cls, int sid, PIFobjId* out) {
  if (cls == PIF_SIGNAL) {
    const WDBsignalRec* r = WDBsignalInqByID(slot(db), sid);
    // Records of another type, or ids whose record has gone, are passed over without ending the
    // walk.
    if (!r || r->type != 0) return false;
    PIFobjId id = WDBidtoPIFid(db, sid, PIF_SIGNAL);
    // A bus bit "base[...]" is left out when base names an object that
    // holds it.
    if (r->name) {
      // For "D[3]" the base is "D". The signal is left out if "D" exists and contains it, but
      // yielded when no such owner is found, so brackets in a name do not hide it by themselves.
      if (const char* bracket = std::strchr(r->name, '[')) {
        std::string base(r->name, static_cast<size_t>(bracket - r->name));
        int status = PIFerrorStatus(db, nullptr);
        PIFobjId owner = PIFobjInqByName(db, base.c_str(), 0);
        bool held = owner != -1 && PIFobjContains(db, owner, id, 0) == 1;
        pifStatus(db, status);  // the look-up's misses are not the walk's
        if (held) return false;
      }
    }
    *out = id;
    return true;
  }
  int c = PIFobjInqClass(db, sid);
  // "ALLSCAN" holds cells and registers together, so a walk of one class must pass over the other.
  if (c != cls) return false;
  // A cell that belongs to a register is not yielded by itself.
  if (cls == PIF_SCANCELL && WDBinqRegisterParent(slot(db), sid) != -1) return false;
  *out = sid;
  return true;
}

// The next yielded member from position it->position on.
PIFobjId member_step(PIFdbHandle db, PIFiterator* it) {
  const WDBidList* list = source_list(db, it->cls);
  // Bounded by both the count taken at the start and the present length. With a count of 10, a
  // list grown to 12 still ends after 10 entries, and one shrunk to 8 ends at 8 and is not
  // overrun.
  int n = list ? std::min(it->count, list->len) : 0;
  while (it->position < n) {
    // The position moves on before the filter is applied, so a rejected member is not looked at
    // again.
    int sid = list->ids[it->position++];
    PIFobjId id;
    if (member_yields(db, it->cls, sid, &id)) return id;
  }
  return -1;
}

void take_count(PIFdbHandle db, PIFiterator* it) {
  // A negative count means not yet taken. Once set it stays, even when PIFiteratorFirst rewinds
  // the iterator.
  if (it->count >= 0) return;
  const WDBidList* list = source_list(db, it->cls);
  it->count = list ? list->len : 0;
}

// The named groups of the live group list, from position it->position on.
PIFobjId group_step(PIFdbHandle db, PIFiterator* it) {
  int n = 0;
  // Fetched again on each step, so groups added behind the current position are still reached. The
  // position counts the skipped predefined groups too.
  int* ids = WDBgroupsInqAll(slot(db), &n);
  while (ids && it->position < n) {
    int sid = ids[it->position++];
    if ((sid >= 100000 && sid <= 100004) || sid == PIF_ALLSCAN) continue;
    return WDBidtoPIFid(db, sid, PIF_GROUP);
  }
  return -1;
}

// First entry of the live table, and the entry after `current`.
PIFobjId table_first(PIFdbHandle db, int cls) {
  int s = slot(db);
  if (cls == PIF_SUBROUTINE) {
    int i = WDBsubrInqFirst(s);
    return i < 0 ? -1 : WDBidtoPIFid(db, i, PIF_SUBROUTINE);
  }
  WDBpinRec* p = cls == PIF_ATEPIN ? WDBATEpinInqFirst(s) : WDBDUTpinInqFirst(s);
  return p ? WDBidtoPIFid(db, p->id, cls) : -1;
}

PIFobjId table_after(PIFdbHandle db, int cls, PIFobjId current) {
  int s = slot(db);
  // Walks the table from its start each time, so nothing depends on the store's own cursor between
  // calls. In a table A, B, C with current B, found becomes true at B and C is returned on the
  // next turn. If current has been deleted meanwhile, the walk ends with -1.
  bool found = false;
  if (cls == PIF_SUBROUTINE) {
    for (int i = WDBsubrInqFirst(s); i >= 0; i = WDBsubrInqNext(s)) {
      PIFobjId id = WDBidtoPIFid(db, i, PIF_SUBROUTINE);
      if (found) return id;
      found = id == current;
    }
    return -1;
  }
  bool ate = cls == PIF_ATEPIN;
  for (WDBpinRec* p = ate ? WDBATEpinInqFirst(s) : WDBDUTpinInqFirst(s); p;
       p = ate ? WDBATEpinInqNext(s) : WDBDUTpinInqNext(s)) {
    PIFobjId id = WDBidtoPIFid(db, p->id, cls);
    if (found) return id;
    found = id == current;
  }
  return -1;
}

// The copied list of a class, taken at creation; false when the store
// fails to give it.
bool copy_list(PIFdbHandle db, int cls, std::vector<PIFobjId>* out) {
  int s = slot(db);
  int n = 0;
  int* ids = nullptr;
  switch (cls) {
    case PIF_BUS:
      ids = WDBbussesInqAll(s, &n);
      break;
    case PIF_TIMEPLATE:
      ids = WDBtimePlateInqAll(s, &n);
      break;
    case PIF_MUX:
    case PIF_MUXBUS: {
      ids = WDBmuxesInqAll(s, &n);
      for (int i = 0; i < n && ids; ++i) {
        const WDBsignalRec* r = WDBsignalInqByID(s, ids[i]);
        // The store lists muxes and mux buses together; record type 7 is a mux and 8 a mux bus.
        if (r && r->type == (cls == PIF_MUX ? 7 : 8)) out->push_back(WDBidtoPIFid(db, ids[i], cls));
      }
      return n >= 0;
    }
    case PIF_SCANGROUP:
    case PIF_SCANCHAIN: {
      int max = cls == PIF_SCANGROUP ? wdbScanElementInqMaxHandle(s) : wdbScanChainInqMaxHandle(s);
      for (int i = 0; i <= max; ++i) {
        // An interface id is built with the class in the bits from 24 up and the handle below.
        // Every handle up to the maximum is probed, and unused ones are left out.
        int id = (cls << 24) | i;
        if (wdbScanElementInqByID(s, id)) out->push_back(id);
      }
      return true;
    }
    case PIF_SCANSTATE: {
      WDBiterator* w = WDBcreateClassIterator(s, WDB_CLASS_STATE);
      if (!w) return false;
      for (int id = WDBfirst(s, w); id != -1; id = WDBnext(s, w)) out->push_back(id);
      WDBdeleteIterator(s, w);
      return true;
    }
    case PIF_CYCLE: {
      int cap = openDBs[s].cycleCapacity;
      // Cycle slots are probed up to the table's capacity, since used slots need not be adjacent.
      for (int i = 0; i < cap; ++i)
        if (WDBcycleInqById(s, i, nullptr)) out->push_back(WDBidtoPIFid(db, i, PIF_CYCLE));
      return true;
    }
    default:
      // Classes that are walked live need no copy, so the empty list is a success.
      return true;
  }
  if (n < 0) return false;
  for (int i = 0; i < n && ids; ++i) out->push_back(WDBidtoPIFid(db, ids[i], cls));
  return true;
}

PIFobjId step(PIFdbHandle db, PIFiterator* it) {
  if (walks_members(it->cls)) return member_step(db, it);
  if (it->cls == PIF_GROUP) return group_step(db, it);
  if (walks_table(it->cls)) {
    // For tables a current of -1 can mean not started or finished; done tells the two apart and
    // keeps a finished walk from starting over.
    if (it->done) return -1;
    PIFobjId next = it->current == -1 ? -1 : table_after(db, it->cls, it->current);
    if (next == -1) it->done = true;
    it->current = next;
    return next;
  }
  if (it->position < static_cast<int>(it->ids.size())) return it->ids[static_cast<size_t>(it->position++)];
  return -1;
}

}  // namespace

PIFiterator* PIFiteratorCreate(PIFdbHandle db, int cls, int flag) {
  // Scan runs are refused here because they need a row, which only PIFscanRunIteratorCreate takes.
  if (cls < 0 || cls > PIF_CYCLE || cls == PIF_ROW || cls == PIF_SCANRUN || cls == PIF_PROPLIST) {
    pifStatus(db, 6);
    return nullptr;
  }
  if (flag != 0) {
    pifStatus(db, 17);
    return nullptr;
  }
  auto* it = new (std::nothrow) PIFiterator{};
  if (!it) {
    pifStatus(db, 2);
    return nullptr;
  }
  it->cls = cls;
  if (!copy_list(db, cls, &it->ids)) {
    delete it;
    pifStatus(db, 2);
    return nullptr;
  }
  return it;
}

PIFiterator* PIFscanRunIteratorCreate(PIFdbHandle db, PIFobjId row) {
  if (PIFobjInqClass(db, row) != PIF_ROW) {
    pifStatus(db, 6);
    return nullptr;
  }
  WDBkey* key = nullptr;
  WDBpatternRow* r = _pif_getRowPtr(db, row, nullptr, -1, -1, &key);
  // Only the row is needed. Freeing the key before the tests covers every return below, and a null
  // key is harmless to std::free.
  std::free(key);
  if (!r) return nullptr;
  int s = slot(db);
  if (r->type() != WDB_ROW_SCAN) {
    WDBpatternFree(s, r);
    pifStatus(db, 17);
    return nullptr;
  }
  WDBiterator* w = WDBcreateScanRunIterator(s, r);
  WDBpatternFree(s, r);
  if (!w) {
    pifStatus(db, 21);
    return nullptr;
  }
  auto* it = new (std::nothrow) PIFiterator{};
  if (it) {
    it->cls = PIF_SCANRUN;
    // All ids are copied now, so the store's iterator can be deleted straight away and later
    // changes to the row do not affect the walk.
    for (int id = WDBfirst(s, w); id != -1; id = WDBnext(s, w)) it->ids.push_back(id);
  } else {
    pifStatus(db, 2);
  }
  WDBdeleteIterator(s, w);
  return it;
}

PIFobjId PIFiteratorFirst(PIFdbHandle db, PIFiterator* it) {
  if (!it) {
    pifStatus(db, 10);
    return -1;
  }
  // Rewinds only the position and the end mark; ids copied at creation are not refreshed, so new
  // objects of those classes need a new iterator.
  it->position = 0;
  it->done = false;
  if (walks_members(it->cls)) take_count(db, it);
  if (walks_table(it->cls)) {
    it->current = table_first(db, it->cls);
    if (it->current == -1) it->done = true;
    return it->current;
  }
  return step(db, it);
}

PIFobjId PIFiteratorNext(PIFdbHandle db, PIFiterator* it) {
  if (!it) {
    pifStatus(db, 10);
    return -1;
  }
  if (!walkable(it->cls)) {
    pifStatus(db, 21);
    return -1;
  }
  if (walks_members(it->cls)) take_count(db, it);
  // Lets a caller start a table walk with PIFiteratorNext alone. The other kinds need no such
  // step, as they begin from their stored position.
  if (walks_table(it->cls) && it->current == -1 && !it->done) return PIFiteratorFirst(db, it);
  return step(db, it);
}

int PIFiteratorCount(PIFdbHandle db, PIFiterator* it) {
  if (!it) {
    pifStatus(db, 10);
    return -1;
  }
  if (!walkable(it->cls)) {
    pifStatus(db, 21);
    return -1;
  }
  // A walk of a scratch copy, so that the caller's position stays.
  PIFiterator walk = *it;
  int n = 0;
  for (PIFobjId id = PIFiteratorFirst(db, &walk); id != -1; id = PIFiteratorNext(db, &walk)) ++n;
  // Keeps the member count the scratch walk may have taken, so the caller's own walk has the same
  // upper bound as the one just counted.
  it->count = walk.count;
  return n;
}

int PIFiteratorDelete(PIFdbHandle db, PIFiterator* it) {
  if (!it) {
    pifStatus(db, 10);
    return 0;
  }
  delete it;
  return 1;
}
