// The cell mechanics shared by every list built on xreflist cells (the
// pooled circular lists, the simple lists and the compilers' list library):
// linking and unlinking a cell, and taking and giving back cells of a free
// pool whose head cell counts the free cells. Used by the list modules only.
#pragma once

#include <cstddef>

#include "lib/xpt/xreflist.h"

namespace xreflist_cells {

// Links `cell` in front of `before`.
inline void link_before(xreflist* cell, xreflist* before) {
  cell->prev = before->prev;
  cell->next = before;
  before->prev->next = cell;
  before->prev = cell;
}

// Takes `cell` out of the ring it is in.
inline void unlink(xreflist* cell) {
  cell->prev->next = cell->next;
  cell->next->prev = cell->prev;
}

// Takes the first free cell of `pool`; an empty pool is refilled with one
// block of `block_cells` cells obtained from `alloc` (which never returns null).
inline xreflist* take(xreflist* pool, int block_cells, void* (*alloc)(std::size_t)) {
  if (pool->next == pool) {
    auto* block = static_cast<xreflist*>(alloc(sizeof(xreflist) * static_cast<std::size_t>(block_cells)));
    for (int i = 0; i < block_cells; ++i) link_before(&block[i], pool);
    pool->count = block_cells;
  }
  xreflist* cell = pool->next;
  unlink(cell);
  --pool->count;
  return cell;
}

// Gives `cell` back to `pool`.
inline void give(xreflist* pool, xreflist* cell) {
  link_before(cell, pool);
  ++pool->count;
}

}  // namespace xreflist_cells
