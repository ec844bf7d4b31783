// The compilers' list walk and list release on the base library's lists.
#include "lib/vcmsg/vclist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int slots[4];

void collect(void* value, void* user) { static_cast<std::vector<void*>*>(user)->push_back(value); }

TEST(VcList, OperateVisitsValuesInOrderAndNothingOnEmpty) {
  list_init();
  xreflist* l = makelist();
  std::vector<void*> seen;
  EXPECT_EQ(vc::list_operate(l, collect, &seen), l);
  EXPECT_TRUE(seen.empty());
  for (int& s : slots) list_append(&s, l);
  vc::list_operate(l, collect, &seen);
  EXPECT_EQ(seen, (std::vector<void*>{&slots[0], &slots[1], &slots[2], &slots[3]}));
  EXPECT_EQ(list_element_count(l), 4);  // the walk leaves the list alone
}

// A two-element list gives three cells back (head included); an empty list
// or null is returned untouched and the pool does not change.
TEST(VcList, FreelistGivesCellsAndHeadBack) {
  list_init();
  xreflist* empty = makelist();
  xreflist* two = makelist();
  list_append(&slots[0], two);
  list_append(&slots[1], two);
  const long before = list_pool()->count;
  EXPECT_EQ(vc::freelist(nullptr), nullptr);
  EXPECT_EQ(vc::freelist(empty), empty);
  EXPECT_EQ(list_pool()->count, before);
  EXPECT_EQ(list_isempty(empty), 1);  // still a usable list
  EXPECT_EQ(vc::freelist(two), two);
  EXPECT_EQ(list_pool()->count, before + 3);
  // The cells given back are taken again before the pool is refilled.
  xreflist* again = makelist();
  EXPECT_EQ(list_pool()->count, before + 2);
  list_append(&slots[2], again);
  EXPECT_EQ(list_pool()->count, before + 1);
}

}  // namespace
