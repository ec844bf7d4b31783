// Table: the stitcher's associative container, a chained hash table, and
// TableIterator that walks it.
//
// A key type provides `table_hash(key)` and `table_equal(a, b)` (found by
// argument-dependent lookup); pointer keys compare by identity. The bucket
// is the hash masked by the bucket count; `bucket_of` tells it. Insertion puts
// the new node at the head of its chain and never looks for an equal key, so
// the newest of several equal keys hides the older ones: `find` and
// `find_and_remove` take the newest, and removing it uncovers the next.
// Iteration runs over the buckets in ascending index and, inside a bucket,
// from the newest node to the oldest.
//
// The table starts with max(32, the smallest power of two not below the
// requested size) buckets. It doubles its buckets when it holds more than two
// entries per bucket; a split keeps the relative order of every chain, so
// lookup still finds the newest equal key first. Pointer keys are hashed by
// their address with the bits mixed, since the low bits of addresses are
// mostly zero.
#pragma once

#include <cstdint>
#include <vector>

namespace rv {

// Hash of a pointer key: the address with its bits mixed.
inline unsigned table_hash(const void* p) {
  auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return static_cast<unsigned>(x);
}
inline bool table_equal(const void* a, const void* b) { return a == b; }

template <class K, class V>
class TableIterator;

template <class K, class V>
class Table {
 public:
  struct Node {
    K key;
    V value;
    Node* next;
  };

  explicit Table(int size) {
    unsigned n = 32;
    while (size > 0 && n < static_cast<unsigned>(size)) n *= 2;
    buckets_.assign(n, nullptr);
    mask_ = n - 1;
  }
  ~Table() {
    for (Node* head : buckets_) {
      while (head) {
        Node* next = head->next;
        delete head;
        head = next;
      }
    }
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Adds an entry at the head of its chain (an equal key is hidden).
  void insert(const K& key, const V& value) {
    if (count_ + 1 > 2 * buckets_.size()) grow();
    Node*& head = buckets_[table_hash(key) & mask_];
    head = new Node{key, value, head};
    ++count_;
  }
  // 1 and the value of the newest equal key, or 0.
  int find(const K& key, V& value) const {
    for (Node* n = buckets_[table_hash(key) & mask_]; n; n = n->next) {
      if (table_equal(n->key, key)) {
        value = n->value;
        return 1;
      }
    }
    return 0;
  }
  // Unlinks the newest equal key, returns its value and 1; 0 when absent.
  int find_and_remove(const K& key, V& value) {
    for (Node** link = &buckets_[table_hash(key) & mask_]; *link; link = &(*link)->next) {
      Node* n = *link;
      if (table_equal(n->key, key)) {
        value = n->value;
        *link = n->next;
        delete n;
        --count_;
        return 1;
      }
    }
    return 0;
  }
  // Removes the newest entry with an equal key.
  void remove(const K& key) {
    V dummy{};
    find_and_remove(key, dummy);
  }
  // The head of the chain holding `key` (for walks over equal keys).
  Node* chain(const K& key) const { return buckets_[table_hash(key) & mask_]; }
  int bucket_count() const { return static_cast<int>(buckets_.size()); }
  int bucket_of(const K& key) const { return static_cast<int>(table_hash(key) & mask_); }
  int size() const { return static_cast<int>(count_); }

 private:
  friend class TableIterator<K, V>;
  // Doubles the buckets. Every node of an old chain goes to one of two new
  // chains and is appended there in walk order, keeping newest first.
  void grow() {
    std::vector<Node*> fresh(buckets_.size() * 2, nullptr);
    std::vector<Node*> tails(fresh.size(), nullptr);
    unsigned mask = static_cast<unsigned>(fresh.size()) - 1;
    for (Node* head : buckets_) {
      while (head) {
        Node* next = head->next;
        unsigned b = table_hash(head->key) & mask;
        head->next = nullptr;
        if (tails[b])
          tails[b]->next = head;
        else
          fresh[b] = head;
        tails[b] = head;
        head = next;
      }
    }
    buckets_.swap(fresh);
    mask_ = mask;
  }
  std::vector<Node*> buckets_;
  unsigned mask_ = 0;
  std::size_t count_ = 0;
};

// Walks a table: buckets ascending, newest first inside a bucket. An iterator
// does not survive the removal of its current node or a growing insertion.
template <class K, class V>
class TableIterator {
 public:
  TableIterator() = default;
  explicit TableIterator(const Table<K, V>& t) { reset(t); }
  // Positions on the first node of the lowest non-empty bucket, or past the end.
  void reset(const Table<K, V>& t) {
    table_ = &t;
    bucket_ = 0;
    node_ = nullptr;
    seek();
  }
  // Moves on; 0 when the end is passed.
  int next() {
    if (node_ == nullptr) return 0;
    node_ = node_->next;
    if (node_ == nullptr) {
      ++bucket_;
      seek();
    }
    return node_ != nullptr;
  }
  // 1 while a node is current.
  int more() const { return node_ != nullptr; }
  const K& key() const { return node_->key; }
  V& value() const { return node_->value; }
  int bucket() const { return static_cast<int>(bucket_); }

 private:
  void seek() {
    while (bucket_ < table_->buckets_.size() && table_->buckets_[bucket_] == nullptr) ++bucket_;
    node_ = bucket_ < table_->buckets_.size() ? table_->buckets_[bucket_] : nullptr;
  }
  const Table<K, V>* table_ = nullptr;
  std::size_t bucket_ = 0;
  typename Table<K, V>::Node* node_ = nullptr;
};

}  // namespace rv
