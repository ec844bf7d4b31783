#include "ridovedor/ptrlist.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rv {
namespace {
// Byte sizes that fit an allocator block of a power of two with its header.
constexpr int kSizes[] = {48, 112, 240, 496, 1008, 2032, 4080, 8176, 16368, 32752};
constexpr int kSlot = 8;
}  // namespace

int PtrListImpl::best_new_count(int count, int size) {
  long long bytes = static_cast<long long>(count) * size;
  for (int s : kSizes)
    if (s > bytes) return s / size;
  return count;
}

void PtrListImpl::range_error(const PtrListImpl* list, int count, int index) {
  std::fprintf(stderr, "intern error: List 0x%p count=%d, index %d is out of range\n",
               static_cast<const void*>(list), count, index);
  std::fflush(stderr);
  std::abort();
}

PtrListImpl::PtrListImpl(int n) {
  if (n < 1) return;
  capacity_ = best_new_count(n, kSlot);
  items_ = new void*[capacity_];
}

PtrListImpl::~PtrListImpl() { delete[] items_; }

void PtrListImpl::move_gap(int i) {
  int back = capacity_ - count_;  // offset of the back part
  if (i > split_) {
    // items split_ .. i-1 move from the back part to the front part
    std::memmove(items_ + split_, items_ + split_ + back, sizeof(void*) * (i - split_));
  } else if (i < split_) {
    std::memmove(items_ + i + back, items_ + i, sizeof(void*) * (split_ - i));
  }
  split_ = i;
}

void PtrListImpl::insert(int i, void* p) {
  if (count_ == capacity_) {
    int wanted = best_new_count(capacity_ + 1, kSlot);
    // Beyond the table, grow geometrically instead of one slot at a time.
    if (wanted == capacity_ + 1) wanted = capacity_ + std::max(1, capacity_ / 2);
    void** fresh = new void*[wanted];
    int tail = count_ - split_;
    if (split_ > 0) std::memcpy(fresh, items_, sizeof(void*) * split_);
    if (tail > 0) std::memcpy(fresh + wanted - tail, items_ + capacity_ - tail, sizeof(void*) * tail);
    delete[] items_;
    items_ = fresh;
    capacity_ = wanted;
  }
  if (i < 0 || i > count_) return;
  move_gap(i);
  items_[i] = p;
  split_ = i + 1;
  ++count_;
}

void PtrListImpl::remove(int i) {
  if (i < 0 || i >= count_) range_error(this, count_, i);
  move_gap(i + 1);
  split_ = i;
  --count_;
}

int PtrListImpl::find(const void* p) const {
  // Outwards from the gap: item split-1 and split first, then alternately
  // one step further on each side.
  int lo = split_ - 1, hi = split_;
  while (lo >= 0 || hi < count_) {
    if (lo >= 0) {
      if (items_[lo] == p) return lo;
      --lo;
    }
    if (hi < count_) {
      if (items_[hi + capacity_ - count_] == p) return hi;
      ++hi;
    }
  }
  return -1;
}

bool PtrListImpl::remove_ptr(const void* p) {
  int i = find(p);
  if (i < 0) return false;
  remove(i);
  return true;
}

void PtrListImpl::make_contiguous() {
  if (split_ == count_) return;
  move_gap(count_);
}

void PtrListImpl::pack() { make_contiguous(); }

void PtrListImpl::qsort(Compare cmp) {
  make_contiguous();
  std::sort(items_, items_ + count_, [cmp](void* a, void* b) { return cmp(a, b) < 0; });
}

int PtrListImpl::bsearch(Compare cmp, const void* key) {
  make_contiguous();
  int lo = 0, hi = count_ - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = cmp(key, items_[mid]);
    if (c == 0) return mid;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

}  // namespace rv
