// Iterators over ids: the scan runs of a pattern row and the stepping
// operations shared by every iterator.
#include "tester/wdb/iterate.h"

#include <algorithm>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/zip/page_file.h"

namespace {
// Shared entry check: the slot must be open with its signal part loaded, and the iterator must not
// be null. Failures set status 1 or 10; a negative slot has nowhere to store a status and just
// fails.
bool object_layer(int slot, WDBiterator* it) {
  if (slot < 0 || slot >= WDB_MAX_OPEN || !openDBs[slot].inUse || !(openDBs[slot].openParts & WDB_SIGNALS)) {
    if (slot >= 0) wdbSetStatus(static_cast<unsigned>(slot), 1);
    return false;
  }
  if (!it) {
    wdbSetStatus(static_cast<unsigned>(slot), 10);
    return false;
  }
  return true;
}
}  // namespace

namespace {
// Kind-0 walks keep the current id in list.ids-free words: len = current
// index, capacity = bound (the ids pointer stays null).
int bound_of(int slot, int cls) {
  if (cls == 5 || cls == 6 || cls == 7) return wdbScanElementInqMaxHandle(slot);
  if (cls == 9) return wdbScanChainInqMaxHandle(slot);
  return 0;
}

// The first existing element of the class at index >= from, -1.
int walk_from(int slot, WDBiterator* it, int from) {
  if (it->cls == 8) return -1;
  int bound = bound_of(slot, it->cls);
  // Index 0 is never returned, even if a caller passes a smaller start.
  for (int i = std::max(from, 1); i < bound; ++i) {
    // An id holds the class in its top byte and the index below it: class 6, index 3 is
    // 0x06000003.
    int id = (it->cls << 24) | i;
    // Classes 5, 6 and 7 share one handle bound, so the record type must be checked too. Types 3,
    // 4 and 5 belong to them; class 9 maps to 9 - 2 - 1 = 6.
    if (WDBsignalRec* r = wdbSignalLookupId(slot, id); r && r->type == it->cls - 2 + (it->cls == 9 ? -1 : 0)) {
      it->list.len = i;
      return id;
    }
  }
  // Parking the index at the bound makes a following WDBnext start beyond it and return -1 again.
  it->list.len = bound;
  return -1;
}
}  // namespace

WDBiterator* WDBcreateClassIterator(int slot, int cls) {
  // The probe only satisfies the null check, so that object_layer tests the slot alone.
  WDBiterator probe{};
  if (!object_layer(slot, &probe)) return nullptr;
  if (cls < 5 || cls == 10 || cls == 11) {
    wdbSetStatus(static_cast<unsigned>(slot), 6);
    return nullptr;
  }
  return new WDBiterator{0, cls, NULL_LIST, 0};
}

WDBiterator* WDBcreateMemberIterator(int slot, int id, int flatten) {
  WDBiterator probe{};
  if (!object_layer(slot, &probe)) return nullptr;
  // This test has to come before the class is extracted: -1 would give class 0x7f and pass below
  // as an empty iterator.
  if (id == -1) {
    wdbSetStatus(static_cast<unsigned>(slot), 5);
    return nullptr;
  }
  int cls = (id >> 24) & 0x7f;
  if (cls >= 12) return new WDBiterator{1, cls, NULL_LIST, 0};
  if (cls != 6 && cls != 7 && cls != 9) {
    wdbSetStatus(static_cast<unsigned>(slot), 6);
    return nullptr;
  }
  WDBsignalRec* r = wdbSignalLookupId(slot, id);
  if (!r) {
    wdbSetStatus(static_cast<unsigned>(slot), 5);
    return nullptr;
  }
  auto* it = new WDBiterator{1, cls, NULL_LIST, 0};
  // The ids are gathered first and then copied into the iterator, so later changes to the element
  // do not disturb a running walk.
  std::vector<int> ids;
  if (flatten) {
    int n = 0;
    int* cells = wdbScanElementInqScalars(slot, id, &n);
    for (int i = 0; cells && i < n; ++i)
      if (cells[i] != -1) ids.push_back(cells[i]);
  } else {
    ids.assign(r->members.ids, r->members.ids + r->members.len);
  }
  for (int m : ids)
    if (WDBidInsert(&it->list, m) != 0) {
      WDBdeleteIterator(slot, it);
      wdbSetStatus(static_cast<unsigned>(slot), 2);
      return nullptr;
    }
  return it;
}

WDBiterator* WDBcreateScanRunIterator(int slot, const WDBpatternRow* row) {
  WDBiterator probe{};
  if (!object_layer(slot, &probe)) return nullptr;
  if (!row) {
    wdbSetStatus(static_cast<unsigned>(slot), 10);
    return nullptr;
  }
  auto* it = new WDBiterator{1, 4, NULL_LIST, 0};
  const WDBdatabase& d = openDBs[slot];
  // Budget of page reads for one chain of links. A chain that uses it up is taken for a circle and
  // ends with status 21 instead of looping forever.
  int limit = d.runFile >= 0 ? PageLength(d.runFile) + 1 : 0;
  for (int32_t id = row->ref(); id != -1;) {
    unsigned char* p = d.runFile >= 0 && limit-- > 0 ? PageRead(d.runFile, id & 0xFFFFFF) : nullptr;
    if (!p) {
      WDBdeleteIterator(slot, it);
      wdbSetStatus(static_cast<unsigned>(slot), 21);
      return nullptr;
    }
    // The link to the next run is read before the page is given back, since p is not used after
    // PageUnreserve.
    int32_t next = xpt_get_be32s(p + 12);
    PageUnreserve(d.runFile, id & 0xFFFFFF);
    if (WDBidInsert(&it->list, id) != 0) {
      WDBdeleteIterator(slot, it);
      wdbSetStatus(static_cast<unsigned>(slot), 2);
      return nullptr;
    }
    id = next;
  }
  return it;
}

int WDBfirst(int slot, WDBiterator* it) {
  if (!object_layer(slot, it)) return -1;
  it->position = 0;
  if (it->kind == 0) {
    // Class 8 keeps the last id itself in list.len, not an index, and starts from index 0 of its
    // class.
    if (it->cls == 8) return it->list.len = wdbScanStateNext(slot, 0x08000000);
    return it->cls >= 12 ? -1 : walk_from(slot, it, 1);
  }
  return WDBnext(slot, it);
}

int WDBnext(int slot, WDBiterator* it) {
  if (!object_layer(slot, it)) return -1;
  if (it->kind == 0) {
    // Once -1 is stored the walk stays at its end; calling on would otherwise pass -1 to
    // wdbScanStateNext.
    if (it->cls == 8) return it->list.len == -1 ? -1 : (it->list.len = wdbScanStateNext(slot, it->list.len));
    return it->cls >= 12 ? -1 : walk_from(slot, it, it->list.len + 1);
  }
  return it->position < it->list.len ? it->list.ids[it->position++] : -1;
}

int WDBiterationCount(int slot, WDBiterator* it) {
  if (!object_layer(slot, it)) return -1;
  if (it->cls < 4 || it->cls > 9) {
    wdbSetStatus(static_cast<unsigned>(slot), 6);
    return -1;
  }
  if (it->kind == 1) return it->list.len;
  if (it->cls == 8) return wdbScanStateCount(slot);
  int n = 0;
  // Counts with its own loop rather than walk_from, which would move the iterator's position.
  for (int i = 0; i < bound_of(slot, it->cls); ++i) {
    WDBsignalRec* r = wdbSignalLookupId(slot, (it->cls << 24) | i);
    if (r && r->type == it->cls - 2 + (it->cls == 9 ? -1 : 0)) ++n;
  }
  return n;
}

int WDBdeleteIterator(int slot, WDBiterator* it) {
  if (!it) {
    if (slot >= 0 && slot < WDB_MAX_OPEN && openDBs[slot].inUse) wdbSetStatus(static_cast<unsigned>(slot), 10);
    return 0;
  }
  // Only kind 1 owns an id array. In kind 0 the len and capacity words serve the walk, and ids
  // stays null.
  if (it->kind == 1) WDBidListFree(&it->list);
  delete it;
  return 1;
}
