// StrTableImpl: a table from character strings to untyped pointers, built
// on Table; StrTableIteratorImpl walks it. Keys are not copied: the caller
// keeps the text alive (StrRef texts live for the whole run). Also the gate
// key zVgateKey (gate name and input count) of the Verilog reader.
#pragma once

#include <cstring>

#include "ridovedor/strref.h"
#include "ridovedor/table.h"

namespace rv {

// A pointer to a zero-terminated text; null equals "".
struct StrTableKey {
  const char* text;
};
inline unsigned key_to_hash(const StrTableKey& k) { return key_to_hash_text(k.text); }
inline unsigned table_hash(const StrTableKey& k) { return table_hash_text(k.text); }
inline bool table_equal(const StrTableKey& a, const StrTableKey& b) {
  return std::strcmp(a.text ? a.text : "", b.text ? b.text : "") == 0;
}

// A built-in gate of a given input count: equal names and equal counts.
struct zVgateKey {
  StrRef name;
  int count;
};
inline unsigned key_to_hash(const zVgateKey& k) { return key_to_hash(k.name) ^ static_cast<unsigned>(k.count); }
inline unsigned table_hash(const zVgateKey& k) { return table_hash(k.name) ^ static_cast<unsigned>(k.count); }
inline bool table_equal(const zVgateKey& a, const zVgateKey& b) { return a.count == b.count && a.name == b.name; }

class StrTableImpl {
 public:
  using TableType = Table<StrTableKey, void*>;
  explicit StrTableImpl(int size) : table_(size) {}
  // Adds the entry; an equal key already present is hidden, not replaced.
  void insert(const char* key, void* value) { table_.insert(StrTableKey{key}, value); }
  // 1 and the value of the newest equal key, or 0.
  int find(const char* key, void*& value) const { return table_.find(StrTableKey{key}, value); }
  // As find, and removes that entry.
  int find_r(const char* key, void*& value) { return table_.find_and_remove(StrTableKey{key}, value); }
  // Among the entries with an equal key (newest first), finds the one whose
  // value equals `value` and returns 1 with the value of the next such entry
  // after it in `value`; 0 when there is none.
  int find_n(const char* key, void*& value) const;
  // Removes the newest entry with an equal key.
  void remove(const char* key) { table_.remove(StrTableKey{key}); }
  const TableType& table() const { return table_; }

 private:
  TableType table_;
};

class StrTableIteratorImpl {
 public:
  explicit StrTableIteratorImpl(const StrTableImpl& t) : it_(t.table()) {}
  void reset(const StrTableImpl& t) { it_.reset(t.table()); }
  int more() const { return it_.more(); }
  int next() { return it_.next(); }
  const char* cur_key() const { return it_.key().text; }
  void* cur_value() const { return it_.value(); }

 private:
  TableIterator<StrTableKey, void*> it_;
};

// Typed view of a string table.
template <class T>
class StrTable : public StrTableImpl {
 public:
  explicit StrTable(int size) : StrTableImpl(size) {}
  void insert(const char* key, T* value) { StrTableImpl::insert(key, value); }
  int find(const char* key, T*& value) const {
    void* v = nullptr;
    int r = StrTableImpl::find(key, v);
    if (r) value = static_cast<T*>(v);
    return r;
  }
  int find_r(const char* key, T*& value) {
    void* v = nullptr;
    int r = StrTableImpl::find_r(key, v);
    if (r) value = static_cast<T*>(v);
    return r;
  }
};

}  // namespace rv
