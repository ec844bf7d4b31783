// Free-list pools of the simulation kernel's small records (see sim_pools.h).
#include "lib/xpt/sim_pools.h"

#include <cstdlib>
#include <cstring>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"

// Recycles small records through intrusive free lists: a take pops the global head, and only an
// empty list reaches m_alloc. Pin conditions and overflow nodes are allocated one at a time,
// events in linked blocks, and fault-effect records in a single block that each setup replaces.
// The sort array stands apart: it comes from plain malloc, and its pointer and capacity must
// change together.
static_assert(sizeof(event_link) == 48, "event blocks are 1024 x 48 bytes");

pin_cond* pin_cond_pool = nullptr;
event_link* event_link_pool = nullptr;
upd_link* update_link_pool = nullptr;
long event_link_count = 0;
void* base_event_pool_ptr = nullptr;
void* fault_effect_pool = nullptr;
void* base_fault_effect_pool = nullptr;
long FE_count = 0;
int64_t* sim_foa_base_sort_ptr = nullptr;

namespace {

// Entries the sort array can hold; 0 while it is absent.
size_t sort_capacity = 0;
// Size in bytes of the fault-effect block, for giving it back.
size_t fault_effect_block_bytes = 0;

// Makes the sort array hold `entries` cleared entries; plain malloc, and
// the array may stay absent when that fails.
void ensure_sort_array(size_t entries) {
  // Growing frees first, since the old contents get cleared anyway. The free also zeroes
  // sort_capacity, so a failed malloc below leaves pointer and capacity in agreement.
  if (sim_foa_base_sort_ptr != nullptr && sort_capacity < entries) sim_free_foa_base_sort_array();
  if (sim_foa_base_sort_ptr == nullptr) {
    sim_foa_base_sort_ptr = static_cast<int64_t*>(std::malloc(entries * sizeof(int64_t)));
    if (sim_foa_base_sort_ptr == nullptr) return;
    sort_capacity = entries;
  }
  // Clears only the requested entries; a larger array kept from an earlier call retains old values
  // beyond them.
  std::memset(sim_foa_base_sort_ptr, 0, entries * sizeof(int64_t));
}

}  // namespace

pin_cond* alloc_pin_cond() {
  pin_cond* c = pin_cond_pool;
  if (c != nullptr) {
    pin_cond_pool = c->next;
  } else {
    c = static_cast<pin_cond*>(m_alloc(sizeof(pin_cond)));
  }
  c->object = 0;
  c->value = 0;
  c->pin = 0;
  c->next = nullptr;
  c->attachment = nullptr;
  // A reused record still carries its old flags. The mask drops PIN_COND_GLOBAL with the other
  // high bits and keeps the low four, so 0x43 becomes 0x03.
  c->flags &= 0x0f;
  c->state = 2;
  return c;
}

pin_cond* ps_create_pin_cond(int object, int value, int global, int state, int pin) {
  pin_cond* c = alloc_pin_cond();
  c->object = object;
  c->value = value;
  c->state = static_cast<uint8_t>(state);
  c->pin = static_cast<int16_t>(pin);
  if (global) c->flags |= PIN_COND_GLOBAL;
  return c;
}

pin_cond* dupl_pin_cond_list(pin_cond* list) {
  pin_cond* head = nullptr;
  // Points at the link to fill next, first head and then each copy's next, which keeps the order
  // without a special first case.
  pin_cond** tail = &head;
  for (pin_cond* c = list; c != nullptr; c = c->next) {
    pin_cond* copy = ps_create_pin_cond(c->object, c->value, c->flags & PIN_COND_GLOBAL, c->state, c->pin);
    copy->attachment = c->attachment;
    *tail = copy;
    tail = &copy->next;
  }
  return head;
}

pin_cond* spool_pin_cond_list(pin_cond* list) {
  if (list == nullptr) return nullptr;
  // The list must end in null and not be pooled already, or the splice below closes a cycle.
  pin_cond* last = list;
  while (last->next != nullptr) last = last->next;
  last->next = pin_cond_pool;
  pin_cond_pool = list;
  return list;
}

void free_pin_cond_pool() {
  while (pin_cond* c = pin_cond_pool) {
    pin_cond_pool = c->next;
    std::free(c);
    if (bytes_malloced > static_cast<long>(sizeof(pin_cond))) bytes_malloced -= sizeof(pin_cond);
  }
}

void sim_refill_event_pool() {
  auto* block = static_cast<event_link*>(m_alloc(SIM_EVENT_BLOCK_RECORDS * sizeof(event_link)));
  for (int i = 0; i + 1 < SIM_EVENT_BLOCK_RECORDS; ++i) block[i].next = &block[i + 1];
  // Overwrites the head, so events still free would be lost; call this only when the pool is
  // empty.
  event_link_pool = block;
  event_link_count += SIM_EVENT_BLOCK_RECORDS;
}

upd_link* alloc_upd_link(double time) {
  upd_link* u = update_link_pool;
  if (u != nullptr) {
    update_link_pool = u->next;
  } else {
    u = static_cast<upd_link*>(m_alloc(sizeof(upd_link)));
  }
  u->next = nullptr;
  u->time = time;
  u->good_events = nullptr;
  u->fault_events = nullptr;
  return u;
}

void setup_fault_effect_pool() {
  int active = sim_links.count_active_foa(1, 0);
  if (active > 0) ensure_sort_array(static_cast<size_t>(active) + 2);

  long records = sim_links.fault_total() / 2;
  // With 3000 fault origins, records is 1500, so the element count decides: 2000 elements give
  // 3400 records. With 5000 origins the 2500 stands.
  if (records < 1700) {
    int elements = sim_links.element_count();
    records = elements <= 999 ? 1700 : elements <= 2999 ? 3400 : 5460;
  }
  FE_count += records;

  // The block is memory held back, not records in use: a block set aside by
  // an earlier call is given back before the new one is made.
  if (base_fault_effect_pool != nullptr) m_free(base_fault_effect_pool, fault_effect_block_bytes);
  // Updated only after the old block is given back, because m_free above needs the old size.
  fault_effect_block_bytes = static_cast<size_t>(records) * SIM_FAULT_EFFECT_BYTES;
  auto* block = static_cast<char*>(m_alloc(fault_effect_block_bytes));
  for (long i = 0; i + 1 < records; ++i) {
    void* next = block + (i + 1) * SIM_FAULT_EFFECT_BYTES;
    std::memcpy(block + i * SIM_FAULT_EFFECT_BYTES, &next, sizeof next);
  }
  base_fault_effect_pool = block;
  fault_effect_pool = block;
}

void sim_alloc_foa_base_sort_array(int n) {
  if (n > 0) ensure_sort_array(static_cast<size_t>(n) + 2);
}

void sim_free_foa_base_sort_array() {
  std::free(sim_foa_base_sort_ptr);
  sim_foa_base_sort_ptr = nullptr;
  sort_capacity = 0;
}

char* alloc_vector_array() {
  int inputs = sim_links.in_pin_count();
  // A negative count would become a huge size in the cast below.
  if (inputs < 0) inputs = 0;
  return static_cast<char*>(m_alloc(static_cast<size_t>(inputs) + 4));
}
