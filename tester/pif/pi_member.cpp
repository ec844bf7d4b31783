// Member lists of the handle interface.
#include "tester/pif/pi_member.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/pif/pi_names.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// Reads and edits the id lists in which objects keep their members. getIDlist maps a handle and a
// list type to the list inside the store's record; the other functions search or change it in
// place and convert between handles and the store ids it holds. Insertion makes its checks first,
// then the side effects of a mux or mux bus (bits spread over indexed muxes, records taken out of
// the implicit groups), and changes the list last; deletion reverses those effects. Both then mark
// the slot modified and bring the scan rows up to date through scan_upkeep.
int slot_of(PIFdbHandle db) { return WDBtoWDBid(db); }

// Groups with store ids 100000 to 100004 and PIF_ALLSCAN are closed to PIFmemberInsert and
// PIFmemberDelete, which answer status 3. The implicit groups change through join_implicit and
// leave_implicit instead.
bool predefined(PIFdbHandle db, PIFobjId id) {
  int cls = PIFobjInqClass(db, id);
  int32_t sid = PIFidtoWDBid(db, id);
  return (cls == PIF_GROUP && sid >= 100000 && sid <= 100004) || id == PIF_ALLSCAN;
}

// Classes 5 to 9 are looked up as scan elements, the rest as signals. The caller makes sure that
// the class is one of these; pins have records of another type.
WDBsignalRec* signal_record(PIFdbHandle db, PIFobjId id) {
  int cls = PIFobjInqClass(db, id);
  int32_t sid = PIFidtoWDBid(db, id);
  return (cls >= 5 && cls <= 9) ? wdbScanElementInqByID(slot_of(db), sid) : WDBsignalInqByID(slot_of(db), sid);
}

// Member classes accepted by insertion, by object class: (class, list type).
struct Rule {
  int object, member, type;
};
// For example {0, 15, 1} lets a signal take a tester pin in list 1, and {13, 12, 4} lets a mux bus
// take a mux in list 4. Buses (1) and scan registers (6) have no row as object, so insertion into
// them is refused.
constexpr Rule kRules[] = {
    {0, 15, 1}, {0, 16, 2}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 12, 0}, {2, 13, 0}, {7, 5, 0}, {7, 6, 0},
    {7, 7, 0}, {9, 5, 0}, {9, 6, 0}, {9, 7, 0}, {9, 9, 0}, {12, 0, 0}, {12, 15, 1}, {12, 16, 2}, {13, 1, 0},
    {13, 12, 4}, {13, 15, 1}, {13, 16, 2}, {15, 0, 3}, {15, 1, 3}, {15, 12, 3}, {15, 13, 3}, {15, 16, 2},
    {16, 0, 3}, {16, 1, 3}, {16, 12, 3}, {16, 13, 3}, {16, 15, 1}};

// 0 accepted, else the status.
int insert_rule(int object, int member, int type) {
  // Status 6 means the object class has no rule, 32 that the member fits but not in this list, 13
  // that the member class does not fit. For a group (2), a signal with type 1 gives 32 and a
  // tester pin gives 13.
  bool objectKnown = false, memberKnown = false;
  for (const Rule& r : kRules) {
    if (r.object != object) continue;
    objectKnown = true;
    if (r.member == member) {
      memberKnown = true;
      if (r.type == type) return 0;
    }
  }
  if (!objectKnown) return 6;
  // A mux (12) answers 32 for unsuitable member classes too.
  if (memberKnown || object == 12) return 32;
  return 13;
}

// A record that feeds or belongs to a mux no longer counts as a signal of its own, so it leaves
// group 100000 and the group of its direction: direction 1 means group 100002.
bool leave_implicit(int slot, WDBsignalRec* r, PIFdbHandle db) {
  WDBsignalRec* all = WDBsignalInqByID(slot, 100000);
  if (all) WDBidDeleteByID(&all->members, r->id);
  if (r->direction < 0 || r->direction > 2) {
    pifStatus(db, 21);
    return false;
  }
  WDBsignalRec* g = WDBsignalInqByID(slot, 100001 + r->direction);
  if (g) WDBidDeleteByID(&g->members, r->id);
  return true;
}

// Counterpart of leave_implicit, used on deletion. The contains tests keep an id from being
// entered twice, for instance when a signal taken out of a second mux has already rejoined. A
// direction outside 0 to 2 has no group and is passed over.
void join_implicit(int slot, WDBsignalRec* r) {
  WDBsignalRec* all = WDBsignalInqByID(slot, 100000);
  if (all && !WDBidListContains(&all->members, r->id)) WDBidInsert(&all->members, r->id);
  if (r->direction >= 0 && r->direction <= 2) {
    WDBsignalRec* g = WDBsignalInqByID(slot, 100001 + r->direction);
    if (g && !WDBidListContains(&g->members, r->id)) WDBidInsert(&g->members, r->id);
  }
}

// Spreads bus (or mux) member m over the indexed muxes of mux bus mb.
bool spread(PIFdbHandle db, WDBsignalRec* mb, WDBsignalRec* m) {
  int slot = slot_of(db);
  if (m->radix != mb->radix) return pifStatus(db, 12), false;
  if (m->direction != mb->direction) return pifStatus(db, 16), false;
  // The first bus creates the indexed muxes. A bus with first 7 and last 0 gives step 1 and
  // creates [0] up to [7]; first 0 and last 7 gives step -1, from [7] down to [0]. The loop tests
  // for the end after creating, so a bus of one bit gets one mux.
  if (mb->members.len == 0) {
    int step = m->first <= m->last ? -1 : 1;
    for (int k = m->last;; k += step) {
      std::string name = std::string(mb->name) + "[" + std::to_string(k) + "]";
      // Flag 0 keeps the indexed muxes out of the implicit groups.
      PIFobjId mux = _muxCreate(db, name.c_str(), mb->radix, mb->direction, 0);
      if (mux == -1 || WDBidInsert(&mb->members, PIFidtoWDBid(db, mux)) != 0) return pifStatus(db, 21), false;
      if (k == m->first) break;
    }
  }
  for (int i = 0; i < m->members.len; ++i) {
    WDBsignalRec* bit = WDBsignalInqByID(slot, m->members.ids[i]);
    if (!bit) return pifStatus(db, 5), false;
    // Bits are matched by index and not by place in the list: "data[5]" goes to the mux of the mux
    // bus ending in "[5]". The last bracket counts, so "a[1][5]" also gives 5. An index without a
    // mux, as from a later bus with a wider range, ends in status 21.
    const char* open = bit->name ? std::strrchr(bit->name, '[') : nullptr;
    if (!open) return pifStatus(db, 21), false;
    std::string name = std::string(mb->name) + "[" + std::to_string(std::atoi(open + 1)) + "]";
    WDBsignalRec* mux = wdbSignalLookupName(slot, name.c_str());
    if (!mux || WDBidInsert(&mux->sources, bit->id) != 0) return pifStatus(db, 21), false;
  }
  return true;
}

// Call this after the list has changed. It returns true when there is nothing to do: the object is
// no scan chain or scan group, or the member has no scan cycles.
bool scan_upkeep(PIFdbHandle db, PIFobjId object, int32_t memberSid) {
  int slot = slot_of(db);
  int cls = PIFobjInqClass(db, object);
  if (cls != PIF_SCANCHAIN && cls != PIF_SCANGROUP) return true;
  if (wdbMemberInqNumCycles(slot, memberSid) < 1) return true;
  int32_t sid = PIFidtoWDBid(db, object);
  return (cls == PIF_SCANCHAIN ? wdbScanChainModify(slot, sid) : wdbScanChainModifyMember(slot, sid)) == 1;
}

// These are the object classes of kRules, so a class that gains a rule there belongs here as well.
// Deletion and moving refuse the others with status 6.
bool movable_class(int cls) {
  return cls == 0 || cls == 2 || cls == 7 || cls == 9 || cls == 12 || cls == 13 || cls == 15 || cls == 16;
}

}  // namespace

WDBidList* getIDlist(PIFdbHandle db, PIFobjId object, int type) {
  // The result points into the store's record: writing through it changes the object, and it has
  // to be fetched again after calls that may create or move records.
  int slot = slot_of(db);
  int cls = PIFobjInqClass(db, object);
  int32_t sid = PIFidtoWDBid(db, object);
  auto bad_type = [&]() -> WDBidList* {
    pifStatus(db, 32);
    return nullptr;
  };
  auto missing = [&]() -> WDBidList* {
    pifStatus(db, 5);
    return nullptr;
  };
  switch (cls) {
    case PIF_SIGNAL: case PIF_BUS: case PIF_GROUP: case PIF_MUX: case PIF_MUXBUS:
    case PIF_SCANREGISTER: case PIF_SCANGROUP: case PIF_SCANCHAIN: {
      WDBsignalRec* r = signal_record(db, object);
      if (!r) return missing();
      switch (cls) {
        case PIF_SIGNAL: return type == 1 ? &r->testerPins : type == 2 ? &r->devicePins : bad_type();
        case PIF_MUX:
          return type == 0 ? &r->sources : type == 1 ? &r->testerPins : type == 2 ? &r->devicePins : bad_type();
        case PIF_MUXBUS: return type == 0 ? &r->sources : type == 4 ? &r->members : bad_type();
        default: return type == 0 ? &r->members : bad_type();
      }
    }
    case PIF_ATEPIN: case PIF_DUTPIN: {
      WDBpinRec* p = cls == PIF_ATEPIN ? WDBATEpinInqByID(slot, sid) : WDBDUTpinInqByID(slot, sid);
      if (!p) return missing();
      if (type == 3) return &p->signals;
      // A pin's pins list holds pins of the other kind, so the type that would name its own kind
      // is answered with status 32.
      if ((cls == PIF_ATEPIN && type == 2) || (cls == PIF_DUTPIN && type == 1)) return &p->pins;
      return bad_type();
    }
    default: pifStatus(db, 6); return nullptr;
  }
}

int PIFobjContains(PIFdbHandle db, PIFobjId container, PIFobjId item, int recursive) {
  // The item's class chooses the list to search: a tester pin is sought in list 1, a signal in
  // list 3 of a pin but in list 0 of other containers.
  int cc = PIFobjInqClass(db, container), ic = PIFobjInqClass(db, item);
  int type;
  switch (ic) {
    case PIF_SIGNAL: type = (cc == PIF_ATEPIN || cc == PIF_DUTPIN) ? 3 : 0; break;
    case PIF_BUS: case PIF_GROUP: case PIF_SCANGROUP: case PIF_SCANCHAIN: case PIF_MUX: type = 0; break;
    case PIF_MUXBUS: type = (cc == PIF_SIGNAL || cc == PIF_BUS) ? 4 : 0; break;
    case PIF_ATEPIN: type = 1; break;
    case PIF_DUTPIN: type = 2; break;
    default: pifStatus(db, 6); return 0;
  }
  WDBidList* l = getIDlist(db, container, type);
  if (!l) return 0;
  int32_t want = PIFidtoWDBid(db, item);
  // A copy, so the walk does not depend on the record's list staying in place during the nested
  // lookups.
  std::vector<int> entries(l->ids, l->ids + l->len);
  for (int e : entries) {
    if (e == want) return 1;
    if (!recursive || e == -1) continue;
    PIFobjId sub = -1;
    if (cc == PIF_SCANGROUP || cc == PIF_SCANCHAIN) {
      // Entries of scan containers are whole handles with the class in bits 24 to 30: 0x07000012
      // has class 7. Only registers, groups and chains (6, 7, 9) are searched further; a cell has
      // no members.
      int ec = (e >> 24) & 0x7f;
      if (ec == 6 || ec == 7 || ec == 9) sub = e;
    } else if (cc == PIF_GROUP || (cc == PIF_MUXBUS && ic == PIF_SIGNAL)) {
      // Entries here are bare store ids, so the record's type tells whether to go deeper: 1 is a
      // bus, 2 a group.
      WDBsignalRec* r = WDBsignalInqByID(slot_of(db), e);
      if (r && r->type == 1) sub = WDBidtoPIFid(db, e, PIF_BUS);
      if (r && r->type == 2 && cc == PIF_GROUP) sub = WDBidtoPIFid(db, e, PIF_GROUP);
    }
    if (sub != -1 && sub != container && PIFobjContains(db, sub, item, 1)) return 1;
  }
  // Nested searches may have set a status, for example 32 for a list that a member does not have.
  // A plain "not found" clears it.
  pifStatus(db, 0);
  return 0;
}

int PIFmemberInsert(PIFdbHandle db, PIFobjId object, int position, PIFobjId member, int type) {
  int slot = slot_of(db);
  if (predefined(db, object)) return pifStatus(db, 3), 0;
  int oc = PIFobjInqClass(db, object);
  if (member == -1 && oc != PIF_SCANCHAIN) return pifStatus(db, 5), 0;
  if (int st = insert_rule(oc, PIFobjInqClass(db, member), type)) return pifStatus(db, st), 0;
  if (object == member) return pifStatus(db, 15), 0;
  // Lists of type 0 can nest, so a loop has to be ruled out: if group A holds B, inserting A into
  // B finds B inside A and gives 15. The search changes the status, hence the save and restore.
  if (type == 0) {
    int saved = db->status;
    bool inside = PIFobjContains(db, member, object, 1) == 1;
    db->status = saved;
    if (inside) return pifStatus(db, 15), 0;
  }
  WDBidList* l = getIDlist(db, object, type);
  if (!l) return 0;
  int32_t msid = PIFidtoWDBid(db, member);
  int mc = PIFobjInqClass(db, member);
  WDBsignalRec* mrec = (mc <= 2 || mc == 12 || mc == 13 || (mc >= 5 && mc <= 9)) ? signal_record(db, member) : nullptr;
  // After this line mrec is null only for pins, which the mux code below relies on.
  if (mc != PIF_ATEPIN && mc != PIF_DUTPIN && !mrec) return pifStatus(db, 5), 0;
  if (oc == PIF_MUXBUS && type == 0) {
    WDBsignalRec* mb = signal_record(db, object);
    // The first bus gives the mux bus its index range; deletion later walks that same range.
    if (l->len == 0) mb->first = mrec->first, mb->last = mrec->last;
    if (!spread(db, mb, mrec)) return 0;
  }
  if ((oc == PIF_MUX && mc == PIF_SIGNAL) || (oc == PIF_MUXBUS && mrec))
    if (!leave_implicit(slot, mrec, db)) return 0;
  l = getIDlist(db, object, type);  // the spread may have moved records' lists
  // A position outside the list appends. With three members, position 1 inserts before the second,
  // while 3 and -1 both append.
  int rc = position < 0 || position >= l->len ? WDBidInsert(l, msid) : WDBidInsertAtSlot(l, position, msid);
  if (rc != 0) return pifStatus(db, 21), 0;
  WDBsetModified(slot);
  return scan_upkeep(db, object, msid) ? 1 : 0;
}

int PIFmemberInqPos(PIFdbHandle db, PIFobjId object, PIFobjId member, int type) {
  WDBidList* l = getIDlist(db, object, type);
  if (!l) return -1;
  int at = idIndex(l, PIFidtoWDBid(db, member));
  if (at < 0) pifStatus(db, 5);
  return at;
}

int PIFmemberInqCount(PIFdbHandle db, PIFobjId object, int type) {
  WDBidList* l = getIDlist(db, object, type);
  return l ? l->len : -1;
}

PIFobjId PIFmemberInqByPos(PIFdbHandle db, PIFobjId object, int position, int type) {
  WDBidList* l = getIDlist(db, object, type);
  if (!l) return -1;
  if (position < 0 || position >= l->len) return pifStatus(db, 14), -1;
  int e = l->ids[position];
  // An entry of -1 names no object. Status 0 tells this result from a failure, which also returns
  // -1.
  if (e == -1) return pifStatus(db, 0), -1;
  int oc = PIFobjInqClass(db, object);
  // A group holds mixed classes as bare store ids, so the class comes from each record's type; a
  // scan class is out of place there and gives 21.
  if (oc == PIF_GROUP) {
    WDBsignalRec* r = WDBsignalInqByID(slot_of(db), e);
    int cls = r ? pifClassOfType(r->type) : -1;
    if (cls < 0 || (cls >= 5 && cls <= 9)) return pifStatus(db, 21), -1;
    return WDBidtoPIFid(db, e, cls);
  }
  if (oc == PIF_SCANREGISTER || oc == PIF_SCANGROUP || oc == PIF_SCANCHAIN) return e;
  if (type == 1) return WDBidtoPIFid(db, e, PIF_ATEPIN);
  if (type == 2) return WDBidtoPIFid(db, e, PIF_DUTPIN);
  if (type == 3 || ((oc == PIF_BUS || oc == PIF_MUX) && type == 0)) return WDBidtoPIFid(db, e, PIF_SIGNAL);
  if (oc == PIF_MUXBUS) return WDBidtoPIFid(db, e, type == 0 ? PIF_BUS : PIF_MUX);
  return pifStatus(db, 6), -1;
}

int PIFmemberDelete(PIFdbHandle db, PIFobjId object, int position, int type) {
  int slot = slot_of(db);
  if (predefined(db, object)) return pifStatus(db, 3), 0;
  int oc = PIFobjInqClass(db, object);
  if (!movable_class(oc)) return pifStatus(db, 6), 0;
  WDBidList* l = getIDlist(db, object, type);
  if (!l) return 0;
  if (position < 0 || position >= l->len) return pifStatus(db, 14), 0;
  int32_t e = l->ids[position];
  if (oc == PIF_MUXBUS && type == 0) {
    WDBsignalRec* mb = signal_record(db, object);
    WDBsignalRec* m = WDBsignalInqByID(slot, e);
    if (!mb || !m || !m->name || !mb->name) return pifStatus(db, 21), 0;
    int lo = mb->first < mb->last ? mb->first : mb->last, hi = mb->first < mb->last ? mb->last : mb->first;
    // Undoes the spread: for bus d, mux bus m and range 7 to 0, d[k] leaves the sources of m[k]
    // for k from 0 to 7. Pairs without a bit or a mux are passed over, and the indexed muxes stay.
    for (int k = lo; k <= hi; ++k) {
      WDBsignalRec* bit = wdbSignalLookupName(slot, (std::string(m->name) + "[" + std::to_string(k) + "]").c_str());
      WDBsignalRec* mux = wdbSignalLookupName(slot, (std::string(mb->name) + "[" + std::to_string(k) + "]").c_str());
      if (bit && mux) WDBidDeleteByID(&mux->sources, bit->id);
    }
    join_implicit(slot, m);
    l = getIDlist(db, object, type);
  } else if ((oc == PIF_MUX && type == 0) || (oc == PIF_MUXBUS && type == 4)) {
    // A mux's signal, a mux bus's mux: both left the implicit groups when
    // they were inserted.
    if (WDBsignalRec* s = WDBsignalInqByID(slot, e)) join_implicit(slot, s);
  }
  if (WDBidDelete(l, position) != 0) return pifStatus(db, 21), 0;
  WDBsetModified(slot);
  // An entry of -1 has no member whose cycles could be asked for.
  if (oc == PIF_SCANCHAIN && e == -1) return 1;
  return scan_upkeep(db, object, e) ? 1 : 0;
}

int PIFmemberReplace(PIFdbHandle db, PIFobjId object, int position, PIFobjId member, int type) {
  if (!PIFmemberDelete(db, object, position, type)) return 0;
  // The same position still fits after the deletion: if the last entry was replaced, position now
  // equals the length and the insertion appends.
  return PIFmemberInsert(db, object, position, member, type);
}

int PIFmemberMove(PIFdbHandle db, PIFobjId object, int from, int to, int type) {
  if (!movable_class(PIFobjInqClass(db, object))) return pifStatus(db, 6), 0;
  WDBidList* l = getIDlist(db, object, type);
  if (!l) return 0;
  if (from < 0 || from >= l->len) return pifStatus(db, 14), 0;
  int32_t e = l->ids[from];
  if (WDBidDelete(l, from) != 0) return pifStatus(db, 21), 0;
  // to counts positions before the removal. Moving a from 0 to 2 in a, b, c, d leaves b, c, d and
  // makes to 1, giving b, a, c, d: a lands in front of c, which stood at 2.
  if (from < to && to != -1) --to;
  int rc = to < 0 || to > l->len ? WDBidInsert(l, e) : WDBidInsertAtSlot(l, to, e);
  if (rc != 0) return pifStatus(db, 21), 0;
  WDBsetModified(slot_of(db));
  return 1;
}
