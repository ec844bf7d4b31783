// The library's quicksort and random numbers: both must give the same
// results as the library's own algorithms, on every platform.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "lib/xpt/tests/xpt_test_util.h"
#include "lib/xpt/xpt_util.h"

namespace {

struct Rec {
  int key;
  int tag;  // distinguishes elements of equal key
};

long g_compares = 0;

int by_key(const void* a, const void* b) {
  ++g_compares;
  int x = static_cast<const Rec*>(a)->key, y = static_cast<const Rec*>(b)->key;
  return x < y ? -1 : x > y;
}

// The algorithm as first written: last element as pivot, plain recursion.
// The library must put elements of equal key in the same order as this.
void reference_sort(std::vector<Rec>& v, long lo, long hi) {
  if (lo >= hi) return;
  Rec pivot = v[hi];
  long j = lo - 1, i = hi;
  for (;;) {
    ++j;
    if (j == i) break;
    if (v[j].key <= pivot.key) continue;
    v[i] = v[j];
    --i;
    while (i > j && v[i].key >= pivot.key) --i;
    if (i == j) break;
    v[j] = v[i];
  }
  v[i] = pivot;
  reference_sort(v, lo, i - 1);
  reference_sort(v, i + 1, hi);
}

bool same(const std::vector<Rec>& a, const std::vector<Rec>& b) {
  if (a.size() != b.size()) return false;
  return a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Rec)) == 0;
}

}  // namespace

TEST(XptQsort, OrderOfEqualKeysMatchesTheAlgorithm) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    int n = round < 300 ? round % 60 : 1500;
    int keys = 1 + static_cast<int>(rng() % 12);
    std::vector<Rec> v(n);
    for (int k = 0; k < n; ++k) v[k] = {static_cast<int>(rng() % keys), k};
    if (round % 5 == 3) {
      for (int k = 0; k < n; ++k) v[k].key = n * 7 - k * 3 + static_cast<int>(rng() % 3);  // distinct
    }
    if (round % 5 == 4) {
      for (auto& r : v) r.tag = r.key;  // equal keys are byte for byte the same
    }
    if (round % 5 == 1) std::sort(v.begin(), v.end(), [](Rec a, Rec b) { return a.key < b.key; });
    if (round % 5 >= 2) std::sort(v.begin(), v.end(), [](Rec a, Rec b) { return a.key > b.key; });
    std::vector<Rec> want = v;
    reference_sort(want, 0, n - 1);
    EXPECT_EQ(xpt_qsort(v.data(), n, sizeof(Rec), by_key), v.data());
    ASSERT_TRUE(same(v, want)) << "round " << round << " n " << n;
  }
}

TEST(XptQsort, SortedReversedAndEqualInputsStayFast) {
  const int n = 200000;
  const long bound = 40L * n * 18;  // a generous n log2 n
  std::vector<Rec> up(n), down(n), equal(n);
  for (int k = 0; k < n; ++k) {
    up[k] = {k, k};
    down[k] = {n - k, k};
    equal[k] = {5, k};
  }
  for (auto* v : {&up, &down, &equal}) {
    std::vector<Rec> before = *v;
    g_compares = 0;
    xpt_qsort(v->data(), n, sizeof(Rec), by_key);
    EXPECT_LT(g_compares, bound);
    for (int k = 1; k < n; ++k) ASSERT_LE((*v)[k - 1].key, (*v)[k].key);
    if (v != &down) {
      EXPECT_TRUE(same(*v, before));  // already in order: left as it is
    }
  }
}

TEST(XptQsort, DegenerateCalls) {
  std::vector<Rec> v = {{3, 0}, {1, 1}};
  std::vector<Rec> before = v;
  xpt_qsort(v.data(), 2, 0, by_key);
  xpt_qsort(v.data(), 2, -4, by_key);
  xpt_qsort(v.data(), 1, sizeof(Rec), by_key);
  xpt_qsort(v.data(), 0, sizeof(Rec), by_key);
  EXPECT_TRUE(same(v, before));
  xpt_qsort(v.data(), 2, sizeof(Rec), by_key);
  EXPECT_EQ(v[0].key, 1);
}

// The expected numbers were computed once with an independent Python
// reimplementation of the generator (truncating division and remainder,
// the result bits picked one by one), not with this library.
TEST(XptRand, SequencesForKnownSeeds) {
  const std::vector<int32_t> seed3 = {196615,   1016766553, 1635901561, 491797250,
                                      98554623, 2028009821, 1038581482, 2096265173};
  const std::vector<int32_t> seed12345 = {987920324,  780237210, 1415858309, 904890920,
                                          1732355455, 58547418,  296291704,  1737899147};
  const std::vector<int32_t> seed_neg7 = {2146959342, 1206596741, 477907342, 284085156,
                                          485932629,  278815952,  439911048, 835425037};
  auto run = [](int32_t seed) {
    xpt_srand(seed);
    std::vector<int32_t> out;
    for (int k = 0; k < 8; ++k) out.push_back(xpt_rand());
    return out;
  };
  EXPECT_EQ(run(0), seed3);  // 0 counts as 3
  EXPECT_EQ(run(3), seed3);
  EXPECT_EQ(run(12345), seed12345);
  EXPECT_EQ(run(-7), seed_neg7);
  xpt_srand(12345);
  int32_t v = 0;
  for (int k = 0; k < 10000; ++k) {
    v = xpt_rand();
    ASSERT_GE(v, 0);
  }
  EXPECT_EQ(v, 720532413);
  // At program start both states are 1.
  EXPECT_EQ(xpt_test::probe({"rand"}).out, "65538\n1054771912\n545322365\n");
}
