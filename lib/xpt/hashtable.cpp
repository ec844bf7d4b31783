// Open hash table: see hashtable.h.
#include "lib/xpt/hashtable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"

namespace {

// Probes from the item's home slot to the slot holding an equal item or to
// the first free slot; the table always has a free slot.
void** probe(void** slots, int size, hashTableEqualFn equal, int h, void* key) {
  // Taking the hash as unsigned keeps the index in range: -1 in a table of 200 slots gives 95, not
  // a negative index.
  int i = static_cast<int>(static_cast<unsigned>(h) % static_cast<unsigned>(size));
  // Only a result of exactly 1 counts as equal. A full table without a match would make this loop
  // endless.
  while (slots[i] && equal(slots[i], key) != 1) {
    if (++i == size) i = 0;
  }
  return &slots[i];
}

// The slots must start out null, since probe reads null as free.
void** new_slots(int size) { return static_cast<void**>(sf_malloc(sizeof(void*) * size)); }

void grow(hashTable* t) {
  // A table made with n = 1 goes from 2 slots to 200, 400, 800, 1600 and 2400. The product is
  // taken in 64 bits so that 3 * size can't overflow an int.
  const int size = t->size < 100 ? 200 : t->size < 1000 ? 2 * t->size
                                                       : static_cast<int>(3LL * t->size / 2);
  void** slots = new_slots(size);
  for (int i = 0; i < t->size; ++i) {
    void* item = t->slots[i];
    if (!item) continue;
    // An item's home slot depends on the table size, so each one is hashed and probed again.
    void** slot = probe(slots, size, t->equal, t->hash(item), item);
    if (*slot) {
      std::printf("Clash on rehash\n");
      std::fflush(stdout);
      xpt_exit(1);
    }
    *slot = item;
  }
  sf_free(t->slots);
  t->slots = slots;
  t->size = size;
}

}  // namespace

hashTable* newHashTable(int n, hashTableHashFn hash, hashTableEqualFn equal) {
  if (n < 1) n = 1;
  auto* t = static_cast<hashTable*>(sf_malloc(sizeof(hashTable)));
  t->hash = hash;
  t->equal = equal;
  t->count = 0;
  t->size = 2 * n;
  t->slots = new_slots(t->size);
  return t;
}

void hashTableFree(hashTable* table) {
  if (!table) return;
  sf_free(table->slots);
  sf_free(table);
}

int hashTableInsert(hashTable* table, void* item) {
  // Growing must come before the probe, because it frees the array the slot address points into.
  // The test precedes the search, so a duplicate can also trigger growth.
  if (table->size < 2 * table->count + 2) grow(table);
  void** slot = probe(table->slots, table->size, table->equal, table->hash(item), item);
  if (*slot) return 0;
  *slot = item;
  ++table->count;
  return 1;
}

// Never grows the table, and the address holds only until an insert does. A caller that stores
// through it bypasses the growth test and must leave a slot free.
void** hashTableLocate(hashTable* table, void* key) {
  return probe(table->slots, table->size, table->equal, table->hash(key), key);
}

// The shift drops bits that are zero in 8-byte aligned addresses and keeps the result below 2^29,
// so never negative: 0x1000 gives 512.
int hashPointer(void* pointer) {
  const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
  return static_cast<int>(low >> 3);
}

int comparePointers(void* a, void* b) { return a == b ? 1 : 0; }
