// Open hash table: growth steps, probing and wrapping, duplicates, the clash
// on rehash, and random inserts checked against std::set.
#include "lib/xpt/hashtable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <random>
#include <set>

#include "tests/support/kyp_test.h"

namespace {

// Keys are addresses inside one static array, so the tests get distinct pointers and the contents
// of the items never matter. Each test builds its own table from a starting capacity, a hash and
// an equality function, then reads size, count and slots directly beside the results of insert and
// locate. A constant or modulo hash forces collisions on purpose.
int items[5000];

int hash_index(void* p) { return static_cast<int>(static_cast<int*>(p) - items); }
int hash_999(void*) { return 999; }
// Up to 3000 keys share seven home slots, so nearly every insert and lookup has to probe past
// other items.
int hash_mod7(void* p) { return hash_index(p) % 7; }

TEST(HashTable, GrowthSteps) {
  hashTable* t = newHashTable(500, hashPointer, comparePointers);
  EXPECT_EQ(t->size, 1000);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(hashTableInsert(t, &items[i]), 1);
  EXPECT_EQ(t->size, 1000);  // 1000 = 2 x 499 + 2: the 500th still fits
  // With 500 stored, 2 x 500 + 2 = 1002 exceeds 1000, so the table grows before this item goes in.
  EXPECT_EQ(hashTableInsert(t, &items[500]), 1);
  EXPECT_EQ(t->size, 1500);
  EXPECT_EQ(t->count, 501);
  hashTableFree(t);

  t = newHashTable(1, hashPointer, comparePointers);
  EXPECT_EQ(t->size, 2);
  hashTableInsert(t, &items[0]);
  EXPECT_EQ(t->size, 2);
  hashTableInsert(t, &items[1]);
  EXPECT_EQ(t->size, 200);
  // Doubling from 200 while below 1000, then by half.
  for (int i = 2; i < 1100; ++i) hashTableInsert(t, &items[i]);
  // The 801st item needs 1602 slots and forces 2400; the 1100th needs only 2200.
  EXPECT_EQ(t->size, 2400);  // 200, 400, 800, 1600, 2400
  hashTableFree(t);
}

TEST(HashTable, DuplicatesAndLocate) {
  hashTable* t = newHashTable(4, hashPointer, comparePointers);
  EXPECT_EQ(hashTableInsert(t, &items[7]), 1);
  EXPECT_EQ(hashTableInsert(t, &items[7]), 0);
  EXPECT_EQ(t->count, 1);
  void** slot = hashTableLocate(t, &items[7]);
  EXPECT_EQ(*slot, &items[7]);
  // For an absent key locate still returns a slot, the empty one that ended the probe, so callers
  // test the slot's content and not the returned pointer.
  slot = hashTableLocate(t, &items[8]);
  EXPECT_EQ(*slot, nullptr);
  hashTableFree(t);
}

TEST(HashTable, ProbingWrapsToSlotZero) {
  hashTable* t = newHashTable(500, hash_999, comparePointers);
  hashTableInsert(t, &items[1]);
  hashTableInsert(t, &items[2]);
  EXPECT_EQ(t->slots[999], &items[1]);
  EXPECT_EQ(t->slots[0], &items[2]);
  EXPECT_EQ(*hashTableLocate(t, &items[2]), &items[2]);
  // The probe passes the full slots 999 and 0 and stops at the empty slot 1.
  EXPECT_EQ(hashTableLocate(t, &items[3]), &t->slots[1]);
  hashTableFree(t);
}

TEST(HashTable, PointerHash) {
  alignas(8) static char buf[16];
  char* aligned = buf;
  // The buffer is 8-aligned, so offset 5 stays in the same 8-byte block: the hashes agree and only
  // the equality function tells the two apart.
  EXPECT_EQ(hashPointer(aligned), hashPointer(aligned + 5));
  EXPECT_EQ(comparePointers(aligned, aligned + 5), 0);
  EXPECT_EQ(comparePointers(aligned, aligned), 1);
  EXPECT_GE(hashPointer(reinterpret_cast<void*>(~std::uintptr_t{0})), 0);
}

TEST(HashTable, NegativeHashStaysInsideTheTable) {
  hashTable* t = newHashTable(3, [](void*) { return -5; }, comparePointers);
  // In C++ -5 % 6 is -5, which would index in front of the slots. Ten items also outgrow the
  // starting capacity, so the rehash meets the negative hash too.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(hashTableInsert(t, &items[i]), 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(*hashTableLocate(t, &items[i]), &items[i]);
  hashTableFree(t);
}

TEST(HashTable, RandomInsertsMatchSet) {
  std::mt19937 rng(99);
  hashTable* t = newHashTable(1, hash_mod7, comparePointers);
  std::set<void*> model;
  for (int step = 0; step < 4000; ++step) {
    void* x = &items[rng() % 3000];
    ASSERT_EQ(hashTableInsert(t, x), model.insert(x).second ? 1 : 0);
    void* y = &items[rng() % 3000];
    ASSERT_EQ(*hashTableLocate(t, y) != nullptr, model.count(y) == 1);
    // At least half the slots stay empty, which is what ends the probe for an absent key.
    ASSERT_GE(t->size, 2 * t->count);
  }
  EXPECT_EQ(t->count, static_cast<int>(model.size()));
  hashTableFree(t);
}

// Equality that turns on every pair: two items stored as different become
// equal, as when a hash or equality function changes its answer.
bool all_equal = false;
int phase_equal(void* a, void* b) { return all_equal || a == b ? 1 : 0; }

TEST(HashTableDeathTest, ClashOnRehashEndsWithStatus1) {
  kyp::test::TempDir dir;
  const auto out = dir / "stdout.txt";
  // The statement runs in a child process, so all_equal and stdout stay unchanged here. The macro
  // matches stderr only, hence the message is read back from a file.
  EXPECT_EXIT(
      {
        std::freopen(out.c_str(), "w", stdout);
        hashTable* t = newHashTable(1, [](void*) { return 0; }, phase_equal);
        for (int i = 0; i < 100; ++i) hashTableInsert(t, &items[i]);  // 200 slots, full to half
        all_equal = true;
        hashTableInsert(t, &items[100]);  // grows: the stored items now clash
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(kyp::test::read_file(out), "Clash on rehash\n");
}

}  // namespace
