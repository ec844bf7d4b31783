// Key trees of the pattern part: sequence trees of 1644-byte pages in
// wdb.pk whose leaves hold one 32-byte entry per row and whose inner
// entries hold the sums (duration, rows, cycles, addresses) of their
// subtrees. Positions are found by walking down with a running sum.
//
// Every page read from the file is checked (count at most 50, its own page
// number, a leaf flag of 0 or 1) before an entry is used, walks are bounded
// in depth, and recursive walkers copy a page and release it at once, so a
// damaged file fails an operation instead of reading past a page, looping
// or exhausting the page cache.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/qrb_timer.h"
#include "tester/wdb/pattern.h"
#include "tester/zip/page_file.h"

// Starting value for running sums: its measures are zero, so adding an entry to a copy gives just
// that entry's measures. Blast and Bfirst also leave it in *key when they fail before any page is
// read.
const WDBkey zeroKey = {zeroTIME, 0, 0, 0, -1, 0, 0, 0, 0, 0};
// Raised by fault() and lowered in this code by Binsert alone. Binsert needs it because Blookup
// returns -2 both for a damaged page and for a position past the end, and only the second may
// become an append.
int wdbBtreeFault = 0;

namespace {

// Fifty entries of 32 bytes fill bytes 0 to 1599 and the trailer starts at 1632, so a full page
// does not touch its own trailer.
constexpr int kWidth = 1644;
constexpr int kMaxEntries = 50;
// Trailer offsets: the page's own number and the entry count are 32-bit values, the leaf flag is
// the single byte at 1640.
constexpr int kSelf = 1632, kCount = 1636, kLeaf = 1640;
constexpr int kCache = 305;
// Deepest nesting of recursive walks (loop bodies and calls included).
constexpr int kMaxDepth = 302;
// A tree of 50-way pages never needs more levels than this.
constexpr int kMaxLevels = 40;

// One path shared by all databases. Blast, Blookup and Bfirst rebuild it, descend() and step()
// move its lower end, and the changing calls follow it from leaf to root. Any later lookup, on
// whatever database, replaces it, so it is valid only until then.
std::vector<std::pair<int, int32_t>> g_path;  // (entry index, page) root first

// Returns -2 so that a caller can write "return fault(...)". Callers whose own failure value
// differs call it for the flag and the message and then return their own value.
int fault(const char* what) {
  wdbBtreeFault = 1;
  PBpushError("Btree", 87, what);
  return -2;
}

// Entry i starts at byte 32 * i, so entry 3 is at byte 96. The index is not checked here. The
// 16-bit fields go through int16_t to regain their sign: bytes FF FF read back as -1.
WDBkey get_entry(const unsigned char* p, int i) {
  const unsigned char* e = p + 32 * i;
  WDBkey k;
  k.duration = TIME{xpt_get_be32s(e), xpt_get_be32s(e + 4)};
  k.rows = xpt_get_be32s(e + 8);
  k.cycles = xpt_get_be32s(e + 12);
  k.addresses = xpt_get_be32s(e + 16);
  k.page = xpt_get_be32s(e + 20);
  k.repeat = static_cast<int16_t>((e[24] << 8) | e[25]);
  k.ref = static_cast<int16_t>((e[26] << 8) | e[27]);
  k.type = e[28];
  k.spare = e[29];
  k.cycle = static_cast<int16_t>((e[30] << 8) | e[31]);
  return k;
}

// Exact inverse of get_entry; the two must change together, as must the stored files. The cast to
// uint16_t before the shift keeps a negative value from being shifted with its sign: -1 becomes FF
// FF.
void put_entry(unsigned char* p, int i, const WDBkey& k) {
  unsigned char* e = p + 32 * i;
  xpt_put_be32s(e, k.duration.hi);
  xpt_put_be32s(e + 4, k.duration.lo);
  xpt_put_be32s(e + 8, k.rows);
  xpt_put_be32s(e + 12, k.cycles);
  xpt_put_be32s(e + 16, k.addresses);
  xpt_put_be32s(e + 20, k.page);
  e[24] = static_cast<unsigned char>(static_cast<uint16_t>(k.repeat) >> 8);
  e[25] = static_cast<unsigned char>(k.repeat);
  e[26] = static_cast<unsigned char>(static_cast<uint16_t>(k.ref) >> 8);
  e[27] = static_cast<unsigned char>(k.ref);
  e[28] = k.type;
  e[29] = k.spare;
  e[30] = static_cast<unsigned char>(static_cast<uint16_t>(k.cycle) >> 8);
  e[31] = static_cast<unsigned char>(k.cycle);
}

int count_of(const unsigned char* p) { return xpt_get_be32s(p + kCount); }
bool is_leaf(const unsigned char* p) { return p[kLeaf] != 0; }
void set_count(unsigned char* p, int n) { xpt_put_be32s(p + kCount, n); }

// Touches the four measures only, so page, ref, type and the other identity fields of *a survive.
// Callers use this to update an inner entry without losing its child page.
void add_measures(WDBkey* a, const WDBkey& b) {
  a->duration = addTIME(a->duration, b.duration);
  a->rows += b.rows;
  a->cycles += b.cycles;
  a->addresses += b.addresses;
}
void sub_measures(WDBkey* a, const WDBkey& b) {
  a->duration = subTIME(a->duration, b.duration);
  a->rows -= b.rows;
  a->cycles -= b.cycles;
  a->addresses -= b.addresses;
}
// Counterpart of add_measures: takes over what the entry is and leaves the measures alone. A
// lookup can thus join the position reached by summing with the identity of the row found there.
// The spare byte is cleared, not copied.
void copy_identity(WDBkey* key, const WDBkey& e) {
  key->page = e.page;
  key->repeat = e.repeat;
  key->ref = e.ref;
  key->type = e.type;
  key->spare = 0;
  key->cycle = e.cycle;
}

// A reserved page of the key file, checked; released by the destructor.
class Page {
 public:
  // A failed construction leaves p_ null, so test the object before using count(), entry() or
  // put(). A negative handle fails without raising a fault. A damaged page is unreserved here,
  // because the destructor skips a null p_.
  Page(int db, int32_t page) : h_(openDBs[db].keyFile), n_(page) {
    if (h_ < 0) return;
    p_ = PageRead(h_, page);
    if (!p_) {
      fault("page cannot be read");
      return;
    }
    int c = count_of(p_);
    if (c < 0 || c > kMaxEntries || xpt_get_be32s(p_ + kSelf) != page || p_[kLeaf] > 1) {
      PageUnreserve(h_, page);
      p_ = nullptr;
      fault("damaged page");
    }
  }
  ~Page() { release(); }
  // Two copies would each give back the same reservation, hence no copying.
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  explicit operator bool() const { return p_ != nullptr; }
  unsigned char* data() { return p_; }
  int count() const { return count_of(p_); }
  bool leaf() const { return is_leaf(p_); }
  WDBkey entry(int i) const { return get_entry(p_, i); }
  void put(int i, const WDBkey& k) { put_entry(p_, i, k); }
  // Works only while the page is still held; after release() or free_page() it does nothing.
  void write() {
    if (p_) PageWrite(h_, n_);
  }
  // Clearing p_ makes a second release, or the destructor after an early release, do nothing.
  void release() {
    if (p_) PageUnreserve(h_, n_);
    p_ = nullptr;
  }
  // Replaces the release: with p_ cleared, the destructor does not unreserve a page that has just
  // been freed.
  void free_page() {
    if (p_) PageFree(h_, n_);
    p_ = nullptr;
  }
  int32_t number() const { return n_; }

 private:
  int h_;
  int32_t n_;
  unsigned char* p_ = nullptr;
};

// A page copied out of the cache (the reservation is released at once).
struct PageSnapshot {
  // Holds a full page of bytes only when ok is true; otherwise it is empty and count(), leaf() and
  // entry() must not be called. Changes made to the page afterwards do not show here.
  std::vector<unsigned char> bytes;
  bool ok = false;
  PageSnapshot(int db, int32_t page) {
    Page p(db, page);
    if (!p) return;
    bytes.assign(p.data(), p.data() + kWidth);
    ok = true;
  }
  int count() const { return count_of(bytes.data()); }
  bool leaf() const { return is_leaf(bytes.data()); }
  WDBkey entry(int i) const { return get_entry(bytes.data(), i); }
};

// The page comes back still reserved, so the caller has to PageWrite and PageUnreserve it. Its own
// number must be stored at kSelf, or Page would later refuse it as damaged. On failure the result
// is -1 and *out is not set.
int32_t new_page(int db, bool leaf, unsigned char** out) {
  unsigned char* p = nullptr;
  int32_t n = PageNew(openDBs[db].keyFile, &p);
  if (n < 0 || !p) return -1;
  std::memset(p, 0, kWidth);
  xpt_put_be32s(p + kSelf, n);
  p[kLeaf] = leaf ? 1 : 0;
  *out = p;
  return n;
}

// The comparison is strict, so a position equal to the end of an entry belongs to the next one.
// With entries of 3 and 4 rows, row 3 is not below the first sum of 3 and so falls in the second
// entry.
bool field_exceeds(const WDBkey& c, const WDBkey& target, int kind) {
  switch (kind) {
    case WDB_BY_ROW: return c.rows > target.rows;
    case WDB_BY_CYCLE: return c.cycles > target.cycles;
    case WDB_BY_TIME: return cmpTIME(c.duration, target.duration) > 0;
    default: return c.addresses > target.addresses;
  }
}

WDBkey page_sums(const unsigned char* p) {
  WDBkey s = zeroKey;
  for (int i = 0, n = count_of(p); i < n; ++i) add_measures(&s, get_entry(p, i));
  return s;
}

// Counts one nesting level for the lifetime of the object, so every early return also takes the
// level back. The call that raises the count to 303 is the first one refused.
struct Depth {
  int& d;
  explicit Depth(int& depth) : d(depth) { ++d; }
  ~Depth() { --d; }
  bool too_deep() const { return d > kMaxDepth; }
};
// One counter for each kind of walk. They are globals, not parameters, so that a walk started
// again from inside a callback still adds to the same depth.
int g_depthCompute = 0, g_depthDelete = 0, g_depthMax = 0, g_depthTraverse = 0, g_depthFind = 0;

// The range test comes first because the later ones index openDBs.
bool key_file_open(int db) { return db >= 0 && db < WDB_MAX_OPEN && openDBs[db].inUse && openDBs[db].keyFile >= 0; }

}  // namespace

// Gives the totals of the whole tree in the measures of *key and the identity of its last row.
// Summing the root page is enough, since inner entries already hold the sums of their subtrees.
// Returns 0, -1 for an empty tree or -2 on failure.
int Blast(int db, int32_t root, WDBkey* key) {
  g_path.clear();
  *key = zeroKey;
  if (!key_file_open(db)) return -2;
  {
    Page r(db, root);
    if (!r) return -2;
    for (int i = 0; i < r.count(); ++i) add_measures(key, r.entry(i));
  }
  int32_t page = root;
  for (int level = 0; level < kMaxLevels; ++level) {
    Page p(db, page);
    if (!p) return -2;
    int n = p.count();
    // Pushed before the test for an empty page: an empty tree leaves the path at (-1, root), which
    // Blookup turns into index 0, the place where Binsert puts the first row.
    g_path.emplace_back(n - 1, page);
    if (n == 0) return p.leaf() ? -1 : fault("empty inner page");
    WDBkey e = p.entry(n - 1);
    if (p.leaf()) {
      copy_identity(key, e);
      return 0;
    }
    page = e.page;
  }
  return fault("tree too deep");
}

// Reads the wanted position from the field of *key that kind selects and replaces *key with the
// start of the row covering it. With rows 3, 4, 5 and target 5, the sums are 3 and then 7 > 5, so
// the second entry is found and key->rows becomes 3. A target at or past the end gives -2 with the
// totals in *key and the path one past the last entry.
int Blookup(int db, int32_t root, WDBkey* key, int kind) {
  g_path.clear();
  if (kind != WDB_BY_ROW && kind != WDB_BY_CYCLE && kind != WDB_BY_TIME && kind != WDB_BY_ADDRESS) {
    *key = zeroKey;
    return -2;
  }
  if (!key_file_open(db)) return -2;
  const WDBkey target = *key;
  WDBkey pos = zeroKey;
  int32_t page = root;
  for (int level = 0; level < kMaxLevels; ++level) {
    Page p(db, page);
    if (!p) return -2;
    int n = p.count();
    int j = 0;
    WDBkey e{};
    for (; j < n; ++j) {
      e = p.entry(j);
      WDBkey c = pos;
      add_measures(&c, e);
      if (field_exceeds(c, target, kind)) break;
      pos = c;
    }
    // No entry covers the target. The page is released first because Blast reserves the pages
    // again and builds a new path to the last row.
    if (j == n) {
      p.release();
      int r = Blast(db, root, key);
      if (r == -2) return -2;
      // Turns the last index into the append index: 11 becomes 12 in a leaf of twelve entries, and
      // -1 becomes 0 in an empty tree. The inner levels keep pointing at their last entry.
      if (!g_path.empty()) ++g_path.back().first;
      return -2;
    }
    g_path.emplace_back(j, page);
    if (p.leaf()) {
      WDBkey k = pos;
      copy_identity(&k, e);
      *key = k;
      return 0;
    }
    // pos is carried down unchanged: it already holds everything before this subtree, so the
    // child's entries are added on top of it.
    page = e.page;
  }
  return fault("tree too deep");
}

namespace {
// Walks down from the entry at the top of the path to a leaf, through the
// first (first = true) or last entries.
int descend(int db, bool first, WDBkey* leafEntry) {
  for (int level = 0; level < kMaxLevels; ++level) {
    // Taken by value, because the emplace_back below may move the vector's storage. step() binds
    // by reference instead, since it changes the index in place.
    auto [i, page] = g_path.back();
    Page p(db, page);
    if (!p) return -2;
    if (i < 0 || i >= p.count()) return fault("path");
    WDBkey e = p.entry(i);
    if (p.leaf()) {
      *leafEntry = e;
      return 0;
    }
    // The child is opened here to learn its count, which gives the last index. Bdelete frees any
    // page below the root that becomes empty, so an empty child means damage.
    Page c(db, e.page);
    if (!c) return -2;
    if (c.count() == 0) return fault("empty page below the root");
    g_path.emplace_back(first ? 0 : c.count() - 1, e.page);
  }
  return fault("tree too deep");
}

// Moves the top of the path one entry forward or back, popping to parents.
int step(int db, int dir) {
  // Returns 0 when moved, -1 when the tree ends in that direction (the path is then empty) and -2
  // on a bad page. After popping, the top may be an inner entry: from index 49 of a full leaf
  // under parent entry 0, it ends at parent entry 1, and descend() must then find the leaf.
  while (!g_path.empty()) {
    auto& [i, page] = g_path.back();
    Page p(db, page);
    if (!p) return -2;
    int ni = i + dir;
    if (ni >= 0 && ni < p.count()) {
      i = ni;
      return 0;
    }
    g_path.pop_back();
  }
  return -1;
}
}  // namespace

// The lookup gives the start of the current row; adding that row's own measures gives the start of
// the next. With rows 3, 4, 5 and target 5, the start 3 plus 4 makes 7. At the end it returns -1
// with *key holding the end position and still the identity of the last row.
int Bnext(int db, int32_t root, WDBkey* key, int kind) {
  if (Blookup(db, root, key, kind) != 0) return -2;
  WDBkey cur{};
  if (descend(db, true, &cur) != 0) return -2;
  add_measures(key, cur);
  int r = step(db, 1);
  if (r != 0) return r == -1 ? -1 : -2;
  WDBkey e{};
  if (descend(db, true, &e) != 0) return -2;
  copy_identity(key, e);
  return 0;
}

// Here the step comes first, because the measures to subtract are those of the row before: from
// start 3 behind an entry of 3 rows, the result is 0. On -1 *key stays at the first row.
int Bprev(int db, int32_t root, WDBkey* key, int kind) {
  if (Blookup(db, root, key, kind) != 0) return -2;
  int r = step(db, -1);
  if (r != 0) return r == -1 ? -1 : -2;
  WDBkey e{};
  if (descend(db, false, &e) != 0) return -2;
  sub_measures(key, e);
  copy_identity(key, e);
  return 0;
}

// The first row starts at zero in all measures, so only its identity is filled in. An empty tree
// gives -1 and leaves (0, root) on the path.
int Bfirst(int db, int32_t root, WDBkey* key) {
  g_path.clear();
  *key = zeroKey;
  if (!key_file_open(db)) return -2;
  int32_t page = root;
  for (int level = 0; level < kMaxLevels; ++level) {
    Page p(db, page);
    if (!p) return -2;
    g_path.emplace_back(0, page);
    if (p.count() == 0) return -1;
    WDBkey e = p.entry(0);
    if (p.leaf()) {
      copy_identity(key, e);
      return 0;
    }
    page = e.page;
  }
  return fault("tree too deep");
}

// Puts *entry in front of the row found at the position in *key, or appends it when the position
// is exactly the end of the tree. Changes run from the leaf up to the root, and *key returns the
// position with the page of the new entry.
int Binsert(int db, int32_t root, WDBkey* key, const WDBkey* entry, int kind) {
  WDBkey s = *key;
  wdbBtreeFault = 0;
  if (Blookup(db, root, key, kind) != 0) {
    if (wdbBtreeFault || g_path.empty()) return -2;
    bool ok;
    // The first of rows, cycles and addresses that is not -1 is compared with the totals, else the
    // duration. In a tree of 12 rows, rows = 12 appends and rows = 13 is refused.
    if (s.rows != -1)
      ok = s.rows == key->rows;
    else if (s.cycles != -1)
      ok = s.cycles == key->cycles;
    else if (s.addresses != -1)
      ok = s.addresses == key->addresses;
    else
      ok = s.duration == key->duration;
    if (!ok) return -2;
  }
  key->page = entry->page;
  // e0 keeps the measures each ancestor has to gain, while cur changes from the new row to the
  // entry of a split page on the way up.
  const WDBkey e0 = *entry;
  WDBkey cur = *entry;
  bool pending = true;
  bool childSplit = false;
  WDBkey splitSums = zeroKey;
  const int h = openDBs[db].keyFile;
  // Steps b to d on one page at one level; false when a page cannot be made.
  auto process = [&](unsigned char* data, int i) {
    // Entry i stands for the child that was just changed. It gains the new row and loses what
    // moved to the split page: 100 rows plus 1, with 40 moved, leaves 61. The entry for the split
    // page then goes right behind it, hence ++i.
    if (!is_leaf(data)) {
      WDBkey c = get_entry(data, i);
      add_measures(&c, e0);
      if (childSplit) sub_measures(&c, splitSums);
      put_entry(data, i, c);
      if (childSplit) ++i;
    }
    if (!pending) {
      childSplit = false;
      return true;
    }
    int n = count_of(data);
    // With at most 49 entries, the shift by one ends at byte 1600 at the latest. For an append i
    // equals n and nothing is moved.
    if (n < kMaxEntries) {
      std::memmove(data + 32 * (i + 1), data + 32 * i, static_cast<size_t>(32 * (n - i)));
      put_entry(data, i, cur);
      set_count(data, n + 1);
      pending = false;
      childSplit = false;
      return true;
    }
    unsigned char* sp = nullptr;
    int32_t sn = new_page(db, is_leaf(data), &sp);
    if (sn < 0) return false;
    // An index past a full page puts the new entry alone on the new page and leaves the full page
    // as it is. Otherwise entries from i on move out and the new entry ends the left page: i = 20
    // moves 30 entries and leaves 21.
    if (i >= kMaxEntries) {
      put_entry(sp, 0, cur);
      set_count(sp, 1);
    } else {
      std::memcpy(sp, data + 32 * i, static_cast<size_t>(32 * (kMaxEntries - i)));
      set_count(sp, kMaxEntries - i);
      put_entry(data, i, cur);
      set_count(data, i + 1);
    }
    WDBkey up = page_sums(sp);
    up.page = sn;
    if (i >= kMaxEntries) up.repeat = cur.repeat, up.ref = cur.ref, up.type = cur.type, up.cycle = cur.cycle;
    PageWrite(h, sn);
    PageUnreserve(h, sn);
    splitSums = up;
    cur = up;
    childSplit = true;
    return true;
  };
  std::vector<std::pair<int, int32_t>> path = g_path;
  for (int level = static_cast<int>(path.size()) - 1; level >= 0; --level) {
    int i = path[level].first;
    Page p(db, path[level].second);
    if (!p) return -2;
    // The sums of the moved page are taken before the insertion, because process() on the root
    // adds e0 itself. The moved page is full, so processing it splits it, and the root ends with
    // two entries.
    if (level == 0 && pending && p.count() == kMaxEntries) {
      // A full root moves its content down into a new page and becomes an
      // inner page with one entry, so the root page number never changes.
      unsigned char* np = nullptr;
      int32_t n = new_page(db, p.leaf(), &np);
      if (n < 0) return -2;
      std::memcpy(np, p.data(), kWidth);
      // The copy brought the root's page number along; without this line Page would reject the new
      // page.
      xpt_put_be32s(np + kSelf, n);
      WDBkey top = page_sums(np);
      top.page = n;
      // Clearing the page also clears its leaf flag, which turns the root into an inner page.
      std::memset(p.data(), 0, kWidth);
      xpt_put_be32s(p.data() + kSelf, root);
      put_entry(p.data(), 0, top);
      set_count(p.data(), 1);
      bool ok = process(np, i);
      PageWrite(h, n);
      PageUnreserve(h, n);
      if (!ok) return -2;
      if (!process(p.data(), 0)) return -2;
      p.write();
      return 0;
    }
    if (!process(p.data(), i)) return -2;
    p.write();
  }
  return 0;
}

// The position and the number of entries stay the same. The difference between new and old
// measures is added at each level: 4 rows replaced by 6 adds 2 to the leaf entry and to its
// ancestors. If no measure differs, the ancestors are already right and only the leaf is written.
int Breplace(int db, int32_t root, WDBkey* key, const WDBkey* entry, int kind) {
  if (Blookup(db, root, key, kind) != 0) return -2;
  std::vector<std::pair<int, int32_t>> path = g_path;
  WDBkey diff{};
  bool changed = false;
  for (int level = static_cast<int>(path.size()) - 1; level >= 0; --level) {
    Page p(db, path[level].second);
    if (!p) return -2;
    int i = path[level].first;
    WDBkey e = p.entry(i);
    if (level == static_cast<int>(path.size()) - 1) {
      diff = *entry;
      sub_measures(&diff, e);
      changed = !(diff.duration == zeroTIME) || diff.rows || diff.cycles || diff.addresses;
      copy_identity(&e, *entry);
    } else if (!changed) {
      break;
    }
    add_measures(&e, diff);
    p.put(i, e);
    p.write();
  }
  return 0;
}

// Removes the row found and returns its position and identity in *key. A page that loses its last
// entry is freed and the removal goes on in its parent; from the first page that keeps an entry
// upwards, the remaining levels only have the row's measures subtracted.
int Bdelete(int db, int32_t root, WDBkey* key, int kind) {
  if (Blookup(db, root, key, kind) != 0) return -2;
  std::vector<std::pair<int, int32_t>> path = g_path;
  // Read before anything moves, since the ancestors need the measures of the row after it is gone.
  WDBkey d{};
  {
    Page leaf(db, path.back().second);
    if (!leaf) return -2;
    d = leaf.entry(path.back().first);
  }
  bool removing = true;
  for (int level = static_cast<int>(path.size()) - 1; level >= 0; --level) {
    Page p(db, path[level].second);
    if (!p) return -2;
    int i = path[level].first;
    if (removing) {
      int n = p.count() - 1;
      if (n == 0) {
        if (level == 0) {
          set_count(p.data(), 0);
          // The root page is kept so that its number stays valid. It has to become a leaf again,
          // because Blast treats an inner page without entries as a fault.
          p.data()[kLeaf] = 1;
          p.write();
          removing = false;
        } else {
          p.free_page();
        }
        continue;
      }
      std::memmove(p.data() + 32 * i, p.data() + 32 * (i + 1), static_cast<size_t>(32 * (n - i)));
      set_count(p.data(), n);
      removing = false;
    } else {
      WDBkey e = p.entry(i);
      sub_measures(&e, d);
      p.put(i, e);
    }
    p.write();
  }
  return 0;
}

int32_t BnewRoot(int db) {
  if (!key_file_open(db)) return -1;
  unsigned char* p = nullptr;
  int32_t n = new_page(db, true, &p);
  if (n < 0) return -1;
  PageWrite(openDBs[db].keyFile, n);
  PageUnreserve(openDBs[db].keyFile, n);
  return n;
}

// Returns db whatever happens; success shows only in openDBs[db].keyFile. A file whose page width
// comes back different from kWidth is closed, since the offsets used here would not fit it.
int BopenKeyFile(int db) {
  int32_t width = kWidth;
  if (openDBs[db].tmpDir) setQRB_tmpdir(openDBs[db].tmpDir);
  openDBs[db].keyFile = CPageOpen(openDBs[db].keyFilePath, &width, kCache);
  if (openDBs[db].keyFile >= 0 && width != kWidth) {
    PageClose(openDBs[db].keyFile);
    openDBs[db].keyFile = -1;
    PBpushError("Bopen", 87, openDBs[db].keyFilePath);
  }
  return db;
}

int Bopen(int db) {
  WDBdatabase& d = openDBs[db];
  // A non-empty key file of version 7 or lower is rebuilt by convertKeyFile, which also opens the
  // new file. A missing or empty one has nothing to convert and is opened directly.
  if (d.version <= 7 && PBfileExists(d.keyFilePath)) {
    FILE* f = std::fopen(d.keyFilePath, "rb");
    long size = 0;
    if (f) {
      std::fseek(f, 0, SEEK_END);
      size = std::ftell(f);
      std::fclose(f);
    }
    if (size > 0) return convertKeyFile(db, d.keyFilePath, d.version);
  }
  BopenKeyFile(db);
  if (d.keyFile < 0) return -2;
  // The roots named by the header and the subroutine table must be sound key
  // pages: a root that cannot be read would otherwise read as an empty
  // pattern.
  auto sound = [&](int32_t root) {
    if (root == -1) return true;
    Page p(db, root);
    return static_cast<bool>(p);
  };
  // Subroutine roots are checked once the key file holds pages (a table
  // written before any key page has nothing to point at yet).
  bool roots = sound(d.patternRoot);
  bool pages = PageLength(d.keyFile) > 0;
  for (int i = 0; roots && pages && i < d.subroutineCapacity; ++i) roots = sound(d.subroutines[i].root);
  if (!roots) {
    PBpushError("Bopen", 87, d.keyFilePath);
    return -2;
  }
  // -1 passed the check above as "no tree yet", so the main pattern gets an empty leaf here.
  if (d.patternRoot == -1) {
    d.patternRoot = BnewRoot(db);
    if (d.patternRoot < 0) return -2;
  }
  return 0;
}

int Bflush(int db) { return key_file_open(db) && PageFlush(openDBs[db].keyFile) == 0 ? 0 : -2; }

// Reads only the root page, whose entries already sum their subtrees. The return value does not
// tell success; a failure leaves zero measures in *out.
int Bduration(int db, int32_t root, WDBkey* out) {
  *out = zeroKey;
  if (!key_file_open(db)) return db;
  Page p(db, root);
  if (!p) return db;
  for (int i = 0; i < p.count(); ++i) add_measures(out, p.entry(i));
  return db;
}

// Recomputes the measures bottom up: leaf entries through patternComputeKey, inner entries from
// their child page. A result of 1 means something changed and makes the level above store its
// entry too. summary->page must name the page on entry and is kept.
int BcomputeKeys(int db, WDBkey* summary, int32_t id, int kind, int flag) {
  Depth depth(g_depthCompute);
  summary->duration = zeroTIME;
  summary->rows = summary->cycles = summary->addresses = 0;
  if (depth.too_deep()) {
    fault("recount nested too deep");
    return 0;
  }
  PageSnapshot c(db, summary->page);
  if (!c.ok) return 0;
  int result = 0;
  for (int i = 0; i < c.count(); ++i) {
    WDBkey e = c.entry(i);
    int r = c.leaf() ? patternComputeKey(db, &e, id, kind, flag) : BcomputeKeys(db, &e, id, kind, flag);
    if (r == 1) {
      result = 1;
      put_entry(c.bytes.data(), i, e);
    }
    add_measures(summary, e);
  }
  if (result) {
    Page p(db, summary->page);
    if (p) {
      // Copies up to kCount, that is the entries and the page number, so the count and leaf flag
      // stay as they are on the page.
      std::memcpy(p.data(), c.bytes.data(), kCount);
      p.write();
    }
  }
  return result;
}

// Children are freed before their page, and entries are visited last to first. The snapshot keeps
// the entry list readable while pages below are freed. fn may be null when leaf entries need no
// handling.
int BdeleteTree(int db, int32_t root, BdeleteFn fn) {
  Depth depth(g_depthDelete);
  if (depth.too_deep()) {
    fault("tree walk nested too deep");
    return db;
  }
  PageSnapshot c(db, root);
  if (!c.ok) return db;
  for (int i = c.count() - 1; i >= 0; --i) {
    WDBkey e = c.entry(i);
    if (!c.leaf())
      BdeleteTree(db, e.page, fn);
    else if (fn)
      fn(db, &e);
  }
  PageFree(openDBs[db].keyFile, root);
  return db;
}

// The return value and *out are separate maxima and may come from different rows: results 2 and 5
// with outputs 9 and 1 give 5 and 9. Both start at 0, so negative values do not show.
int Bmax(int db, int32_t root, BmaxFn fn, int* out) {
  Depth depth(g_depthMax);
  *out = 0;
  if (depth.too_deep()) {
    fault("tree walk nested too deep");
    return 0;
  }
  PageSnapshot c(db, root);
  if (!c.ok) return 0;
  int best = 0;
  for (int i = 0; i < c.count(); ++i) {
    WDBkey e = c.entry(i);
    int o = 0;
    int r = c.leaf() ? fn(db, &e, &o) : Bmax(db, e.page, fn, &o);
    *out = std::max(*out, o);
    best = std::max(best, r);
  }
  return best;
}

// Visits rows in order and returns 1 as soon as fn returns non-zero. A page that cannot be read
// gives 0, like a walk that ran to its end.
int Btraverse(int db, int32_t root, BtraverseFn fn, void* arg) {
  Depth depth(g_depthTraverse);
  if (depth.too_deep()) {
    fault("tree walk nested too deep");
    return 0;
  }
  PageSnapshot c(db, root);
  if (!c.ok) return 0;
  for (int i = 0; i < c.count(); ++i) {
    WDBkey e = c.entry(i);
    if (c.leaf() ? fn(db, &e, arg) != 0 : Btraverse(db, e.page, fn, arg) != 0) return 1;
  }
  return 0;
}

namespace {

// Shared by all trees of one database, so a page used by two trees is noticed as well as one used
// twice in a tree.
struct TreeCheck {
  int db;
  std::vector<char> seen;
  long reached = 0;
  std::vector<int32_t> bodies;  // loop-body roots met in leaves
  std::vector<char> rows;       // row pages named by leaves
  long rows_reached = 0;
};

bool same_measures(const WDBkey& a, const WDBkey& b) {
  return a.rows == b.rows && a.cycles == b.cycles && a.addresses == b.addresses && cmpTIME(a.duration, b.duration) == 0;
}

// Walks the tree below `root`; `sums` gets its page's sums. False on a
// page met twice, damaged, whose sums its parent's entry does not hold
// or whose sums pass the 32-bit counts.
bool check_tree(TreeCheck& t, int32_t root, int levels, WDBkey* sums) {
  if (levels > kMaxLevels || root < 0) return false;
  if (static_cast<size_t>(root) >= t.seen.size()) t.seen.resize(static_cast<size_t>(root) + 1, 0);
  if (t.seen[static_cast<size_t>(root)]) return false;
  // Marked before the children are visited, so an entry leading back to this page ends the walk.
  t.seen[static_cast<size_t>(root)] = 1;
  ++t.reached;
  PageSnapshot c(t.db, root);
  if (!c.ok) return false;
  *sums = zeroKey;
  for (int i = 0; i < c.count(); ++i) {
    WDBkey e = c.entry(i);
    if (c.leaf()) {
      // Page numbers above 32767 are negative in the 16-bit field; the unsigned cast restores
      // them, so -25536 gives 40000. Bodies are queued for BcheckTrees instead of being walked
      // here, which is why its loop goes by index over a growing vector.
      if (e.type == WDB_ROW_LOOP_START) t.bodies.push_back(static_cast<uint16_t>(e.ref));
      // Each row page belongs to one leaf entry.
      if (e.page >= 0) {
        if (static_cast<size_t>(e.page) >= t.rows.size()) t.rows.resize(static_cast<size_t>(e.page) + 1, 0);
        if (t.rows[static_cast<size_t>(e.page)]) return false;
        t.rows[static_cast<size_t>(e.page)] = 1;
        ++t.rows_reached;
      }
    } else {
      WDBkey below;
      if (!check_tree(t, e.page, levels + 1, &below) || !same_measures(below, e)) return false;
    }
    // Sums past the 32-bit counts (a damaged count) make a damaged tree,
    // not a count that wraps round.
    int32_t unused;
    if (__builtin_add_overflow(sums->rows, e.rows, &unused) || __builtin_add_overflow(sums->cycles, e.cycles, &unused) ||
        __builtin_add_overflow(sums->addresses, e.addresses, &unused))
      return false;
    add_measures(sums, e);
  }
  return true;
}

}  // namespace

int BcheckTrees(int db) {
  if (!key_file_open(db)) return -2;
  const WDBdatabase& d = openDBs[db];
  TreeCheck t{db, {}, 0, {}, {}, 0};
  std::vector<int32_t> roots;
  if (d.patternRoot != -1) roots.push_back(d.patternRoot);
  for (int i = 0; i < d.subroutineCapacity; ++i)
    if (d.subroutines[i].root != -1) roots.push_back(d.subroutines[i].root);
  WDBkey sums;
  for (size_t r = 0; r < roots.size(); ++r)
    if (!check_tree(t, roots[r], 0, &sums)) return fault("damaged key tree");
  // Loop bodies are trees of their own, found in the leaves (and theirs).
  for (size_t b = 0; b < t.bodies.size(); ++b)
    if (!check_tree(t, t.bodies[b], 0, &sums)) return fault("damaged loop body tree");
  // No page is counted twice, so equal numbers mean that the trees cover the whole key file.
  if (t.reached != PageLength(d.keyFile)) return fault("key pages that no tree reaches");
  if (d.rowFile >= 0 && t.rows_reached != PageLength(d.rowFile)) return fault("rows that no key names");
  return 0;
}

// Returns the position of the first match at or after start, or -1. The first loop skips entries
// that end at or before start. With rows 3, 4, 5 and start 5, it stops at the second entry with e
// = 3 and passes offset 2; a result of 3 there means position 6. Later entries are searched from
// offset 0.
int Bfind(int db, int32_t root, int start, int type, int value, BfindFn fn) {
  Depth depth(g_depthFind);
  if (depth.too_deep()) {
    fault("tree walk nested too deep");
    return -1;
  }
  PageSnapshot c(db, root);
  if (!c.ok) return -1;
  int e = 0;
  int i = 0;
  for (; i < c.count(); ++i) {
    WDBkey k = c.entry(i);
    if (e + k.rows > start) break;
    e += k.rows;
  }
  for (; i < c.count(); ++i) {
    if (QRBabortIsEnabled()) {
      static char text[513];
      std::snprintf(text, sizeof text, "%s", "Pattern scan in progress...");
      if (QRBabortCheck(text)) return 0;
    }
    WDBkey k = c.entry(i);
    int offset = std::max(start - e, 0);
    int r = c.leaf() ? fn(db, &k, offset, type, value) : Bfind(db, k.page, offset, type, value, fn);
    if (r >= 0) return e + r;
    e += k.rows;
  }
  return -1;
}

// ---- conversion of key files of databases of version 7 or lower ----

namespace {

struct OldLayout {
  int width, entry;
};

// The widths hold 50 entries plus a trailer: 50 * 20 = 1000 of 1032 bytes, 1200 of 1236, 1400 of
// 1440. Version 7 already has the present sizes.
OldLayout layout_of(int version) {
  if (version == 3) return {1236, 24};
  if (version >= 4 && version <= 6) return {1440, 28};
  if (version == 7) return {1644, 32};
  return {1032, 20};
}

int g_depthConvert = 0;

// Converts one old page (depth first); the new page number or -1, and the
// address total of the converted subtree.
int32_t convert_page(int db, int oldh, int32_t page, int version, int32_t* addresses) {
  Depth depth(g_depthConvert);
  *addresses = 0;
  if (depth.too_deep()) return -1;
  OldLayout lay = layout_of(version);
  // The old page is copied and unreserved before the recursion, so nested conversions hold no page
  // of the old file.
  std::vector<unsigned char> old(static_cast<size_t>(lay.width));
  {
    unsigned char* p = PageRead(oldh, page);
    if (!p) return -1;
    std::memcpy(old.data(), p, old.size());
    PageUnreserve(oldh, page);
  }
  // Count and leaf flag are the last eight bytes of an old page. In version 7 the flag is a single
  // byte, so the 32-bit reading is replaced.
  int count = xpt_get_be32s(old.data() + lay.width - 8);
  bool leaf = xpt_get_be32s(old.data() + lay.width - 4) != 0;
  if (version == 7) leaf = old[static_cast<size_t>(lay.width - 4)] != 0;
  if (count < 0 || count > kMaxEntries) return -1;
  std::vector<unsigned char> out(kWidth, 0);
  int32_t total = 0;
  for (int i = 0; i < count; ++i) {
    const unsigned char* e = old.data() + lay.entry * i;
    WDBkey k = zeroKey;
    k.duration = TIME{xpt_get_be32s(e), xpt_get_be32s(e + 4)};
    k.rows = xpt_get_be32s(e + 8);
    k.cycles = xpt_get_be32s(e + 12);
    // Entries before version 7 have no address field, so the page number sits four bytes earlier.
    int32_t child = xpt_get_be32s(e + (version == 7 ? 20 : 16));
    if (!leaf) {
      // Inner entries take their addresses from the converted child, because the leaves below may
      // have been given new counts.
      int32_t a = 0;
      k.page = convert_page(db, oldh, child, version, &a);
      if (k.page < 0) return -1;
      k.addresses = a;
    } else {
      k.page = child;
      WDBpatternRow* row = wdbRowRead(db, child);
      if (!row) return -1;
      int type = row->type();
      bool vec = type == WDB_ROW_VECTOR || type == WDB_ROW_SCAN || type == WDB_ROW_VECTOR2;
      if (version <= 3) {
        k.repeat = 1;
        k.ref = version == 3 ? static_cast<int16_t>(xpt_get_be32s(e + 20)) : row->timePlate();
        k.cycle = row->cycle() > 0 ? row->cycle() : -1;
        k.type = static_cast<uint8_t>(type);
        k.addresses = vec ? 1 : 0;
      } else {
        if (version == 7) {
          WDBkey o = get_entry(old.data(), i);
          k.addresses = o.addresses;
          k.repeat = o.repeat;
          k.ref = o.ref;
          k.type = o.type;
        } else {
          k.repeat = static_cast<int16_t>((e[20] << 8) | e[21]);
          k.ref = static_cast<int16_t>((e[22] << 8) | e[23]);
          k.type = e[24];
        }
        k.cycle = -1;
        if (type == WDB_ROW_LOOP_START) {
          // A loop body is a tree of its own in the old file. After converting it, both the row
          // and the key entry must name the new root, and the row is written before its release.
          int32_t a = 0;
          int32_t body = convert_page(db, oldh, row->ref(), version, &a);
          if (body < 0) {
            wdbRowRelease(db, row);
            return -1;
          }
          row->setRef(body);
          wdbRowWrite(db, row);
          k.ref = static_cast<int16_t>(body);
          if (version != 7) k.addresses = a;
        } else if (vec) {
          if (version != 7) k.addresses = 1;
          if (row->cycle() > 0) {
            k.cycle = row->cycle();
            if (version == 7) k.ref = row->timePlate();
          }
        } else if (version != 7) {
          k.addresses = 0;
        }
      }
      wdbRowRelease(db, row);
    }
    total += k.addresses;
    put_entry(out.data(), i, k);
  }
  unsigned char* np = nullptr;
  int32_t n = new_page(db, leaf, &np);
  if (n < 0) return -1;
  // Stops before the trailer, so the page number and leaf flag set by new_page remain. The new
  // page is requested only after all children are converted.
  std::memcpy(np, out.data(), kSelf);
  set_count(np, count);
  PageWrite(openDBs[db].keyFile, n);
  PageUnreserve(openDBs[db].keyFile, n);
  *addresses = total;
  return n;
}

}  // namespace

// Moves the old file to a temporary name, which frees the path for the new key file, then copies
// the main pattern and each subroutine tree page by page. Page numbers change, so the roots in the
// header and the subroutine table are replaced.
int convertKeyFile(int db, const char* keyFilePath, int version) {
  WDBdatabase& d = openDBs[db];
  OldLayout lay = layout_of(version);
  const char* tmp = PBformTmpFile(d.tmpDir ? d.tmpDir : ".");
  if (!tmp) return -2;
  std::string oldPath = tmp;
  if (PBrenameFile(keyFilePath, oldPath.c_str()) != 0) return -2;
  int32_t w = lay.width;
  int oldh = PageOpen(oldPath.c_str(), &w, kCache);
  if (oldh < 0) return -2;
  BopenKeyFile(db);
  if (d.keyFile < 0) {
    PageClose(oldh);
    return -2;
  }
  int result = 0;
  int32_t a = 0;
  if (d.patternRoot >= 0) {
    int32_t root = convert_page(db, oldh, d.patternRoot, version, &a);
    if (root < 0) result = -2;
    d.patternRoot = root;
  } else {
    d.patternRoot = BnewRoot(db);
  }
  for (int i = 0; result == 0 && i < d.subroutineCapacity; ++i) {
    WDBsubroutine& s = d.subroutines[i];
    if (s.root == -1) continue;
    s.startAddress = 0;
    s.root = convert_page(db, oldh, s.root, version, &a);
    if (s.root < 0) {
      result = -2;
      break;
    }
    WDBkey len;
    Bduration(db, s.root, &len);
    s.summary.addresses = len.addresses;
  }
  PageDestroy(oldh);
  return result;
}
