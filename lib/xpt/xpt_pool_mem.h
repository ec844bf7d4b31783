// Memory for the base library's containers (pooled lists, dictionary
// entries, hash tables): zero-filled blocks from the C allocator, so that
// they can be released with free(). Never returns null for a non-zero size:
// when memory runs out the program ends with the checked allocator's message.
#pragma once

#include <cstddef>

void* xpt_pool_block(std::size_t size);
