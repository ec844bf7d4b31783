// AVL index: hand-worked cases, the balance invariant, and random operations
// against a Python sorted-list model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tester/bt/avl_index.h"
#include "tester/util/tests/util_test.h"

namespace {

const void* K(intptr_t v) { return reinterpret_cast<const void*>(v); }
intptr_t V(const void* k) { return reinterpret_cast<intptr_t>(k); }
int cmp_int(const void* a, const void* b) {
  intptr_t x = V(a), y = V(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Height of the subtree; checks every balance on the way.
int checked_height(const AVLindexNode* n, bool& ok) {
  if (!n) return 0;
  int l = checked_height(n->left, ok);
  int r = checked_height(n->right, ok);
  if (n->balance != r - l || n->balance < -1 || n->balance > 1) ok = false;
  return 1 + std::max(l, r);
}

TEST(QrbAvl, InsertSearchRemoveCases) {
  AVLindex* ix = AVLindexNew(cmp_int, nullptr);
  int is_new = -1;
  AVLindexNode* a = AVLindexInsert(ix, K(5), &is_new);
  EXPECT_EQ(is_new, 1);
  EXPECT_EQ(a->value, nullptr);
  EXPECT_EQ(AVLindexInsert(ix, K(5), &is_new), a);
  EXPECT_EQ(is_new, 0);
  EXPECT_EQ(ix->count, 1);
  AVLindexInsert(ix, K(9), &is_new);
  EXPECT_EQ(AVLindexRemove(ix, K(7)), 0);
  EXPECT_EQ(ix->count, 2);
  EXPECT_EQ(AVLindexRemove(ix, K(5)), 1);  // the root of a two-node tree
  ASSERT_NE(ix->root, nullptr);
  EXPECT_EQ(V(ix->root->key), 9);
  EXPECT_EQ(ix->root->balance, 0);
  EXPECT_EQ(AVLindexSearch(ix, K(5)), nullptr);
  EXPECT_EQ(V(AVLindexSearch(ix, K(9))->key), 9);
  AVLindexDelete(ix);
}

TEST(QrbAvl, AscendingInsertStaysBalanced) {
  AVLindexNodePool* pool = AVLindexNodePoolNew(64);
  AVLindex* ix = AVLindexNew(cmp_int, pool);
  for (intptr_t i = 1; i <= 1000; ++i) AVLindexInsert(ix, K(i), nullptr);
  bool ok = true;
  int h = checked_height(ix->root, ok);
  EXPECT_TRUE(ok);
  EXPECT_LE(h, 1.44 * std::log2(1000.0));
  EXPECT_EQ(AVLindexInqOrdinal(ix, 1000), nullptr);
  EXPECT_EQ(V(AVLindexInqOrdinal(ix, 999)->key), 1000);
  EXPECT_EQ(V(AVLindexInqOrdinal(ix, 0)->key), 1);
  EXPECT_EQ(AVLindexInqOrdinal(ix, -1), nullptr);
  EXPECT_EQ(AVLindexInqSuccessor(ix, K(1000)), nullptr);
  EXPECT_EQ(AVLindexInqSuccessor(ix, K(5000)), nullptr);
  EXPECT_EQ(V(AVLindexInqSuccessor(ix, K(500))->key), 501);
  EXPECT_EQ(V(AVLindexInqPredecessor(ix, K(500))->key), 499);
  EXPECT_EQ(AVLindexInqPredecessor(ix, K(1)), nullptr);
  static std::vector<std::pair<intptr_t, int>> seen;
  seen.clear();
  AVLindexTraverse(ix, [](AVLindexNode* n, int depth) { seen.push_back({V(n->key), depth}); });
  ASSERT_EQ(seen.size(), 1000u);
  int roots = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, static_cast<intptr_t>(i + 1));
    roots += seen[i].second == 0;
  }
  EXPECT_EQ(roots, 1);
  AVLindexDelete(ix);
  AVLindexNodePoolDelete(pool);
}

const char* kAvlModel = R"PY(
import sys, bisect
keys = []
out = []
for line in sys.stdin:
    op, k = line.split(); k = int(k)
    i = bisect.bisect_left(keys, k); present = i < len(keys) and keys[i] == k
    if op == 'I':
        out.append('new' if not present else 'old')
        if not present: keys.insert(i, k)
    elif op == 'R':
        out.append('1' if present else '0')
        if present: del keys[i]
    elif op == 'S':
        out.append(str(keys[i + 1]) if present and i + 1 < len(keys) else '-')
    elif op == 'P':
        out.append(str(keys[i - 1]) if present and i > 0 else '-')
    elif op == 'O':
        out.append(str(keys[k]) if 0 <= k < len(keys) else '-')
    elif op == 'F':
        out.append('1' if present else '0')
out.append(' '.join(map(str, keys)))
print('\n'.join(out))
)PY";

TEST(QrbAvl, RandomOperationsAgreeWithSortedList) {
  AVLindexNodePool* pool = AVLindexNodePoolNew(16);
  for (unsigned seed : {1u, 2u}) {
    std::mt19937 rng(seed);
    AVLindex* ix = AVLindexNew(cmp_int, seed == 1 ? pool : nullptr);
    std::string ops;
    std::string got;
    auto name = [](AVLindexNode* n) { return n ? std::to_string(V(n->key)) : std::string("-"); };
    for (int step = 0; step < 6000; ++step) {
      intptr_t k = static_cast<intptr_t>(rng() % 500) - 250;
      unsigned what = rng() % 12;
      if (what < 5) {
        int is_new = -1;
        AVLindexInsert(ix, K(k), &is_new);
        ops += "I " + std::to_string(k) + "\n";
        got += is_new ? "new\n" : "old\n";
      } else if (what < 8) {
        ops += "R " + std::to_string(k) + "\n";
        got += std::to_string(AVLindexRemove(ix, K(k))) + "\n";
      } else if (what == 8) {
        ops += "S " + std::to_string(k) + "\n";
        got += name(AVLindexInqSuccessor(ix, K(k))) + "\n";
      } else if (what == 9) {
        ops += "P " + std::to_string(k) + "\n";
        got += name(AVLindexInqPredecessor(ix, K(k))) + "\n";
      } else if (what == 10) {
        intptr_t i = static_cast<intptr_t>(rng() % (ix->count + 2)) - 1;
        ops += "O " + std::to_string(i) + "\n";
        got += name(AVLindexInqOrdinal(ix, static_cast<int32_t>(i))) + "\n";
      } else {
        ops += "F " + std::to_string(k) + "\n";
        got += std::string(AVLindexSearch(ix, K(k)) ? "1" : "0") + "\n";
      }
      if (step % 500 == 0) {
        bool ok = true;
        checked_height(ix->root, ok);
        ASSERT_TRUE(ok) << "step " << step;
      }
    }
    static std::string all;
    all.clear();
    AVLindexTraverse(ix, [](AVLindexNode* n, int) { all += (all.empty() ? "" : " ") + std::to_string(V(n->key)); });
    got += all + "\n";
    EXPECT_EQ(qrbtest::run_python(kAvlModel, ops), got) << seed;
    AVLindexDelete(ix);
  }
  AVLindexNodePoolDelete(pool);
}

}  // namespace
