// The compilers' arena: every record of the Verilog compiler is carved out
// of large blocks that are never given back, so small records cost neither
// headers nor a free path. Memory lives until the program exits.
//
// A block is 6144 system pages. A request is rounded up to a multiple of 8
// and taken from the current block when it is strictly smaller than the
// bytes still free there; otherwise a new block is opened (the rest of the
// old one is abandoned). A request larger than a block gets a block of its
// own of the size it needs, and the current block stays in use.
// When the system refuses a block the program ends with abort 10
// ("memory allocation failed; total of %d bytes allocated"), exit status 10.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>

namespace vc {

// Bytes handed out so far (the figure printed by abort 10).
extern std::uint64_t nbytes_vcmalloc;

// Zero-filled memory of `n` bytes, 8-byte aligned; null for n == 0.
void* vcmalloc(std::size_t n);
// The same as vcmalloc; used for small records.
void* small_alloc(std::size_t n);
// The same as vcmalloc; used for medium-sized records.
void* med_alloc(std::size_t n);
// An arena copy of the string with its terminating zero.
char* vcstrdup(std::string_view s);
// New memory of `new_n` bytes holding the first `old_n` bytes of `old`
// (the rest is not cleared); null for new_n == 0. The old memory stays.
void* vcrealloc(const void* old, std::size_t old_n, std::size_t new_n);

// A zero-initialised record of type T from the arena, its size counted in
// nbytes_vcmalloc. T must be trivially destructible: nothing is ever
// destroyed.
template <class T>
T* vcnew() {
  static_assert(std::is_trivially_destructible_v<T>, "arena records are never destroyed");
  return new (vcmalloc(sizeof(T))) T{};
}

// Arena state, for tests: bytes still free in the current block and the
// block size in bytes.
std::size_t vcarena_free_bytes();
std::size_t vcarena_block_size();

}  // namespace vc
