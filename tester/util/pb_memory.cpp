#include "tester/util/pb_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tester/util/pb_error.h"
#include "tester/util/qrb_hash.h"
#include "tester/util/qrb_hooks.h"
#include "tester/util/qrb_timer.h"

unsigned char MemSummary = 0;

namespace {

// Runs one attempt of the system allocator under the timer hold, retrying as
// the library promises its callers.
template <class Attempt>
void* allocate_with_retry(Attempt attempt) {
  for (int failures = 0;; ) {
    QRBblockTimer();
    void* p = attempt();
    QRBunblockTimer(nullptr);
    if (p) return p;
    ++failures;
    if (failures > PB_ALLOC_RETRIES) {
      std::fputs("Still unable to allocate memory.  Exiting.\n\n", stderr);
      std::fflush(stderr);
      std::exit(1);
    }
    std::fputs("Unable to allocate memory.\n", stderr);
    std::fprintf(stderr, "Sleeping for %d seconds before trying again.\n\n", PB_ALLOC_WAIT_SECONDS);
    std::fflush(stderr);
    for (int i = 0; i < PB_ALLOC_WAIT_SECONDS; ++i) QRBgetHooks().sleep_seconds(1);
  }
}

struct TrackRecord {
  const char* file;
  int line;
  void* block;
  size_t size;
};

int g_track_table = -1;
bool g_tracking_busy = false;

int track_cmp(const void* a, const void* b) {
  return static_cast<const TrackRecord*>(a)->block == static_cast<const TrackRecord*>(b)->block ? 0 : 1;
}
int32_t track_hash(const void* a) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(static_cast<const TrackRecord*>(a)->block));
}

}  // namespace

void* XMalloc(size_t size) {
  if (size == 0) size = 1;
  return allocate_with_retry([&] { return QRBgetHooks().sys_malloc(size); });
}

void* XCalloc(size_t count, size_t size) {
  if (count == 0 || size == 0) count = size = 1;
  return allocate_with_retry([&] { return QRBgetHooks().sys_calloc(count, size); });
}

void* XRealloc(void* block, size_t size) {
  if (size == 0) size = 1;
  if (!block) return XMalloc(size);
  return allocate_with_retry([&] { return QRBgetHooks().sys_realloc(block, size); });
}

void MemRegister(const char* file, int line, size_t size, void* block) {
  if (g_tracking_busy) return;
  g_tracking_busy = true;
  auto* r = static_cast<TrackRecord*>(XMalloc(sizeof(TrackRecord)));
  *r = {file, line, block, size};
  if (g_track_table < 0) {
    g_track_table = QRBhashCreate(1023, track_cmp, track_hash);
    if (g_track_table <= 0) PBassertFail("memory", 190);
  }
  if (HashInsert(g_track_table, r) != 0) PBassertFail("memory", 192);
  g_tracking_busy = false;
}

void MemRelease(void* block) {
  if (g_tracking_busy) return;
  g_tracking_busy = true;
  TrackRecord key{nullptr, 0, block, 0};
  auto* r = g_track_table < 0 ? nullptr
                              : static_cast<TrackRecord*>(HashLookup(g_track_table, &key));
  if (r) {
    QRBhashDelete(g_track_table, r);
    std::free(r);
  } else {
    std::printf("Attempting to free unallocated or untracked memory %lX \n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)));
  }
  g_tracking_busy = false;
}

void* MallocOk(size_t size, const char* file, int line) {
  void* p = XMalloc(size);
  if (MemSummary) MemRegister(file, line, size, p);
  return p;
}

void* CallocOk(size_t count, size_t size, const char* file, int line) {
  void* p = XCalloc(count, size);
  if (MemSummary) MemRegister(file, line, count * size, p);
  return p;
}

void* ReallocOk(void* block, size_t size, const char* file, int line) {
  if (MemSummary && block) MemRelease(block);
  void* p = XRealloc(block, size);
  if (MemSummary) MemRegister(file, line, size, p);
  return p;
}

int FreeOk(void* block) {
  if (MemSummary) MemRelease(block);
  std::free(block);
  return 1;
}

int MemReport() {
  if (g_tracking_busy) return 1;
  g_tracking_busy = true;
  if (g_track_table < 0) {
    if (MemSummary) {
      std::printf("No memory Allocated!\n");
    } else {
      std::printf("Memory leakage report disabled: set MemSummary to TRUE to enable.\n");
    }
    std::fflush(stdout);
    g_tracking_busy = false;
    return 1;
  }
  if (HashCount(g_track_table) > 0) {
    std::printf("Memory leaks:\n");
    std::printf("  %-30.30s     %8s %16s\n", "File:", "Line:", "Amount Allocated:");
  }
  for (void* item = HashFirst(g_track_table); item; item = HashNext(g_track_table)) {
    auto* r = static_cast<TrackRecord*>(item);
    const char* name = r->file ? r->file : "";
    const char* shown = name;
    int slashes = 0;
    for (const char* p = name + std::strlen(name); p > name;) {
      --p;
      if (*p == '/' && ++slashes == 3) {
        shown = p > name ? p - 1 : p;
        break;
      }
    }
    std::printf(" ...%-30.30s  %8d %16d\n", shown, r->line, static_cast<int>(r->size));
    std::free(r);
  }
  HashDestroy(g_track_table);
  g_track_table = -1;
  std::fflush(stdout);
  g_tracking_busy = false;
  return 1;
}

int PBmemcmp(const void* a, const void* b, size_t count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

void PBbitSet(unsigned char* bits, int bit, int value) {
  unsigned char mask = static_cast<unsigned char>(1u << ((bit - 1) % 8));
  if (value) {
    bits[(bit - 1) / 8] |= mask;
  } else {
    bits[(bit - 1) / 8] &= static_cast<unsigned char>(~mask);
  }
}

int PBbitGet(const unsigned char* bits, int bit) {
  return (bits[(bit - 1) / 8] >> ((bit - 1) % 8)) & 1;
}

uint32_t PBbinaryGet(const unsigned char* bits, int first, int count) {
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) v = (v << 1) | static_cast<uint32_t>(PBbitGet(bits, first + i));
  return v;
}

void PBbinarySet(unsigned char* bits, uint32_t value, int first, int count) {
  for (int i = count - 1; i >= 0; --i) {
    PBbitSet(bits, first + i, static_cast<int>(value & 1u));
    value >>= 1;
  }
}

int ColumnsRequired(char radix, int width) {
  switch (radix) {
    case 'H': return (width + 3) / 4;
    case 'O': return (width + 2) / 3;
    case 'D': {
      if (width <= 1) return 1;
      if (width >= 32) return 10;
      uint32_t v = (uint32_t{1} << width) - 1;
      int digits = 0;
      for (; v; v /= 10) ++digits;
      return digits;
    }
    default: return width;
  }
}
