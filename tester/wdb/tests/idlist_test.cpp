// Id lists against a std::vector model, their text forms through both stream
// kinds, and the readers fed damaged input.
#include "tester/wdb/idlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/zip/cfio.h"
#include "tests/support/kyp_test.h"

namespace {

// Checks list operations against plain vectors: v copies the ids out for comparison, make builds a
// list by appending, and read_text feeds a reader from a rewound temporary file. The round trip
// runs the same names and lists through a stdio stream and a cfio handle. The delete map is a
// global shared with the library, so the test that sets it also clears it. Readers may stop
// halfway on damaged text, and the tests then check the list's bounds and free it all the same.
std::vector<int> v(const WDBidList& l) { return std::vector<int>(l.ids, l.ids + l.len); }
// Growth may leave spare capacity, so callers compare len and ids, not capacity. The caller frees
// the result.
WDBidList make(std::vector<int> ids) {
  WDBidList l = NULL_LIST;
  for (int id : ids) WDBidInsert(&l, id);
  return l;
}

// Runs a reader on text written to a temporary file (standard stream).
template <class F>
int read_text(const std::string& text, F reader) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  // A stream that was just written must be repositioned before it is read; rewind also puts the
  // reader at the first byte.
  std::rewind(f);
  int r = reader(f);
  std::fclose(f);
  return r;
}

TEST(IdList, GrowthInsertDeleteExpand) {
  WDBidList l = NULL_LIST;
  WDBidInsert(&l, 1);
  EXPECT_EQ(l.capacity, 8);
  // Ids 2 to 8 fill the first eight slots, and the ninth forces the growth to 16.
  for (int i = 2; i <= 9; ++i) WDBidInsert(&l, i);
  EXPECT_EQ(l.capacity, 16);
  WDBidListFree(&l);

  l = make({1, 2, 3});
  // Slot 5 lies past the three ids, so the list stretches to six entries; what slots 3 and 4 hold
  // is not checked.
  WDBidInsertAtSlot(&l, 5, 9);
  ASSERT_EQ(l.len, 6);
  EXPECT_EQ(l.ids[5], 9);
  WDBidListFree(&l);

  l = make({4, 7, 7, 5, 7});
  // The result is the number of ids left, not the number removed: five ids less three 7s leaves 2.
  EXPECT_EQ(WDBidDeleteByID(&l, 7), 2);
  EXPECT_EQ(v(l), (std::vector<int>{4, 5}));
  WDBidListFree(&l);

  struct Case { std::vector<int> list, repl, want; int found; };
  // Each 7 is replaced by the whole second list, so 7 7 3 with 1 2 gives 1 2 1 2 3, and an empty
  // replacement just deletes. The result is 1 for found, even with two matches. In the last case
  // the inserted 7s are not expanded again.
  for (const Case& c : std::vector<Case>{{{7, 7, 3}, {1, 2}, {1, 2, 1, 2, 3}, 1},
                                         {{7, 7, 3}, {}, {3}, 1},
                                         {{3, 4}, {1}, {3, 4}, 0},
                                         {{7}, {7, 7}, {7, 7}, 1}}) {
    WDBidList a = make(c.list), r = make(c.repl);
    EXPECT_EQ(WDBidExpand(&a, 7, &r), c.found);
    EXPECT_EQ(v(a), c.want);
    WDBidListFree(&a);
    WDBidListFree(&r);
  }
}

TEST(IdList, RandomOperationsMatchModel) {
  std::mt19937 rng(20101);
  WDBidList l = NULL_LIST;
  std::vector<int> model;
  for (int step = 0; step < 5000; ++step) {
    // Only twenty different ids occur, so duplicates and successful searches are frequent.
    int id = static_cast<int>(rng() % 20);
    switch (rng() % 6) {
      case 0: WDBidInsert(&l, id); model.push_back(id); break;
      case 1: {
        // The extra position equals the length, which makes the insertion an append and keeps the
        // modulus above zero for an empty model.
        int i = static_cast<int>(rng() % (model.size() + 1));
        WDBidInsertAtSlot(&l, i, id);
        model.insert(model.begin() + i, id);
        break;
      }
      case 2:
        if (!model.empty()) {
          int i = static_cast<int>(rng() % model.size());
          ASSERT_EQ(WDBidDelete(&l, i), 0);
          model.erase(model.begin() + i);
        } else {
          EXPECT_EQ(WDBidDelete(&l, 0), -2);
        }
        break;
      case 3: std::erase(model, id); EXPECT_EQ(WDBidDeleteByID(&l, id), static_cast<int>(model.size())); break;
      case 4: {
        auto it = std::find(model.begin(), model.end(), id);
        EXPECT_EQ(idIndex(&l, id), it == model.end() ? -1 : static_cast<int>(it - model.begin()));
        break;
      }
      case 5: {
        WDBidList c = NULL_LIST;
        ASSERT_EQ(WDBidListCopy(&c, &l), 0);
        // A copy is allocated to its exact length, unlike a list grown by insertion.
        EXPECT_EQ(c.capacity, c.len);
        EXPECT_EQ(v(c), model);
        WDBidListFree(&c);
        break;
      }
    }
    // Comparing after every step makes a failure name the first operation that went wrong.
    ASSERT_EQ(v(l), model) << "step " << step;
  }
  WDBidListFree(&l);
}

TEST(IdList, TextRoundTripBothStreams) {
  kyp::test::TempDir dir;
  WDBidList l = make({3, -1, 0x7fffffff, 5});
  WDBidListList ll = NULL_LIST_LIST;
  WDBlistInsert(&ll, 0, 4);
  WDBlistInsert(&ll, 1, 6);
  ll.tags[1] = 2;
  WDBlistInsert(&ll, 3, 1);
  WDBidDelete(&ll.lists[3], 0);  // last entry: tag 0, no ids
  const char* names[] = {"plain", "  two leading blanks", "", nullptr, "x"};

  for (bool cf : {false, true}) {
    std::string path = (dir / (cf ? "cf" : "std")).string();
    if (cf) {
      int h = cfopen(path.c_str(), 1);
      ASSERT_GE(h, 0);
      for (const char* n : names) ASSERT_EQ(cfnamePrint(n, h), 0);
      ASSERT_EQ(cfidListPrint(&l, h), 0);
      ASSERT_EQ(cflistPrint(&ll, h), 0);
      ASSERT_EQ(cfclose(h), 0);
    } else {
      FILE* f = std::fopen(path.c_str(), "w");
      for (const char* n : names) ASSERT_EQ(namePrint(n, f), 0);
      ASSERT_EQ(idListPrint(&l, f), 0);
      ASSERT_EQ(listPrint(&ll, f), 0);
      std::fclose(f);
      // A name is its length on one line and its text on the next. The second name is 2 blanks
      // plus 18 characters, hence 20; counting the blanks is what lets them survive reading.
      EXPECT_EQ(kyp::test::read_file(path).substr(0, 18), "5\nplain\n20\n  two l");
    }
    FILE* f = cf ? nullptr : std::fopen(path.c_str(), "r");
    int h = cf ? cfopen(path.c_str(), 2) : -1;
    for (const char* n : names) {
      char* got = nullptr;
      ASSERT_EQ(cf ? cfnameRead(&got, h) : nameRead(&got, f), 0);
      // Empty and null names cannot be told apart after a round trip: both come back as null.
      if (!n || !*n)
        EXPECT_EQ(got, nullptr);
      else
        EXPECT_STREQ(got, n);
      std::free(got);
    }
    WDBidList r = NULL_LIST;
    ASSERT_EQ(cf ? cfidListRead(&r, h) : idListRead(&r, f), 0);
    EXPECT_EQ(v(r), v(l));
    WDBidListList rl = NULL_LIST_LIST;
    ASSERT_EQ(cf ? cflistRead(&rl, h) : listRead(&rl, f), 0);
    // Indexes 0, 1 and 3 were filled, but 2 and 3 end up with no ids and tag 0. Such entries at
    // the end do not survive the trip, so two remain.
    EXPECT_EQ(rl.used, 2);
    EXPECT_EQ(v(rl.lists[0]), std::vector<int>{4});
    EXPECT_EQ(rl.tags[1], 2);
    WDBidListFree(&r);
    WDBlistFree(&rl);
    if (cf) cfclose(h); else std::fclose(f);
  }
  WDBidListFree(&l);
  WDBlistFree(&ll);
}

TEST(IdList, DeleteMapOmitsDeletedIds) {
  // A zero marks a deleted id. Ids 1 and 3 are left out, and 9 lies beyond the four map entries
  // and is kept, so the first count below is 3.
  unsigned char map[4] = {1, 0, 1, 0};
  wdbDeleteMap = map;
  wdbDeleteMapSize = 4;
  WDBidList l = make({0, 1, 2, 3, 9});
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  idListPrintIgnore(&l, f);
  idListPrint(&l, f);
  // The memory stream's buffer and size are dependable only after a flush or close, so this comes
  // before they are read.
  std::fclose(f);
  // The map is a local array, so the global must not keep pointing at it after the test.
  wdbDeleteMap = nullptr;
  wdbDeleteMapSize = 0;
  EXPECT_EQ(std::string(buf, size), "3\n0\n2\n9\n5\n0\n1\n2\n3\n9\n");
  std::free(buf);
  WDBidListFree(&l);
}

TEST(IdList, ReadersRefuseBadInput) {
  // Each name case must fail with error 87 and leave no name.
  for (const char* text : {"5\nabcd\n", "5\nabcdef\n", "-3x\n", "99999999999\nab\n", "3\nab", "2 x\nab\n", ""}) {
    PBclearError(0);
    // The pointer starts out non-null, so the null check below proves that the reader itself
    // cleared it.
    char* name = reinterpret_cast<char*>(1);
    EXPECT_EQ(read_text(text, [&](FILE* f) { return nameRead(&name, f); }), -2) << text;
    EXPECT_EQ(name, nullptr);
  }
  for (const char* text : {"-1\n", "2147483648\n", "3\n1\n2\n", "2\n1\nx\n", "1\n99999999999\n", "1000000000\n1\n"}) {
    PBclearError(0);
    // The list already holds an id, so a refused read is also tried on a list with storage of its
    // own.
    WDBidList l = make({8});
    EXPECT_EQ(read_text(text, [&](FILE* f) { return idListRead(&l, f); }), -2) << text;
    EXPECT_GE(l.len, 0);
    EXPECT_LE(l.len, l.capacity);
    EXPECT_GT(PBinqNumErrors(), 0);
    WDBidListFree(&l);
  }
  for (const char* text : {"-2\n", "40000\n", "2\n0\n1\n5\n", "1\n300\n0\n"}) {
    WDBidListList ll = NULL_LIST_LIST;
    EXPECT_EQ(read_text(text, [&](FILE* f) { return listRead(&ll, f); }), -2) << text;
    EXPECT_GE(ll.used, 0);
    WDBlistFree(&ll);
  }
  PBclearError(0);
}

// Seeded fuzz: truncations, flipped bits and inflated counts of a valid
// text; every read must succeed or fail cleanly and keep the list sound.
TEST(IdList, FuzzReaders) {
  // A name of three characters, a list of four ids and a list of lists follow one another, in the
  // order the readers below take them.
  const std::string valid = "3\nabc\n4\n1\n2\n3\n4\n2\n1\n2\n5\n6\n0\n0\n";
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    std::string t = valid;
    switch (round % 3) {
      case 0: t.resize(rng() % t.size()); break;
      case 1: t[rng() % t.size()] ^= static_cast<char>(1u << (rng() % 8)); break;
      // The number can reach 4294967295, beyond int; landing beside a count's digits, it makes the
      // count far larger than the data that follows.
      case 2: t.insert(rng() % t.size(), std::to_string(rng())); break;
    }
    PBclearError(0);
    read_text(t, [&](FILE* f) {
      char* name = nullptr;
      WDBidList l = NULL_LIST;
      WDBidListList ll = NULL_LIST_LIST;
      // Each reader starts where the previous one stopped, so the chain ends at the first failure.
      // Lists not reached keep their empty initial value and can still be freed.
      if (nameRead(&name, f) == 0 && idListRead(&l, f) == 0) listRead(&ll, f);
      EXPECT_GE(l.len, 0);
      EXPECT_LE(l.len, l.capacity);
      EXPECT_LE(ll.used, ll.capacity);
      std::free(name);
      WDBidListFree(&l);
      WDBlistFree(&ll);
      return 0;
    });
  }
  PBclearError(0);
}

}  // namespace
