// Generic object operations of the handle interface.
#include "tester/pif/pi_generic.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tester/pif/pi_member.h"
#include "tester/pif/pi_pattern.h"
#include "tester/wdb/iterate.h"
#include "tester/wdb/label.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// Deletes objects of the handle interface and sets or reads their direction, variety and radix.
// The class carried by an id chooses the path, and the record is then fetched from the store and
// changed in place or handed to the store's delete call. Operations on buses, muxes and mux buses
// spread to their members, whose ids are copied first because the lists may change underneath.
// Direction changes also move objects between the implicit direction groups, and pattern changes
// empty the row caches. Setters and deletions give 1 or 0, readers give -1 on failure.
int slot(PIFdbHandle db) { return WDBtoWDBid(db); }
// Returns 0 so that a caller can record the status and leave in one statement.
int fail(PIFdbHandle db, int code) {
  pifStatus(db, code);
  return 0;
}

// Classes that have a direction and a variety and whose records are found by signal_rec. Groups
// use the same records but are left out here; radix_rec admits them itself.
bool in_signal_space(int cls) { return cls == PIF_SIGNAL || cls == PIF_BUS || cls == PIF_MUX || cls == PIF_MUXBUS; }
bool is_pin(int cls) { return cls == PIF_ATEPIN || cls == PIF_DUTPIN; }

// Gives the store's live record, so the setters below change the database by writing through it
// and then mark it modified.
WDBsignalRec* signal_rec(PIFdbHandle db, PIFobjId id) { return WDBsignalInqByID(slot(db), PIFidtoWDBid(db, id)); }
WDBpinRec* pin_rec(PIFdbHandle db, PIFobjId id, int cls) {
  int sid = PIFidtoWDBid(db, id);
  // Any class other than PIF_ATEPIN is looked up among the DUT pins, so callers test is_pin first.
  return cls == PIF_ATEPIN ? WDBATEpinInqByID(slot(db), sid) : WDBDUTpinInqByID(slot(db), sid);
}

// The members of a list type, read before anything is deleted; false when
// a look-up fails.
bool members(PIFdbHandle db, PIFobjId id, int type, std::vector<PIFobjId>* out) {
  int n = PIFmemberInqCount(db, id, type);
  // A negative count is a failed look-up, while 0 is a valid empty list and returns true.
  if (n < 0) return false;
  for (int i = 0; i < n; ++i) {
    PIFobjId m = PIFmemberInqByPos(db, id, i, type);
    if (m == -1) return false;
    out->push_back(m);
  }
  return true;
}

// Marks the database modified after every single record, so members already deleted are accounted
// for even when a later one fails.
int delete_signal_record(PIFdbHandle db, PIFobjId id) {
  if (!signal_rec(db, id)) return fail(db, 5);
  if (WDBsignalDelete(slot(db), PIFidtoWDBid(db, id)) != 0) return fail(db, 21);
  WDBsetModified(slot(db));
  return 1;
}

// Deletes each member of the list types as a signal, then the object.
int delete_with_members(PIFdbHandle db, PIFobjId id, std::initializer_list<int> types) {
  // Checked before the members, so a missing owner costs no signal its record.
  if (!signal_rec(db, id)) return fail(db, 5);
  // The lists are handled one after the other: the second is read only after the members of the
  // first are gone. A failure stops at once and leaves the owner in place.
  for (int type : types) {
    std::vector<PIFobjId> ms;
    if (!members(db, id, type, &ms)) return 0;
    for (PIFobjId m : ms)
      if (!delete_signal_record(db, WDBidtoPIFid(db, PIFidtoWDBid(db, m), PIF_SIGNAL))) return 0;
  }
  return delete_signal_record(db, id);
}

// Scan elements are addressed by the interface id itself, without the conversion to a store id
// that signals need.
int delete_scan_element(PIFdbHandle db, PIFobjId id, bool fromAllScan) {
  int s = slot(db);
  if (!wdbScanElementInqByID(s, id)) return fail(db, 5);
  if (!wdbScanElementDelete(s, id)) return 0;
  WDBsetModified(s);
  // Cells and registers are listed in the "ALLSCAN" element and must leave it too, or it would
  // keep an id with no element behind it. Scan groups pass false.
  if (fromAllScan)
    if (WDBsignalRec* all = wdbScanElementInqByID(s, PIF_ALLSCAN)) WDBidDeleteByID(&all->members, id);
  return 1;
}

// The runs of a scan row, in list order.
std::vector<int> runs_of(int s, const WDBpatternRow* row) {
  // The ids are copied into a vector, so the caller can unlink runs from the row without
  // disturbing a walk. If no iterator can be made the result is empty, the same as for a row
  // without runs.
  std::vector<int> out;
  WDBiterator* it = WDBcreateScanRunIterator(s, row);
  if (!it) return out;
  for (int r = WDBfirst(s, it); r != -1; r = WDBnext(s, it)) out.push_back(r);
  WDBdeleteIterator(s, it);
  return out;
}

// Finds the scan row holding the run in a subroutine (-1 main) and unlinks
// it there; 1 done, 0 failed, -1 not in this subroutine.
int unlink_in(PIFdbHandle db, int sub, int run) {
  int s = slot(db);
  WDBkey len;
  WDBpatternLength(s, sub, &len);
  for (int32_t r = 0; r < len.rows; ++r) {
    // Only the row number is set in an otherwise zero key, which is what addressing by WDB_BY_ROW
    // uses here; r = 3 asks for the row numbered 3 of this subroutine.
    WDBkey k = zeroKey;
    k.rows = r;
    WDBpatternRow* row = WDBpatternInqRowNoScan(s, sub, &k, WDB_BY_ROW);
    if (!row) continue;
    // Other row types get an empty list, so the search below fails and the row is released like
    // any scan row without the run.
    std::vector<int> runs = row->type() == WDB_ROW_SCAN ? runs_of(s, row) : std::vector<int>{};
    if (std::find(runs.begin(), runs.end(), run) == runs.end()) {
      WDBpatternFree(s, row);
      continue;
    }
    // The row is a copy that must be written back for the change to last, and it is written only
    // after the unlink has succeeded.
    int ok = WDBdeleteScanRun(s, row, run) && WDBpatternWrite(s, sub, &k, WDB_BY_ROW, row) == 0;
    WDBpatternFree(s, row);
    return ok ? 1 : 0;
  }
  return -1;
}

int delete_run(PIFdbHandle db, PIFobjId run) {
  int s = slot(db);
  // A run belongs to one scan row; the store frees the run when it
  // unlinks it, so it is unlinked from the row that holds it only.
  std::vector<int> subs;
  // The subroutine walk keeps its position inside the store, as the next call takes only the
  // database. The ids are therefore collected before other store calls are made.
  for (int i = WDBsubrInqFirst(s); i >= 0; i = WDBsubrInqNext(s)) subs.push_back(i);
  // The main pattern is searched last, under the number -1.
  subs.push_back(-1);
  for (int sub : subs) {
    int r = unlink_in(db, sub, run);
    // 0 means the run was found but could not be removed, so looking further is pointless. Only
    // when every subroutine and the main pattern answer -1 is the run reported missing.
    if (r == 0) return 0;
    if (r == 1) {
      invalidateCache(db);
      return 1;
    }
  }
  return fail(db, 5);
}

int delete_row(PIFdbHandle db, PIFobjId row) {
  WDBkey* key = PIFpatternRowInqKey(db, row);
  if (!key) return 0;
  // Parent and key are both read while the row still exists; after the deletion its id could no
  // longer be resolved to them.
  PIFobjId parent = PIFpatternRowInqParent(db, row);
  int sub = parent == -1 ? -1 : PIFidtoWDBid(db, parent);
  int rc = WDBpatternDelete(slot(db), sub, key, WDB_BY_ROW);
  std::free(key);
  invalidateCache(db);  // later rows moved under their cached keys
  return rc == 0 ? 1 : fail(db, 21);
}

// Moves an object between the direction groups; an object kept out of the
// implicit groups (a bus bit, a mux made without them) stays out.
bool move_direction_group(PIFdbHandle db, int sid, int from, int to) {
  // The direction groups have consecutive store ids, so direction 0 maps to 100001, 1 to 100002
  // and 2 to 100003. Both arguments must lie in 0-2, which PIFobjSetDirection checks beforehand.
  WDBsignalRec* a = WDBsignalInqByID(slot(db), 100001 + from);
  WDBsignalRec* b = WDBsignalInqByID(slot(db), 100001 + to);
  if (!a || !b) return false;
  if (!WDBidListContains(&a->members, sid)) return true;
  WDBidDeleteByID(&a->members, sid);
  return WDBidInsert(&b->members, sid) == 0;
}

// Sets the direction of the indexed members "NAME[i]" of a bus or mux bus.
bool set_indexed(PIFdbHandle db, const WDBsignalRec* r, int direction) {
  // A bus may be declared in falling order: first 7 and last 0 give lo 0 and hi 7, and the loop
  // visits NAME[0] to NAME[7].
  int lo = std::min(r->first, r->last), hi = std::max(r->first, r->last);
  for (int i = lo; i <= hi; ++i) {
    std::string name = std::string(r->name ? r->name : "") + "[" + std::to_string(i) + "]";
    WDBsignalRec* m = WDBsignalInqByName(slot(db), name.c_str());
    // Members are found by name, not through the member list, so one missing index fails the call.
    // Those before it have already changed.
    if (!m || WDBsignalSetDirection(m, direction) != 0) return false;
  }
  return true;
}

}  // namespace

// Cases that return directly use helpers that do their own status and bookkeeping. Cases that
// break leave their result in ok, and the common end turns it into status 21 or marks the database
// modified.
int PIFobjDelete(PIFdbHandle db, PIFobjId id) {
  if (id == -1) return fail(db, 5);
  int cls = PIFobjInqClass(db, id);
  if (cls < 0 || cls > PIF_CYCLE) return fail(db, 6);
  int s = slot(db);
  int sid = PIFidtoWDBid(db, id);
  int ok = 0;
  switch (cls) {
    case PIF_SIGNAL:
      return delete_signal_record(db, id);
    case PIF_BUS:
    case PIF_MUX:
      return delete_with_members(db, id, {0});
    case PIF_MUXBUS:
      return delete_with_members(db, id, {0, 4});
    case PIF_GROUP:
      // Store ids 100000 to 100004 are the predefined groups, which other code here looks up by
      // number and which must therefore stay.
      if (sid >= 100000 && sid <= 100004) return fail(db, 3);
      return delete_signal_record(db, id);
    case PIF_TIMEPLATE:
      if (!WDBtimePlateInqByID(s, sid)) return fail(db, 5);
      // The pattern side is handled before the plate record, and if it fails the plate is kept.
      ok = WDBpatternDeleteTimePlate(s, sid) == 0 && WDBtimePlateDelete(s, sid) == 0;
      invalidateCache(db);
      break;
    case PIF_ROW:
      return delete_row(db, id);
    case PIF_SCANCELL:
      return delete_scan_element(db, id, true);
    case PIF_SCANREGISTER: {
      if (!wdbScanElementInqByID(s, id)) return fail(db, 5);
      // The ids are copied first because deleting cells alters lists. The register goes last, once
      // all its members are gone.
      std::vector<PIFobjId> ms;
      if (!members(db, id, 0, &ms)) return 0;
      for (PIFobjId m : ms)
        if (!delete_scan_element(db, m, true)) return 0;
      return delete_scan_element(db, id, true);
    }
    case PIF_SCANGROUP:
      return delete_scan_element(db, id, false);
    case PIF_SCANSTATE:
      // Only -2 counts as a failure here; every other result is taken as success.
      ok = wdbScanStateDelete(s, id) != -2;
      break;
    case PIF_SCANCHAIN:
      if (!wdbScanElementInqByID(s, id)) return fail(db, 5);
      ok = wdbScanChainDelete(s, id) == 1;
      invalidateCache(db);
      break;
    case PIF_SCANRUN:
      return delete_run(db, id);
    case PIF_PROPLIST:
      ok = WDBpropListDelete(s, sid) == 0;
      break;
    case PIF_SUBROUTINE: {
      if (!WDBsubrInqName(s, sid)) return fail(db, 5);
      WDBkey len;
      WDBpatternLength(s, sid, &len);
      // Rows must be removed first, so a subroutine is never deleted along with its pattern. Its
      // labels do not block it and are dropped just below.
      if (len.rows > 0) return fail(db, 30);
      WDBlabelRemoveAllInSubr(s, sid);
      WDBsubrDelete(s, sid);
      // The outcome is judged by whether the name can still be found, not by a result of the
      // delete call.
      ok = WDBsubrInqName(s, sid) == nullptr;
      break;
    }
    case PIF_ATEPIN:
    case PIF_DUTPIN:
      if (!pin_rec(db, id, cls)) return fail(db, 5);
      ok = (cls == PIF_ATEPIN ? WDBATEpinDelete(s, sid) : WDBDUTpinDelete(s, sid)) == 0;
      break;
    case PIF_CYCLE:
      if (!WDBcycleInqById(s, sid, nullptr)) return fail(db, 5);
      ok = WDBcycleDelete(s, sid) == 0;
      break;
    default:
      return fail(db, 6);
  }
  if (!ok) return fail(db, 21);
  WDBsetModified(s);
  return 1;
}

int PIFpatternRowDeleteScanRun(PIFdbHandle db, PIFobjId run, PIFobjId row) {
  if (PIFobjInqClass(db, run) != PIF_SCANRUN) return fail(db, 6);
  WDBkey* key = nullptr;
  WDBpatternRow* r = _pif_getRowPtr(db, row, nullptr, -1, -1, &key);
  if (!r) return 0;
  int s = slot(db);
  // The key alone does not say which pattern the row is in, so the subroutine is needed for the
  // write below.
  PIFobjId parent = PIFpatternRowInqParent(db, row);
  int sub = parent == -1 ? -1 : PIFidtoWDBid(db, parent);
  // Membership is settled before the store is asked to unlink anything; a run missing from this
  // list leaves both row and run unchanged.
  std::vector<int> runs = runs_of(s, r);
  int ok = 0;
  // The store frees the run's record: a run of another row stays alone.
  if (std::find(runs.begin(), runs.end(), run) == runs.end())
    pifStatus(db, 5);
  else if (WDBdeleteScanRun(s, r, run) && WDBpatternWrite(s, sub, key, WDB_BY_ROW, r) == 0)
    ok = 1;
  WDBpatternFree(s, r);
  std::free(key);
  invalidateCache(db);
  return ok;
}

int PIFobjSetDirection(PIFdbHandle db, PIFobjId id, int direction) {
  int cls = PIFobjInqClass(db, id);
  if (!in_signal_space(cls) && !is_pin(cls)) return fail(db, 6);
  if (is_pin(cls)) {
    WDBpinRec* p = pin_rec(db, id, cls);
    if (!p) return fail(db, 5);
    p->direction = static_cast<int8_t>(direction);
    WDBsetModified(slot(db));
    return 1;
  }
  WDBsignalRec* r = signal_rec(db, id);
  if (!r) return fail(db, 5);
  // Setting the current direction again ends here, before the range test, without visiting members
  // or marking the database modified.
  if (r->direction == static_cast<char>(direction)) return 1;
  // The old direction is tested as well because both values choose a group by arithmetic on its
  // id.
  if (direction < 0 || direction > 2 || r->direction < 0 || r->direction > 2) return fail(db, 16);
  int sid = PIFidtoWDBid(db, id);
  // Must come before the record changes, because r->direction still names the group to leave.
  if (!move_direction_group(db, sid, r->direction, direction)) return fail(db, 21);
  switch (cls) {
    case PIF_SIGNAL:
      if (WDBsignalSetDirection(r, direction) != 0) return fail(db, 21);
      break;
    case PIF_BUS:
      // A bus has its own field set directly, and its bits are then reached by their indexed
      // names.
      r->direction = static_cast<char>(direction);
      if (!set_indexed(db, r, direction)) return fail(db, 21);
      break;
    case PIF_MUX: {
      r->direction = static_cast<char>(direction);
      std::vector<PIFobjId> ms;
      // The signals of a mux are taken from its member list, since their names need not follow the
      // NAME[i] form.
      if (!members(db, id, 0, &ms)) return fail(db, 21);
      for (PIFobjId m : ms) {
        WDBsignalRec* mr = signal_rec(db, m);
        if (!mr || WDBsignalSetDirection(mr, direction) != 0) return fail(db, 21);
      }
      break;
    }
    case PIF_MUXBUS: {
      r->direction = static_cast<char>(direction);
      if (!set_indexed(db, r, direction)) return fail(db, 21);
      // The buses of the mux bus (list type 0) follow it and stay out of
      // the implicit groups.
      std::vector<PIFobjId> ms;
      // Two kinds of parts follow the mux bus: the indexed members by name above, and the buses
      // here through a recursive call that in turn sets their bits.
      if (!members(db, id, 0, &ms)) return fail(db, 21);
      for (PIFobjId m : ms)
        if (!PIFobjSetDirection(db, m, direction)) return 0;
      // Covers "ALL" (100000) as well as the three direction groups, 100001 to 100003.
      for (int g = 100000; g <= 100003; ++g) {
        WDBsignalRec* grp = WDBsignalInqByID(slot(db), g);
        if (!grp) return fail(db, 21);
        for (PIFobjId m : ms) WDBidDeleteByID(&grp->members, PIFidtoWDBid(db, m));
      }
      break;
    }
    default:
      break;
  }
  WDBsetModified(slot(db));
  return 1;
}

int PIFobjInqDirection(PIFdbHandle db, PIFobjId id) {
  int cls = PIFobjInqClass(db, id);
  if (is_pin(cls)) {
    const WDBpinRec* p = pin_rec(db, id, cls);
    if (!p) return pifStatus(db, 5), -1;
    return p->direction;
  }
  if (!in_signal_space(cls)) return pifStatus(db, 6), -1;
  const WDBsignalRec* r = signal_rec(db, id);
  if (!r) return pifStatus(db, 5), -1;
  return r->direction;
}

int PIFobjSetVariety(PIFdbHandle db, PIFobjId id, int variety) {
  int cls = PIFobjInqClass(db, id);
  if (!in_signal_space(cls) && !is_pin(cls)) return fail(db, 6);
  if (variety < 0 || variety > 4) return fail(db, 29);
  if (is_pin(cls)) {
    WDBpinRec* p = pin_rec(db, id, cls);
    if (!p) return fail(db, 5);
    p->variety = variety;
    WDBsetModified(slot(db));
    return 1;
  }
  WDBsignalRec* r = signal_rec(db, id);
  if (!r) return fail(db, 5);
  r->variety = variety;
  // An empty bus only has its own field set; with members, the store passes the variety on to
  // them.
  if (cls == PIF_BUS && r->members.len > 0 && WDBsetVariety(slot(db), PIFidtoWDBid(db, id), variety) != 0)
    return fail(db, 21);
  if (cls == PIF_MUX || cls == PIF_MUXBUS) {
    // The signals of a mux, the buses of a mux bus (list type 0).
    std::vector<PIFobjId> ms;
    if (!members(db, id, 0, &ms)) return 0;
    // Each member goes through this function again, so the buses of a mux bus hand the variety on
    // to their own bits.
    for (PIFobjId m : ms)
      if (!PIFobjSetVariety(db, m, variety)) return 0;
    if (cls == PIF_MUXBUS) {
      // The muxes in list 4 have just their own record set, without recursion, and one that cannot
      // be found is skipped without failing the call.
      std::vector<PIFobjId> muxes;
      if (!members(db, id, 4, &muxes)) return 0;
      for (PIFobjId m : muxes)
        if (WDBsignalRec* mr = signal_rec(db, m)) mr->variety = variety;
    }
  }
  WDBsetModified(slot(db));
  return 1;
}

int PIFobjInqVariety(PIFdbHandle db, PIFobjId id) {
  int cls = PIFobjInqClass(db, id);
  if (is_pin(cls)) {
    const WDBpinRec* p = pin_rec(db, id, cls);
    if (!p) return pifStatus(db, 5), -1;
    return p->variety;
  }
  if (!in_signal_space(cls)) return pifStatus(db, 6), -1;
  const WDBsignalRec* r = signal_rec(db, id);
  if (!r) return pifStatus(db, 5), -1;
  return r->variety;
}

namespace {
// Sets the status itself, 6 for an unsuitable class and 5 for a missing record, so both callers
// only need to test for null.
WDBsignalRec* radix_rec(PIFdbHandle db, PIFobjId id) {
  int cls = PIFobjInqClass(db, id);
  WDBsignalRec* r = nullptr;
  if (in_signal_space(cls) || cls == PIF_GROUP)
    r = signal_rec(db, id);
  else if (cls == PIF_SCANREGISTER || cls == PIF_SCANGROUP)
    r = wdbScanElementInqByID(slot(db), id);
  else
    return pifStatus(db, 6), nullptr;
  if (!r) pifStatus(db, 5);
  return r;
}
}  // namespace

int PIFobjSetRadix(PIFdbHandle db, PIFobjId id, int radix) {
  if (radix < 0 || radix > 4) return fail(db, 12);
  WDBsignalRec* r = radix_rec(db, id);
  if (!r) return 0;
  r->radix = radix;
  WDBsetModified(slot(db));
  return 1;
}

int PIFobjInqRadix(PIFdbHandle db, PIFobjId id) {
  const WDBsignalRec* r = radix_rec(db, id);
  return r ? r->radix : -1;
}
