// PtrListImpl: the stitcher's growable list of untyped pointers, and the
// typed view PtrList<T> that the other classes use.
//
// The list is a gap buffer: items 0 .. split-1 occupy slots 0 .. split-1,
// items split .. count-1 occupy the last count-split slots, and the free
// slots lie between. Inserting or removing at the gap costs nothing; moving
// the gap moves only the items between its old and new place. The stitcher
// and the reader mostly append or insert near the last insertion point.
//
// Capacities follow a table of byte sizes that leave room for a 16-byte
// allocator header in a power of two (6, 14, 30, ... 4094 slots); beyond the
// table a full list grows geometrically. A bad index is a programming error:
// "intern error: List 0x%p count=%d, index %d is out of range" on the
// standard error stream, then an abnormal end.
#pragma once

namespace rv {

class PtrListImpl {
 public:
  using Compare = int (*)(const void* a, const void* b);

  // n below 1: no storage; else the first table capacity above n.
  explicit PtrListImpl(int n = 0);
  ~PtrListImpl();
  PtrListImpl(const PtrListImpl&) = delete;
  PtrListImpl& operator=(const PtrListImpl&) = delete;

  int count() const { return count_; }
  int capacity() const { return capacity_; }
  // The slot of item i; aborts with the range message outside 0 .. count-1.
  void*& item(int i) {
    if (i < 0 || i >= count_) range_error(this, count_, i);
    return items_[i < split_ ? i : i + capacity_ - count_];
  }
  void* item(int i) const { return const_cast<PtrListImpl*>(this)->item(i); }
  // Inserts before item i (i = count appends); ignored for i outside 0..count.
  void insert(int i, void* p);
  void append(void* p) { insert(count_, p); }
  // Removes item i (the range message outside 0 .. count-1).
  void remove(int i);
  void remove_all() { count_ = split_ = 0; }
  // Index of the item equal to p (identity), searched outwards from the gap
  // and from the last removal; -1 when absent.
  int find(const void* p) const;
  // Removes p when it is in the list; false when it is absent.
  bool remove_ptr(const void* p);
  // Sorts the items; cmp gets the two item pointers.
  void qsort(Compare cmp);
  // Binary search in sorted items: cmp gets (key, item); the index or -1.
  int bsearch(Compare cmp, const void* key);
  // Moves the gap behind the last item (the items become contiguous).
  void pack();

  // The first table size above count*size, divided by size; count beyond it.
  static int best_new_count(int count, int size);
  [[noreturn]] static void range_error(const PtrListImpl* list, int count, int index);

 private:
  void move_gap(int i);
  void make_contiguous();
  void** items_ = nullptr;
  int capacity_ = 0;
  int count_ = 0;
  int split_ = 0;
  int hint_ = 0;  // where the last removal happened
};

// Typed view of a pointer list; owns nothing.
template <class T>
class PtrList : public PtrListImpl {
 public:
  explicit PtrList(int n = 0) : PtrListImpl(n) {}
  T* item(int i) const { return static_cast<T*>(PtrListImpl::item(i)); }
  void set(int i, T* p) { PtrListImpl::item(i) = p; }
  T* operator[](int i) const { return item(i); }
};

}  // namespace rv
