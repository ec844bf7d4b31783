// Record pools: records given back come back in chain order, reused
// records are cleared as each pool promises, number cells keep their flag
// bytes.
#include <gtest/gtest.h>

#include "atg/atg_pools.h"

namespace {

// Records are filled with marked values, pushed onto the global free lists and allocated again;
// comparing addresses shows the reuse order, and comparing fields shows what each pool resets. The
// pools are shared by the whole process, so the check for an empty modification-link pool needs
// that pool to hold no spare records when the test starts.
TEST(AtgPools, ChainGivenBackComesBackFirstRecordFirst) {
  mod_link* a = alloc_mod_link();
  mod_link* b = alloc_mod_link();
  mod_link* c = alloc_mod_link();
  a->next = b, b->next = c, c->next = nullptr;
  a->gate = 7, a->second = 8, a->value = 9;
  EXPECT_EQ(spool_mod_link_list(a), a);
  EXPECT_EQ(alloc_mod_link(), a);
  EXPECT_EQ(alloc_mod_link(), b);
  mod_link* third = alloc_mod_link();
  EXPECT_EQ(third, c);
  // The fields were 7, 8 and 9, so the OR is 0 only if all three were cleared.
  EXPECT_EQ(a->gate | a->second | a->value, 0) << "modification links are cleared";
  EXPECT_EQ(a->next, nullptr);
  EXPECT_EQ(mod_link_pool, nullptr);
  EXPECT_EQ(spool_mod_link_list(nullptr), nullptr);
  EXPECT_EQ(mod_link_pool, nullptr);
}

TEST(AtgPools, NumberCellsKeepTheirFlagBytes) {
  num_descr* fresh = alloc_num_descr(5);
  EXPECT_EQ(fresh->flag, 0);
  EXPECT_EQ(fresh->skip, 0);
  num_descr* second = alloc_num_descr(6);
  fresh->next = second;
  // Values other than the fresh 0 tell bytes that were kept from bytes that were reset.
  fresh->flag = 3, fresh->skip = 4;
  spool_num_list(fresh);
  num_descr* again = alloc_num_descr(11);
  ASSERT_EQ(again, fresh);
  EXPECT_EQ(again->number, 11);
  EXPECT_EQ(again->flag, 3);
  EXPECT_EQ(again->skip, 4);
  EXPECT_EQ(again->next, nullptr);
  EXPECT_EQ(alloc_num_descr(12), second);
}

TEST(AtgPools, EveryPoolClearsItsLinksOnReuse) {
  double_link* d = alloc_double_link();
  double_link* e = alloc_double_link();
  d->next = e, e->previous = d, d->gate = 4, d->value = 2;
  EXPECT_EQ(spool_PI_list(d), d);
  double_link* d2 = alloc_double_link();
  EXPECT_EQ(d2, d);
  EXPECT_EQ(d2->next, nullptr);
  EXPECT_EQ(d2->previous, nullptr);
  // This takes e, whose previous still pointed to d when the chain was given back.
  EXPECT_EQ(alloc_double_link()->previous, nullptr);

  vector_link* v = alloc_vector_link();
  // The cast pointer is never followed; it only has to be non-null so that clearing it shows.
  v->word = 17, v->conditions = reinterpret_cast<pin_cond*>(v), v->previous = v;
  v->next = vector_seq_pool, vector_seq_pool = v;  // single records are pushed by their users
  vector_link* v2 = alloc_vector_link();
  EXPECT_EQ(v2, v);
  EXPECT_EQ(v2->conditions, nullptr);
  EXPECT_EQ(v2->next, nullptr);
  EXPECT_EQ(v2->previous, nullptr);
  EXPECT_EQ(v2->word, 17) << "the pool leaves the first word alone";

  frontier_rec* f = alloc_frontier();
  f->gate = 3, f->value = 1, f->next = f;
  frontier_rec* g = f;
  g->next = frontier_pool, frontier_pool = g;
  EXPECT_EQ(alloc_frontier(), f);
  EXPECT_EQ(f->next, nullptr);

  gate_link* l = alloc_gate_link();
  l->next = gate_link_pool, gate_link_pool = l;
  EXPECT_EQ(alloc_gate_link(), l);
  EXPECT_EQ(l->next, nullptr);

  wire_link* w = alloc_wire_link();
  w->next = wire_link_pool, wire_link_pool = w;
  EXPECT_EQ(alloc_wire_link(), w);
  EXPECT_EQ(w->next, nullptr);
}

}  // namespace
