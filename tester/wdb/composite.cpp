// Groupings of the signal namespace: flattening, containment, parents, the
// member operations, and the object queries that dispatch on an id's class.
#include <cstring>
#include <set>

#include "tester/util/pb_error.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// The range is tested before openDBs is indexed, so a slot outside the table is answered with
// false, not read.
bool signals_open(int slot) {
  return slot >= 0 && slot < WDB_MAX_OPEN && openDBs[slot].inUse && openDBs[slot].signals;
}

// Bits 24 to 30 hold the class and the mask drops the sign bit. For example 0x07000003 gives 7 and
// 0x00000012 gives 0. The id -1 would give 127, so callers test for it beforehand.
int class_bits(int id) { return (id >> 24) & 0x7f; }

// WDB_ALLSCAN is compared on its own, beside the range WDB_ALL to WDB_ALLMUX. member_list()
// refuses these containers for insert, delete and replace.
bool predefined(int id) { return (id >= WDB_ALL && id <= WDB_ALLMUX) || id == WDB_ALLSCAN; }

// Descends depth first and appends to out in list order. Mode 1 keeps a mux as one entry, mode 2
// takes its source at index, and other modes expand its sources. An id without a record adds
// nothing.
void flatten(int slot, int id, int mode, int index, WDBidList* out, std::set<int>& path) {
  WDBsignalRec* r = wdbSignalLookupId(slot, id);
  if (!r) return;
  if (r->type == WDB_SCALAR) {
    WDBidInsert(out, id);
    return;
  }
  if (!path.insert(id).second) return;  // a cycle from a damaged file
  if (r->type == WDB_MUX) {
    if (mode == 1)
      WDBidInsert(out, id);
    else if (mode == 2) {
      // The chosen source goes in as it stands, without being flattened. An index outside the
      // sources adds nothing for this mux.
      if (index >= 0 && index < r->sources.len) WDBidInsert(out, r->sources.ids[index]);
    } else {
      for (int i = 0; i < r->sources.len; ++i) flatten(slot, r->sources.ids[i], mode, index, out, path);
    }
  } else {
    for (int i = 0; i < r->members.len; ++i) flatten(slot, r->members.ids[i], mode, index, out, path);
  }
  // Taken out again on the way up, so path holds just the composites above the current one.
  // Without this a bus reached through two groups would be taken for a cycle the second time and
  // dropped.
  path.erase(id);
}

// Unlike flatten(), this leaves ids in path. It thus serves as a visited set: a composite already
// searched in vain is not searched again, and a cycle ends the descent. A record counts as
// containing itself.
bool contains(int slot, const WDBsignalRec* r, int id, std::set<int>& path) {
  if (!r) return false;
  if (r->id == id) return true;
  if (r->type == WDB_SCALAR || !path.insert(r->id).second) return false;
  // The id is compared before its record is looked up, so an entry matches even when no record
  // exists for it.
  for (const WDBidList* l : {&r->members, &r->sources})
    for (int i = 0; i < l->len; ++i)
      if (l->ids[i] == id || contains(slot, wdbSignalLookupId(slot, l->ids[i]), id, path)) return true;
  return false;
}

// Selects the row of the class table in member_list() and whether a predefined container is
// refused.
enum Op { INSERT, DELETE, REPLACE, MOVE, COUNT, BYPOS };

// Checks common to the member operations; the container's member list or
// null with the status set.
WDBidList* member_list(int slot, int container, Op op) {
  if (!signals_open(slot)) {
    wdbSetStatus(slot, 1);
    return nullptr;
  }
  if (container == -1) {
    wdbSetStatus(slot, 5);
    return nullptr;
  }
  if ((op == INSERT || op == DELETE || op == REPLACE) && predefined(container)) {
    wdbSetStatus(slot, 3);
    return nullptr;
  }
  // The class comes from the id's bits or, when these are 0, from the record type. A mux therefore
  // arrives as 12 and a mux bus as 13. Both fail the tables below and end with status 6.
  int cls = WDBobjectInqClass(slot, container);
  if (cls < 0) return nullptr;  // status 5 set
  bool ok = false;
  switch (op) {
    case INSERT: case DELETE: case MOVE: ok = cls == 2 || cls == 7 || cls == 9; break;
    case REPLACE: ok = cls == 1 || cls == 2 || cls == 6 || cls == 7 || cls == 9; break;
    case COUNT: case BYPOS: ok = cls == 1 || cls == 2 || cls == 6 || cls == 7 || cls == 9; break;
  }
  if (!ok) {
    wdbSetStatus(slot, 6);
    return nullptr;
  }
  // A class read from the id's bits does not prove that the object exists, so the record is still
  // looked up.
  WDBsignalRec* r = wdbSignalLookupId(slot, container);
  if (!r) {
    wdbSetStatus(slot, 5);
    return nullptr;
  }
  // This is the record's own list, not a copy; what a caller changes through it takes effect at
  // once.
  return &r->members;
}

// The member must suit the container and must not contain it.
bool member_ok(int slot, int container, int member) {
  int ccls = WDBobjectInqClass(slot, container);
  if (member == -1) {
    // A class 9 container accepts -1 as a member. It has no record, so the class and containment
    // checks are skipped for it.
    if (ccls == 9) return true;
    wdbSetStatus(slot, 5);
    return false;
  }
  // This reads the id's bits alone, whereas ccls also looks at the record type. A scalar, a bus
  // and a group whose ids have clear class bits all count as 0 here.
  int mcls = class_bits(member);
  bool ok = false;
  switch (ccls) {
    case 1: ok = mcls == 0; break;
    case 2: ok = mcls <= 2; break;
    case 6: ok = mcls == 5; break;
    case 7: ok = mcls == 5 || mcls == 6 || mcls == 7; break;
    case 9: ok = mcls == 5 || mcls == 6 || mcls == 7 || mcls == 9; break;
  }
  if (!ok) {
    wdbSetStatus(slot, 6);
    return false;
  }
  WDBsignalRec* m = wdbSignalLookupId(slot, member);
  if (!m) {
    wdbSetStatus(slot, 5);
    return false;
  }
  std::set<int> path;
  // The search starts at the member and looks for the container. If group B holds group A,
  // inserting B into A finds A below B and gives status 15. Inserting a group into itself is
  // caught the same way.
  if (contains(slot, m, container, path)) {
    wdbSetStatus(slot, 15);
    return false;
  }
  return true;
}

// After a member list of a scan container changed: a chain's rows follow
// its new length; a group's change reaches the chains that hold it when
// `changed` (the member counted cycles, or the counts differ).
int scan_upkeep(int slot, int container, bool changed) {
  int cls = class_bits(container);
  // A chain is brought up to date after each change, whatever `changed` says.
  if (cls == 9) return wdbScanChainModify(slot, container);
  if (cls == 7 && changed) return wdbScanChainModifyMember(slot, container);
  return 1;
}

}  // namespace

// The caller owns the returned list, which is made with new; a null input list gives an empty one.
// One path set serves all entries because flatten() leaves it as it found it.
WDBidList* WDBsignalListFlatten(int slot, const WDBidList* list, int mode, int index) {
  auto* out = new WDBidList(NULL_LIST);
  std::set<int> path;
  for (int i = 0; list && i < list->len; ++i) flatten(slot, list->ids[i], mode, index, out, path);
  return out;
}

// Gives 1 for the record's own id as well, and 0 for a null record.
int WDBsignalContains(int slot, const WDBsignalRec* rec, int id) {
  std::set<int> path;
  return contains(slot, rec, id, path) ? 1 : 0;
}

// Stops at the first hit. An entry without a record pushes an error and the search goes on, so a
// single bad id does not hide a later match.
int WDBsignalListContains(int slot, const WDBidList* list, int id) {
  for (int i = 0; list && i < list->len; ++i) {
    if (list->ids[i] == id) return 1;
    WDBsignalRec* r = wdbSignalLookupId(slot, list->ids[i]);
    if (!r) {
      PBpushError("WDBsignalListContains", 0, "WDBsignalInqByID failed.\n");
      continue;
    }
    // A scalar needs no descent, as its own id was compared above.
    if (r->type != WDB_SCALAR && WDBsignalContains(slot, r, id)) return 1;
  }
  return 0;
}

// Gives the first bus, in the order of WDBbussesInqAll, that lists id as a direct member. The
// position is 0 both for the first member and when no bus is found, so callers must test the
// returned pointer.
WDBsignalRec* WDBsignalInqBusParent(int slot, int id, int* position) {
  *position = 0;
  int n = 0;
  int* busses = WDBbussesInqAll(slot, &n);
  for (int i = 0; busses && i < n; ++i) {
    WDBsignalRec* b = wdbSignalLookupId(slot, busses[i]);
    int at = b ? idIndex(&b->members, id) : -1;
    if (at >= 0) {
      *position = at;
      return b;
    }
  }
  return nullptr;
}

// Gives the mux that lists id directly and drops the enclosing mux bus. As with the bus parent,
// position 0 with a null result means not found.
WDBsignalRec* WDBsignalInqMuxParent(int slot, int id, int* position) {
  WDBsignalRec* mux = nullptr;
  WDBsignalRec* top = nullptr;
  int at = WDBsignalInqMuxAncestors(slot, id, &mux, &top);
  *position = at < 0 ? 0 : at;
  return at < 0 ? nullptr : mux;
}

// Walks the members of WDB_ALLMUX. For a mux standing alone, mux and top are the same record; for
// one inside a mux bus, top is the bus. The result is the place among the mux's sources. With -1
// both outputs keep what the caller put in them.
int WDBsignalInqMuxAncestors(int slot, int id, WDBsignalRec** mux, WDBsignalRec** top) {
  WDBsignalRec* all = wdbSignalLookupId(slot, WDB_ALLMUX);
  for (int i = 0; all && i < all->members.len; ++i) {
    WDBsignalRec* t = wdbSignalLookupId(slot, all->members.ids[i]);
    if (!t) continue;
    int at = idIndex(&t->sources, id);
    if (t->type == WDB_MUX && at >= 0) {
      *mux = *top = t;
      return at;
    }
    if (t->type == WDB_MUXBUS) {
      for (int k = 0; k < t->members.len; ++k) {
        WDBsignalRec* m = wdbSignalLookupId(slot, t->members.ids[k]);
        if (m && (at = idIndex(&m->sources, id)) >= 0) {
          *mux = m;
          *top = t;
          return at;
        }
      }
    }
  }
  return -1;
}

int WDBmemberInsert(int slot, int container, int position, int member) {
  WDBidList* l = member_list(slot, container, INSERT);
  if (!l || !member_ok(slot, container, member)) return 0;
  // A position outside the list appends. With three members, 1 puts the new one in slot 1, while
  // -1, 3 and 10 put it at the end.
  int rc = (position < 0 || position >= l->len) ? WDBidInsert(l, member) : WDBidInsertAtSlot(l, position, member);
  if (rc != 0) {
    wdbSetStatus(slot, 2);
    return 0;
  }
  wdbClearStatus(slot);
  // Buses and plain groups have no scan rows to follow the change, so the insertion is complete
  // here.
  if (class_bits(container) != 7 && class_bits(container) != 9) return 1;
  bool counts = class_bits(container) == 7 && wdbMemberInqNumCycles(slot, member) > 0;
  // Counting the cycles may have set a status. It is cleared so that what remains afterwards comes
  // from the upkeep.
  wdbClearStatus(slot);
  return scan_upkeep(slot, container, counts);
}

int WDBmemberDelete(int slot, int container, int position) {
  WDBidList* l = member_list(slot, container, DELETE);
  if (!l) return 0;
  // The id must be read before the deletion takes it out of the list; its cycles decide whether
  // chains holding this group need an update.
  int member = position >= 0 && position < l->len ? l->ids[position] : -1;
  int cycles = class_bits(container) == 7 ? wdbMemberInqNumCycles(slot, member) : 0;
  if (WDBidDelete(l, position) != 0) {
    wdbSetStatus(slot, 14);
    return 0;
  }
  wdbClearStatus(slot);
  return scan_upkeep(slot, container, cycles > 0);
}

int WDBmemberReplace(int slot, int container, int position, int member) {
  WDBidList* l = member_list(slot, container, REPLACE);
  // The member is checked before the position, so a call with both wrong reports the member's
  // status, not 14.
  if (!l || !member_ok(slot, container, member)) return 0;
  if (position < 0 || position >= l->len) {
    wdbSetStatus(slot, 14);
    return 0;
  }
  int cls = class_bits(container);
  // Read while the old id is still in place. Exchanging an 8-cycle member for another of 8 cycles
  // leaves the chains alone, while 8 against 12 makes scan_upkeep() update them.
  int before = cls == 7 ? wdbMemberInqNumCycles(slot, l->ids[position]) : 0;
  l->ids[position] = member;
  int after = cls == 7 ? wdbMemberInqNumCycles(slot, member) : 0;
  wdbClearStatus(slot);  // a count may have noted an unknown member
  if (cls != 7 && cls != 9) return 1;
  return scan_upkeep(slot, container, before != after);
}

int WDBmemberMove(int slot, int container, int from, int to) {
  WDBidList* l = member_list(slot, container, MOVE);
  if (!l) return 0;
  if (from < 0 || from >= l->len) {
    wdbSetStatus(slot, 14);
    return 0;
  }
  wdbClearStatus(slot);
  if (from == to) return 1;
  int id = l->ids[from];
  WDBidDelete(l, from);
  // The target is counted in the list as it was before the removal. In A B C D, moving 0 to 2
  // leaves B C D, lowers the target to 1 and gives B A C D: A lands before C, the former slot 2.
  // Moving 0 to 4 appends.
  if (to > from) --to;
  if (to < 0 || to >= l->len)
    WDBidInsert(l, id);
  else
    WDBidInsertAtSlot(l, to, id);
  return 1;
}

// An empty container gives 0; -1 means a failure with the status set.
int WDBmemberInqCount(int slot, int container) {
  WDBidList* l = member_list(slot, container, COUNT);
  if (!l) return -1;
  wdbClearStatus(slot);
  return l->len;
}

int WDBmemberInqByPos(int slot, int container, int position) {
  WDBidList* l = member_list(slot, container, BYPOS);
  if (!l) return -1;
  if (position < 0 || position >= l->len) {
    wdbSetStatus(slot, 14);
    return -1;
  }
  wdbClearStatus(slot);
  // A class 9 container can hold -1 as a member, so -1 alone does not mean failure. The status,
  // cleared just before, tells the two apart.
  return l->ids[position];
}

// The slot is unsigned, so a negative one becomes a large value and the single comparison refuses
// it. That refusal sets no status, and success does not clear an earlier one.
int WDBobjectInqClass(unsigned slot, int id) {
  if (slot >= WDB_MAX_OPEN || !openDBs[slot].inUse) return -1;
  if (id == -1) {
    wdbSetStatus(slot, 5);
    return -1;
  }
  // A class in the bits is returned without a lookup, so it does not show that the object exists.
  if (class_bits(id) != 0) return class_bits(id);
  if (!openDBs[slot].signals) {
    wdbSetStatus(slot, 1);
    return -1;
  }
  WDBsignalRec* r = wdbSignalLookupId(static_cast<int>(slot), id);
  if (!r) {
    wdbSetStatus(slot, 5);
    return -1;
  }
  switch (r->type) {
    case WDB_BUS: return 1;
    case WDB_GROUP: return 2;
    case WDB_MUX: return 12;
    case WDB_MUXBUS: return 13;
    default: return 0;
  }
}

// Space 0 searches the signal names and space 2 the scan states; others give status 11. For scan
// states the status is whatever wdbScanStateInqByName leaves.
int WDBobjectInqByName(unsigned slot, const char* name, int space) {
  if (slot >= WDB_MAX_OPEN || !openDBs[slot].inUse || !openDBs[slot].signals) {
    wdbSetStatus(slot, 1);
    return -1;
  }
  if (!name) return wdbSetStatus(slot, 10), -1;
  if (!*name) return wdbSetStatus(slot, 9), -1;
  if (space == 2) return wdbScanStateInqByName(static_cast<int>(slot), name);
  if (space != 0) return wdbSetStatus(slot, 11), -1;
  WDBsignalRec* r = wdbSignalLookupName(static_cast<int>(slot), name);
  if (!r) return wdbSetStatus(slot, 8), -1;
  wdbClearStatus(slot);
  return r->id;
}

// The result is a copy for the caller. Null has two meanings: a failure with the status set, or an
// object without a name with the status clear.
char* WDBobjectName(unsigned slot, int id) {
  if (slot >= WDB_MAX_OPEN || !openDBs[slot].inUse || !openDBs[slot].signals) {
    wdbSetStatus(slot, 1);
    return nullptr;
  }
  if (id == -1) return wdbSetStatus(slot, 5), nullptr;
  int c = class_bits(id);
  if (c == 3 || c == 4 || c >= 10) return wdbSetStatus(slot, 6), nullptr;
  if (c == 8) {
    // Scan states keep their names in the scan-state index; an unnamed
    // state gives null with the status clear.
    wdbClearStatus(slot);
    const char* name = wdbScanStateInqName(static_cast<int>(slot), id);
    if (!name) return nullptr;
    char* copy = PBcopyStr(name);
    if (!copy) return wdbSetStatus(slot, 2), nullptr;
    return copy;
  }
  WDBsignalRec* r = wdbSignalLookupId(static_cast<int>(slot), id);
  if (!r) return wdbSetStatus(slot, 5), nullptr;
  char* copy = PBcopyStr(r->name);
  // A null copy counts as a memory failure only when the record has a name to copy.
  if (r->name && !copy) return wdbSetStatus(slot, 2), nullptr;
  wdbClearStatus(slot);
  return copy;
}

int WDBobjectRename(unsigned slot, int id, const char* name) {
  if (slot >= WDB_MAX_OPEN || !openDBs[slot].inUse || !openDBs[slot].signals) {
    wdbSetStatus(slot, 1);
    return 0;
  }
  if (id == -1) return wdbSetStatus(slot, 5), 0;
  if (!name) return wdbSetStatus(slot, 10), 0;
  if (!*name) return wdbSetStatus(slot, 9), 0;
  int c = class_bits(id);
  if (c == 3 || c == 4 || c >= 10) return wdbSetStatus(slot, 6), 0;
  if (c == 8) {
    if (wdbScanStateRename(static_cast<int>(slot), id, name) != 0) return 0;
    return wdbClearStatus(slot), 1;
  }
  WDBsignalRec* r = wdbSignalLookupId(static_cast<int>(slot), id);
  if (!r) return wdbSetStatus(slot, 5), 0;
  // Must come before the test for a name in use. That lookup would find the object itself and
  // refuse the rename with status 7.
  if (r->name && std::strcmp(r->name, name) == 0) return wdbClearStatus(slot), 1;
  // Class 8 was handled above, so 5, 6, 7 and 9 arrive here. On failure the status is left as
  // wdbSignalNSrename leaves it.
  if (c >= 5 && c <= 9) {
    if (!wdbSignalNSrename(static_cast<int>(slot), id, name)) return 0;
    return wdbClearStatus(slot), 1;
  }
  // Classes 0, 1 and 2 need a name that no signal holds yet.
  if (wdbSignalLookupName(static_cast<int>(slot), name)) return wdbSetStatus(slot, 7), 0;
  if (WDBsignalChangeName(static_cast<int>(slot), r, name) != 0) return wdbSetStatus(slot, 2), 0;
  wdbClearStatus(slot);
  return 1;
}
