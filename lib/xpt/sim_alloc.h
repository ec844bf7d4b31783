// The simulation core's allocator and its memory reserve.
//
// Every block of the core comes from `m_alloc`: zero-filled, never null for
// a non-empty request. When the system refuses memory the allocator gives
// back one 2 MB block of the reserve (in fault simulation also shedding fault
// effects), retries once, and otherwise releases everything it can spare and
// ends the run with "Virtual memory exhausted. Allocated %d. Requested %d.".
#pragma once

#include <cstddef>

// Bytes handed out and not given back, as far as callers report sizes.
extern long bytes_malloced;

// Size of one reserve block: 2 MB.
constexpr size_t SIM_MEM_RESERVE_BLOCK = 2097152;
// Number of reserve slots.
constexpr int SIM_MEM_RESERVE_SLOTS = 64;

extern void* sim_mem_reserve[SIM_MEM_RESERVE_SLOTS];  // null slot: no block
extern int sim_mem_reserve_value;  // blocks to hold, 0..64
extern int sim_mem_reserve_free;   // blocks given back since the reserve was made
extern unsigned long sim_mem_limit_value;  // memory limit in megabytes; 0 = none

// A zero-filled block of `size` bytes; null for size 0. Adds size to
// `bytes_malloced`. On exhaustion runs the recovery steps and ends the run
// with message 20102; never returns null otherwise.
void* m_alloc(size_t size);

// As `m_alloc`, but the block starts on a 64-byte cache line, so that
// records of 64 bytes each lie in one line. Counted as `size`; freed with
// `m_free`; `m_realloc` keeps its contents, not always its alignment.
void* m_alloc_lines(size_t size);

// A zero-filled block of `size` bytes (8-byte aligned) carved in call order
// from larger blocks, so that small records made one after another lie
// side by side without a header each; null for size 0. Counted as `size`
// (as `m_alloc`). Never freed or resized: for records kept until the
// process ends.
void* m_alloc_packed(size_t size);

// The same as `m_alloc` (the name one caller of the test generator uses).
void* mm_alloc(size_t size);

// Frees a block (null is ignored) and subtracts `size` from
// `bytes_malloced` when size is less than the count. Returns the block
// pointer (no longer valid memory).
void* m_free(void* block, size_t size);

// Resizes a block keeping its contents; new bytes are not cleared. Size 0
// frees the block (as `m_free` with old_size) and returns null. On success
// the count becomes count + size - old_size (count + size when old_size is
// not less than that). Exhaustion as `m_alloc`, with messages 20104/20105.
void* m_realloc(void* block, size_t size, size_t old_size);

// Makes a failed `operator new` anywhere in the process (the containers of
// the core and of the program) end the run as an exhausted `m_alloc` does:
// while the reserve holds a block one is given back and the request retried,
// then message 20101 (fault simulation) and fatal 20102 with "Requested 0"
// (the size is not known there) end the run with status 18. Each program
// built on the core calls it first thing in main.
void sim_catch_allocation_failures();

// 1 once the run is ending because memory is exhausted: the event and
// fault-effect pools have been released, so nothing may simulate any more
// (the end-of-run reports write what is known).
int sim_memory_exhausted();

// Frees every reserve block, clamps `sim_mem_reserve_value` to 0..64 and
// allocates that many 2 MB blocks (a block that cannot be had leaves its
// slot null). Returns 1. The memory-reserve command calls it.
int sim_new_mem_pool_reserve();

// Fault simulation only: sets the reserve size from the element count
// (below 1000: 1, to 9999: 2, to 49999: 3, above: 4) and re-creates the
// reserve. Called once by the core's start-up after the model is complete.
void sim_set_resource_limits();

// Frees every reserve block; called when a run ends.
void sim_free_mem_pool_reserve();

// Frees the reserve block in the lowest occupied slot and counts it in
// `sim_mem_reserve_free`; nothing when no block is left. The kernel's pools
// call it before they retry a failed allocation.
void sim_free_one_reserve_block();

// When a memory limit is set and `bytes_malloced` exceeds it (limit x 10^6
// bytes below 7 MB, limit x 10^6 - 6 x 10^6 from 7 up), raises the limit by
// one and sheds 20 percent of the fault effects; returns 1 then, else 0.
int sim_check_mem_limits();

// Prints "Bytes allocated (%s) = %lu\n" with the label ("unknown point" for
// null) and `bytes_malloced` on standard error.
void print_mem_used(const char* label);
