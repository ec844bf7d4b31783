// In-memory ordered index: a height-balanced (AVL) binary search tree over
// pointer-sized keys ordered by the creator's comparison function, each node
// carrying one pointer-sized value of the caller's. The index never copies,
// owns or frees keys or values. Nodes come from an optional shared pool or
// from the library's allocator.
#pragma once

#include <cstdint>

// compare(probe key, node key): negative, 0 or positive.
using AVLcompare = int (*)(const void* probe, const void* node_key);

struct AVLindexNode {
  const void* key;
  void* value;      // null when created; the caller's
  int32_t balance;  // height(right) - height(left)
  AVLindexNode* left;
  AVLindexNode* right;
};

struct AVLindexNodePool;

struct AVLindex {
  int32_t count;
  AVLindexNode* root;
  AVLcompare compare;
  AVLindexNodePool* pool;
};

// A new empty index (pool may be null); null on allocation failure.
AVLindex* AVLindexNew(AVLcompare compare, AVLindexNodePool* pool);
// Returns every node and frees the index; keys and values stay the caller's.
void AVLindexDelete(AVLindex* index);
AVLindexNode* AVLindexSearch(AVLindex* index, const void* key);
// The node of the key: *is_new 1 when it was linked in now, 0 when an equal
// key was present. Null (tree unchanged) when no node could be allocated.
AVLindexNode* AVLindexInsert(AVLindex* index, const void* key, int* is_new);
// 1 when a node with an equal key was unlinked, 0 when there was none.
int AVLindexRemove(AVLindex* index, const void* key);
// Visits every node in ascending order with its depth (0 at the root).
void AVLindexTraverse(AVLindex* index, void (*visit)(AVLindexNode* node, int depth));
// Next greater / smaller node than a present key; null otherwise.
AVLindexNode* AVLindexInqSuccessor(AVLindex* index, const void* key);
AVLindexNode* AVLindexInqPredecessor(AVLindex* index, const void* key);
// The i-th node in ascending order from 0; null outside 0..count-1.
AVLindexNode* AVLindexInqOrdinal(AVLindex* index, int32_t i);

// A pool that allocates n nodes at a time; null on allocation failure.
AVLindexNodePool* AVLindexNodePoolNew(int32_t n);
// Releases all chunks (every index using the pool must be deleted first).
void AVLindexNodePoolDelete(AVLindexNodePool* pool);
