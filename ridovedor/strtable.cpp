/*
 * Steps through entries sharing a key, using the caller's current value as the position to
 * continue from.
 */
#include "ridovedor/strtable.h"

namespace rv {

int StrTableImpl::find_n(const char* key, void*& value) const {
  StrTableKey k{key};
  bool seen = false;
  for (auto* n = table_.chain(k); n; n = n->next) {
    if (!table_equal(n->key, k)) continue;
    if (seen) {
      value = n->value;
      return 1;
    }
    if (n->value == value) seen = true;
  }
  return 0;
}

}  // namespace rv
