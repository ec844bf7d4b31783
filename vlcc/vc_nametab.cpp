// The declarations of one scope (see vc_nametab.h).
#include "vlcc/vc_nametab.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"
#include "vlcc/vc_tree.h"

namespace vc {

namespace {

constexpr std::uint32_t kNeverUsed = 0xffffffffu;

// A slot keeps the name's hash and length, so that a lookup compares the
// text only when both match, and a pointer to the text: the identifier's
// own name when it is the same text (arena strings are never changed in
// place, and a renamed identifier gets a new string), else an arena copy.
// Keeping the text out of the slot makes it 24 bytes instead of 32: the
// table of a flat netlist holds a slot per net and per gate.
struct Slot {
  std::uint32_t hash;
  std::uint32_t size;  // kNeverUsed for a slot never used
  vc_id* value;        // null in a used slot: removed
  const char* key;

  bool used() const { return size != kNeverUsed; }
};

constexpr std::size_t kFirstCapacity = 8;

std::uint32_t hash_of(std::string_view name) {
  // FNV-1a: names are short, and their digits differ at the end.
  std::uint32_t h = 2166136261u;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

}  // namespace

struct vc_nametab {
  Slot* slots;
  std::size_t capacity;
  std::size_t used;      // slots with a key (live or removed)
  std::size_t live;
};

namespace {

// Slot arrays of 2 MiB and more are aligned to 2 MiB and offered to the
// kernel as huge pages: lookups land anywhere in them, and with small
// pages nearly every one misses the address translation cache.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

Slot* allocate(std::size_t n) {
  const std::size_t bytes = n * sizeof(Slot);
  Slot* s = nullptr;
  if (bytes >= kHugePage) {
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    s = static_cast<Slot*>(std::aligned_alloc(kHugePage, rounded));
    if (s) ::madvise(s, rounded, MADV_HUGEPAGE);
  } else {
    s = static_cast<Slot*>(std::malloc(bytes));
  }
  if (!s) vcabort(10, nbytes_vcmalloc);
  for (std::size_t i = 0; i < n; ++i) s[i].size = kNeverUsed;
  return s;
}

// The first slot to try for hash h: the hash scaled to the capacity, which
// need not be a power of two.
std::size_t home(std::size_t capacity, std::uint32_t h) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(h) * capacity) >> 32);
}

// The slot of `name`, or the first never-used slot where it would go.
Slot* probe(const vc_nametab* t, std::string_view name, std::uint32_t h) {
  for (std::size_t i = home(t->capacity, h);; i = i + 1 == t->capacity ? 0 : i + 1) {
    Slot* s = &t->slots[i];
    if (!s->used()) return s;
    if (s->hash == h && s->size == name.size() && std::memcmp(s->key, name.data(), name.size()) == 0) {
      return s;
    }
  }
}

// Grows the slots by an eighth, and by at least 8 (dropping removed
// entries), when they are 3/4 used. Growing by an eighth instead of
// doubling keeps the table between 2/3 and 3/4 full: the table of a flat
// netlist holds a slot per net and per gate, and a doubled one would stand
// up to half empty. The slot index is monotonic in the hash, so a rehash
// writes the new slots nearly in order.
void grow_if_full(vc_nametab* t) {
  if (4 * (t->used + 1) <= 3 * t->capacity) return;
  Slot* old = t->slots;
  const std::size_t old_capacity = t->capacity;
  if (2 * t->live + 2 > old_capacity) t->capacity += std::max(old_capacity / 8, kFirstCapacity);
  t->slots = allocate(t->capacity);
  t->used = t->live;
  for (std::size_t i = 0; i < old_capacity; ++i) {
    const Slot& s = old[i];
    if (!s.used() || !s.value) continue;
    std::size_t j = home(t->capacity, s.hash);
    while (t->slots[j].used()) j = j + 1 == t->capacity ? 0 : j + 1;
    t->slots[j] = s;
  }
  std::free(old);
}

}  // namespace

vc_nametab* make_nametab() {
  auto* t = vcnew<vc_nametab>();
  t->capacity = kFirstCapacity;
  t->slots = allocate(kFirstCapacity);
  return t;
}

vc_id* nametab_get(const vc_nametab* t, std::string_view name) {
  if (!t) return nullptr;
  const Slot* s = probe(t, name, hash_of(name));
  return s->used() ? s->value : nullptr;
}

void nametab_put(vc_nametab* t, std::string_view name, vc_id* id) {
  if (!t || !id) return;
  const std::uint32_t h = hash_of(name);
  Slot* s = probe(t, name, h);
  if (s->used()) {
    if (!s->value) ++t->live;
    s->value = id;
    return;
  }
  grow_if_full(t);
  s = probe(t, name, h);
  const bool own_name = id->name && std::string_view(id->name) == name;
  s->key = own_name ? id->name : vcstrdup(name);
  s->size = static_cast<std::uint32_t>(name.size());
  s->hash = h;
  s->value = id;
  ++t->used;
  ++t->live;
}

bool nametab_remove(vc_nametab* t, std::string_view name) {
  if (!t) return false;
  Slot* s = probe(t, name, hash_of(name));
  if (!s->used() || !s->value) return false;
  s->value = nullptr;  // the key stays, so that later entries stay reachable
  --t->live;
  return true;
}

std::size_t nametab_size(const vc_nametab* t) { return t ? t->live : 0; }

}  // namespace vc
