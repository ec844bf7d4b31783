// The compilers' two list operations beside the base library's simple lists
// (lib/xpt/xlist.h, whose cells and pool they use): a walk that calls a
// function on every value, and the release of a whole list, head included.
#pragma once

#include "lib/xpt/xlist.h"

namespace vc {

// Calls fn(value, user) for every value of the list, first to last; returns
// the list. Call it to apply one action to all elements of a list.
xreflist* list_operate(xreflist* list, void (*fn)(void* value, void* user), void* user);

// Gives the list's data cells and then its head back to the pool (the pool
// grows by the count plus 1) and returns the head's address, which is no
// list any more. A null or empty list is returned as it is and nothing is
// given back. Call it when a list and its cells are no longer needed.
xreflist* freelist(xreflist* list);

}  // namespace vc
