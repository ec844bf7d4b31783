// Pattern rows, subroutines and key trees: page splits and deletions of the
// key tree, queries through calls, subroutine deletion, deferred recounts,
// the recursion fault, the subroutine table file (refusals and fuzz),
// damaged key pages, read-only working copies, the conversion of a
// version-7 key file, and a killed save of wdb.ps.
#include "tester/wdb/pattern.h"
#include "tester/wdb/iterate.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/zip/page_file.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

// Opens time plates and pattern rows together, because LargeRepeats links a row to a time plate.
// The width and scan run tests pass WDB_SIGNALS in place of the time plates.
constexpr int kMask = WDB_TIMEPLATES | WDB_PATTERNS;

// The value is narrowed to 32 bits, so test times must stay within 2147483647; the largest used
// here is 140000000.
TIME ps(long v) { return ltoTIME(static_cast<int32_t>(v)); }

// Inserts a row of the type at row number pos of a pattern; its id.
int put(int db, int sub, int pos, int type, int repeat = 1, int ref = -1) {
  WDBpatternRow* row = WDBpatternNew(db);
  row->setType(type);
  row->setRepeat(repeat);
  if (ref != -1) row->setRef(ref);
  WDBkey key = zeroKey;
  key.rows = pos;
  int id = WDBpatternInsert(db, sub, &key, WDB_BY_ROW, row);
  WDBpatternFree(db, row);
  return id;
}

// The row found by a query (its id), the key in *out; -1 when none.
int query(int db, int sub, int method, long value, WDBkey* out = nullptr) {
  WDBkey key = zeroKey;
  if (method == WDB_BY_CYCLE) key.cycles = static_cast<int32_t>(value);
  if (method == WDB_BY_ROW) key.rows = static_cast<int32_t>(value);
  if (method == WDB_BY_TIME) key.duration = ps(value);
  if (method == WDB_BY_ADDRESS) key.addresses = static_cast<int32_t>(value);
  WDBpatternRow* row = WDBpatternInqRow(db, sub, &key, method);
  if (!row) return -1;
  int id = row->rowId();
  WDBpatternFree(db, row);
  if (out) *out = key;
  return id;
}

// A decoded copy of one key page, so tests can look at the shape of the tree without holding the
// page reserved.
struct Node {
  int count;
  bool leaf;
  std::vector<WDBkey> entries;
};

// Decodes the raw big-endian page: 32-byte entries from offset 0, the entry count at 1636 and the
// leaf flag at 1640. Call it on intact pages, since the stored count drives the loop. Addresses
// and type are not decoded and stay as in zeroKey.
Node node(int db, int32_t page) {
  unsigned char* p = PageRead(openDBs[db].keyFile, page);
  Node n{xpt_get_be32s(p + 1636), p[1640] != 0, {}};
  for (int i = 0; i < n.count; ++i) {
    const unsigned char* e = p + 32 * i;
    WDBkey k = zeroKey;
    k.duration = TIME{xpt_get_be32s(e), xpt_get_be32s(e + 4)};
    k.rows = xpt_get_be32s(e + 8);
    k.cycles = xpt_get_be32s(e + 12);
    // In a leaf this word is a row id; in an inner node it is the page number of the child, which
    // is why tests can pass it back to node().
    k.page = xpt_get_be32s(e + 20);
    n.entries.push_back(k);
  }
  PageUnreserve(openDBs[db].keyFile, page);
  return n;
}

// Builds an entry for exactly one row. The first argument is the row id and goes into page, so a
// lookup can be checked by comparing key.page with it. Zero cycles gives a row that takes up a row
// number but no cycle and no address.
WDBkey leaf_entry(int32_t row, int cycles, long duration) {
  WDBkey e = zeroKey;
  e.rows = 1;
  e.cycles = cycles;
  e.addresses = cycles;
  e.duration = ps(duration);
  e.page = row;
  e.type = cycles ? 5 : 3;
  return e;
}

class PatternTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (tmp_ / "db").string();
    setQRB_tmpdir(tmp_.path().c_str());
    db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db_, 0);
  }
  void TearDown() override {
    // A test may have closed the database itself or set db_ to -1, and a failed open in SetUp also
    // leaves it negative; both checks keep TearDown from closing it again.
    if (db_ >= 0 && WDBinUse(db_)) WDBclose(db_);
  }
  kyp::test::TempDir tmp_;
  std::string dir_;
  int db_ = -1;
};

TEST_F(PatternTest, KeyTreeSplitsAndDeletes) {
  int32_t root = BnewRoot(db_);
  WDBkey key = zeroKey;
  // An empty tree answers -2, and the key must come back unchanged at row 0.
  EXPECT_EQ(Blookup(db_, root, &key, WDB_BY_ROW), -2);
  EXPECT_EQ(key.rows, 0);
  key = zeroKey;
  key.rows = 1;
  WDBkey e = leaf_entry(1000, 1, 10);
  EXPECT_EQ(Binsert(db_, root, &key, &e, WDB_BY_ROW), -2);  // past the end
  // A leaf holds 50 entries, so the 51st append forces the first split. The root keeps its page
  // number and becomes an inner node, which lets callers go on using the same root value.
  for (int i = 0; i < 51; ++i) {
    key = zeroKey;
    key.rows = i;
    e = leaf_entry(1000 + i, 1, 10);
    ASSERT_EQ(Binsert(db_, root, &key, &e, WDB_BY_ROW), 0) << i;
  }
  Node r = node(db_, root);
  ASSERT_FALSE(r.leaf);
  ASSERT_EQ(r.count, 2);
  // An append at the end splits 50 and 1 instead of in halves, so pages filled in order stay full.
  EXPECT_EQ(r.entries[0].rows, 50);
  EXPECT_EQ(r.entries[1].rows, 1);
  EXPECT_EQ(node(db_, r.entries[0].page).count, 50);
  // Position 10 of the full leaf: 11 entries stay, 40 move to a new page.
  key = zeroKey;
  key.rows = 10;
  e = leaf_entry(2000, 1, 10);
  ASSERT_EQ(Binsert(db_, root, &key, &e, WDB_BY_ROW), 0);
  r = node(db_, root);
  ASSERT_EQ(r.count, 3);
  EXPECT_EQ(r.entries[0].rows, 11);
  EXPECT_EQ(r.entries[1].rows, 40);
  // The new row is the last of the 11 that stayed, at index 10 of the left page.
  EXPECT_EQ(node(db_, r.entries[0].page).entries[10].page, 2000);
  key = zeroKey;
  key.rows = 10;
  ASSERT_EQ(Blookup(db_, root, &key, WDB_BY_ROW), 0);
  EXPECT_EQ(key.page, 2000);
  // The last row sits alone on a page: deleting it frees that page.
  key = zeroKey;
  // There are now 11 + 40 + 1 = 52 rows, so the last one is row 51.
  key.rows = 51;
  ASSERT_EQ(Bdelete(db_, root, &key, WDB_BY_ROW), 0);
  r = node(db_, root);
  EXPECT_EQ(r.count, 2);
  WDBkey total;
  Bduration(db_, root, &total);
  // 52 rows less the deleted one leaves 51, at 10 each: 510. The sums in the inner node must have
  // followed both the split and the deletion.
  EXPECT_EQ(total.rows, 51);
  EXPECT_EQ(total.duration, ps(510));
  // One-level tree: deleting its only row leaves an empty leaf root.
  int32_t small = BnewRoot(db_);
  key = zeroKey;
  e = leaf_entry(7, 1, 10);
  ASSERT_EQ(Binsert(db_, small, &key, &e, WDB_BY_ROW), 0);
  key = zeroKey;
  ASSERT_EQ(Bdelete(db_, small, &key, WDB_BY_ROW), 0);
  r = node(db_, small);
  EXPECT_TRUE(r.leaf);
  EXPECT_EQ(r.count, 0);
}

TEST_F(PatternTest, SearchSkipsEntriesWithoutTheMeasure) {
  int32_t root = BnewRoot(db_);
  // Row ids 1, 2 and 3 at rows 0, 1 and 2. The middle row has no cycles and no time, so cycle 0
  // belongs to row 0 and cycle 1 to row 2, with nothing for row 1 to cover.
  WDBkey entries[] = {leaf_entry(1, 1, 100), leaf_entry(2, 0, 0), leaf_entry(3, 1, 100)};
  for (int i = 0; i < 3; ++i) {
    WDBkey key = zeroKey;
    key.rows = i;
    ASSERT_EQ(Binsert(db_, root, &key, &entries[i], WDB_BY_ROW), 0);
  }
  WDBkey key = zeroKey;
  key.cycles = 1;
  ASSERT_EQ(Blookup(db_, root, &key, WDB_BY_CYCLE), 0);
  EXPECT_EQ(key.page, 3);
  key = zeroKey;
  key.duration = ps(100);  // the end of the first row's time
  ASSERT_EQ(Blookup(db_, root, &key, WDB_BY_TIME), 0);
  // Row 0 covers times 0 to 99, so 100 already belongs to the next row that has a duration, which
  // is id 3 and not the empty id 2.
  EXPECT_EQ(key.page, 3);
  key = zeroKey;
  key.rows = 2;
  // Stepping by row must stop at the middle row from both sides, because every entry counts as a
  // row even when its cycles and time are zero.
  ASSERT_EQ(Bprev(db_, root, &key, WDB_BY_ROW), 0);
  EXPECT_EQ(key.page, 2);
  EXPECT_EQ(key.rows, 1);
  key = zeroKey;
  ASSERT_EQ(Bnext(db_, root, &key, WDB_BY_ROW), 0);
  EXPECT_EQ(key.page, 2);
  EXPECT_EQ(key.rows, 1);
}

TEST_F(PatternTest, CallsSubroutineDeletionAndDeferredRecount) {
  int s = WDBsubrNew(db_, "s");
  ASSERT_EQ(s, 0);
  int w1 = put(db_, s, 0, WDB_ROW_VECTOR);
  put(db_, s, 1, WDB_ROW_VECTOR);
  int v = put(db_, -1, 0, WDB_ROW_VECTOR);
  int call = put(db_, -1, 1, WDB_ROW_CALL, 2, s);
  WDBkey key;
  // The main pattern runs as cycle 0 for v, cycles 1 and 2 for the first pass through s, and 3 and
  // 4 for the second. Cycle 3 is therefore the first row of s again. The key reports row 1, the
  // call's place in the main pattern, although w1 is row 0 of s.
  EXPECT_EQ(query(db_, -1, WDB_BY_CYCLE, 3, &key), w1);
  EXPECT_EQ(key.rows, 1);
  EXPECT_EQ(key.cycles, 3);
  // A query by row does not go into the call; it returns the call row itself.
  EXPECT_EQ(query(db_, -1, WDB_BY_ROW, 1), call);
  EXPECT_EQ(query(db_, -1, WDB_BY_CYCLE, 0), v);
  WDBkey len;
  WDBpatternLength(db_, -1, &len);
  // One cycle for v plus two passes of two cycles: 1 + 2 * 2 = 5.
  EXPECT_EQ(len.cycles, 5);
  // Counts stored rows, two in s and two in the main pattern, without multiplying by the call's
  // repeat.
  EXPECT_EQ(WDBpatternRowCount(db_), 4);
  // Deferred: edits of the subroutine leave the caller's sums alone.
  WDBpatternDeferUpdate(db_);
  put(db_, s, 2, WDB_ROW_VECTOR);
  WDBpatternLength(db_, -1, &len);
  EXPECT_EQ(len.cycles, 5);
  WDBpatternResumeUpdate(db_);
  WDBpatternLength(db_, -1, &len);
  // Resuming brings the caller up to date: s now has three cycles, so 1 + 2 * 3 = 7.
  EXPECT_EQ(len.cycles, 7);
  // Deleting the subroutine turns the call into a vector row.
  WDBsubrDelete(db_, s);
  WDBpatternLength(db_, -1, &len);
  // The former call keeps its repeat of 2 and now counts as two plain cycles: 1 + 2 = 3. At 100000
  // per cycle for rows given no time plate, the duration is 300000.
  EXPECT_EQ(len.cycles, 3);
  EXPECT_EQ(len.duration, ps(300000));
  WDBkey at = zeroKey;
  at.rows = 1;
  WDBpatternRow* row = WDBpatternInqRow(db_, -1, &at, WDB_BY_ROW);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->type(), WDB_ROW_VECTOR);
  EXPECT_EQ(row->ref(), -1);
  WDBpatternFree(db_, row);
  // Addresses below the start address find nothing.
  WDBsubrAddrSet(db_, -1, 100);
  EXPECT_EQ(query(db_, -1, WDB_BY_ADDRESS, 99), -1);
  // With the start at 100, v sits at address 100 and the next row at 101. That row still has the
  // id it had as a call, so the conversion changed it in place.
  EXPECT_EQ(query(db_, -1, WDB_BY_ADDRESS, 101), call);
  EXPECT_EQ(WDBsubrAddrInq(db_, -1), 100);
  EXPECT_EQ(WDBsubrAddrInq(db_, 3), -1);
  EXPECT_EQ(WDBerrorStatus(db_, nullptr), 5);
}

TEST_F(PatternTest, SubroutineSlots) {
  for (int i = 0; i < 9; ++i) EXPECT_EQ(WDBsubrNew(db_, ("s" + std::to_string(i)).c_str()), i);
  // The ninth subroutine does not fit in eight slots, so the table must have grown while the
  // indexes already handed out stayed valid.
  EXPECT_EQ(openDBs[db_].subroutineCapacity, 16);
  WDBsubrAddrSet(db_, 2, 55);
  WDBsubrDelete(db_, 2);
  // The freed slot 2 is taken again before a new index 9 is used. Its start address of 55 must not
  // pass to the new subroutine, so it reads 0.
  EXPECT_EQ(WDBsubrNew(db_, "again"), 2);
  EXPECT_EQ(WDBsubrAddrInq(db_, 2), 0);
  EXPECT_EQ(WDBsubrInqByNameNoCase(db_, "AGAIN"), 2);
  EXPECT_EQ(WDBsubrInqByName(db_, "AGAIN"), -1);
  int n = 0;
  // The walk keeps its position in the database, as WDBsubrInqNext takes no index. Eight survivors
  // and the reused slot give 9.
  for (int i = WDBsubrInqFirst(db_); i >= 0; i = WDBsubrInqNext(db_)) ++n;
  EXPECT_EQ(n, 9);
  EXPECT_EQ(WDBpatternCopy((tmp_ / "missing").c_str(), dir_.c_str()), -2);
  // A width of 0 counts as 32. Going from 32 to 34 adds just one to the result.
  EXPECT_EQ(widthToTrueWidth(0), 76);
  EXPECT_EQ(widthToTrueWidth(32), 76);
  EXPECT_EQ(widthToTrueWidth(34), 77);
}

TEST_F(PatternTest, SelfCallingSubroutinesFailTheNesting) {
  int a = WDBsubrNew(db_, "a"), b = WDBsubrNew(db_, "b");
  put(db_, a, 0, WDB_ROW_LOOP_START);
  put(db_, a, 1, WDB_ROW_CALL, 1, b);
  put(db_, -1, 0, WDB_ROW_CALL, 1, a);
  int* calls = nullptr;
  int* loops = nullptr;
  // The arrays are indexed by subroutine slot and belong to the caller, who frees them with
  // delete[]. The result 8 is larger than the two subroutines that exist, so it must not be read
  // as their number.
  ASSERT_EQ(WDBpatternInqNesting(db_, &calls, &loops), 8);
  EXPECT_EQ(calls[a], 1);
  EXPECT_EQ(loops[a], 1);
  EXPECT_EQ(calls[b], 0);
  delete[] calls;
  delete[] loops;
  // Asks whether the third argument leads by calls to the second. a calls b, so the answer for (b,
  // a) is 1, while b calls nothing yet and (a, b) gives 0.
  EXPECT_EQ(WDBpatternInqRecursive(db_, b, a), 1);
  EXPECT_EQ(WDBpatternInqRecursive(db_, a, b), 0);
  // b calls a: a cycle through two subroutines, then a direct self call.
  put(db_, b, 0, WDB_ROW_CALL, 1, a);
  EXPECT_EQ(WDBpatternInqRecursive(db_, a, b), 1);
  EXPECT_EQ(WDBpatternInqNesting(db_, &calls, &loops), -1);
  // calls still held the address of the array deleted above, so a null here shows that the failing
  // call resets the pointer and leaves the caller nothing to free.
  EXPECT_EQ(calls, nullptr);
  EXPECT_EQ(WDBerrorStatus(db_, nullptr), 5);
  EXPECT_EQ(WDBsubrInqNesting(db_), nullptr);
  int c = WDBsubrNew(db_, "c");
  put(db_, c, 0, WDB_ROW_CALL, 1, c);
  EXPECT_EQ(WDBpatternInqRecursive(db_, c, c), 1);
  // Queries and recounts through the cycle end instead of recursing.
  query(db_, -1, WDB_BY_CYCLE, 5);
  patternRecount(db_, -1, 4, 0);
  WDBpatternRowCount(db_);
}

TEST_F(PatternTest, DamagedKeyPagesFailQueries) {
  // At 50 entries a leaf, 120 rows cannot fit on one page, so the root is an inner node whose
  // links can be damaged.
  for (int i = 0; i < 120; ++i) put(db_, -1, i, WDB_ROW_VECTOR);
  int32_t root = openDBs[db_].patternRoot;
  Node r = node(db_, root);
  ASSERT_FALSE(r.leaf);
  // An inner entry naming a page beyond the file, then a count above 50.
  unsigned char* p = PageRead(openDBs[db_].keyFile, root);
  // The 1644 bytes take in the entries, the count and the leaf flag, so copying them back undoes
  // every change made to the page below.
  std::vector<unsigned char> saved(p, p + 1644);
  // Offset 20 is the child page of the first entry, the one that row 3 is reached through.
  xpt_put_be32s(p + 20, 9999999);
  PageWrite(openDBs[db_].keyFile, root);
  PageUnreserve(openDBs[db_].keyFile, root);
  PBclearError();
  EXPECT_EQ(query(db_, -1, WDB_BY_ROW, 3), -1);
  EXPECT_EQ(put(db_, -1, 3, WDB_ROW_VECTOR), -1);
  p = PageRead(openDBs[db_].keyFile, root);
  // Puts the good link back first, so that the count is the only damage in the second half.
  std::memcpy(p, saved.data(), saved.size());
  xpt_put_be32s(p + 1636, 51);
  PageWrite(openDBs[db_].keyFile, root);
  PageUnreserve(openDBs[db_].keyFile, root);
  EXPECT_EQ(query(db_, -1, WDB_BY_CYCLE, 3), -1);
  WDBkey len;
  WDBpatternLength(db_, -1, &len);
  EXPECT_EQ(len.rows, 0);
  patternRecount(db_, -1, 4, 0);
  // Starts as null because no success is demanded of the nesting call; delete[] on null does
  // nothing.
  int* calls = nullptr;
  WDBpatternInqNesting(db_, &calls, nullptr);
  delete[] calls;
  p = PageRead(openDBs[db_].keyFile, root);
  std::memcpy(p, saved.data(), saved.size());
  PageWrite(openDBs[db_].keyFile, root);
  PageUnreserve(openDBs[db_].keyFile, root);
  // With the page restored the same query works again, so the failed insert and recount did not
  // leave the tree unusable.
  EXPECT_GE(query(db_, -1, WDB_BY_ROW, 3), 0);
}

TEST_F(PatternTest, ReadOnlyWorksOnCopiesAndSavesIntoADirectory) {
  put(db_, -1, 0, WDB_ROW_VECTOR, 4);
  ASSERT_EQ(WDBclose(db_), 0);
  setQRB_tmpdir(tmp_.path().c_str());
  db_ = WDBopen(dir_.c_str(), 0, 8, 8, kMask);
  ASSERT_GE(db_, 0);
  // Inserting is allowed although the database was opened with 0: the change lands in the working
  // copy and reaches disk just through WDBsaveAs.
  put(db_, -1, 1, WDB_ROW_VECTOR, 2);
  std::string copy = (tmp_ / "copy").string();
  fs::create_directories(copy);
  ASSERT_EQ(WDBsaveAs(db_, copy.c_str()), 0);
  ASSERT_EQ(WDBclose(db_), 0);
  // The source must still have its 4 cycles, while the copy has 4 + 2 = 6.
  for (auto [path, cycles] : {std::pair{dir_, 4}, std::pair{copy, 6}}) {
    db_ = WDBopen(path.c_str(), 0, 8, 8, kMask);
    ASSERT_GE(db_, 0);
    WDBkey len;
    WDBpatternLength(db_, -1, &len);
    EXPECT_EQ(len.cycles, cycles) << path;
    WDBclose(db_);
  }
  // The loop has closed its last database, so TearDown must not see that handle.
  db_ = -1;
}

TEST_F(PatternTest, ConvertsAVersion7KeyFile) {
  int s = WDBsubrNew(db_, "s");
  put(db_, s, 0, WDB_ROW_VECTOR, 2);
  put(db_, -1, 0, WDB_ROW_VECTOR, 3);
  put(db_, -1, 1, WDB_ROW_LOOP_START, 2);
  put(db_, -1, 2, WDB_ROW_VECTOR);
  // The loop start brought its own loop end, which the vector inserted at row 2 pushed to row 3,
  // so the call goes in at row 4.
  put(db_, -1, 4, WDB_ROW_CALL, 1, s);
  WDBsubrAddrSet(db_, s, 40);
  std::vector<int> before;
  // The pattern has 7 cycles, so 7 to 11 also compare how queries past the end answer before and
  // after the conversion.
  for (int c = 0; c < 12; ++c) before.push_back(query(db_, -1, WDB_BY_CYCLE, c));
  ASSERT_EQ(WDBclose(db_), 0);
  fs::path header = fs::path(dir_) / "wdb.h";
  std::string h = kyp::test::read_file(header);
  // The first word of wdb.h is the format version. Changing it alone makes the next open treat the
  // existing key file as version 7 and convert it.
  xpt_put_be32s(reinterpret_cast<unsigned char*>(h.data()), 7);
  kyp::test::write_file(header, h);
  db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
  ASSERT_GE(db_, 0);
  std::vector<int> after;
  for (int c = 0; c < 12; ++c) after.push_back(query(db_, -1, WDB_BY_CYCLE, c));
  EXPECT_EQ(after, before);
  EXPECT_EQ(WDBsubrAddrInq(db_, s), 0);  // conversion resets start addresses
  WDBkey len;
  WDBpatternLength(db_, -1, &len);
  // Four inserts but five rows, the loop end included. The cycles are 3 for the first vector, 2
  // for the loop of one vector and 2 from the call.
  EXPECT_EQ(len.rows, 5);
  EXPECT_EQ(len.cycles, 3 + 2 + 2);
}

TEST_F(PatternTest, LargeRepeatsAgreeBetweenInsertAndRecount) {
  int tp = WDBtimePlateInsert(db_, WDBtimePlateNew());
  WDBtimePlate* plate = WDBtimePlateInqByID(db_, tp);
  // The plate returned by id is the store's own object, so setting its period here takes effect
  // for the insert that follows.
  plate->period = ps(1000);
  WDBpatternRow* row = WDBpatternNew(db_);
  // 70000 is more than 16 bits can hold, so a repeat cut down to a short anywhere on the way would
  // show up in the sums.
  row->setRepeat(70000);
  row->setTimePlate(static_cast<int16_t>(tp));
  WDBkey key = zeroKey;
  ASSERT_GE(WDBpatternInsert(db_, -1, &key, WDB_BY_ROW, row), 0);
  WDBpatternFree(db_, row);
  WDBkey len;
  WDBpatternLength(db_, -1, &len);
  EXPECT_EQ(len.cycles, 70000);
  EXPECT_EQ(len.duration, ps(70000000));
  plate->period = ps(2000);
  // Changing the period does not touch the sums kept in the key tree; this call carries it there.
  // 70000 * 2000 = 140000000, with the cycle count unchanged.
  WDBpatternUpdatePeriods(db_, plate);
  WDBpatternLength(db_, -1, &len);
  EXPECT_EQ(len.cycles, 70000);
  EXPECT_EQ(len.duration, ps(140000000));
  WDBkey at;
  EXPECT_GE(query(db_, -1, WDB_BY_CYCLE, 69999, &at), 0);
  EXPECT_EQ(at.cycles, 69999);
}

TEST(PatternWidth, NewSignalColumnsWidenTheRows) {
  kyp::test::TempDir tmp;
  int db = WDBopen((tmp / "db").c_str(), 1, 8, 8, WDB_SIGNALS | WDB_PATTERNS);
  ASSERT_GE(db, 0);
  EXPECT_EQ(openDBs[db].columns, 32);
  WDBpatternRow* row = WDBpatternNew(db);
  // The states run through 0 to 8, so a shift or a mix-up of columns during the widening would be
  // seen.
  for (int c = 0; c < 32; ++c) WDBrowSetState(row, c, c % 9);
  WDBkey key = zeroKey;
  ASSERT_GE(WDBpatternInsert(db, -1, &key, WDB_BY_ROW, row), 0);
  WDBpatternFree(db, row);
  // The row is stored before the signals exist, so it has to be widened in the file. Twenty
  // signals of direction 2 need two columns each, 40 in all, which exceeds the 32 present at the
  // open.
  for (int i = 0; i < 20; ++i) {
    WDBsignalRec* r = WDBsignalNew();
    r->name = strdup(("b" + std::to_string(i)).c_str());
    r->direction = 2;
    ASSERT_GE(WDBsignalAdd(db, r), 0);
  }
  EXPECT_GE(openDBs[db].columns, 40);
  key = zeroKey;
  row = WDBpatternInqRow(db, -1, &key, WDB_BY_ROW);
  ASSERT_NE(row, nullptr);
  for (int c = 0; c < 32; ++c) EXPECT_EQ(WDBrowState(row, c), c % 9);
  // Columns added later must read as 0 in rows stored before them.
  for (int c = 32; c < 40; ++c) EXPECT_EQ(WDBrowState(row, c), 0);
  WDBpatternFree(db, row);
  WDBclose(db);
}

TEST(ScanRunIterator, FollowsTheRunLinks) {
  kyp::test::TempDir tmp;
  int db = WDBopen((tmp / "db").c_str(), 1, 8, 8, WDB_SIGNALS | WDB_PATTERNS);
  ASSERT_GE(db, 0);
  // Three runs linked 0 -> 2 -> 1 in wdb.rd (type, chain, state, next).
  const int32_t next[3] = {0x0A000002, -1, 0x0A000001};
  for (int i = 0; i < 3; ++i) {
    unsigned char* p = nullptr;
    // The pages must come out as 0, 1 and 2, since the links above name them by number.
    ASSERT_EQ(PageNew(openDBs[db].runFile, &p), i);
    xpt_put_be32s(p + 12, next[i]);
    PageWrite(openDBs[db].runFile, i);
    PageUnreserve(openDBs[db].runFile, i);
  }
  WDBpatternRow* row = WDBpatternNew(db);
  row->setType(WDB_ROW_SCAN);
  row->setRef(0x0A000000);
  WDBiterator* it = WDBcreateScanRunIterator(db, row);
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(WDBiterationCount(db, it), 3);
  std::vector<int> ids;
  for (int id = WDBfirst(db, it); id != -1; id = WDBnext(db, it)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{0x0A000000, 0x0A000002, 0x0A000001}));
  WDBdeleteIterator(db, it);
  // Links that run in a circle are refused.
  unsigned char* p = PageRead(openDBs[db].runFile, 1);
  // Page 1 was the end of the chain; pointing it back to page 0 closes the circle 0, 2, 1, 0.
  xpt_put_be32s(p + 12, 0x0A000000);
  PageWrite(openDBs[db].runFile, 1);
  PageUnreserve(openDBs[db].runFile, 1);
  EXPECT_EQ(WDBcreateScanRunIterator(db, row), nullptr);
  EXPECT_EQ(WDBerrorStatus(db, nullptr), 21);
  EXPECT_EQ(WDBcreateScanRunIterator(db, nullptr), nullptr);
  EXPECT_EQ(WDBerrorStatus(db, nullptr), 10);
  WDBpatternFree(db, row);
  WDBclose(db);
}

// Key files of versions 2, 3 and 5 (20-, 24- and 28-byte entries) written
// by hand over rows made by the store: the open converts them.
TEST(KeyFileConversion, OlderLayouts) {
  struct Layout {
    // Each width is 51 entries plus 12 bytes: 51 * 20 + 12 = 1032, 51 * 24 + 12 = 1236 and 51 * 28
    // + 12 = 1440. The count and leaf flag are the last two words of the page.
    int version, width, entry;
  } layouts[] = {{2, 1032, 20}, {3, 1236, 24}, {5, 1440, 28}};
  for (const Layout& lay : layouts) {
    kyp::test::TempDir tmp;
    std::string dir = (tmp / "db").string();
    setQRB_tmpdir(tmp.path().c_str());
    int db = WDBopen(dir.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db, 0);
    std::vector<int> ids;
    // Repeats of 1, 2 and 3 give 6 cycles. The row ids are kept because the handwritten entries
    // must refer to these stored rows.
    for (int i = 0; i < 3; ++i) ids.push_back(put(db, -1, i, WDB_ROW_VECTOR, i + 1));
    ASSERT_EQ(WDBclose(db), 0);
    fs::path pk = fs::path(dir) / "wdb.pk";
    fs::remove(pk);
    int32_t w = lay.width;
    int h = PageOpen(pk.c_str(), &w, 4);
    ASSERT_GE(h, 0);
    unsigned char* p = nullptr;
    ASSERT_EQ(PageNew(h, &p), 0);
    for (int i = 0; i < 3; ++i) {
      unsigned char* e = p + lay.entry * i;
      xpt_put_be32s(e, 0);
      xpt_put_be32s(e + 4, 100000 * (i + 1));
      xpt_put_be32s(e + 8, 1);
      xpt_put_be32s(e + 12, i + 1);
      // These layouts have the row id at offset 16 and no address count, so the conversion has to
      // work out the addresses itself.
      xpt_put_be32s(e + 16, ids[static_cast<size_t>(i)]);
      if (lay.version == 3) xpt_put_be32s(e + 20, -1);
      if (lay.version >= 4) {
        e[20] = 0, e[21] = static_cast<unsigned char>(i + 1);  // repeat
        e[22] = 0xFF, e[23] = 0xFF;                             // ref -1
        e[24] = WDB_ROW_VECTOR;
      }
    }
    xpt_put_be32s(p + lay.width - 8, 3);
    xpt_put_be32s(p + lay.width - 4, 1);
    PageWrite(h, 0);
    PageUnreserve(h, 0);
    ASSERT_EQ(PageClose(h), 0);
    fs::path header = fs::path(dir) / "wdb.h";
    std::string text = kyp::test::read_file(header);
    xpt_put_be32s(reinterpret_cast<unsigned char*>(text.data()), lay.version);
    xpt_put_be32s(reinterpret_cast<unsigned char*>(text.data()) + 8, 0);
    kyp::test::write_file(header, text);
    db = WDBopen(dir.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db, 0) << lay.version;
    WDBkey len;
    WDBpatternLength(db, -1, &len);
    EXPECT_EQ(len.rows, 3) << lay.version;
    EXPECT_EQ(len.cycles, 6) << lay.version;
    // One address for each row whatever its repeat, so 3 and not 6.
    EXPECT_EQ(len.addresses, 3) << lay.version;
    WDBkey at;
    // The rows cover cycle 0, cycles 1 to 2 and cycles 3 to 5, so cycle 4 falls in the third row.
    EXPECT_EQ(query(db, -1, WDB_BY_CYCLE, 4, &at), ids[2]) << lay.version;
    EXPECT_EQ(at.rows, 2);
    EXPECT_EQ(query(db, -1, WDB_BY_ADDRESS, 1), ids[1]) << lay.version;
    WDBclose(db);
  }
}

// ---- wdb.ps ----

class SubroutineFile : public ::testing::Test {
 protected:
  // Opens a fresh directory that holds nothing but the given wdb.ps, so nothing from an earlier
  // text can affect the result. After a refusal subs_ and start_ keep the values of the last
  // successful open.
  bool open_with(const std::string& text) {
    fs::path dir = tmp_ / "db";
    fs::remove_all(dir);
    fs::create_directories(dir);
    kyp::test::write_file(dir / "wdb.ps", text);
    // Callers search the error list afterwards, so it must hold just the errors of this open.
    PBclearError();
    int db = WDBopen(dir.c_str(), 0, 8, 8, WDB_PATTERNS);
    if (db < 0) return false;
    subs_ = openDBs[db].subroutineCount;
    start_ = WDBsubrAddrInq(db, -1);
    WDBclose(db);
    return true;
  }
  kyp::test::TempDir tmp_;
  int subs_ = 0, start_ = 0;
};

TEST_F(SubroutineFile, VersionsAndRefusals) {
  setQRB_tmpdir(tmp_.path().c_str());
  // Version 0 has no start address line, so the start reads 0, and its subroutine lines have six
  // numbers where version 1 has eight.
  EXPECT_TRUE(open_with("SUBROUTINES 0 1 4\n2 0 10 3 1000 1\nx\n"));
  EXPECT_EQ(subs_, 1);
  EXPECT_EQ(start_, 0);
  EXPECT_TRUE(open_with("SUBROUTINES 1 0 0\n77\n\n\n  \n"));
  EXPECT_EQ(start_, 77);
  const char* bad[] = {
      "SUBROUTINES 1 1 4\n0\n2 0 10 3 1000 1 0 1\nx\n\n",       // a newline after the last name
      "SUBROUTINES 1 1 4\n0\n2 0 10 3 abc 1 0 1\nx\n",          // time not a number
      "SUBROUTINES 1 1 4\n0\n4 0 10 3 1000 1 0 1\nx\n",         // index at the capacity
      "SUBROUTINES 1 1 4\n0\n-1 0 10 3 1000 1 0 1\nx\n",        // negative index
      "SUBROUTINES 1 1 40000\n0\n2 0 10 3 1000 1 0 1\nx\n",     // capacity beyond a short
      "SUBROUTINES 1 2 1\n0\n0 0 10 3 1000 1 0 1\nx\n",         // count above the capacity
      "SUBROUTINES 1 1 4\n0\n2 0 10 3 1000 1 0 9\nx\n",         // name shorter than its length
      "SUBROUTINES 1 1 4\n0\n2 0 10 3 1000 1 0 -3\nx\n",        // negative name length
      "SUBROUTINES 1 2 4\n0\n2 0 10 3 1000 1 0 1\nx\n2 0 1 1 1 0 0 1\ny\n",  // one index twice
      "SUBROUTINES 2 0 0\n0\n",                                  // unknown version
      "SUBROUTINES 1 1 4\n0\n2 0 10 3 1234567890123456789 1 0 1\nx\n",  // time of 19 digits
  };
  for (const char* text : bad) {
    EXPECT_FALSE(open_with(text)) << text;
    bool e87 = false;
    // Looks through the whole list because the refusal may be reported along with other errors.
    for (int i = 0; i < PBinqNumErrors(); ++i) e87 = e87 || PBerrorAt(i)->number == 87;
    EXPECT_TRUE(e87) << text;
  }
  std::mt19937 rng(20114);
  // The last number of a subroutine line is the length of the name that follows. Slot 6 has length
  // 0, which covers a subroutine without a name.
  std::string good = "SUBROUTINES 1 2 8\n5\n1 0 10 3 1000 1 0 3\nabc\n6 0 2 2 200 0 9 0\n";
  ASSERT_TRUE(open_with(good));
  // The fixed seed repeats the same 300 texts on each run: cut short, one bit flipped, or a number
  // inserted. Some may still be valid, so the result of the open is not checked.
  for (int round = 0; round < 300; ++round) {
    std::string t = good;
    switch (round % 3) {
      case 0: t.resize(rng() % t.size()); break;
      case 1: t[rng() % t.size()] ^= static_cast<char>(1u << (rng() % 8)); break;
      case 2: t.insert(rng() % t.size(), round % 2 ? "2147483647" : "-99999"); break;
    }
    open_with(t);
  }
}

TEST_F(SubroutineFile, KilledSaveKeepsOldTable) {
  std::string dir = (tmp_ / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 8, WDB_PATTERNS);
  WDBsubrNew(db, "old");
  ASSERT_EQ(WDBclose(db), 0);
  std::string before = kyp::test::read_file(fs::path(dir) / "wdb.ps");
  pid_t pid = fork();
  if (pid == 0) {
    int d = WDBopen(dir.c_str(), 1, 8, 8, WDB_PATTERNS);
    WDBsubrNew(d, "new");
    // The hook ends the child in the middle of the save. _exit skips destructors, so the child's
    // copy of tmp_ does not clean up the directory that the parent still needs.
    wdb::safeFileHook = [](int) { _exit(9); };
    WDBpatternSave(d, nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // 9 shows that the hook was reached; a save that ran to its end would give 0.
  EXPECT_EQ(WEXITSTATUS(status), 9);
  // The old table must be unchanged byte for byte, not merely readable.
  EXPECT_EQ(kyp::test::read_file(fs::path(dir) / "wdb.ps"), before);
  db = WDBopen(dir.c_str(), 1, 8, 8, WDB_PATTERNS);
  ASSERT_GE(db, 0);
  EXPECT_EQ(WDBsubrInqByName(db, "old"), 0);
  EXPECT_EQ(WDBsubrInqByName(db, "new"), -1);
  WDBclose(db);
}

// Seeded damage of the key file on disk: the open or the queries fail,
// nothing crashes.
TEST(KeyFile, SeededDamage) {
  kyp::test::TempDir tmp;
  std::string dir = (tmp / "db").string();
  int db = WDBopen(dir.c_str(), 1, 8, 8, WDB_PATTERNS);
  ASSERT_GE(db, 0);
  // Most rows go to the end, but one in seven goes to the middle, such as i = 10 at row 5, so that
  // leaves also split in the middle. Loop starts mix in rows of another type.
  for (int i = 0; i < 300; ++i) put(db, -1, i % 7 == 3 ? i / 2 : i, i % 11 == 5 ? WDB_ROW_LOOP_START : WDB_ROW_VECTOR);
  ASSERT_EQ(WDBclose(db), 0);
  std::string good = kyp::test::read_file(fs::path(dir) / "wdb.pk");
  std::mt19937 rng(20115);
  for (int round = 0; round < 60; ++round) {
    std::string t = good;
    if (round % 3 == 0) t.resize(rng() % t.size());
    for (int k = 0; k < 1 + round % 5; ++k) t[rng() % t.size()] ^= static_cast<char>(1u << (rng() % 8));
    kyp::test::write_file(fs::path(dir) / "wdb.pk", t);
    setQRB_tmpdir(tmp.path().c_str());
    // Opened with 0, so the insert and delete below work on copies. A refusal is also a good
    // outcome, hence no assertion on db.
    db = WDBopen(dir.c_str(), 0, 8, 8, WDB_PATTERNS);
    if (db >= 0) {
      // Time values are scaled by 100000, the length of one cycle here, so all four methods probe
      // similar places in the pattern.
      for (int m : {WDB_BY_ROW, WDB_BY_CYCLE, WDB_BY_TIME, WDB_BY_ADDRESS})
        for (int v : {0, 5, 150, 299}) query(db, -1, m, m == WDB_BY_TIME ? v * 100000L : v);
      put(db, -1, 10, WDB_ROW_VECTOR);
      WDBkey key = zeroKey;
      key.rows = 20;
      WDBpatternDelete(db, -1, &key, WDB_BY_ROW);
      WDBpatternNext(db, -1, 0, WDB_ROW_LOOP_END, -1);
      patternRecount(db, -1, 4, 0);
      WDBclose(db);
    }
    PBclearError();
  }
}

}  // namespace
