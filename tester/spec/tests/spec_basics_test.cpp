// Generic lists, info log and spec values: hand-worked cases as tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tester/spec/spec_infolog.h"
#include "tester/spec/spec_list.h"
#include "tester/spec/spec_value.h"
#include "tests/support/kyp_test.h"

namespace {

// Yields negative hashes for the items used here: item 5 gives -35, and -35 % 13 is -9 in C++, so
// a plain remainder would not be a valid bucket index.
int neg_hash(const void* item) { return -static_cast<int>(reinterpret_cast<intptr_t>(item)) * 7; }
// Follows the strcmp convention of 0 for equal. Items compare by address, so two items match when
// they are the same pointer.
int eq_ptr(const void* a, const void* b) { return a == b ? 0 : 1; }
// Turns a small integer into an item pointer that is compared but not dereferenced. P(0) is the
// null pointer, which ends a walk that stops on null, so the hash tests number their items from 1.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(SpecList, HashNegativeValuesDuplicatesAndDeleteWhileIterating) {
  SpecHashList* h = lst_hashNew(13, neg_hash, eq_ptr);
  ASSERT_NE(h, nullptr);
  for (intptr_t i = 1; i <= 100; ++i) lst_hashInsert(h, P(i));
  // Item 5 is already in the table. The walk below must still count 100, so inserting a duplicate
  // adds nothing.
  lst_hashInsert(h, P(5));
  int n = 0;
  for (void* it = lst_hashFirst(h); it; it = lst_hashSucc(h)) ++n;
  EXPECT_EQ(n, 100);
  EXPECT_EQ(lst_hashLookUp(h, P(77)), P(77));
  EXPECT_EQ(lst_hashLookUp(h, nullptr), nullptr);
  EXPECT_EQ(lst_hashLookUp(h, P(101)), nullptr);
  // Delete every third item at the cursor while iterating; the rest is visited.
  std::set<intptr_t> seen;
  int k = 0, deleted = 0;
  for (void* it = lst_hashFirst(h); it;) {
    seen.insert(reinterpret_cast<intptr_t>(it));
    // k counts visited items, so visits 3, 6, ... 99 delete: 33 deletions out of 100 visits.
    if (++k % 3 == 0) {
      EXPECT_EQ(lst_hashDelete(h, it), it);
      ++deleted;
    }
    // The cursor's own item may just have been deleted, so the deletion must leave the cursor able
    // to move on to the following item.
    it = lst_hashSucc(h);
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(lst_hashDelete(h, P(5000)), nullptr);
  // Static, because a lambda without captures can still reach it and convert to the plain function
  // pointer the list takes. It keeps its value if the test is repeated in one process, hence the
  // separate reset below.
  static int removed;
  removed = 0;
  lst_deleteHashList(h, [](void*) { ++removed; });
  // The callback runs once for each item still held: 100 - 33 = 67.
  EXPECT_EQ(removed, 100 - deleted);
}

// Non-negative for the items used, so with three buckets item v lands in bucket v % 3, which the
// order model below relies on.
int id_hash(const void* item) { return static_cast<int>(reinterpret_cast<intptr_t>(item)); }

// Walks with the table's single built-in cursor, so calling this in the middle of another walk
// would lose that walk's place.
std::vector<intptr_t> hash_walk(SpecHashList* h) {
  std::vector<intptr_t> v;
  for (void* it = lst_hashFirst(h); it; it = lst_hashSucc(h)) v.push_back(reinterpret_cast<intptr_t>(it));
  return v;
}

// The walk visits bucket 0 up, each chain newest first, however many items
// the table holds (its bucket count never changes); an insertion during a
// walk neither restarts it nor repeats an item.
TEST(SpecList, HashOrderIsBucketThenNewestFirstAndInsertionKeepsTheCursor) {
  constexpr int kSize = 3;
  SpecHashList* h = lst_hashNew(kSize, id_hash, eq_ptr);
  ASSERT_NE(h, nullptr);
  std::vector<intptr_t> expected;
  // Rebuilds the expected order without the table. Items go in ascending, so newest first means
  // counting down within a bucket: model(12) gives 12 9 6 3, then 10 7 4 1, then 11 8 5 2.
  auto model = [&](intptr_t last) {
    expected.clear();
    for (int b = 0; b < kSize; ++b)
      for (intptr_t v = last; v >= 1; --v)
        if (v % kSize == b) expected.push_back(v);
  };
  for (intptr_t i = 1; i <= 12; ++i) lst_hashInsert(h, P(i));
  model(12);
  EXPECT_EQ(hash_walk(h), expected);
  // Insert 13 (bucket 1) while the walk is in bucket 0, then 14 (bucket 2)
  // and 15 (bucket 0) while it is in bucket 1: each item is seen once, 13
  // and 14 among them (their buckets are still ahead), 15 not (bucket 0 is
  // passed).
  std::vector<intptr_t> seen{reinterpret_cast<intptr_t>(lst_hashFirst(h))};
  lst_hashInsert(h, P(13));
  for (void* it = lst_hashSucc(h); it; it = lst_hashSucc(h)) {
    seen.push_back(reinterpret_cast<intptr_t>(it));
    // Five items seen means 12 9 6 3 13, so the walk has just entered bucket 1. One step later it
    // stands on 10, and 15 goes in behind it.
    if (seen.size() == 5) lst_hashInsert(h, P(14));
    if (seen.size() == 6) lst_hashInsert(h, P(15));
  }
  EXPECT_EQ(seen, (std::vector<intptr_t>{12, 9, 6, 3, 13, 10, 7, 4, 1, 14, 11, 8, 5, 2}));
  // 15 is already in, so this completes 1 to 200. A table that grew its bucket count would break
  // the modelled order here.
  for (intptr_t i = 16; i <= 200; ++i) lst_hashInsert(h, P(i));
  model(200);
  EXPECT_EQ(hash_walk(h), expected);
  lst_deleteHashList(h, nullptr);
}

// Follows the node links directly instead of using the list's cursor functions, so the current
// node stays where it was between checks.
std::vector<intptr_t> items(SpecOrderedList* l) {
  std::vector<intptr_t> v;
  for (SpecListNode* n = l->head; n; n = n->next) v.push_back(reinterpret_cast<intptr_t>(n->item));
  return v;
}

TEST(SpecList, OrderedPositions) {
  SpecOrderedList* l = lst_orderedNew();
  EXPECT_EQ(lst_orderedFirst(l), nullptr);
  EXPECT_EQ(lst_orderedDelete(l), nullptr);
  for (intptr_t i = 1; i <= 4; ++i) lst_orderedAppendAtLast(l, P(i));
  lst_orderedInsertAtFirst(l, P(0));
  // The list holds 0 to 4, so index 5 is one past the end. A failed index also leaves the list
  // without a current node.
  EXPECT_EQ(lst_orderedIndex(l, 5), nullptr);
  EXPECT_EQ(lst_orderedCurrent(l), nullptr);
  EXPECT_EQ(lst_orderedIndex(l, -1), nullptr);
  EXPECT_EQ(lst_orderedIndex(l, 2), P(2));
  // Append places 9 after the current node 2, and the insert below places 8 before it. Neither
  // moves the current node, so the successor of 2 is then 9.
  lst_orderedAppend(l, P(9));
  lst_orderedInsert(l, P(8));
  EXPECT_EQ(items(l), (std::vector<intptr_t>{0, 1, 8, 2, 9, 3, 4}));
  EXPECT_EQ(lst_orderedCurrent(l), P(2));
  EXPECT_EQ(lst_orderedSucc(l), P(9));
  EXPECT_EQ(lst_orderedIndex(l, 6), P(4));
  // Deleting the tail must move the tail pointer back to 3 and leaves no current node, so the
  // successor asked for below is null.
  EXPECT_EQ(lst_orderedDelete(l), P(4));  // the tail
  EXPECT_EQ(reinterpret_cast<intptr_t>(l->tail->item), 3);
  EXPECT_EQ(lst_orderedSucc(l), nullptr);
  lst_orderedAppend(l, P(5));  // no current node: at the tail
  EXPECT_EQ(items(l), (std::vector<intptr_t>{0, 1, 8, 2, 9, 3, 5}));
  lst_orderedFirst(l);
  EXPECT_EQ(lst_orderedDelete(l), P(0));
  lst_orderedDeleteAll(l);
  EXPECT_EQ(l->head, nullptr);
  EXPECT_EQ(l->tail, nullptr);
  // Emptying the list keeps its header usable, so new items can be added to it straight away.
  lst_orderedAppendAtLast(l, P(1));
  lst_orderedFirst(l);
  EXPECT_EQ(lst_orderedDelete(l), P(1));
  EXPECT_EQ(l->tail, nullptr);
  // The nodes are gone by now. The header is a separate allocation that the caller releases with
  // free.
  std::free(l);
  // Nodes cross block boundaries.
  SpecOrderedList* big = lst_orderedNew();
  for (intptr_t i = 0; i < 5000; ++i) lst_orderedAppendAtLast(big, P(i));
  EXPECT_EQ(lst_orderedIndex(big, 4999), P(4999));
  lst_orderedDeleteAll(big);
  std::free(big);
}

// The Put calls take an index into this array, counted from 0, not the number in the first column.
// InfoLogCount selects by the second column and InfoLogGetMsg by the third.
const SpecMessageRow kRows[] = {
    {1, 2, 0x10, "bad %s in %s"}, {2, 1, 0x20, "warn %s"}, {3, 0, 0x10, "note"}, {4, 2, 0x10, "%d%% of %s"}};

TEST(SpecInfoLog, CountsLookupsAndFile) {
  // The log belongs to the process, not to an object, so messages left by earlier code must go
  // before anything is counted.
  InfoLogEmpty(0);
  EXPECT_STREQ(InfoLogGetLastMsg(), "Sorry, no information available.");
  InfoLogPut2(kRows, 0, "x", "y");
  InfoLogPut1(kRows, 1, "w");
  int c[4] = {1, 2, 3, 4};
  // Attaches the four coordinates to the message put last, here "warn w", which is why out[3] is 4
  // when that message is read back.
  InfoLogAddCoord(c);
  InfoLogPut3(kRows, 0, "a", "b", 7);
  InfoLogPut1(kRows, 3, "n");
  EXPECT_EQ(InfoLogCount(2), 3);
  EXPECT_EQ(InfoLogCount(1), 1);
  int out[4] = {};
  // The index counts from 0 among messages with the same mask: for 0x10, 0 is "bad x in y" and 1
  // is "bad a in b".
  EXPECT_STREQ(InfoLogGetMsg(0x10, 1, out), "bad a in b");
  EXPECT_STREQ(InfoLogGetMsg(0x20, 0, out), "warn w");
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(InfoLogGetMsg(0x20, 1, out), nullptr);
  // A conversion takes the next argument as text whatever its letter, so "n" fills %d, and the %s
  // left without an argument prints nothing.
  EXPECT_STREQ(InfoLogGetLastMsg(), "n% of ");
  kyp::test::TempDir dir;
  auto old = std::filesystem::current_path();
  // The log file is made in the current directory, so the test works in a temporary one and
  // returns to the old one near its end.
  std::filesystem::current_path(dir.path());
  // The returned text is a heap copy that the caller frees. With no log file yet, it is a single
  // blank.
  char* g = InfoLogGet();
  EXPECT_STREQ(g, " ");
  std::free(g);
  InfoLogAdd("one\n");
  InfoLogAdd("two\n");
  g = InfoLogGet();
  EXPECT_STREQ(g, "one\ntwo\n");
  std::free(g);
  // Replaces the file's text with the stored messages in the order they were put, so "one" and
  // "two" are gone. The 23 characters compared cover the 18 of the first line and the start of the
  // second.
  InfoLogUpdate(0);
  g = InfoLogGet();
  EXPECT_EQ(std::string(g).substr(0, 23), "Error: bad x in y\nWarni");
  std::free(g);
  InfoLogClear(0);
  // A cleared log reads as an empty text, unlike the single blank returned when there is no file.
  g = InfoLogGet();
  EXPECT_STREQ(g, "");
  std::free(g);
  // A log file that is a symbolic link or a FIFO is neither read nor
  // written: reading gives the one-blank text at once.
  std::filesystem::remove(SPEC_INFOLOG_FILE);
  kyp::test::write_file(dir / "target", "kept\n");
  std::filesystem::create_symlink(dir / "target", SPEC_INFOLOG_FILE);
  g = InfoLogGet();
  ASSERT_STREQ(g, " ");
  std::free(g);
  InfoLogAdd("three\n");
  std::free(InfoLogGet());  // closes the file
  EXPECT_EQ(kyp::test::read_file(dir / "target"), "kept\n");
  std::filesystem::remove(SPEC_INFOLOG_FILE);
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that did not
  // check the file type would hang here.
  ASSERT_EQ(mkfifo(SPEC_INFOLOG_FILE, 0600), 0);
  g = InfoLogGet();
  EXPECT_STREQ(g, " ");
  std::free(g);
  std::filesystem::current_path(old);
  // Returns its argument unchanged while emptying the stored messages.
  EXPECT_EQ(InfoLogEmpty(5), 5);
  EXPECT_EQ(InfoLogCount(2), 0);
}

// When kept is set, the input stays text: scale and value are then not compared, and kept is the
// text expected back.
struct ReadCase {
  const char* text;
  int cls;
  double scale;
  double value;  // classes 0-8
  const char* kept;
};

TEST(SpecValue, ReadingTable) {
  // Blanks matter: "5 am" is class 4 while "5am" stays text. A scale letter also changes the class
  // of a whole number: "42" is class 0, but "7K" is 7000 in class 1.
  const ReadCase cases[] = {
      {"5mV", 3, 0.001, 0.005, nullptr},     {"2.5ns", 5, 1e-9, 2.5e-9, nullptr},
      {"1MHz", 6, 1e6, 1e6, nullptr},        {"3.3", 1, 1, 3.3, nullptr},
      {"42", 0, 1, 42, nullptr},             {"5 V", 3, 1, 5, nullptr},
      {"1e-3", 1, 1, 0.001, nullptr},        {"5 m", 9, 0, 0, "5 m"},
      {"3.3.3", 9, 0, 0, "3.3.3"},           {"abc", 9, 0, 0, "abc"},
      {"  'abc'  ", 2, 1, 0, "abc"},         {"5v", 3, 1, 5, nullptr},
      {"5VOLTS", 3, 1, 5, nullptr},          {"5 am", 4, 1, 5, nullptr},
      {"5am", 9, 0, 0, "5am"},               {"-2e", 9, 0, 0, "-2e"},
      {"+.5", 1, 1, 0.5, nullptr},           {"7K", 1, 1e3, 7000, nullptr},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    // ss_getType takes the address of a writable pointer, so it works on a copy and not on the
    // literal.
    std::string t = c.text;
    char* p = t.data();
    double scale = -1;
    EXPECT_EQ(ss_getType(&p, &scale), c.cls);
    if (!c.kept) {
      EXPECT_DOUBLE_EQ(scale, c.scale);
    }
    SpecValue v{};
    v.text = nullptr;
    v.unit = 0;
    // Returns 1 for text that is not a number too. The unit, not the result, tells the two apart.
    EXPECT_EQ(ss_stringToValue(c.text, &v), 1);
    EXPECT_EQ(v.unit, c.cls);
    if (c.kept) {
      EXPECT_STREQ(v.text, c.kept);
      std::free(v.text);
    } else {
      EXPECT_DOUBLE_EQ(v.value, c.value);
    }
  }
}

TEST(SpecValue, WritingTable) {
  // unitAfter is the unit left in the value, because writing may change it: 1e-31 in unit 3 prints
  // without its unit letter and becomes unit 7, and 3e31 in unit 4 becomes 8.
  struct W {
    int unit;
    double value;
    int digits, trim;
    const char* text;
    int unitAfter;
  } cases[] = {
      {3, 0.005, 10, 1, "5mV", 3},   {5, 2.5e-9, 10, 1, "2.5ns", 5}, {3, 1.5, 10, 1, "1.5V", 3},
      {1, 1.5, 10, 1, "1.5", 1},     {0, 42.7, 10, 1, "42", 0},      {3, 0.25, 10, 1, "250mV", 3},
      {3, 1e15, 10, 1, "1e+15V", 3}, {3, 1e-31, 10, 1, "1e-31", 7},  {3, 0.005, 6, 0, "5.00000mV", 3},
      {6, 0.0, 10, 1, "0Hz", 6},     {4, 3e31, 10, 1, "3e+31", 8},
  };
  for (const W& c : cases) {
    SpecValue v{};
    v.unit = c.unit;
    v.value = c.value;
    std::string out;
    EXPECT_EQ(ss_valueToString(c.digits, c.trim, &v, out), 1);
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(v.unit, c.unitAfter);
  }
  SpecValue u{};
  u.unit = 3;
  u.value = SpecUndefinedValue();
  // Starts non-empty to show that an undefined value clears the output instead of leaving it
  // alone.
  std::string out = "x";
  ss_valueToString(10, 1, &u, out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(u.unit, 9);
  SpecValue a{}, b{}, c{};
  a.unit = 4, a.value = 2e30;
  b.unit = 4, b.value = 0.0;
  c.unit = 0, c.value = 1e-40;
  EXPECT_EQ(ss_checkValue(&a), 8);
  // Zero keeps its unit and does not count as too small. Below, a class 0 value of 1e-40 keeps its
  // class as well.
  EXPECT_EQ(ss_checkValue(&b), 4);
  EXPECT_EQ(ss_checkValue(&c), 0);
}

}  // namespace
