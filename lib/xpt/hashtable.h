// Open hash table: a small open-addressing set of non-null pointers with
// caller-supplied hash and equality functions and linear probing. The table
// grows before an insert whenever fewer than 2 x items + 2 slots exist, so at
// least half the slots stay free. Items are never removed; a table is built,
// queried and freed as a whole, and its items stay the caller's.
#pragma once

// Hash of an item; should not be negative (a negative value is taken as
// unsigned).
using hashTableHashFn = int (*)(void* item);
// 1 when the item in the table (first) equals the new one (second).
using hashTableEqualFn = int (*)(void* in_table, void* item);

struct hashTable {
  hashTableHashFn hash;
  hashTableEqualFn equal;
  int count;     // items
  int size;      // slots
  void** slots;  // null in a free slot
};

// A new table with 2n free slots (n below 1 counts as 1) and no items.
hashTable* newHashTable(int n, hashTableHashFn hash, hashTableEqualFn equal);

// Frees the slot array and the table; the items stay the caller's.
void hashTableFree(hashTable* table);

// Adds the item: 1 when it was added, 0 when an equal item is already there
// (nothing changes). Grows the table first when needed: to 200 slots below
// 100, doubling below 1000, by half from then on. Should two equal items meet
// while the table grows, prints "Clash on rehash" and ends the program with
// status 1.
int hashTableInsert(hashTable* table, void* item);

// The address of the slot holding an item equal to the key, or of the free
// slot where such an item would go (the caller tests it for null and may
// store there, raising `count` itself).
void** hashTableLocate(hashTable* table, void* key);

// Hash of a pointer: its low 32 bits, unsigned, shifted right by 3.
int hashPointer(void* pointer);

// 1 when the two pointers are the same, else 0.
int comparePointers(void* a, void* b);
