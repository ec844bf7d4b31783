// The fault-effect pool (see sim_fe_pool.h).
#include "sim/kernel/sim_fe_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_invariant.h"
#include "sim/kernel/sim_dead_ends.h"
#include "sim/kernel/sim_fault_counts.h"
#include "sim/kernel/sim_fe_index.h"

int64_t fe_items_allocated = 0;
int64_t fe_items_freed = 0;
int64_t fe_free_count = 0;
int64_t FE_memory = 0;

namespace {

constexpr size_t kSlot = SIM_FAULT_EFFECT_BYTES;
static_assert(sizeof(fault_effect) == kSlot, "a fault effect fills one slot");
static_assert(2 * sizeof(fault_effect_pin) <= kSlot, "two pin records fit in one slot");

// A free slot: the mark kFreeMark (no live record's first 32-bit word is
// -2: a record starts with a pointer to an 8-byte record, null, or all
// ones), 1 when the slot was never handed out (it is not on the list of
// given-back slots) or 0 when it was given back, then the links of that
// list.
constexpr int32_t kFreeMark = -2;
struct free_slot {
  int32_t mark;
  int32_t fresh;
  free_slot* prev;
  free_slot* next;
};
static_assert(sizeof(free_slot) <= kSlot);

// The list of given-back slots, oldest first. In the order slots are
// handed out, they follow every slot of the blocks not yet handed out.
free_slot* fe_free_head = nullptr;
free_slot* fe_free_tail = nullptr;
std::vector<char*> blocks;

// A new block's slots are not linked into the list of free slots, which
// would write every page of the block at once: the cursor hands them out
// in the block's order as they are needed. new_fe's look-ahead may take one
// first, so a slot not yet handed out is marked free and fresh from
// the moment a slot up to five before it is handed out (the look-ahead
// tells it by its mark, as it tells a given-back slot), and the
// cursor passes a slot that no longer carries it. Only the cursor's block
// has such slots: the blocks before it are all handed out, those after it
// (after a reset) untouched.
constexpr int kHanded = FE_BLOCK_SLOTS - FE_GUARD_SLOTS;  // slots of a block handed out
constexpr int kMarkAhead = 96;  // slots marked beyond the five needed, at once

// The block being handed out (null: every block is), the index in `blocks`
// of the next one, and the next slot of its order 0, 3, 6, ..., then 1, 4,
// ..., then 2, 5, .... The slots before `marked` are marked (each slot
// handed out has its five successors before it), those from it on
// untouched (all zero).
struct block_cursor {
  char* base = nullptr;
  size_t next_block = 0;
  int slot = 0;
  char* marked = nullptr;
} cursor;

inline char* cursor_slot(int i) { return cursor.base + i * kSlot; }

// Marks the slots of the cursor's block up to five after slot s, which is
// being handed out.
inline void mark_after(char* s) {
  char* need = s + (FE_GUARD_SLOTS + 1) * kSlot;
  if (need <= cursor.marked) return;
  char* until = std::min(need + kMarkAhead * kSlot, cursor_slot(kHanded));
  for (; cursor.marked < until; cursor.marked += kSlot) {
    auto* f = reinterpret_cast<free_slot*>(cursor.marked);
    f->mark = kFreeMark;
    f->fresh = 1;
  }
}

// Starts the cursor on the next block, if any.
void next_block() {
  cursor.base = cursor.next_block < blocks.size() ? blocks[cursor.next_block++] : nullptr;
  cursor.slot = 0;
  cursor.marked = cursor.base;
}

// The next slot of the blocks' order that the look-ahead did not take, or
// null.
free_slot* next_fresh() {
  while (cursor.base != nullptr) {
    char* p = cursor_slot(cursor.slot);
    auto* s = reinterpret_cast<free_slot*>(p);
    const bool fresh = p >= cursor.marked || (s->mark == kFreeMark && s->fresh != 0);
    if (fresh) mark_after(p);
    cursor.slot += 3;
    if (cursor.slot >= kHanded) {
      cursor.slot = cursor.slot % 3 + 1;
      if (cursor.slot == 3) next_block();
    }
    if (fresh) return s;
  }
  return nullptr;
}

// The memory-limit check's state.
bool limit_flag = false;
int64_t limit_target = 0;
int64_t limit_low = 0;

fault_effect_pin* const kUnused = reinterpret_cast<fault_effect_pin*>(~uintptr_t{0});

void new_block() {
  const size_t bytes = FE_BLOCK_SLOTS * kSlot;
  auto* block = static_cast<char*>(m_alloc(bytes));  // zero-filled: the guard slots are clear
  blocks.push_back(block);
  FE_count += FE_BLOCK_SLOTS;
  FE_memory += static_cast<int64_t>(bytes);
  fe_free_count += kHanded;
}

void unlink_free(free_slot* s) {
  if (s->prev != nullptr) s->prev->next = s->next; else fe_free_head = s->next;
  if (s->next != nullptr) s->next->prev = s->prev; else fe_free_tail = s->prev;
  --fe_free_count;
}

void give_back(void* p) {
  auto* s = static_cast<free_slot*>(p);
  KYP_INVARIANT(s->mark != kFreeMark, "a fault-effect slot is given back once (a free slot is not freed again)");
  ++fe_items_freed;
  s->mark = kFreeMark;
  s->fresh = 0;
  s->next = nullptr;
  s->prev = fe_free_tail;
  if (fe_free_tail != nullptr) fe_free_tail->next = s; else fe_free_head = s;
  fe_free_tail = s;
  ++fe_free_count;
}

void memory_limit_check() {
  if (!limit_flag) {
    if (sim_mem_limit_value == 0 || bytes_malloced <= 0 ||
        static_cast<unsigned long>(bytes_malloced) <= sim_mem_limit_value * 1048576ul)
      return;
    limit_flag = true;
    limit_target = limit_low = static_cast<int64_t>(sim_mem_limit_value * 1048576ul / 800);
  }
  if (fe_free_count < limit_low) {
    sim_links.process_fep_repartition(10, 1);
    limit_low -= limit_target / 5;
  }
  if (limit_low < limit_target && fe_free_count > limit_low + limit_target / 4) {
    if (fe_free_count > limit_target) limit_low = limit_target;
    else limit_low += limit_target / 8;
  }
}

inline fault_effect_pin* other_half(fault_effect_pin* r) {
  return r->placement == 0 ? r + 1 : r - 1;
}

// Marks one further-record half unused and frees its slot when the other
// half is unused too.
void release_half(fault_effect_pin* r) {
  r->next = kUnused;
  fault_effect_pin* o = other_half(r);
  if (o->next == kUnused) give_back(r->placement == 0 ? r : o);
}

}  // namespace

void* alloc_fe() {
  free_slot* s = cursor.base != nullptr ? next_fresh() : nullptr;
  if (s == nullptr && fe_free_head == nullptr) {
    new_block();
    if (cursor.base == nullptr) next_block();
    s = next_fresh();
  }
  if (s == nullptr) {
    s = fe_free_head;
    fe_free_head = s->next;
    if (fe_free_head != nullptr) fe_free_head->prev = nullptr; else fe_free_tail = nullptr;
  }
  s->mark = 0;  // no longer free, whatever the caller writes
  --fe_free_count;
  ++fe_items_allocated;
  return s;
}

fault_effect* new_fe(fault_effect** hint) {
  memory_limit_check();
  if (hint != nullptr && *hint != nullptr) {
    char* base = reinterpret_cast<char*>(*hint);
    for (int k = 1; k <= FE_GUARD_SLOTS; ++k) {
      auto* s = reinterpret_cast<free_slot*>(base + k * kSlot);
      if (s->mark != kFreeMark) continue;
      if (s->fresh != 0) {
        mark_after(reinterpret_cast<char*>(s));  // s lies in the cursor's block
        --fe_free_count;
      } else {
        unlink_free(s);
      }
      std::memset(s, 0, kSlot);
      ++fe_items_allocated;
      return reinterpret_cast<fault_effect*>(s);
    }
  }
  void* s = alloc_fe();
  std::memset(s, 0, kSlot);
  return static_cast<fault_effect*>(s);
}

fault_effect_pin* new_fe_pin(fault_effect* effect) {
  for (fault_effect_pin* r = effect->first.next; r != nullptr; r = r->next) {
    fault_effect_pin* o = other_half(r);
    if (o->next == kUnused) {
      std::memset(o, 0, sizeof *o);
      o->placement = r->placement == 0 ? 1 : 0;
      o->next = kUnused;
      return o;
    }
  }
  auto* pair = static_cast<fault_effect_pin*>(alloc_fe());
  std::memset(pair, 0, kSlot);
  pair[0].next = kUnused;
  pair[1].next = kUnused;
  pair[0].placement = 0;
  pair[1].placement = 1;
  return &pair[0];
}

int is_free_fe(const void* slot) { return static_cast<const free_slot*>(slot)->mark == kFreeMark ? 1 : 0; }

void free_fe(fault_effect* effect) {
  KYP_INVARIANT(effect->first.next == nullptr, "a fault effect given back holds no further pin records (theirs would leak)");
  give_back(effect);
}

fault_effect* free_fe_to(fault_effect* effect, fault_effect* next) {
  free_fe(effect);
  return next;
}

void free_fe_secondary_pins(fault_effect* effect) {
  int n = 0;
  // Each half is marked unused as it is passed; a slot goes back once both
  // of its halves are unused, so no list of slots is needed, whatever the
  // number of records.
  for (fault_effect_pin* r = effect->first.next; r != nullptr;) {
    fault_effect_pin* next = r->next;
    release_half(r);
    ++n;
    r = next;
  }
  effect->first.next = nullptr;
  if (n > 0) decrement_fault_effect_count(effect->id, n);
}

void free_fe_pin(fault_effect* effect, fault_effect_pin* record) {
  if (record != &effect->first) {
    release_half(record);
    return;
  }
  fault_effect_pin* second = effect->first.next;
  if (second == nullptr) {
    free_fe(effect);
    return;
  }
  // The first record's step mark is the fault effect's mark in the
  // current update; it stays.
  effect->first.next = second->next;
  effect->first.faulty_output = second->faulty_output;
  effect->first.new_output = second->new_output;
  effect->first.state = second->state;
  effect->first.pin = second->pin;
  effect->first.faulty_value = second->faulty_value;
  effect->first.placement = 0;
  release_half(second);
}

int32_t activeFaultEffects() { return static_cast<int32_t>(fe_items_allocated - fe_items_freed); }

void makeMemoryIntoLinkedList(void* block, int size, int count) {
  char* b = static_cast<char*>(block);
  for (int i = 0; i < count; ++i) {
    void* next = i + 1 < count ? b + static_cast<size_t>(i + 1) * size : nullptr;
    std::memcpy(b + static_cast<size_t>(i) * size, &next, sizeof next);
  }
}

void sim_reset_fe_pool() {
  sim_fe_index_clear();
  sim_forget_swept_faults();
  fe_free_head = fe_free_tail = nullptr;
  for (char* b : blocks) std::memset(b, 0, FE_BLOCK_SLOTS * kSlot);
  cursor = block_cursor{};
  next_block();
  fe_free_count = static_cast<int64_t>(blocks.size()) * kHanded;
  fe_items_allocated = fe_items_freed = 0;
  limit_flag = false;
}

size_t sim_fe_pool_block_count() { return blocks.size(); }

const char* sim_fe_pool_block(size_t i) { return i < blocks.size() ? blocks[i] : nullptr; }

const void* sim_fe_pool_next_given_back(const void* slot) {
  return slot == nullptr ? fe_free_head : static_cast<const free_slot*>(slot)->next;
}

const void* sim_fe_pool_prev_given_back(const void* slot) { return static_cast<const free_slot*>(slot)->prev; }

int64_t sim_fe_pool_slots_not_handed_out() {
  // The blocks after the cursor's are untouched; in the cursor's block,
  // the slots of the order from the cursor on that next_fresh would take.
  int64_t n = 0;
  if (cursor.base == nullptr) return 0;
  n += static_cast<int64_t>(blocks.size() - cursor.next_block) * kHanded;
  for (int slot = cursor.slot;;) {
    const char* p = cursor_slot(slot);
    const auto* s = reinterpret_cast<const free_slot*>(p);
    if (p >= cursor.marked || (s->mark == kFreeMark && s->fresh != 0)) ++n;
    slot += 3;
    if (slot >= kHanded) {
      slot = slot % 3 + 1;
      if (slot == 3) break;
    }
  }
  return n;
}
