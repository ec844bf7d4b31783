// Muxes and names of the handle interface.
#include "tester/pif/pi_names.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_string.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// Creates muxes and finds, reads and changes the names of objects across the store's tables. A
// handle is split into class and store id, the class picks the table, and a record found by name
// is turned back into a handle. Signals, buses, groups, scan elements and muxes share one
// namespace and are renamed through rename_record, which carries their indexed members along; the
// other kinds are each checked and renamed within their own table. PIFgenUniqueName builds on
// PIFobjInqByName to try candidates.
int slot_of(PIFdbHandle db) { return WDBtoWDBid(db); }

PIFobjId make_mux(PIFdbHandle db, const char* name, int type, int direction, int radix, bool groups) {
  if (!name) {
    pifStatus(db, 10);
    return -1;
  }
  int slot = slot_of(db);
  WDBsignalRec* r = WDBsignalNew();
  if (!r) {
    pifStatus(db, 2);
    return -1;
  }
  r->name = PBcopyStr(name);
  r->type = type;
  r->direction = static_cast<char>(direction);
  r->radix = radix;
  // A mux bus gets its indexed muxes from its first member, not at creation.
  int id = WDBsignalInsert(slot, r);
  if (id < 0) {
    // A record without an id was not taken over by the store and is freed here; one that has an id
    // stays with the store.
    if (r->id < 0) WDBsignalMemFree(r);
    return -1;
  }
  if (groups && WDBsignalAddToGroup(slot, r) != 0) {
    pifStatus(db, 2);
    return -1;
  }
  return WDBidtoPIFid(db, id, type == WDB_MUX ? PIF_MUX : PIF_MUXBUS);
}

// Types whose members are named after them with an index from first to last, such as d[3] for bus
// d. Renaming one has to rename those members too.
bool indexed(int type) { return type == WDB_BUS || type == WDB_MUXBUS || type == WDB_SCANREG; }

// Renames a signal-namespace record, its indexed members first; 1 or 0.
int rename_record(PIFdbHandle db, WDBsignalRec* r, const char* name, bool registerTest) {
  int slot = slot_of(db);
  // A cell inside a register takes its name from the register, so renaming it alone gives status
  // 4. The recursion below passes false, or a register could not rename its own cells.
  if (registerTest && r->type == WDB_SCANCELL && WDBinqRegisterParent(slot, r->id) != -1) {
    pifStatus(db, 4);
    return 0;
  }
  if (wdbSignalLookupName(slot, name)) {
    pifStatus(db, 7);
    return 0;
  }
  int failed = 0;
  if (indexed(r->type) && r->name) {
    // A copy, since the lookups below need the old name throughout.
    std::string oldName = r->name;
    // first may be the higher or the lower index. Renaming d with range 0 to 7 to e turns d[7]
    // into e[7] first and d[0] into e[0] last.
    int lo = r->first < r->last ? r->first : r->last, hi = r->first < r->last ? r->last : r->first;
    for (int k = hi; k >= lo; --k) {
      std::string from = oldName + "[" + std::to_string(k) + "]";
      std::string to = std::string(name) + "[" + std::to_string(k) + "]";
      WDBsignalRec* m = wdbSignalLookupName(slot, from.c_str());
      // A member that is missing or cannot be renamed does not stop the others; it is counted and
      // reported as status 21 at the end.
      if (!m || !rename_record(db, m, to.c_str(), false)) ++failed;
    }
  }
  // The two calls report success differently: wdbSignalNSrename with a nonzero value,
  // WDBsignalChangeName with 0.
  bool ok = (r->type >= WDB_SCANCELL && r->type <= WDB_SCANCHAIN) ? wdbSignalNSrename(slot, r->id, name) != 0
                                                                  : WDBsignalChangeName(slot, r, name) == 0;
  if (!ok) {
    pifStatus(db, 2);
    return 0;
  }
  if (failed) {
    pifStatus(db, 21);
    return 0;
  }
  return 1;
}

}  // namespace

// The table is indexed by record type, so its order has to follow the type values: 1 gives
// PIF_BUS, 7 gives PIF_MUX. A type outside 0 to 8 gives -1, which callers treat as a damaged
// record (status 21).
int pifClassOfType(int type) {
  static const int kClass[9] = {PIF_SIGNAL, PIF_BUS, PIF_GROUP, PIF_SCANCELL, PIF_SCANREGISTER,
                                PIF_SCANGROUP, PIF_SCANCHAIN, PIF_MUX, PIF_MUXBUS};
  return type >= 0 && type <= 8 ? kClass[type] : -1;
}

PIFobjId PIFmuxCreate(PIFdbHandle db, const char* name, int direction, int radix) {
  return make_mux(db, name, WDB_MUX, direction, radix, true);
}

PIFobjId PIFmuxBusCreate(PIFdbHandle db, const char* name, int direction, int radix) {
  return make_mux(db, name, WDB_MUXBUS, direction, radix, true);
}

// Takes radix before direction, the reverse of PIFmuxCreate. With flag 0 the mux joins no implicit
// group.
PIFobjId _muxCreate(PIFdbHandle db, const char* name, int radix, int direction, int flag) {
  return make_mux(db, name, WDB_MUX, direction, radix, flag != 0);
}

// The namespace ns selects the table: 0 signals and scan elements, 1 timeplates and cycles, 2 scan
// states, 3 subroutines, 4 tester pins, 5 device pins. An absent name gives -1 with status 8,
// except in namespace 2.
PIFobjId PIFobjInqByName(PIFdbHandle db, const char* name, int ns) {
  int slot = slot_of(db);
  if (ns < 0 || ns > 5) {
    pifStatus(db, 11);
    return -1;
  }
  if (!name) {
    pifStatus(db, 10);
    return -1;
  }
  auto absent = [&] {
    pifStatus(db, 8);
    return -1;
  };
  switch (ns) {
    case 0: {
      // A slot without a signal table is treated as not having the name, and no lookup is made.
      WDBsignalRec* r = openDBs[slot].signals ? wdbSignalLookupName(slot, name) : nullptr;
      if (!r) return absent();
      int cls = pifClassOfType(r->type);
      if (cls < 0) {
        pifStatus(db, 21);
        return -1;
      }
      return WDBidtoPIFid(db, r->id, cls);
    }
    case 1: {
      // Timeplates and cycles share a namespace; the timeplate is found first if both carry the
      // name.
      if (WDBtimePlate* p = WDBtimePlateInqByName(slot, name)) return WDBidtoPIFid(db, p->id, PIF_TIMEPLATE);
      TIME t{};
      int c = WDBcycleInqByName(slot, name, &t);
      return c >= 0 ? WDBidtoPIFid(db, c, PIF_CYCLE) : absent();
    }
    // The scan state lookup's result is returned as it is, without setting status 8 here;
    // PIFgenUniqueName allows for that.
    case 2: return wdbScanStateInqByName(slot, name);
    case 3: {
      int s = WDBsubrInqByName(slot, name);
      return s >= 0 ? WDBidtoPIFid(db, s, PIF_SUBROUTINE) : absent();
    }
    default: {
      WDBpinRec* p = ns == 4 ? WDBATEpinInqByName(slot, name) : WDBDUTpinInqByName(slot, name);
      return p ? WDBidtoPIFid(db, p->id, ns == 4 ? PIF_ATEPIN : PIF_DUTPIN) : absent();
    }
  }
}

char* PIFobjName(PIFdbHandle db, PIFobjId id) {
  int slot = slot_of(db);
  int cls = PIFobjInqClass(db, id);
  int32_t sid = PIFidtoWDBid(db, id);
  const char* name = nullptr;
  switch (cls) {
    case PIF_SIGNAL: case PIF_BUS: case PIF_GROUP: case PIF_MUX: case PIF_MUXBUS: {
      WDBsignalRec* r = WDBsignalInqByID(slot, sid);
      name = r ? r->name : nullptr;
      break;
    }
    case PIF_SCANCELL: case PIF_SCANREGISTER: case PIF_SCANGROUP: case PIF_SCANCHAIN: {
      WDBsignalRec* r = wdbScanElementInqByID(slot, sid);
      name = r ? r->name : nullptr;
      break;
    }
    case PIF_TIMEPLATE: {
      WDBtimePlate* p = WDBtimePlateInqByID(slot, sid);
      name = p ? p->name : nullptr;
      break;
    }
    case PIF_SCANSTATE: name = wdbScanStateInqName(slot, sid); break;
    case PIF_SUBROUTINE: name = WDBsubrInqName(slot, sid); break;
    case PIF_CYCLE: name = WDBcycleInqById(slot, sid, nullptr); break;
    case PIF_ATEPIN: case PIF_DUTPIN: {
      WDBpinRec* p = cls == PIF_ATEPIN ? WDBATEpinInqByID(slot, sid) : WDBDUTpinInqByID(slot, sid);
      if (!p) {
        pifStatus(db, 5);
        return nullptr;
      }
      name = p->name;
      break;
    }
    default: pifStatus(db, 6); return nullptr;
  }
  // Reached both for an id without a record and for a record without a name, so 21 covers the two;
  // pins alone report an unknown id as 5.
  if (!name) {
    pifStatus(db, 21);
    return nullptr;
  }
  char* copy = PBcopyStr(name);
  if (!copy) pifStatus(db, 2);
  return copy;
}

int PIFobjRename(PIFdbHandle db, PIFobjId id, const char* name) {
  int slot = slot_of(db);
  if (!name) return pifStatus(db, 10), 0;
  if (!*name) return pifStatus(db, 9), 0;
  int cls = PIFobjInqClass(db, id);
  // Rows, scan runs and property lists cannot be renamed.
  if (cls > 17 || cls < 0 || cls == PIF_ROW || cls == PIF_SCANRUN || cls == PIF_PROPLIST) return pifStatus(db, 6), 0;
  int32_t sid = PIFidtoWDBid(db, id);
  switch (cls) {
    case PIF_TIMEPLATE: {
      WDBtimePlate* p = WDBtimePlateInqByID(slot, sid);
      if (!p) return pifStatus(db, 5), 0;
      WDBtimePlate* other = WDBtimePlateInqByName(slot, name);
      // Finding the timeplate itself is no clash, so giving it its present name succeeds.
      if (other && other != p) return pifStatus(db, 7), 0;
      // The copy is made before the old name is freed, so running out of memory leaves the old
      // name in place.
      char* copy = PBcopyStr(name);
      if (!copy) return pifStatus(db, 2), 0;
      std::free(p->name);
      p->name = copy;
      return 1;
    }
    case PIF_SCANSTATE: return wdbScanStateRename(slot, sid, name) == 0 ? 1 : 0;
    case PIF_SUBROUTINE:
      if (WDBsubrRename(slot, sid, name) != 0) return pifStatus(db, 21), 0;
      return 1;
    case PIF_CYCLE: return WDBcycleSetName(slot, sid, name) == 0 ? 1 : 0;
    case PIF_ATEPIN:
    case PIF_DUTPIN: {
      const bool ate = cls == PIF_ATEPIN;
      WDBpinRec* p = ate ? WDBATEpinInqByID(slot, sid) : WDBDUTpinInqByID(slot, sid);
      if (!p) return pifStatus(db, 5), 0;
      WDBpinRec* other = ate ? WDBATEpinInqByName(slot, name) : WDBDUTpinInqByName(slot, name);
      if (other && other != p) return pifStatus(db, 7), 0;
      char* copy = PBcopyStr(name);
      if (!copy) return pifStatus(db, 2), 0;
      std::free(p->name);
      p->name = copy;
      // The pin's name-table entry moves to the new name.
      if ((ate ? WDBATEpinRehash(slot, p->id) : WDBDUTpinRehash(slot, p->id)) != 0) return pifStatus(db, 2), 0;
      return 1;
    }
    default: {
      WDBsignalRec* r = (cls >= 5 && cls <= 9) ? wdbScanElementInqByID(slot, sid) : WDBsignalInqByID(slot, sid);
      if (wdbSignalLookupName(slot, name) && (!r || !r->name || std::strcmp(r->name, name) != 0))
        return pifStatus(db, 7), 0;
      if (!r) return pifStatus(db, 5), 0;
      // Has to come before rename_record, whose own lookup would find this very record under the
      // name and answer status 7.
      if (r->name && std::strcmp(r->name, name) == 0) return 1;
      return rename_record(db, r, name, true);
    }
  }
}

const char* PIFgenUniqueName(PIFdbHandle db, int ns, const char* base) {
  // The result points into this one buffer and holds only until the next call, so a caller that
  // keeps the name must copy it.
  static std::string buffer;
  if (ns < 0 || ns > 5) {
    pifStatus(db, 11);
    return nullptr;
  }
  // The number has six digits: base "sig" is tried as sig000000, then sig000001, up to sig999999.
  // If none is free the result is null with status 2.
  for (int n = 0; n <= 999999; ++n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06d", n);
    buffer = std::string(base ? base : "") + digits;
    int saved = db->status;
    PIFobjId id = PIFobjInqByName(db, buffer.c_str(), ns);
    // An id of -1 alone does not prove a name free: a record of unknown type also gives -1, with
    // status 21. Status 8 is therefore required, except for scan states.
    bool free = id == -1 && (ns == 2 || db->status == 8);
    // The probing leaves no trace in the status, neither the 8 of the free name nor one from a
    // name in use.
    db->status = saved;
    if (free) return buffer.c_str();
  }
  pifStatus(db, 2);
  return nullptr;
}
