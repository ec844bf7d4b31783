// Memory for the base library's containers: see xpt_pool_mem.h.
#include "lib/xpt/xpt_pool_mem.h"

#include <cstdio>
#include <cstdlib>

void* xpt_pool_block(std::size_t size) {
  void* p = std::calloc(1, size);
  if (!p && size) {
    std::printf("Attempt to allocate %zu bytes failed.\n", size);
    std::fflush(stdout);
    std::exit(1);
  }
  return p;
}
