// The compilers' list library: circular doubly linked lists of word-sized
// values with a head cell whose count is the number of elements. Cells are
// the base library's cells (xreflist, lib/xpt/xlist.h) and come from the
// same pool as the base library's simple lists, so list_init, list_delete,
// list_locate, list_concat and list_isempty of the base library work on
// these lists too. Unlike the base library's own functions, the ones here
// refill the pool with 50,000 cells at a time from the compilers' arena
// (vcmalloc.h), so a compiler making millions of list cells calls the
// allocator once per 50,000 cells and never frees.
//
// The names clash with the base library's global makelist, list_insert and
// list_dup, so they live in namespace vc. Call them qualified (vc::list_insert):
// cells are the base library's type, so an unqualified call with list
// arguments also finds the global function by argument-dependent lookup and
// does not compile.
#pragma once

#include <cstdint>

#include "lib/xpt/xlist.h"

namespace vc {

// A list cell; a list is its head cell.
using list_node = xreflist;

// Number of cells taken from the arena when the pool runs empty.
inline constexpr int VC_LIST_BLOCK_CELLS = 50000;

// A new empty list. The base library's list_init must have run first (or
// the pool is made on first use).
list_node* makelist();

// Takes a cell, stores `value`, links it just before `before` (the head
// itself: append at the end; the first element: prepend) and adds 1 to the
// count of `list`. Returns the new cell.
list_node* list_insert(void* value, list_node* before, list_node* list);

// Appends `value` at the end of `list`; returns the new cell.
inline list_node* list_append(void* value, list_node* list) {
  return vc::list_insert(value, list, list);
}

// A new list holding the same values in the same order (values shared);
// null for a null list.
list_node* list_dup(const list_node* list);

// Calls fn(value, arg) for every element from first to last; returns the
// list.
list_node* list_operate(list_node* list, void (*fn)(void* value, void* arg), void* arg);

// The element count kept in the head, null values included.
std::int32_t list_element_count(const list_node* list);

// Returns every cell of the list, its head last, to the back of the pool
// and returns the head's address, which must not be used as a list again.
// A null or empty list is returned untouched.
list_node* freelist(list_node* list);

// Iteration helpers: `for (list_node* c = first(l); c != l; c = c->next)`.
inline list_node* list_first(const list_node* list) { return list->next; }
template <class T>
inline T* list_value(const list_node* cell) {
  return static_cast<T*>(cell->value);
}

}  // namespace vc
