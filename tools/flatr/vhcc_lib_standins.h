// Stand-in for the VHDL compiler's small shared library until that library
// is built: the string space (a region allocator), the hash table of
// fixed-size entries that the flattener shares with the compiler (the xht*
// calls), and file_exist. Names, signatures, data layouts and error codes
// are the library's; the later library replaces this file pair as a whole.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

// ---- String space ---------------------------------------------------------
// Pieces of any size are handed out in order from a chain of blocks and are
// released all at once by free_space.
struct space_block {
  unsigned char* next_free = nullptr;
  unsigned char* buffer = nullptr;
  uint64_t left = 0;
  space_block* next = nullptr;
};
struct space {
  space_block* first = nullptr;
  space_block* current = nullptr;
};

// A new space whose single block holds `size` bytes.
space* init_space(uint32_t size);
// A piece of `size` bytes (not aligned). Above 100000 bytes the process ends
// with status -1 after a message on standard output.
void* get_space(space* s, uint32_t size);
// Releases every block of the space and the space itself.
void free_space(space* s);

// ---- Hash table -----------------------------------------------------------
// Caller's layout: flag (kept), entry size in bytes (at most 56), bucket count.
struct xht_layout {
  int32_t flag;
  int32_t entry_size;
  int32_t buckets;
};
// Key description (24 bytes): byte offset of the key in an entry, key kind
// (0 int32, 1 int16, 2 counted string, 3 char, 4 four bytes never stored),
// a label for the caller's information, two words kept as given.
struct xht_keydesc {
  int32_t offset;
  int32_t kind;
  const char* label;
  int32_t word1;
  int32_t word2;
};
static_assert(sizeof(xht_keydesc) == 24);

// Size of a counted-string reference inside an entry: int16 length, then
// the 8-byte address of the text (no alignment).
inline constexpr int XHT_STRREF_SIZE = 10;

// Error codes, recorded as the last error and returned (as a pointer value
// by the calls that return entries, see xht_code).
inline constexpr int XHT_NOMEM = -1;
inline constexpr int XHT_NOFREE = -2;
inline constexpr int XHT_NOTFOUND = -3;
inline constexpr int XHT_END = -4;
inline constexpr int XHT_BADKIND = -5;

struct xht_table;
struct xht_state {
  int32_t bucket;
  int32_t position;
};

// The error code a pointer-returning call gave (-1 .. -5), or 0 when the
// pointer is a real entry or state.
int xht_code(const void* result);

// A new table (every bucket empty); null when it cannot be allocated.
xht_table* xhtCreateHashTable(const xht_layout* layout, const xht_keydesc* key, void* caller);
// Frees the table, its entries and string space; returns 0.
int xhtDestroyHashTable(xht_table* t);
// The number of entries.
int xhtElemCnt(const xht_table* t);
// Copies `text` into the table's string space and writes the counted-string
// reference at `place` (which need not be aligned).
void xhtMakeStr(xht_table* t, void* place, const char* text);
// The text of a counted-string reference at `ref`.
const char* xhtGetStr(const void* ref);
// Stores a copy of the entry, hashed by its key; 0, or -5 for a key kind
// above 3 (nothing stored).
int xhtInsertEntry(xht_table* t, const void* entry);
// The first entry whose key equals `key` (for kind 2 a NUL-terminated
// text), as a copy in the string space; xht_code gives -3 when none
// matches, -5 for kinds 4 and above.
void* xhtLookupEntry(xht_table* t, const void* key);
// A new iteration state at the first non-empty bucket; xht_code gives -4
// when the table is empty.
xht_state* xhtInitState(xht_table* t);
// A copy of the next entry in bucket order; xht_code gives -4 at the end.
void* xhtGetNextElembyState(xht_table* t, xht_state* st);
// Prints "XHT Error: %s\n" with the text of the last error on standard output.
void xhtPrintError();

// ---- Files ----------------------------------------------------------------
// 1 when the status of `path` can be obtained, else 0.
int file_exist(const char* path);
