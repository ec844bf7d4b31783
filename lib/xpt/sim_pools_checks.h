// Invariant checks of the kernel's record pools (sim_pools.h), for the
// checking build (xpt_invariant.h).
//
// A free list is a chain through `next` that ends: a record given back
// twice links the list into a cycle (the second give-back points it at
// itself or at a record after it), and every later take hands the same
// records out again to two owners at once, so the pool's lists are walked
// with a cycle check. How many records are out of a pool is known only to
// their users: the kernel's checks (sim_kernel_checks.h) add the events
// queued to the free ones and compare with the records made.
#pragma once

#include "lib/xpt/sim_pools.h"
#include "lib/xpt/xpt_invariant.h"

// The length of a free list linked through `next`; fails when the list
// runs into a cycle (slow and fast walkers meet).
template <class Record>
long sim_free_list_length(const Record* head, const char* what) {
  long n = 0;
  const Record* slow = head;
  for (const Record* fast = head; fast != nullptr;) {
    fast = fast->next;
    ++n;
    if (fast == nullptr) break;
    fast = fast->next;
    ++n;
    slow = slow->next;
    KYP_INVARIANT(fast != slow, what);
  }
  return n;
}

// The free events (event_link_pool), checked to end and to be no more than
// the records made (event_link_count).
long sim_check_event_pool();

// The overflow-node and pin-condition pools end (no record given back twice).
void sim_check_record_pools();
