// The declarations of one scope: a table from a name (case-sensitive) to
// its identifier record. Open addressing with linear probing over slots
// that keep each name's hash, so a lookup mostly touches one slot and one
// key; it replaces a character trie whose scattered nodes made name lookup
// the largest cost of parsing a big netlist. Names of up to 16 characters
// are kept in the slots, longer ones as arena copies; the
// slot array grows by doubling and is never shrunk.
#pragma once

#include <cstddef>
#include <string_view>

namespace vc {

struct vc_id;
struct vc_nametab;

// A new empty table (arena memory; its slots on the heap).
vc_nametab* make_nametab();
// The identifier declared as `name`, or null.
vc_id* nametab_get(const vc_nametab* t, std::string_view name);
// Enters `name` -> `id`, replacing an entry of that name.
void nametab_put(vc_nametab* t, std::string_view name, vc_id* id);
// Removes the entry of `name`; false when there is none.
bool nametab_remove(vc_nametab* t, std::string_view name);
// The number of entries.
std::size_t nametab_size(const vc_nametab* t);

}  // namespace vc
