// Node pool, hash lists and ordered lists of the spec-sheet engine.
#include "tester/spec/spec_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstdint>

#include "tester/util/pb_memory.h"

namespace {

// Hands out list nodes from one shared free chain and builds two containers on them, so both kinds
// of list reuse the same nodes. cons takes a node from the chain and lst_freeNode puts one back; a
// free node is chained through its item field, so removal code reads the item before it frees the
// node. The hash list stores its iteration state in itself, which allows one walk at a time. The
// ordered list works around a current node, which inserts leave in place and a delete clears.
SpecListNode* g_free = nullptr;

// The remainder takes the sign of the hash, so a negative one is mirrored: size 10 and hash -13
// give -3 and then bucket 3, not 7. Changing this mapping would also change the iteration order.
int bucket_of(const SpecHashList* l, const void* item) {
  int r = l->hash(item) % l->size;
  return r < 0 ? -r : r;
}

}  // namespace

SpecListNode* cons(void* item, SpecListNode* next) {
  if (!g_free) {
    // Blocks are kept for the life of the process: nodes in lists point into them.
    auto* block = static_cast<SpecListNode*>(XCalloc(SPEC_NODE_BLOCK, sizeof(SpecListNode)));
    // Links 2047 pairs; the last node keeps its null item from the zeroed block, which ends the
    // chain and makes a later cons allocate again.
    for (int i = 0; i + 1 < SPEC_NODE_BLOCK; ++i) block[i].item = &block[i + 1];
    g_free = block;
  }
  SpecListNode* n = g_free;
  g_free = static_cast<SpecListNode*>(n->item);
  n->item = item;
  n->next = next;
  return n;
}

SpecListNode* lst_freeNode(SpecListNode* node) {
  if (!node) return node;
  // A node may be freed only once: a second call on the head of the chain would link it to itself,
  // and cons would keep handing it out.
  node->item = g_free;
  node->next = nullptr;
  g_free = node;
  return node;
}

int lst_freeFreeList(int value) {
  g_free = nullptr;
  return value;
}

SpecHashList* lst_hashNew(int size, SpecHashFn hash, SpecEqualFn equal) {
  if (size < 1) return nullptr;
  auto* l = static_cast<SpecHashList*>(std::malloc(sizeof(SpecHashList)));
  if (!l) return nullptr;
  l->buckets = static_cast<SpecListNode**>(std::calloc(size, sizeof(SpecListNode*)));
  if (!l->buckets) return nullptr;  // the record is not freed (callers never retry)
  l->size = size;
  l->hash = hash;
  l->equal = equal;
  l->cursorBucket = 0;
  l->cursor = nullptr;
  return l;
}

SpecHashList* lst_hashInsert(SpecHashList* list, void* item) {
  if (lst_hashLookUp(list, item)) return list;
  int b = bucket_of(list, item);
  // New nodes go to the front of the chain, so an item inserted into the bucket being walked is
  // not visited, while one in a later bucket is.
  list->buckets[b] = cons(item, list->buckets[b]);
  return list;
}

void* lst_hashLookUp(SpecHashList* list, const void* probe) {
  if (!list || !probe) return nullptr;
  for (SpecListNode* n = list->buckets[bucket_of(list, probe)]; n; n = n->next)
    if (list->equal(n->item, probe) == 0) return n->item;
  return nullptr;
}

void* lst_hashDelete(SpecHashList* list, const void* probe) {
  if (!list || !probe) return nullptr;
  // link is the pointer that leads to the node, either the bucket head or a predecessor's next, so
  // the first node needs no special case.
  SpecListNode** link = &list->buckets[bucket_of(list, probe)];
  for (; *link; link = &(*link)->next) {
    SpecListNode* n = *link;
    if (list->equal(n->item, probe) != 0) continue;
    *link = n->next;
    // Without this the cursor would point at a pooled node. The next lst_hashSucc starts again
    // from bucket 0.
    if (list->cursor == n) {
      list->cursor = nullptr;
      list->cursorBucket = 0;
    }
    void* item = n->item;
    lst_freeNode(n);
    return item;
  }
  return nullptr;
}

namespace {
void* scan_from(SpecHashList* l, int bucket) {
  for (int b = bucket; b < l->size; ++b)
    if (l->buckets[b]) {
      l->cursorBucket = b;
      l->cursor = l->buckets[b];
      return l->cursor->item;
    }
  // The cursor is reset at the end, so one more lst_hashSucc begins a new walk.
  l->cursorBucket = 0;
  l->cursor = nullptr;
  return nullptr;
}
}  // namespace

void* lst_hashFirst(SpecHashList* list) { return list ? scan_from(list, 0) : nullptr; }

void* lst_hashSucc(SpecHashList* list) {
  if (!list) return nullptr;
  if (!list->cursor) return scan_from(list, list->cursorBucket);
  if (list->cursor->next) {
    list->cursor = list->cursor->next;
    return list->cursor->item;
  }
  return scan_from(list, list->cursorBucket + 1);
}

void* lst_hashCurrent(SpecHashList* list) { return list && list->cursor ? list->cursor->item : nullptr; }

void lst_deleteHashList(SpecHashList* list, void (*callback)(void* item)) {
  if (!list) return;
  for (int b = 0; b < list->size; ++b) {
    while (SpecListNode* n = list->buckets[b]) {
      // The node is unlinked and pooled before the callback runs, so the callback may free the
      // item.
      list->buckets[b] = n->next;
      void* item = n->item;
      lst_freeNode(n);
      if (callback) callback(item);
    }
  }
  std::free(list->buckets);
  std::free(list);
}

SpecOrderedList* lst_orderedNew() {
  auto* l = static_cast<SpecOrderedList*>(std::calloc(1, sizeof(SpecOrderedList)));
  return l;
}

void lst_orderedAppendAtLast(SpecOrderedList* list, void* item) {
  SpecListNode* n = cons(item, nullptr);
  if (list->tail) list->tail->next = n;
  else list->head = n;
  list->tail = n;
}

void lst_orderedInsertAtFirst(SpecOrderedList* list, void* item) {
  list->head = cons(item, list->head);
  if (!list->tail) list->tail = list->head;
}

void lst_orderedAppend(SpecOrderedList* list, void* item) {
  // current stays put, so repeated calls reverse: with A current, appending B and then C gives A,
  // C, B. Without a current node they keep the call order.
  if (!list->current || list->current == list->tail) return lst_orderedAppendAtLast(list, item);
  list->current->next = cons(item, list->current->next);
}

void lst_orderedInsert(SpecOrderedList* list, void* item) {
  if (!list->current || list->current == list->head) return lst_orderedInsertAtFirst(list, item);
  // The predecessor has to be searched from the head. current must belong to this list, or the
  // walk runs off its end.
  SpecListNode* p = list->head;
  while (p->next != list->current) p = p->next;
  p->next = cons(item, list->current);
}

void* lst_orderedDelete(SpecOrderedList* list) {
  SpecListNode* c = list->current;
  if (!c || !list->head) return nullptr;
  if (c == list->head) {
    list->head = c->next;
    if (list->tail == c) list->tail = nullptr;
  } else {
    SpecListNode* p = list->head;
    while (p->next != c) p = p->next;
    p->next = c->next;
    // The predecessor becomes the tail, so later appends link to a live node.
    if (list->tail == c) list->tail = p;
  }
  list->current = nullptr;
  void* item = c->item;
  lst_freeNode(c);
  return item;
}

SpecOrderedList* lst_orderedDeleteAll(SpecOrderedList* list) {
  if (!list) return nullptr;
  while (SpecListNode* n = list->head) {
    list->head = n->next;
    lst_freeNode(n);
  }
  list->tail = list->current = nullptr;
  return list;
}

void* lst_orderedFirst(SpecOrderedList* list) {
  list->current = list->head;
  return list->head ? list->head->item : nullptr;
}

void* lst_orderedSucc(SpecOrderedList* list) {
  if (!list->head || !list->current) return nullptr;
  // Past the end current is null, and further calls give null until lst_orderedFirst or
  // lst_orderedIndex sets it.
  list->current = list->current->next;
  return list->current ? list->current->item : nullptr;
}

void* lst_orderedIndex(SpecOrderedList* list, int n) {
  list->current = nullptr;
  if (n < 0) return nullptr;
  SpecListNode* p = list->head;
  for (int i = 0; p && i < n; ++i) p = p->next;
  list->current = p;
  return p ? p->item : nullptr;
}

void* lst_orderedCurrent(SpecOrderedList* list) {
  return list->head && list->current ? list->current->item : nullptr;
}

void lst_orderedPrint(SpecOrderedList* list) {
  if (!list || !list->head) {
    std::fputs("**Ordered List: NULL\n", stderr);
    return;
  }
  std::printf("**Ordered List: first=%10lx, last=%10lx, current=%10lx\n",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list->head)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list->tail)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list->current)));
  int i = 0;
  for (SpecListNode* n = list->head; n; n = n->next, ++i)
    std::fprintf(stderr, "  %2d item=%10lx  next=%10lx\n", i,
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(n->item)),
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(n->next)));
}
