// The index of the fault effects by element and fault (see sim_fe_index.h).
#include "sim/kernel/sim_fe_index.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A fault_id uses 38 bits; the element number takes the 26 above them.
constexpr int kIdBits = 38;
constexpr int kMaxIndexedElement = 1 << (64 - kIdBits);

// Open addressing with linear probing; a slot is empty when x is null.
struct slot {
  uint64_t key;
  fault_effect* x;
  fault_effect* prev;
};

std::vector<slot> slots;
size_t used = 0;
int shift = 64;  // 64 - log2(slots.size())

inline int el_number(const sim_el* el) { return static_cast<int>(el - el_array); }
inline bool indexed(int e) { return e >= 0 && e < kMaxIndexedElement; }
inline uint64_t key_of(int e, fault_id f) { return (static_cast<uint64_t>(e) << kIdBits) | f; }
inline size_t home(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift); }

slot* find_slot(uint64_t key) {
  if (slots.empty()) return nullptr;
  const size_t mask = slots.size() - 1;
  for (size_t i = home(key);; i = (i + 1) & mask) {
    slot& s = slots[i];
    if (s.x == nullptr) return nullptr;
    if (s.key == key) return &s;
  }
}

void put(uint64_t key, fault_effect* x, fault_effect* prev) {
  const size_t mask = slots.size() - 1;
  size_t i = home(key);
  while (slots[i].x != nullptr && slots[i].key != key) i = (i + 1) & mask;
  if (slots[i].x == nullptr) ++used;
  slots[i] = {key, x, prev};
}

void grow() {
  std::vector<slot> old;
  old.swap(slots);
  const size_t size = old.empty() ? 1024 : old.size() * 2;
  slots.assign(size, slot{0, nullptr, nullptr});
  shift = 64;
  for (size_t s = size; s > 1; s >>= 1) --shift;
  used = 0;
  for (const slot& s : old)
    if (s.x != nullptr) put(s.key, s.x, s.prev);
}

void insert(uint64_t key, fault_effect* x, fault_effect* prev) {
  if ((used + 1) * 8 > slots.size() * 5) grow();  // load at most 5/8
  put(key, x, prev);
}

// Removes the key's slot and shifts the probe run after it back.
void erase(uint64_t key) {
  slot* s = find_slot(key);
  if (s == nullptr) return;
  const size_t mask = slots.size() - 1;
  size_t i = static_cast<size_t>(s - slots.data());
  for (size_t j = (i + 1) & mask; slots[j].x != nullptr; j = (j + 1) & mask) {
    const size_t k = home(slots[j].key);
    // Slot j may move to i when its home does not lie in (i, j] cyclically.
    const bool between = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (!between) {
      slots[i] = slots[j];
      i = j;
    }
  }
  slots[i].x = nullptr;
  --used;
}

void set_prev(int e, fault_id f, fault_effect* prev) {
  if (slot* s = find_slot(key_of(e, f))) s->prev = prev;
}

}  // namespace

fault_effect* sim_fe_index_find(const sim_el* el, fault_id fault, fault_effect** prev) {
  const int e = el_number(el);
  if (!indexed(e)) {
    fault_effect* p = nullptr;
    for (fault_effect* x = el->effects; x != nullptr; p = x, x = x->next)
      if (x->id == fault) {
        if (prev != nullptr) *prev = p;
        return x;
      }
    return nullptr;
  }
  const slot* s = find_slot(key_of(e, fault));
  if (s == nullptr) return nullptr;
  if (prev != nullptr) *prev = s->prev;
  return s->x;
}

void sim_fe_link(sim_el* el, fault_effect* x) {
  const int e = el_number(el);
  x->next = el->effects;
  if (indexed(e)) {
    if (el->effects != nullptr) set_prev(e, el->effects->id, x);
    insert(key_of(e, x->id), x, nullptr);
  }
  el->effects = x;
}

void sim_fe_unlink(sim_el* el, fault_effect* x, fault_effect* prev) {
  const bool head = el->effects == x;
  fault_effect* next = x->next;
  if (head) el->effects = next;
  else prev->next = next;
  const int e = el_number(el);
  if (!indexed(e)) return;
  if (next != nullptr) set_prev(e, next->id, head ? nullptr : prev);
  erase(key_of(e, x->id));
}

void sim_fe_index_clear() {
  std::vector<slot>().swap(slots);
  used = 0;
  shift = 64;
}

size_t sim_fe_index_size() { return used; }
