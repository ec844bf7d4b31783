/*
 * Keeps caller-supplied keys in order in a height-balanced tree and hands its nodes back to the
 * caller. Insertion and removal recurse from the root through references to the parent's link, so
 * a rotation or unlinking rewrites that link in place. On the way back each level reports whether
 * its subtree changed height, and the rebalancing ends at the first level that did not. Nodes are
 * drawn from the index's pool when it has one, otherwise from the allocator hook, and return by
 * the matching route. Nodes have no parent link, so successor, predecessor and ordinal lookups
 * start again at the root.
 */
#include "tester/bt/avl_index.h"

#include <cstdlib>
#include <vector>

#include "tester/util/qrb_hooks.h"

struct AVLindexNodePool {
  AVLindexNode* free_list;
  void* chunks;  // each chunk: link to the previous chunk, then the nodes
  int32_t per_chunk;
  int32_t chunk_count;
  int32_t handed_out;
};

namespace {

// A chunk: a link to the previous chunk followed by the nodes.
struct ChunkHead {
  void* previous;
};

AVLindexNode* new_node(AVLindex* ix) {
  AVLindexNode* n;
  if (AVLindexNodePool* pool = ix->pool) {
    if (!pool->free_list) {
      // One extra node-sized place at the front holds the chunk link, which keeps the nodes behind
      // it aligned; 100 nodes per chunk take 101 places.
      size_t bytes = sizeof(AVLindexNode) * (static_cast<size_t>(pool->per_chunk) + 1);
      auto* chunk = static_cast<unsigned char*>(QRBgetHooks().sys_calloc(1, bytes));
      if (!chunk) return nullptr;
      reinterpret_cast<ChunkHead*>(chunk)->previous = pool->chunks;
      pool->chunks = chunk;
      ++pool->chunk_count;
      auto* nodes = reinterpret_cast<AVLindexNode*>(chunk) + 1;
      for (int32_t i = 0; i < pool->per_chunk; ++i) {
        // Free nodes are chained through left, so the list needs no memory of its own.
        nodes[i].left = pool->free_list;
        pool->free_list = &nodes[i];
      }
    }
    n = pool->free_list;
    pool->free_list = n->left;
    ++pool->handed_out;
  } else {
    n = static_cast<AVLindexNode*>(QRBgetHooks().sys_malloc(sizeof(AVLindexNode)));
    if (!n) return nullptr;
  }
  *n = {nullptr, nullptr, 0, nullptr, nullptr};
  return n;
}

void free_node(AVLindex* ix, AVLindexNode* n) {
  if (AVLindexNodePool* pool = ix->pool) {
    // A pooled node goes back to the free list only; its memory stays in the chunk until the pool
    // is deleted.
    n->left = pool->free_list;
    pool->free_list = n;
    --pool->handed_out;
  } else {
    std::free(n);
  }
}

// p is the parent's link itself, so the last assignment hangs the risen child in the tree.
// Balances are left to the caller.
void rotate_left(AVLindexNode*& p) {
  AVLindexNode* r = p->right;
  p->right = r->left;
  r->left = p;
  p = r;
}

void rotate_right(AVLindexNode*& p) {
  AVLindexNode* l = p->left;
  p->left = l->right;
  l->right = p;
  p = l;
}

// Repairs p with balance +2; true when the subtree is now lower than it
// was with the imbalance (always the case except a single rotation over a
// balanced child, which only happens on removal).
bool fix_right(AVLindexNode*& p) {
  AVLindexNode* a = p;
  AVLindexNode* r = p->right;
  if (r->balance >= 0) {
    rotate_left(p);
    if (r->balance == 0) {
      a->balance = 1;
      r->balance = -1;
      return false;
    }
    a->balance = 0;
    r->balance = 0;
    return true;
  }
  // The right child leans left, so one rotation would only move the imbalance to the other side.
  // Its left child rl is lifted twice and becomes the subtree's root.
  AVLindexNode* rl = r->left;
  rotate_right(p->right);
  rotate_left(p);
  // a takes over rl's left subtree and r its right one. With rl at +1 the left one is the shorter,
  // so a ends at -1 and r at 0.
  a->balance = rl->balance > 0 ? -1 : 0;
  r->balance = rl->balance < 0 ? 1 : 0;
  rl->balance = 0;
  return true;
}

// Mirror image of fix_right for balance -2, with the same meaning of the result.
bool fix_left(AVLindexNode*& p) {
  AVLindexNode* a = p;
  AVLindexNode* l = p->left;
  if (l->balance <= 0) {
    rotate_right(p);
    if (l->balance == 0) {
      a->balance = -1;
      l->balance = 1;
      return false;
    }
    a->balance = 0;
    l->balance = 0;
    return true;
  }
  AVLindexNode* lr = l->right;
  rotate_left(p->left);
  rotate_right(p);
  a->balance = lr->balance < 0 ? 1 : 0;
  l->balance = lr->balance > 0 ? -1 : 0;
  lr->balance = 0;
  return true;
}

struct Insert {
  AVLindex* ix;
  const void* key;
  AVLindexNode* found = nullptr;
  bool is_new = false;
  bool failed = false;

  // Returns true when the subtree grew.
  bool into(AVLindexNode*& p) {
    if (!p) {
      // Assigning through the reference links the node into its parent. On failure the link stays
      // null and no balance has been touched yet.
      p = new_node(ix);
      if (!p) {
        failed = true;
        return false;
      }
      p->key = key;
      found = p;
      is_new = true;
      return true;
    }
    int c = ix->compare(key, p->key);
    if (c == 0) {
      found = p;
      return false;
    }
    if (c < 0) {
      if (!into(p->left)) return false;
      // The left side grew: from +1 to 0 the height is unchanged, from 0 to -1 the subtree is
      // taller, and at -2 a rotation restores the height it had before the insertion, so nothing
      // is passed up.
      if (--p->balance == 0) return false;
      if (p->balance == -1) return true;
      fix_left(p);
      return false;
    }
    if (!into(p->right)) return false;
    if (++p->balance == 0) return false;
    if (p->balance == 1) return true;
    fix_right(p);
    return false;
  }
};

// After the left subtree of p shrank: true when p's subtree shrank too.
bool left_shrank(AVLindexNode*& p) {
  // From 0 to +1 the right side still sets the height; from +1 to 0 would need the other side, but
  // from -1 to 0 the subtree is one lower; +2 needs the rotation, whose result tells the parent.
  if (++p->balance == 1) return false;
  if (p->balance == 0) return true;
  return fix_right(p);
}

bool right_shrank(AVLindexNode*& p) {
  if (--p->balance == -1) return false;
  if (p->balance == 0) return true;
  return fix_left(p);
}

// Unlinks the leftmost node of p into *min; true when the subtree shrank.
bool take_min(AVLindexNode*& p, AVLindexNode** min) {
  if (!p->left) {
    *min = p;
    // The node has to be saved first, because p is the link being overwritten.
    p = p->right;
    return true;
  }
  if (!take_min(p->left, min)) return false;
  return left_shrank(p);
}

struct Remove {
  AVLindex* ix;
  const void* key;
  AVLindexNode* removed = nullptr;

  // Returns true when the subtree became lower. An absent key yields false all the way up, so no
  // balance changes.
  bool from(AVLindexNode*& p) {
    if (!p) return false;
    int c = ix->compare(key, p->key);
    if (c < 0) return from(p->left) && left_shrank(p);
    if (c > 0) return from(p->right) && right_shrank(p);
    removed = p;
    if (!p->right) {
      p = p->left;
      return true;
    }
    AVLindexNode* min = nullptr;
    // The in-order successor is relinked into the removed node's place instead of having its key
    // copied, so pointers to the other nodes stay good. p->right is read afterwards since this
    // call may change it.
    bool shrank = take_min(p->right, &min);
    min->left = p->left;
    min->right = p->right;
    min->balance = p->balance;
    p = min;
    return shrank && right_shrank(p);
  }
};

void traverse(AVLindexNode* n, int depth, void (*visit)(AVLindexNode*, int)) {
  if (!n) return;
  traverse(n->left, depth + 1, visit);
  visit(n, depth);
  traverse(n->right, depth + 1, visit);
}

void free_all(AVLindex* ix, AVLindexNode* n) {
  if (!n) return;
  free_all(ix, n->left);
  free_all(ix, n->right);
  free_node(ix, n);
}

}  // namespace

AVLindex* AVLindexNew(AVLcompare compare, AVLindexNodePool* pool) {
  auto* ix = static_cast<AVLindex*>(QRBgetHooks().sys_malloc(sizeof(AVLindex)));
  if (!ix) return nullptr;
  *ix = {0, nullptr, compare, pool};
  return ix;
}

void AVLindexDelete(AVLindex* index) {
  if (!index) return;
  free_all(index, index->root);
  std::free(index);
}

AVLindexNode* AVLindexSearch(AVLindex* index, const void* key) {
  for (AVLindexNode* n = index->root; n;) {
    int c = index->compare(key, n->key);
    if (c == 0) return n;
    n = c < 0 ? n->left : n->right;
  }
  return nullptr;
}

AVLindexNode* AVLindexInsert(AVLindex* index, const void* key, int* is_new) {
  Insert ins{index, key};
  ins.into(index->root);
  // On allocation failure the caller's *is_new is left unwritten.
  if (ins.failed) return nullptr;
  if (ins.is_new) ++index->count;
  if (is_new) *is_new = ins.is_new ? 1 : 0;
  return ins.found;
}

int AVLindexRemove(AVLindex* index, const void* key) {
  Remove rm{index, key};
  rm.from(index->root);
  if (!rm.removed) return 0;
  free_node(index, rm.removed);
  --index->count;
  return 1;
}

void AVLindexTraverse(AVLindex* index, void (*visit)(AVLindexNode*, int)) {
  traverse(index->root, 0, visit);
}

AVLindexNode* AVLindexInqSuccessor(AVLindex* index, const void* key) {
  AVLindexNode* ancestor = nullptr;
  for (AVLindexNode* n = index->root; n;) {
    int c = index->compare(key, n->key);
    if (c == 0) {
      if (!n->right) return ancestor;
      AVLindexNode* m = n->right;
      while (m->left) m = m->left;
      return m;
    }
    if (c < 0) {
      // Remembers the last node where the search turned left, the smallest greater key on the
      // path; it is the answer when the found node has no right subtree.
      ancestor = n;
      n = n->left;
    } else {
      n = n->right;
    }
  }
  return nullptr;
}

AVLindexNode* AVLindexInqPredecessor(AVLindex* index, const void* key) {
  AVLindexNode* ancestor = nullptr;
  for (AVLindexNode* n = index->root; n;) {
    int c = index->compare(key, n->key);
    if (c == 0) {
      if (!n->left) return ancestor;
      AVLindexNode* m = n->left;
      while (m->right) m = m->right;
      return m;
    }
    if (c > 0) {
      ancestor = n;
      n = n->right;
    } else {
      n = n->left;
    }
  }
  return nullptr;
}

AVLindexNode* AVLindexInqOrdinal(AVLindex* index, int32_t i) {
  if (!index || i < 0 || i >= index->count) return nullptr;
  // Walks in from the nearer end. With 10 nodes and i = 7 the walk runs backward from k = 9 and
  // stops at its third node.
  bool forward = i < index->count / 2;
  int32_t k = forward ? 0 : index->count - 1;
  std::vector<AVLindexNode*> stack;
  AVLindexNode* n = index->root;
  while (n || !stack.empty()) {
    while (n) {
      stack.push_back(n);
      n = forward ? n->left : n->right;
    }
    n = stack.back();
    stack.pop_back();
    if (k == i) return n;
    k += forward ? 1 : -1;
    n = forward ? n->right : n->left;
  }
  return nullptr;
}

AVLindexNodePool* AVLindexNodePoolNew(int32_t n) {
  if (n < 1) n = 1;
  auto* pool = static_cast<AVLindexNodePool*>(QRBgetHooks().sys_malloc(sizeof(AVLindexNodePool)));
  if (!pool) return nullptr;
  *pool = {nullptr, nullptr, n, 0, 0};
  return pool;
}

void AVLindexNodePoolDelete(AVLindexNodePool* pool) {
  if (!pool) return;
  for (void* c = pool->chunks; c;) {
    // The link lies inside the chunk, so it is read before the chunk is freed.
    void* previous = static_cast<ChunkHead*>(c)->previous;
    std::free(c);
    c = previous;
  }
  std::free(pool);
}
