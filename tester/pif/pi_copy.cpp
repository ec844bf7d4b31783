// Object copy by class.
#include "tester/pif/pi_copy.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tester/pif/pi_generic.h"
#include "tester/pif/pi_iterate.h"
#include "tester/pif/pi_member.h"
#include "tester/pif/pi_pattern.h"
#include "tester/pif/pi_property.h"
#include "tester/pif/pi_scan.h"
#include "tester/pif/pi_signal.h"
#include "tester/util/pb_memory.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

namespace {

int slot_of(PIFdbHandle db) { return WDBtoWDBid(db); }
// Returns false so that a step can record its status and leave in one expression, as in return ok
// || fail(db, 21).
bool fail(PIFdbHandle db, int code) {
  pifStatus(db, code);
  return false;
}
int status_of(PIFdbHandle db) { return PIFerrorStatus(db, nullptr); }

// ---- property lists ----

// Properties of a list in iteration order.
std::vector<std::pair<int, std::optional<std::string>>> read_props(int slot, int list) {
  // The values are copied into owned strings, so the result stays usable while the store's lists
  // change. A null value becomes nullopt, which keeps "no value" distinct from an empty text.
  std::vector<std::pair<int, std::optional<std::string>>> out;
  for (WDBproperty* p = WDBpropInqFirst(slot, list, -1); p; p = WDBpropInqNext(slot, list, -1))
    out.emplace_back(p->type, p->value ? std::optional<std::string>(p->value) : std::nullopt);
  return out;
}

// Makes list dstList of dstDb hold copies of the properties of srcList of
// srcDb, in the same iteration order.
bool copy_props(PIFdbHandle dstDb, int dstList, PIFdbHandle srcDb, int srcList) {
  int ds = slot_of(dstDb), ss = slot_of(srcDb);
  // Read the source first: emptying the destination must not touch it.
  auto props = read_props(ss, srcList);
  // Bounds the emptying loop in case a delete reports success but leaves the first property in
  // place. With 3 properties the guard starts at 4: three deletes bring it to 1 and the loop ends
  // by itself; a list that never empties fails with 21 on the fifth pass.
  size_t guard = read_props(ds, dstList).size() + 1;
  while (WDBproperty* p = WDBpropInqFirst(ds, dstList, -1)) {
    WDBproperty del{p->type, nullptr};
    if (guard-- == 0 || WDBpropDelete(ds, dstList, &del) != 0) return fail(dstDb, 21);
  }
  // Each insert goes to the front: insert the last first.
  for (auto it = props.rbegin(); it != props.rend(); ++it) {
    // The record takes a writable pointer, so it points into this local string, which lives until
    // the insert has returned. A property without a value is passed on with a null pointer, not
    // with an empty text.
    std::string text = it->second.value_or("");
    WDBproperty p{it->first, it->second ? text.data() : nullptr};
    if (WDBpropInsert(ds, dstList, &p) != 0) return fail(dstDb, 21);
  }
  return true;
}

// The list id (store) that an object holding dstList must hold to carry a
// copy of srcList of srcDb; -1 with status 0 for no list, -1 with the
// failing step's status on failure.
int copy_prop_list(PIFdbHandle dstDb, int dstList, PIFdbHandle srcDb, int srcList) {
  // No source list means the destination must lose its own. The status is cleared afterwards
  // because -1 alone is ambiguous: assign_props reads -1 with status 0 as success and -1 with
  // another status as failure.
  if (srcList < 0) {
    if (dstList >= 0 && !PIFobjDelete(dstDb, WDBidtoPIFid(dstDb, dstList, PIF_PROPLIST))) return -1;
    pifStatus(dstDb, 0);
    return -1;
  }
  // An existing destination list is refilled and keeps its id; a new one is created only when
  // there is none. The list functions take interface ids while object fields hold store ids, hence
  // the conversions both ways.
  PIFobjId list = dstList >= 0 ? WDBidtoPIFid(dstDb, dstList, PIF_PROPLIST) : PIFpropertyListCreate(dstDb);
  if (list == -1) {
    // A failed creation that left status 0 would look like "no list" to assign_props, so it is
    // given a store failure.
    if (status_of(dstDb) == 0) pifStatus(dstDb, 21);
    return -1;
  }
  if (!copy_props(dstDb, PIFidtoWDBid(dstDb, list), srcDb, srcList)) {
    // The delete can overwrite the status, so the code of the failed copy is saved and put back.
    // The list goes even if the destination owned it before, and the -1 returned here then clears
    // the owner's field.
    int kept = status_of(dstDb);
    PIFobjDelete(dstDb, list);
    pifStatus(dstDb, kept);
    return -1;
  }
  return PIFidtoWDBid(dstDb, list);
}

// Copies a list into an object's list field; the field always ends up
// naming a list that exists (or -1).
template <class Field>
bool assign_props(PIFdbHandle dstDb, Field& field, PIFdbHandle srcDb, int srcList) {
  // The field is written on failure too, since copy_prop_list may have deleted the list it named.
  // Field is a template parameter so that record fields and plain local variables can both be
  // passed by reference.
  int r = copy_prop_list(dstDb, field, srcDb, srcList);
  field = r;
  return r >= 0 || status_of(dstDb) == 0;
}

// ---- signal namespace ----

bool is_predefined(PIFobjId id) {
  // PIF_ALLSCAN is tested apart from the range PIF_ALL to PIF_ALLMUX. The copy functions refuse
  // these ids as destinations only; they may still be sources.
  return id == PIF_ALLSCAN || (id >= PIF_ALL && id <= PIF_ALLMUX);
}

// Copies a strobe text through its setter; a refusal for the class (6) is
// ignored.
bool copy_strobe(PIFdbHandle db, PIFobjId dst, PIFobjId src, bool input) {
  // The inquiry hands over an allocated text, which must stay alive until the setter has read it
  // and is freed here whatever the setter answers.
  char* text = input ? PIFsignalInqIStrobe(db, src) : PIFsignalInqOStrobe(db, src);
  int ok = input ? PIFsignalSetIStrobe(db, dst, text) : PIFsignalSetOStrobe(db, dst, text);
  std::free(text);
  return ok || status_of(db) == 6;
}

bool copy_direction(PIFdbHandle db, PIFobjId dst, PIFobjId src) {
  // A negative direction means the source has none to give: the destination then keeps its own and
  // the step counts as success.
  int d = PIFobjInqDirection(db, src);
  return d < 0 || PIFobjSetDirection(db, dst, d);
}

bool copy_list(PIFdbHandle db, WDBidList* dst, const WDBidList* src) {
  // Source and destination may be the same list object, which is already its own copy.
  if (dst == src) return true;
  return WDBidListCopy(dst, src) == 0 || fail(db, 21);
}

// Copies in three stages: the type and property list directly in the record, then the attributes
// through the interface setters according to class, and last the member or pin lists. The first
// step that fails ends the copy and leaves its status in place.
bool copy_signal(PIFdbHandle db, PIFobjId dst, PIFobjId src, int cls) {
  if (is_predefined(dst)) return fail(db, 3);
  int s = slot_of(db);
  WDBsignalRec* from = WDBsignalInqByID(s, PIFidtoWDBid(db, src));
  if (!from) return fail(db, 5);
  WDBsignalRec* to = WDBsignalInqByID(s, PIFidtoWDBid(db, dst));
  if (!to) return fail(db, 5);
  to->type = from->type;
  if (!assign_props(db, to->reservedId, db, from->reservedId)) return false;
  if (!copy_strobe(db, dst, src, true) || !copy_strobe(db, dst, src, false)) return false;
  switch (cls) {
    case PIF_SIGNAL:
      // The chain stops at the first setter that refuses, so the attributes before it stay changed
      // and that setter's status is the one reported.
      if (!PIFobjSetVariety(db, dst, PIFobjInqVariety(db, src)) || !copy_direction(db, dst, src) ||
          !PIFsignalSetInitialP(db, dst, PIFsignalInqInitialP(db, src)))
        return false;
      break;
    case PIF_BUS: {
      int a = 0, b = 0;
      // Both bounds are passed on in the order they were read, so a range 7 to 0 does not turn
      // into 0 to 7.
      if (!PIFobjSetRadix(db, dst, PIFobjInqRadix(db, src)) || !PIFobjInqRange(db, src, &a, &b) ||
          !PIFobjSetRange(db, dst, a, b) || !PIFobjSetVariety(db, dst, PIFobjInqVariety(db, src)) ||
          !copy_direction(db, dst, src) || !PIFsignalSetInitialP(db, dst, PIFsignalInqInitialP(db, src)))
        return false;
      break;
    }
    case PIF_GROUP:
      if (!PIFobjSetRadix(db, dst, PIFobjInqRadix(db, src))) return false;
      // A group carries a member list instead of pins, so it returns here and skips the pin lists
      // copied after the switch.
      return copy_list(db, &to->members, &from->members);
    // Muxes leave here as well: neither members nor pin lists are copied for them.
    default:  // mux, mux bus
      if (!PIFobjSetRadix(db, dst, PIFobjInqRadix(db, src)) || !copy_direction(db, dst, src) ||
          !PIFobjSetVariety(db, dst, PIFobjInqVariety(db, src)))
        return false;
      return true;
  }
  // The setters may have moved records; look both up again.
  from = WDBsignalInqByID(s, PIFidtoWDBid(db, src));
  to = WDBsignalInqByID(s, PIFidtoWDBid(db, dst));
  if (!from || !to) return fail(db, 5);
  return copy_list(db, &to->testerPins, &from->testerPins) && copy_list(db, &to->devicePins, &from->devicePins);
}

// Follows the same stages as copy_signal, but looks its records up among the scan elements, and
// has no strobes, variety or direction to carry over.
bool copy_scan_element(PIFdbHandle db, PIFobjId dst, PIFobjId src, int cls) {
  if (is_predefined(dst)) return fail(db, 3);
  int s = slot_of(db);
  WDBsignalRec* from = wdbScanElementInqByID(s, PIFidtoWDBid(db, src));
  if (!from) return fail(db, 5);
  WDBsignalRec* to = wdbScanElementInqByID(s, PIFidtoWDBid(db, dst));
  if (!to) return fail(db, 5);
  to->type = from->type;
  if (!assign_props(db, to->reservedId, db, from->reservedId)) return false;
  switch (cls) {
    // A cell is complete once its type and property list are copied.
    case PIF_SCANCELL: return true;
    case PIF_SCANREGISTER: {
      int a = 0, b = 0;
      return PIFobjSetRadix(db, dst, PIFobjInqRadix(db, src)) && PIFobjInqRange(db, src, &a, &b) &&
             PIFobjSetRange(db, dst, a, b);
    }
    case PIF_SCANGROUP:
      return PIFobjSetRadix(db, dst, PIFobjInqRadix(db, src)) && copy_list(db, &to->members, &from->members);
    case PIF_SCANCHAIN:
      // A chain takes its members and its device pins and, unlike registers and groups, has no
      // radix to set.
      return copy_list(db, &to->members, &from->members) && copy_list(db, &to->devicePins, &from->devicePins);
    default: return fail(db, 6);
  }
}

// ---- scan states and runs ----

// State bits of a scan element; -1 with status 6 for another class.
int scan_width(PIFdbHandle db, PIFobjId element, int depth = 0) {
  // A group's width is the sum over its members, found by recursion. A group of one cell and one
  // register with range 7 to 0 gives 1 + (|7 - 0| + 1) = 9.
  switch (PIFobjInqClass(db, element)) {
    case PIF_SCANCELL: return 1;
    case PIF_SCANREGISTER: {
      int a = 0, b = 0;
      if (!PIFobjInqRange(db, element, &a, &b)) return 0;
      // The absolute difference makes ranges 0 to 7 and 7 to 0 equally wide, and the added 1
      // counts both end positions.
      return std::abs(a - b) + 1;
    }
    case PIF_SCANGROUP: {
      // Ends the recursion if groups are nested without end, for example through a group that
      // contains itself.
      if (depth > 64) return -1;
      int n = PIFmemberInqCount(db, element, 0), sum = 0;
      if (n < 0) return -1;
      for (int i = 0; i < n; ++i) {
        int w = scan_width(db, PIFmemberInqByPos(db, element, i, 0), depth + 1);
        if (w < 0) return -1;
        sum += w;
      }
      return sum;
    }
    default: pifStatus(db, 6); return -1;
  }
}

bool copy_scan_state(PIFdbHandle db, PIFobjId dst, PIFobjId src) {
  int s = slot_of(db);
  // The inquiry has two negative answers: -2 stands for a missing scan state and fails here, while
  // -1 means a state without a property list and goes on.
  int from = wdbScanStateInqProp(s, src), to = wdbScanStateInqProp(s, dst);
  if (from == -2 || to == -2) return fail(db, 5);
  // The list id is reached through store calls rather than a record field, so assign_props works
  // on a local variable, and the result is written back only if the id has changed.
  int list = to;
  if (!assign_props(db, list, db, from)) return false;
  if (list != to && wdbScanStateSetProp(s, dst, list) != 0) return fail(db, 21);
  // PIF_ALLSCAN supplies the scan elements whose values are carried over one by one, each read
  // from the source state and written to the destination state.
  int n = PIFmemberInqCount(db, PIF_ALLSCAN, 0);
  for (int i = 0; i < n; ++i) {
    PIFobjId m = PIFmemberInqByPos(db, PIF_ALLSCAN, i, 0);
    int w = scan_width(db, m);
    if (w < 0) return false;
    // Sized by the element's width plus one, so an element of width 0 still gets a valid buffer; a
    // width of 9 gives 10 bytes.
    std::vector<unsigned char> bits(static_cast<size_t>(w) + 1);
    if (WDBinqStateValue(s, src, m, bits.data()) != 1 || WDBsetStateValue(s, dst, m, bits.data()) != 1)
      return fail(db, 21);
  }
  return true;
}

bool copy_scan_run(PIFdbHandle db, PIFobjId dst, PIFobjId src) {
  // Sets type, chain and state in that order and stops at the first refusal, leaving the earlier
  // ones changed.
  return PIFscanRunSetType(db, dst, PIFscanRunInqType(db, src)) &&
         PIFscanRunSetScanChain(db, dst, PIFscanRunInqScanChain(db, src)) &&
         PIFscanRunSetScanState(db, dst, PIFscanRunInqScanState(db, src));
}

// ---- time plates ----

bool copy_time_plate(PIFdbHandle db, PIFobjId dst, PIFobjId src) {
  int s = slot_of(db);
  WDBtimePlate* from = WDBtimePlateInqByID(s, PIFidtoWDBid(db, src));
  if (!from) return fail(db, 5);
  WDBtimePlate* to = WDBtimePlateInqByID(s, PIFidtoWDBid(db, dst));
  if (!to) return fail(db, 5);
  // The copy below indexes levels[0], so a destination that has no level yet must get one first.
  if (!to->levels || to->levelCount < 1) {
    if (WDBallocAsNecessary(to, 0, 0) != 0) return fail(db, 21);
  }
  to->period = from->period;
  if (!assign_props(db, to->propertyList, db, from->propertyList)) return false;
  if (!from->levels || from->levelCount < 1) {
    // A source without levels leaves the destination without them too. The count and pointer are
    // reset together with the free so that nothing reads the released array.
    for (int l = 0; l < to->levelCount; ++l) WDBlevelFree(&to->levels[l]);
    std::free(to->levels);
    to->levels = nullptr;
    to->levelCount = 0;
  } else {
    WDBlevel& d = to->levels[0];
    const WDBlevel& f = from->levels[0];
    d.length = f.length;
    // Track property lists are objects of the store, not part of the track's memory, so they must
    // be deleted before WDBlevelFree drops the tracks that hold their ids. Each id is set to -1 at
    // once, so a failure on a later track leaves no id of a deleted list behind.
    for (int t = 0; t < d.trackCapacity; ++t) {
      WDBtrack& tr = d.tracks[t];
      if (tr.propertyList >= 0 && !PIFobjDelete(db, WDBidtoPIFid(db, tr.propertyList, PIF_PROPLIST))) return false;
      tr.propertyList = -1;
    }
    WDBlevelFree(&d);
    if (f.trackCapacity > 0) {
      d.tracks = static_cast<WDBtrack*>(XMalloc(static_cast<size_t>(f.trackCapacity) * sizeof(WDBtrack)));
      if (!d.tracks) return fail(db, 21);
      // Fresh memory has undefined contents, and assign_props below reads each track's
      // propertyList. The tracks are therefore initialised before trackCapacity announces them.
      for (int t = 0; t < f.trackCapacity; ++t) WDBtimePlateInitTrack(&d.tracks[t]);
      d.trackCapacity = f.trackCapacity;
    }
    d.trackCount = f.trackCount;
    // Runs over the capacity, not the count in use, so every allocated track slot of the source
    // gets its counterpart.
    for (int t = 0; t < f.trackCapacity; ++t) {
      const WDBtrack& ft = f.tracks[t];
      WDBtrack& dt = d.tracks[t];
      dt.strobe = ft.strobe;
      if (ft.capacity > 0) {
        auto n = static_cast<size_t>(ft.capacity);
        dt.edges = static_cast<TIME*>(XMalloc(n * sizeof(TIME)));
        // Zeroed memory, unlike the two arrays beside it, because only bound edges are filled in
        // below and the others must read as null.
        dt.edgeVariables = static_cast<char**>(XCalloc(n, sizeof(char*)));
        dt.states = static_cast<unsigned char*>(XMalloc(n));
        // The three arrays stand or fall together: if one is missing, those obtained are released
        // before the failure is reported.
        if (!dt.edges || !dt.edgeVariables || !dt.states) {
          WDBtrackMemFree(&dt);
          return fail(db, 21);
        }
        std::memcpy(dt.edges, ft.edges, n * sizeof(TIME));
        // Spec-variable bindings go along: a plate copied out and back (the
        // time-plate merge) would otherwise lose them.
        if (ft.edgeVariables)
          for (size_t e = 0; e < n; ++e)
            if (ft.edgeVariables[e]) dt.edgeVariables[e] = PBcopyStr(ft.edgeVariables[e]);
        std::memcpy(dt.states, ft.states, n);
        // The sizes are set only after the arrays have been filled, and a source track without
        // capacity leaves the initial values standing.
        dt.capacity = ft.capacity;
        dt.edgeCount = ft.edgeCount;
        dt.stateCount = ft.stateCount;
      }
      // Every track gets a list of its own, so later changes to the copy's properties do not reach
      // the source plate.
      if (!assign_props(db, dt.propertyList, db, ft.propertyList)) return false;
    }
  }
  if (from->signalLists.used > 0) {
    if (WDBlistCopy(&to->signalLists, &from->signalLists) != 0) return fail(db, 21);
  } else {
    // An empty source list must clear the destination's, or the signals it had before the copy
    // would remain attached.
    WDBlistFree(&to->signalLists);
  }
  // Keep the derived data in step: the signal-to-channel maps and the
  // times of the rows that use the plate.
  WDBtimePlateComputeMap(s, to);
  WDBpatternUpdatePeriods(s, to);
  // Recomputing the periods changes the times of rows, so cached row data can no longer be used.
  invalidateCache(db);
  return true;
}

// ---- pins and cycles ----

bool copy_pin(PIFdbHandle db, PIFobjId dst, PIFobjId src, int cls) {
  int s = slot_of(db);
  // Serves both pin classes, which have separate lookups but share one record type. It is a
  // function because the lookups are repeated after the setters.
  auto look = [&](PIFobjId id) {
    return cls == PIF_ATEPIN ? WDBATEpinInqByID(s, PIFidtoWDBid(db, id)) : WDBDUTpinInqByID(s, PIFidtoWDBid(db, id));
  };
  WDBpinRec* from = look(src);
  if (!from) return fail(db, 5);
  WDBpinRec* to = look(dst);
  if (!to) return fail(db, 5);
  if (!assign_props(db, to->propertyList, db, from->propertyList)) return false;
  if (!PIFobjSetVariety(db, dst, from->variety) || (from->direction >= 0 && !PIFobjSetDirection(db, dst, from->direction)))
    return false;
  // As in copy_signal, the setters may have moved the records, so the pointers from before must
  // not be used for the lists.
  from = look(src);
  to = look(dst);
  if (!from || !to) return fail(db, 5);
  return copy_list(db, &to->pins, &from->pins) && copy_list(db, &to->signals, &from->signals);
}

bool copy_cycle(PIFdbHandle db, PIFobjId dst, PIFobjId src) {
  int s = slot_of(db);
  TIME t{};
  // The lookup also delivers the time into t, and that value is all that is carried to the
  // destination cycle.
  if (!WDBcycleInqById(s, PIFidtoWDBid(db, src), &t)) return fail(db, 5);
  return WDBcycleSetValue(s, PIFidtoWDBid(db, dst), t) == 0;
}

// ---- pattern rows ----

struct RowRef {
  // Must stay set for as long as a row is held, since the destructor frees the row through this
  // database.
  PIFdbHandle db = nullptr;
  int sub = -1;  // store subroutine, -1 main
  WDBkey* key = nullptr;
  WDBpatternRow* row = nullptr;
  // Both pointers are owned here, which lets copy_row return at any step without cleaning up. For
  // the same reason a RowRef must not be copied: two objects would free the same row and key.
  ~RowRef() {
    if (row) WDBpatternFree(WDBtoWDBid(db), row);
    std::free(key);
  }
  // Finds where the row lives: its subroutine and its key. It must succeed before read(), which
  // dereferences the key.
  bool locate(PIFdbHandle d, PIFobjId id) {
    db = d;
    PIFobjId parent = PIFpatternRowInqParent(d, id);
    sub = parent == -1 ? -1 : PIFidtoWDBid(d, parent);
    key = PIFpatternRowInqKey(d, id);
    return key != nullptr;
  }
  bool read() {
    // Allows repeated reading: the row held so far is released first.
    if (row) WDBpatternFree(WDBtoWDBid(db), row);
    // The inquiry gets a copy of the key because it takes a writable pointer, while the original
    // is needed again for a second read and for the write in copy_row.
    WDBkey k = *key;
    row = WDBpatternInqRow(WDBtoWDBid(db), sub, &k, WDB_BY_ROW);
    return row != nullptr;
  }
};

// Runs of a scan row as (type, chain, state).
std::vector<std::array<int, 3>> runs_of(PIFdbHandle db, PIFobjId row) {
  // Collects plain values, so the iterator is gone before the caller creates or deletes runs. A
  // row for which no iterator can be made gives an empty result.
  std::vector<std::array<int, 3>> out;
  PIFiterator* it = PIFscanRunIteratorCreate(db, row);
  if (!it) return out;
  for (PIFobjId r = PIFiteratorFirst(db, it); r != -1; r = PIFiteratorNext(db, it))
    out.push_back({PIFscanRunInqType(db, r), PIFscanRunInqScanChain(db, r), PIFscanRunInqScanState(db, r)});
  PIFiteratorDelete(db, it);
  return out;
}

// Gathers the ids first because copy_row deletes these runs, which should not happen under a
// running iterator.
std::vector<PIFobjId> run_ids(PIFdbHandle db, PIFobjId row) {
  std::vector<PIFobjId> out;
  PIFiterator* it = PIFscanRunIteratorCreate(db, row);
  if (!it) return out;
  for (PIFobjId r = PIFiteratorFirst(db, it); r != -1; r = PIFiteratorNext(db, it)) out.push_back(r);
  PIFiteratorDelete(db, it);
  return out;
}

// The index in `to` of the time plate named like index `plate` of `from`.
int translate_plate(int from, int to, int plate) {
  // Indexes are local to a database, so the name is the link: plate 2 of the source, found under
  // the same name as plate 5 of the destination, gives 5. No plate, an unnamed plate or no
  // namesake gives -1.
  if (plate < 0) return -1;
  const WDBtimePlate* p = WDBtimePlateInqByID(from, plate);
  const WDBtimePlate* q = p && p->name ? WDBtimePlateInqByName(to, p->name) : nullptr;
  return q ? q->id : -1;
}

int translate_sub(int from, int to, int sub) {
  // Works like translate_plate; a negative number is the case without a subroutine.
  if (sub < 0) return -1;
  const char* name = WDBsubrInqName(from, sub);
  return name ? WDBsubrInqByName(to, name) : -1;
}

bool copy_row(PIFdbHandle dstDb, PIFobjId dst, PIFdbHandle srcDb, PIFobjId src) {
  bool between = dstDb != srcDb;
  RowRef d, s;
  // Failures to find the source row are recorded in the destination database as well, where the
  // caller looks for the status.
  if (!d.locate(dstDb, dst)) return fail(dstDb, 5);
  if (!s.locate(srcDb, src)) return fail(dstDb, 5);
  if (!d.read() || !s.read()) return fail(dstDb, 5);
  if (d.row->type() != s.row->type()) return fail(dstDb, 17);
  bool scan = s.row->type() == WDB_ROW_SCAN;
  if (scan) {
    // A scan row's reference word heads its own run chain: the
    // destination drops its runs and gets new ones like the source's.
    WDBpatternFree(slot_of(dstDb), d.row);
    // Cleared so that neither read() nor the destructor frees the row a second time.
    d.row = nullptr;
    for (PIFobjId r : run_ids(dstDb, dst))
      if (!PIFpatternRowDeleteScanRun(dstDb, r, dst)) return false;
    // Deleting the runs changes the stored row. Writing back the row read earlier would restore
    // the reference to the deleted runs, so it is read afresh.
    if (!d.read()) return fail(dstDb, 5);
  }
  int ds = slot_of(dstDb), ss = slot_of(srcDb);
  // The row offers accessors instead of a field, so the list id passes through a local variable
  // and is set back afterwards.
  int list = d.row->propertyList();
  if (!assign_props(dstDb, list, srcDb, s.row->propertyList())) return false;
  d.row->setPropertyList(list);
  WDBpatternRow& to = *d.row;
  const WDBpatternRow& from = *s.row;
  to.setTimePlate(static_cast<int16_t>(between ? translate_plate(ss, ds, from.timePlate()) : from.timePlate()));
  // The reference word is the called subroutine only in a call row; a loop
  // start's names the tree of its own body, which the copy must not share.
  if (from.type() == WDB_ROW_CALL) to.setRef(between ? translate_sub(ss, ds, from.ref()) : from.ref());
  to.setSimTime(from.simTime());
  to.setRepeat(from.repeat());
  to.setAddressIncrement(from.addressIncrement());
  std::memcpy(to.head + 32, from.head + 32, 8);  // the second time value
  to.setDuration(from.duration());
  int dw = WDBpatternTrueWidth(ds), sw = WDBpatternTrueWidth(ss);
  if (!between) {
    WDBpatternCopyStates(ds, d.row, s.row);
  } else {
    // Only the bytes both rows have; columns the source lacks stay empty.
    int n = std::min(dw, sw);
    // With a destination width of 12 and a source width of 8, 8 bytes are copied and the last 4
    // cleared; with the widths exchanged, 8 are copied and nothing is left to clear.
    std::memmove(to.states(), from.states(), static_cast<size_t>(std::max(n, 0)));
    if (dw > n) std::memset(to.states() + n, 0, static_cast<size_t>(dw - n));
  }
  WDBkey k = *d.key;
  // The row's new values exist only in the local copy until this write.
  if (WDBpatternWrite(ds, d.sub, &k, WDB_BY_ROW, d.row) != 0) return fail(dstDb, 21);
  invalidateCache(dstDb);
  if (scan) {
    // New runs are made only after the write, because creating them updates the stored reference
    // word, which a later write of the local row would overwrite.
    auto runs = runs_of(srcDb, src);
    WDBpatternFree(ds, d.row);
    d.row = nullptr;
    for (const auto& r : runs)
      if (PIFscanRunCreate(dstDb, dst, r[0], r[1], r[2]) == -1) return false;
  }
  return true;
}

// Checks that an object exists by a harmless inquiry of its class.
bool exists(PIFdbHandle db, PIFobjId id, int cls) {
  // Cleared first because a property list of -1 can mean either an object without a list or a
  // missing object; only the status left by the inquiry tells them apart.
  pifStatus(db, 0);
  switch (cls) {
    case PIF_PROPLIST: return PIFpropertyListInqCount(db, id) >= 0;
    case PIF_SCANRUN: return PIFscanRunInqType(db, id) != -1;
    case PIF_SUBROUTINE: return true;
    case PIF_CYCLE: {
      TIME t{};
      return WDBcycleInqById(slot_of(db), PIFidtoWDBid(db, id), &t) != nullptr || fail(db, 5);
    }
    default: return PIFobjInqPropertyList(db, id) != -1 || status_of(db) == 0;
  }
}

}  // namespace

int PIFobjCopy(PIFdbHandle db, PIFobjId dst, PIFobjId src) {
  if (dst == -1 || src == -1) return pifStatus(db, 5), 0;
  int cls = PIFobjInqClass(db, dst);
  // The test for a negative class is needed because two unknown objects would have equal classes
  // and pass the comparison.
  if (cls != PIFobjInqClass(db, src) || cls < 0 || cls > PIF_CYCLE) return pifStatus(db, 6), 0;
  // Onto itself: nothing to change (a list emptied before being read back
  // would lose its properties).
  if (dst == src) return exists(db, dst, cls) ? 1 : 0;
  bool ok = false;
  switch (cls) {
    case PIF_SIGNAL:
    case PIF_BUS:
    case PIF_GROUP:
    case PIF_MUX:
    case PIF_MUXBUS: ok = copy_signal(db, dst, src, cls); break;
    case PIF_SCANCELL:
    case PIF_SCANREGISTER:
    case PIF_SCANGROUP:
    case PIF_SCANCHAIN: ok = copy_scan_element(db, dst, src, cls); break;
    case PIF_TIMEPLATE: ok = copy_time_plate(db, dst, src); break;
    case PIF_ROW: ok = copy_row(db, dst, db, src); break;
    case PIF_SCANSTATE: ok = copy_scan_state(db, dst, src); break;
    case PIF_SCANRUN: ok = copy_scan_run(db, dst, src); break;
    case PIF_PROPLIST:
      // Refills the destination list itself instead of going through copy_prop_list, so objects
      // that name the list keep a valid id.
      ok = copy_props(db, PIFidtoWDBid(db, dst), db, PIFidtoWDBid(db, src));
      break;
    case PIF_SUBROUTINE: ok = true; break;
    case PIF_ATEPIN:
    case PIF_DUTPIN: ok = copy_pin(db, dst, src, cls); break;
    case PIF_CYCLE: ok = copy_cycle(db, dst, src); break;
    default: pifStatus(db, 6); break;
  }
  if (ok) WDBsetModified(slot_of(db));
  return ok ? 1 : 0;
}

int PIFobjCopyBetweenWdbs(PIFdbHandle dstDb, PIFobjId dst, PIFdbHandle srcDb, PIFobjId src) {
  // Without a destination handle there is nowhere to record a status.
  if (!dstDb) return 0;
  if (!srcDb) return pifStatus(dstDb, 10), 0;
  if (dst == -1 || src == -1) return pifStatus(dstDb, 5), 0;
  int cls = PIFobjInqClass(dstDb, dst);
  if (cls != PIFobjInqClass(srcDb, src) || (cls != PIF_ROW && cls != PIF_PROPLIST)) return pifStatus(dstDb, 6), 0;
  // Within one database no translation by name is needed, and PIFobjCopy also handles a row or
  // list copied onto itself.
  if (dstDb == srcDb) return PIFobjCopy(dstDb, dst, src);
  bool ok = cls == PIF_ROW ? copy_row(dstDb, dst, srcDb, src)
                           : copy_props(dstDb, PIFidtoWDBid(dstDb, dst), srcDb, PIFidtoWDBid(srcDb, src));
  if (ok) WDBsetModified(slot_of(dstDb));
  return ok ? 1 : 0;
}

int PIFpatternRowCopy(PIFdbHandle dstDb, int dstRow, PIFdbHandle srcDb, int srcRow) {
  if (!dstDb) return 0;
  if (!srcDb) return pifStatus(dstDb, 10), 0;
  int ds = slot_of(dstDb), ss = slot_of(srcDb);
  WDBkey sk = zeroKey;
  sk.rows = srcRow;
  WDBpatternRow* from = WDBpatternInqRow(ss, -1, &sk, WDB_BY_ROW);
  if (!from) return 0;
  // The id is taken now because the row is freed before its runs are read.
  PIFobjId srcId = WDBidtoPIFid(srcDb, from->rowId(), PIF_ROW);
  bool scan = from->type() == WDB_ROW_SCAN;
  // A buffer of the destination's width (the store copies that many bytes);
  // the runs of a scan row are made again in the destination below, since
  // its run chain belongs to the source database.
  int dw = WDBpatternTrueWidth(ds), sw = WDBpatternTrueWidth(ss);
  std::vector<unsigned char> buf(static_cast<size_t>(WDB_ROW_HEAD + std::max({dw, sw, 0})), 0);
  // Copies the head and the state bytes both widths share. For a destination width of 12 and a
  // source width of 8, the last 4 bytes keep the zeros the buffer was created with.
  std::memcpy(buf.data(), from, static_cast<size_t>(WDB_ROW_HEAD + std::max(std::min(dw, sw), 0)));
  WDBpatternFree(ss, from);
  auto* padded = reinterpret_cast<WDBpatternRow*>(buf.data());
  // Cuts the link to the source's run chain, so the first run created below starts a chain of the
  // new row.
  if (scan) padded->setRef(-1);
  WDBpatternRow* copy = WDBpatternRowCopy(ds, padded);
  if (!copy) return 0;
  WDBkey dk = zeroKey;
  dk.rows = dstRow;
  int id = WDBpatternInsert(ds, -1, &dk, WDB_BY_ROW, copy);
  // The row built for the insert is released whether or not the insert succeeded.
  WDBpatternFree(ds, copy);
  invalidateCache(dstDb);
  if (id == -1) return 0;
  if (scan) {
    // The runs need the id of a stored row, so they come after the insert. If one cannot be
    // created, the row stays with the runs made so far.
    PIFobjId newRow = WDBidtoPIFid(dstDb, id, PIF_ROW);
    for (const auto& r : runs_of(srcDb, srcId))
      if (PIFscanRunCreate(dstDb, newRow, r[0], r[1], r[2]) == -1) return 0;
  }
  return 1;
}
