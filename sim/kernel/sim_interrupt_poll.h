// The hot loops' poll of the interrupt key (sim_interrupt_trapped_flag,
// sim_run_state.h), which they read after every event and evaluation.
#pragma once

#include "sim/kernel/sim_run_state.h"

// Whether the interrupt key was hit: one read of the flag, as its volatile
// type asks. On x86-64 the read is one comparison with the flag in memory
// feeding the loop's branch, where the compiler loads a volatile into a
// register and tests it there. Call it where a loop polls the key once per
// step.
inline bool sim_interrupt_polled() {
#if defined(__x86_64__)
  static_assert(sizeof sim_interrupt_trapped_flag == 4);
  bool hit;
  asm volatile("cmpl $0, %1" : "=@ccnz"(hit) : "m"(sim_interrupt_trapped_flag));
  return hit;
#else
  return sim_interrupt_trapped_flag != 0;
#endif
}
