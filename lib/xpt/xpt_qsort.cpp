// The library's quicksort (see xpt_qsort in xpt_util.h).
//
// The partition is the library's historical one, kept step for step because
// callers see its order of elements that compare equal: the last element is
// the pivot and the first hole; a scan from the left stops at an element
// above the pivot and moves it into the hole on the right, a scan from the
// right stops at an element below the pivot and moves it into the hole on
// the left, and the pivot fills the last hole.
//
// Plain, that algorithm needs quadratic time and linear nesting on sorted or
// reverse-sorted input. Three measures keep the result identical while
// removing that:
//  1. A range that is already in order is left as it is: the partition would
//     find every element not above its last one and leave the range
//     unchanged at every level.
//  2. The shorter part is sorted by a nested call and the longer one by the
//     loop, so the nesting depth stays below log2(count).
//  3. When a range has needed more partitions than a balanced sort would
//     (2 log2 of its size), it is sorted once by a merge sort into
//     a copy; when no two elements of the copy compare equal unless they are
//     byte for byte the same, the sorted order is the only possible result
//     and is taken. Otherwise the partitions go on (the equal elements' order
//     must come from them).
// Only inputs that mix distinct elements comparing equal with a
// pathological arrangement can still take quadratic time.
#include <algorithm>
#include <cstring>
#include <vector>

#include "lib/xpt/xpt_util.h"

namespace {

using Compare = int (*)(const void*, const void*);

struct Sorter {
  unsigned char* base;
  size_t size;
  Compare compare;
  std::vector<unsigned char> pivot;

  unsigned char* at(int64_t i) const { return base + static_cast<size_t>(i) * size; }
  void move(int64_t to, int64_t from) { std::memcpy(at(to), at(from), size); }

  bool in_order(int64_t lo, int64_t hi) const {
    for (int64_t k = lo; k < hi; ++k) {
      if (compare(at(k), at(k + 1)) > 0) return false;
    }
    return true;
  }

  int64_t partition(int64_t lo, int64_t hi) {
    std::memcpy(pivot.data(), at(hi), size);
    const unsigned char* pv = pivot.data();
    int64_t j = lo - 1;
    int64_t i = hi;  // the hole
    for (;;) {
      ++j;
      if (j == i) break;
      if (compare(at(j), pv) <= 0) continue;
      move(i, j);  // the hole is now at j
      --i;
      while (i > j && compare(at(i), pv) >= 0) --i;
      if (i == j) break;
      move(j, i);  // the hole is now at i
    }
    std::memcpy(at(i), pv, size);
    return i;
  }

  // Sorts lo..hi by merge sort into a copy; takes it when it is the only
  // possible sorted order. Returns true when the range is sorted.
  bool sort_when_unique(int64_t lo, int64_t hi) {
    size_t n = static_cast<size_t>(hi - lo + 1);
    std::vector<const unsigned char*> ptrs(n);
    for (size_t k = 0; k < n; ++k) ptrs[k] = at(lo + static_cast<int64_t>(k));
    Compare cmp = compare;
    std::stable_sort(ptrs.begin(), ptrs.end(),
                     [cmp](const unsigned char* a, const unsigned char* b) { return cmp(a, b) < 0; });
    for (size_t k = 0; k + 1 < n; ++k) {
      if (compare(ptrs[k], ptrs[k + 1]) == 0 && std::memcmp(ptrs[k], ptrs[k + 1], size) != 0) return false;
    }
    std::vector<unsigned char> sorted(n * size);
    for (size_t k = 0; k < n; ++k) std::memcpy(sorted.data() + k * size, ptrs[k], size);
    std::memcpy(at(lo), sorted.data(), sorted.size());
    return true;
  }

  static int budget_for(int64_t n) {
    int b = 0;
    while (n > 1) {
      n >>= 1;
      b += 2;
    }
    return b + 2;
  }

  // budget < 0: the unique-order shortcut has failed for an enclosing range.
  void sort(int64_t lo, int64_t hi, int budget) {
    while (lo < hi) {
      if (in_order(lo, hi)) return;
      if (budget == 0) {
        if (sort_when_unique(lo, hi)) return;
        budget = -1;
      }
      int64_t p = partition(lo, hi);
      if (budget > 0) --budget;
      if (p - lo < hi - p) {
        sort(lo, p - 1, budget);
        lo = p + 1;
      } else {
        sort(p + 1, hi, budget);
        hi = p - 1;
      }
    }
  }
};

}  // namespace

void* xpt_qsort(void* base, int64_t count, int64_t size, int (*compare)(const void*, const void*)) {
  if (!base || size <= 0 || count < 2 || !compare) return base;
  Sorter s{static_cast<unsigned char*>(base), static_cast<size_t>(size), compare,
           std::vector<unsigned char>(static_cast<size_t>(size))};
  s.sort(0, count - 1, Sorter::budget_for(count));
  return base;
}
