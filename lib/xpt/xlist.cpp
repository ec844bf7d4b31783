// Simple lists: see xlist.h.
#include "lib/xpt/xlist.h"

#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xreflist_cells.h"

namespace {

using xreflist_cells::link_before;
using xreflist_cells::unlink;

xreflist* pool_head = nullptr;

// Makes the pool on first use, so lists work without a prior list_init. Read the pool through this
// function, since pool_head may still be null.
xreflist* pool() {
  if (!pool_head) list_init();
  return pool_head;
}

xreflist* take_cell() { return xreflist_cells::take(pool(), XREFLIST_BLOCK_CELLS, sf_malloc); }

void give_cell(xreflist* cell) { xreflist_cells::give(pool(), cell); }

}  // namespace

long list_init(long word) {
  auto* head = static_cast<xreflist*>(sf_malloc(sizeof(xreflist)));
  head->count = 0;
  head->prev = head->next = head;
  pool_head = head;
  return word;
}

const xreflist* list_pool() { return pool(); }

xreflist* makelist() {
  xreflist* head = take_cell();
  head->count = 0;
  head->prev = head->next = head;
  return head;
}

// `before` gives the position and `head` only the count, so both must belong to the same list or
// the counts no longer match the cells.
xreflist* list_insert(void* value, xreflist* before, xreflist* head) {
  xreflist* cell = take_cell();
  cell->value = value;
  link_before(cell, before);
  ++head->count;
  return cell;
}

void list_delete(xreflist* cell, xreflist* head) {
  // list_locate returns the head when it finds nothing, so its result can be passed here directly:
  // a missing value deletes nothing.
  if (cell == head) return;
  unlink(cell);
  give_cell(cell);
  --head->count;
}

xreflist* list_locate(const void* value, xreflist* head) {
  for (xreflist* c = head->next; c != head; c = c->next) {
    if (c->value == value) return c;
  }
  return head;
}

void list_concat(xreflist* a, xreflist* b) {
  if (!a || !b || a == b || b->next == b) return;
  // b's chain goes between a's last cell and a's head: 1, 2 and 3, 4 become 1, 2, 3, 4. a->prev is
  // overwritten last because the steps before it still need the old tail.
  xreflist* first = b->next;
  xreflist* last = b->prev;
  first->prev = a->prev;
  a->prev->next = first;
  last->next = a;
  a->prev = last;
  a->count += b->count;
  give_cell(b);
}

xreflist* list_dup(const xreflist* list) {
  if (!list) return nullptr;
  xreflist* copy = makelist();
  for (const xreflist* c = list->next; c != list; c = c->next) list_insert(c->value, copy, copy);
  return copy;
}

int list_isempty(const xreflist* head) { return !head || head->next == head ? 1 : 0; }

xreflist* list_freecells(xreflist* head) {
  if (!head || head->next == head) return head;
  xreflist* p = pool();
  xreflist* first = head->next;
  xreflist* last = head->prev;
  // The whole chain joins the pool's tail without a walk over its cells, so the new count relies
  // on head->count being exact: 40 free cells and a list of 3 make 43.
  first->prev = p->prev;
  p->prev->next = first;
  last->next = p;
  p->prev = last;
  p->count += head->count;
  head->count = 0;
  head->prev = head->next = head;
  return head;
}

void list_free_emptyhead(xreflist* head) {
  if (head) give_cell(head);
}
