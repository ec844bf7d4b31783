// String space: a region allocator. Pieces of any size are handed out in
// order from a chain of blocks and are never given back one by one; the whole
// space is released at once with free_space. Pieces are not aligned: each
// starts where the previous one ended, so callers copy multi-byte fields
// with memcpy.
#pragma once

#include <cstdint>

// One block of a space.
struct space_block {
  char* next_free;          // next byte to hand out
  char* buffer;             // start of the block's buffer
  std::uint64_t left;       // bytes left after next_free
  space_block* next;        // next block of the chain; NULL for the last
};

// A space: its first and its current block.
struct string_space {
  space_block* first;
  space_block* current;
};

// Largest piece get_space hands out.
inline constexpr std::uint32_t SPACE_MAX_PIECE = 100000;

// A new space whose single block has a buffer of `size` bytes (cleared).
string_space* init_space(std::uint32_t size);

// A piece of `size` bytes from the current block; when the block has fewer
// bytes left, a new block of max(size, 512) bytes is chained and made
// current (the rest of the old block stays unused). A size above 100000
// prints "get_space: get_space does not support malloc of more than100000bytes"
// on standard output and ends the process with status -1.
char* get_space(string_space* space, std::uint32_t size);

// Releases every block of the space and the space itself; NULL is ignored.
void free_space(string_space* space);
