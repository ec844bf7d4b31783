// Labels and bursts over the store's label table.
#include "tester/pif/pi_label.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "tester/pif/pi_pattern.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/label.h"

namespace {

// Attaches label and burst names to pattern rows. Public calls turn their row address into a store
// row id with resolve, then work on the store's label table through its current entry. Lookups by
// row id and the First/Next walk set that entry, and calls such as WDBlabelSetName and
// WDBlabelInqName act on it, so a lookup has to come directly before them. Labels and bursts run
// through the same helpers and differ in the entry kind passed: 0 label, 1 burst begin, 2 burst
// end.
constexpr int kLabel = 0, kBegin = 1, kEnd = 2;

int slot_of(PIFdbHandle db) { return WDBtoWDBid(db); }

// An empty string fails, because its terminating zero is no letter. The casts matter: the ctype
// functions are undefined for negative char values. "loop_1" passes, "1loop" and "d[3]" do not.
bool is_identifier(const char* s) {
  auto c0 = static_cast<unsigned char>(*s);
  if (!std::isalpha(c0) && c0 != '_') return false;
  for (++s; *s; ++s) {
    auto c = static_cast<unsigned char>(*s);
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

// A resolved row address: the row's store id and row number.
struct Target {
  int32_t rowId = -1;
  // Stored with a new entry, and tested by insert for row 0.
  int rowNumber = -1;
};

// Resolves a row address. Without row id and key nothing is found; the
// insertions then record status 5 (report set), the inquiries do not.
bool resolve(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, bool report, Target* t) {
  // The classes are tested only for ids other than -1, since -1 stands for "not given" (row) or
  // "main pattern" (sub).
  if ((row != -1 && PIFobjInqClass(db, row) != PIF_ROW) || (sub != -1 && PIFobjInqClass(db, sub) != PIF_SUBROUTINE))
    return pifStatus(db, 6), false;
  if (row != -1) {
    WDBkey* k = PIFpatternRowInqKey(db, row);  // status 5 for an unknown row
    if (!k) return false;
    // With a row id the caller's key and method are not used; the row number comes from the key
    // looked up here, which has to be freed.
    t->rowId = PIFidtoWDBid(db, row);
    t->rowNumber = k->rows;
    std::free(k);
    return true;
  }
  if (!key) {
    if (report) pifStatus(db, 5);
    return false;
  }
  int slot = slot_of(db);
  // The lookup completes the key, so key->rows and the cache entry below are taken after it and
  // not before.
  WDBpatternRow* p = WDBpatternInqRowNoScan(slot, sub == -1 ? -1 : PIFidtoWDBid(db, sub), key, method);
  if (!p) return pifStatus(db, 5), false;
  t->rowId = p->rowId();
  t->rowNumber = key->rows;
  WDBpatternFree(slot, p);
  pifRowKeyCacheInsert(db, WDBidtoPIFid(db, t->rowId, PIF_ROW), key, sub);
  return true;
}

// Makes the row's entry of the kind current; false when it has none.
bool find_entry(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub, int kind) {
  Target t;
  // Passes report as false, so a missing address leaves the status alone. The entry found stays
  // current only until the next label table call; callers use it at once.
  return resolve(db, row, key, method, sub, false, &t) && WDBlabelInqByRowIdType(slot_of(db), t.rowId, kind) == 1;
}

// True when a label or burst begin other than the one of (rowId, kind)
// carries the name (ignoring case); with kind -1 any entry attached to a
// row counts. An entry attached to no row counts as another row's unless
// `detachedFree`.
bool name_taken(int slot, const char* name, int32_t rowId, int kind, bool detachedFree) {
  // This walk moves the table's current entry. A caller that had one selected must look it up
  // again afterwards.
  for (int more = WDBlabelFirst(slot); more; more = WDBlabelNext(slot)) {
    const WDBlabelInfo* e = WDBlabelInq(slot);
    // Burst ends are passed over: they carry the name of their burst and would otherwise count as
    // a second use of it. PBcmpStrNoCase gives 1 for equal names.
    if ((e->type != kLabel && e->type != kBegin) || !e->name || PBcmpStrNoCase(e->name, name) != 1) continue;
    // insert lets a new entry take the name of a detached one; set_name does not.
    if (e->rowId == -1) {
      if (!detachedFree) return true;
      continue;
    }
    // The entry being renamed does not block itself, so "loop" can become "LOOP". An entry of the
    // other kind on the same row still does.
    if (kind >= 0 && e->rowId == rowId && e->type == kind) continue;
    return true;
  }
  return false;
}

// Returns 1 on success. The refusals between resolve and WDBlabelInsert come before the table is
// changed, and they set no status here.
int insert(PIFdbHandle db, int kind, const char* name, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  if (!name || !*name) return pifStatus(db, 9), 0;
  Target t;
  if (!resolve(db, row, key, method, sub, true, &t)) return 0;
  int slot = slot_of(db);
  // Row 0 of the main pattern takes no label but may take a burst begin; row 0 of a subroutine may
  // take a label.
  if (kind == kLabel && sub == -1 && t.rowNumber == 0) return 0;
  if (WDBlabelInqByRowIdFiltered(slot, t.rowId, kEnd) == 1) return 0;  // a label or burst begin already
  if (kind == kLabel && !is_identifier(name)) return 0;
  // Kind -1 exempts no entry of the row, as the new entry does not exist yet.
  if (name_taken(slot, name, -1, -1, true)) return 0;
  if (WDBlabelInsert(slot, sub == -1 ? -1 : PIFidtoWDBid(db, sub), name, kind, t.rowNumber) != 0) return 0;
  // Acts on the entry just inserted, which is still current; a table call in between could tie the
  // row id to another entry.
  WDBlabelSetRowId(slot, t.rowId);
  // A new begin shortens the burst before it. With bursts at rows 0 and 10, a begin inserted at
  // row 6 makes the first end at row 5 and the new one at row 9.
  if (kind == kBegin) return WDBlabelUpdateBursts(slot) == 0 ? 1 : 0;
  return 1;
}

int set_name(PIFdbHandle db, int kind, const char* name, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  if (!name || !*name) return pifStatus(db, 9), 0;
  Target t;
  if (!resolve(db, row, key, method, sub, false, &t)) return 0;
  int slot = slot_of(db);
  // Checks that the row has such an entry before the name is judged; the selection made here does
  // not survive name_taken.
  if (WDBlabelInqByRowIdType(slot, t.rowId, kind) != 1) return 0;
  if (kind == kLabel && !is_identifier(name)) return 0;
  if (name_taken(slot, name, t.rowId, kind, false)) return 0;
  // Selects the row's entry again, because name_taken walked the table. Without this the new name
  // would go to whatever entry the walk stopped at.
  WDBlabelInqByRowIdType(slot, t.rowId, kind);
  WDBlabelSetName(slot, name);
  return 1;
}

int set_micro(PIFdbHandle db, int kind, const char* text, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  // Only null is refused; an empty text is passed on to the store.
  if (!text) return pifStatus(db, 10), 0;
  if (!find_entry(db, row, key, method, sub, kind)) return 0;
  WDBlabelSetMicroCode(slot_of(db), text);
  return 1;
}

char* inq_name(PIFdbHandle db, int kind, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  return find_entry(db, row, key, method, sub, kind) ? WDBlabelInqName(slot_of(db)) : nullptr;
}

char* inq_micro(PIFdbHandle db, int kind, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  return find_entry(db, row, key, method, sub, kind) ? WDBlabelInqMicroCode(slot_of(db)) : nullptr;
}

int remove_micro(PIFdbHandle db, int kind, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  // The && binds tighter than the ?:, so the result is 1 only when the entry was found and the
  // removal returned 0.
  return find_entry(db, row, key, method, sub, kind) && WDBlabelRemoveMicroCode(slot_of(db)) == 0 ? 1 : 0;
}

}  // namespace

int PIFlabelInsert(PIFdbHandle db, const char* name, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  return insert(db, kLabel, name, row, key, method, sub);
}
int PIFlabelSetName(PIFdbHandle db, const char* name, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  return set_name(db, kLabel, name, row, key, method, sub);
}
int PIFlabelSetMicroCode(PIFdbHandle db, const char* text, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  return set_micro(db, kLabel, text, row, key, method, sub);
}
char* PIFlabelInqName(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  return inq_name(db, kLabel, row, key, method, sub);
}
char* PIFlabelInqMicroCode(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  return inq_micro(db, kLabel, row, key, method, sub);
}
int PIFlabelRemoveMicroCode(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  return remove_micro(db, kLabel, row, key, method, sub);
}
int PIFlabelExists(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  return find_entry(db, row, key, method, sub, kLabel) ? 1 : 0;
}
int PIFlabelRemove(PIFdbHandle db, PIFobjId row, WDBkey* key, int method, PIFobjId sub) {
  Target t;
  if (!resolve(db, row, key, method, sub, false, &t)) return 0;
  // Removal goes by row id and kind, so no entry has to be made current first, and a burst begin
  // is not touched.
  return WDBlabelRemoveByRowId(slot_of(db), t.rowId, kLabel) == 0 ? 1 : 0;
}

// Bursts exist in the main pattern only, hence subroutine -1 in this and the following calls.
// Unlike a label, a burst name need not be an identifier.
int PIFburstInsert(PIFdbHandle db, const char* name, PIFobjId row, WDBkey* key, int method) {
  return insert(db, kBegin, name, row, key, method, -1);
}
int PIFburstSetName(PIFdbHandle db, const char* name, PIFobjId row, WDBkey* key, int method) {
  return set_name(db, kBegin, name, row, key, method, -1);
}
int PIFburstSetMicroCode(PIFdbHandle db, const char* text, PIFobjId row, WDBkey* key, int method) {
  return set_micro(db, kBegin, text, row, key, method, -1);
}
char* PIFburstInqName(PIFdbHandle db, PIFobjId row, WDBkey* key, int method) {
  return inq_name(db, kBegin, row, key, method, -1);
}
char* PIFburstInqMicroCode(PIFdbHandle db, PIFobjId row, WDBkey* key, int method) {
  return inq_micro(db, kBegin, row, key, method, -1);
}
int PIFburstRemoveMicroCode(PIFdbHandle db, PIFobjId row, WDBkey* key, int method) {
  return remove_micro(db, kBegin, row, key, method, -1);
}
int PIFburstExists(PIFdbHandle db, PIFobjId row, WDBkey* key, int method) {
  return find_entry(db, row, key, method, -1, kBegin) ? 1 : 0;
}
int PIFburstRemove(PIFdbHandle db, PIFobjId row, WDBkey* key, int method) {
  Target t;
  if (!resolve(db, row, key, method, -1, false, &t)) return 0;
  int slot = slot_of(db);
  if (WDBlabelInqByRowIdType(slot, t.rowId, kBegin) != 1) return 0;
  // The name is copied before the begin entry goes, since it is the key to the matching end entry.
  char* name = WDBlabelInqName(slot);
  WDBlabelRemoveByRowId(slot, t.rowId, kBegin);
  // The burst's end: the first end entry of the name (only an end, so that
  // a detached label of the same name stays).
  int position = 0;
  // position counts the entries in step with First/Next, because WDBlabelRemove is given a
  // position here and no name.
  for (int more = WDBlabelFirst(slot); more && name; more = WDBlabelNext(slot), ++position) {
    const WDBlabelInfo* e = WDBlabelInq(slot);
    if (e->type == kEnd && e->name && PBcmpStrNoCase(e->name, name) == 1) {
      WDBlabelRemove(slot, nullptr, position);
      break;
    }
  }
  std::free(name);
  return 1;
}
