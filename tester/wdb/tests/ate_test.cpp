// Tester part: wdbate.h and the sections of wdbate.d written, read back and
// checked by an independent Python reader; the settings and the
// pin-to-register-column map; timing generators, time sets and wave sets;
// refused headers and data files; tester files removed and copied; a save
// killed at each write.
#include "tester/wdb/ate.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_string.h"
#include "tester/util/tests/util_test.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/tester.h"
#include "tester/wdb/timeplate.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

// Opens a real database in a temporary directory for each test, drives the tester part through its
// public calls, and compares answers and files with expected values. File contents are checked in
// two ways: by reopening the database and by a Python parser that shares no code with the writer.
// An open database works on a copy, whose path work() gives, and closing it brings dir_ up to
// date. Tests that plant bytes in dir_ therefore close the database first and set db_ to -1, which
// keeps TearDown from closing the slot twice.
constexpr int kMask = WDB_PINS | WDB_SIGNALS | WDB_TIMEPLATES | WDB_ATE;

// An independent reader of wdbate.h and wdbate.d:
// prints the header, then the four sections of the data file, one item a line.
const char* kAteReader = R"(
import struct, sys
d = sys.stdin.read().strip()
h = open(d + '/wdbate.h', 'rb').read()
v, t, rf, cw, n = struct.unpack('>5i', h[:20])
assert len(h) == 20 + 4 * n
print('H', v, t, rf, cw, list(struct.unpack('>%di' % n, h[20:])))
b = open(d + '/wdbate.d', 'rb').read()
p = 0
def i32():
    global p; x = struct.unpack('>i', b[p:p+4])[0]; p += 4; return x
def i16():
    global p; x = struct.unpack('>h', b[p:p+2])[0]; p += 2; return x
def tm():
    hi = i32(); lo = i32(); return hi * 10**9 + lo
def text():
    global p; n = i32()
    if n == 0: return None
    s = b[p:p+n]; p += n; assert s[-1] == 0; return s[:-1].decode()
nf = i32()
for k in range(nf):
    n = i32()
    if n == 0: print('F', k, None); continue
    name = b[p:p+n-1].decode(); p += n
    code = b[p]; p += 1
    num = i32(); sc = i32(); shapes = b[p:p+sc].decode(); p += sc
    print('F', k, name, code, num, shapes)
sets = i32(); ntg = i32()
print('T', sets, ntg)
for g in range(ntg):
    name = text(); spare = i32(); edges = i32(); kind = i32()
    print('G', name, spare, edges, kind)
    for s in range(sets):
        prop = i32(); rep = i32(); per = tm(); pv = text()
        times = [tm() for _ in range(edges)]
        evs = [text() for _ in range(edges)]
        print('S', prop, rep, per, pv, times, evs)
cap = i32()
print('C', cap)
for k in range(cap):
    i = i32(); sp = i32(); tg = i32(); np_ = i16()
    print('P', i, sp, tg, [i32() for _ in range(np_)])
nw = i32()
for k in range(nw):
    print('W', [i32() for _ in range(6)])
assert p == len(b), (p, len(b))
)";

std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
void spit(const std::string& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
// Builds a file image of big-endian 32-bit words, the '>i' items of the Python reader: be({1, -1})
// gives the bytes 00 00 00 01 ff ff ff ff.
std::string be(std::initializer_list<int32_t> words) {
  std::string s(words.size() * 4, '\0');
  size_t i = 0;
  for (int32_t w : words) xpt_put_be32(reinterpret_cast<unsigned char*>(&s[4 * i++]), static_cast<uint32_t>(w));
  return s;
}

class Ate : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (tmp_ / "db").string();
    db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db_, 0);
  }
  void TearDown() override {
    if (db_ >= 0) WDBclose(db_);
  }
  void reopen() {
    ASSERT_EQ(WDBclose(db_), 0);
    db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
    ASSERT_GE(db_, 0);
  }
  // Splits a period in picoseconds at 10^9 into the two words of TIME: 100000 becomes {0, 100000}
  // and 1000000005 would become {1, 5}. The result is the plate id that tests enter into time
  // sets.
  int plate(const char* name, int64_t ps) {
    WDBtimePlate* p = WDBtimePlateNew();
    p->name = PBcopyStr(name);
    p->period = TIME{static_cast<int32_t>(ps / 1000000000), static_cast<int32_t>(ps % 1000000000)};
    return WDBtimePlateInsert(db_, p);
  }
  kyp::test::TempDir tmp_;
  // The working copy the open database reads and writes.
  std::string work() const { return openDBs[db_].path; }
  std::string dir_;
  int db_ = -1;
};

TEST_F(Ate, NewPartDefaultsFilesAndMap) {
  for (const char* f : {"wdbate.r", "wdbate.ak", "wdbate.ad"}) EXPECT_TRUE(fs::exists(work() + "/" + f)) << f;
  EXPECT_EQ(WDBateVersionInq(db_), 11);
  EXPECT_EQ(WDBateTypeInq(db_), 0x2000000);
  EXPECT_EQ(WDBateTypeStringInq(db_), nullptr);
  EXPECT_EQ(WDBregFieldsInq(db_), -1);
  EXPECT_EQ(WDBcheckWidthInq(db_), -1);
  WDBateTypeSet(db_, 1 << 3);
  EXPECT_STREQ(WDBateTypeStringInq(db_), "BETA2");
  WDBateTypeSet(db_, 3);  // two bits: no family
  EXPECT_EQ(WDBateTypeStringInq(db_), nullptr);
  // The map grows by 50; negative pins are refused rather than indexing before it.
  EXPECT_EQ(WDBpinToRegColSet(db_, 120, 4), 0);
  EXPECT_EQ(WDBpinToRegColInq(db_, 120), 4);
  EXPECT_EQ(WDBpinToRegColInq(db_, 119), -1);
  EXPECT_EQ(WDBpinToRegColInq(db_, 121), -1);
  EXPECT_EQ(WDBpinToRegColSet(db_, -1, 4), -2);
  EXPECT_EQ(WDBpinToRegColInq(db_, -1), -1);
  EXPECT_EQ(WDBpinToRegColInq(db_, -100000), -1);
  // A tester pin with a signal answers the column queries.
  WDBpinRec* p = WDBpinNew();
  p->name = PBcopyStr("ch");
  p->numberText = PBcopyStr("33");
  p->number = 33;
  int pid = WDBATEpinInsert(db_, p);
  WDBidInsert(&WDBATEpinInqByID(db_, pid)->signals, 77);
  // The map links the column to the pin's id, not to its number. The inverse queries go from
  // column 9 to pid, and from there through the pin record to number 33 and signal id 77.
  WDBpinToRegColSet(db_, pid, 9);
  EXPECT_EQ(WDBregColToPinInq(db_, 9), pid);
  EXPECT_EQ(WDBregColToPinNumInq(db_, 9), 33);
  EXPECT_EQ(WDBregColToSigInq(db_, 9), 77);
  EXPECT_EQ(WDBregColToSignalInq(db_, 9), nullptr);  // no signal 77
  EXPECT_EQ(WDBregColToPinInq(db_, 55), -1);
  EXPECT_EQ(WDBatePinsUsed(db_), 1);
}

TEST_F(Ate, RoundTripAgainstPythonReader) {
  WDBateVersionSet(db_, 11);
  WDBregFieldsSet(db_, 6);
  WDBcheckWidthSet(db_, 12);
  WDBpinToRegColSet(db_, 0, 5);
  // Pin 1 gets no column, so the header must carry the three words 5, -1, 7: the map is written up
  // to the highest pin set, not up to its grown capacity.
  WDBpinToRegColSet(db_, 2, 7);
  int a = plate("A", 100000), b = plate("B", 100000);
  ASSERT_GE(b, 0);
  int t0 = WDBtgNew(db_, "TG0", 1, 2);
  int t1 = WDBtgNew(db_, "TG1", 4, 1);
  ASSERT_EQ(WDBtgEdgeInsert(db_, 1, t0, 1, TIME{1, 5}), 0);  // creates timing sets 0 and 1
  WDBtgSetRepCount(db_, 1, t0, 3);
  // Indexing timingSets directly is valid only because the edge insert above created sets 0 and 1
  // in both TGs, including TG1, which received no edge time.
  WDBtgInqByID(db_, t0)->timingSets[1].edgeVariables[1] = "tEdge";
  WDBtgInqByID(db_, t1)->timingSets[0].repPeriodVariable = "tRep";
  WDBtimeSet* ts = WDBtimeSetNew();
  ts->tgTimingSet = 1;
  WDBidInsert(&ts->timePlates, a);
  WDBidInsert(&ts->timePlates, b);
  int isNew = 0;
  ASSERT_EQ(WDBtimeSetInsert(db_, ts, &isNew), 0);
  EXPECT_EQ(isNew, 1);
  for (int k = 0; k < 8; ++k) {
    WDBwaveSet* w = WDBwaveSetNew();
    w->values[0] = k;
    ASSERT_EQ(WDBwaveSetInsert(db_, w, &isNew), k);
  }
  // Leaves positions 0, 4 and 7. The holes are not written, so the file holds three wave sets
  // under their old ids, whereas the time-set table is written with its empty slots up to capacity
  // 10.
  for (int k : {1, 2, 3, 5, 6}) WDBwaveSetDelete(db_, k);
  ASSERT_EQ(WDBateSave(db_, nullptr), 0);
  // An S line gives property list, repeat count, repeat period, its variable, edge times and edge
  // variables; the two S lines after a G are timing sets 0 and 1. TIME{1, 5} appears as 1 * 10^9 +
  // 5 = 1000000005, and an unset time as eighteen nines, which is maxTIME.
  const std::string expect =
      "H 11 33554432 6 12 [5, -1, 7]\n"
      "T 2 2\n"
      "G TG0 -1 2 1\n"
      "S -1 0 999999999999999999 None [999999999999999999, 999999999999999999] [None, None]\n"
      "S -1 3 999999999999999999 None [999999999999999999, 1000000005] [None, 'tEdge']\n"
      "G TG1 -1 1 4\n"
      "S -1 0 999999999999999999 tRep [999999999999999999] [None]\n"
      "S -1 0 999999999999999999 None [999999999999999999] [None]\n"
      "C 10\n"
      "P 0 -1 1 [" + std::to_string(a) + ", " + std::to_string(b) + "]\n" +
      [] {
        std::string s;
        for (int k = 1; k < 10; ++k) s += "P -1 -1 -1 []\n";
        return s;
      }() +
      "W [0, 0, -1, -1, -1, -1]\nW [4, 4, -1, -1, -1, -1]\nW [7, 7, -1, -1, -1, -1]\n";
  // The reader also asserts that it has consumed the data file to its last byte, so surplus bytes
  // fail even when the printed items would match.
  EXPECT_EQ(qrbtest::run_python(kAteReader, work()), expect);
  reopen();
  EXPECT_EQ(WDBregFieldsInq(db_), 6);
  EXPECT_EQ(WDBcheckWidthInq(db_), 12);
  EXPECT_EQ(WDBregColToPinInq(db_, 7), 2);
  EXPECT_EQ(WDBregColToPinInq(db_, 9), -1);
  EXPECT_EQ(WDBtgInqNumTimeSets(db_), 2);
  EXPECT_EQ(WDBtgInqByName(db_, "TG1", &isNew), 1);
  EXPECT_EQ(isNew, 4);
  EXPECT_EQ(WDBtgInqByEdge(db_, 1, 0, 1), (TIME{1, 5}));
  EXPECT_EQ(WDBtgInqRepCount(db_, 1, 0), 3);
  EXPECT_EQ(WDBtgInqByID(db_, 0)->timingSets[1].edgeVariables[1], "tEdge");
  EXPECT_EQ(WDBtgInqByID(db_, 1)->timingSets[0].repPeriodVariable, "tRep");
  EXPECT_EQ(WDBtimeSetInqIndex(db_, 0), 1);
  // WDBtimeSet has no period field: the answer comes from plates A and B, so this also shows that
  // the stored plate ids still resolve after the reopen.
  EXPECT_EQ(WDBtimeSetInqPeriod(db_, 0), (TIME{0, 100000}));
  // Wave sets come back packed at 0..2 with their stored ids.
  EXPECT_EQ(WDBwaveSetInqCount(db_), 3);
  EXPECT_EQ(WDBwaveSetInqByID(db_, 2)->id, 7);
  EXPECT_EQ(WDBwaveSetInqLargestID(db_), 7);
  // The first 30 characters are exactly the H line with its newline, so this compares the header
  // that the close brought to dir_.
  EXPECT_EQ(qrbtest::run_python(kAteReader, dir_).substr(0, 30), expect.substr(0, 30));
}

// wdbate.h of version 10 and a data file without variable texts (as older
// writers left it) read with no bindings; a new TG lifts the version to 11.
TEST_F(Ate, Version10DataHasNoBindings) {
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = -1;
  spit(dir_ + "/wdbate.h", be({10, 0x2000000, -1, -1, 3, 5, -1, 7}));
  // In order: no pin formats, one timing set, one TG, name length 2 counting the NUL; then spare
  // -1, one edge, kind 2, property list -1, repeat count 0, period {0, 100}, edge {0, 42}, no time
  // sets, no wave sets. The explicit length 2 is needed because a string built from the bare
  // literal would stop at the NUL.
  std::string d = be({0, 1, 1, 2}) + std::string("G\0", 2) + be({-1, 1, 2, -1, 0, 0, 100, 0, 42, 0, 0});
  spit(dir_ + "/wdbate.d", d);
  db_ = WDBopen(dir_.c_str(), 1, 8, 8, kMask);
  ASSERT_GE(db_, 0);
  EXPECT_EQ(ateVersion, 10);
  EXPECT_EQ(WDBregColToPinInq(db_, 7), 2);
  ASSERT_NE(WDBtgInqByID(db_, 0), nullptr);
  EXPECT_EQ(WDBtgInqByID(db_, 0)->name, "G");
  EXPECT_EQ(WDBtgInqByEdge(db_, 0, 0, 0), (TIME{0, 42}));
  EXPECT_EQ(WDBtgInqByID(db_, 0)->timingSets[0].edgeVariables[0], "");
  EXPECT_EQ(WDBtgInqCnt(db_, 4), 1);
  int n = 0;
  // Kind 4 means all TGs to WDBtgInqCnt but exactly kind 4 to WDBtgInqAll. "G" has kind 2, so it
  // is counted above yet gives a null list here; "H", added next with kind 4, is then the one
  // entry.
  EXPECT_EQ(WDBtgInqAll(db_, 4, &n), nullptr);
  EXPECT_EQ(WDBtgNew(db_, "H", 4, 0), 1);
  EXPECT_EQ(WDBateVersionInq(db_), 11);
  int* all = WDBtgInqAll(db_, 4, &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(all[0], 1);
  std::free(all);
}

// Headers and data files with unsafe counts are refused (open fails, the
// message names the directory); an absent data file opens empty.
TEST_F(Ate, RefusedHeadersAndDataFiles) {
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = -1;
  // Five zero words: pin formats, TG timing sets, TGs, time-set capacity and wave sets. A refused
  // case that uses this data can only be refused for its header.
  const std::string okData = be({0, 0, 0, 0, 0});
  struct Case {
    std::string header, data;
    bool opens;
  } cases[] = {
      {be({11, 1, -1, -1, 2, 4, 5}), okData, true},
      {be({11, 1, -1, -1, 3, 4, 5}), okData, false},           // map shorter than its count
      {be({11, 1, -1, -1, -1}), okData, false},                // negative map length
      {be({11, 1, -1, -1, 0x7fffffff, 1}), okData, false},     // absurd map length
      {be({11, 1, -1}), okData, false},                        // short header
      {be({11, 1, -1, -1, 0}), be({-1}), false},               // pin formats negative
      {be({11, 1, -1, -1, 0}), be({0, 0x7fffffff, 0}), false}, // TG timing sets absurd
      {be({11, 1, -1, -1, 0}), be({0, 1, 0x7fffffff}), false}, // TGs absurd
      {be({11, 1, -1, -1, 0}), be({0, 1, 1, 2}) + std::string("G\0", 2) + be({-1, 40000, 2}), false},  // edges
      {be({11, 1, -1, -1, 0}), be({0, 0, 0, 0x7fffffff}), false},           // time-set capacity
      {be({11, 1, -1, -1, 0}), be({0, 0, 0, 1, 0, -1, 0}) + std::string("\x7f\xff", 2), false},  // plates
      {be({11, 1, -1, -1, 0}), be({0, 0, 0, 0, 0x10000000}), false},        // wave sets
      {be({11, 1, -1, -1, 0}), be({0, 0, 0, 0, -3}), false},
      {be({11, 1, -1, -1, 0}), "", true},                                   // no data file
      // Version 10: a TG of no edges in two timing sets, 16 bytes each.
      {be({10, 1, -1, -1, 0}), be({0, 2, 1, 0, -1, 0, 1, -1, 0, 0, 5, -1, 0, 0, 5, 0, 0}), true},
  };
  for (const Case& c : cases) {
    spit(dir_ + "/wdbate.h", c.header);
    if (c.data.empty())
      fs::remove(dir_ + "/wdbate.d");
    else
      spit(dir_ + "/wdbate.d", c.data);
    testing::internal::CaptureStderr();
    int db = WDBopen(dir_.c_str(), 0, 8, 8, kMask);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(db >= 0, c.opens) << err;
    if (!c.opens) {
      EXPECT_NE(err.find(dir_), std::string::npos) << err;
    }
    if (db >= 0) {
      // Byte 3 is the low byte of the big-endian version word. It is 10 only in the last case,
      // which is also the only accepted one that holds a TG.
      EXPECT_EQ(WDBtgInqCnt(db, 4), c.header[3] == 10 ? 1 : 0);
      EXPECT_EQ(WDBwaveSetInqCount(db), 0);
      WDBclose(db);
    }
  }
}

TEST_F(Ate, TimeSetsAndTimingGenerators) {
  int a = plate("A", 100000), b = plate("B", 200000), c = plate("C", 100000);
  // Builds a set that the caller still owns. A set entered as new passes to the table; one that is
  // refused (-1) or matched with an equal set (isNew 0) stays with the caller, who must free it,
  // as done for bad and dup.
  auto make = [&](int tgSet, std::initializer_list<int> plates) {
    WDBtimeSet* s = WDBtimeSetNew();
    s->tgTimingSet = tgSet;
    for (int p : plates) WDBidInsert(&s->timePlates, p);
    return s;
  };
  int isNew = 0;
  WDBtimeSet* bad = make(0, {a, b});
  testing::internal::CaptureStderr();
  EXPECT_EQ(WDBtimeSetInsert(db_, bad, &isNew), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("same cycle length"), std::string::npos);
  WDBtimeSetFree(bad);
  int t = WDBtgNew(db_, "T", 1, 1);
  // Position k refers to TG timing set k, and the edge time 10 * k marks that timing set, so a
  // later shift shows in the times.
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(WDBtimeSetInsert(db_, make(k, {a, c}), &isNew), k);
    WDBtgEdgeInsert(db_, k, t, 0, TIME{0, 10 * k});
  }
  WDBtimeSet* dup = make(2, {a, c});
  EXPECT_EQ(WDBtimeSetInsert(db_, dup, &isNew), 2);
  EXPECT_EQ(isNew, 0);
  WDBtimeSetFree(dup);
  // Deleting the set of TG timing set 1 moves 2 and 3 down.
  WDBtimeSetDelete(db_, 1);
  // Positions are stable: slot 1 stays empty, and the sets at 2 and 3 keep their places while the
  // TG timing set they refer to drops by one. The times move along, so position 2 still leads to
  // 20 and position 3 to 30. The number of timing sets stays 4.
  EXPECT_EQ(WDBtimeSetInqByID(db_, 1), nullptr);
  EXPECT_EQ(WDBtimeSetInqIndex(db_, 2), 1);
  EXPECT_EQ(WDBtimeSetInqIndex(db_, 3), 2);
  EXPECT_EQ(WDBtgInqByEdge(db_, 1, t, 0), (TIME{0, 20}));
  EXPECT_EQ(WDBtgInqByEdge(db_, 2, t, 0), (TIME{0, 30}));
  EXPECT_EQ(WDBtgInqNumTimeSets(db_), 4);
  int n = 0;
  int* all = WDBtimeSetInqAll(db_, &n);
  ASSERT_EQ(n, 3);
  std::free(all);
  // An edge of timing set 7 creates 4..7 unset.
  ASSERT_EQ(WDBtgEdgeInsert(db_, 7, t, 0, TIME{0, 1}), 0);
  EXPECT_EQ(WDBtgInqNumTimeSets(db_), 8);
  EXPECT_EQ(WDBtgInqByEdge(db_, 5, t, 0), maxTIME);
  // Edge counts beyond 16 bits are refused at creation and at save.
  EXPECT_EQ(WDBtgNew(db_, "big", 1, 32768), -1);
  EXPECT_EQ(WDBtgNew(db_, "ok", 1, 32767), 1);
  // Writing the record directly gets past the check in WDBtgNew, so the save has to refuse the
  // count itself. It is put back afterwards so that the next failed save can only come from the
  // time set.
  WDBtgInqByID(db_, 1)->edgeCount = 40000;
  testing::internal::CaptureStderr();
  EXPECT_EQ(WDBateSave(db_, nullptr), -2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error saving timing generator data"), std::string::npos);
  WDBtgInqByID(db_, 1)->edgeCount = 32767;
  // More than 32767 plates in a time set cannot be saved.
  WDBtimeSet* huge = WDBtimeSetNew();
  // The plate list keeps duplicates and the insert sets no limit at 32767. The limit belongs to
  // the file, where the plate count of a time set is a 16-bit word.
  for (int k = 0; k < 40000; ++k) WDBidInsert(&huge->timePlates, a);
  ASSERT_GE(WDBtimeSetInsert(db_, huge, &isNew), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WDBateSave(db_, nullptr), -2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Timeset Overflow"), std::string::npos);
  WDBtimeSetCutTimePlate(db_, huge->id, a);
  EXPECT_EQ(huge->timePlates.len, 0);  // every occurrence goes
  WDBtimeSetDelete(db_, huge->id);
  EXPECT_EQ(WDBateSave(db_, nullptr), 0);
}

TEST_F(Ate, DeleteAndCopyTesterFiles) {
  ASSERT_EQ(WDBateSave(db_, nullptr), 0);
  spit(work() + "/WDBOPCODE1", "x");
  spit(work() + "/wdbopcode.x", "y");
  spit(work() + "/wdbop", "z");
  std::string other = (tmp_ / "other").string();
  fs::create_directories(other);
  ASSERT_EQ(WDBateCopy(other.c_str(), work().c_str()), 0);
  for (const char* f : {"wdbate.h", "wdbate.ak", "wdbate.ad", "wdbate.r", "wdbate.d"})
    EXPECT_TRUE(fs::exists(other + "/" + f)) << f;
  EXPECT_FALSE(fs::exists(other + "/WDBOPCODE1"));
  spit(other + "/WdbOpCode2", "q");
  // Removes less than WDBateDelete: wdbate.ak and the opcode file go, but wdbate.d stays, while
  // WDBateDelete below clears that one as well.
  WDBateDelAR(other.c_str());
  EXPECT_FALSE(fs::exists(other + "/wdbate.ak"));
  EXPECT_FALSE(fs::exists(other + "/WdbOpCode2"));
  EXPECT_TRUE(fs::exists(other + "/wdbate.d"));
  EXPECT_EQ(WDBateDelete(work().c_str(), 0), 0);
  for (const char* f : {"wdbate.h", "wdbate.ak", "wdbate.ad", "wdbate.r", "wdbate.d", "WDBOPCODE1", "wdbopcode.x"})
    EXPECT_FALSE(fs::exists(work() + "/" + f)) << f;
  EXPECT_TRUE(fs::exists(work() + "/wdbop"));
}

// A save killed at each write leaves wdbate.h and wdbate.d old or new.
TEST_F(Ate, KilledSaveKeepsOldOrNewFiles) {
  WDBpinToRegColSet(db_, 0, 1);
  ASSERT_EQ(WDBateSave(db_, nullptr), 0);
  std::string oldH = slurp(work() + "/wdbate.h"), oldD = slurp(work() + "/wdbate.d");
  WDBpinToRegColSet(db_, 3, 2);
  WDBtgNew(db_, "T", 1, 2);
  WDBwaveSetInsert(db_, WDBwaveSetNew(), nullptr);
  std::string other = (tmp_ / "other").string();
  fs::create_directories(other);
  // Saving to another directory yields the new images while the working copy still holds the old
  // files that the killed saves start from.
  ASSERT_EQ(WDBateSave(db_, other.c_str()), 0);
  std::string newH = slurp(other + "/wdbate.h"), newD = slurp(other + "/wdbate.d");
  // Each step ends the child at a later call of the hook. Once step exceeds the number of calls a
  // save makes, the child finishes normally, and the check after the loop relies on such a
  // complete save having happened.
  for (int step = 0; step < 30; ++step) {
    // The child has its own copy of the unsaved changes, so ending it leaves the parent's memory
    // as it was and the next step saves the same state. _exit skips the exit handlers inherited
    // from the parent.
    pid_t pid = fork();
    if (pid == 0) {
      // Static because the lambda has no capture: it can read a static local but could not read
      // step.
      static int target;
      target = step;
      wdb::safeFileHook = [](int s) {
        if (s == target) _exit(9);
      };
      WDBateSave(db_, nullptr);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string h = slurp(work() + "/wdbate.h"), d = slurp(work() + "/wdbate.d");
    EXPECT_TRUE(h == oldH || h == newH) << step;
    EXPECT_TRUE(d == oldD || d == newD) << step;
  }
  EXPECT_EQ(slurp(work() + "/wdbate.d"), newD);
}

}  // namespace

namespace {

// Clean-up leaves an open empty tester part; without time plates the nuke
// still removes the tester files and reports -2.
TEST_F(Ate, CleanTesterAndNuke) {
  WDBpinRec* p = WDBpinNew();
  p->name = PBcopyStr("ch");
  p->extraText = PBcopyStr("x");
  int pid = WDBATEpinInsert(db_, p);
  WDBidInsert(&WDBATEpinInqByID(db_, pid)->auxIds, 4);
  WDBtgNew(db_, "T", 1, 1);
  WDBwaveSetInsert(db_, WDBwaveSetNew(), nullptr);
  WDBpinToRegColSet(db_, 1, 1);
  WDBateTypeSet(db_, 1);
  ASSERT_EQ(WDBateSave(db_, nullptr), 0);
  spit(work() + "/wdbopcodeA", "x");
  EXPECT_EQ(WDBcleanTester(db_), db_);
  EXPECT_FALSE(fs::exists(work() + "/wdbopcodeA"));
  EXPECT_FALSE(fs::exists(work() + "/wdbate.h"));
  EXPECT_TRUE(fs::exists(work() + "/wdbate.ak"));
  EXPECT_EQ(WDBateTypeInq(db_), 0x2000000);
  EXPECT_EQ(WDBtgInqCnt(db_, 4), 0);
  EXPECT_EQ(WDBwaveSetInqCount(db_), 0);
  EXPECT_EQ(WDBpinToRegColInq(db_, 1), -1);
  // The clean-up empties auxIds and extraText but keeps the pin record itself; the pin disappears
  // only with the nuke below.
  EXPECT_EQ(WDBATEpinInqByID(db_, pid)->auxIds.len, 0);
  EXPECT_EQ(WDBATEpinInqByID(db_, pid)->extraText, nullptr);
  // The clean-up removed wdbate.h, so it is written again to give the nuke a file to remove.
  ASSERT_EQ(WDBateSave(db_, nullptr), 0);
  EXPECT_EQ(WDBnukeAteData(db_), -2);  // no time plates, no signals
  EXPECT_FALSE(fs::exists(work() + "/wdbate.h"));
  EXPECT_EQ(WDBATEpinInqByID(db_, pid), nullptr);
  EXPECT_EQ(WDBcleanTester(-1), -1);
}

}  // namespace

namespace {

// Seeded mutations of a saved wdbate.h and wdbate.d: refused or accepted,
// never a fault (run under the sanitizers).
TEST_F(Ate, SeededFuzzOfHeaderAndDataReaders) {
  WDBpinToRegColSet(db_, 2, 3);
  int t = WDBtgNew(db_, "TG", 1, 2);
  WDBtgEdgeInsert(db_, 2, t, 1, TIME{0, 9});
  WDBtgInqByID(db_, t)->timingSets[0].edgeVariables[0] = "v";
  WDBtimeSet* ts = WDBtimeSetNew();
  ts->tgTimingSet = 1;
  WDBtimeSetInsert(db_, ts, nullptr);
  WDBwaveSetInsert(db_, WDBwaveSetNew(), nullptr);
  // No explicit save is needed: the close writes the files in dir_ that serve as the starting
  // images.
  ASSERT_EQ(WDBclose(db_), 0);
  db_ = -1;
  const std::string h0 = slurp(dir_ + "/wdbate.h"), d0 = slurp(dir_ + "/wdbate.d");
  std::mt19937 rng(20121);
  for (int round = 0; round < 300; ++round) {
    std::string h = h0, d = d0;
    std::string& target = rng() % 4 == 0 ? h : d;
    for (int k = rng() % 3; k >= 0; --k) {
      size_t at = rng() % target.size();
      switch (rng() % 3) {
        case 0: target[at] = static_cast<char>(rng()); break;
        case 1: target.erase(at, 1 + rng() % 4); break;
        default: target[at] = static_cast<char>(rng() % 2 ? 0x7f : 0xff); break;
      }
      // Erasing can leave nothing, and the next rng() % target.size() would then divide by zero.
      if (target.empty()) target = "x";
    }
    spit(dir_ + "/wdbate.h", h);
    spit(dir_ + "/wdbate.d", d);
    testing::internal::CaptureStderr();
    int db = WDBopen(dir_.c_str(), 0, 8, 8, kMask);
    testing::internal::GetCapturedStderr();
    if (db >= 0) {
      // An accepted file may have lost timing set 0 or its edges, so the query must cope with
      // indexes that do not exist.
      for (int g = 0; g < WDBtgInqCnt(db, 4); ++g) WDBtgInqByEdge(db, 0, g, 0);
      WDBclose(db);
    }
  }
}

}  // namespace
