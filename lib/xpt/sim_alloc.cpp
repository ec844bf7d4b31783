// The simulation core's allocator and memory reserve (see sim_alloc.h).
#include "lib/xpt/sim_alloc.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"

long bytes_malloced = 0;
void* sim_mem_reserve[SIM_MEM_RESERVE_SLOTS] = {};
int sim_mem_reserve_value = 0;
int sim_mem_reserve_free = 0;
unsigned long sim_mem_limit_value = 0;

namespace {

// Which allocator ran out: the messages differ.
enum class Caller { alloc, realloc };

// Step 1 of the recovery: give back one reserve block and, in fault
// simulation, shed fault effects (20 percent while blocks remain, 40 once the
// last one has gone).
void give_back_for_retry() {
  sim_free_one_reserve_block();
  if (fault_sim_flag) {
    int percent = sim_mem_reserve_free < sim_mem_reserve_value ? 20 : 40;
    sim_links.process_fep_repartition(percent, 1);
  }
}

// Set by the end of the run on exhaustion: the pools are gone.
bool memory_exhausted = false;

// Steps 3 to 5: release all memory the core can spare so the final report
// can run, rank the memory-intensive faults, and end the run.
[[noreturn]] void exhausted(Caller caller, size_t size) {
  memory_exhausted = true;
  sim_free_foa_base_sort_array();
  sim_free_mem_pool_reserve();
  std::free(base_event_pool_ptr);
  base_event_pool_ptr = nullptr;
  event_link_pool = nullptr;  // its records may lie in the block just freed
  std::free(base_fault_effect_pool);
  base_fault_effect_pool = nullptr;
  fault_effect_pool = nullptr;

  if (fault_sim_flag && !dfta_flag) {
    if (caller == Caller::alloc)
      sim_xpt_err(3, 20101, "Virtual memory exhausted. Printing memory-intensive faults.");
    else
      sim_xpt_err(0, 20104, "Memory exhausted. Printing memory-intensive faults.");
    sim_links.show_cmd("(command)hypertrophic 100");
  }
  sim_xpt_err(4, caller == Caller::alloc ? 20102 : 20105,
              "Virtual memory exhausted. Allocated %ld. Requested %ld.", bytes_malloced,
              static_cast<long>(size));
  // A message service that returned from a fatal message: still end the run.
  sim_links.exit_simulation(18);
  std::exit(18);
}

[[gnu::cold, gnu::noinline]] void* recover_alloc(size_t size) {
  give_back_for_retry();
  if (void* p = std::calloc(1, size)) return p;
  exhausted(Caller::alloc, size);
}

[[gnu::cold, gnu::noinline]] void* recover_realloc(void* block, size_t size) {
  give_back_for_retry();
  if (void* p = std::realloc(block, size)) return p;
  exhausted(Caller::realloc, size);
}

// The new-handler of the core programs: `operator new` calls it each time
// the system refuses a request. While the reserve holds a block, one block
// is given back and the request retried; fault effects are not shed here,
// since the allocation may come from the middle of a change to the very
// records the shedding would touch. Then the run ends as an exhausted
// m_alloc ends it; the size of the request is not known here (0).
void on_new_failure() {
  for (void* block : sim_mem_reserve) {
    if (block != nullptr) {
      sim_free_one_reserve_block();
      return;
    }
  }
  // A request that fails while the end of the run is being reported: the
  // message has been given, end at once.
  if (memory_exhausted) std::_Exit(18);
  exhausted(Caller::alloc, 0);
}

}  // namespace

void sim_catch_allocation_failures() { std::set_new_handler(on_new_failure); }

int sim_memory_exhausted() { return memory_exhausted ? 1 : 0; }

void* m_alloc(size_t size) {
  if (size == 0) return nullptr;
  void* p = std::calloc(1, size);
  if (p == nullptr) p = recover_alloc(size);
  bytes_malloced += static_cast<long>(size);
  return p;
}

void* m_alloc_lines(size_t size) {
  if (size == 0) return nullptr;
  constexpr size_t kLine = 64;
  const size_t rounded = (size + kLine - 1) / kLine * kLine;
  void* p = std::aligned_alloc(kLine, rounded);
  if (p != nullptr)
    std::memset(p, 0, rounded);
  else
    p = recover_alloc(size);
  bytes_malloced += static_cast<long>(size);
  return p;
}

namespace {

// The block m_alloc_packed carves from: its next free byte and what is left.
struct packed_block {
  char* next = nullptr;
  size_t left = 0;
} packed;

}  // namespace

void* m_alloc_packed(size_t size) {
  if (size == 0) return nullptr;
  constexpr size_t kBlock = 65536;
  const size_t need = (size + 7) / 8 * 8;
  if (need > packed.left) {
    const size_t bytes = need > kBlock ? need : kBlock;
    void* p = std::calloc(1, bytes);
    if (p == nullptr) p = recover_alloc(bytes);
    packed.next = static_cast<char*>(p);
    packed.left = bytes;
  }
  void* p = packed.next;
  packed.next += need;
  packed.left -= need;
  bytes_malloced += static_cast<long>(size);
  return p;
}

void* mm_alloc(size_t size) { return m_alloc(size); }

void* m_free(void* block, size_t size) {
  if (block == nullptr) return nullptr;
  // The caller gets the block's address back only as a value: it is taken
  // before the free, so no pointer is read after it.
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  std::free(block);
  if (static_cast<long>(size) < bytes_malloced) bytes_malloced -= static_cast<long>(size);
  return reinterpret_cast<void*>(address);
}

void* m_realloc(void* block, size_t size, size_t old_size) {
  if (size == 0) {
    m_free(block, old_size);
    return nullptr;
  }
  void* p = std::realloc(block, size);
  if (p == nullptr) p = recover_realloc(block, size);
  long grown = bytes_malloced + static_cast<long>(size);
  bytes_malloced = static_cast<long>(old_size) >= grown ? grown : grown - static_cast<long>(old_size);
  return p;
}

int sim_new_mem_pool_reserve() {
  sim_free_mem_pool_reserve();
  if (sim_mem_reserve_value > SIM_MEM_RESERVE_SLOTS) sim_mem_reserve_value = SIM_MEM_RESERVE_SLOTS;
  if (sim_mem_reserve_value < 0) sim_mem_reserve_value = 0;
  for (int i = 0; i < sim_mem_reserve_value; ++i) sim_mem_reserve[i] = std::malloc(SIM_MEM_RESERVE_BLOCK);
  sim_mem_reserve_free = 0;
  return 1;
}

void sim_set_resource_limits() {
  if (!fault_sim_flag) return;
  int elements = sim_links.element_count();
  if (elements < 1000)
    sim_mem_reserve_value = 1;
  else if (elements <= 9999)
    sim_mem_reserve_value = 2;
  else if (elements <= 49999)
    sim_mem_reserve_value = 3;
  else
    sim_mem_reserve_value = 4;
  sim_new_mem_pool_reserve();
}

void sim_free_mem_pool_reserve() {
  for (void*& block : sim_mem_reserve) {
    std::free(block);
    block = nullptr;
  }
}

void sim_free_one_reserve_block() {
  for (void*& block : sim_mem_reserve) {
    if (block != nullptr) {
      std::free(block);
      block = nullptr;
      ++sim_mem_reserve_free;
      return;
    }
  }
}

int sim_check_mem_limits() {
  if (sim_mem_limit_value == 0) return 0;
  long limit = static_cast<long>(sim_mem_limit_value) * 1000000L;
  if (sim_mem_limit_value >= 7) limit -= 6000000L;
  if (bytes_malloced <= limit) return 0;
  ++sim_mem_limit_value;
  sim_links.process_fep_repartition(20, 1);
  return 1;
}

void print_mem_used(const char* label) {
  std::fprintf(stderr, "Bytes allocated (%s) = %lu\n", label ? label : "unknown point",
               static_cast<unsigned long>(bytes_malloced));
}
