// The declarations of one scope (see vc_nametab.h).
#include "vlcc/vc_nametab.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "lib/vcmsg/vcmalloc.h"
#include "lib/vcmsg/vcmsg.h"

namespace vc {

namespace {

struct Slot {
  const char* key;  // null: never used
  std::uint32_t size;
  std::uint32_t hash;
  vc_id* value;     // null with a key: removed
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
  std::size_t capacity;  // a power of two
  std::size_t used;      // slots with a key (live or removed)
  std::size_t live;
};

namespace {

Slot* allocate(std::size_t n) {
  auto* s = static_cast<Slot*>(std::calloc(n, sizeof(Slot)));
  if (!s) vcabort(10, nbytes_vcmalloc);
  return s;
}

// The slot of `name`, or the first never-used slot where it would go.
Slot* probe(const vc_nametab* t, std::string_view name, std::uint32_t h) {
  const std::size_t mask = t->capacity - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    Slot* s = &t->slots[i];
    if (!s->key) return s;
    if (s->hash == h && s->size == name.size() && std::memcmp(s->key, name.data(), name.size()) == 0) {
      return s;
    }
  }
}

// Doubles the slots (dropping removed entries) when they are 3/4 used.
void grow_if_full(vc_nametab* t) {
  if (4 * (t->used + 1) <= 3 * t->capacity) return;
  Slot* old = t->slots;
  const std::size_t old_capacity = t->capacity;
  t->capacity = 2 * t->live + 2 > old_capacity ? 2 * old_capacity : old_capacity;
  t->slots = allocate(t->capacity);
  t->used = t->live;
  const std::size_t mask = t->capacity - 1;
  for (std::size_t i = 0; i < old_capacity; ++i) {
    const Slot& s = old[i];
    if (!s.key || !s.value) continue;
    std::size_t j = s.hash & mask;
    while (t->slots[j].key) j = (j + 1) & mask;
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
  return s->key ? s->value : nullptr;
}

void nametab_put(vc_nametab* t, std::string_view name, vc_id* id) {
  if (!t || !id) return;
  const std::uint32_t h = hash_of(name);
  Slot* s = probe(t, name, h);
  if (s->key) {
    if (!s->value) ++t->live;
    s->value = id;
    return;
  }
  grow_if_full(t);
  s = probe(t, name, h);
  s->key = vcstrdup(name);
  s->size = static_cast<std::uint32_t>(name.size());
  s->hash = h;
  s->value = id;
  ++t->used;
  ++t->live;
}

bool nametab_remove(vc_nametab* t, std::string_view name) {
  if (!t) return false;
  Slot* s = probe(t, name, hash_of(name));
  if (!s->key || !s->value) return false;
  s->value = nullptr;  // the key stays, so that later entries stay reachable
  --t->live;
  return true;
}

std::size_t nametab_size(const vc_nametab* t) { return t ? t->live : 0; }

}  // namespace vc
