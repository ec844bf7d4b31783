// Hash tables: hand-worked cases, and random operations checked against
// a Python model (a dict for membership, buckets for the doubling rule and
// the iteration order).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tester/util/qrb_hash.h"
#include "tester/util/tests/util_test.h"

namespace {

// The tables keep the address of an Item, not a copy, so an Item must stay where it is while
// stored. Comparison and hash use the key alone; id tells apart items with equal keys and is what
// the model prints.
struct Item {
  int id;
  int32_t key;
};
// The table needs only equal or not equal, so different keys give 1 whichever is larger.
int cmp_item(const void* a, const void* b) {
  return static_cast<const Item*>(a)->key == static_cast<const Item*>(b)->key ? 0 : 1;
}
// The key is its own hash, so buckets can be worked out by hand. Equal keys must give equal
// hashes, or a lookup would search the wrong chain.
int32_t hash_item(const void* a) { return static_cast<const Item*>(a)->key; }

// A request for 3 gives 8 buckets. The table doubles when an insert finds as many items as
// buckets, so eight items fit and the ninth makes it 16.
TEST(QrbHash, GrowsByDoublingAndKeepsItems) {
  int h = QRBhashCreate(3, cmp_item, hash_item);
  EXPECT_EQ(HashBuckets(h), 8);
  std::vector<Item> items;
  for (int i = 0; i < 9; ++i) items.push_back({i, i * 7});
  // Inserting starts only after the vector is complete, because push_back may move its elements
  // and the table would keep the old addresses.
  for (int i = 0; i < 8; ++i) HashInsert(h, &items[static_cast<size_t>(i)]);
  EXPECT_EQ(HashBuckets(h), 8);
  HashInsert(h, &items[8]);
  EXPECT_EQ(HashBuckets(h), 16);
  for (const Item& it : items) {
    Item key{-1, it.key};
    EXPECT_EQ(HashLookup(h, &key), &it);
  }
  HashDestroy(h);
}

TEST(QrbHash, DuplicatesHandlesAndDeleteByIdentity) {
  int h1 = QRBhashCreate(8, cmp_item, hash_item);
  int h2 = QRBhashCreate(8, cmp_item, hash_item);
  Item a{1, 5};
  // The same address may be stored twice; each delete then removes one of the two entries.
  HashInsert(h1, &a);
  HashInsert(h1, &a);
  EXPECT_EQ(HashCount(h1), 2);
  QRBhashDelete(h1, &a);
  EXPECT_EQ(HashCount(h1), 1);
  // An item whose key changed after insertion is still found for removal.
  Item moved{2, 3};
  // The item goes in under hash 3 and then has key 4, a different bucket of the 8, so looking only
  // where the present key leads would miss it.
  HashInsert(h1, &moved);
  moved.key = 4;
  QRBhashDelete(h1, &moved);
  EXPECT_EQ(HashCount(h1), 1);
  // The key equals that of a, but deletion goes by address and not by cmp_item, so a stays.
  Item stranger{3, 5};
  QRBhashDelete(h1, &stranger);  // not stored: nothing happens
  EXPECT_EQ(HashCount(h1), 1);
  HashDestroy(h1);
  // A destroyed table's handle is given out again, so an old handle must not be used after
  // HashDestroy: it may name another table.
  EXPECT_EQ(QRBhashCreate(8, cmp_item, hash_item), h1);
  HashDestroy(h1);
  HashDestroy(h2);
}

// Twenty items share five keys, so each chain holds four and the walk must go on within a chain
// whose current item is gone. HashNext gets only the handle: the position is kept in the table,
// which allows one walk per table at a time.
TEST(QrbHash, IterationAllowsRemovingTheItemJustReturned) {
  int h = QRBhashCreate(8, cmp_item, hash_item);
  std::vector<Item> items;
  for (int i = 0; i < 20; ++i) items.push_back({i, i % 5});
  for (Item& it : items) HashInsert(h, &it);
  int seen = 0;
  for (void* p = HashFirst(h); p; p = HashNext(h)) {
    ++seen;
    QRBhashDelete(h, p);
  }
  EXPECT_EQ(seen, 20);
  EXPECT_EQ(HashCount(h), 0);
  EXPECT_EQ(HashFirst(h), nullptr);
  HashDestroy(h);
}

TEST(QrbHash, StringHelpersAndStatistics) {
  // The hash is the sum of the characters, 65 + 66 = 131. They count as signed, so \xC8 is -56 and
  // two of them make -112.
  EXPECT_EQ(QRBhashString("AB"), 131);
  EXPECT_EQ(QRBhashString(nullptr), 0);
  EXPECT_EQ(QRBhashString("\xC8\xC8"), -112);
  EXPECT_EQ(HashCmpStr(nullptr, nullptr), 0);
  // A null string sorts after "a", and two nulls are equal.
  EXPECT_EQ(HashCmpStr(nullptr, "a"), 1);
  EXPECT_EQ(HashCmpStr("a", nullptr), -1);
  EXPECT_LT(HashCmpStr("a", "b"), 0);
  static std::string printed;
  printed.clear();
  auto print = [](const char* t) { printed += t; };
  int h = QRBhashCreate(8, cmp_item, hash_item);
  HashStatistics(h, print, nullptr);
  EXPECT_EQ(printed, "\nAverage Chain = 0, Max Chain = 0, Used Entries 0 of 8\n\n");
  Item a{1, -3};  // a negative hash lands in bucket (2^32 - 3) % 8 = 5
  Item b{2, 13};
  Item c{3, 2};
  HashInsert(h, &a);
  HashInsert(h, &b);
  HashInsert(h, &c);
  // 13 % 8 is 5, so b joins a in bucket 5, and c is alone in bucket 2. Three items over two used
  // buckets are 1.5, printed as 1.
  printed.clear();
  HashStatistics(h, print, nullptr);
  EXPECT_EQ(printed,
            "Table Entry[2]: chain length = 1\nTable Entry[5]: chain length = 2\n"
            "\nAverage Chain = 1, Max Chain = 2, Used Entries 2 of 8\n\n");
  HashDestroy(h);
}

const char* kHashModel = R"PY(
import sys
nb = 8
buckets = [[] for _ in range(nb)]
keys = {}           # id -> key, the dict the table must agree with
out = []
def bucket(k): return (k & 0xffffffff) % nb
for line in sys.stdin:
    f = line.split()
    if f[0] == 'I':
        i, k = int(f[1]), int(f[2])
        if len(keys) >= nb:
            nb *= 2
            fresh = [[] for _ in range(nb)]
            for chain in buckets:
                for j in chain:
                    fresh[bucket(keys[j])].insert(0, j)
            buckets = fresh
        keys[i] = k
        buckets[bucket(k)].insert(0, i)
    elif f[0] == 'D':
        i = int(f[1])
        for chain in buckets:
            if i in chain:
                chain.remove(i)
        del keys[i]
    elif f[0] == 'L':
        k = int(f[1])
        hit = [j for j in buckets[bucket(k)] if keys[j] == k]
        assert bool(hit) == (k in keys.values())
        out.append(str(hit[0]) if hit else '-1')
out.append('N %d %d' % (len(keys), nb))
out.append(' '.join(str(j) for chain in buckets for j in chain))
print('\n'.join(out))
)PY";

TEST(QrbHash, RandomOperationsAgreeWithPythonModel) {
  // Fixed seeds give the same operations on every run, so a failure can be repeated.
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    // The model begins with 8 buckets, so the table has to begin with 8 as well for the orders to
    // agree.
    int h = QRBhashCreate(static_cast<int>(rng() % 20), cmp_item, hash_item);
    std::vector<Item*> live;
    // Each Item has its own allocation, so its address holds while this vector grows. Deleted
    // items stay here until the round ends.
    std::vector<std::unique_ptr<Item>> all;
    std::string ops;
    std::string got;
    int next_id = 0;
    for (int step = 0; step < 3000; ++step) {
      unsigned what = rng() % 10;
      // Only 400 base values make repeated keys frequent, and shifting about a third of them by
      // -200000 brings in negative hashes.
      int32_t key = static_cast<int32_t>(rng() % 400) - (rng() % 3 == 0 ? 200000 : 0);
      if (what < 5) {
        all.push_back(std::make_unique<Item>(Item{next_id++, key}));
        ASSERT_EQ(HashInsert(h, all.back().get()), 0);
        live.push_back(all.back().get());
        ops += "I " + std::to_string(all.back()->id) + " " + std::to_string(key) + "\n";
      } else if (what < 7 && !live.empty()) {
        size_t k = rng() % live.size();
        QRBhashDelete(h, live[k]);
        ops += "D " + std::to_string(live[k]->id) + "\n";
        live.erase(live.begin() + static_cast<long>(k));
      } else {
        Item probe{-1, key};
        auto* hit = static_cast<Item*>(HashLookup(h, &probe));
        ops += "L " + std::to_string(key) + "\n";
        // With repeated keys the id must be that of the first match in the chain, so this checks
        // chain order as well as membership.
        got += std::to_string(hit ? hit->id : -1) + "\n";
      }
    }
    got += "N " + std::to_string(HashCount(h)) + " " + std::to_string(HashBuckets(h)) + "\n";
    std::string order;
    for (void* p = HashFirst(h); p; p = HashNext(h)) {
      order += (order.empty() ? "" : " ") + std::to_string(static_cast<Item*>(p)->id);
    }
    got += order + "\n";
    EXPECT_EQ(qrbtest::run_python(kHashModel, ops), got) << "seed " << seed;
    HashDestroy(h);
  }
}

}  // namespace
