// B-tree files and record files: descriptors, header, slot transfers, node
// cache, search, insertion with splits, deletion with underflow repair, and
// cursor moves.
#include "tester/bt/lio_btree.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_memory.h"
#include "tester/zip/cfio.h"

namespace {

constexpr int kMin = LIO_ITEMS / 2;  // n = 50

// right is the slot of the child whose keys lie between this item and the next one; it is 0 in a
// leaf. rec is the caller's record number.
struct Item {
  std::vector<uint8_t> key;  // key width bytes, as stored
  int32_t right = 0;
  int32_t rec = 0;
};

// left is the child with the keys below the first item, so a node with n items has n + 1 children,
// or none when left is 0.
struct Node {
  int32_t left = 0;
  std::vector<Item> items;
  int count() const { return static_cast<int>(items.size()); }
};

// slot -1 marks an empty entry. A changed node reaches the file only when its entry is reused or
// the tree is flushed.
struct CacheEntry {
  int32_t slot = -1;
  uint64_t stamp = 0;
  bool changed = false;
  Node node;
};

struct Tree {
  int handle = -1;
  // width includes the 4 serial bytes of a tree with duplicates, and nodeSize is the payload moved
  // per slot. A root of 0 means an empty tree.
  int32_t inUse = 0, nodeSize = 0, slotSize = 0, firstFree = 0, type = 0, nkeys = 0, width = 0,
          root = 0, dups = 0, lastSerial = 0;
  int32_t highest = 0;  // highest slot handed out (slots in use + free slots)
  // Cursor: slots from the root to the current node, the item index there,
  // the current key (with serial bytes).
  std::vector<int32_t> path;
  int index = -1;
  bool curValid = false;
  std::vector<uint8_t> cur;
  // Node cache; entries stay at fixed addresses. Entries touched by the
  // running operation are never reused while it runs.
  std::vector<std::unique_ptr<CacheEntry>> cache;
  int keyBytes() const { return width - (dups ? 4 : 0); }
  bool isTree() const { return type != LIO_RECORDS; }
};

Tree g_trees[LIO_MAX_TREES];
// One probe serves all trees, stored in file form with its serial. Searches, steps and deletions
// each overwrite it, so a key needed across them must be copied.
std::vector<uint8_t> g_probe(LIO_MAX_KEY);
int32_t g_probeRec = 0;
uint64_t g_stamp = 0;
uint64_t g_opStart = 0;  // stamps at or above belong to the running operation
bool g_inserting = false;
bool g_serialGiven = false;
bool g_removed = false;
std::vector<uint8_t> g_nodeBuf;

// Returns -2 so that callers can report and leave in one statement; as a failure passes outward,
// callers may push further entries on the error stack.
int fail(const char* name, const char* detail, int number = 0) {
  PBpushError(name, number, detail);
  return -2;
}

// Takes a new stamp as the boundary: cache entries touched earlier fall below it and may be
// reused, while later touches lie above it.
void begin_op() { g_opStart = ++g_stamp; }

Tree* tree_of(int t, const char* name, bool needTree) {
  if (t < 0 || t >= LIO_MAX_TREES || g_trees[t].handle < 0) {
    fail(name, "bad tree handle");
    return nullptr;
  }
  if (needTree && !g_trees[t].isTree()) {
    fail(name, "not a tree");
    return nullptr;
  }
  // A successful handle check also starts a new operation, so node pointers obtained before this
  // call are no longer protected from reuse.
  begin_op();
  return &g_trees[t];
}

// ---- slot transfers ----

bool seek_slot(Tree& t, int32_t slot, const char* name) {
  // Slots count from 1 and follow the header: with 1205-byte slots, slot 3 starts 2410 bytes after
  // it. The product is formed in 64 bits so that the range check sees the true offset.
  long long off = LIO_HEADER + static_cast<long long>(slot - 1) * t.slotSize;
  if (slot < 1 || off > INT32_MAX || cfseek(t.handle, static_cast<long>(off), SEEK_SET) != 0) {
    fail(name, "lseek failed");
    return false;
  }
  return true;
}

// Reads count bytes of a slot; bytes past the end of the file read as zeros.
bool read_slot(Tree& t, int32_t slot, void* buf, long count, const char* name) {
  if (!seek_slot(t, slot, name)) return false;
  long got = cfread(t.handle, buf, count);
  if (got < 0) {
    fail(name, "read failed");
    return false;
  }
  // A slot can be handed out before it is ever written, so a short read at the end of the file is
  // normal here.
  if (got < count) std::memset(static_cast<char*>(buf) + got, 0, count - got);
  return true;
}

bool write_slot(Tree& t, int32_t slot, const void* buf, long count, const char* name) {
  if (!seek_slot(t, slot, name)) return false;
  if (cfwrite(t.handle, buf, count) != count) {
    fail(name, "write failed");
    return false;
  }
  return true;
}

bool slot_ok(const Tree& t, int32_t slot) { return slot >= 1 && slot <= t.highest; }

// ---- keys ----

// Compares the key parts (without serial) by key type.
int cmp_keys(const Tree& t, const uint8_t* a, const uint8_t* b) {
  int n = t.keyBytes();
  switch (t.type) {
    case LIO_STRING: {
      int r = std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), n);
      return r < 0 ? -1 : r > 0;
    }
    case LIO_INTEGERS:
      // Integers are compared one by one as signed values, and the first difference decides. A
      // plain byte comparison would place negative numbers after positive ones.
      for (int i = 0; i + 4 <= n; i += 4) {
        int32_t x = static_cast<int32_t>(xpt_get_be32(a + i));
        int32_t y = static_cast<int32_t>(xpt_get_be32(b + i));
        if (x != y) return x < y ? -1 : 1;
      }
      return 0;
    default:
      return PBmemcmp(a, b, n);
  }
}

uint32_t serial_of(const Tree& t, const uint8_t* k) { return xpt_get_be32(k + t.keyBytes()); }

// Full comparison of the probe with a stored key. During an insertion into a
// tree with duplicates, the first stored key equal but for its serial hands
// the probe the next serial, which sorts it after every equal key.
int cmp_probe(Tree& t, const uint8_t* stored) {
  int r = cmp_keys(t, g_probe.data(), stored);
  if (r != 0 || !t.dups) return r;
  // The counter is shared by the whole tree and a key without an equal keeps serial 0: inserting
  // A, A, B, B into a new tree stores serials 0, 1, 0, 2. Once assigned, the serial takes part in
  // the remaining comparisons on the way down.
  if (g_inserting && !g_serialGiven) {
    g_serialGiven = true;
    ++t.lastSerial;
    xpt_put_be32(g_probe.data() + t.keyBytes(), static_cast<uint32_t>(t.lastSerial));
    return 1;
  }
  uint32_t a = serial_of(t, g_probe.data()), b = serial_of(t, stored);
  return a < b ? -1 : a > b;
}

// Caller's key into the probe (serial zeroed). Character keys stop at their
// NUL, so a short string is never read past its end.
void make_probe(const Tree& t, const void* key) {
  int n = t.keyBytes();
  // Clearing the full width pads short strings with zeros and sets serial 0, which sorts at or
  // before the stored copies of the key.
  std::memset(g_probe.data(), 0, t.width);
  const auto* k = static_cast<const uint8_t*>(key);
  if (t.type == LIO_STRING) {
    std::memcpy(g_probe.data(), k, strnlen(reinterpret_cast<const char*>(k), n));
  } else if (t.type == LIO_INTEGERS) {
    for (int i = 0; i < n / 4; ++i) {
      int32_t v;
      // Copied through memcpy, so the caller's key needs no particular alignment.
      std::memcpy(&v, k + 4 * i, 4);
      xpt_put_be32(g_probe.data() + 4 * i, static_cast<uint32_t>(v));
    }
  } else {
    std::memcpy(g_probe.data(), k, n);
  }
}

// Stored key (without serial) into the caller's buffer.
void put_key(const Tree& t, const uint8_t* stored, void* buffer) {
  if (!buffer) return;
  int n = t.keyBytes();
  auto* out = static_cast<uint8_t*>(buffer);
  if (t.type == LIO_INTEGERS) {
    for (int i = 0; i < n / 4; ++i) {
      int32_t v = static_cast<int32_t>(xpt_get_be32(stored + 4 * i));
      std::memcpy(out + 4 * i, &v, 4);
    }
  } else {
    std::memcpy(out, stored, n);
  }
}

// ---- node cache ----

void encode(const Tree& t, const Node& n, std::vector<uint8_t>& buf) {
  // The layout is a count byte, the left child, then items of width + 8 bytes. With 4-byte keys a
  // full node takes 5 + 100 * 12 = 1205 bytes; the unused tail stays zero.
  buf.assign(t.nodeSize, 0);
  if (n.count() > LIO_ITEMS) return;  // never happens: splits keep nodes at 100
  buf[0] = static_cast<uint8_t>(n.count());
  xpt_put_be32(&buf[1], static_cast<uint32_t>(n.left));
  size_t p = 5;
  for (const Item& it : n.items) {
    std::memcpy(&buf[p], it.key.data(), t.width);
    xpt_put_be32(&buf[p + t.width], static_cast<uint32_t>(it.right));
    xpt_put_be32(&buf[p + t.width + 4], static_cast<uint32_t>(it.rec));
    p += t.width + 8;
  }
}

// Checks and decodes a node: 1 to 100 items, child slots within the slots
// handed out, and either all children (inner node) or none (leaf).
bool decode(const Tree& t, const std::vector<uint8_t>& buf, Node& n) {
  int count = buf[0];
  // A slot that was never written reads as zeros and is refused here, as its count is 0.
  if (count < 1 || count > LIO_ITEMS) return false;
  n.left = static_cast<int32_t>(xpt_get_be32(&buf[1]));
  n.items.resize(count);
  size_t p = 5;
  bool leaf = n.left == 0;
  if (!leaf && !slot_ok(t, n.left)) return false;
  for (Item& it : n.items) {
    it.key.assign(buf.begin() + p, buf.begin() + p + t.width);
    it.right = static_cast<int32_t>(xpt_get_be32(&buf[p + t.width]));
    it.rec = static_cast<int32_t>(xpt_get_be32(&buf[p + t.width + 4]));
    if (leaf ? it.right != 0 : !slot_ok(t, it.right)) return false;
    p += t.width + 8;
  }
  return true;
}

bool write_entry(Tree& t, CacheEntry& e, const char* name) {
  encode(t, e.node, g_nodeBuf);
  if (!write_slot(t, e.slot, g_nodeBuf.data(), t.nodeSize, name)) return false;
  e.changed = false;
  return true;
}

// A cache entry to reuse: an empty one, else the least recently used one
// outside the running operation (a changed node in it is written first).
CacheEntry* take_entry(Tree& t, const char* name) {
  CacheEntry* best = nullptr;
  for (auto& e : t.cache) {
    if (e->slot < 0) return e.get();
    // Callers up the recursion still hold pointers to nodes of the running operation, so those
    // entries are passed over.
    if (e->stamp >= g_opStart) continue;
    if (!best || e->stamp < best->stamp) best = e.get();
  }
  if (!best) {  // only a damaged, very deep tree touches more than 20 nodes
    // Growing the vector moves only the owning pointers; the entries and the node pointers into
    // them stay where they are.
    t.cache.push_back(std::make_unique<CacheEntry>());
    return t.cache.back().get();
  }
  if (best->changed && !write_entry(t, *best, name)) return nullptr;
  // Emptied before the caller fills it, so a failed read cannot leave the old slot number on a
  // half-decoded node.
  best->slot = -1;
  return best;
}

CacheEntry* find_entry(Tree& t, int32_t slot) {
  for (auto& e : t.cache)
    if (e->slot == slot) return e.get();
  return nullptr;
}

// Returns the cached node, reading it on a miss. The new stamp keeps the entry from being reused
// until the operation ends, unless its slot is freed.
Node* fetch(Tree& t, int32_t slot) {
  if (!slot_ok(t, slot)) {
    fail("lioGetKey", "bad node slot");
    return nullptr;
  }
  if (CacheEntry* e = find_entry(t, slot)) {
    e->stamp = ++g_stamp;
    return &e->node;
  }
  CacheEntry* e = take_entry(t, "lioGetKey");
  if (!e) return nullptr;
  // The buffer is shared by all trees and take_entry may just have used it to write out another
  // node, so it is sized and filled only after that call.
  g_nodeBuf.resize(t.nodeSize);
  if (!read_slot(t, slot, g_nodeBuf.data(), t.nodeSize, "lioRdKey")) return nullptr;
  if (!decode(t, g_nodeBuf, e->node)) {
    fail("lioRdKey", "bad node");
    return nullptr;
  }
  // The entry takes on the slot only after the node has been decoded successfully.
  e->slot = slot;
  e->changed = false;
  e->stamp = ++g_stamp;
  return &e->node;
}

// Records that a cached node was altered; without it the alteration would be lost when the entry
// is reused. The node must still be in the cache.
bool mark(Tree& t, int32_t slot) {
  CacheEntry* e = find_entry(t, slot);
  if (!e) {
    fail("lioPutKey", "lioLookup failed");
    return false;
  }
  e->changed = true;
  e->stamp = ++g_stamp;
  return true;
}

int32_t avl(Tree& t, const char* name);
int32_t free_slot(Tree& t, int32_t slot, const char* name);

// A new empty node in the cache with a fresh slot; 0 on failure.
int32_t new_node(Tree& t) {
  // The entry comes first: if writing out its old node fails, no slot has been taken from the file
  // yet.
  CacheEntry* e = take_entry(t, "lioMakeKey");
  if (!e) return 0;
  int32_t slot = avl(t, "lioMakeKey");
  if (slot < 0) return 0;
  e->slot = slot;
  e->node = Node{};
  e->changed = true;
  e->stamp = ++g_stamp;
  return slot;
}

// Hands out a slot, the most recently freed one first, otherwise the next number after the
// highest. The first 4 bytes of a free slot name the next free one, 0 ending the list.
int32_t avl(Tree& t, const char* name) {
  int32_t s;
  if (t.firstFree != 0) {
    s = t.firstFree;
    uint8_t link[4];
    if (!slot_ok(t, s) || !read_slot(t, s, link, 4, name)) return fail(name, "read failed");
    int32_t next = static_cast<int32_t>(xpt_get_be32(link));
    // The next link is checked before it becomes the list head, so a damaged link leaves the
    // descriptor as it was.
    if (next != 0 && !slot_ok(t, next)) return fail(name, "bad free list");
    t.firstFree = next;
  } else {
    if (t.highest == INT32_MAX) return fail(name, "file full");
    s = ++t.highest;
  }
  ++t.inUse;
  return s;
}

int32_t free_slot(Tree& t, int32_t slot, const char* name) {
  if (!slot_ok(t, slot)) return fail(name, "bad slot");
  uint8_t link[4];
  xpt_put_be32(link, static_cast<uint32_t>(t.firstFree));
  // The link goes straight to the file, past the cache, and the head moves only once it is
  // written.
  if (!write_slot(t, slot, link, 4, name)) return -2;
  t.firstFree = slot;
  --t.inUse;
  // The cached copy is dropped unwritten; a later flush would otherwise overwrite the free-list
  // link with the old node.
  if (CacheEntry* e = find_entry(t, slot)) {
    e->slot = -1;
    e->changed = false;
  }
  return slot;
}

// ---- search ----

// Binary search of the probe in a node: sets lo/hi; returns the equal item's
// index or -1.
int bin_search(Tree& t, const Node& n, int& hi) {
  int lo = 0;
  hi = n.count() - 1;
  int found = -1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = cmp_probe(t, n.items[mid].key.data());
    // On equality both bounds move past mid, which ends the loop. For items 10, 20, 30 the probe
    // 25 ends with hi = 1 and the probe 5 with hi = -1, meaning the left child.
    if (c <= 0) hi = mid - 1;
    if (c >= 0) lo = mid + 1;
    if (c == 0) found = mid;
  }
  if (found >= 0) hi = found;
  return found;
}

// Searches the probe from the root, recording the path. Returns 1 when
// found (cursor at the key), 0 when not (path ends at the leaf, index = the
// last item below the probe, -1 when none), -2 on failure.
int bt_search(Tree& t) {
  t.path.clear();
  t.curValid = false;
  t.index = -1;
  int32_t slot = t.root;
  while (slot != 0) {
    // A sound path visits a slot once, so one longer than the number of slots shows a cycle in the
    // file.
    if (static_cast<int64_t>(t.path.size()) > t.highest) return fail("btSearch", "tree too deep");
    t.path.push_back(slot);
    Node* n = fetch(t, slot);
    if (!n) return fail("btSearch", "lioGetKey failed");
    int hi;
    int f = bin_search(t, *n, hi);
    if (f >= 0) {
      t.index = f;
      t.cur = n->items[f].key;
      t.curValid = true;
      return 1;
    }
    t.index = hi;
    // hi is the last item below the probe, so its right child covers the gap the probe falls in. A
    // leaf yields 0 and ends the loop.
    slot = hi < 0 ? n->left : n->items[hi].right;
  }
  return 0;
}

// The cursor's node and item; null when the cursor is not on an item.
const Item* cursor_item(Tree& t) {
  if (t.path.empty()) return nullptr;
  Node* n = fetch(t, t.path.back());
  if (!n || t.index < 0 || t.index >= n->count()) return nullptr;
  return &n->items[t.index];
}

int set_cursor(Tree& t, void* buffer) {
  const Item* it = cursor_item(t);
  if (!it) return fail("lioGetKey", "bad cursor");
  // The key is copied, so the cursor's key survives when the node leaves the cache. The record
  // number is the result of a successful call.
  t.cur = it->key;
  t.curValid = true;
  put_key(t, it->key.data(), buffer);
  return it->rec;
}

// Descends from slot along leftmost (or rightmost) children to a leaf.
int descend(Tree& t, int32_t slot, bool rightmost) {
  // Adds to the existing path without clearing it, so a step can go down from the current node;
  // bt_end clears the path first to start at the root.
  while (slot != 0) {
    if (static_cast<int64_t>(t.path.size()) > t.highest) return fail("btFirst", "tree too deep");
    t.path.push_back(slot);
    Node* n = fetch(t, slot);
    if (!n) return fail(rightmost ? "btLast" : "btFirst", "lioGetKey failed");
    t.index = rightmost ? n->count() - 1 : 0;
    slot = rightmost ? n->items.back().right : n->left;
  }
  return 0;
}

int bt_end(Tree& t, bool last) {
  t.path.clear();
  return descend(t, t.root, last);
}

// After an unsuccessful search: the first item not below the probe, in the
// leaf and then in each ancestor. 1 found (cursor there), 0 none, -2 failure.
int scan_up(Tree& t) {
  while (!t.path.empty()) {
    Node* n = fetch(t, t.path.back());
    if (!n) return -2;
    // The path stores slots but no item positions, so each node is scanned again. With leaf items
    // 1, 2 and parent item 5, the probe 3 finds nothing in the leaf and stops at 5.
    for (int i = 0; i < n->count(); ++i) {
      if (cmp_probe(t, n->items[i].key.data()) <= 0) {
        t.index = i;
        return 1;
      }
    }
    t.path.pop_back();
  }
  return 0;
}

// Moves the cursor one key on (or back). 1 moved, 0 at the end, -2 failure.
int step(Tree& t, bool forward) {
  if (!t.curValid) return fail("lioGetKey", "no current key");
  const Item* it = cursor_item(t);
  if (!it) return fail("lioGetKey", "bad cursor");
  Node* n = fetch(t, t.path.back());
  // In an inner node the neighbouring key lies below: the leftmost key under the right child going
  // forward, the rightmost key under the child before the item going back.
  int32_t child = forward ? it->right : (t.index == 0 ? n->left : n->items[t.index - 1].right);
  if (child != 0) {
    if (forward) {
      if (descend(t, child, false) < 0) return -2;
    } else if (descend(t, child, true) < 0) {
      return -2;
    }
    return 1;
  }
  if (forward ? t.index + 1 < n->count() : t.index > 0) {
    t.index += forward ? 1 : -1;
    return 1;
  }
  std::vector<int32_t> saved = t.path;
  int savedIndex = t.index;
  // At the edge of a leaf the neighbour is in an ancestor, found by comparing with the current
  // key. The copy includes the serial, so equal duplicates are told apart.
  std::memcpy(g_probe.data(), t.cur.data(), t.width);
  t.path.pop_back();
  while (!t.path.empty()) {
    Node* a = fetch(t, t.path.back());
    if (!a) return -2;
    if (forward) {
      // The first item above the current key in the nearest ancestor that has one is the next key
      // in order.
      for (int i = 0; i < a->count(); ++i)
        if (cmp_probe(t, a->items[i].key.data()) < 0) {
          t.index = i;
          return 1;
        }
    } else {
      for (int i = a->count() - 1; i >= 0; --i)
        if (cmp_probe(t, a->items[i].key.data()) > 0) {
          t.index = i;
          return 1;
        }
    }
    t.path.pop_back();
  }
  t.path = saved;  // the cursor was at the last (first) key: it stays
  t.index = savedIndex;
  return 0;
}

// ---- insertion ----

// Inserts the probe below slot. 1 when an item moves up (in `up`), 0 when
// done, -2 on failure. `result` receives the record number under the key.
int ins(Tree& t, int32_t slot, int64_t depth, Item& up, int32_t& result) {
  // Below a leaf the probe turns into an item moving up, so the leaf takes it in just as an inner
  // node takes one from a split child. A new key is counted only here.
  if (slot == 0) {
    up.key.assign(g_probe.begin(), g_probe.begin() + t.width);
    up.right = 0;
    up.rec = g_probeRec;
    result = g_probeRec;
    ++t.nkeys;
    return 1;
  }
  if (depth > t.highest) return fail("btInsert", "tree too deep");
  Node* n = fetch(t, slot);
  if (!n) return fail("btInsert", "lioGetKey failed");
  int hi;
  int f = bin_search(t, *n, hi);
  if (f >= 0) {
    // The key is present already: its stored record is reported and left unreplaced.
    result = n->items[f].rec;
    return 0;
  }
  int32_t child = hi < 0 ? n->left : n->items[hi].right;
  int r = ins(t, child, depth + 1, up, result);
  if (r != 1) return r;
  n = fetch(t, slot);
  if (!n) return -2;
  if (n->count() < LIO_ITEMS) {
    // The arriving item came from the child after item hi, so its key belongs directly behind that
    // item.
    n->items.insert(n->items.begin() + hi + 1, std::move(up));
    return mark(t, slot) ? 0 : -2;
  }
  // Split the 101 items: 50 stay, the 51st moves up, 50 go to a new node.
  std::vector<Item> all = std::move(n->items);
  all.insert(all.begin() + hi + 1, std::move(up));
  int32_t bslot = new_node(t);
  if (bslot == 0) return fail("btInsert", "lioMakeKey failed");
  n = fetch(t, slot);
  Node* b = fetch(t, bslot);
  if (!n || !b) return -2;
  // Items 0 to 49 stay, item 50 moves up and items 51 to 100 fill the new node.
  n->items.assign(std::make_move_iterator(all.begin()), std::make_move_iterator(all.begin() + kMin));
  up = std::move(all[kMin]);
  // The keys under the rising item's right child lie above it and below the new node's first item,
  // so that child becomes the new node's leftmost one. Its link must be saved before up.right is
  // pointed at the new node.
  b->left = up.right;
  b->items.assign(std::make_move_iterator(all.begin() + kMin + 1), std::make_move_iterator(all.end()));
  up.right = bslot;
  if (!mark(t, slot) || !mark(t, bslot)) return -2;
  return 1;
}

int tr_insert(Tree& t, int32_t& result) {
  Item up;
  g_inserting = true;
  g_serialGiven = false;
  int r = ins(t, t.root, 0, up, result);
  // Reset before the result is checked, so a failed insertion does not make later searches hand
  // out serials.
  g_inserting = false;
  if (r < 0) return fail("trInsert", "btInsert failed");
  // The root was split or the tree was empty. In the second case t.root is still 0, so the new
  // node becomes a leaf with one item.
  if (r == 1) {  // a new root
    int32_t rs = new_node(t);
    if (rs == 0) return fail("trInsert", "lioMakeKey failed");
    Node* n = fetch(t, rs);
    if (!n) return -2;
    n->left = t.root;
    n->items.push_back(std::move(up));
    t.root = rs;
  }
  return 0;
}

// ---- deletion ----

// Repairs node `a`, the child of parent `c` after item s (-1: its leftmost
// child), which has fewer than 50 items. Sets h when the parent underflows.
int underflow(Tree& t, int32_t cslot, int32_t aslot, int s, bool& h) {
  Node* c = fetch(t, cslot);
  Node* a = fetch(t, aslot);
  if (!c || !a) return fail("underflow", "lioGetKey failed");
  if (s < c->count() - 1) {  // right sibling
    Item sep = c->items[s + 1];
    int32_t bslot = sep.right;
    Node* b = fetch(t, bslot);
    if (!b) return fail("underflow", "lioGetKey failed");
    // k is the number of items to shift; the sibling keeps at least 50. With 100 in the sibling
    // and 49 in a, k = 51 / 2 = 25, giving 75 and 74. With 50 it is 0 and the nodes are merged.
    int k = (b->count() - (kMin - 1)) / 2;
    // The separator comes down to the end of a and takes the sibling's leftmost child, whose keys
    // lie between the two.
    sep.right = b->left;
    a->items.push_back(std::move(sep));
    if (k > 0) {
      for (int i = 0; i < k - 1; ++i) a->items.push_back(std::move(b->items[i]));
      // Item k - 1 replaces the separator in the parent. Its right child becomes the sibling's new
      // leftmost child, and its own link then points to the sibling.
      Item upItem = std::move(b->items[k - 1]);
      b->left = upItem.right;
      upItem.right = bslot;
      c->items[s + 1] = std::move(upItem);
      b->items.erase(b->items.begin(), b->items.begin() + k);
      h = false;
      if (!mark(t, bslot)) return -2;
    } else {
      // The merge joins 49 items, the separator and 50 items into one node of exactly 100.
      for (Item& it : b->items) a->items.push_back(std::move(it));
      c->items.erase(c->items.begin() + s + 1);
      if (free_slot(t, bslot, "underflow") < 0) return -2;
      // The parent lost an item and may now be short itself, which its own caller repairs. For the
      // root, lioDelete acts only when it has become empty.
      h = c->count() < kMin;
    }
  } else {  // the last child: left sibling
    Item sep = c->items[s];
    int32_t bslot = s == 0 ? c->left : c->items[s - 1].right;
    Node* b = fetch(t, bslot);
    if (!b) return fail("underflow", "lioGetKey failed");
    int k = (b->count() - (kMin - 1)) / 2;
    sep.right = a->left;
    if (k > 0) {
      int nb = b->count();
      std::vector<Item> front;
      // Collects the sibling's last k - 1 items, with the separator behind them, to keep the
      // order. With nb = 100 and k = 25, items 76 to 99 move, item 75 goes up and items 0 to 74
      // stay.
      for (int i = nb - k + 1; i < nb; ++i) front.push_back(std::move(b->items[i]));
      front.push_back(std::move(sep));
      Item upItem = std::move(b->items[nb - k]);
      a->left = upItem.right;
      upItem.right = aslot;
      c->items[s] = std::move(upItem);
      b->items.resize(nb - k);
      a->items.insert(a->items.begin(), std::make_move_iterator(front.begin()),
                      std::make_move_iterator(front.end()));
      h = false;
      if (!mark(t, bslot)) return -2;
    } else {
      b->items.push_back(std::move(sep));
      for (Item& it : a->items) b->items.push_back(std::move(it));
      c->items.erase(c->items.begin() + s);
      if (!mark(t, bslot)) return -2;
      if (!mark(t, cslot)) return -2;
      if (free_slot(t, aslot, "underflow") < 0) return -2;
      h = c->count() < kMin;
      // Returns here because freeing a's slot has removed it from the cache, and marking it below
      // would fail.
      return 0;
    }
  }
  if (!mark(t, aslot) || !mark(t, cslot)) return -2;
  return 0;
}

// Replaces item k of node aslot by the greatest key below child q (keeping
// item k's right child) and removes that key from its leaf.
int get_rep(Tree& t, int32_t pslot, int32_t aslot, int k, int64_t depth, bool& h) {
  if (depth > t.highest) return fail("getRep", "tree too deep");
  Node* p = fetch(t, pslot);
  if (!p) return fail("getRep", "lioGetKey failed");
  // Follows the last child down to the leaf holding the greatest key of the subtree, the direct
  // predecessor of the item being replaced.
  int32_t q = p->items.back().right;
  if (q != 0) {
    if (get_rep(t, q, aslot, k, depth + 1, h) < 0) return fail("getRep", "getRep failed");
    // The child gave up an item and may be short; it hangs behind the last item, hence the
    // position count - 1.
    if (h) {
      p = fetch(t, pslot);
      if (!p || underflow(t, pslot, q, p->count() - 1, h) < 0)
        return fail("getRep", "underflow failed");
    }
    return 0;
  }
  Node* a = fetch(t, aslot);
  if (!a) return fail("getRep", "lioGetKey failed");
  Item rep = std::move(p->items.back());
  p->items.pop_back();
  // The replacement takes over the right child of the item it displaces; as a leaf item its own
  // link was 0.
  rep.right = a->items[k].right;
  a->items[k] = std::move(rep);
  h = p->count() < kMin;
  if (!mark(t, pslot) || !mark(t, aslot)) return -2;
  return 0;
}

// Deletes the probe (an exact stored key) below slot.
int del(Tree& t, int32_t slot, int64_t depth, bool& h, int32_t& result) {
  h = false;
  // Past a leaf without a match: g_removed stays false, which lets lioDelete tell an absent key
  // from a deleted one with record 0.
  if (slot == 0) return 0;
  if (depth > t.highest) return fail("btDelete", "tree too deep");
  Node* n = fetch(t, slot);
  if (!n) return fail("btDelete", "lioGetKey failed");
  int hi;
  int f = bin_search(t, *n, hi);
  if (f >= 0) {
    result = n->items[f].rec;
    g_removed = true;
    int32_t q = f == 0 ? n->left : n->items[f - 1].right;
    // In a leaf the item is simply erased. In an inner node it separates two children, so get_rep
    // has to put another key in its place.
    if (q == 0) {
      n->items.erase(n->items.begin() + f);
      h = n->count() < kMin;
      return mark(t, slot) ? 0 : -2;
    }
    if (get_rep(t, q, slot, f, depth + 1, h) < 0) return fail("btDelete", "getRep failed");
    // q is the child after item f - 1; for f = 0 that gives -1, the position of the leftmost
    // child.
    if (h && underflow(t, slot, q, f - 1, h) < 0) return fail("btDelete", "underflow failed");
    return 0;
  }
  int32_t q = hi < 0 ? n->left : n->items[hi].right;
  if (del(t, q, depth + 1, h, result) < 0) return -2;
  if (h && underflow(t, slot, q, hi, h) < 0) return fail("btDelete", "underflow failed");
  return 0;
}

// ---- header ----

constexpr int kHeaderFields = 11;  // 4-byte fields from offset 4 to 44

bool load_header(Tree& t) {
  uint8_t h[LIO_HEADER];
  if (cfseek(t.handle, 0, SEEK_SET) != 0 || cfread(t.handle, h, LIO_HEADER) != LIO_HEADER) {
    fail("lioOpen", "read failed");
    return false;
  }
  int32_t f[kHeaderFields];
  // Field i lies at offset 4 + 4 * i, so the key width in f[5] is read from offset 24 and the root
  // in f[7] from offset 32.
  for (int i = 0; i < kHeaderFields; ++i) f[i] = static_cast<int32_t>(xpt_get_be32(h + 4 + 4 * i));
  t.inUse = f[0];
  t.nodeSize = f[1];
  t.firstFree = f[2];
  t.type = f[3];
  t.nkeys = f[4];
  t.width = f[5];
  t.root = f[7];
  t.dups = f[8];
  t.lastSerial = f[9];
  bool ok = xpt_get_be16(h) == 1 && t.inUse >= 0 && t.nodeSize > 0 && t.firstFree >= 0;
  if (t.type == LIO_RECORDS) {
    ok = ok && t.nodeSize <= (1 << 24);
  } else {
    // The node size must match the key width exactly, since decode and encode compute item offsets
    // from the width inside a buffer of nodeSize bytes. With duplicates the width is at least 5,
    // one key byte and the serial.
    ok = ok && (t.type == LIO_STRING || t.type == LIO_BYTES || t.type == LIO_INTEGERS) &&
         t.width >= 1 + 4 * (t.dups != 0) && t.width <= LIO_MAX_KEY &&
         t.nodeSize == LIO_ITEMS * (t.width + 8) + 5 && f[6] == LIO_ITEMS && t.nkeys >= 0 &&
         t.root >= 0 && (t.dups == 0 || t.dups == 1) &&
         (t.type != LIO_INTEGERS || t.keyBytes() % 4 == 0);
  }
  if (!ok) {
    fail("lioOpen", "bad header");
    return false;
  }
  // A free slot has to hold its 4-byte link, so records of 1 to 3 bytes still occupy 4.
  t.slotSize = t.nodeSize < 4 ? 4 : t.nodeSize;
  // The slots handed out are those in use and those on the free list; walk
  // it once, bounded by the slots the file holds.
  if (cfseek(t.handle, 0, SEEK_END) != 0) {
    fail("lioOpen", "lseek failed");
    return false;
  }
  long len = cftell(t.handle);
  // Rounded up so that a partly written last slot counts: 1210 bytes behind the header with
  // 1205-byte slots make 2.
  long long fileSlots = len > LIO_HEADER ? (len - LIO_HEADER + t.slotSize - 1) / t.slotSize : 0;
  int64_t nfree = 0;
  t.highest = INT32_MAX;
  for (int32_t s = t.firstFree; s != 0;) {
    uint8_t link[4];
    // A list longer than the number of slots in the file must loop, so the count ends the walk.
    if (s < 1 || s > fileSlots || nfree >= fileSlots || !read_slot(t, s, link, 4, "lioOpen")) {
      fail("lioOpen", "bad free list");
      return false;
    }
    ++nfree;
    s = static_cast<int32_t>(xpt_get_be32(link));
  }
  if (static_cast<int64_t>(t.inUse) + nfree > INT32_MAX) {
    fail("lioOpen", "bad header");
    return false;
  }
  // With 5 slots in use and 2 free, the highest slot is 7 and the next new one 8.
  t.highest = static_cast<int32_t>(t.inUse + nfree);
  if (t.isTree() && (t.root > t.highest || (t.root == 0) != (t.nkeys == 0))) {
    fail("lioOpen", "bad root slot");
    return false;
  }
  return true;
}

int write_header(Tree& t, const char* name) {
  uint8_t h[44];
  // The stored bytes are read back and only the fields that change in use are replaced, so the
  // type, sizes and remaining fields keep their values.
  if (cfseek(t.handle, 0, SEEK_SET) != 0 || cfread(t.handle, h, 44) != 44) return fail(name, "read failed");
  xpt_put_be32(h + 4, static_cast<uint32_t>(t.inUse));
  xpt_put_be32(h + 12, static_cast<uint32_t>(t.firstFree));
  xpt_put_be32(h + 20, static_cast<uint32_t>(t.nkeys));
  xpt_put_be32(h + 32, static_cast<uint32_t>(t.root));
  xpt_put_be32(h + 40, static_cast<uint32_t>(t.lastSerial));
  if (cfseek(t.handle, 0, SEEK_SET) != 0) return fail(name, "lseek failed");
  if (cfwrite(t.handle, h, 44) != 44) return fail(name, "write failed");
  return 0;
}

int empty_tree(const char* name) { return fail(name, "empty tree"); }

}  // namespace

void lioInit() {
  // Open trees are left alone; only closed descriptors are reset.
  for (Tree& t : g_trees)
    if (t.handle < 0) t = Tree{};
  g_probe.assign(LIO_MAX_KEY, 0);
}

int lioCreat2(const char* path, int width, int type, int duplicates, int compressed) {
  if (type != LIO_RECORDS && type != LIO_STRING && type != LIO_BYTES && type != LIO_INTEGERS)
    return fail("lioCreat", "Invalid key type");
  if (width < 1) return fail("lioCreat", "Invalid key width");
  // width counts integers for integer keys and bytes otherwise. One integer with duplicates gives
  // 4 + 4 = 8 bytes, and the sum is formed in 64 bits before the limits are checked.
  int64_t w = width;
  if (type == LIO_INTEGERS) w *= 4;
  if (type != LIO_RECORDS && duplicates) w += 4;
  if (type != LIO_RECORDS && w > LIO_MAX_KEY) return fail("lioCreat", "Key too large");
  if (type == LIO_RECORDS && w > (1 << 24)) return fail("lioCreat", "Key too large");
  if (PBfileExists(path) && std::remove(path) != 0) return fail("lioCreat", "unlink failed");
  int h = cfopen(path, compressed ? 1 : 0);
  if (h < 0) return fail("lioCreat", "open failed");
  uint8_t hdr[LIO_HEADER] = {};
  xpt_put_be16(hdr, 1);
  bool tree = type != LIO_RECORDS;
  // Fields left at zero describe an empty file: no slots in use, no free list, no keys and no
  // root.
  xpt_put_be32(hdr + 8, static_cast<uint32_t>(tree ? LIO_ITEMS * (w + 8) + 5 : w));
  xpt_put_be32(hdr + 16, static_cast<uint32_t>(type));
  xpt_put_be32(hdr + 24, static_cast<uint32_t>(w));
  xpt_put_be32(hdr + 28, LIO_ITEMS);
  xpt_put_be32(hdr + 36, tree && duplicates ? 1 : 0);
  if (cfwrite(h, hdr, LIO_HEADER) != LIO_HEADER) {
    cfclose(h);
    return fail("lioCreat", "write failed");
  }
  if (cfclose(h) != 0) return fail("lioCreat", "close failed");
  // Reopening passes the new file through the same header checks as an existing one and assigns
  // its descriptor.
  int t = lioOpen(path);
  if (t < 0) return fail("lioCreat", "lioOpen failed");
  return t;
}

int lioCreat(const char* path, int width, int type, int duplicates) {
  return lioCreat2(path, width, type, duplicates, 1);
}

int lioOpen(const char* path) {
  int t = 0;
  while (t < LIO_MAX_TREES && g_trees[t].handle >= 0) ++t;
  if (t == LIO_MAX_TREES) return fail("lioOpen", "No more tree descriptors available");
  Tree& tr = g_trees[t];
  tr = Tree{};
  // The handle layer would create a missing file as a new container.
  tr.handle = PBfileExists(path) ? cfopen(path, 2) : -1;
  if (tr.handle < 0) {
    tr.handle = -1;
    return fail("lioOpen", path, 81);
  }
  if (!load_header(tr)) {
    cfclose(tr.handle);
    tr = Tree{};
    return -2;
  }
  // Record files get no cache: lioRead and lioWrite transfer their slots directly.
  if (tr.isTree()) {
    for (int i = 0; i < LIO_CACHE_NODES; ++i) tr.cache.push_back(std::make_unique<CacheEntry>());
  }
  return t;
}

int lioFlush(int tree) {
  Tree* t = tree_of(tree, "lioFlush", false);
  if (!t) return -2;
  // Changed nodes go out before the header that refers to them, and the flush of the handle comes
  // last.
  for (auto& e : t->cache)
    if (e->slot >= 0 && e->changed && !write_entry(*t, *e, "lioWrtKey")) return fail("lioFlush", "lioWrtKey failed");
  if (write_header(*t, "lioFlush") < 0) return -2;
  if (cfflush(t->handle) != 0) return fail("lioFlush", "write failed");
  return 0;
}

int lioClose(int tree) {
  Tree* t = tree_of(tree, "lioClose", false);
  if (!t) return -2;
  int r = 0;
  // The close goes on after a failed flush: the handle is closed and the descriptor released, so
  // the tree number cannot be used again to retry.
  if (lioFlush(tree) < 0) r = fail("lioClose", "lioFlush failed");
  if (cfclose(t->handle) != 0 && r == 0) r = fail("lioClose", "close failed");
  *t = Tree{};
  return r;
}

int lioSize(int tree) {
  Tree* t = tree_of(tree, "lioSize", false);
  // Counts keys for a tree but slots in use for a record file.
  return !t ? -2 : t->isTree() ? t->nkeys : t->inUse;
}

int lioPSize(int tree) {
  Tree* t = tree_of(tree, "lioPSize", false);
  return t ? t->nodeSize : -2;
}

int lioDup(int tree) {
  Tree* t = tree_of(tree, "lioDup", false);
  return t ? t->dups : -2;
}

int lioAvl(int tree) {
  Tree* t = tree_of(tree, "lioAvl", false);
  return t ? avl(*t, "lioAvl") : -2;
}

int lioFree(int tree, int slot) {
  Tree* t = tree_of(tree, "lioFree", false);
  return t ? free_slot(*t, slot, "lioFree") : -2;
}

int lioRead(int file, int slot, void* buffer) {
  Tree* t = tree_of(file, "lioRead", false);
  if (!t) return -2;
  if (!slot_ok(*t, slot)) return fail("lioRead", "bad slot");
  if (!read_slot(*t, slot, buffer, t->nodeSize, "lioRead")) return -2;
  return t->nodeSize;
}

int lioWrite(int file, int slot, const void* buffer) {
  Tree* t = tree_of(file, "lioWrite", false);
  if (!t) return -2;
  if (!slot_ok(*t, slot)) return fail("lioWrite", "bad slot");
  if (!write_slot(*t, slot, buffer, t->nodeSize, "lioWrite")) return -2;
  return t->nodeSize;
}

int lioInsert(int tree, const void* key, int32_t record) {
  Tree* t = tree_of(tree, "lioInsert", true);
  if (!t) return -2;
  make_probe(*t, key);
  g_probeRec = record;
  int32_t result = 0;
  if (tr_insert(*t, result) < 0) return fail("lioInsert", "trInsert failed");
  // Splits may have moved items, so the path is built anew. The probe now carries its serial,
  // which puts the cursor on exactly the inserted copy, or on the existing key when nothing was
  // added.
  if (bt_search(*t) != 1) return fail("lioInsert", "btSearch failed");
  return result;
}

namespace {
// Positions at the first duplicate of the probe (serial 0): 1 found, 0 not.
int search_first(Tree& t) {
  int r = bt_search(t);
  if (r != 0 || !t.dups) return r;
  std::vector<uint8_t> want(g_probe.begin(), g_probe.begin() + t.width);
  // The copy with serial 0 may have been deleted, so a miss is not final: the next greater stored
  // key may still be a duplicate with a higher serial.
  r = scan_up(t);
  if (r <= 0) return r;
  const Item* it = cursor_item(t);
  if (!it || cmp_keys(t, want.data(), it->key.data()) != 0) {
    t.curValid = false;
    return 0;
  }
  t.cur = it->key;
  t.curValid = true;
  return 1;
}
}  // namespace

int lioSearch(int tree, const void* key) {
  Tree* t = tree_of(tree, "lioSearch", true);
  if (!t) return -2;
  make_probe(*t, key);
  int r = search_first(*t);
  if (r < 0) return fail("lioSearch", "btSearch failed");
  return r == 1 ? cursor_item(*t)->rec : 0;
}

int lioSerNum(int tree, const void* key, int32_t record) {
  Tree* t = tree_of(tree, "lioSerNum", true);
  if (!t) return -2;
  make_probe(*t, key);
  // Kept apart from the probe, which step overwrites with the current key when it climbs out of a
  // leaf.
  std::vector<uint8_t> want(g_probe.begin(), g_probe.begin() + t->width);
  int r = search_first(*t);
  if (r < 0) return fail("lioSerNum", "btSearch failed");
  // Walks through the equal keys in serial order until the record matches or the key changes; the
  // bound on n ends the walk in a damaged tree.
  for (int64_t n = 0; r == 1 && n <= t->nkeys; ++n) {
    const Item* it = cursor_item(*t);
    if (!it) return fail("lioSerNum", "lioGetKey failed");
    if (cmp_keys(*t, want.data(), it->key.data()) != 0) break;
    if (it->rec == record) return record;
    if (!t->dups) break;
    r = step(*t, true);
    if (r < 0) return fail("lioSerNum", "lioGetKey failed");
    if (r == 0) break;
    // Refreshes the stored cursor key, which the next step needs when it climbs to an ancestor.
    if (set_cursor(*t, nullptr) < 0) return -2;
  }
  return 0;
}

int lioSrPrtl(int tree, const void* key, void* buffer) {
  Tree* t = tree_of(tree, "lioSrPrtl", true);
  if (!t) return -2;
  if (t->nkeys == 0 || t->root == 0) return empty_tree("lioSrPrtl");
  make_probe(*t, key);
  int r = bt_search(*t);
  // Falls back from the exact key to the next greater one, then to the last key. With keys 10, 20,
  // 30 the probe 15 gives 20 and the probe 35 gives 30.
  if (r == 0) r = scan_up(*t);
  if (r == 0) r = bt_end(*t, true) < 0 ? -2 : 1;
  if (r < 0) return fail("lioSrPrtl", "btSearch failed");
  return set_cursor(*t, buffer);
}

int lioFirst(int tree, void* buffer) {
  Tree* t = tree_of(tree, "lioFirst", true);
  if (!t) return -2;
  if (t->nkeys == 0 || t->root == 0) return empty_tree("lioFirst");
  if (bt_end(*t, false) < 0) return fail("lioFirst", "btFirst failed");
  return set_cursor(*t, buffer);
}

int lioLast(int tree, void* buffer) {
  Tree* t = tree_of(tree, "lioLast", true);
  if (!t) return -2;
  if (t->nkeys == 0 || t->root == 0) return empty_tree("lioLast");
  if (bt_end(*t, true) < 0) return fail("lioLast", "btLast failed");
  return set_cursor(*t, buffer);
}

namespace {
int move(int tree, void* buffer, bool forward) {
  const char* name = forward ? "lioNext" : "lioPrev";
  Tree* t = tree_of(tree, name, true);
  if (!t) return -2;
  if (t->nkeys == 0 || t->root == 0) return empty_tree(name);
  if (!t->curValid) {  // no cursor yet (or its key was deleted): start at an end
    if (bt_end(*t, !forward) < 0) return fail(name, forward ? "btFirst failed" : "btLast failed");
    return set_cursor(*t, buffer);
  }
  // A step that finds no further key returns 0 and leaves the cursor in place, so lioNext on the
  // last key delivers that key again instead of an end mark.
  if (step(*t, forward) < 0) return fail(name, "lioGetKey failed");
  return set_cursor(*t, buffer);
}
}  // namespace

int lioNext(int tree, void* buffer) { return move(tree, buffer, true); }
int lioPrev(int tree, void* buffer) { return move(tree, buffer, false); }

int lioDelete(int tree, const void* key) {
  Tree* t = tree_of(tree, "lioDelete", true);
  if (!t) return -2;
  if (t->nkeys == 0 || t->root == 0) return 0;
  // A null key means the key under the cursor; without a valid cursor nothing is deleted.
  if (key) {
    make_probe(*t, key);
    int r = search_first(*t);
    if (r < 0) return fail("lioDelete", "btSearch failed");
    if (r == 0) return 0;
  } else if (!t->curValid) {
    return 0;
  }
  // The full stored key with its serial becomes the probe, so among duplicates exactly the one
  // under the cursor is removed.
  std::memcpy(g_probe.data(), t->cur.data(), t->width);
  bool h = false;
  int32_t result = 0;
  g_removed = false;
  if (del(*t, t->root, 0, h, result) < 0) return fail("lioDelete", "btDelete failed");
  // Repairs may have moved or merged the nodes on the path, so the next move starts at an end of
  // the tree.
  t->curValid = false;
  t->path.clear();
  if (!g_removed) return 0;
  Node* r = fetch(*t, t->root);
  if (!r) return fail("lioDelete", "lioGetKey failed");
  // The root empties when its last two children merge or the last key goes. Its left link is then
  // the merged child, or 0 for an empty tree, so it becomes the new root in both cases.
  if (r->count() == 0) {
    int32_t old = t->root;
    t->root = r->left;
    if (free_slot(*t, old, "lioDelete") < 0) return -2;
  }
  --t->nkeys;
  return result;
}
