// Chained hash tables of the tester database library, named by small integer
// handles (1, 2, ...; a destroyed table's handle is reused by the next create).
//
// A table stores caller-owned item pointers; the caller's hash function and
// comparison function (0 = match) both work on items, so a lookup passes a key
// item with only the key fields filled. The bucket count is at least 8 and
// doubles when the item count reaches it; new nodes go to the front of their
// bucket's chain. Handles are trusted (a destroyed handle is a caller error).
#pragma once

#include <cstdint>

using HashCmpFn = int (*)(const void* a, const void* b);
using HashFn = int32_t (*)(const void* item);

// A new empty table of max(buckets, 8) buckets; returns its handle.
int QRBhashCreate(int buckets, HashCmpFn cmp, HashFn hash);
// Frees the table (not the items) and its handle.
void HashDestroy(int handle);
// Stores the item (duplicates allowed); 0, or -2 with error 82 pushed.
int HashInsert(int handle, void* item);
// The first stored item of the key's bucket for which cmp(key, item) is 0.
void* HashLookup(int handle, const void* key);
// Removes the node holding exactly this pointer, searching every bucket from
// the item's own onward (so an item whose key changed is still found).
void QRBhashDelete(int handle, const void* item);
// Iteration in bucket order, newest first within a bucket; null at the end.
// Removing the item just returned is safe; inserting meanwhile is not.
void* HashFirst(int handle);
void* HashNext(int handle);
int HashCount(int handle);
// The bucket count (for tests and statistics).
int HashBuckets(int handle);
// Reports chain lengths through `print`; `each` (or null) sees every item.
void HashStatistics(int handle, void (*print)(const char* text), void (*each)(void* item));
// Hash of a text: the sum of its characters as signed bytes; 0 for null.
int32_t QRBhashString(const char* text);
// strcmp with nulls: both null 0, only the first null 1, only the second -1.
int HashCmpStr(const char* a, const char* b);
