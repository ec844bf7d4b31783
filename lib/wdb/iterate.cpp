// Iterators over ids: the scan runs of a pattern row and the stepping
// operations shared by every iterator.
#include "lib/wdb/iterate.h"

#include "lib/wdb/pattern.h"
#include "lib/xpt/xpt_endian.h"
#include "lib/zip/page_file.h"

namespace {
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

WDBiterator* WDBcreateScanRunIterator(int slot, const WDBpatternRow* row) {
  WDBiterator probe{};
  if (!object_layer(slot, &probe)) return nullptr;
  if (!row) {
    wdbSetStatus(static_cast<unsigned>(slot), 10);
    return nullptr;
  }
  auto* it = new WDBiterator{1, 4, NULL_LIST, 0};
  const WDBdatabase& d = openDBs[slot];
  int limit = d.runFile >= 0 ? PageLength(d.runFile) + 1 : 0;
  for (int32_t id = row->ref(); id != -1;) {
    unsigned char* p = d.runFile >= 0 && limit-- > 0 ? PageRead(d.runFile, id & 0xFFFFFF) : nullptr;
    if (!p) {
      WDBdeleteIterator(slot, it);
      wdbSetStatus(static_cast<unsigned>(slot), 21);
      return nullptr;
    }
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
  return WDBnext(slot, it);
}

int WDBnext(int slot, WDBiterator* it) {
  if (!object_layer(slot, it) || it->kind != 1) return -1;
  return it->position < it->list.len ? it->list.ids[it->position++] : -1;
}

int WDBiterationCount(int slot, WDBiterator* it) {
  if (!object_layer(slot, it)) return -1;
  if (it->cls < 4 || it->cls > 9) {
    wdbSetStatus(static_cast<unsigned>(slot), 6);
    return -1;
  }
  return it->kind == 1 ? it->list.len : 0;
}

int WDBdeleteIterator(int, WDBiterator* it) {
  if (!it) return 1;
  WDBidListFree(&it->list);
  delete it;
  return 1;
}
