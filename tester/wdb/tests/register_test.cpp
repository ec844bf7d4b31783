// Tester registers (wdbate.r, index, cache, scratch register, iterator)
// and pattern address records: edge cases, the consistency
// failure in a child process, damaged register files and a seeded fuzz of
// the register reader, and the address reset of the tester clean-up.
#include "tester/wdb/register.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/address.h"
#include "tester/wdb/ate.h"
#include "tester/wdb/pattern.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

// Each open in these tests passes this same mask, so a reopened database has the same sections
// loaded as before the close.
constexpr int kMask = WDB_TIMEPLATES | WDB_PATTERNS | WDB_ATE;

// A file that cannot be opened gives an empty string here, not an error.
std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Builds a register in memory without storing it. The type picks the value array: 0 fills byteCols
// (values are cut to 8 bits), 1 fills intCols and anything else fills intCols2. The tests release
// the result with WDBtesterRegFreeCopy.
WDBtesterReg* ints(int db, const char* name, std::initializer_list<int> v, int type = 1) {
  WDBtesterReg* r = WDBtesterRegNew(db, type, static_cast<int>(v.size()));
  r->name = PBcopyStr(name);
  int k = 0;
  for (int x : v) {
    if (type == 0) r->byteCols[k++] = static_cast<unsigned char>(x);
    else if (type == 1) r->intCols[k++] = x;
    else r->intCols2[k++] = x;
  }
  return r;
}

class Registers : public ::testing::Test {
 protected:
  // The database folder does not exist yet, so the writable open has to create it. The temporary
  // folder is set first because the open places its working copy there.
  void SetUp() override {
    setQRB_tmpdir(tmp_.path().c_str());  // working copies of read-only opens
    dir_ = (tmp_ / "db").string();
    db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db_, 0);
  }
  // The cache is cleared while the slot number is still valid. A test that has closed the database
  // itself sets db_ to -1, which keeps this from closing it twice.
  void TearDown() override {
    WDBregClearCache(db_);
    if (db_ >= 0) WDBclose(db_);
  }
  // What is read after this comes from the files the close wrote, not from memory. The slot is
  // assigned again because the new open may return another number.
  void reopen() {
    ASSERT_EQ(WDBclose(db_), 0);
    db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db_, 0);
  }
  // Stores with Put, which does not search, so equal values stored twice give two records. The id
  // returned is the byte offset of the record in wdbate.r: 0 for the first one in an empty file.
  int store(const char* name, std::initializer_list<int> v, int type = 1) {
    WDBtesterReg* r = ints(db_, name, v, type);
    int id = WDBtesterRegPut(db_, r);
    WDBtesterRegFreeCopy(r);
    return id;
  }
  kyp::test::TempDir tmp_;
  // The working copy the open database reads and writes.
  std::string work() const { return openDBs[db_].path; }
  std::string dir_;
  int db_ = -1;
};

TEST_F(Registers, SearchOnInsertPutDeleteAndReplace) {
  WDBtesterReg* r = ints(db_, "R", {4, 7, -1, 7});
  int appended = -1;
  int a = WDBtesterRegInsert(db_, r, &appended);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(appended, 1);
  EXPECT_EQ(WDBtesterRegInsert(db_, r, &appended), a);  // identical record found
  EXPECT_EQ(appended, 0);
  // The first record takes 8 + 2 + 12 + 4 * 4 = 38 bytes, so the second one starts at offset 38
  // and gets that as its id.
  int b = WDBtesterRegPut(db_, r);  // no search: a second record
  EXPECT_GT(b, a);
  EXPECT_EQ(WDBtesterRegInqLength(db_, "R"), 2);
  int s = store("S", {1, 2, 255}, 0);
  // The count is of names, not records: R has two records and S one, which gives 2.
  EXPECT_EQ(WDBtesterRegCount(db_), 2);
  EXPECT_EQ(WDBregExists(db_, "S"), 1);
  // This lookup is case-sensitive, unlike WDBaddressRegInqByName, which finds "AR" when asked for
  // "ar".
  EXPECT_EQ(WDBregExists(db_, "s"), 0);

  // Replace rewrites the values in place; a different name or count is refused.
  r->intCols[1] = 9;
  EXPECT_EQ(WDBtesterRegReplace(db_, b, r), 0);
  WDBtesterReg* other = ints(db_, "Q", {4, 7, -1, 7});
  EXPECT_EQ(WDBtesterRegReplace(db_, b, other), -2);
  WDBtesterReg* shorter = ints(db_, "R", {4, 7});
  EXPECT_EQ(WDBtesterRegReplace(db_, b, shorter), -2);
  EXPECT_EQ(WDBtesterRegReplace(db_, s, r), -2);  // not R's record
  WDBtesterRegFreeCopy(other);
  WDBtesterRegFreeCopy(shorter);
  WDBtesterReg* got = WDBtesterRegCopyByID(db_, b);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->intCols[1], 9);
  EXPECT_EQ(got->auxWord, -1);
  WDBtesterRegFreeCopy(got);

  // Deleting marks -2 in place and drops the id from the index.
  EXPECT_EQ(WDBtesterRegDelete(db_, a), 0);
  EXPECT_EQ(WDBtesterRegDelete(db_, b), 0);
  EXPECT_EQ(WDBtesterRegInqLength(db_, "R"), 0);
  std::string file = slurp(work() + "/wdbate.r");
  // The id is the first big-endian word of a record, and record a lies at offset 0, so its
  // deletion mark is in the first four bytes of the file.
  EXPECT_EQ(static_cast<int32_t>(xpt_get_be32(reinterpret_cast<const unsigned char*>(file.data()))), -2);
  WDBtesterRegFreeCopy(r);
  reopen();
  // The index is rebuilt from the file at the open, and records marked -2 must stay out of it even
  // though their bytes are still there.
  EXPECT_EQ(WDBtesterRegInqLength(db_, "R"), 0);
  EXPECT_EQ(WDBtesterRegInqLength(db_, "S"), 1);
  int end = 0;
  WDBtesterReg* first = WDBtesterRegInqFirst(db_, &end);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "R");  // the deleted record is still read in file order
  EXPECT_EQ(first->id, -2);
  // The count starts at 1 for the record already fetched. The walk then meets the second deleted R
  // and the live S, so it ends at 3.
  int n = 1;
  while (WDBtesterRegInqNext(db_, &end)) ++n;
  EXPECT_EQ(end, 1);
  EXPECT_EQ(n, 3);
  WDBtesterReg* byName = WDBtesterRegInqFirstByName(db_, "S", &end);
  ASSERT_NE(byName, nullptr);
  // The id is an offset, so finding the same one after the reopen shows that the close did not
  // move records to fill the space of deleted ones.
  EXPECT_EQ(byName->id, s);
  EXPECT_EQ(byName->byteCols[2], 255);
  EXPECT_EQ(WDBtesterRegInqNextByName(db_, "S", &end), nullptr);
  EXPECT_EQ(WDBtesterRegInqFirstByName(db_, "none", &end), nullptr);
  EXPECT_EQ(end, 1);
}

TEST_F(Registers, CacheKeepsTenAndScratchRegister) {
  std::vector<int> ids;
  for (int k = 0; k < 11; ++k) ids.push_back(store(("N" + std::to_string(k)).c_str(), {k, k + 1}));
  std::vector<WDBtesterReg*> held;
  // No record is released in this loop, so all ten cache entries are in use when the eleventh
  // record is asked for.
  for (int id : ids) held.push_back(WDBregInqByID(db_, id));
  for (WDBtesterReg* r : held) ASSERT_NE(r, nullptr);
  // The first ten are cached (same record again); the eleventh is not.
  WDBtesterReg* again = WDBregInqByID(db_, ids[3]);
  EXPECT_EQ(again, held[3]);
  // Each fetch needs its own release. Record 3 was fetched twice, and its other release comes with
  // the held records below.
  WDBregFree(db_, again);
  WDBtesterReg* eleventh = WDBregInqByID(db_, ids[10]);
  EXPECT_NE(eleventh, held[10]);
  EXPECT_EQ(eleventh->intCols[0], 10);
  WDBregFree(db_, eleventh);
  for (WDBtesterReg* r : held) WDBregFree(db_, r);
  // Once released, an uncached record takes the place of a free entry.
  WDBtesterReg* now = WDBregInqByID(db_, ids[10]);
  WDBtesterReg* now2 = WDBregInqByID(db_, ids[10]);
  EXPECT_EQ(now, now2);
  WDBregFree(db_, now);
  WDBregFree(db_, now2);

  // Columns through the cache: SetCol rewrites the stored record.
  int v = store("V", {4, 7, -1, 7});
  // The result is the column of the first match: 7 is in columns 1 and 3, and 1 is returned.
  EXPECT_EQ(WDBregSearchForVal(db_, v, 7), 1);
  EXPECT_EQ(WDBregSearchForVal(db_, v, 9), -1);  // the scan stops at the -1
  WDBregSetCol(db_, v, 2, 9);
  // Column 2 held the -1 that ended the scan. With 9 written over it, the scan gets that far and
  // finds the value there.
  EXPECT_EQ(WDBregSearchForVal(db_, v, 9), 2);
  // Without this the next read could be answered from the cached record. Clearing it forces a read
  // from the file and so proves that the column was stored.
  WDBregClearCache(db_);
  EXPECT_EQ(WDBregInqCol(db_, v, 2), 9);
  // A column outside the register reads as 0, not as the -1 of an unset column.
  EXPECT_EQ(WDBregInqCol(db_, v, 99), 0);
  WDBregFill(db_, v, 5);
  WDBregClearCache(db_);
  EXPECT_EQ(WDBregInqCol(db_, v, 0), 5);

  // Scratch register: made with regColsMax unset columns, stored once.
  WDBregSetSize(db_, 3);
  WDBregMake(db_, "T", 1);
  ASSERT_NE(WDBgetRegInProgress(), nullptr);
  // The size set above is the highest column number, so 3 gives the four columns 0 to 3.
  EXPECT_EQ(WDBgetRegInProgress()->colCount, 4);
  // Id -1 addresses the scratch register in the column calls, and a column not yet set reads as
  // -1.
  EXPECT_EQ(WDBregInqCol(db_, -1, 0), -1);
  WDBregSetCol(db_, -1, 1, 12);
  EXPECT_EQ(WDBregInqVal(db_, -1), WDBgetRegInProgress());
  int pos = 0;
  int t1 = WDBregUniqify(db_, &pos);
  EXPECT_GE(t1, 0);
  WDBregMake(db_, "T", 1);
  WDBregSetCol(db_, -1, 1, 12);
  // The same name and values were stored before, so the existing id comes back and no record is
  // added. That is why the three rounds leave only two records of T.
  EXPECT_EQ(WDBregUniqify(db_, &pos), t1);
  WDBregMake(db_, "T", 1);
  WDBregSetCol(db_, -1, 1, 13);
  int t2 = WDBregUniqify(db_, &pos);
  EXPECT_NE(t2, t1);
  EXPECT_EQ(WDBtesterRegInqLength(db_, "T"), 2);

  // Iterator over the records of a name and type; scratch arrays.
  WDBregIterator* it = WDBregCreateIterator(db_, "T", 1);
  EXPECT_EQ(WDBregFirst(it), t1);
  // The iterator returns ids but keeps the record itself in last, and a lookup of that id gives
  // the same object.
  EXPECT_EQ(WDBregInqVal(db_, t1), it->last);
  EXPECT_EQ(WDBregNext(it), t2);
  EXPECT_EQ(WDBregNext(it), -1);
  // The array ends with a null pointer. Its entries are copies renamed to TEMP, and the caller
  // frees each copy and then the array.
  WDBtesterReg** arr = WDBregMakeArray(db_, "T");
  ASSERT_NE(arr, nullptr);
  ASSERT_NE(arr[0], nullptr);
  ASSERT_NE(arr[1], nullptr);
  EXPECT_EQ(arr[2], nullptr);
  EXPECT_STREQ(arr[0]->name, "TEMP");
  EXPECT_EQ(arr[1]->intCols[1], 13);
  for (int k = 0; arr[k]; ++k) WDBtesterRegFreeCopy(arr[k]);
  std::free(arr);
  WDBtesterReg* copy = WDBregInqByName(db_, "T");
  ASSERT_NE(copy, nullptr);
  // With several records of one name, the lookup by name gives the first one stored.
  EXPECT_EQ(copy->id, t1);
  WDBregFree(db_, copy);
}

// An insert of a register whose stored namesake no longer fits (count):
// two lines on stdout, tester data removed, exit status 1.
TEST_F(Registers, MismatchRemovesTesterDataAndExits) {
  store("R", {1, 2, 3, 4, 5, 6, 7, 8});
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Text still buffered at the fork would be copied into the child and flushed into the pipe,
  // where it would spoil the exact comparison of the output.
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    WDBtesterReg* r = ints(db_, "R", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    int appended = 0;
    WDBtesterRegInsert(db_, r, &appended);
    // Status 7 tells a returning insert apart from the expected exit with status 1.
    _exit(7);  // not reached
  }
  // The parent must drop its own write end, or the read loop would never see the end of the pipe.
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(out,
            "***A Sedgeloom Database change resulted in incorrect ATE specific data\n"
            "***Ate specific data is now being removed.  Please re-run Tarnlink\n");
  // The child removed the tester data and closed: an empty register file.
  EXPECT_EQ(fs::file_size(dir_ + "/wdbate.r"), 0u);
}

// Builds the bytes of one register record: id and name length, the name, then aux word, column
// count and type, then the values, with the numbers big-endian. Nothing is checked, so a length or
// count can contradict the bytes that follow. The name must bring its own terminating zero, which
// the length includes.
std::string record(int32_t id, int32_t len, const std::string& name, int32_t aux, int32_t count, int32_t type,
                   const std::string& values) {
  std::string s(8, '\0');
  xpt_put_be32(reinterpret_cast<unsigned char*>(&s[0]), static_cast<uint32_t>(id));
  xpt_put_be32(reinterpret_cast<unsigned char*>(&s[4]), static_cast<uint32_t>(len));
  s += name;
  std::string t(12, '\0');
  xpt_put_be32(reinterpret_cast<unsigned char*>(&t[0]), static_cast<uint32_t>(aux));
  xpt_put_be32(reinterpret_cast<unsigned char*>(&t[4]), static_cast<uint32_t>(count));
  xpt_put_be32(reinterpret_cast<unsigned char*>(&t[8]), static_cast<uint32_t>(type));
  return s + t + values;
}

TEST_F(Registers, DamagedFilesEndTheBuildWithoutHugeAllocations) {
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = -1;
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // This record is 8 + 2 + 12 + 1 = 23 bytes long, so a record appended to it carries id 23, its
  // own offset.
  std::string good = record(0, 2, std::string("R\0", 2), -1, 1, 0, "\x05");
  // The message names the record at which reading stopped, counted from 1. A count of 0x40000000
  // four-byte values would need 4 GiB, and that product is 0 in 32 bits, so the count has to be
  // compared with the bytes left in the file before anything is allocated.
  const Case cases[] = {
      {"negative name length", good + record(static_cast<int32_t>(good.size()), -5, "", -1, 0, 0, ""),
       "fail to read reg # 2"},
      {"name past the end", record(0, 0x7fffffff, "R", -1, 0, 0, ""), "fail to read reg # 1"},
      {"negative count", record(0, 2, std::string("R\0", 2), -1, -3, 1, ""), "fail to read reg # 1"},
      {"count past the end", record(0, 2, std::string("R\0", 2), -1, 0x40000000, 1, "abcd"), "fail to read reg # 1"},
      {"short value array", record(0, 2, std::string("R\0", 2), -1, 3, 1, "abcd"), "fail to read reg # 1"},
      {"bad type", record(0, 2, std::string("R\0", 2), -1, 1, 5, "a"), "Invalid register type"},
      {"cut in the header", good.substr(0, 6), "fail to read reg # 1"},
  };
  for (const Case& c : cases) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the open reads the file.
    std::ofstream(dir_ + "/wdbate.r", std::ios::binary | std::ios::trunc) << c.bytes;
    testing::internal::CaptureStderr();
    int db = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(db, 0) << c.what;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(err.find("Error initializing tester register data"), std::string::npos) << c.what;
    if (db >= 0) WDBclose(db);
  }
  // The undamaged record must open, which shows that the failures above come from the damage and
  // not from the way the records are built.
  std::ofstream(dir_ + "/wdbate.r", std::ios::binary | std::ios::trunc) << good;
  db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
  ASSERT_GE(db_, 0);
  EXPECT_EQ(WDBtesterRegInqLength(db_, "R"), 1);
  // The widest register of each slot is found while reading the file; here the only record has one
  // column.
  EXPECT_EQ(WDBgetMaxNumCols()[db_], 1);
}

// An insert searches the records of its name first: a record whose fixed
// fields can no longer be read fails the insert (nothing is appended to a
// damaged file); one cut only in its values counts as no match.
TEST_F(Registers, InsertAfterAFileCutUnderTheIndex) {
  struct Case {
    const char* what;
    uintmax_t keep;  // bytes of the 34-byte record left in the file
    int result;      // of the insert
  };
  const Case cases[] = {
      {"cut in the fixed fields", 6, -1},
      {"cut before the record", 0, -1},
      {"cut in the values", 30, 30},
  };
  for (const Case& c : cases) {
    WDBregClearCache(db_);
    WDBclose(db_);
    // Removing the file between close and open gives each case an empty register file, so the
    // stored record gets id 0 again.
    fs::remove(dir_ + "/wdbate.r");
    db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db_, 0);
    ASSERT_EQ(store("R", {1, 2, 3}), 0) << c.what;
    const std::string file = work() + "/wdbate.r";
    ASSERT_EQ(fs::file_size(file), 34u) << c.what;
    // The file is cut behind the open database, so the index in memory still lists the record at
    // offset 0 and the insert tries to read it.
    fs::resize_file(file, c.keep);
    WDBtesterReg* r = ints(db_, "R", {1, 2, 3});
    int appended = -1;
    // The new record is appended at the end of the cut file, so its id is 30 and the file grows to
    // 30 + 34 = 64 bytes.
    EXPECT_EQ(WDBtesterRegInsert(db_, r, &appended), c.result) << c.what;
    // The flag starts at -1, so the insert has to write it on failure as well as on success.
    EXPECT_EQ(appended, c.result < 0 ? 0 : 1) << c.what;
    EXPECT_EQ(fs::file_size(file), c.result < 0 ? c.keep : c.keep + 34) << c.what;
    WDBtesterRegFreeCopy(r);
  }
}

TEST_F(Registers, SeededFuzzOfTheRegisterReader) {
  // The types cycle through 0, 1 and 2 so that each value array is read. Type 0 keeps only the low
  // byte: for k = 3 the stored values are 3, 255 and 184.
  for (int k = 0; k < 6; ++k) store(("F" + std::to_string(k)).c_str(), {k, -1, k * 1000}, k % 3);
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = -1;
  const std::string base = slurp(dir_ + "/wdbate.r");
  // The fixed seed gives the same damage in each run, so a failing round can be repeated.
  std::mt19937 rnd(20122);
  int opened = 0;
  for (int round = 0; round < 300; ++round) {
    std::string b = base;
    int edits = 1 + static_cast<int>(rnd() % 4);
    for (int e = 0; e < edits; ++e) {
      switch (rnd() % 3) {
        case 0: b[rnd() % b.size()] = static_cast<char>(rnd()); break;
        case 1: b.resize(rnd() % (b.size() + 1)); break;
        default: b.insert(rnd() % (b.size() + 1), 1, static_cast<char>(rnd())); break;
      }
      // An edit may cut the string to nothing, and the next one takes a remainder by its size, so
      // an empty string is replaced by the full file.
      if (b.empty()) b = base;
    }
    std::ofstream(dir_ + "/wdbate.r", std::ios::binary | std::ios::trunc) << b;
    testing::internal::CaptureStderr();
    int db = WDBopen(dir_.c_str(), 0, 8, 8, kMask);
    testing::internal::GetCapturedStderr();
    // Refusing a damaged file is a valid outcome. One that is accepted must also survive a walk
    // over its records, which is why the loop below has no body.
    if (db >= 0) {
      ++opened;
      int end = 0;
      for (WDBtesterReg* r = WDBtesterRegInqFirst(db, &end); r; r = WDBtesterRegInqNext(db, &end)) {
      }
      WDBclose(db);
    }
  }
  // If no file opened, the walk above would never have run and the test would prove nothing.
  EXPECT_GT(opened, 0);
}

// Takes over the register fixture unchanged, so the address tests are listed under their own name.
class Addresses : public Registers {};

TEST_F(Addresses, KeysOrderAndRegisterSlots) {
  // The address buffer is locked once for each open before any address call; the reopen further
  // down has to lock it again.
  ASSERT_EQ(WDBaddressBufLock(db_), 0);
  WDBaddressRec* a = WDBaddressNew();
  EXPECT_EQ(a->word16, 2);
  EXPECT_EQ(a->regs[9], -1);
  EXPECT_EQ(a->idHigh, ADDR_ERROR_ID.hi);
  a->keyHigh = 3;
  a->keyLow = 1000;
  a->word8 = 77;
  // The id is made from the record's own key fields, keyHigh and keyLow, so a second insert with
  // the same pair finds the first record and replaces it.
  TIME id = WDBaddressInsert(db_, a);
  EXPECT_EQ(id.hi, 3);
  EXPECT_EQ(id.lo, 1000);
  WDBaddressRec* got = WDBaddressInqByID(db_, &id);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->word8, 77);
  a->word8 = 78;  // same key sources: replaces
  WDBaddressInsert(db_, a);
  EXPECT_EQ(WDBaddressInqByID(db_, &id)->word8, 78);
  EXPECT_EQ(WDBaddressInqLength(db_, 3), 1);
  // 0xFFFF at offset 22 is the high word -1; the half-word at 20 takes no part.
  a->keyHigh = static_cast<int16_t>(0xFFFF);
  a->half20 = 5;
  a->keyLow = 4;
  TIME neg = WDBaddressInsert(db_, a);
  EXPECT_EQ(neg.hi, -1);
  EXPECT_EQ(WDBaddressInqByID(db_, &ADDR_ERROR_ID), nullptr);
  EXPECT_EQ(WDBaddressErrorID(&ADDR_ERROR_ID), 1);
  EXPECT_EQ(WDBaddressErrorID(&neg), 0);
  // Both records are deleted so that the walk below meets only the four keys inserted next.
  EXPECT_EQ(WDBaddressDelete(db_, &id), 0);
  EXPECT_EQ(WDBaddressInqByID(db_, &id), nullptr);
  EXPECT_EQ(WDBaddressDelete(db_, &neg), 0);

  // High words 2 and 4 lie on either side of 3, so a walk over 3 must start after the one and stop
  // before the other. Within 3 the order is by low word: 1, then 9.
  for (auto [h, l] : {std::pair{2, 5}, {3, 1}, {3, 9}, {4, 0}}) {
    a->keyHigh = static_cast<int16_t>(h);
    a->keyLow = l;
    WDBaddressInsert(db_, a);
  }
  int end = 0;
  WDBaddressRec* r = WDBaddressInqFirst(db_, 3, &end);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->idLow, 1);
  r = WDBaddressInqNext(db_, 3, &end);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->idLow, 9);
  EXPECT_EQ(WDBaddressInqNext(db_, 3, &end), nullptr);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(WDBaddressInqLength(db_, 3), 2);
  EXPECT_EQ(WDBaddressInqLength(db_, 7), 0);
  EXPECT_EQ(WDBaddressInqFirst(db_, 7, &end), nullptr);
  EXPECT_EQ(end, 1);

  // Register slots: regFields grows as they fill; all ten used refuses.
  WDBregFieldsSet(db_, 0);
  TIME k31{3, 1};
  // The test works on its own copy. Each add changes this copy and also the stored record, as the
  // lookup after the second add shows.
  WDBaddressRec rec = *WDBaddressInqByID(db_, &k31);
  int rid = store("AR", {1, 2});
  ASSERT_EQ(WDBaddressRegAdd(db_, &rec, rid), 0);
  EXPECT_EQ(rec.regs[0], rid);
  EXPECT_EQ(WDBregFieldsInq(db_), 1);
  // No register has id 99: the add stores the number without looking the register up.
  ASSERT_EQ(WDBaddressRegAdd(db_, &rec, 99), 0);
  EXPECT_EQ(rec.regs[1], 99);
  EXPECT_EQ(WDBregFieldsInq(db_), 2);
  EXPECT_EQ(WDBaddressInqByID(db_, &k31)->regs[1], 99);
  WDBtesterReg* byName = WDBaddressRegInqByName(db_, &k31, "ar");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->id, rid);
  WDBregFree(db_, byName);
  EXPECT_EQ(WDBaddressRegInqByName(db_, &k31, "none"), nullptr);
  // Slots 0 and 1 are taken, so ids 2 to 9 fill the remaining eight and the next add is refused
  // with -2.
  for (int k = 2; k < 10; ++k) ASSERT_EQ(WDBaddressRegAdd(db_, &rec, k), 0);
  EXPECT_EQ(WDBaddressRegAdd(db_, &rec, 10), -2);
  // Slots beyond regFields are cleared when stored.
  WDBregFieldsSet(db_, 3);
  ASSERT_EQ(WDBaddressReplace(db_, &rec), 0);
  EXPECT_EQ(WDBaddressInqByID(db_, &k31)->regs[3], -1);
  WDBaddressFree(a);
  // The records live in the workspace files across a reopen.
  reopen();
  ASSERT_EQ(WDBaddressBufLock(db_), 0);
  ASSERT_NE(WDBaddressInqByID(db_, &k31), nullptr);
  EXPECT_EQ(WDBaddressInqByID(db_, &k31)->regs[0], rid);
}

TEST_F(Addresses, CleanTesterResetsRowAddresses) {
  // Inserts one vector row at the given position with address id (3, 100 + pos), so no row starts
  // out with the error id that the clean-up must leave. The row is freed after the insert, so the
  // checks below read what was stored.
  auto put = [&](int sub, int pos) {
    WDBpatternRow* row = WDBpatternNew(db_);
    row->setType(WDB_ROW_VECTOR);
    row->setRepeat(1);
    row->setAddressId(3, 100 + pos);
    WDBkey key = zeroKey;
    key.rows = pos;
    int id = WDBpatternInsert(db_, sub, &key, WDB_BY_ROW, row);
    WDBpatternFree(db_, row);
    return id;
  };
  int s = WDBsubrNew(db_, "sub");
  // Rows go in under -1 and under a subroutine, because the clean-up has to reset the addresses in
  // both places.
  for (int k = 0; k < 3; ++k) ASSERT_GE(put(-1, k), 0);
  for (int k = 0; k < 2; ++k) ASSERT_GE(put(s, k), 0);
  store("R", {1});
  EXPECT_EQ(WDBcleanTester(db_), db_);
  for (int sub : {-1, s})
    for (int k = 0; k < (sub == -1 ? 3 : 2); ++k) {
      WDBkey key = zeroKey;
      key.rows = k;
      WDBpatternRow* row = WDBpatternInqRow(db_, sub, &key, WDB_BY_ROW);
      // The rows themselves must survive the clean-up; only their address ids change.
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->addressHi(), ADDR_ERROR_ID.hi);
      EXPECT_EQ(row->addressLo(), ADDR_ERROR_ID.lo);
      WDBpatternFree(db_, row);
    }
  // The register index went with the register file.
  EXPECT_EQ(WDBtesterRegCount(db_), 0);
  EXPECT_EQ(WDBtesterRegInqLength(db_, "R"), 0);
}

}  // namespace
