// The kernel's record pools: growth in blocks, recycling, the fault-effect
// block and the fault-origin sort array.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/xpt/sim_alloc.h"
#include "lib/xpt/sim_core_links.h"
#include "lib/xpt/sim_pools.h"

namespace {

// Values that the links below report to the pools. The lambdas capture nothing, so these are
// globals, and they keep their values from one test to the next: a test sets those it depends on.
// Some addresses also serve as arbitrary attachment pointers.
int faults = 0;
int elements = 0;
int active = 0;
int inputs = 0;

class SimPools : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_links_reset();
    sim_links.fault_total = [] { return faults; };
    sim_links.element_count = [] { return elements; };
    sim_links.count_active_foa = [](int, int) { return active; };
    sim_links.in_pin_count = [] { return inputs; };
    // Frees subtract only sizes below the count: start well above them.
    bytes_malloced = 10000000;
  }
  void TearDown() override { sim_links_reset(); }
};

// Builds from the back, so the list has the order of the argument: for {1, 2, 3} record 3 is made
// first and record 1 ends up as the head. The records have value 0, no global bit, state 1 and pin
// 1.
pin_cond* make_list(std::vector<int> objects) {
  pin_cond* head = nullptr;
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    pin_cond* c = ps_create_pin_cond(*it, 0, 0, 1, 1);
    c->next = head;
    head = c;
  }
  return head;
}

TEST_F(SimPools, SpooledPinConditionsComeBackHeadFirstAndReset) {
  // Empties what earlier tests left in the pool. Otherwise the pool would not hold exactly this
  // list after spooling.
  free_pin_cond_pool();
  pin_cond* list = make_list({1, 2, 3});
  std::vector<pin_cond*> records = {list, list->next, list->next->next};
  // Dirties fields of two records, so that the checks below show that allocation resets a recycled
  // record.
  records[1]->flags = 0xff;
  records[2]->attachment = &faults;
  EXPECT_EQ(spool_pin_cond_list(list), list);
  EXPECT_EQ(pin_cond_pool, list);
  // Records are taken from the head of the pool, so they come back in list order. A reset record
  // has state 2, not 0, and loses the flag bits from 0x10 up: 0xff becomes 0x0f.
  for (pin_cond* expected : records) {
    pin_cond* c = alloc_pin_cond();
    EXPECT_EQ(c, expected);
    EXPECT_EQ(c->object, 0);
    EXPECT_EQ(c->value, 0);
    EXPECT_EQ(c->pin, 0);
    EXPECT_EQ(c->state, 2);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(c->attachment, nullptr);
    EXPECT_EQ(c->flags & 0xf0, 0);
  }
  EXPECT_EQ(records[1]->flags, 0x0f) << "flag bits below 0x10 are kept";
  EXPECT_EQ(pin_cond_pool, nullptr);
  EXPECT_EQ(spool_pin_cond_list(nullptr), nullptr);
}

TEST_F(SimPools, NewPinConditionsAreCountedAndTheSpoolKeepsThePool) {
  free_pin_cond_pool();
  long before = bytes_malloced;
  pin_cond* a = make_list({7, 8});
  // Pin conditions are allocated and counted one by one, unlike event links, which come in blocks.
  EXPECT_EQ(bytes_malloced, before + 2 * static_cast<long>(sizeof(pin_cond)));
  pin_cond* b = make_list({9});
  spool_pin_cond_list(a);
  // The end of the spooled list is linked to the old pool head, so records already in the pool are
  // not lost.
  spool_pin_cond_list(b);  // b goes in front of a
  EXPECT_EQ(pin_cond_pool, b);
  EXPECT_EQ(b->next, a);
  // Frees all three pooled records and takes their bytes off the count. Spooling alone does not
  // change the count, since the memory is still held.
  free_pin_cond_pool();
  EXPECT_EQ(pin_cond_pool, nullptr);
  EXPECT_EQ(bytes_malloced, before);
  free_pin_cond_pool();  // empty: nothing happens
  EXPECT_EQ(bytes_malloced, before);
}

TEST_F(SimPools, DuplicatedListKeepsOrderGlobalBitAndSharesAttachments) {
  EXPECT_EQ(dupl_pin_cond_list(nullptr), nullptr);
  // The arguments are object 5, value 1, global 1, state 3 and pin 2, as the checks on the copy
  // show.
  pin_cond* list = ps_create_pin_cond(5, 1, 1, 3, 2);
  list->attachment = &elements;
  list->next = ps_create_pin_cond(6, 0, 0, 8, 4);
  EXPECT_EQ(list->flags & PIN_COND_GLOBAL, PIN_COND_GLOBAL);
  pin_cond* copy = dupl_pin_cond_list(list);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, list);
  EXPECT_EQ(copy->object, 5);
  EXPECT_EQ(copy->value, 1);
  EXPECT_EQ(copy->state, 3);
  EXPECT_EQ(copy->pin, 2);
  EXPECT_EQ(copy->flags & PIN_COND_GLOBAL, PIN_COND_GLOBAL);
  // The copy points to the same attachment as the original; only the records are duplicated.
  EXPECT_EQ(copy->attachment, &elements);
  ASSERT_NE(copy->next, nullptr);
  EXPECT_EQ(copy->next->object, 6);
  EXPECT_EQ(copy->next->state, 8);
  EXPECT_EQ(copy->next->flags & PIN_COND_GLOBAL, 0);
  EXPECT_EQ(copy->next->next, nullptr);
  spool_pin_cond_list(copy);
  spool_pin_cond_list(list);
}

TEST_F(SimPools, EventsComeFromBlocksOf1024AndAreRecycled) {
  // Drops the pool left by earlier tests, so that the next request has to make a new block.
  event_link_pool = nullptr;
  long count = event_link_count;
  long before = bytes_malloced;
  std::vector<event_link*> events;
  events.push_back(alloc_event_link(3, 1));
  // One request pays for the whole block: 1024 records of 48 bytes are 49152 bytes.
  EXPECT_EQ(bytes_malloced, before + 49152);
  EXPECT_EQ(event_link_count, count + 1024);
  // Together with the first event this uses up all 1024 records. The pool is then empty, and the
  // next request makes the second block.
  for (int i = 1; i < 1024; ++i) events.push_back(alloc_event_link(i, 0));
  EXPECT_EQ(bytes_malloced, before + 49152) << "the rest of the block costs nothing";
  for (int i = 1; i < 1024; ++i) EXPECT_EQ(events[i], events[i - 1] + 1) << "address order";
  EXPECT_EQ(event_link_pool, nullptr);
  events.push_back(alloc_event_link(1, 1));
  EXPECT_EQ(bytes_malloced, before + 2 * 49152);
  EXPECT_EQ(event_link_count, count + 2048);

  event_link* e = events[0];
  EXPECT_EQ(e->net, 3);
  EXPECT_EQ(e->value, 1);
  // Fills the links and flags with leftovers, then puts the record back by hand. The free list
  // runs through the next field, so next must be set before the pool head is moved.
  e->owner = e;
  e->next_pending = e;
  e->cancelled = 1;
  e->owner_kind = 2;
  e->next = event_link_pool;
  event_link_pool = e;
  // The recycled record is the one just put back. It has the new net and value, while its links
  // and its cancelled flag are cleared.
  event_link* again = alloc_event_link(9, 8);
  EXPECT_EQ(again, e);
  EXPECT_EQ(again->net, 9);
  EXPECT_EQ(again->value, 8);
  EXPECT_EQ(again->next, nullptr);
  EXPECT_EQ(again->owner, nullptr);
  EXPECT_EQ(again->next_pending, nullptr);
  EXPECT_EQ(again->cancelled, 0);
}

TEST_F(SimPools, OverflowNodesAreRecycledAndCountedOnlyWhenNew) {
  update_link_pool = nullptr;
  long before = bytes_malloced;
  upd_link* u = alloc_upd_link(12.5);
  EXPECT_EQ(bytes_malloced, before + static_cast<long>(sizeof(upd_link)));
  EXPECT_EQ(u->time, 12.5);
  event_link dummy{};
  u->good_events = &dummy;
  u->fault_events = &dummy;
  // The self link would make any list holding this node endless, so the check for a null next
  // after recycling matters.
  u->next = u;
  update_link_pool = u;
  upd_link* v = alloc_upd_link(9e15);
  EXPECT_EQ(v, u);
  // 9e15 is below 2 to the power 53, so a double holds it exactly and the equality is valid.
  EXPECT_EQ(v->time, 9e15);
  EXPECT_EQ(v->next, nullptr);
  EXPECT_EQ(v->good_events, nullptr);
  EXPECT_EQ(v->fault_events, nullptr);
  EXPECT_EQ(bytes_malloced, before + static_cast<long>(sizeof(upd_link)));
}

TEST_F(SimPools, FaultEffectBlockIsSizedFromFaultsAndElements) {
  struct Case {
    int faults, elements;
    long records;
  };
  // A known block first, so that each case knows what it gives back.
  faults = 0;
  elements = 0;
  setup_fault_effect_pool();
  // With no faults and no elements the block has 1700 records. This is what the first case gives
  // back.
  long previous = 1700;
  // In these cases half the fault count is used from 3400 faults on: 10000 gives 5000 and 3400
  // gives 1700. Below that the element count decides: 1700 records under 1000 elements, 3400 from
  // 1000 and 5460 from 3000. So one more fault, from 3399 to 3400, makes the block smaller.
  for (Case c : {Case{10000, 500, 5000}, Case{1000, 500, 1700}, Case{1000, 999, 1700},
                 Case{1000, 1000, 3400}, Case{3000, 2999, 3400}, Case{3399, 3000, 5460},
                 Case{3400, 3000, 1700}}) {
    faults = c.faults;
    elements = c.elements;
    // The setup also prepares the sort array from the number of active origins. With none, only
    // the fault-effect block changes the byte count.
    active = 0;
    long fe = FE_count;
    long before = bytes_malloced;
    long old_bytes = previous * SIM_FAULT_EFFECT_BYTES;  // given back before the new block
    previous = c.records;
    setup_fault_effect_pool();
    // FE_count grows by the size of the new block and is not lowered for the old one, whereas the
    // byte count falls and rises: the first case adds 5000 - 1700 = 3300 records' worth of bytes.
    EXPECT_EQ(FE_count, fe + c.records) << c.faults << " " << c.elements;
    EXPECT_EQ(bytes_malloced, before - old_bytes + c.records * SIM_FAULT_EFFECT_BYTES);
    ASSERT_NE(base_fault_effect_pool, nullptr);
    EXPECT_EQ(fault_effect_pool, base_fault_effect_pool);
    // Chained in address order; the last record ends the chain.
    auto* block = static_cast<char*>(base_fault_effect_pool);
    long n = 0;
    // The link to the next free record lies in the first bytes of a record. It is read with memcpy
    // because the block is walked as raw bytes. A chain that is too short passes the address
    // checks but fails the count n.
    for (char* p = block;; p += SIM_FAULT_EFFECT_BYTES) {
      ++n;
      void* next;
      std::memcpy(&next, p, sizeof next);
      if (next == nullptr) break;
      ASSERT_EQ(next, p + SIM_FAULT_EFFECT_BYTES);
    }
    EXPECT_EQ(n, c.records);
  }
}

TEST_F(SimPools, SortArrayTracksItsCapacityAndGrows) {
  sim_free_foa_base_sort_array();
  EXPECT_EQ(sim_foa_base_sort_ptr, nullptr);
  sim_alloc_foa_base_sort_array(0);
  EXPECT_EQ(sim_foa_base_sort_ptr, nullptr);

  faults = 10;
  elements = 10;
  // 5 active origins need 7 entries, since the array has n + 2.
  active = 5;
  setup_fault_effect_pool();
  ASSERT_NE(sim_foa_base_sort_ptr, nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(sim_foa_base_sort_ptr[i], 0);
  // Non-zero values, so that the zeros expected after growing must come from the call.
  for (int i = 0; i < 7; ++i) sim_foa_base_sort_ptr[i] = -1;

  // Made for 5 origins, now asked for 1000: the array must grow, not be
  // written beyond its end (the sanitizer build checks that).
  sim_alloc_foa_base_sort_array(1000);
  ASSERT_NE(sim_foa_base_sort_ptr, nullptr);
  for (int i = 0; i < 1002; ++i) ASSERT_EQ(sim_foa_base_sort_ptr[i], 0) << i;
  // Stores its own index in each entry, which later tells cleared entries from untouched ones.
  for (int i = 0; i < 1002; ++i) sim_foa_base_sort_ptr[i] = i;

  // 3 origins clear entries 0 to 4 and leave entry 5 with its mark. The array stays at the same
  // address because its capacity is still large enough.
  active = 3;  // smaller: the array is cleared in place
  int64_t* kept = sim_foa_base_sort_ptr;
  setup_fault_effect_pool();
  EXPECT_EQ(sim_foa_base_sort_ptr, kept);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sim_foa_base_sort_ptr[i], 0);
  EXPECT_EQ(sim_foa_base_sort_ptr[5], 5) << "only n + 2 entries are cleared";

  sim_free_foa_base_sort_array();
  EXPECT_EQ(sim_foa_base_sort_ptr, nullptr);
  // Freeing again with no array must do nothing.
  sim_free_foa_base_sort_array();
}

TEST_F(SimPools, VectorArrayHoldsEveryInputAndFourSpare) {
  inputs = 10;
  long before = bytes_malloced;
  char* v = alloc_vector_array();
  // 10 inputs and 4 spare characters are 14 counted bytes, so the caller frees the array with that
  // same size.
  EXPECT_EQ(bytes_malloced, before + 14);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(v[i], 0);
  m_free(v, 14);
}

}  // namespace
