// The compilers' list library and its sharing of cells with the base
// library's lists.
#include "lib/vcmsg/vclist.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

long pool_count() { return list_pool()->count; }

std::vector<long> values(const vc::list_node* l) {
  std::vector<long> v;
  for (const vc::list_node* c = l->next; c != l; c = c->next) {
    v.push_back(reinterpret_cast<long>(c->value));
  }
  return v;
}

void* val(long v) { return reinterpret_cast<void*>(v); }

class VcList : public testing::Test {
 protected:
  void SetUp() override { list_init(); }
};

TEST_F(VcList, TheFirstListRefillsThePoolWithFiftyThousandCells) {
  EXPECT_EQ(pool_count(), 0);
  vc::list_node* l = vc::makelist();
  EXPECT_EQ(pool_count(), 49999);
  EXPECT_EQ(vc::list_element_count(l), 0);
  EXPECT_EQ(list_isempty(l), 1);
}

TEST_F(VcList, InsertBeforeTheHeadAppendsBeforeTheFirstPrepends) {
  vc::list_node* l = vc::makelist();
  vc::list_insert(val(1), l, l);
  EXPECT_EQ(values(l), (std::vector<long>{1}));
  vc::list_node* c = vc::list_insert(val(0), l->next, l);
  vc::list_append(val(2), l);
  EXPECT_EQ(values(l), (std::vector<long>{0, 1, 2}));
  EXPECT_EQ(c, l->next);
  EXPECT_EQ(vc::list_element_count(l), 3);
  vc::list_insert(nullptr, l, l);
  EXPECT_EQ(vc::list_element_count(l), 4);  // null values count too
}

TEST_F(VcList, DupCopiesValuesInOrderAndLeavesTheSource) {
  vc::list_node* l = vc::makelist();
  for (long v : {7, 8, 9}) vc::list_append(val(v), l);
  vc::list_node* d = vc::list_dup(l);
  EXPECT_NE(d, l);
  EXPECT_EQ(vc::list_element_count(d), 3);
  EXPECT_EQ(values(d), (std::vector<long>{7, 8, 9}));
  EXPECT_EQ(values(l), (std::vector<long>{7, 8, 9}));
  EXPECT_EQ(values(vc::list_dup(vc::makelist())), std::vector<long>{});
}

TEST_F(VcList, OperateVisitsFirstToLast) {
  vc::list_node* l = vc::makelist();
  std::vector<long> seen;
  auto fn = [](void* v, void* arg) {
    static_cast<std::vector<long>*>(arg)->push_back(reinterpret_cast<long>(v));
  };
  EXPECT_EQ(vc::list_operate(l, fn, &seen), l);
  EXPECT_TRUE(seen.empty());
  for (long v : {3, 1, 2}) vc::list_append(val(v), l);
  vc::list_operate(l, fn, &seen);
  EXPECT_EQ(seen, (std::vector<long>{3, 1, 2}));
}

TEST_F(VcList, FreelistReturnsElementsAndHeadButLeavesAnEmptyList) {
  vc::list_node* empty = vc::makelist();
  long before = pool_count();
  EXPECT_EQ(vc::freelist(empty), empty);
  EXPECT_EQ(pool_count(), before);
  EXPECT_EQ(vc::freelist(nullptr), nullptr);

  vc::list_node* l = vc::makelist();
  vc::list_append(val(1), l);
  vc::list_append(val(2), l);
  before = pool_count();
  vc::freelist(l);
  EXPECT_EQ(pool_count(), before + 3);
  // The returned cells are handed out again from the pool's front only after
  // the cells that were free before them.
  vc::list_node* again = vc::makelist();
  EXPECT_NE(again, l);
}

TEST_F(VcList, BaseLibraryFunctionsWorkOnTheSameCellsAndPool) {
  vc::list_node* a = vc::makelist();
  vc::list_node* b = vc::makelist();
  for (long v : {1, 2, 3}) vc::list_append(val(v), a);
  for (long v : {4, 5}) vc::list_append(val(v), b);
  long before = pool_count();
  list_delete(list_locate(val(2), a), a);
  EXPECT_EQ(pool_count(), before + 1);
  list_concat(a, b);
  EXPECT_EQ(pool_count(), before + 2);
  EXPECT_EQ(values(a), (std::vector<long>{1, 3, 4, 5}));
  EXPECT_EQ(vc::list_element_count(a), 4);
  // The base library's own list_insert adds to a compiler list too.
  ::list_insert(val(6), a, a);
  EXPECT_EQ(values(a), (std::vector<long>{1, 3, 4, 5, 6}));
}

TEST_F(VcList, RandomOperationsAgreeWithAVector) {
  std::mt19937 rng(12345);
  vc::list_node* l = vc::makelist();
  std::vector<long> model;
  long next = 1;
  for (int step = 0; step < 120000; ++step) {
    int op = static_cast<int>(rng() % 4);
    if (op < 2 || model.empty()) {
      std::size_t pos = model.empty() ? 0 : rng() % (model.size() + 1);
      vc::list_node* before = l->next;
      for (std::size_t i = 0; i < pos; ++i) before = before->next;
      vc::list_insert(val(next), before, l);
      model.insert(model.begin() + static_cast<long>(pos), next++);
    } else if (op == 2) {
      std::size_t pos = rng() % model.size();
      vc::list_node* cell = l->next;
      for (std::size_t i = 0; i < pos; ++i) cell = cell->next;
      list_delete(cell, l);
      model.erase(model.begin() + static_cast<long>(pos));
    } else if (model.size() > 64) {
      vc::list_node* d = vc::list_dup(l);
      ASSERT_EQ(values(d), model);
      vc::freelist(d);
    }
    if (model.size() > 200) {
      vc::freelist(l);
      l = vc::makelist();
      model.clear();
    }
  }
  EXPECT_EQ(values(l), model);
  EXPECT_EQ(vc::list_element_count(l), static_cast<std::int32_t>(model.size()));
}

}  // namespace
