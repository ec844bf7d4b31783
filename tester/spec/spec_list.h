// Generic containers of the spec-sheet engine: a fixed-size chained hash
// list of item pointers (caller's hash and equality functions, one
// iteration cursor) and a singly linked ordered list with a current
// position. Both draw their two-word nodes from one process-wide pool that
// grows 2048 nodes at a time. Items are never copied or freed.
// Single-threaded.
#pragma once

struct SpecListNode {
  void* item;  // on the free list: the next free node
  SpecListNode* next;
};

using SpecHashFn = int (*)(const void* item);
// 0 when the stored item equals the probe (like strcmp).
using SpecEqualFn = int (*)(const void* stored, const void* probe);

struct SpecHashList {
  int size;  // buckets, fixed at creation: the table never resizes, so the
             // iteration order depends only on the items and their order
  SpecHashFn hash;
  SpecEqualFn equal;
  SpecListNode** buckets;
  int cursorBucket;
  SpecListNode* cursor;
};

struct SpecOrderedList {
  SpecListNode* head;
  SpecListNode* tail;
  SpecListNode* current;
};

inline constexpr int SPEC_NODE_BLOCK = 2048;

// A node from the pool holding item and next.
SpecListNode* cons(void* item, SpecListNode* next);
// Returns a node to the pool (null: nothing); returns it.
SpecListNode* lst_freeNode(SpecListNode* node);
// Empties the pool's free list (its blocks stay allocated: nodes in lists
// must stay valid); returns value.
int lst_freeFreeList(int value);

// A hash list of `size` buckets (size >= 1); null when memory is short.
SpecHashList* lst_hashNew(int size, SpecHashFn hash, SpecEqualFn equal);
// Stores item unless an equal one is stored; returns the list.
SpecHashList* lst_hashInsert(SpecHashList* list, void* item);
void* lst_hashLookUp(SpecHashList* list, const void* probe);
// Removes and returns the stored item equal to probe; null when none.
void* lst_hashDelete(SpecHashList* list, const void* probe);
// Iteration in bucket order (bucket 0 first, each chain newest first);
// lst_hashSucc gives null at the end. Items inserted during an iteration
// never move the cursor.
void* lst_hashFirst(SpecHashList* list);
void* lst_hashSucc(SpecHashList* list);
void* lst_hashCurrent(SpecHashList* list);
// Removes every item (callback(item) for each, may be null) and frees the list.
void lst_deleteHashList(SpecHashList* list, void (*callback)(void* item));

SpecOrderedList* lst_orderedNew();
void lst_orderedAppendAtLast(SpecOrderedList* list, void* item);
void lst_orderedInsertAtFirst(SpecOrderedList* list, void* item);
// After (before) the current node; at the tail (head) without one.
void lst_orderedAppend(SpecOrderedList* list, void* item);
void lst_orderedInsert(SpecOrderedList* list, void* item);
// Removes the current node and returns its item; no current node after.
void* lst_orderedDelete(SpecOrderedList* list);
// Returns every node to the pool; items are not freed. Returns the list.
SpecOrderedList* lst_orderedDeleteAll(SpecOrderedList* list);
void* lst_orderedFirst(SpecOrderedList* list);
void* lst_orderedSucc(SpecOrderedList* list);
// Makes node n (from 0) current; null (and no current node) when out of range.
void* lst_orderedIndex(SpecOrderedList* list, int n);
void* lst_orderedCurrent(SpecOrderedList* list);
// Debugging dump of the nodes.
void lst_orderedPrint(SpecOrderedList* list);
