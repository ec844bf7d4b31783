// The foundation containers against models written in the test:
// std::vector for the gap-buffer list (contents and capacities), a list of
// (key, value) pairs searched newest first for the hash tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ridovedor/ptrlist.h"
#include "ridovedor/strref.h"
#include "ridovedor/strtable.h"
#include "ridovedor/table.h"

using namespace rv;

namespace {

// Capacity rules: byte sizes 48 .. 32752, 8-byte slots; a full list takes
// the first size above 8*(capacity+1); beyond the table it grows by half.
int model_first_capacity(int n) {
  // In slots these run from 48 / 8 = 6 up to 32752 / 8 = 4094.
  static const int sizes[] = {48, 112, 240, 496, 1008, 2032, 4080, 8176, 16368, 32752};
  // The comparison is strict, so an exact fit moves on to the next size: 5 slots need 40 bytes and
  // get 6, while 6 slots need 48 bytes and get 14. The long long factor keeps 8 * n from
  // overflowing for a large n.
  for (int s : sizes)
    if (s > 8LL * n) return s / 8;
  return n;
}
// Inside the table a size is found with more than cap + 1 slots, so getting exactly cap + 1 back
// means the table has run out. Example: 6 grows to 14, but 4094 asks for 4095, gets 4095 back, and
// so becomes 4094 + 2047 = 6141.
int model_grow(int cap) {
  int c = model_first_capacity(cap + 1);
  return c == cap + 1 ? cap + std::max(1, cap / 2) : c;
}

// Makes a recognisable list entry from a number. The result is only stored and compared, never
// dereferenced.
void* P(std::intptr_t v) { return reinterpret_cast<void*>(v); }

// Reads through item(), so the position of the gap inside the buffer has no effect on the
// comparison.
std::vector<void*> contents(const PtrListImpl& l) {
  std::vector<void*> v;
  for (int i = 0; i < l.count(); ++i) v.push_back(l.item(i));
  return v;
}

// Gets the stored pointers themselves, not addresses of slots as the C library's qsort would pass.
// It compares instead of subtracting because a pointer difference may not fit in an int.
int cmp_ptr(const void* a, const void* b) {
  auto x = reinterpret_cast<std::intptr_t>(a), y = reinterpret_cast<std::intptr_t>(b);
  return x < y ? -1 : x > y;
}

}  // namespace

TEST(RvPtrList, ConstructedCapacitiesFollowTheTable) {
  struct Case {
    int n, cap;
  } cases[] = {{0, 0}, {-3, 0}, {1, 6}, {5, 6}, {6, 14}, {13, 14}, {14, 30}, {4093, 4094}, {4094, 4094}, {5000, 5000}};
  for (auto c : cases) EXPECT_EQ(PtrListImpl(c.n).capacity(), c.cap) << c.n;
  // Capacity 6 takes six entries without growing; the seventh needs 7 * 8 = 56 bytes and moves the
  // list to 112, which is 14 slots.
  PtrListImpl l(1);
  for (int i = 0; i < 6; ++i) l.append(P(i + 1));
  EXPECT_EQ(l.capacity(), 6);
  l.append(P(7));
  EXPECT_EQ(l.capacity(), 14);
  EXPECT_EQ(PtrListImpl::best_new_count(1, 8), 6);
  EXPECT_EQ(PtrListImpl::best_new_count(7, 8), 14);
}

TEST(RvPtrList, RandomOperationsMatchAVector) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    int start = static_cast<int>(rng() % 20);
    PtrListImpl l(start);
    // A start of 0 allocates nothing, so the first insert takes the model from 0 to 6.
    int cap = start < 1 ? 0 : model_first_capacity(start);
    std::vector<void*> model;
    std::intptr_t next = 1;
    for (int step = 0; step < 3000; ++step) {
      unsigned op = rng() % 100;
      int n = static_cast<int>(model.size());
      if (op < 55) {
        // insert anywhere, sometimes just outside the valid range
        int i = static_cast<int>(rng() % (n + 3)) - 1;
        // A full list grows before it looks at the index. The model therefore grows for the
        // refused indexes -1 and n + 1 as well, although nothing is stored then.
        if (l.count() == l.capacity()) cap = model_grow(cap);
        l.insert(i, P(next));
        if (i >= 0 && i <= n) model.insert(model.begin() + i, P(next));
        // Every insert uses a new value, so entries are unique and find, sort and bsearch each
        // have just one right answer.
        ++next;
      } else if (op < 85 && n > 0) {
        int i = static_cast<int>(rng() % n);
        l.remove(i);
        model.erase(model.begin() + i);
      } else if (op < 90 && n > 0) {
        int i = static_cast<int>(rng() % n);
        EXPECT_EQ(l.find(model[i]), i);
        ASSERT_TRUE(l.remove_ptr(model[i]));
        model.erase(model.begin() + i);
      } else if (op < 93) {
        // An empty list also comes here for op 55 to 89, because both remove branches need n > 0.
        // Sorting and searching with no entries is covered that way.
        l.qsort(cmp_ptr);
        std::sort(model.begin(), model.end(), [](void* a, void* b) { return cmp_ptr(a, b) < 0; });
        if (!model.empty()) {
          void* key = model[rng() % model.size()];
          // The search depends on the order made by the same comparator just above; later inserts
          // go anywhere and break that order again.
          int found = l.bsearch(cmp_ptr, key);
          ASSERT_GE(found, 0);
          EXPECT_EQ(l.item(found), key);
        }
        // This value is above all those handed out so far, so it can't be in the list.
        EXPECT_EQ(l.bsearch(cmp_ptr, P(next + 1000)), -1);
      } else if (op < 95) {
        // Neither contents nor capacity may change, so the model is left alone and the checks
        // below still apply.
        l.pack();
      } else if (op < 96) {
        // Emptying the list keeps its buffer: cap is not reset, and the capacity check below would
        // notice a release.
        l.remove_all();
        model.clear();
      }
      ASSERT_EQ(l.count(), static_cast<int>(model.size())) << "seed " << seed << " step " << step;
      ASSERT_EQ(l.capacity(), cap) << "seed " << seed << " step " << step;
      if (step % 50 == 0) { ASSERT_EQ(contents(l), model); }
    }
    EXPECT_EQ(contents(l), model);
    EXPECT_EQ(l.find(P(-5)), -1);
  }
}

TEST(RvPtrList, GrowsGeometricallyBeyondTheTable) {
  PtrListImpl l;
  int grows = 0, cap = 0;
  for (int i = 0; i < 200000; ++i) {
    l.append(P(i + 1));
    if (l.capacity() != cap) ++grows, cap = l.capacity();
  }
  // By the model there are ten growths up to 4094 slots and ten more by half up to 236056, 20 in
  // all. Growing by one slot at a time would need thousands.
  EXPECT_LT(grows, 50);
  // Index 4093 is the last slot of the largest table size and 4094 the first entry after growing
  // beyond it, where a bad copy would show.
  for (int i : {0, 4093, 4094, 4095, 199999}) EXPECT_EQ(l.item(i), P(i + 1));
}

TEST(RvStrRef, SharingCountsAndEquality) {
  StrRef a("hello");
  EXPECT_EQ(a.ref_count(), 1);
  std::vector<StrRef> copies;
  for (int i = 0; i < 300; ++i) copies.push_back(a);
  // Compares addresses, not text: these copies share one block. With a itself, 254 copies bring
  // the count to 255, where it stops.
  for (int i = 0; i < 254; ++i) EXPECT_EQ(copies[i].c_str(), a.c_str());
  EXPECT_EQ(a.ref_count(), 255);
  EXPECT_NE(copies[254].c_str(), a.c_str());  // the 255th copy gets a block of its own
  // Equality goes by the text, so two separate blocks with the same characters are equal.
  EXPECT_TRUE(copies[254] == a);
  const char* text = a.c_str();
  copies.clear();
  EXPECT_EQ(a.ref_count(), 1);
  { StrRef b(a); }
  EXPECT_EQ(a.ref_count(), 1);
  EXPECT_STREQ(text, "hello");

  StrRef empty, from_empty("");
  EXPECT_TRUE(empty == "");
  EXPECT_TRUE(empty == static_cast<const char*>(nullptr));
  EXPECT_TRUE(from_empty.empty());
  EXPECT_EQ(empty.ref_count(), 0);
  // Index 0 of an empty string gives the terminating 0.
  EXPECT_EQ(empty.check_index(0), 0);
  EXPECT_TRUE(empty == from_empty);
  EXPECT_FALSE(a == empty);
  EXPECT_EQ(a.check_index(4), 'o');

  // Text pointers stay valid after the StrRef goes, and lengths past 255.
  const char* kept;
  {
    StrRef gone("transient");
    kept = gone.c_str();
  }
  EXPECT_STREQ(kept, "transient");
  std::string big(5000, 'x'), mid(300, 'y');
  StrRef b(big.c_str()), m(mid.c_str());
  // A string of 5000 characters is larger than one 4104-byte chunk, so its block can't come from
  // an ordinary chunk's space.
  EXPECT_EQ(b.compute_length(), 5000);
  EXPECT_EQ(m.compute_length(), 300);
  EXPECT_EQ(StrRef("abc").compute_length(), 3);
  int used = 0, chunks = 0, size = 0;
  StrRef::memory_used(used, chunks, size);
  EXPECT_EQ(size, 4104);
  EXPECT_GT(chunks, 0);
  EXPECT_LE(used, chunks * 4088);
}

TEST(RvStrRef, HashIsTwiceHPlusSignedChar) {
  // For "ab": 2 * 97 + 98 = 292.
  EXPECT_EQ(key_to_hash(StrRef("ab")), 292u);
  EXPECT_EQ(key_to_hash(StrRef()), 0u);
  // The byte 0xff must count as -1, not 255, also where plain char is unsigned; the unsigned
  // result wraps to the largest value.
  EXPECT_EQ(key_to_hash_text("\xff"), static_cast<unsigned>(-1));
  EXPECT_EQ(key_to_hash_text("a\xff"), 2u * 97u - 1u);
}

namespace {
// Model of a table: entries in insertion order; lookup takes the newest.
template <class K>
struct Model {
  std::vector<std::pair<K, int>> e;
  void insert(K k, int v) { e.push_back({k, v}); }
  // Leaves v untouched when the key is missing, so callers look at v only after a true result.
  bool find(const K& k, int& v) const {
    for (auto it = e.rbegin(); it != e.rend(); ++it)
      if (it->first == k) return v = it->second, true;
    return false;
  }
  bool remove(const K& k, int& v) {
    for (auto it = e.rbegin(); it != e.rend(); ++it)
      if (it->first == k) {
        v = it->second;
        // A reverse iterator's base() points one element further on, so it is stepped once first
        // to erase the matched entry and not its newer neighbour.
        e.erase(std::next(it).base());
        return true;
      }
    return false;
  }
};
}  // namespace

TEST(RvTable, BucketCounts) {
  struct Case {
    int size, buckets;
  } cases[] = {{0, 32}, {1, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 128}, {100, 128}};
  // The count is the smallest power of two that is at least the size, and never below 32: 32 stays
  // 32, 33 becomes 64.
  for (auto c : cases) EXPECT_EQ((Table<StrRef, int>(c.size).bucket_count()), c.buckets) << c.size;
  Table<StrRef, int> t(0);
  TableIterator<StrRef, int> it(t);
  EXPECT_FALSE(it.more());
  // Stepping an iterator that is already at the end gives 0 and must not run off the buckets.
  EXPECT_EQ(it.next(), 0);
}

TEST(RvTable, RandomOperationsMatchTheModelNewestFirst) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::mt19937 rng(seed);
    Table<StrRef, int> t(static_cast<int>(rng() % 100));
    Model<std::string> m;
    for (int step = 0; step < 4000; ++step) {
      // With only 300 names over 4000 steps, keys repeat often, so find and remove regularly meet
      // several entries of the same key.
      std::string key = "k" + std::to_string(rng() % 300);
      unsigned op = rng() % 10;
      int v = 0, w = 0;
      if (op < 6) {
        t.insert(StrRef(key.c_str()), step);
        m.insert(key, step);
      } else if (op < 8) {
        bool found = m.find(key, v);
        ASSERT_EQ(t.find(StrRef(key.c_str()), w), found ? 1 : 0);
        if (found) { ASSERT_EQ(w, v); }
      } else {
        bool found = m.remove(key, v);
        ASSERT_EQ(t.find_and_remove(StrRef(key.c_str()), w), found ? 1 : 0);
        if (found) { ASSERT_EQ(w, v); }
      }
    }
    ASSERT_EQ(t.size(), static_cast<int>(m.e.size()));
    // Iteration: buckets ascending; inside a bucket newest first.
    std::vector<std::pair<int, int>> seen;  // (bucket, value)
    for (TableIterator<StrRef, int> it(t); it.more(); it.next()) seen.push_back({it.bucket(), it.value()});
    ASSERT_EQ(seen.size(), m.e.size());
    std::vector<std::pair<int, int>> expect;
    // Bucket numbers are asked for after the last insert, since they change when the table grows.
    // Growing must also keep the newest-first order inside a bucket.
    for (auto it = m.e.rbegin(); it != m.e.rend(); ++it)
      expect.push_back({t.bucket_of(StrRef(it->first.c_str())), it->second});
    // The sort has to be stable: the reversed model is newest first, and only a stable sort by
    // bucket keeps that order within each bucket.
    std::stable_sort(expect.begin(), expect.end(), [](auto& a, auto& b) { return a.first < b.first; });
    EXPECT_EQ(seen, expect);
  }
}

TEST(RvTable, EqualKeysHideAndUncover) {
  Table<StrRef, int> t(0);
  t.insert("a", 1);
  t.insert("a", 2);
  int v = 0;
  EXPECT_EQ(t.find("a", v), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(t.find_and_remove("a", v), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(t.find("a", v), 1);
  EXPECT_EQ(v, 1);
  t.remove("a");
  EXPECT_EQ(t.find("a", v), 0);
  EXPECT_EQ(t.find_and_remove("a", v), 0);

  // Keys that all fall into one bucket iterate newest first.
  Table<StrRef, int> one(0);
  std::vector<std::string> same;
  // Tries k0, k1 and so on until three names land in bucket 5, so the test doesn't depend on hash
  // values written in by hand.
  for (int i = 0; same.size() < 3; ++i) {
    std::string k = "k" + std::to_string(i);
    if (one.bucket_of(StrRef(k.c_str())) == 5) same.push_back(k);
  }
  for (int i = 0; i < 3; ++i) one.insert(same[i].c_str(), i);
  std::vector<int> order;
  for (TableIterator<StrRef, int> it(one); it.more(); it.next()) order.push_back(it.value());
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

TEST(RvTable, PointerAndGateKeys) {
  std::vector<int> objects(100000);
  Table<const int*, int> t(0);
  for (int i = 0; i < 100000; ++i) t.insert(&objects[i], i);
  // Starting from 32 buckets, the table must have grown until there are at most two entries per
  // bucket on average.
  EXPECT_GE(t.bucket_count(), 100000 / 2);
  int v = -1;
  for (int i : {0, 1, 4095, 99999}) {
    ASSERT_EQ(t.find(&objects[i], v), 1);
    EXPECT_EQ(v, i);
  }
  Table<zVgateKey, int> g(0);
  g.insert(zVgateKey{"and", 2}, 2);
  g.insert(zVgateKey{"and", 3}, 3);
  EXPECT_EQ(g.find(zVgateKey{"and", 2}, v), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(g.find(zVgateKey{"and", 3}, v), 1);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(g.find(zVgateKey{"and", 4}, v), 0);
  // The number is mixed into the name's hash by exclusive or: 292 ^ 5 = 289.
  EXPECT_EQ(key_to_hash(zVgateKey{"ab", 5}), 292u ^ 5u);
  EXPECT_EQ(key_to_hash(StrTableKey{"ab"}), 292u);
}

TEST(RvStrTable, FindNewestRemoveAndFindNext) {
  StrTableImpl t(0);
  int A = 0, B = 0, C = 0;
  t.insert("x", &A);
  t.insert("x", &B);
  t.insert("y", &C);
  // find_n takes the current value in v and replaces it with the next older one under the same
  // key, so B leads to A. It gives 0 when v holds the oldest value, or a value stored under
  // another key, as C is here.
  void* v = &B;
  EXPECT_EQ(t.find_n("x", v), 1);
  EXPECT_EQ(v, &A);
  v = &A;
  EXPECT_EQ(t.find_n("x", v), 0);
  v = &C;
  EXPECT_EQ(t.find_n("x", v), 0);
  EXPECT_EQ(t.find("x", v), 1);
  EXPECT_EQ(v, &B);
  EXPECT_EQ(t.find_r("x", v), 1);
  EXPECT_EQ(v, &B);
  EXPECT_EQ(t.find("x", v), 1);
  EXPECT_EQ(v, &A);
  t.remove("x");
  EXPECT_EQ(t.find("x", v), 0);
  // Null and "" are one key; keys are not copied.
  t.insert(nullptr, &A);
  EXPECT_EQ(t.find("", v), 1);
  // The table keeps the pointer, so this string has to stay alive and unchanged while its entry is
  // looked up.
  std::string key = "zz";
  t.insert(key.c_str(), &C);
  EXPECT_EQ(t.find("zz", v), 1);
  int n = 0;
  for (StrTableIteratorImpl it(t); it.more(); it.next()) ++n;
  // Left are the entries for y, the null key and zz; both x entries were removed above.
  EXPECT_EQ(n, 3);
}

TEST(RvStrTable, RandomFindNMatchesTheModel) {
  std::mt19937 rng(7);
  StrTableImpl t(16);
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("n" + std::to_string(i));
  // One address per entry, so a value identifies exactly one entry even though about 75 entries
  // share each key.
  std::vector<int> values(3000);
  std::vector<std::pair<std::string, void*>> model;
  for (int i = 0; i < 3000; ++i) {
    const std::string& k = keys[rng() % keys.size()];
    t.insert(k.c_str(), &values[i]);
    model.push_back({k, &values[i]});
  }
  for (int trial = 0; trial < 500; ++trial) {
    auto& probe = model[rng() % model.size()];
    // newest first among equal keys: the next older one with the same key
    void* expect = nullptr;
    bool passed = false;
    for (auto it = model.rbegin(); it != model.rend(); ++it) {
      if (it->first != probe.first) continue;
      if (passed) {
        expect = it->second;
        break;
      }
      // Set only after the check above, so the probe itself is never taken as its own successor.
      // If the probe is the oldest of its key, expect stays null and find_n must give 0.
      if (it->second == probe.second) passed = true;
    }
    void* v = probe.second;
    ASSERT_EQ(t.find_n(probe.first.c_str(), v), expect ? 1 : 0);
    if (expect) { ASSERT_EQ(v, expect); }
  }
}
