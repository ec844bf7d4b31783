// Simple lists: orders, pool accounting, splicing, and random operations
// checked against std::vector.
#include "lib/xpt/xlist.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The lists hold plain pointers, so the addresses of these elements serve as distinct values;
// their contents are never read.
int slots[1000];
void* val(int i) { return &slots[i]; }

// Walks the ring from the cell after the head until it is back at the head, which carries no value
// of its own. It uses EXPECT because the ASSERT macros need a function that returns void.
std::vector<void*> values(const xreflist* head) {
  std::vector<void*> out;
  for (const xreflist* c = head->next; c != head; c = c->next) {
    // For the last cell c->next is the head, so this also checks the head's link backwards.
    EXPECT_EQ(c->next->prev, c);
    out.push_back(c->value);
  }
  EXPECT_EQ(static_cast<long>(out.size()), head->count);
  return out;
}

// The first list takes its head from a fresh block: 41 free cells and the head in use make 42.
TEST(Xlist, FirstMakelistTakesOneBlock) {
  list_init();
  EXPECT_EQ(list_pool()->count, 0);
  xreflist* l = makelist();
  EXPECT_EQ(list_pool()->count, 41);
  EXPECT_EQ(list_isempty(l), 1);
  // A value that is not found gives the head itself, not null, so callers compare the result with
  // the list.
  EXPECT_EQ(list_locate(val(1), l), l);
}

// A new cell goes in front of the given one. Passing the head therefore adds at the end, and
// passing l->next adds at the front.
TEST(Xlist, InsertOrders) {
  list_init();
  xreflist* l = makelist();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list_insert(val(i), l, l)->value, val(i));
  list_insert(val(9), l->next, l);
  EXPECT_EQ(values(l), (std::vector<void*>{val(9), val(0), val(1), val(2)}));
  EXPECT_EQ(list_locate(val(1), l)->value, val(1));
  list_delete(l, l);  // the head is left alone
  EXPECT_EQ(l->count, 4);
  list_delete(list_locate(val(0), l), l);
  EXPECT_EQ(values(l), (std::vector<void*>{val(9), val(1), val(2)}));
}

TEST(Xlist, AppendAddsAtTheEndAndTheCountIncludesNullValues) {
  list_init();
  xreflist* l = makelist();
  EXPECT_EQ(list_element_count(l), 0);
  EXPECT_EQ(list_append(val(1), l), l->prev);
  list_insert(val(0), l->next, l);
  list_append(nullptr, l);
  list_append(val(2), l);
  EXPECT_EQ(values(l), (std::vector<void*>{val(0), val(1), nullptr, val(2)}));
  EXPECT_EQ(list_element_count(l), 4);
}

TEST(Xlist, ConcatDupAndFreecells) {
  list_init();
  xreflist* a = makelist();
  xreflist* b = makelist();
  list_insert(val(1), a, a);
  list_concat(a, b);  // empty b: both unchanged
  EXPECT_EQ(values(a), std::vector<void*>{val(1)});
  EXPECT_EQ(list_isempty(b), 1);
  // A null list on either side, or a list joined to itself, must change nothing.
  list_concat(nullptr, b);
  list_concat(a, nullptr);
  list_concat(a, a);
  EXPECT_EQ(values(a), std::vector<void*>{val(1)});

  list_insert(val(2), b, b);
  list_insert(val(3), b, b);
  // The copy has cells of its own, so it still holds 2 and 3 after b has been spliced into a.
  xreflist* c = list_dup(b);
  EXPECT_EQ(values(c), values(b));
  // Joining moves b's cells rather than copying them, so the pool gains just the one head. After
  // that b must not be used.
  const long free_before = list_pool()->count;
  list_concat(a, b);  // b's head goes back to the pool
  EXPECT_EQ(list_pool()->count, free_before + 1);
  EXPECT_EQ(values(a), (std::vector<void*>{val(1), val(2), val(3)}));
  EXPECT_EQ(values(c), (std::vector<void*>{val(2), val(3)}));

  for (int i = 4; i < 6; ++i) list_insert(val(i), a, a);
  ASSERT_EQ(a->count, 5);
  const long before = list_pool()->count;
  // The five value cells go back while the head stays usable; freeing the head later brings the
  // gain to six.
  EXPECT_EQ(list_freecells(a), a);
  EXPECT_EQ(list_pool()->count, before + 5);
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(list_isempty(a), 1);
  EXPECT_EQ(list_freecells(a), a);  // empty: nothing happens
  list_free_emptyhead(a);
  EXPECT_EQ(list_pool()->count, before + 6);
  list_free_emptyhead(nullptr);
  EXPECT_EQ(list_dup(nullptr), nullptr);
}

// Random operations on a few lists against vectors; the pool's free count
// plus every cell in use always equals the cells of the blocks taken.
TEST(Xlist, RandomOperationsMatchVector) {
  list_init();
  // A fixed seed repeats the same operations on every run.
  std::mt19937 rng(4242);
  std::vector<xreflist*> lists;
  std::vector<std::vector<void*>> model;
  for (int i = 0; i < 4; ++i) {
    lists.push_back(makelist());
    model.emplace_back();
  }
  for (int step = 0; step < 20000; ++step) {
    const size_t li = rng() % lists.size();
    xreflist* l = lists[li];
    auto& m = model[li];
    const unsigned op = rng() % 100;
    if (op < 45) {
      // Insert before a random position (m.size(): before the head).
      const size_t pos = rng() % (m.size() + 1);
      // Walks pos cells on from the first. With three values and pos 3 this ends on the head,
      // which inserts at the end.
      xreflist* before = l->next;
      for (size_t k = 0; k < pos; ++k) before = before->next;
      void* x = val(static_cast<int>(rng() % 1000));
      ASSERT_EQ(list_insert(x, before, l)->value, x);
      m.insert(m.begin() + static_cast<long>(pos), x);
    } else if (op < 80) {
      if (m.empty()) continue;
      // The same value can be in the list several times. The lookup must give its first cell,
      // since the model erases the first match.
      void* x = m[rng() % m.size()];
      xreflist* cell = list_locate(x, l);
      ASSERT_NE(cell, l);
      ASSERT_EQ(cell->value, x);
      list_delete(cell, l);
      m.erase(std::find(m.begin(), m.end(), x));
    } else if (op < 88) {
      const size_t lj = rng() % lists.size();
      if (lj == li) continue;
      // Noted before the model is cleared: joining a non-empty list gives up its head, so that
      // slot needs a new list, while an empty one keeps its head.
      const bool moved = !model[lj].empty();
      list_concat(l, lists[lj]);
      m.insert(m.end(), model[lj].begin(), model[lj].end());
      model[lj].clear();
      if (moved) lists[lj] = makelist();
    } else if (op < 94) {
      xreflist* copy = list_dup(l);
      ASSERT_EQ(values(copy), m);
      // The copy must go back completely, cells and then head, or the cell count at the end would
      // not come out.
      list_freecells(copy);
      list_free_emptyhead(copy);
    } else if (op < 97) {
      list_freecells(l);
      m.clear();
    } else {
      void* x = val(static_cast<int>(rng() % 1000));
      xreflist* cell = list_locate(x, l);
      const auto it = std::find(m.begin(), m.end(), x);
      ASSERT_EQ(cell == l, it == m.end());
    }
    ASSERT_EQ(values(l), m);
    ASSERT_EQ(list_isempty(l), m.empty() ? 1 : 0);
  }
  long in_use = 0;
  for (size_t i = 0; i < lists.size(); ++i) {
    EXPECT_EQ(values(lists[i]), model[i]);
    in_use += lists[i]->count + 1;
  }
  // The number of blocks taken is not known here, so only divisibility is checked; a single lost
  // cell would leave a remainder.
  EXPECT_EQ((list_pool()->count + in_use) % XREFLIST_BLOCK_CELLS, 0);
}

}  // namespace
