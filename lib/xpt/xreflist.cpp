// Pooled circular lists: see xreflist.h.
#include "lib/xpt/xreflist.h"

#include <cctype>
#include <cstdlib>

#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xreflist_cells.h"

namespace {

// The process-wide pool of free cells; null until the first use.
xreflist* pool_head = nullptr;

using xreflist_cells::link_before;
using xreflist_cells::unlink;

xreflist* pool() {
  if (!pool_head) xreflist_pool_init();
  return pool_head;
}

// Takes the pool's first free cell, refilling the pool with one block when
// it is empty.
xreflist* take_cell() { return xreflist_cells::take(pool(), XREFLIST_BLOCK_CELLS, sf_malloc); }

}  // namespace

void xreflist_pool_init() {
  // The head is a cell of its own; the old pool's cells are simply dropped.
  auto* head = static_cast<xreflist*>(sf_malloc(sizeof(xreflist)));
  head->count = 0;
  head->prev = head->next = head;
  pool_head = head;
}

const xreflist* xreflist_pool() { return pool(); }

void xreflist_release_cell(xreflist* cell) {
  xreflist* p = pool();
  cell->value = nullptr;
  link_before(cell, p);
  ++p->count;
}

xreflist* xrefmakelist() {
  xreflist* head = take_cell();
  head->count = 0;
  head->prev = head->next = head;
  return head;
}

void* xreflist_insert(void* value, xreflist* before, long* count) {
  xreflist* cell = take_cell();
  cell->value = value;
  link_before(cell, before);
  ++*count;
  return value;
}

xreflist* xreflist_delete(xreflist* cell, xreflist* head) {
  if (cell == head) return cell;
  unlink(cell);
  sf_free(cell->value);
  xreflist_release_cell(cell);
  --head->count;
  return cell;
}

xreflist* xreflist_locate(int ch, xreflist* head) {
  for (xreflist* c = head->next; c != head; c = c->next) {
    if (*static_cast<const unsigned char*>(c->value) == static_cast<unsigned char>(ch)) return c;
  }
  return head;
}

xreflist* xreflist_locate_ci(int ch, xreflist* head) {
  const int want = std::toupper(static_cast<unsigned char>(ch));
  for (xreflist* c = head->next; c != head; c = c->next) {
    if (std::toupper(*static_cast<const unsigned char*>(c->value)) == want) return c;
  }
  return head;
}

long xreflist_count(const xreflist* head) { return head->count; }
