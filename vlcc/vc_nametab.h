// The declarations of one scope: a table from a name (case-sensitive) to
// its identifier record, by open addressing with linear probing. A slot
// keeps the name's hash and length and points to the text (the
// identifier's own name where it is the same), so a lookup compares text
// only on a likely hit and a slot is 24 bytes; a character
// trie's scattered nodes had made name lookup the largest cost of parsing
// a big netlist. The slots grow by an eighth, never shrink, and large slot
// arrays are offered to the kernel as huge pages.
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
