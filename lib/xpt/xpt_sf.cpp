// Checked memory and stream calls (see xpt_sf.h).
#include "lib/xpt/xpt_sf.h"

#include <cstdlib>
#include <cstring>

#include "lib/xpt/xpt_syscalls.h"

namespace {
sf_exhausted_handler exhausted_handler = nullptr;
}  // namespace

void sf_set_exhausted_handler(sf_exhausted_handler handler) { exhausted_handler = handler; }

void* sf_malloc(size_t size) {
  if (size == 0) return nullptr;
  // calloc supplies the zero fill, and with a count of 1 its product is simply the size.
  void* p = std::calloc(1, size);
  if (!p) {
    // A handler that returns falls through to the default message and exit, so a nonzero request
    // never yields null to the caller.
    if (exhausted_handler) exhausted_handler(size);
    std::printf("Attempt to allocate %zu bytes failed.\n", size);
    xpt_exit(1);
  }
  return p;
}

int sf_realloc(void* block, void** out, size_t old_size, size_t new_size) {
  // What realloc does with size 0 differs between C libraries, so that case is settled here as a
  // plain release.
  if (new_size == 0) {
    std::free(block);
    *out = nullptr;
    return 0;
  }
  void* p = std::realloc(block, new_size);
  if (!p) {
    *out = nullptr;
    return -1;
  }
  // Growing from 16 to 40 bytes clears bytes 16 to 39. When shrinking, the unsigned difference
  // would wrap to a huge length, hence the test.
  if (new_size > old_size) std::memset(static_cast<char*>(p) + old_size, 0, new_size - old_size);
  *out = p;
  return 0;
}

void sf_free(void* block) { std::free(block); }

FILE* sf_fopen(const char* path, const char* mode) {
  FILE* f = (path && mode) ? std::fopen(path, mode) : nullptr;
  if (!f) xpt_exit(1);
  return f;
}

void* sf_fread(void* buffer, size_t size, size_t count, FILE* stream) {
  // fread returns 0 when the item size is 0, which would look like a short read for any nonzero
  // count.
  if (size == 0 || count == 0) return buffer;
  size_t got = std::fread(buffer, size, count, stream);
  if (got != count) {
    std::printf("Read of %zu items of %zu bytes failed: %zu items read.\n", count, size, got);
    std::fclose(stream);
    xpt_exit(1);
  }
  return buffer;
}

const void* sf_fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  if (size == 0 || count == 0) return data;
  size_t put = std::fwrite(data, size, count, stream);
  if (put != count) {
    std::printf("Write of %zu items of %zu bytes failed: %zu items written.\n", count, size, put);
    std::fclose(stream);
    xpt_exit(1);
  }
  return data;
}

FILE* sf_fclose(FILE* stream) {
  // Closing flushes what is still buffered, so a full disk may show up only here.
  if (stream && std::fclose(stream) != 0) xpt_exit(1);
  return nullptr;
}
