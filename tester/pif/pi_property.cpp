// Property lists and ranges of the handle interface.
#include "tester/pif/pi_property.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tester/pif/pi_generic.h"
#include "tester/pif/pi_names.h"
#include "tester/pif/pi_pattern.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

namespace {

int slot(PIFdbHandle db) { return WDBtoWDBid(db); }
int fail(PIFdbHandle db, int code) {
  pifStatus(db, code);
  return 0;
}

bool is_list(PIFdbHandle db, PIFobjId list) {
  if (PIFobjInqClass(db, list) == PIF_PROPLIST) return true;
  pifStatus(db, 6);
  return false;
}

// The property at a position in iteration order; null past the end.
const WDBproperty* at(PIFdbHandle db, PIFobjId list, int position) {
  if (position < 0) return nullptr;
  int s = slot(db), l = PIFidtoWDBid(db, list);
  int i = 0;
  for (const WDBproperty* p = WDBpropInqFirst(s, l, -1); p; p = WDBpropInqNext(s, l, -1), ++i)
    if (i == position) return p;
  return nullptr;
}

// The record of a signal-namespace or scan-element object.
WDBsignalRec* name_space_rec(PIFdbHandle db, PIFobjId id, int cls) {
  if (cls >= PIF_SCANCELL && cls <= PIF_SCANCHAIN) return wdbScanElementInqByID(slot(db), id);
  return WDBsignalInqByID(slot(db), PIFidtoWDBid(db, id));
}

bool name_space_class(int cls) {
  return cls == PIF_SIGNAL || cls == PIF_BUS || cls == PIF_GROUP || cls == PIF_MUX || cls == PIF_MUXBUS ||
         cls == PIF_SCANCELL || cls == PIF_SCANREGISTER || cls == PIF_SCANGROUP || cls == PIF_SCANCHAIN;
}

WDBpinRec* pin_rec(PIFdbHandle db, PIFobjId id, int cls) {
  int sid = PIFidtoWDBid(db, id);
  return cls == PIF_ATEPIN ? WDBATEpinInqByID(slot(db), sid) : WDBDUTpinInqByID(slot(db), sid);
}

std::string member_name(const WDBsignalRec* r, int i) { return std::string(r->name ? r->name : "") + "[" + std::to_string(i) + "]"; }

// Creates bus bits from..to (nothing when to < from).
bool create_bits(PIFdbHandle db, WDBsignalRec* bus, int from, int to) {
  for (int i = from; i <= to; ++i) {
    WDBsignalRec* m = WDBsignalNew();
    if (!m) return fail(db, 2), false;
    m->name = PBcopyStr(member_name(bus, i).c_str());
    m->type = 0;
    m->direction = bus->direction;
    int id = WDBsignalInsert(slot(db), m);
    if (id < 0) {
      WDBsignalMemFree(m);
      return fail(db, 21), false;
    }
    if (WDBidInsert(&bus->members, id) != 0) return fail(db, 21), false;
  }
  return true;
}

bool delete_bits(PIFdbHandle db, WDBsignalRec* bus, int from, int to) {
  for (int i = from; i <= to; ++i) {
    PIFobjId m = PIFobjInqByName(db, member_name(bus, i).c_str(), 0);
    if (m == -1 || !PIFobjDelete(db, m)) return fail(db, 21), false;
    WDBidDeleteByID(&bus->members, PIFidtoWDBid(db, m));
  }
  return true;
}

}  // namespace

PIFobjId PIFpropertyListCreate(PIFdbHandle db) {
  int l = WDBpropListNew(slot(db));
  return l < 0 ? -1 : WDBidtoPIFid(db, l, PIF_PROPLIST);
}

int PIFpropertyListAdd(PIFdbHandle db, PIFobjId list, const char* value, int type) {
  if (!is_list(db, list)) return 0;
  if (!value) return fail(db, 10);
  WDBproperty p{type, const_cast<char*>(value)};
  if (WDBpropInsert(slot(db), PIFidtoWDBid(db, list), &p) != 0) return fail(db, 21);
  WDBsetModified(slot(db));
  return 1;
}

int PIFpropertyListDelete(PIFdbHandle db, PIFobjId list, const char* value, int type) {
  if (!is_list(db, list)) return 0;
  if (!value) return fail(db, 10);
  WDBproperty p{type, const_cast<char*>(value)};
  WDBpropDelete(slot(db), PIFidtoWDBid(db, list), &p);
  WDBsetModified(slot(db));
  return 1;
}

int PIFpropertyListInqCount(PIFdbHandle db, PIFobjId list) {
  if (!is_list(db, list)) return 0;
  int s = slot(db), l = PIFidtoWDBid(db, list), n = 0;
  for (const WDBproperty* p = WDBpropInqFirst(s, l, -1); p; p = WDBpropInqNext(s, l, -1)) ++n;
  return n;
}

int PIFpropertyListInqType(PIFdbHandle db, PIFobjId list, int position) {
  if (!is_list(db, list)) return 0;
  const WDBproperty* p = at(db, list, position);
  return p ? p->type : 0;
}

const char* PIFpropertyListInqValue(PIFdbHandle db, PIFobjId list, int position) {
  if (!is_list(db, list)) return nullptr;
  const WDBproperty* p = at(db, list, position);
  return p ? p->value : nullptr;
}

PIFobjId PIFobjInqPropertyList(PIFdbHandle db, PIFobjId object) {
  int cls = PIFobjInqClass(db, object);
  int s = slot(db);
  int list = -1;
  if (object == -1) return pifStatus(db, 5), -1;
  if (cls == PIF_SCANRUN || cls == PIF_PROPLIST || cls == PIF_SUBROUTINE || cls >= PIF_CYCLE || cls < 0)
    return pifStatus(db, 6), -1;
  if (cls == PIF_TIMEPLATE) {
    const WDBtimePlate* p = WDBtimePlateInqByID(s, PIFidtoWDBid(db, object));
    if (!p) return pifStatus(db, 5), -1;
    list = p->propertyList;
  } else if (cls == PIF_ROW) {
    WDBpatternRow* r = _pif_getRowPtr(db, object, nullptr, -1, -1, nullptr);
    if (!r) return -1;
    list = r->propertyList();
    WDBpatternFree(s, r);
  } else if (cls == PIF_SCANSTATE) {
    list = wdbScanStateInqProp(s, object);
    if (list == -2) return pifStatus(db, 5), -1;
  } else if (cls == PIF_ATEPIN || cls == PIF_DUTPIN) {
    const WDBpinRec* p = pin_rec(db, object, cls);
    if (!p) return pifStatus(db, 5), -1;
    list = p->propertyList;
  } else {
    const WDBsignalRec* r = name_space_rec(db, object, cls);
    if (!r) return pifStatus(db, 5), -1;
    list = r->reservedId;  // the record's property-list field
  }
  if (list < 0) {
    pifStatus(db, 0);
    return -1;
  }
  return WDBidtoPIFid(db, list, PIF_PROPLIST);
}

int PIFobjSetPropertyList(PIFdbHandle db, PIFobjId object, PIFobjId list) {
  if (!is_list(db, list)) return 0;
  int cls = PIFobjInqClass(db, object);
  int s = slot(db);
  int l = PIFidtoWDBid(db, list);
  if (object == -1) return fail(db, 5);
  if (cls == PIF_ATEPIN || cls == PIF_DUTPIN) {
    WDBpinRec* p = pin_rec(db, object, cls);
    if (!p) return fail(db, 5);
    if (p->propertyList >= 0 && p->propertyList != l &&
        !PIFobjDelete(db, WDBidtoPIFid(db, p->propertyList, PIF_PROPLIST)))
      return 0;
    p->propertyList = l;
  } else if (cls == PIF_ROW) {
    WDBkey* key = nullptr;
    WDBpatternRow* r = _pif_getRowPtr(db, object, nullptr, -1, -1, &key);
    if (!r) return 0;
    PIFobjId parent = PIFpatternRowInqParent(db, object);
    int old = r->propertyList();
    bool ok = old < 0 || old == l || PIFobjDelete(db, WDBidtoPIFid(db, old, PIF_PROPLIST));
    if (ok) {
      r->setPropertyList(l);
      if (WDBpatternWrite(s, parent == -1 ? -1 : PIFidtoWDBid(db, parent), key, WDB_BY_ROW, r) != 0) {
        pifStatus(db, 21);
        ok = false;
      }
    }
    WDBpatternFree(s, r);
    std::free(key);
    if (!ok) return 0;
  } else if (cls == PIF_SCANSTATE) {
    if (wdbScanStateSetProp(s, object, l) != 0) return fail(db, 21);
  } else if (cls == PIF_TIMEPLATE) {
    WDBtimePlate* p = WDBtimePlateInqByID(s, PIFidtoWDBid(db, object));
    if (!p) return fail(db, 5);
    p->propertyList = l;
  } else if (name_space_class(cls)) {
    WDBsignalRec* r = name_space_rec(db, object, cls);
    if (!r) return fail(db, 5);
    r->reservedId = l;
  } else {
    return fail(db, 6);
  }
  WDBsetModified(s);
  return 1;
}

int PIFobjSetRange(PIFdbHandle db, PIFobjId object, int a, int b) {
  int cls = PIFobjInqClass(db, object);
  if (cls != PIF_BUS && cls != PIF_SCANREGISTER) return fail(db, 6);
  if (cls == PIF_SCANREGISTER) {
    if (!wdbScanElementInqByID(slot(db), object)) return fail(db, 5);
    return WDBsetRange(slot(db), object, a, b);
  }
  WDBsignalRec* r = WDBsignalInqByID(slot(db), PIFidtoWDBid(db, object));
  if (!r) return fail(db, 5);
  if (a < -32768 || a > 32767 || b < -32768 || b > 32767) return fail(db, 14);
  int nlo = std::min(a, b), nhi = std::max(a, b);
  if (r->first == -1 && r->last == -1 && r->members.len == 0) {
    // No range yet: every member is new.
    if (!create_bits(db, r, nlo, nhi)) return 0;
  } else {
    int olo = std::min(r->first, r->last), ohi = std::max(r->first, r->last);
    if (nlo == olo && nhi == ohi) return 1;
    if (nlo < olo && !create_bits(db, r, nlo, std::min(nhi, olo - 1))) return 0;
    if (nlo > olo && !delete_bits(db, r, olo, std::min(nlo - 1, ohi))) return 0;
    if (nhi > ohi && !create_bits(db, r, std::max(nlo, ohi + 1), nhi)) return 0;
    if (nhi < ohi && !delete_bits(db, r, std::max(olo, nhi + 1), ohi)) return 0;
  }
  r->first = static_cast<short>(a);
  r->last = static_cast<short>(b);
  WDBsetModified(slot(db));
  return 1;
}

int PIFobjInqRange(PIFdbHandle db, PIFobjId object, int* a, int* b) {
  int cls = PIFobjInqClass(db, object);
  if (cls != PIF_BUS && cls != PIF_MUXBUS && cls != PIF_SCANREGISTER) return fail(db, 6);
  if (!a || !b) return fail(db, 10);
  const WDBsignalRec* r = cls == PIF_SCANREGISTER ? wdbScanElementInqByID(slot(db), object)
                                                  : WDBsignalInqByID(slot(db), PIFidtoWDBid(db, object));
  if (!r) return fail(db, 5);
  *a = r->first;
  *b = r->last;
  return 1;
}
