#include "tools/flatr/vhcc_lib_standins.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// ---- String space ---------------------------------------------------------

namespace {

space_block* new_block(uint64_t size) {
  auto* b = new space_block;
  b->buffer = static_cast<unsigned char*>(std::calloc(size ? size : 1, 1));
  if (!b->buffer) {
    std::fprintf(stderr, "Unable to allocate memory.\n");
    std::exit(1);
  }
  b->next_free = b->buffer;
  b->left = size;
  return b;
}

}  // namespace

space* init_space(uint32_t size) {
  auto* s = new space;
  s->first = s->current = new_block(size);
  return s;
}

void* get_space(space* s, uint32_t size) {
  if (size > 100000) {
    std::printf("get_space: %s%d%s", "get_space does not support malloc of more than", 100000, "bytes\n");
    std::fflush(stdout);
    std::exit(-1);
  }
  if (s->current->left < size) {
    space_block* b = new_block(size > 512 ? size : 512);
    s->current->next = b;
    s->current = b;
  }
  void* piece = s->current->next_free;
  s->current->next_free += size;
  s->current->left -= size;
  return piece;
}

void free_space(space* s) {
  if (!s) return;
  for (space_block* b = s->first; b;) {
    space_block* next = b->next;
    std::free(b->buffer);
    delete b;
    b = next;
  }
  delete s;
}

// ---- Hash table -----------------------------------------------------------

struct xht_table {
  xht_keydesc key{};
  int32_t flag = 0;
  int32_t entry_size = 0;
  int32_t buckets = 0;
  int32_t count = 0;
  int32_t split = 0;
  void* caller = nullptr;
  space* strings = nullptr;
  // Entries of each bucket, concatenated in insertion order.
  std::vector<std::vector<unsigned char>> bucket;
};

namespace {

int last_error = 0;

void* code_ptr(int code) {
  last_error = code;
  return reinterpret_cast<void*>(static_cast<intptr_t>(code));
}

uint32_t hash_bytes(const unsigned char* p, size_t n) {
  uint32_t h = 0;
  for (size_t i = 0; i < n; ++i) h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[i])));
  return h;
}

size_t bucket_of(const xht_table* t, uint32_t h) {
  const uint32_t n = static_cast<uint32_t>(t->buckets);
  const uint32_t i = h % n;
  const uint32_t j = i % ((n + 1) / 2);
  return j >= static_cast<uint32_t>(t->split) ? j : i;
}

int key_width(int kind) { return kind == 0 ? 4 : kind == 1 ? 2 : kind == 3 ? 1 : 0; }

// The key bytes of a stored entry: a fixed width, or the counted text.
const unsigned char* entry_key(const xht_table* t, const unsigned char* e, size_t* n) {
  const unsigned char* k = e + t->key.offset;
  if (t->key.kind == 2) {
    int16_t len;
    std::memcpy(&len, k, 2);
    *n = len > 0 ? static_cast<size_t>(len) : 0;
    return reinterpret_cast<const unsigned char*>(xhtGetStr(k));
  }
  *n = static_cast<size_t>(key_width(t->key.kind));
  return k;
}

void* copy_entry(xht_table* t, const unsigned char* e) {
  void* c = get_space(t->strings, static_cast<uint32_t>(t->entry_size));
  std::memcpy(c, e, static_cast<size_t>(t->entry_size));
  return c;
}

}  // namespace

int xht_code(const void* result) {
  const auto v = reinterpret_cast<intptr_t>(result);
  return v >= -5 && v <= -1 ? static_cast<int>(v) : 0;
}

xht_table* xhtCreateHashTable(const xht_layout* layout, const xht_keydesc* key, void* caller) {
  if (layout->entry_size <= 0 || layout->entry_size > 56 || layout->buckets <= 0) {
    last_error = XHT_NOMEM;
    return nullptr;
  }
  auto* t = new (std::nothrow) xht_table;
  if (!t) {
    last_error = XHT_NOMEM;
    return nullptr;
  }
  t->key = *key;
  t->flag = layout->flag;
  t->entry_size = layout->entry_size;
  t->buckets = layout->buckets;
  t->caller = caller;
  t->strings = init_space(32);
  t->bucket.resize(static_cast<size_t>(layout->buckets));
  return t;
}

int xhtDestroyHashTable(xht_table* t) {
  if (t) {
    free_space(t->strings);
    delete t;
  }
  return 0;
}

int xhtElemCnt(const xht_table* t) { return t->count; }

void xhtMakeStr(xht_table* t, void* place, const char* text) {
  const size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(get_space(t->strings, static_cast<uint32_t>(n + 1)));
  std::memcpy(copy, text, n + 1);
  const auto len = static_cast<int16_t>(n);
  std::memcpy(place, &len, 2);
  std::memcpy(static_cast<char*>(place) + 2, &copy, sizeof copy);
}

const char* xhtGetStr(const void* ref) {
  const char* text;
  std::memcpy(&text, static_cast<const char*>(ref) + 2, sizeof text);
  return text;
}

int xhtInsertEntry(xht_table* t, const void* entry) {
  if (t->key.kind < 0 || t->key.kind > 3) {
    last_error = XHT_BADKIND;
    return XHT_BADKIND;
  }
  size_t n = 0;
  const unsigned char* k = entry_key(t, static_cast<const unsigned char*>(entry), &n);
  auto& b = t->bucket[bucket_of(t, hash_bytes(k, n))];
  const auto* e = static_cast<const unsigned char*>(entry);
  b.insert(b.end(), e, e + t->entry_size);
  ++t->count;
  return 0;
}

void* xhtLookupEntry(xht_table* t, const void* key) {
  if (t->key.kind < 0 || t->key.kind > 3) return code_ptr(XHT_BADKIND);
  const auto* kb = static_cast<const unsigned char*>(key);
  const size_t kn = t->key.kind == 2 ? std::strlen(static_cast<const char*>(key)) : static_cast<size_t>(key_width(t->key.kind));
  const auto& b = t->bucket[bucket_of(t, hash_bytes(kb, kn))];
  for (size_t at = 0; at < b.size(); at += static_cast<size_t>(t->entry_size)) {
    void* copy = copy_entry(t, b.data() + at);
    size_t en = 0;
    const unsigned char* ek = entry_key(t, static_cast<const unsigned char*>(copy), &en);
    if (en == kn && std::memcmp(ek, kb, kn) == 0) return copy;
  }
  return code_ptr(XHT_NOTFOUND);
}

xht_state* xhtInitState(xht_table* t) {
  for (int32_t i = 0; i < t->buckets; ++i) {
    if (!t->bucket[static_cast<size_t>(i)].empty()) {
      auto* st = static_cast<xht_state*>(get_space(t->strings, sizeof(xht_state)));
      const xht_state v{i, 0};
      std::memcpy(static_cast<void*>(st), &v, sizeof v);
      return st;
    }
  }
  return static_cast<xht_state*>(code_ptr(XHT_END));
}

void* xhtGetNextElembyState(xht_table* t, xht_state* st) {
  xht_state s;
  std::memcpy(&s, static_cast<const void*>(st), sizeof s);
  if (s.bucket >= t->buckets) return code_ptr(XHT_END);
  const auto& b = t->bucket[static_cast<size_t>(s.bucket)];
  void* copy = copy_entry(t, b.data() + static_cast<size_t>(s.position) * static_cast<size_t>(t->entry_size));
  ++s.position;
  if (static_cast<size_t>(s.position) * static_cast<size_t>(t->entry_size) >= b.size()) {
    s.position = 0;
    do ++s.bucket;
    while (s.bucket < t->buckets && t->bucket[static_cast<size_t>(s.bucket)].empty());
  }
  std::memcpy(static_cast<void*>(st), &s, sizeof s);
  return copy;
}

void xhtPrintError() {
  static const char* const texts[] = {"Unable to malloc space\n", "Unable to Free object\n",
                                      "Element looked for is not found\n", "No more elements, at the end of htable\n",
                                      "Invalid element type\n"};
  const char* text = last_error <= -1 && last_error >= -5 ? texts[-last_error - 1] : "\n";
  std::printf("XHT Error: %s\n", text);
}

// ---- Files ----------------------------------------------------------------

int file_exist(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 ? 1 : 0;
}
