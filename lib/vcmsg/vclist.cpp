// The compilers' list library (see vclist.h).
#include "lib/vcmsg/vclist.h"

#include "lib/vcmsg/vcmalloc.h"
#include "lib/xpt/xreflist_cells.h"

namespace vc {

namespace {

// The base library's list pool. Its head cell is an ordinary mutable cell;
// the base library hands it out read-only because only the list functions
// are meant to change it, and these are list functions.
list_node* pool() { return const_cast<list_node*>(::list_pool()); }

using xreflist_cells::link_before;

list_node* take_cell() { return xreflist_cells::take(pool(), VC_LIST_BLOCK_CELLS, vcmalloc); }

}  // namespace

list_node* makelist() {
  list_node* head = take_cell();
  head->count = 0;
  head->prev = head->next = head;
  return head;
}

list_node* list_insert(void* value, list_node* before, list_node* list) {
  list_node* cell = take_cell();
  cell->value = value;
  link_before(cell, before);
  ++list->count;
  return cell;
}

list_node* list_dup(const list_node* list) {
  if (!list) return nullptr;
  list_node* copy = makelist();
  for (const list_node* c = list->next; c != list; c = c->next) vc::list_insert(c->value, copy, copy);
  return copy;
}

list_node* list_operate(list_node* list, void (*fn)(void* value, void* arg), void* arg) {
  for (list_node* c = list->next; c != list; c = c->next) fn(c->value, arg);
  return list;
}

std::int32_t list_element_count(const list_node* list) {
  return static_cast<std::int32_t>(list->count);
}

list_node* freelist(list_node* list) {
  if (!list || list->next == list) return list;
  list_node* p = pool();
  std::int64_t n = list->count;
  // Splice the element cells onto the back of the pool, then the head.
  list_node* first = list->next;
  list_node* last = list->prev;
  first->prev = p->prev;
  p->prev->next = first;
  last->next = p;
  p->prev = last;
  link_before(list, p);
  list->value = nullptr;
  p->count += n + 1;
  return list;
}

}  // namespace vc
