// Hash table (see xht.h).
#include "vhcc/xht/xht.h"

#include <cstdio>
#include <cstring>

#include "lib/xpt/xpt_sf.h"

std::int32_t xht_last_error = 0;

namespace {

const char* const error_texts[] = {
    "Unable to malloc space\n",
    "Unable to Free object\n",
    "Element looked for is not found\n",
    "No more elements, at the end of htable\n",
    "Invalid element type\n",
};

char* fail(std::int32_t code) {
  xht_last_error = code;
  return reinterpret_cast<char*>(static_cast<std::intptr_t>(code));
}

int key_bytes(std::int32_t kind) {
  switch (kind) {
    case XHT_KEY_INT: return 4;
    case XHT_KEY_SHORT: return 2;
    case XHT_KEY_STRING: return XHT_STRREF;
    case XHT_KEY_CHAR: return 1;
    default: return 4;
  }
}

char* new_chunk() { return static_cast<char*>(sf_malloc(XHT_CHUNK)); }

char* next_chunk(const char* chunk) {
  char* next;
  std::memcpy(&next, chunk + XHT_LINK, sizeof next);
  return next;
}

std::int16_t ref_length(const char* reference) {
  std::int16_t length;
  std::memcpy(&length, reference, sizeof length);
  return length;
}

// Entry k of a bucket: chunk k / E of its chain, slot k % E.
const char* entry_at(const xht_table* t, const xht_bucket& b, std::int32_t k) {
  const char* chunk = b.first;
  for (std::int32_t c = k / t->per_chunk; c > 0; --c) chunk = next_chunk(chunk);
  return chunk + static_cast<std::ptrdiff_t>(k % t->per_chunk) * t->entry_size;
}

// The hash of a stored entry's key.
std::uint32_t entry_hash(const xht_table* t, const char* entry) {
  const char* key = entry + t->key.offset;
  if (t->key.kind == XHT_KEY_STRING) {
    const std::int16_t length = ref_length(key);
    return xht_hash(xhtGetStr(key), length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  return xht_hash(key, static_cast<std::size_t>(key_bytes(t->key.kind)));
}

char* copy_out(xht_table* t, const char* entry) {
  char* copy = get_space(t->space, static_cast<std::uint32_t>(t->entry_size));
  std::memcpy(copy, entry, static_cast<std::size_t>(t->entry_size));
  return copy;
}

}  // namespace

std::uint32_t xht_hash(const char* bytes, std::size_t count) {
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto b = static_cast<std::int32_t>(static_cast<signed char>(bytes[i]));
    h = h * 31u + static_cast<std::uint32_t>(b);
  }
  return h;
}

std::int32_t xht_bucket_of(std::uint32_t hash, std::int32_t n, std::int32_t split) {
  const std::uint32_t i = hash % static_cast<std::uint32_t>(n);
  const std::uint32_t j = i % static_cast<std::uint32_t>((n + 1) / 2);
  return static_cast<std::int32_t>(static_cast<std::int64_t>(j) >= split ? j : i);
}

xht_table* xhtCreateHashTable(const xht_layout* layout, const xht_key_desc* key, void* caller) {
  if (!layout || !key || layout->entry_size < 1 || layout->entry_size > XHT_LINK ||
      layout->buckets < 1 || key->offset < 0 ||
      key->offset > layout->entry_size - key_bytes(key->kind)) {
    fail(XHT_BADTYPE);
    return nullptr;
  }
  auto* t = static_cast<xht_table*>(sf_malloc(sizeof(xht_table)));
  t->key = *key;
  t->flag = layout->flag;
  t->entry_size = layout->entry_size;
  t->buckets = layout->buckets;
  t->count = 0;
  // As many entries as fit before the link: 64 div size, less one when the
  // remainder is below 8 bytes. For sizes of 8 and up that equals 56 div
  // size; below 8 that count would still let entries reach the link (63 of 1
  // byte, 15 of 4), so the bound is 56 div size throughout.
  t->per_chunk = XHT_LINK / t->entry_size;
  t->split = 0;
  t->caller = caller;
  t->space = init_space(32);
  t->bucket_array =
      static_cast<xht_bucket*>(sf_malloc(sizeof(xht_bucket) * static_cast<std::size_t>(t->buckets)));
  for (std::int32_t i = 0; i < t->buckets; ++i) {
    t->bucket_array[i].count = 0;
    t->bucket_array[i].first = t->bucket_array[i].last = new_chunk();
  }
  return t;
}

void xhtMakeStr(xht_table* table, void* destination, const char* text) {
  const std::size_t length = std::strlen(text);
  char* copy = get_space(table->space, static_cast<std::uint32_t>(length + 1));
  std::memcpy(copy, text, length + 1);
  const auto counted = static_cast<std::int16_t>(length);
  std::memcpy(destination, &counted, sizeof counted);
  std::memcpy(static_cast<char*>(destination) + sizeof counted, &copy, sizeof copy);
}

std::int32_t xhtInsertEntry(xht_table* table, const void* entry) {
  if (table->key.kind < XHT_KEY_INT || table->key.kind > XHT_KEY_CHAR) {
    xht_last_error = XHT_BADTYPE;
    return XHT_BADTYPE;
  }
  const char* bytes = static_cast<const char*>(entry);
  xht_bucket& b =
      table->bucket_array[xht_bucket_of(entry_hash(table, bytes), table->buckets, table->split)];
  const std::int32_t c = b.count;
  if (c > 0 && c % table->per_chunk == 0) {
    char* chunk = new_chunk();
    std::memcpy(b.last + XHT_LINK, &chunk, sizeof chunk);
    b.last = chunk;
  }
  std::memcpy(b.last + static_cast<std::ptrdiff_t>(c % table->per_chunk) * table->entry_size,
              bytes, static_cast<std::size_t>(table->entry_size));
  ++b.count;
  ++table->count;
  return 0;
}

char* xhtLookupEntry(xht_table* table, const void* key) {
  const std::int32_t kind = table->key.kind;
  if (kind < XHT_KEY_INT || kind > XHT_KEY_CHAR) return fail(XHT_BADTYPE);
  const char* k = static_cast<const char*>(key);
  const std::size_t length = kind == XHT_KEY_STRING ? std::strlen(k)
                                                    : static_cast<std::size_t>(key_bytes(kind));
  const xht_bucket& b =
      table->bucket_array[xht_bucket_of(xht_hash(k, length), table->buckets, table->split)];
  for (std::int32_t i = 0; i < b.count; ++i) {
    char* copy = copy_out(table, entry_at(table, b, i));
    const char* field = copy + table->key.offset;
    if (kind == XHT_KEY_STRING) {
      const std::int16_t counted = ref_length(field);
      if (counted >= 0 && static_cast<std::size_t>(counted) == length &&
          std::memcmp(xhtGetStr(field), k, length) == 0)
        return copy;
    } else if (std::memcmp(field, k, length) == 0) {
      return copy;
    }
  }
  return fail(XHT_NOTFOUND);
}

char* xhtGetStr(const void* reference) {
  char* text;
  std::memcpy(&text, static_cast<const char*>(reference) + sizeof(std::int16_t), sizeof text);
  return text;
}

namespace {

// The first non-empty bucket from `from`, or N.
std::int32_t next_nonempty(const xht_table* t, std::int32_t from) {
  while (from < t->buckets && t->bucket_array[from].count == 0) ++from;
  return from;
}

}  // namespace

xht_state* xhtInitState(xht_table* table) {
  if (table->count == 0) {
    return reinterpret_cast<xht_state*>(fail(XHT_END));
  }
  auto* state = reinterpret_cast<xht_state*>(get_space(table->space, sizeof(xht_state)));
  const xht_state start{next_nonempty(table, 0), 0};
  std::memcpy(state, &start, sizeof start);
  return state;
}

char* xhtGetNextElembyState(xht_table* table, xht_state* state) {
  xht_state s;
  std::memcpy(&s, state, sizeof s);
  if (s.bucket < 0 || s.bucket >= table->buckets || s.position < 0 ||
      s.position >= table->bucket_array[s.bucket].count)
    return fail(XHT_END);
  const xht_bucket& b = table->bucket_array[s.bucket];
  char* copy = copy_out(table, entry_at(table, b, s.position));
  if (++s.position >= b.count) {
    s.bucket = next_nonempty(table, s.bucket + 1);
    s.position = 0;
  }
  std::memcpy(state, &s, sizeof s);
  return copy;
}

std::int32_t xhtElemCnt(const xht_table* table) { return table->count; }

std::int32_t xhtDestroyHashTable(xht_table* table) {
  if (!table) return 0;
  for (std::int32_t i = 0; i < table->buckets; ++i) {
    for (char* chunk = table->bucket_array[i].first; chunk;) {
      char* next = next_chunk(chunk);
      sf_free(chunk);
      chunk = next;
    }
  }
  sf_free(table->bucket_array);
  free_space(table->space);
  sf_free(table);
  return 0;
}

void xhtPrintError() {
  const std::int32_t code = xht_last_error;
  const char* text = code <= -1 && code >= -5 ? error_texts[-code - 1] : "No error\n";
  std::printf("XHT Error: %s\n", text);
}
