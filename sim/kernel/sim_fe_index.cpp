// The index of the fault effects by element and fault (see sim_fe_index.h).
#include "sim/kernel/sim_fe_index.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "sim/kernel/sim_fault_goods.h"
#include "sim/kernel/sim_fe_pool.h"

namespace {

// A table entry: the effect's address divided by 8 in the low 44 bits, a
// 6-bit tag of its fault above them and, at the top, the slot of its
// predecessor on the list (kNoPrev for the head, or when the table is too
// large to say). 0 is an empty slot (an effect's address is never 0). A
// probe compares fault tags in the table instead of loading every effect
// it passes; unlinking an effect finds its predecessor through its entry
// (checked against the predecessor's link) instead of reading the table.
// An unlinked effect's slot holds a tombstone (the entry of `gone`, an
// effect of no fault, which no probe matches) until its probe run ends
// there or the table is made anew, so that no entry ever moves: the
// predecessor notes stay valid without a lookup per moved entry.
using entry = uint64_t;
constexpr int kTagShift = 44;
constexpr int kPrevShift = 50;
constexpr entry kAddressMask = (entry{1} << kTagShift) - 1;
constexpr entry kTagMask = entry{0x3F} << kTagShift;
constexpr entry kPrevMask = ~entry{0} << kPrevShift;
constexpr size_t kNoPrev = 0x3FFF;
// Tables up to this size keep their predecessor slots.
constexpr size_t kTrackedSlots = 8192;

// A list of kLongest effects or more is walked (a table counts its slots
// in use in 24 bits).
constexpr int32_t kLongest = 1 << 23;

// One element's list length, a superset of its faults' bits
// (sim_fe_fault_bit) and, for a long list, its table: open addressing with
// linear probing; `used` counts its slots holding an effect or a
// tombstone (the effects are `count`). The word after the table's last
// slot holds the slot of the list's head (a hint, checked before use), so
// that linking a new head finds the former one without a probe.
struct el_index {
  int32_t count = 0;
  uint32_t used : 24 = 0;
  uint32_t shift : 8 = 64;  // 64 - log2(table size)
  uint64_t faults = 0;
  std::unique_ptr<entry[]> table;
};
static_assert(sizeof(el_index) == 24);

std::vector<el_index> per_el;
// per_el's size, kept apart so that finding an element's record needs no
// division by the record's size.
size_t per_el_count = 0;
bool tables_on = true;
int tables_from = kFeIndexFrom;
int tables_until = kFeIndexUntil;

// The effect a tombstone names: its id is no fault's, its next is null.
const fault_effect gone{};
inline entry tombstone() { return reinterpret_cast<uintptr_t>(&gone) >> 3; }

inline int el_number(const sim_el* el) { return static_cast<int>(el - el_array); }

el_index* find_index(const sim_el* el) {
  const int e = el_number(el);
  return static_cast<size_t>(e) < per_el_count ? &per_el[static_cast<size_t>(e)] : nullptr;
}

// Makes room in per_el for element number e.
[[gnu::noinline]] void cover_element(size_t e) {
  per_el.resize(e + 1 + e / 2);
  per_el_count = per_el.size();
}

inline size_t table_size(const el_index& t) { return size_t{1} << (64 - static_cast<int>(t.shift)); }
inline entry& head_hint(const el_index& t) { return t.table[table_size(t)]; }
inline size_t home(const el_index& t, fault_id f) { return static_cast<size_t>((f * 0x9E3779B97F4A7C15ull) >> t.shift); }
inline entry tag(fault_id f) { return static_cast<entry>(((f ^ (f >> 28)) * 0xD6E8FEB86659FD93ull) >> 58) << kTagShift; }
inline fault_effect* effect_of(entry x) { return reinterpret_cast<fault_effect*>((x & kAddressMask) << 3); }
inline entry address_of(const fault_effect* x) { return reinterpret_cast<uintptr_t>(x) >> 3; }
inline bool fits(const fault_effect* x) {
  const auto a = reinterpret_cast<uintptr_t>(x);
  return (a & 7) == 0 && (a >> 3) <= kAddressMask;
}
inline size_t prev_of(entry x) { return static_cast<size_t>(x >> kPrevShift); }
inline void set_prev(el_index& t, size_t i, size_t p) {
  if (table_size(t) > kTrackedSlots) p = kNoPrev;
  t.table[i] = (t.table[i] & ~kPrevMask) | (static_cast<entry>(p) << kPrevShift);
}

void drop_table(el_index& t) {
  t.table.reset();
  t.used = 0;
  t.shift = 64;
}

// Enters x with predecessor slot p in the first empty slot or tombstone of
// its probe run (x is not in the table); returns its slot.
size_t put(el_index& t, fault_effect* x, size_t p) {
  const size_t mask = table_size(t) - 1;
  const entry dead = tombstone();
  size_t i = home(t, x->id);
  while (t.table[i] != 0 && t.table[i] != dead) i = (i + 1) & mask;
  if (t.table[i] == 0) ++t.used;
  t.table[i] = address_of(x) | tag(x->id);
  set_prev(t, i, p);
  return i;
}

// A table of at least one and a half times the effects on the list,
// filled from it. An address too wide for an entry turns the tables off:
// the lists alone are walked from then on.
void build(el_index& t, const sim_el* el) {
  // A table that grows or shrinks names the list's effects: they are
  // fetched all at once, so that the walk below does not wait for each
  // link in turn.
  if (t.table != nullptr)
    for (size_t i = 0, n = table_size(t); i < n; ++i)
      if (const entry x = t.table[i]; x != 0) __builtin_prefetch(effect_of(x));
  size_t size = 32;
  int shift = 59;
  while (size * 2 < static_cast<size_t>(t.count) * 3) {
    size *= 2;
    --shift;
  }
  auto table = std::make_unique<entry[]>(size + 1);
  const size_t mask = size - 1;
  const bool tracked = size <= kTrackedSlots;
  size_t p = kNoPrev;
  uint32_t used = 0;
  for (fault_effect* x = el->effects; x != nullptr; x = x->next) {
    if (!fits(x)) {
      tables_on = false;
      drop_table(t);
      return;
    }
    size_t i = static_cast<size_t>((x->id * 0x9E3779B97F4A7C15ull) >> shift);
    while (table[i] != 0) i = (i + 1) & mask;
    table[i] = address_of(x) | tag(x->id) | (static_cast<entry>(tracked ? p : kNoPrev) << kPrevShift);
    ++used;
    if (x == el->effects) table[size] = i;  // the head hint
    p = i;
  }
  t.table = std::move(table);
  t.shift = static_cast<uint32_t>(shift) & 0xFF;
  t.used = used & 0xFFFFFF;
}

// The slot holding f's effect, or the empty slot where the probe ended.
size_t slot_of(const el_index& t, fault_id f) {
  const size_t mask = table_size(t) - 1;
  const entry want = tag(f);
  for (size_t i = home(t, f);; i = (i + 1) & mask) {
    const entry x = t.table[i];
    if (x == 0 || ((x & kTagMask) == want && effect_of(x)->id == f)) return i;
  }
}

// The slot of the effect y of the table (null: none), found by its
// address: the probe reads no other effect.
inline size_t slot_of_effect(const el_index& t, const fault_effect* y) {
  const size_t n = table_size(t);
  if (y == nullptr) return n;
  const size_t mask = n - 1;
  const entry a = address_of(y);
  for (size_t i = home(t, y->id);; i = (i + 1) & mask) {
    const entry x = t.table[i];
    if (x == 0) return n;
    if ((x & kAddressMask) == a) return i;
  }
}

// The effect y of the table, if any, takes predecessor slot p; returns
// y's slot (table_size: none).
inline size_t repoint(el_index& t, const fault_effect* y, size_t p) {
  const size_t i = slot_of_effect(t, y);
  if (i < table_size(t)) set_prev(t, i, p);
  return i;
}

// The slot of the list's head y, from the hint when it names y.
inline size_t slot_of_head(const el_index& t, const fault_effect* y) {
  const auto h = static_cast<size_t>(head_hint(t));
  if (h < table_size(t) && (t.table[h] & kAddressMask) == address_of(y)) return h;
  return slot_of_effect(t, y);
}

// Empties slot i: a tombstone, unless the probe run ends after it; then
// the slot and the tombstones before it become empty.
void erase_slot(el_index& t, size_t i) {
  const size_t mask = table_size(t) - 1;
  const entry dead = tombstone();
  if (t.table[(i + 1) & mask] != 0) {
    t.table[i] = dead;
    return;
  }
  do {
    t.table[i] = 0;
    --t.used;
    i = (i - 1) & mask;
  } while (t.table[i] == dead);
}

// The predecessor of x, which is on the element's list but not its head,
// found by reading the table: the table's effect that links to x. The
// entries are read in a row (an empty one stands for an effect without
// successor, as a tombstone does), so that the loads of their effects
// overlap instead of following the list one at a time.
size_t predecessor_by_scan(const el_index& t, const fault_effect* x) {
  const size_t n = table_size(t);
  for (size_t i = 0; i < n; ++i) {
    const entry y = t.table[i];
    const fault_effect* p = y != 0 ? effect_of(y) : &gone;
    if (p->next == x) return i;
  }
  return n;
}

}  // namespace

fault_effect* sim_fe_index_find(const sim_el* el, fault_id fault, fault_effect** prev) {
  if (prev != nullptr) *prev = nullptr;
  const el_index* t = find_index(el);
  if (t != nullptr && t->table != nullptr) return effect_of(t->table[slot_of(*t, fault)]);
  fault_effect* x = el->effects;
  if (x == nullptr || x->id == fault) return x;
  // Two effects a turn, each one's predecessor the other, so that the walk
  // keeps no predecessor of its own.
  for (;;) {
    fault_effect* const y = x->next;
    if (y == nullptr) return nullptr;
    if (y->id == fault) {
      if (prev != nullptr) *prev = x;
      return y;
    }
    x = y->next;
    if (x == nullptr) return nullptr;
    if (x->id == fault) {
      if (prev != nullptr) *prev = y;
      return x;
    }
  }
}

void sim_fe_index_prefetch(const sim_el* el) {
  const int e = el_number(el);
  if (static_cast<size_t>(e) < per_el_count) __builtin_prefetch(&per_el[static_cast<size_t>(e)]);
}

void sim_fe_index_prefetch_slot(const sim_el* el, fault_id fault) {
  const el_index* t = find_index(el);
  if (t != nullptr && t->table != nullptr) __builtin_prefetch(&t->table[home(*t, fault)]);
  else __builtin_prefetch(el->effects);
}

void sim_fe_index_prefetch_effect(const sim_el* el, fault_id fault) {
  const el_index* t = find_index(el);
  if (t == nullptr || t->table == nullptr) return;
  const size_t mask = table_size(*t) - 1;
  const entry want = tag(fault);
  // The first entry of the probe run with the fault's tag, among a few.
  for (size_t i = home(*t, fault), k = 0; k < 4; ++k, i = (i + 1) & mask) {
    const entry x = t->table[i];
    if (x == 0) return;
    if ((x & kTagMask) == want) {
      __builtin_prefetch(effect_of(x));
      return;
    }
  }
}

void sim_fe_index_prefetch_list(const sim_el* el, int most) {
  const el_index* t = find_index(el);
  if (t == nullptr || t->table == nullptr) return;
  const size_t n = table_size(*t);
  int k = 0;
  for (size_t i = 0; i < n && k < most; ++i)
    if (const entry x = t->table[i]; x != 0) {
      __builtin_prefetch(effect_of(x));
      ++k;
    }
}

namespace {

// sim_fe_link's entry of x, the element's new head, in its table. Kept
// apart, so that linking to a list without a table takes a path of a few
// instructions that saves no registers.
[[gnu::noinline]] void link_tabled(el_index& t, sim_el* el, fault_effect* x) {
  if (!fits(x) || t.count >= kLongest) {
    if (!fits(x)) tables_on = false;
    drop_table(t);
  } else if ((static_cast<size_t>(t.used) + 1) * 5 > table_size(t) * 4) {
    build(t, el);  // load at most 4/5
  } else {
    const size_t i = put(t, x, kNoPrev);
    // The former head's predecessor is x.
    if (x->next != nullptr) {
      const size_t h = slot_of_head(t, x->next);
      if (h < table_size(t)) set_prev(t, h, i);
    }
    head_hint(t) = i;
  }
}

}  // namespace

namespace {

// sim_fe_link for an element beyond per_el: the room made, linked as any
// other. Kept apart, so that the common link saves no registers for a call.
[[gnu::noinline]] void link_uncovered(sim_el* el, fault_effect* x) {
  cover_element(static_cast<size_t>(el_number(el)));
  sim_fe_link(el, x);
}

}  // namespace

void sim_fe_link(sim_el* el, fault_effect* x) {
  const auto e = static_cast<size_t>(el_number(el));
  if (e >= per_el_count) [[unlikely]] {
    link_uncovered(el, x);
    return;
  }
  x->next = el->effects;
  el->effects = x;
  el_index& t = per_el[e];
  ++t.count;
  t.faults |= sim_fe_fault_bit(x->id);
  if (t.table != nullptr) link_tabled(t, el, x);
  else if (tables_on && t.count >= tables_from && t.count < kLongest) [[unlikely]] build(t, el);
}

namespace {

// sim_fe_unlink for an element with a table. Kept apart, so that the
// common short list without one takes a path of a few instructions.
[[gnu::noinline]] void unlink_tabled(el_index& t, sim_el* el, fault_effect* x, fault_effect* prev) {
  const size_t none = table_size(t);
  const bool was_head = el->effects == x;
  const size_t xi = was_head ? slot_of_head(t, x) : slot_of_effect(t, x);  // x's slot
  size_t pi = none;                                                         // its predecessor's, when known
  if (was_head) {
    el->effects = x->next;
  } else {
    if (prev == nullptr || prev->next != x) {
      prev = nullptr;
      if (xi < none) {
        const size_t p = prev_of(t.table[xi]);
        if (p != kNoPrev && p < none && t.table[p] != 0 && effect_of(t.table[p])->next == x) pi = p;
      }
      if (pi == none) pi = predecessor_by_scan(t, x);
      if (pi < none) prev = effect_of(t.table[pi]);
      if (prev == nullptr)
        for (prev = el->effects; prev->next != x; prev = prev->next) {
        }
    }
    prev->next = x->next;
  }
  if (x->next != nullptr) {
    // x's successor takes x's predecessor (none when it is the new head).
    size_t p = kNoPrev;
    if (el->effects != x->next) {
      // The predecessor's slot: x's note of it when that names prev, else a lookup.
      if (pi == none && xi < none) {
        const size_t q = prev_of(t.table[xi]);
        if (q != kNoPrev && q < none && t.table[q] != 0 && effect_of(t.table[q]) == prev) pi = q;
      }
      if (pi == none) pi = slot_of_effect(t, prev);
      if (pi < none) p = pi;
    }
    const size_t next = repoint(t, x->next, p);
    if (was_head) head_hint(t) = next;
  }
  if (t.count > 0) --t.count;
  if (t.count < tables_until) {
    drop_table(t);
    return;
  }
  if (xi < none) erase_slot(t, xi);
  // A table that has emptied to an eighth is rebuilt at half its size or less.
  if (table_size(t) > 32 && static_cast<size_t>(t.count) * 8 < table_size(t)) build(t, el);
}

}  // namespace

namespace {

// sim_fe_unlink for an element without a table (t: its record, or null).
[[gnu::always_inline]] inline void unlink_untabled(el_index* t, sim_el* el, fault_effect* x, fault_effect* prev) {
  if (el->effects == x) {
    el->effects = x->next;
  } else {
    if (prev == nullptr || prev->next != x)
      for (prev = el->effects; prev->next != x; prev = prev->next) {
      }
    prev->next = x->next;
  }
  if (t != nullptr && t->count > 0) --t->count;  // null: linked before the index was last cleared
}

}  // namespace

void sim_fe_unlink(sim_el* el, fault_effect* x, fault_effect* prev) {
  el_index* t = find_index(el);
  if (t != nullptr && t->table != nullptr) {
    unlink_tabled(*t, el, x, prev);
    return;
  }
  unlink_untabled(t, el, x, prev);
}

namespace {

// sim_fe_unlink_free for an element with a table.
[[gnu::noinline]] fault_effect* unlink_tabled_free(el_index& t, sim_el* el, fault_effect* x, fault_effect* prev) {
  fault_effect* const next = x->next;
  unlink_tabled(t, el, x, prev);
  return free_fe_to(x, next);
}

}  // namespace

// A list without a table is unlinked here and the record given back by a
// jump, so that the common removal keeps no frame.
fault_effect* sim_fe_unlink_free(sim_el* el, fault_effect* x, fault_effect* prev) {
  el_index* t = find_index(el);
  if (t != nullptr && t->table != nullptr) return unlink_tabled_free(*t, el, x, prev);
  fault_effect* const next = x->next;
  unlink_untabled(t, el, x, prev);
  return free_fe_to(x, next);
}

void sim_fe_index_unlinked(sim_el* el, int removed) {
  el_index* t = find_index(el);
  if (t == nullptr) return;  // linked before the index was last cleared
  t->count = t->count > removed ? t->count - removed : 0;
  if (t->table == nullptr) return;
  if (t->count < tables_until) drop_table(*t);
  else build(*t, el);
}

void sim_fe_index_clear() {
  std::vector<el_index>().swap(per_el);
  per_el_count = 0;
  sim_quiet_origins_forget();
}

void sim_fe_index_use_tables(bool on) { tables_on = on; }

void sim_fe_index_tables_from(int from) {
  tables_from = std::max(from, 1);
  tables_until = std::max(tables_from / 3, 1);
}

int sim_fe_index_tables_until() { return tables_until; }

int sim_fe_index_count(const sim_el* el) {
  const el_index* t = find_index(el);
  return t != nullptr ? t->count : 0;
}

uint64_t sim_fe_index_fault_bits(const sim_el* el) {
  const el_index* t = find_index(el);
  return t != nullptr ? t->faults : ~uint64_t{0};
}

void sim_fe_index_set_fault_bits(const sim_el* el, uint64_t bits) {
  if (el_index* t = find_index(el)) t->faults = bits;
}

bool sim_fe_index_has_table(const sim_el* el) {
  const el_index* t = find_index(el);
  return t != nullptr && t->table != nullptr;
}

bool sim_fe_index_links_agree(const sim_el* el) {
  const el_index* t = find_index(el);
  if (t == nullptr || t->table == nullptr || table_size(*t) > kTrackedSlots) return true;
  size_t p = kNoPrev;
  for (const fault_effect* x = el->effects; x != nullptr; x = x->next) {
    const size_t i = slot_of_effect(*t, x);
    if (i == table_size(*t) || prev_of(t->table[i]) != p) return false;
    p = i;
  }
  return true;
}

int sim_fe_index_table_entries(const sim_el* el) {
  const el_index* t = find_index(el);
  if (t == nullptr || t->table == nullptr) return -1;
  int n = 0, occupied = 0;
  for (size_t i = 0, size = table_size(*t); i < size; ++i) {
    if (t->table[i] != 0) ++occupied;
    if (t->table[i] != 0 && t->table[i] != tombstone()) ++n;
  }
  // A table whose count of slots in use is wrong names more effects than
  // any list holds, so that the check comparing the two fails.
  return occupied == static_cast<int>(t->used) ? n : std::numeric_limits<int>::max();
}
