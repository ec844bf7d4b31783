// Invariant checks of the kernel's record pools (see sim_pools_checks.h).
#include "lib/xpt/sim_pools_checks.h"

// Walks the kernel's free lists to prove that they end, and bounds the free events by the number
// of records made.
long sim_check_event_pool() {
  const long n = sim_free_list_length(event_link_pool, "the free events form a list that ends (no event freed twice)");
  KYP_INVARIANT(n <= event_link_count, "the free events are no more than the event records made");
  return n;
}

void sim_check_record_pools() {
  // The returned length is dropped; only the cycle check matters here.
  sim_free_list_length(update_link_pool, "the free overflow nodes form a list that ends (no node freed twice)");
  sim_free_list_length(pin_cond_pool, "the free pin conditions form a list that ends (no condition freed twice)");
}
