// The compilers' arena (see vcmalloc.h).
#include "lib/vcmsg/vcmalloc.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "lib/vcmsg/vcmsg.h"

namespace vc {

std::uint64_t nbytes_vcmalloc = 0;

namespace {

constexpr std::size_t kPagesPerBlock = 6144;

// Bytes still free in the current block and the next free byte.
std::size_t free_bytes = 0;
char* next_free = nullptr;

std::size_t block_size() {
  static const std::size_t size = static_cast<std::size_t>(getpagesize()) * kPagesPerBlock;
  return size;
}

[[noreturn]] void out_of_memory() { vcabort(10, nbytes_vcmalloc); }

// Takes n bytes (n > 0) from the arena, rounded up to a multiple of 8.
char* take(std::size_t n) {
  if (n > std::numeric_limits<std::size_t>::max() - 8) out_of_memory();
  std::size_t r = (n + 7) & ~static_cast<std::size_t>(7);
  if (n < free_bytes) {
    char* p = next_free;
    next_free += r;
    free_bytes -= r;
    return p;
  }
  if (r > block_size()) {
    // Too big for any block: a block of its own; the current block stays.
    char* p = static_cast<char*>(std::malloc(r));
    if (!p) out_of_memory();
    return p;
  }
  char* block = static_cast<char*>(std::malloc(block_size()));
  if (!block) out_of_memory();
  next_free = block + r;
  free_bytes = block_size() - r;
  return block;
}

}  // namespace

void* vcmalloc(std::size_t n) {
  if (n == 0) return nullptr;
  char* p = take(n);
  nbytes_vcmalloc += n;
  std::memset(p, 0, n);
  return p;
}

void* small_alloc(std::size_t n) { return vcmalloc(n); }
void* med_alloc(std::size_t n) { return vcmalloc(n); }

char* vcstrdup(std::string_view s) {
  char* p = take(s.size() + 1);
  if (!s.empty()) std::memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

void* vcrealloc(const void* old, std::size_t old_n, std::size_t new_n) {
  if (new_n == 0) return nullptr;
  char* p = take(new_n);
  nbytes_vcmalloc += new_n;
  std::size_t keep = old_n < new_n ? old_n : new_n;
  if (old && keep) std::memcpy(p, old, keep);
  return p;
}

std::size_t vcarena_free_bytes() { return free_bytes; }
std::size_t vcarena_block_size() { return block_size(); }

}  // namespace vc
