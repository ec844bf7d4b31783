// Checked memory and stream calls: each either succeeds or ends the process
// with exit status 1, so that the base library and the tools built on it
// need not check every allocation and transfer themselves. The simulation
// core has its own allocator; everything else of the base library takes its
// blocks from sf_malloc and returns them with sf_free.
#pragma once

#include <cstddef>
#include <cstdio>

// A zero-filled block of `size` bytes; null for size 0. When memory is
// exhausted calls the handler set by sf_set_exhausted_handler, or without
// one prints "Attempt to allocate %d bytes failed.\n" on standard output
// and exits with status 1.
void* sf_malloc(size_t size);

// A program that reports exhausted memory its own way (its own message and
// exit status) sets a handler that does not return; it receives the size
// that could not be allocated. Null restores the default. Call it at
// start-up.
using sf_exhausted_handler = void (*)(size_t size);
void sf_set_exhausted_handler(sf_exhausted_handler handler);

// Resizes `block` (null: a new block) to `new_size` bytes, stores the new
// pointer through `out` and clears the bytes from `old_size` up to
// `new_size`. Returns 0; on exhaustion stores null through `out`, leaves
// `block` as it was and returns -1 (no message; the caller decides).
int sf_realloc(void* block, void** out, size_t old_size, size_t new_size);

// Releases a block of sf_malloc or sf_realloc; null is ignored.
void sf_free(void* block);

// Opens a stream; exits with status 1 (no message) when it cannot be opened.
FILE* sf_fopen(const char* path, const char* mode);

// Reads `count` items of `size` bytes into `buffer` (any alignment) and
// returns `buffer`. When fewer than `count` items could be read (end of file
// or an error), prints a message on standard output, closes the stream and
// exits with status 1: a short read would otherwise leave part of a record
// unset.
void* sf_fread(void* buffer, size_t size, size_t count, FILE* stream);

// Writes `count` items of `size` bytes and returns `data`. When fewer than
// `count` items could be written, prints a message on standard output,
// closes the stream and exits with status 1.
const void* sf_fwrite(const void* data, size_t size, size_t count, FILE* stream);

// Closes the stream; exits with status 1 when closing fails (data that could
// not be written). Returns null, so that callers may clear their pointer:
// `fp = sf_fclose(fp);`.
FILE* sf_fclose(FILE* stream);
