// Pooled circular lists: pool refill in blocks of 42, insertion order,
// deletion and lookup.
#include "lib/xpt/xreflist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/xpt/dict.h"

namespace {

char* elem(const char* text) {
  char* p = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(p, text);
  return p;
}

std::vector<char> firsts(xreflist* head) {
  std::vector<char> out;
  for (xreflist* c = head->next; c != head; c = c->next) out.push_back(*static_cast<char*>(c->value));
  // The ring must also be consistent backwards.
  std::vector<char> back;
  for (xreflist* c = head->prev; c != head; c = c->prev) back.insert(back.begin(), *static_cast<char*>(c->value));
  EXPECT_EQ(out, back);
  EXPECT_EQ(static_cast<long>(out.size()), xreflist_count(head));
  return out;
}

TEST(Xreflist, PoolIsRefilledInBlocksOf42) {
  dict_init();
  EXPECT_EQ(xreflist_pool()->count, 0);
  xreflist* head = xrefmakelist();
  EXPECT_EQ(xreflist_pool()->count, 41);
  for (int i = 0; i < 41; ++i) xreflist_insert(elem("x"), head, &head->count);
  EXPECT_EQ(xreflist_pool()->count, 0);
  // The 43rd cell taken opens a second block.
  xreflist_insert(elem("y"), head, &head->count);
  EXPECT_EQ(xreflist_pool()->count, 41);
  EXPECT_EQ(head->count, 42);
  // Deleting returns cells to the pool one by one.
  xreflist_delete(head->next, head);
  EXPECT_EQ(xreflist_pool()->count, 42);
  EXPECT_EQ(head->count, 41);
}

TEST(Xreflist, InsertBeforeHeadAppendsAndBeforeCellPrepends) {
  dict_init();
  xreflist* head = xrefmakelist();
  EXPECT_EQ(head->next, head);
  EXPECT_EQ(head->prev, head);
  char* a = elem("a");
  EXPECT_EQ(xreflist_insert(a, head, &head->count), a);
  EXPECT_EQ(head->next, head->prev);  // first and last
  xreflist_insert(elem("b"), head, &head->count);
  xreflist_insert(elem("c"), head->next, &head->count);  // before the first
  EXPECT_EQ(firsts(head), (std::vector<char>{'c', 'a', 'b'}));
}

TEST(Xreflist, DeleteOfHeadChangesNothingAndLocateFindsFirstMatch) {
  dict_init();
  xreflist* head = xrefmakelist();
  EXPECT_EQ(xreflist_locate('a', head), head);  // empty list
  xreflist_insert(elem("ab"), head, &head->count);
  xreflist_insert(elem("B1"), head, &head->count);
  xreflist_insert(elem("b2"), head, &head->count);
  const long free_before = xreflist_pool()->count;
  EXPECT_EQ(xreflist_delete(head, head), head);
  EXPECT_EQ(head->count, 3);
  EXPECT_EQ(xreflist_pool()->count, free_before);

  EXPECT_STREQ(static_cast<char*>(xreflist_locate('b', head)->value), "b2");
  EXPECT_STREQ(static_cast<char*>(xreflist_locate_ci('b', head)->value), "B1");
  EXPECT_STREQ(static_cast<char*>(xreflist_locate_ci('A', head)->value), "ab");
  EXPECT_EQ(xreflist_locate('A', head), head);

  xreflist_delete(xreflist_locate('B', head), head);
  EXPECT_EQ(firsts(head), (std::vector<char>{'a', 'b'}));
}

TEST(Xreflist, UsableBeforeDictInit) {
  // A list made before any dict_init gets a pool of its own instead of
  // crashing.
  xreflist* head = xrefmakelist();
  xreflist_insert(elem("q"), head, &head->count);
  EXPECT_EQ(firsts(head), std::vector<char>{'q'});
}

}  // namespace
