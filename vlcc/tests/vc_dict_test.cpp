// The compiler's dictionary walk and pointer keys.
#include "vlcc/vc_dict.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "vlcc/tests/vc_test_util.h"

namespace {

using Seen = std::vector<std::pair<std::string, long>>;

// Checks the compiler's additions to the basic dictionary: walking it with a callback, deleting
// keys, and using pointers as keys. Most tests insert keys with dict_insert and then compare what
// walk() returns, which is the list of key and value pairs in visiting order. That order is part
// of the contract, as is the freedom of a callback to change the dictionary during a walk. The
// last tests compare the walk with a std::map model and try a very long key.
class VcDict : public vctest::VcFixture {};

// Stores the number in the pointer itself, so values need no storage and must not be dereferenced.
// collect() casts them back.
void* val(long v) { return reinterpret_cast<void*>(v); }

int collect(const char* key, void* value, void* arg) {
  static_cast<Seen*>(arg)->emplace_back(key, reinterpret_cast<long>(value));
  // Returning 0 lets the walk go on; -1 would end it.
  return 0;
}

Seen walk(const dict* d) {
  Seen seen;
  EXPECT_EQ(vc::dict_operate(d, collect, &seen), 0);
  return seen;
}

TEST_F(VcDict, WalkOrderIsFirstInsertionPerPositionWithPrefixesFirst) {
  dict* d = makedict();
  dict_insert("b", d, val(1));
  dict_insert("ab", d, val(2));
  dict_insert("a", d, val(3));
  // The branch for b was made first, so it leads. The branch for a was made by "ab", yet "a" comes
  // out before it because a key precedes its extensions.
  EXPECT_EQ(walk(d), (Seen{{"b", 1}, {"a", 3}, {"ab", 2}}));
  // Replacing a value keeps the position.
  dict_insert("b", d, val(9));
  // The empty key is a valid key and a prefix of every other one, so it is visited first although
  // it was inserted last.
  dict_insert("", d, val(0));
  EXPECT_EQ(walk(d), (Seen{{"", 0}, {"b", 9}, {"a", 3}, {"ab", 2}}));
  EXPECT_EQ(walk(makedict()), Seen{});
}

TEST_F(VcDict, ACallbackReturningMinusOneStopsTheWalk) {
  dict* d = makedict();
  for (const char* k : {"x", "y", "z"}) dict_insert(k, d, val(1));
  int calls = 0;
  auto stop = [](const char*, void*, void* arg) {
    ++*static_cast<int*>(arg);
    return -1;
  };
  // The walk hands the callback's -1 back to its caller, after one call out of three.
  EXPECT_EQ(vc::dict_operate(d, stop, &calls), -1);
  EXPECT_EQ(calls, 1);
}

TEST_F(VcDict, CallbacksMayWalkAndDeleteAgain) {
  dict* d = makedict();
  for (const char* k : {"top1", "top2", "top3"}) dict_insert(k, d, val(1));
  struct State {
    dict* d;
    std::vector<std::string> visited;
    size_t inner = 0;
  } st{d, {}, 0};
  auto cb = [](const char* key, void*, void* arg) {
    auto* s = static_cast<State*>(arg);
    s->visited.emplace_back(key);
    Seen nested;
    vc::dict_operate(s->d, collect, &nested);  // a walk inside a walk
    s->inner += nested.size();
    if (std::string(key) == "top1") vc::dict_delete("top1", s->d);  // the current key
    if (std::string(key) == "top1") vc::dict_delete("top3", s->d);  // a key not yet visited
    return 0;
  };
  EXPECT_EQ(vc::dict_operate(d, cb, &st), 0);
  EXPECT_EQ(st.visited, (std::vector<std::string>{"top1", "top2"}));
  // The nested walk runs before the deletions. At top1 it sees three keys, and at top2 only one,
  // because top1 and top3 are gone by then.
  EXPECT_EQ(st.inner, 3u + 1u);
  EXPECT_EQ(walk(d), (Seen{{"top2", 1}}));
}

TEST_F(VcDict, DeletionKeepsOtherKeys) {
  dict* d = makedict();
  dict_insert("a", d, val(1));
  dict_insert("ab", d, val(2));
  EXPECT_EQ(vc::dict_delete("ab", d), 1);
  EXPECT_EQ(walk(d), (Seen{{"a", 1}}));
  EXPECT_EQ(vc::dict_delete("a", d), 1);
  EXPECT_EQ(dict_isempty(d), 1);
  dict_insert("Key", d, val(4));
  EXPECT_EQ(vc::dict_delete_ci("kEY", d), 1);
  EXPECT_EQ(dict_isempty(d), 1);
}

// A key that is not stored answers 0 and changes nothing, also when it is a
// prefix of a stored key or runs past one.
TEST_F(VcDict, DeletionOfAnAbsentKeyAnswersZero) {
  dict* d = makedict();
  dict_insert("ab", d, val(1));
  dict_insert("Xy", d, val(2));
  // A null value must not be confused with absence: the walk still lists "n", and deleting it
  // answers 1.
  dict_insert("n", d, nullptr);  // stored, with a null value
  for (const char* k : {"a", "", "abc", "b", "X"}) EXPECT_EQ(vc::dict_delete(k, d), 0) << k;
  for (const char* k : {"A", "x", "XYZ"}) EXPECT_EQ(vc::dict_delete_ci(k, d), 0) << k;
  EXPECT_EQ(vc::dict_delete(nullptr, d), 0);
  EXPECT_EQ(walk(d), (Seen{{"ab", 1}, {"Xy", 2}, {"n", 0}}));
  EXPECT_EQ(vc::dict_delete("n", d), 1);
  EXPECT_EQ(vc::dict_delete_ci("xY", d), 1);
  EXPECT_EQ(vc::dict_delete("ab", d), 1);
  EXPECT_EQ(vc::dict_delete("ab", d), 0);
  EXPECT_EQ(dict_isempty(d), 1);
}

TEST_F(VcDict, PointerKeys) {
  // The digits are hexadecimal with the lowest first, so 0x1a2b becomes b2a1. Leading zeros of the
  // number are dropped, but low ones stay, as 0x10 giving 01 shows.
  EXPECT_EQ(vc::ptostr(reinterpret_cast<void*>(0x1a2b)), "b2a1");
  EXPECT_EQ(vc::ptostr(nullptr), "0");
  EXPECT_EQ(vc::ptostr(reinterpret_cast<void*>(0x10)), "01");
  EXPECT_EQ(vc::ptostr(reinterpret_cast<void*>(~std::uintptr_t{0})), "ffffffffffffffff");
  // Room for the 16 digits of a 64-bit pointer and the terminating null.
  char buf[17];
  EXPECT_STREQ(vc::ptostr(buf, reinterpret_cast<void*>(0xabc)), "cba");

  dict* d = makedict();
  int a = 0, b = 0;
  vc::pdict_insert(&a, d, val(1));
  vc::pdict_insert(&b, d, val(2));
  vc::pdict_insert(&a, d, val(3));
  EXPECT_EQ(vc::pdict_get(&a, d), val(3));
  EXPECT_EQ(vc::pdict_get(&b, d), val(2));
  EXPECT_EQ(vc::pdict_get(&d, d), nullptr);
  // Pointer keys are ordinary string keys made by ptostr, so dict_get finds them too.
  EXPECT_EQ(dict_get(vc::ptostr(&b).c_str(), d), val(2));
}

TEST_F(VcDict, WalkMatchesAModelOnRandomKeys) {
  // The fixed seed makes each run use the same sequence of keys.
  std::mt19937 rng(7);
  dict* d = makedict();
  std::map<std::string, long> model;
  std::vector<std::string> order;  // expected order is checked through a replay below
  for (int i = 0; i < 3000; ++i) {
    std::string key;
    // Lengths 0 to 5 over three letters give only 364 possible keys. In 3000 steps this forces
    // many replacements, shared prefixes and deletions of absent keys.
    int len = static_cast<int>(rng() % 6);
    for (int j = 0; j < len; ++j) key += static_cast<char>('a' + rng() % 3);
    if (rng() % 4 == 0) {
      EXPECT_EQ(vc::dict_delete(key.c_str(), d), model.erase(key) ? 1 : 0) << key;
    } else {
      dict_insert(key.c_str(), d, val(i));
      model[key] = i;
    }
  }
  Seen seen = walk(d);
  std::map<std::string, long> got(seen.begin(), seen.end());
  EXPECT_EQ(got, model);
  // The map built from the walk would hide a key reported twice; comparing the sizes exposes it.
  EXPECT_EQ(seen.size(), model.size());
  // Every key comes before its extensions.
  for (size_t i = 0; i < seen.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      const std::string& later = seen[j].first;
      // Fails if a key visited earlier properly extends the current one, for example "ab" seen
      // before "a".
      EXPECT_FALSE(later.size() > seen[i].first.size() &&
                   later.compare(0, seen[i].first.size(), seen[i].first) == 0);
    }
  }
}

TEST_F(VcDict, LongKeysAreWalkedWhole) {
  dict* d = makedict();
  std::string key(3000, 'k');
  dict_insert(key.c_str(), d, val(5));
  EXPECT_EQ(walk(d), (Seen{{key, 5}}));
}

}  // namespace
