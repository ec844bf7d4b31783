// String space and hash table: layouts, chunking, bucket rule, errors, and
// bucket choice and iteration order against a Python model of the hashing
// and bucket rules.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kyp_test.h"
#include "vhcc/xht/xht.h"
#include "vhcc/xht/xht_file.h"

namespace {

// ---- String space ----------------------------------------------------------

TEST(StringSpace, PiecesAreContiguousAndANewBlockIsAtLeast512) {
  string_space* s = init_space(32);
  char* a = get_space(s, 10);
  char* b = get_space(s, 10);
  char* c = get_space(s, 10);
  EXPECT_EQ(b, a + 10);
  EXPECT_EQ(c, a + 20);
  EXPECT_EQ(s->first, s->current);
  char* d = get_space(s, 10);  // 2 bytes left: a new block
  EXPECT_NE(s->first, s->current);
  EXPECT_EQ(d, s->current->buffer);
  EXPECT_EQ(s->current->left, 502u);
  EXPECT_EQ(s->first->next, s->current);
  free_space(s);
}

TEST(StringSpace, LargeRequestGetsABlockOfItsOwnSize) {
  string_space* s = init_space(32);
  char* p = get_space(s, 600);
  EXPECT_EQ(p, s->current->buffer);
  EXPECT_EQ(s->current->left, 0u);
  char* q = get_space(s, 100000);  // the largest piece
  EXPECT_EQ(q, s->current->buffer);
  std::memset(q, 1, 100000);
  free_space(s);
}

TEST(StringSpaceDeathTest, AboveTheLimitPrintsTheLineAndEndsWith255) {
  // The line goes to standard output; the child sends it to standard error
  // so that the death test sees it.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        string_space* s = init_space(32);
        get_space(s, 100001);
      },
      testing::ExitedWithCode(255),
      "get_space: get_space does not support malloc of more than100000bytes");
}

// ---- Hash table --------------------------------------------------------------

// Entry {int32 index; counted string} as the writers and the flattener use it.
constexpr int kStrEntry = 14;

xht_table* string_table(int buckets) {
  xht_layout layout{0, kStrEntry, buckets};
  xht_key_desc key{4, XHT_KEY_STRING, "AssocNameStr", 0, 0};
  return xhtCreateHashTable(&layout, &key, nullptr);
}

void insert_string(xht_table* t, std::int32_t index, const std::string& text) {
  char entry[kStrEntry];
  std::memcpy(entry, &index, 4);
  xhtMakeStr(t, entry + 4, text.c_str());
  ASSERT_EQ(xhtInsertEntry(t, entry), 0);
}

std::int32_t index_of(const char* entry) {
  std::int32_t i;
  std::memcpy(&i, entry, 4);
  return i;
}

TEST(HashTable, EntriesPerChunk) {
  struct Row {
    int size, per_chunk;
  };
  for (Row r : {Row{10, 5}, Row{14, 4}, Row{8, 7}, Row{4, 14}, Row{56, 1}, Row{1, 56}, Row{7, 8}, Row{5, 11}, Row{12, 4}}) {
    xht_layout layout{0, r.size, 3};
    xht_key_desc key{0, XHT_KEY_CHAR, "k", 0, 0};
    xht_table* t = xhtCreateHashTable(&layout, &key, nullptr);
    ASSERT_NE(t, nullptr) << r.size;
    EXPECT_EQ(t->per_chunk, r.per_chunk) << r.size;
    xhtDestroyHashTable(t);
  }
}

// Entries of 1 to 4 bytes: the chunk's link (bytes 56 to 63) must not cover
// a slot, or the entry there is lost when the bucket's next chunk is linked.
TEST(HashTable, SmallEntriesStayClearOfTheLink) {
  for (int size = 1; size <= 8; ++size) {
    xht_layout layout{0, size, 1};
    xht_key_desc key{0, XHT_KEY_CHAR, "k", 0, 0};
    xht_table* t = xhtCreateHashTable(&layout, &key, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_LE(t->per_chunk * size, XHT_LINK) << size;
    char entry[8] = {};
    for (int i = 0; i < 200; ++i) {
      entry[0] = static_cast<char>(i);
      entry[size - 1] = static_cast<char>(i);
      ASSERT_EQ(xhtInsertEntry(t, entry), 0);
    }
    xht_state* st = xhtInitState(t);
    ASSERT_EQ(xht_error_of(st), 0);
    for (int i = 0; i < 200; ++i) {
      char* e = xhtGetNextElembyState(t, st);
      ASSERT_EQ(xht_error_of(e), 0);
      EXPECT_EQ(e[0], static_cast<char>(i)) << "size " << size << " entry " << i;
      EXPECT_EQ(e[size - 1], static_cast<char>(i)) << "size " << size << " entry " << i;
    }
    EXPECT_EQ(xht_error_of(xhtGetNextElembyState(t, st)), XHT_END);
    xhtDestroyHashTable(t);
  }
}

TEST(XhtFile, FileExistTellsWhetherAPathHasAStatus) {
  EXPECT_EQ(file_exist("/"), 1);
  EXPECT_EQ(file_exist("/no/such/file"), 0);
  EXPECT_EQ(file_exist(""), 0);
  EXPECT_EQ(file_exist(nullptr), 0);
}

TEST(HashTable, LayoutsThatDoNotFitAreRefused) {
  struct Row {
    int size, buckets, offset, kind;
  };
  for (Row r : {Row{57, 1, 0, 0}, Row{0, 1, 0, 0}, Row{8, 0, 0, 0}, Row{8, 1, 5, 0},
                Row{9, 1, 0, 2}, Row{8, 1, -1, 3}}) {
    xht_layout layout{0, r.size, r.buckets};
    xht_key_desc key{r.offset, r.kind, "k", 0, 0};
    EXPECT_EQ(xhtCreateHashTable(&layout, &key, nullptr), nullptr) << r.size;
    EXPECT_EQ(xht_last_error, XHT_BADTYPE);
  }
}

TEST(HashTable, SixthEntryOfABucketStartsASecondChunk) {
  xht_layout layout{0, 10, 1};
  xht_key_desc key{0, XHT_KEY_INT, "k", 0, 0};
  xht_table* t = xhtCreateHashTable(&layout, &key, nullptr);
  char entry[10] = {};
  for (std::int32_t i = 0; i < 5; ++i) {
    std::memcpy(entry, &i, 4);
    xhtInsertEntry(t, entry);
  }
  EXPECT_EQ(t->bucket_array[0].first, t->bucket_array[0].last);
  std::int32_t six = 5;
  std::memcpy(entry, &six, 4);
  xhtInsertEntry(t, entry);
  ASSERT_NE(t->bucket_array[0].first, t->bucket_array[0].last);
  char* link;
  std::memcpy(&link, t->bucket_array[0].first + XHT_LINK, sizeof link);
  EXPECT_EQ(link, t->bucket_array[0].last);
  char* found = xhtLookupEntry(t, &six);
  ASSERT_EQ(xht_error_of(found), 0);
  EXPECT_EQ(index_of(found), 5);
  xhtDestroyHashTable(t);
}

TEST(HashTable, OneBucketIteratesInInsertionOrderWithDuplicates) {
  xht_table* t = string_table(1);
  const std::vector<std::string> names = {"b", "a", "b", "c", "a", "zz", "b"};
  for (std::size_t i = 0; i < names.size(); ++i) insert_string(t, static_cast<int>(i), names[i]);
  EXPECT_EQ(xhtElemCnt(t), 7);
  xht_state* s = xhtInitState(t);
  ASSERT_EQ(xht_error_of(s), 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    char* e = xhtGetNextElembyState(t, s);
    ASSERT_EQ(xht_error_of(e), 0);
    EXPECT_EQ(index_of(e), static_cast<int>(i));
    EXPECT_EQ(xhtGetStr(e + 4), names[i]);
  }
  EXPECT_EQ(xht_error_of(xhtGetNextElembyState(t, s)), XHT_END);
  // The first of equal keys is found.
  EXPECT_EQ(index_of(xhtLookupEntry(t, "b")), 0);
  EXPECT_EQ(index_of(xhtLookupEntry(t, "a")), 1);
  xhtDestroyHashTable(t);
}

TEST(HashTable, FourBucketsUseOnlyTheFirstTwo) {
  xht_table* t = string_table(4);
  for (int i = 0; i < 200; ++i) insert_string(t, i, "name" + std::to_string(i));
  EXPECT_GT(t->bucket_array[0].count, 0);
  EXPECT_GT(t->bucket_array[1].count, 0);
  EXPECT_EQ(t->bucket_array[2].count, 0);
  EXPECT_EQ(t->bucket_array[3].count, 0);
  xhtDestroyHashTable(t);
}

TEST(HashTable, HashTakesBytesAsSigned) {
  EXPECT_EQ(xht_hash("\xff", 1), 0xFFFFFFFFu);
  EXPECT_EQ(xht_hash("a", 1), 97u);
  EXPECT_EQ(xht_hash("ab", 2), 97u * 31 + 98);
  EXPECT_EQ(xht_hash("\x80\x01", 2), static_cast<std::uint32_t>(-128 * 31 + 1));
}

TEST(HashTable, ErrorsAndTheirTexts) {
  xht_table* t = string_table(3);
  xht_state* empty = xhtInitState(t);
  EXPECT_EQ(xht_error_of(empty), XHT_END);
  insert_string(t, 1, "here");
  EXPECT_EQ(xht_error_of(xhtLookupEntry(t, "absent")), XHT_NOTFOUND);
  EXPECT_EQ(xht_error_of(xhtLookupEntry(t, "her")), XHT_NOTFOUND);  // length differs
  testing::internal::CaptureStdout();
  xhtPrintError();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "XHT Error: Element looked for is not found\n\n");
  xhtDestroyHashTable(t);

  xht_layout layout{0, 8, 2};
  xht_key_desc four{0, XHT_KEY_FOUR, "k", 0, 0};
  xht_table* f = xhtCreateHashTable(&layout, &four, nullptr);
  char entry[8] = {};
  EXPECT_EQ(xhtInsertEntry(f, entry), XHT_BADTYPE);
  EXPECT_EQ(xht_error_of(xhtLookupEntry(f, entry)), XHT_BADTYPE);
  EXPECT_EQ(xhtElemCnt(f), 0);
  testing::internal::CaptureStdout();
  xhtPrintError();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "XHT Error: Invalid element type\n\n");
  xhtDestroyHashTable(f);
}

TEST(HashTable, ShortAndCharKeys) {
  xht_layout layout{0, 6, 5};
  xht_key_desc shortkey{1, XHT_KEY_SHORT, "s", 0, 0};
  xht_table* t = xhtCreateHashTable(&layout, &shortkey, nullptr);
  for (std::int16_t v = -300; v < 300; v += 7) {
    char entry[6] = {static_cast<char>(v & 0x7f)};
    std::memcpy(entry + 1, &v, 2);
    xhtInsertEntry(t, entry);
  }
  std::int16_t want = 50;
  char* e = xhtLookupEntry(t, &want);
  ASSERT_EQ(xht_error_of(e), 0);
  std::int16_t got;
  std::memcpy(&got, e + 1, 2);
  EXPECT_EQ(got, 50);
  std::int16_t absent = 49;
  EXPECT_EQ(xht_error_of(xhtLookupEntry(t, &absent)), XHT_NOTFOUND);
  xhtDestroyHashTable(t);
}

// The model: hash over signed bytes, bucket = (h mod N) mod ((N+1)/2)
// (split index 0), buckets in order and entries in insertion order.
const char* kModel = R"PY(
import sys
def h(bs):
    v = 0
    for b in bs:
        if b >= 128: b -= 256
        v = (v * 31 + b) % (1 << 32)
    return v
out = []
for line in open(sys.argv[1]):
    n, keys = line.split(':')
    n = int(n)
    keys = [bytes.fromhex(k) for k in keys.split()]
    buckets = [[] for _ in range(n)]
    for i, k in enumerate(keys):
        i0 = h(k) % n
        j = i0 % ((n + 1) // 2)
        buckets[j if j >= 0 else i0].append(i)
    out.append(' '.join(str(i) for b in buckets for i in b))
print('\n'.join(out))
)PY";

std::string hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string r;
  for (unsigned char c : s) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r;
}

TEST(HashTable, BucketsAndIterationOrderMatchTheModel) {
  kyp::test::TempDir dir;
  std::mt19937 rng(20261217);
  std::ostringstream cases, expected_here;
  std::vector<std::string> orders;
  for (int n : {1, 2, 3, 4, 5, 7, 16, 101, 1000}) {
    for (int round = 0; round < 3; ++round) {
      xht_table* t = string_table(n);
      std::vector<std::string> keys;
      const int count = 1 + static_cast<int>(rng() % 300);
      for (int i = 0; i < count; ++i) {
        std::string k;
        if (i > 0 && rng() % 5 == 0) {
          k = keys[rng() % keys.size()];  // a duplicate
        } else {
          const int len = 1 + static_cast<int>(rng() % 12);
          for (int c = 0; c < len; ++c) k += static_cast<char>(1 + rng() % 255);
        }
        keys.push_back(k);
        insert_string(t, i, k);
      }
      cases << n << ':';
      for (const auto& k : keys) cases << ' ' << hex(k);
      cases << '\n';
      std::string order;
      xht_state* s = xhtInitState(t);
      for (char* e = xhtGetNextElembyState(t, s); !xht_error_of(e); e = xhtGetNextElembyState(t, s))
        order += (order.empty() ? "" : " ") + std::to_string(index_of(e));
      orders.push_back(order);
      // Every key is found, as its first insertion.
      for (std::size_t i = 0; i < keys.size(); ++i) {
        char* e = xhtLookupEntry(t, keys[i].c_str());
        ASSERT_EQ(xht_error_of(e), 0);
        EXPECT_EQ(keys[static_cast<std::size_t>(index_of(e))], keys[i]);
        EXPECT_LE(index_of(e), static_cast<int>(i));
      }
      xhtDestroyHashTable(t);
    }
  }
  kyp::test::write_file(dir / "cases.txt", cases.str());
  kyp::test::write_file(dir / "model.py", kModel);
  auto r = kyp::test::run({"python3", (dir / "model.py").string(), (dir / "cases.txt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  for (const auto& order : orders) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(order, line);
  }
}

}  // namespace
