// String space (see xht_space.h).
#include "vhcc/xht/xht_space.h"

#include <algorithm>
#include <cstdio>

#include "lib/xpt/xpt_sf.h"
#include "lib/xpt/xpt_syscalls.h"

namespace {

// Sets every field by hand and leaves the block unlinked, so the caller has to hang it in a chain.
space_block* new_block(std::uint32_t size) {
  auto* block = static_cast<space_block*>(sf_malloc(sizeof(space_block)));
  // sf_malloc gives NULL for 0 bytes; a block of 0 bytes keeps a 1-byte buffer.
  block->buffer = static_cast<char*>(sf_malloc(size == 0 ? 1 : size));
  block->next_free = block->buffer;
  block->left = size;
  block->next = nullptr;
  return block;
}

}  // namespace

string_space* init_space(std::uint32_t size) {
  auto* space = static_cast<string_space*>(sf_malloc(sizeof(string_space)));
  space->first = space->current = new_block(size);
  return space;
}

char* get_space(string_space* space, std::uint32_t size) {
  if (size > SPACE_MAX_PIECE) {
    std::printf("get_space: %s%d%s", "get_space does not support malloc of more than",
                static_cast<int>(SPACE_MAX_PIECE), "bytes\n");
    std::fflush(stdout);
    xpt_exit(-1);
  }
  space_block* block = space->current;
  // A request that exactly fits still uses the block: with 12 bytes left, 12 are served and leave
  // 0, while 13 open a new block of 512.
  if (block->left < size) {
    space_block* fresh = new_block(std::max<std::uint32_t>(size, 512));
    // The current block is the last of the chain, so its next is still NULL and no block is lost
    // here.
    block->next = fresh;
    space->current = block = fresh;
  }
  char* piece = block->next_free;
  // A size of 0 moves nothing, so the next piece starts at the same address.
  block->next_free += size;
  block->left -= size;
  return piece;
}

void free_space(string_space* space) {
  if (!space) return;
  for (space_block* block = space->first; block;) {
    // Read before the block is freed, since the link lives inside it.
    space_block* next = block->next;
    sf_free(block->buffer);
    sf_free(block);
    block = next;
  }
  sf_free(space);
}
