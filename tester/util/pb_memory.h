// Memory of the tester database library: allocators that never return null,
// the optional allocation tracker with its leak report, and byte and bit
// routines of the storage layers.
//
// XMalloc, XCalloc and XRealloc hold the library's timers while inside the
// system allocator. When it fails they print "Unable to allocate memory." and
// "Sleeping for 30 seconds before trying again.", wait 30 one-second sleeps
// and retry; after 10 retries they print "Still unable to allocate memory.
// Exiting." and exit with status 1. The sleeps and the system allocator are
// the hooks of qrb_hooks.h. Blocks are released with free().
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int PB_ALLOC_RETRIES = 10;
inline constexpr int PB_ALLOC_WAIT_SECONDS = 30;

// A new block of size bytes (0 allocates 1).
void* XMalloc(size_t size);
// A new zero-filled block of count * size bytes (either 0: one byte).
void* XCalloc(size_t count, size_t size);
// Resizes a block (null allocates; 0 is taken as 1).
void* XRealloc(void* block, size_t size);

// While set, MallocOk, CallocOk and ReallocOk record their blocks.
extern unsigned char MemSummary;
void* MallocOk(size_t size, const char* file, int line);
void* CallocOk(size_t count, size_t size, const char* file, int line);
void* ReallocOk(void* block, size_t size, const char* file, int line);
// Frees the block and drops its record (while MemSummary is set); returns 1.
int FreeOk(void* block);
// Adds or drops a record directly (MemRelease whatever MemSummary says).
void MemRegister(const char* file, int line, size_t size, void* block);
void MemRelease(void* block);
// Prints the leak report on standard output and ends tracking; returns 1.
int MemReport();

// Compares count bytes as unsigned values: -1, 0 or 1.
int PBmemcmp(const void* a, const void* b, size_t count);

// Bit strings: bit n (from 1) lies in byte (n-1)/8 at value 1 << ((n-1) % 8).
void PBbitSet(unsigned char* bits, int bit, int value);
int PBbitGet(const unsigned char* bits, int bit);
// count bits from `first`, the first bit the most significant.
uint32_t PBbinaryGet(const unsigned char* bits, int first, int count);
void PBbinarySet(unsigned char* bits, uint32_t value, int first, int count);
// Characters needed to show a value of `width` bits in radix 'B', 'H', 'O'
// or 'D' (an unknown letter is taken as 'B').
int ColumnsRequired(char radix, int width);
