// Hash table of fixed-size entries, keyed by a field inside the entry, with
// its own string space (xht_space.h) for the texts its entries refer to and
// for the entry copies it hands out.
//
// Entries are byte layouts chosen by the caller (no alignment): an int32,
// int16 or char key, or a counted-string reference of 10 bytes (int16 length,
// then the 8-byte address of the text). Entries of a bucket live in 64-byte
// chunks, 56 div entry size per chunk; the last 8 bytes of a chunk hold the
// address of the next chunk, which no entry reaches.
// Only the first (N + 1) / 2 of N buckets receive entries. Equal keys are
// kept, in insertion order. Lookups and iteration return copies taken from
// the string space, valid until the table is destroyed.
//
// Routines that return an entry return a pointer or, on failure, one of the
// negative codes below cast to a pointer; test with xht_error_of. The code of
// the last failure is kept in xht_last_error, shared by all tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vhcc/xht/xht_space.h"

// Error codes.
enum : std::int32_t {
  XHT_NOMEM = -1,     // "Unable to malloc space"
  XHT_NOFREE = -2,    // "Unable to Free object"
  XHT_NOTFOUND = -3,  // "Element looked for is not found"
  XHT_END = -4,       // "No more elements, at the end of htable"
  XHT_BADTYPE = -5,   // "Invalid element type"
};

// Key kinds.
enum : std::int32_t {
  XHT_KEY_INT = 0,     // int32 at the key offset
  XHT_KEY_SHORT = 1,   // int16
  XHT_KEY_STRING = 2,  // counted-string reference
  XHT_KEY_CHAR = 3,    // one byte
  XHT_KEY_FOUR = 4,    // four bytes: hashed by a lookup, never stored or matched
};

inline constexpr int XHT_CHUNK = 64;         // bytes per chunk
inline constexpr int XHT_LINK = 56;          // offset of the next-chunk address
inline constexpr int XHT_STRREF = 10;        // bytes of a counted-string reference

// Layout description given by the caller.
struct xht_layout {
  std::int32_t flag;        // kept, not interpreted
  std::int32_t entry_size;  // bytes per entry, 1 to 56
  std::int32_t buckets;     // bucket count N, at least 1
};

// Key description (copied into the table).
struct xht_key_desc {
  std::int32_t offset;  // byte offset of the key inside an entry
  std::int32_t kind;    // XHT_KEY_*
  const char* label;    // for the caller's information, e.g. "AssocNameStr"
  std::int32_t word1;   // kept, not interpreted
  std::int32_t word2;
};

struct xht_bucket {
  std::int32_t count;
  char* first;  // first chunk
  char* last;   // last chunk
};

struct xht_table {
  xht_key_desc key;
  std::int32_t flag;
  std::int32_t entry_size;
  std::int32_t buckets;        // N
  std::int32_t count;          // entries in the table
  std::int32_t per_chunk;      // E
  std::int32_t split;          // split index, always 0
  void* caller;                // the caller's word, read back as it likes
  string_space* space;         // texts and returned copies
  xht_bucket* bucket_array;    // N buckets
};

// Iteration state: the bucket and the position in it of the next entry.
struct xht_state {
  std::int32_t bucket;
  std::int32_t position;
};

// The code of the last failure (0 before any).
extern std::int32_t xht_last_error;

// The error code a returned pointer stands for, or 0 for a real pointer.
inline std::int32_t xht_error_of(const void* p) {
  const auto v = reinterpret_cast<std::intptr_t>(p);
  return v < 0 && v >= XHT_BADTYPE ? static_cast<std::int32_t>(v) : 0;
}

// A new table, every bucket with one empty chunk. NULL when the layout or
// key does not fit (entry size outside 1..56, no bucket, key beyond the
// entry; last error -5).
xht_table* xhtCreateHashTable(const xht_layout* layout, const xht_key_desc* key, void* caller);

// Copies `text` into the table's string space and writes the counted-string
// reference (its length, the copy's address) at `destination`.
void xhtMakeStr(xht_table* table, void* destination, const char* text);

// Stores a copy of the entry. 0, or -5 for a key kind other than 0 to 3.
std::int32_t xhtInsertEntry(xht_table* table, const void* entry);

// A copy of the first entry whose key equals `key` (the key's bytes for
// kinds 0, 1 and 3, a zero-terminated text for kind 2); -3 when none
// matches, -5 for kinds 4 and above (as pointers, see xht_error_of).
char* xhtLookupEntry(xht_table* table, const void* key);

// The text a counted-string reference (at any alignment) points at.
char* xhtGetStr(const void* reference);

// A new iteration state at the first entry; -4 when the table is empty.
xht_state* xhtInitState(xht_table* table);

// A copy of the entry at the state, advancing it; -4 at the end.
char* xhtGetNextElembyState(xht_table* table, xht_state* state);

// The number of entries.
std::int32_t xhtElemCnt(const xht_table* table);

// Frees the chunks, the string space and the table; returns 0.
std::int32_t xhtDestroyHashTable(xht_table* table);

// Prints "XHT Error: <text of the last error>" on standard output.
void xhtPrintError();

// The hash of the key bytes (each taken as a signed byte) and the bucket it
// chooses among n: exposed for the tests and the flattener's checks.
std::uint32_t xht_hash(const char* bytes, std::size_t count);
std::int32_t xht_bucket_of(std::uint32_t hash, std::int32_t n, std::int32_t split);
