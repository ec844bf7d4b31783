/*
 * Implements hash tables whose buckets are singly linked chains of nodes pointing at the callers'
 * items. A handle selects a table from a global vector, and the table's own hash function then
 * selects the bucket. Inserting may enlarge the bucket array and relink the nodes. Each table
 * holds a single iteration cursor, so two walks over the same table cannot be nested.
 */
#include "tester/util/qrb_hash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"

namespace {

struct Node {
  void* item;
  Node* next;
};

// iter_node is the node to be returned next, not the one returned last; when it is null, the
// search goes on after iter_bucket.
struct QRBhashTable {
  HashCmpFn cmp;
  HashFn hash;
  Node** buckets;
  int nbuckets;
  int count;
  int iter_bucket;
  Node* iter_node;
};

// A handle is the index plus one. Destroyed tables leave a null slot, and the vector never
// shrinks, so the other handles keep their meaning.
std::vector<QRBhashTable*> g_tables;

QRBhashTable* table(int handle) { return g_tables[static_cast<size_t>(handle - 1)]; }

int bucket_of(const QRBhashTable* t, const void* item) {
  // The unsigned casts keep the index in range for negative hashes: -1 becomes 4294967295, which
  // is bucket 7 of 8.
  return static_cast<int>(static_cast<uint32_t>(t->hash(item)) % static_cast<uint32_t>(t->nbuckets));
}

void* advance(QRBhashTable* t) {
  while (!t->iter_node) {
    if (++t->iter_bucket >= t->nbuckets) return nullptr;
    t->iter_node = t->buckets[t->iter_bucket];
  }
  Node* n = t->iter_node;
  // The cursor moves on before the item is handed out, which is why the caller may delete that
  // item during a walk.
  t->iter_node = n->next;
  return n->item;
}

}  // namespace

int QRBhashCreate(int buckets, HashCmpFn cmp, HashFn hash) {
  if (buckets < 8) buckets = 8;
  auto* t = static_cast<QRBhashTable*>(XMalloc(sizeof(QRBhashTable)));
  t->cmp = cmp;
  t->hash = hash;
  t->buckets = static_cast<Node**>(XCalloc(static_cast<size_t>(buckets), sizeof(Node*)));
  t->nbuckets = buckets;
  t->count = 0;
  t->iter_bucket = -1;
  t->iter_node = nullptr;
  for (size_t i = 0; i < g_tables.size(); ++i) {
    if (!g_tables[i]) {
      g_tables[i] = t;
      return static_cast<int>(i) + 1;
    }
  }
  if (g_tables.size() == g_tables.capacity()) g_tables.reserve(g_tables.size() + 16);
  g_tables.push_back(t);
  return static_cast<int>(g_tables.size());
}

void HashDestroy(int handle) {
  QRBhashTable* t = table(handle);
  if (!t) return;
  for (int b = 0; b < t->nbuckets; ++b) {
    for (Node* n = t->buckets[b]; n;) {
      Node* next = n->next;
      std::free(n);
      n = next;
    }
  }
  std::free(t->buckets);
  std::free(t);
  g_tables[static_cast<size_t>(handle - 1)] = nullptr;
}

int HashInsert(int handle, void* item) {
  QRBhashTable* t = table(handle);
  // Growth comes before the insert, so with 8 buckets the ninth item doubles them to 16. The nodes
  // are relinked rather than copied; a walk in progress would then follow the new chains and could
  // skip or repeat items.
  if (t->count >= t->nbuckets) {
    int grown = t->nbuckets * 2;
    auto** fresh = static_cast<Node**>(XCalloc(static_cast<size_t>(grown), sizeof(Node*)));
    // The old array is still in place here, so the table stays usable and only the new item is not
    // stored.
    if (!fresh) {
      PBpushError("HashInsert", 82, nullptr);
      return -2;
    }
    Node** old = t->buckets;
    int old_count = t->nbuckets;
    t->buckets = fresh;
    // Must be set before the loop, since bucket_of divides by t->nbuckets.
    t->nbuckets = grown;
    for (int b = 0; b < old_count; ++b) {
      for (Node* n = old[b]; n;) {
        Node* next = n->next;
        int nb = bucket_of(t, n->item);
        n->next = fresh[nb];
        fresh[nb] = n;
        n = next;
      }
    }
    std::free(old);
  }
  auto* n = static_cast<Node*>(XMalloc(sizeof(Node)));
  int b = bucket_of(t, item);
  n->item = item;
  n->next = t->buckets[b];
  t->buckets[b] = n;
  ++t->count;
  return 0;
}

void* HashLookup(int handle, const void* key) {
  QRBhashTable* t = table(handle);
  for (Node* n = t->buckets[bucket_of(t, key)]; n; n = n->next) {
    // The key is the first argument and the stored item the second, which matters to a comparison
    // that treats them differently.
    if (t->cmp(key, n->item) == 0) return n->item;
  }
  return nullptr;
}

void QRBhashDelete(int handle, const void* item) {
  QRBhashTable* t = table(handle);
  int start = bucket_of(t, item);
  int b = start;
  // Compares pointers, not contents, and wraps around: a start at 6 of 8 visits 6, 7, 0 and so on
  // to 5. A pointer stored twice loses one node per call, and an absent one changes nothing.
  do {
    for (Node** link = &t->buckets[b]; *link; link = &(*link)->next) {
      Node* n = *link;
      if (n->item == item) {
        *link = n->next;
        // Keeps the cursor off the node about to be freed.
        if (t->iter_node == n) t->iter_node = n->next;
        std::free(n);
        --t->count;
        return;
      }
    }
    b = (b + 1) % t->nbuckets;
  } while (b != start);
}

void* HashFirst(int handle) {
  QRBhashTable* t = table(handle);
  t->iter_bucket = -1;
  t->iter_node = nullptr;
  return advance(t);
}

void* HashNext(int handle) { return advance(table(handle)); }

int HashCount(int handle) { return table(handle)->count; }
int HashBuckets(int handle) { return table(handle)->nbuckets; }

void HashStatistics(int handle, void (*print)(const char* text), void (*each)(void* item)) {
  QRBhashTable* t = table(handle);
  int used = 0;
  int longest = 0;
  char line[128];
  for (int b = 0; b < t->nbuckets; ++b) {
    int len = 0;
    for (Node* n = t->buckets[b]; n; n = n->next) {
      if (each) each(n->item);
      ++len;
    }
    if (len > 0) {
      ++used;
      if (len > longest) longest = len;
      std::snprintf(line, sizeof line, "Table Entry[%d]: chain length = %d\n", b, len);
      print(line);
    }
  }
  // The average covers only the buckets in use and is cut to a whole number: 7 items in 3 chains
  // give 2.
  std::snprintf(line, sizeof line, "\nAverage Chain = %d, Max Chain = %d, Used Entries %d of %d\n\n",
                used ? t->count / used : t->count, longest, used, t->nbuckets);
  print(line);
}

int32_t QRBhashString(const char* text) {
  if (!text) return 0;
  int32_t sum = 0;
  // The cast makes bytes above 127 negative whether or not plain char is signed. Order does not
  // count: "ab" and "ba" both give 195.
  for (const char* p = text; *p; ++p) sum += static_cast<signed char>(*p);
  return sum;
}

int HashCmpStr(const char* a, const char* b) {
  if (a && b) return std::strcmp(a, b);
  if (!a && !b) return 0;
  return a ? -1 : 1;
}
