// B-tree files and record files of the tester database, stored through the
// file handle layer (cfio.h, compressed containers or plain files).
//
// A tree file maps fixed-width keys to 32-bit record numbers, with a cursor
// for ordered traversal; a record file (key type 1) is an array of
// fixed-size records with a free list. File layout (big-endian): a 256-byte
// header (version 1, slots in use, node size, first free slot, key type,
// key count, key width, items per node 100, root slot, duplicates flag,
// last serial), then slots numbered from 1. A tree node holds up to 100
// items of key width + 8 bytes (key, right child, record number) after its
// count byte and leftmost child. Integer keys (type 6) are stored as
// big-endian integers; callers pass them as host `int32_t` arrays.
//
// At most 24 files are open; a tree keeps 20 nodes in memory, written when
// they leave the cache, at lioFlush or at lioClose. Every failure pushes an
// entry with the routine's name (pb_error.h) and returns -2. Every field read
// from a file is checked first; a bad file fails cleanly.
// Process-wide state; one caller at a time.
#pragma once

#include <cstdint>

inline constexpr int LIO_MAX_TREES = 24;
inline constexpr int LIO_CACHE_NODES = 20;
inline constexpr int LIO_ITEMS = 100;
inline constexpr int LIO_MAX_KEY = 10240;
inline constexpr int LIO_HEADER = 256;

enum LioKeyType { LIO_RECORDS = 1, LIO_STRING = 2, LIO_BYTES = 4, LIO_INTEGERS = 6 };

// Once per process (calling again is harmless once every tree is closed):
// marks the 24 descriptors free.
void lioInit();
// Creates a new file at path (an existing one is deleted first) and opens
// it; width counts integers for type 6, bytes otherwise; duplicates adds 4
// serial bytes to a tree's keys; compressed chooses a container. The handle
// or -2.
int lioCreat2(const char* path, int width, int type, int duplicates, int compressed);
// lioCreat2 with a compressed file.
int lioCreat(const char* path, int width, int type, int duplicates);
// Opens an existing file; the handle or -2.
int lioOpen(const char* path);
// Flushes, closes and frees the descriptor. 0 or -2.
int lioClose(int tree);
// Writes the header's counts and every changed cached node, then flushes the
// file. 0 or -2.
int lioFlush(int tree);
// Number of keys of a tree, slots in use of a record file; -2 for a bad handle.
int lioSize(int tree);
// Node (record) size; -2 for a bad handle.
int lioPSize(int tree);
// Duplicates flag; -2 for a bad handle.
int lioDup(int tree);
// Allocates a slot (the first free one, else the one after the highest).
int lioAvl(int tree);
// Puts a slot on the free list; returns it.
int lioFree(int tree, int slot);
// Transfers one node size of bytes between a slot and buffer; returns the node
// size. An allocated slot that was never written reads as zeros.
int lioRead(int file, int slot, void* buffer);
int lioWrite(int file, int slot, const void* buffer);
// Inserts key -> record unless an equal key exists; returns the record number
// now stored under the key. The cursor ends at the key.
int lioInsert(int tree, const void* key, int32_t record);
// The record number under an equal key (the first duplicate), 0 when absent.
int lioSearch(int tree, const void* key);
// The record number when key is present with exactly that record number, else 0.
int lioSerNum(int tree, const void* key, int32_t record);
// The first key not below key (the last key when all are below): its record
// number, the key into buffer, the cursor there.
int lioSrPrtl(int tree, const void* key, void* buffer);
// Smallest / greatest key: record number, key into buffer, cursor there.
int lioFirst(int tree, void* buffer);
int lioLast(int tree, void* buffer);
// Next / previous key from the cursor; at the end the same key comes again.
int lioNext(int tree, void* buffer);
int lioPrev(int tree, void* buffer);
// Removes key (null: the key at the cursor; with duplicates: the first
// duplicate) and returns its record number, 0 when absent or the tree is empty.
int lioDelete(int tree, const void* key);
