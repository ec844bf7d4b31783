// The compilers' list walk and list release (see vclist.h).
#include "lib/vcmsg/vclist.h"

namespace vc {

xreflist* list_operate(xreflist* list, void (*fn)(void* value, void* user), void* user) {
  for (xreflist* c = list->next; c != list; c = c->next) fn(c->value, user);
  return list;
}

xreflist* freelist(xreflist* list) {
  if (!list || list_isempty(list)) return list;
  list_freecells(list);
  list_free_emptyhead(list);
  return list;
}

}  // namespace vc
