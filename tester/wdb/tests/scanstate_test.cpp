// Scan states: the run-length coding of value arrays, the text forms in
// every radix, cell values, the 32-record cache with save and reopen,
// names and iteration, the stale name table, runs deleted with a named
// state, and damaged wdb.st files (refused, never overrun).
#include "tester/wdb/scanstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_files.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate_impl.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/zip/vpage_file.h"
#include "tests/support/kyp_test.h"

namespace {

// Checks scan states from the byte coding up to the file. The coding test calls encoder and
// decoder directly; the States tests write values as text or arrays, read them back through
// another form, and close and reopen the database to prove they reached wdb.st. Two tests also
// edit pages of that file while the database is closed, which exercises the recovery of the name
// table and the refusal of damaged data. A cell value is 1 for 0, 2 for 1, and 4 for X, which is
// also what a new state holds.
constexpr int kMask = WDB_SIGNALS | WDB_TIMEPLATES | WDB_PATTERNS | WDB_SCANSTATES;

int status(int db) { return WDBerrorStatus(static_cast<unsigned>(db), nullptr); }

// The returned text belongs to the caller and is freed here. A failed query becomes "<null>", so
// it can be compared like any other text.
std::string fmt(int db, int state, int element, int radix) {
  char* t = WDBinqStateFmt(db, state, element, radix);
  std::string s = t ? t : "<null>";
  std::free(t);
  return s;
}

// The query gets no buffer length, so n must be at least the number of cells in the element. A
// refused query gives an empty vector.
std::vector<int> values(int db, int state, int element, size_t n) {
  std::vector<unsigned char> out(n, 0);
  if (!WDBinqStateValue(db, state, element, out.data())) return {};
  return std::vector<int>(out.begin(), out.end());
}

TEST(ScanStateCoding, RunsAndRefusals) {
  std::vector<unsigned char> x(1000, 0x44);
  // A run is the byte, a 0, and the number of further repeats, low byte first: 1000 equal bytes
  // give 999 = 0x03E7, stored as E7 03.
  EXPECT_EQ(wdbScanStateEncode(x.data(), x.size()), (std::vector<unsigned char>{0x44, 0, 0xE7, 0x03}));
  // Runs of four stay literal; 0x10000 equal bytes split into two runs.
  std::vector<unsigned char> four{0x12, 0x12, 0x12, 0x12, 0x21};
  // A coded run takes four bytes, so coding four equal bytes would save nothing.
  EXPECT_EQ(wdbScanStateEncode(four.data(), four.size()), four);
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(20119);
  for (int round = 0; round < 300; ++round) {
    // The first round is longer than a 16-bit count can express; later ones can be empty, so the
    // decoder also meets data that is nothing but an end mark.
    size_t n = round == 0 ? 0x10001 : rng() % 300;
    std::vector<unsigned char> cells(n);
    // With three possible bytes, equal neighbours are common, and literals mix with runs.
    for (auto& c : cells) c = static_cast<unsigned char>(rng() % 3 == 0 ? 0x44 : 0x11 * (1 + rng() % 2));
    std::vector<unsigned char> coded = wdbScanStateEncode(cells.data(), n);
    // The encoder does not write the end mark. It looks like a run with count 0xFFFF, and the
    // caller has to append it.
    coded.insert(coded.end(), {0, 0xff, 0xff});
    std::vector<unsigned char> back(n, 0x44);
    size_t used = 0;
    ASSERT_EQ(wdbScanStateDecodeChecked(coded.data(), coded.size(), &back, &used), 0);
    EXPECT_EQ(back, cells);
    // The used length includes the end mark, so a reader can go on with whatever follows it.
    EXPECT_EQ(used, coded.size());
    if (n > 0) {  // one byte short of room: refused, not overrun
      std::vector<unsigned char> small(n - 1, 0x44);
      EXPECT_EQ(wdbScanStateDecodeChecked(coded.data(), coded.size(), &small, &used), 21);
    }
    // Without its end mark the data is refused.
    EXPECT_EQ(wdbScanStateDecodeChecked(coded.data(), coded.size() - 3, &back, &used), 22);
  }
  // A count that runs past the array, a cut count, random bytes.
  std::vector<unsigned char> big{0x44, 0, 0xff, 0xfe, 0, 0xff, 0xff};
  std::vector<unsigned char> ten(10, 0x44);
  size_t used = 0;
  EXPECT_EQ(wdbScanStateDecodeChecked(big.data(), big.size(), &ten, &used), 21);
  // Just one of the two count bytes is there; the decoder must not read the second.
  std::vector<unsigned char> cut{0x44, 0, 0x05};
  EXPECT_EQ(wdbScanStateDecodeChecked(cut.data(), cut.size(), &ten, &used), 22);
  for (int round = 0; round < 2000; ++round) {
    std::vector<unsigned char> junk(rng() % 40);
    // At least a quarter of the bytes are 0, so that many of them start a run. The result is not
    // compared, because random bytes may be valid; the decoder just has to stay inside both
    // buffers.
    for (auto& c : junk) c = static_cast<unsigned char>(rng() % 4 == 0 ? 0 : rng());
    std::vector<unsigned char> cells(rng() % 50, 0x44);
    wdbScanStateDecodeChecked(junk.data(), junk.size(), &cells, &used);
  }
}

class States : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (tmp_ / "db").string();
    setQRB_tmpdir(tmp_.path().c_str());
    open();
  }
  // A test that has closed its last database sets db_ to -1, or leaves it to the in-use check.
  void TearDown() override {
    if (db_ >= 0 && WDBinUse(db_)) WDBclose(db_);
  }
  // A failed ASSERT leaves this helper, not the test that called it.
  void open(int writable = 1) {
    db_ = WDBopen(dir_.c_str(), writable, 8, 8, kMask);
    ASSERT_GE(db_, 0);
  }
  // The database number is assigned anew; state and element ids stay valid across the reopen.
  void reopen() {
    ASSERT_EQ(WDBclose(db_), 0);
    open();
  }
  kyp::test::TempDir tmp_;
  std::string dir_;
  int db_ = -1;
};

TEST_F(States, TextFormsInEveryRadix) {
  int r = WDBscanRegisterCreate(db_, "R", 5, 0, 3);
  int s = WDBscanStateCreate(db_, "S");
  ASSERT_GE(s, 0);
  EXPECT_EQ(values(db_, s, r, 6), std::vector<int>(6, 4));  // a new state is all X
  // Six cells make two hex digits, the first of which covers just the upper two cells. In decimal
  // the whole element is a single X.
  EXPECT_EQ(fmt(db_, s, r, 3), "XX");
  EXPECT_EQ(fmt(db_, s, r, 2), "X");
  ASSERT_EQ(WDBsetStateFmt(db_, s, r, 3, "2F"), 1);
  // 2 fills the upper two cells with 1 0 and F the lower four with 1s. The same bits 101111 read
  // as 57 in octal and 47 in decimal.
  EXPECT_EQ(values(db_, s, r, 6), (std::vector<int>{2, 1, 2, 2, 2, 2}));
  EXPECT_EQ(fmt(db_, s, r, 3), "2F");
  EXPECT_EQ(fmt(db_, s, r, 1), "57");
  EXPECT_EQ(fmt(db_, s, r, 0), "101111");
  EXPECT_EQ(fmt(db_, s, r, 2), "47");
  int first = wdbScanElementInqByID(db_, r)->members.ids[0];
  // R[5] becomes Z while R[4] stays 0, so the first hex digit mixes Z with a number and reads "?".
  // F covers other cells and is unaffected; decimal has one figure for the element, so all of it
  // becomes "?".
  ASSERT_EQ(WDBsetStateFmt(db_, s, first, 0, "Z"), 1);
  EXPECT_EQ(fmt(db_, s, r, 3), "?F");
  EXPECT_EQ(fmt(db_, s, r, 2), "?");
  EXPECT_EQ(fmt(db_, s, first, 3), "Z");
  // Every radix both ways on the same value.
  for (int radix : {0, 1, 2, 3}) {
    ASSERT_EQ(WDBsetStateFmt(db_, s, r, 3, "2F"), 1);
    std::string text = fmt(db_, s, r, radix);
    // Clearing first proves that the text alone restores the value, not what an earlier write left
    // behind.
    ASSERT_EQ(WDBclearStateValue(db_, s, r), 1);
    ASSERT_EQ(WDBsetStateFmt(db_, s, r, radix, text.c_str()), 1) << radix;
    EXPECT_EQ(fmt(db_, s, r, 3), "2F") << radix;
  }
  // A single letter in decimal sets every cell, and lower case is accepted.
  ASSERT_EQ(WDBsetStateFmt(db_, s, r, 2, "z"), 1);
  EXPECT_EQ(fmt(db_, s, r, 1), "ZZ");
  // Too few digits: the leading cells are set, then status 24.
  ASSERT_EQ(WDBclearStateValue(db_, s, r), 1);
  EXPECT_EQ(WDBsetStateFmt(db_, s, r, 0, "10"), 0);
  EXPECT_EQ(status(db_), 24);
  // Digits are applied from the first cell on, so a failed call can leave a partly changed value:
  // 1 and 0 are set and four cells stay X.
  EXPECT_EQ(values(db_, s, r, 6), (std::vector<int>{2, 1, 4, 4, 4, 4}));
  EXPECT_EQ(WDBsetStateFmt(db_, s, r, 3, "G"), 0);
  EXPECT_EQ(status(db_), 24);
  EXPECT_EQ(WDBsetStateFmt(db_, s, r, 5, "1"), 0);
  EXPECT_EQ(status(db_), 12);
  EXPECT_EQ(WDBsetStateFmt(db_, s, first, 2, "1"), 0);  // a cell has no decimal form to set
  EXPECT_EQ(status(db_), 12);

  // Decimal limits: 40 cells refuse a number; 32 cells of 1 read -1;
  // a number wider than 31 cells keeps its low bits.
  int wide = WDBscanRegisterCreate(db_, "W", 39, 0, 0);
  EXPECT_EQ(WDBsetStateFmt(db_, s, wide, 2, "5"), 0);
  EXPECT_EQ(status(db_), 24);
  int w32 = WDBscanRegisterCreate(db_, "W32", 31, 0, 0);
  ASSERT_EQ(WDBsetStateFmt(db_, s, w32, 3, "FFFFFFFF"), 1);
  // 32 cells fill a signed 32-bit number, so all 1s come out negative.
  EXPECT_EQ(fmt(db_, s, w32, 2), "-1");
  int w31 = WDBscanRegisterCreate(db_, "W31", 30, 0, 0);
  // The number exceeds 64 bits and is still accepted. The next one, 2^32 + 1, shows which bits are
  // kept: its low 31 bits are 1.
  ASSERT_EQ(WDBsetStateFmt(db_, s, w31, 2, "99999999999999999999"), 1);
  ASSERT_EQ(WDBsetStateFmt(db_, s, w31, 2, "4294967297"), 1);  // 2^32 + 1
  EXPECT_EQ(fmt(db_, s, w31, 2), "1");
  EXPECT_EQ(WDBsetStateFmt(db_, s, w31, 2, "abc"), 0);
  EXPECT_EQ(status(db_), 24);

  // Values 0 and 5 are refused.
  std::vector<unsigned char> bad{1, 2, 0, 1, 1, 1};
  // The third value is 0, outside the accepted 1 to 4.
  EXPECT_EQ(WDBsetStateValue(db_, s, r, bad.data()), 0);
  EXPECT_EQ(status(db_), 26);
  EXPECT_EQ(wdbScanStateSetCell(db_, s, 1, 5), 0);
  EXPECT_EQ(status(db_), 26);
}

TEST_F(States, ManyStatesThroughTheCacheSurviveReopen) {
  int r = WDBscanRegisterCreate(db_, "R", 11, 0, 0);
  std::vector<int> ids;
  for (int i = 0; i < 40; ++i) {
    // States 4, 9, 14 and so on up to 39 have no name, which makes 8 unnamed and 32 named.
    int s = WDBscanStateCreate(db_, i % 5 == 4 ? nullptr : ("S" + std::to_string(i)).c_str());
    ASSERT_GE(s, 0);
    ids.push_back(s);
  }
  auto expect = [](int i) {
    char buf[8];
    // The values differ for all 40 states, since 39 * 97 = 3783 stays below 4096. State 1 gets 97,
    // written "061". A record mixed up with another would show.
    std::snprintf(buf, sizeof buf, "%03X", i * 97 % 4096);
    return std::string(buf);
  };
  // All states are written before the first is read. 40 exceed the 32 cached records, so the early
  // ones must be written out and loaded again.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(WDBsetStateFmt(db_, ids[i], r, 3, expect(i).c_str()), 1);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(fmt(db_, ids[i], r, 3), expect(i));
  EXPECT_EQ(WDBscanStateCreate(db_, "S0"), -1);
  EXPECT_EQ(status(db_), 7);
  // This counts named states, 40 - 8. That it equals the cache size is a coincidence.
  EXPECT_EQ(wdbScanStateCount(db_), 32);
  ASSERT_EQ(wdbScanStateRename(db_, ids[0], "FIRST"), 0);
  // The rename returns 0 on success and -2 on failure, for a name in use as well as for a state
  // without one.
  EXPECT_EQ(wdbScanStateRename(db_, ids[1], "FIRST"), -2);
  EXPECT_EQ(status(db_), 7);
  EXPECT_EQ(wdbScanStateRename(db_, ids[4], "X"), -2);  // unnamed
  ASSERT_EQ(wdbScanStateSetProp(db_, ids[2], 77), 0);
  reopen();
  for (int i = 0; i < 40; ++i) EXPECT_EQ(fmt(db_, ids[i], r, 3), expect(i)) << i;
  EXPECT_EQ(wdbScanStateInqByName(db_, "FIRST"), ids[0]);
  EXPECT_EQ(wdbScanStateInqByName(db_, "S0"), -1);
  EXPECT_EQ(status(db_), 8);
  EXPECT_EQ(WDBobjectInqByName(db_, "S7", 2), ids[7]);
  EXPECT_STREQ(wdbScanStateInqName(db_, ids[3]), "S3");
  EXPECT_EQ(wdbScanStateInqName(db_, ids[4]), nullptr);
  EXPECT_EQ(wdbScanStateInqProp(db_, ids[2]), 77);
  // A state whose property was not set reads -1; an id without a state reads -2.
  EXPECT_EQ(wdbScanStateInqProp(db_, ids[3]), -1);
  std::vector<int> walk;
  // The walk starts from number 0, ahead of the first state, and returns the named states in order
  // of their ids.
  for (int s = wdbScanStateNext(db_, 0x08000000); s != -1; s = wdbScanStateNext(db_, s)) walk.push_back(s);
  std::vector<int> named;
  for (int i = 0; i < 40; ++i)
    if (i % 5 != 4) named.push_back(ids[i]);
  EXPECT_EQ(walk, named);

  // Delete, then the stale-flag path of reading: the same names.
  ASSERT_EQ(wdbScanStateDelete(db_, ids[5]), 0);
  ASSERT_EQ(WDBclose(db_), 0);
  {
    // The file is edited while the database is closed. Checking magic, count and flag first makes
    // sure byte 12 really is the flag of this header layout.
    VPageFile* f = VPageOpen((dir_ + "/wdb.st").c_str(), 3);
    ASSERT_NE(f, nullptr);
    unsigned char* p = VPageRead(f, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(xpt_get_be32(p), 0xAFAF0F0Fu);
    EXPECT_EQ(xpt_get_be32s(p + 8), 31);
    EXPECT_EQ(p[12], 0);
    // Marks the stored name table as stale. The next open must still end up with the same names,
    // without S5, which was deleted before.
    p[12] = 1;
    VPageWrite(f, 0, 1);
    VPageUnreserve(f, 0);
    ASSERT_EQ(VPageClose(f), 0);
  }
  open();
  EXPECT_EQ(wdbScanStateCount(db_), 31);
  EXPECT_EQ(wdbScanStateInqByName(db_, "S5"), -1);
  EXPECT_EQ(wdbScanStateInqByName(db_, "S6"), ids[6]);
  EXPECT_EQ(fmt(db_, ids[6], r, 3), expect(6));
}

TEST_F(States, DeletingANamedStateDeletesItsRuns) {
  WDBsignalRec* in = WDBsignalNew();
  in->name = strdup("IN");
  in->direction = 0;
  int sig = WDBsignalAdd(db_, in);
  int c = WDBscanChainCreate(db_, "C", sig, -1);
  int r = WDBscanRegisterCreate(db_, "R", 2, 0, 0);
  ASSERT_EQ(WDBmemberInsert(db_, c, -1, r), 1);
  int named = WDBscanStateCreate(db_, "N"), unnamed = WDBscanStateCreate(db_, nullptr);
  WDBpatternRow* row = WDBpatternNew(db_);
  row->setType(WDB_ROW_SCAN);
  // The chain has no scan-out signal, so type 0 is used. The named state's run comes first, and
  // its removal must relink the row to the second run.
  ASSERT_GE(WDBcreateScanRun(db_, row, 0, c, named), 0);
  ASSERT_GE(WDBcreateScanRun(db_, row, 0, c, unnamed), 0);
  WDBkey key = zeroKey;
  ASSERT_GE(WDBpatternInsert(db_, -1, &key, WDB_BY_ROW, row), 0);
  WDBpatternFree(db_, row);
  // Deleting an unnamed state does not search the rows for its runs; deleting a named one does.
  // The unnamed state goes first to show that its run survives both deletions.
  ASSERT_EQ(wdbScanStateDelete(db_, unnamed), 0);
  ASSERT_EQ(wdbScanStateDelete(db_, named), 0);
  key = zeroKey;
  row = WDBpatternInqRowNoScan(db_, -1, &key, WDB_BY_ROW);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->ref(), -1);
  EXPECT_EQ(WDBinqStateVector(db_, row->ref()), unnamed);  // the unnamed state's run stays
  WDBpatternFree(db_, row);
  EXPECT_EQ(wdbScanStateInqProp(db_, named), -2);
}

TEST_F(States, DamagedFilesAreRefused) {
  int r = WDBscanRegisterCreate(db_, "R", 3, 0, 0);
  int s = WDBscanStateCreate(db_, "A");
  ASSERT_EQ(WDBsetStateFmt(db_, s, r, 3, "A"), 1);
  ASSERT_EQ(WDBclose(db_), 0);
  std::string path = dir_ + "/wdb.st";
  // Copies the page, lets fn change or resize the copy, and writes it back at its new size. The
  // copy is needed because the resize returns a new pointer, and p must not be used after it.
  auto patch = [&](int32_t page, auto fn) {
    VPageFile* f = VPageOpen(path.c_str(), 3);
    ASSERT_NE(f, nullptr);
    int32_t size = VPageSize(f, page);
    unsigned char* p = VPageRead(f, page);
    ASSERT_NE(p, nullptr);
    std::vector<unsigned char> bytes(p, p + size);
    fn(bytes);
    unsigned char* q = VPageResize(f, page, static_cast<int32_t>(bytes.size()));
    ASSERT_NE(q, nullptr);
    std::memcpy(q, bytes.data(), bytes.size());
    VPageWrite(f, page, 1);
    VPageUnreserve(f, page);
    ASSERT_EQ(VPageClose(f), 0);
  };
  // Every case starts from this undamaged copy; otherwise the damage of one case would add to the
  // next.
  std::string keep = path + ".keep";
  ASSERT_EQ(std::system(("cp " + path + " " + keep).c_str()), 0);
  // loadStatus counts just for cases where the open succeeds; it is the status left by the first
  // attempt to read the state.
  struct Case {
    const char* what;
    int32_t page;
    void (*fn)(std::vector<unsigned char>&);
    bool openFails;
    int loadStatus;
  };
  // Page 0 is the header, 1 the run index, 2 the names, 3 the record of state A. A record starts
  // with the name and its 0 byte, then the coded cells. In "count past the array" the bytes 10 27
  // are 0x2710, asking for 10001 bytes. The last case has valid cells but the name B, while the
  // index knows A.
  const Case cases[] = {
      {"wrong magic", 0, [](std::vector<unsigned char>& b) { b[0] ^= 1; }, true, 0},
      {"version 2", 0, [](std::vector<unsigned char>& b) { b[7] = 2; }, true, 0},
      {"run outside the file", 1, [](std::vector<unsigned char>& b) { xpt_put_be32s(b.data() + 4, 900); }, true, 0},
      {"run count too large", 1, [](std::vector<unsigned char>& b) { xpt_put_be32s(b.data(), 9); }, true, 0},
      {"names do not match runs", 2, [](std::vector<unsigned char>& b) { b.assign({0}); }, true, 0},
      {"no end mark", 3, [](std::vector<unsigned char>& b) { b.resize(4); }, false, 22},
      {"count past the array", 3,
       [](std::vector<unsigned char>& b) { b = {'A', 0, 0x44, 0, 0x10, 0x27, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}; },
       false, 21},
      {"name not in the index", 3,
       [](std::vector<unsigned char>& b) { b = {'B', 0, 0x44, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}; }, false, 21},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(std::system(("cp " + keep + " " + path).c_str()), 0);
    patch(c.page, c.fn);
    db_ = WDBopen(dir_.c_str(), 0, 8, 8, kMask);
    // Damage in the header or index pages is found while opening, which leaves no database to
    // close. A damaged record goes unnoticed until the state is first used.
    if (c.openFails) {
      EXPECT_LT(db_, 0) << c.what;
      continue;
    }
    ASSERT_GE(db_, 0) << c.what;
    EXPECT_EQ(fmt(db_, s, r, 3), "<null>") << c.what;
    EXPECT_EQ(status(db_), c.loadStatus) << c.what;
    WDBclose(db_);
  }
  // The last database is closed already, so TearDown must not touch its number.
  db_ = -1;
}

}  // namespace

namespace {

// A read-only database works on a copy of wdb.st: its states reach a file
// only through a save into another directory.
TEST_F(States, ReadOnlyStatesReachAFileThroughSaveAs) {
  int r = WDBscanRegisterCreate(db_, "R", 3, 0, 3);
  ASSERT_GE(WDBscanStateCreate(db_, "KEPT"), 0);
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = WDBopen(dir_.c_str(), 0, 8, 8, kMask);
  ASSERT_GE(db_, 0);
  // Creating and setting states is allowed although the database was opened read-only.
  int s = WDBscanStateCreate(db_, "NEW");
  ASSERT_EQ(WDBsetStateFmt(db_, s, r, 3, "9"), 1);
  std::string other = (tmp_ / "other").string();
  ASSERT_EQ(WDBsaveAs(db_, other.c_str()), 0);
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
  EXPECT_EQ(wdbScanStateInqByName(db_, "NEW"), -1);  // the original is untouched
  EXPECT_GE(wdbScanStateInqByName(db_, "KEPT"), 0);
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = WDBopen(other.c_str(), 1, 8, 8, kMask);
  ASSERT_GE(db_, 0);
  // The state keeps its id in the saved copy, so runs that refer to it would still match.
  EXPECT_EQ(wdbScanStateInqByName(db_, "NEW"), s);
  EXPECT_EQ(fmt(db_, s, r, 3), "9");
}

}  // namespace

// The object layer's name queries reach scan states (class 8) through the
// scan-state index: a named state reads and renames, an unnamed one reads
// as no name, and a name already taken is refused.
TEST_F(States, ObjectNameAndRenameOfScanStates) {
  int named = WDBscanStateCreate(db_, "FIRST"), other = WDBscanStateCreate(db_, "OTHER");
  int unnamed = WDBscanStateCreate(db_, nullptr);
  ASSERT_GE(named, 0);
  ASSERT_GE(other, 0);
  ASSERT_GE(unnamed, 0);
  // The name is a separate copy that the caller frees.
  char* name = WDBobjectName(db_, named);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "FIRST");
  std::free(name);
  EXPECT_EQ(status(db_), 0);
  EXPECT_EQ(WDBobjectName(db_, unnamed), nullptr);
  // Null with status 0 means the state has no name; a failure would leave a status other than 0.
  EXPECT_EQ(status(db_), 0);

  EXPECT_EQ(WDBobjectRename(db_, named, "SECOND"), 1);
  EXPECT_EQ(status(db_), 0);
  EXPECT_EQ(WDBobjectInqByName(db_, "SECOND", 2), named);
  // The old name must leave the index along with the rename, or both would find the state.
  EXPECT_EQ(WDBobjectInqByName(db_, "FIRST", 2), -1);
  name = WDBobjectName(db_, named);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "SECOND");
  std::free(name);

  EXPECT_EQ(WDBobjectRename(db_, named, "OTHER"), 0);
  EXPECT_EQ(status(db_), 7);
  EXPECT_EQ(WDBobjectRename(db_, unnamed, "X"), 0);
  // Here the refusal for a state without a name is status 21, distinct from 7 for a name in use.
  EXPECT_EQ(status(db_), 21);

  // Shows that the rename reached the file and was not just made in the index in memory.
  reopen();
  name = WDBobjectName(db_, named);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "SECOND");
  std::free(name);
}
