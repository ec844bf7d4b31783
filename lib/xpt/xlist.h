// Simple lists: general-purpose lists of pointer values, built from the
// cells of xreflist.h but drawn from a pool of their own.
//
// A list is a head cell whose `count` is the number of data cells; the data
// cells hold the values in order and the list is circular through the head.
// The pool is made by list_init or, when absent, by the first operation that
// needs a cell; it is refilled in blocks of 42 cells and never shrinks.
// Values belong to the caller: no list operation frees a value.
//
// The base library and the compilers (vlcc, udp2kyp) keep their lists here.
// Iterate with `for (xreflist* c = l->next; c != l; c = c->next)`.
#pragma once

#include <cstdint>

#include "lib/xpt/xreflist.h"

// Creates a new, empty list pool (a pool that existed before is abandoned;
// its cells stay valid where lists still hold them). Returns its argument.
long list_init(long word = 0);

// The pool's head cell: its `count` is the number of free cells. Meant for
// diagnostics and tests.
const xreflist* list_pool();

// A new empty list.
xreflist* makelist();

// Takes a cell, stores `value` and links it directly before `before` (before
// the head: at the end), adding 1 to the count of `head`. Returns the cell.
xreflist* list_insert(void* value, xreflist* before, xreflist* head);

// Appends `value` at the end of the list; returns the new cell.
inline xreflist* list_append(void* value, xreflist* head) { return list_insert(value, head, head); }

// The number of data cells (null values included).
inline std::int32_t list_element_count(const xreflist* head) { return static_cast<std::int32_t>(head->count); }

// Unlinks the data cell from the list, returns it to the pool and lowers the
// head's count; the value is not freed. The head itself is left alone.
void list_delete(xreflist* cell, xreflist* head);

// The first data cell holding exactly `value` (pointer comparison); the head
// when none does.
xreflist* list_locate(const void* value, xreflist* head);

// Moves all cells of b, in order, to the end of a, adds b's count to a's and
// returns b's head cell to the pool: b must not be used afterwards. Nothing
// happens when a or b is null, when b is empty, or when b is a itself.
void list_concat(xreflist* a, xreflist* b);

// A new list holding the same values in the same order (null for a null
// list).
xreflist* list_dup(const xreflist* list);

// 1 when the list has no data cells (or is null), else 0.
int list_isempty(const xreflist* head);

// Returns every data cell to the pool in one splice and leaves the head as an
// empty list; nothing happens for a null or empty list. Returns the head.
xreflist* list_freecells(xreflist* head);

// Returns the head cell itself to the pool; nothing for null. The list must
// already be empty (call list_freecells first): cells still linked to the
// head are the caller's.
void list_free_emptyhead(xreflist* head);
