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
  hint_ = i;
}

int PtrListImpl::find(const void* p) const {
  // Outwards from two places at once: the gap (the last insertion) and the
  // last removal. Moving objects from one list position to the end one after
  // another (a waiting instance's pins replaced by the new instance's) finds
  // each next object beside the last removal, not behind the growing tail.
  auto at = [this](int i) { return items_[i < split_ ? i : i + capacity_ - count_]; };
  int hint = hint_ < count_ ? hint_ : count_;
  int lo1 = split_ - 1, hi1 = split_, lo2 = hint - 1, hi2 = hint;
  while (lo1 >= 0 || hi1 < count_ || lo2 >= 0 || hi2 < count_) {
    if (lo1 >= 0 && at(lo1) == p) return lo1;
    if (hi1 < count_ && at(hi1) == p) return hi1;
    if (lo2 >= 0 && at(lo2) == p) return lo2;
    if (hi2 < count_ && at(hi2) == p) return hi2;
    --lo1, ++hi1, --lo2, ++hi2;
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
