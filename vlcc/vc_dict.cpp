// The compiler's dictionary walk and pointer keys (see vc_dict.h).
#include "vlcc/vc_dict.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace vc {

namespace {

const dict_entry* entry_of(const xreflist* cell) {
  return static_cast<const dict_entry*>(cell->value);
}

// The value entry of `key`, or null when the key is not stored; the path is
// followed exactly or ignoring case, as the base library's operations do.
const dict_entry* find_value_entry(std::string_view key, const ::dict* d, bool ci = false) {
  const ::dict* node = d;
  for (char ch : key) {
    const int c = static_cast<unsigned char>(ch);
    node = static_cast<const ::dict*>(ci ? valueof_ci(node, c) : valueof(node, c));
    if (!node) return nullptr;
  }
  auto* head = const_cast<::dict*>(node);
  xreflist* cell = xreflist_locate('\0', head);
  return cell == head ? nullptr : entry_of(cell);
}

// Collects every stored key in walk order. Entries are linked at the front
// of a node, so walking a node's cells backwards from its last cell gives
// the order in which they were made.
std::vector<std::string> collect_keys(const ::dict* d) {
  std::vector<std::string> keys;
  struct Frame {
    const ::dict* node;
    const xreflist* cell;  // the next cell to look at, going backwards
  };
  std::string key;
  std::vector<Frame> stack;
  auto enter = [&](const ::dict* node) {
    auto* head = const_cast<::dict*>(node);
    if (xreflist_locate('\0', head) != head) keys.push_back(key);
    stack.push_back({node, node->prev});
  };
  enter(d);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.cell == f.node) {
      stack.pop_back();
      if (!key.empty()) key.pop_back();
      continue;
    }
    const dict_entry* e = entry_of(f.cell);
    f.cell = f.cell->prev;
    if (e->key == '\0' || !e->value) continue;
    key.push_back(e->key);
    enter(static_cast<const ::dict*>(e->value));
  }
  return keys;
}

}  // namespace

int dict_operate(const ::dict* d, int (*callback)(const char* key, void* value, void* arg),
                 void* arg) {
  if (!d) return 0;
  for (const std::string& key : collect_keys(d)) {
    const dict_entry* e = find_value_entry(key, d);
    if (!e) continue;  // deleted by an earlier callback
    if (callback(key.c_str(), e->value, arg) == -1) return -1;
  }
  return 0;
}

int dict_delete(const char* key, ::dict* d) {
  if (!key || !d || !find_value_entry(key, d)) return 0;
  return ::dict_delete(key, d);
}

int dict_delete_ci(const char* key, ::dict* d) {
  if (!key || !d || !find_value_entry(key, d, true)) return 0;
  return ::dict_delete_ci(key, d);
}

char* ptostr(char (&buf)[17], const void* p) {
  static const char digits[] = "0123456789abcdef";
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(p);
  int n = 0;
  do {
    buf[n++] = digits[v & 0xf];
    v >>= 4;
  } while (v != 0 && n < 16);
  buf[n] = '\0';
  return buf;
}

std::string ptostr(const void* p) {
  char buf[17];
  return ptostr(buf, p);
}

void pdict_insert(const void* p, ::dict* d, void* value) {
  char buf[17];
  dict_insert(ptostr(buf, p), d, value);
}

void* pdict_get(const void* p, const ::dict* d) {
  char buf[17];
  return dict_get(ptostr(buf, p), d);
}

}  // namespace vc
