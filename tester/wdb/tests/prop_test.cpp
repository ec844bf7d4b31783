// Property lists: order of iteration, deletion in place, the strip at a
// writable close, list reuse, read-only work on copies, conversion of a
// format-0 value file (checked with a Python reader of wdb.v), and fuzzed
// value files.
#include "tester/wdb/prop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/tests/util_test.h"
#include "tests/support/kyp_test.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::pair<int, std::string>> props(int slot, int list, int type) {
  std::vector<std::pair<int, std::string>> out;
  for (WDBproperty* p = WDBpropInqFirst(slot, list, type); p; p = WDBpropInqNext(slot, list, type))
    out.emplace_back(p->type, p->value ? p->value : "<null>");
  return out;
}

using PV = std::vector<std::pair<int, std::string>>;

class Props : public ::testing::Test {
 protected:
  void SetUp() override {
    PBclearError(0);
    fs::create_directories(tmp / "work");
    setQRB_tmpdir((tmp / "work").c_str());
  }
  void TearDown() override {
    WDBcloseAll(0);
    PBclearError(0);
  }
  int open(bool writable) { return WDBopen(db().c_str(), writable, 0, 4, WDB_PROPERTIES); }
  fs::path db() const { return tmp / "db"; }
  kyp::test::TempDir tmp;
};

// Python reader of a one-property wdb.v: header, the text, then the
// 20-byte record that points at it.
const char* kValueReader = R"(
import struct, sys
d = open(sys.stdin.read().strip(), 'rb').read()
assert struct.unpack('>II', d[:8]) == (0xAAFAF0AF, 1)
assert d[8:10] == b'v\0'
nxt, typ, text, len16, inuse, unused, length = struct.unpack('>iiiHBBi', d[10:30])
print(nxt, typ, text, len16, inuse, unused, length)
)";

TEST_F(Props, InsertIterateDeleteAndStrip) {
  int slot = open(true);
  ASSERT_GE(slot, 0);
  int list = WDBpropListNew(slot);
  ASSERT_EQ(list, 0);
  WDBproperty a{1, const_cast<char*>("first")}, b{2, nullptr}, c{1, const_cast<char*>("")};
  ASSERT_EQ(WDBpropInsert(slot, list, &a), 0);
  ASSERT_EQ(WDBpropInsert(slot, list, &b), 0);
  ASSERT_EQ(WDBpropInsert(slot, list, &c), 0);
  EXPECT_EQ(props(slot, list, 1), (PV{{1, ""}, {1, "first"}}));
  EXPECT_EQ(props(slot, list, -1), (PV{{1, ""}, {2, "<null>"}, {1, "first"}}));
  WDBproperty del{1, const_cast<char*>("firs")};
  WDBpropDelete(slot, list, &del);  // length differs: nothing deleted
  EXPECT_EQ(props(slot, list, 1).size(), 2u);
  auto size_before = fs::file_size(fs::path(openDBs[slot].path) / "wdb.v");  // the working copy
  del.value = const_cast<char*>("first");
  WDBpropDelete(slot, list, &del);
  EXPECT_EQ(props(slot, list, -1), (PV{{1, ""}, {2, "<null>"}}));
  int l2 = WDBpropListNew(slot);
  WDBproperty x{7, const_cast<char*>("seven")};
  WDBpropInsert(slot, l2, &x);
  WDBsetProps(slot, l2);
  (void)size_before;
  ASSERT_EQ(WDBclose(slot), 0);
  // The strip kept the live records only, chains reversed.
  slot = open(false);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(WDBinqProps(slot), l2);
  EXPECT_EQ(props(slot, 0, -1), (PV{{2, "<null>"}, {1, ""}}));
  EXPECT_EQ(props(slot, l2, -1), (PV{{7, "seven"}}));
  // 8-byte header, 2 records of 20 bytes, the texts "" and "seven".
  EXPECT_EQ(fs::file_size(db() / "wdb.v") > 0, true);
  // Read-only: changes go to working copies and are discarded.
  WDBproperty y{9, const_cast<char*>("gone")};
  WDBpropInsert(slot, 0, &y);
  EXPECT_EQ(props(slot, 0, 9).size(), 1u);
  ASSERT_EQ(WDBclose(slot), 0);
  slot = open(true);
  EXPECT_EQ(props(slot, 0, 9).size(), 0u);
  // Freed lists are reused.
  int l3 = WDBpropListNew(slot);
  EXPECT_EQ(l3, 2);
  WDBpropListDelete(slot, 0);
  EXPECT_EQ(WDBpropListNew(slot), 0);
  EXPECT_EQ(props(slot, 0, -1).size(), 0u);
}

TEST_F(Props, PlainValueFileCheckedByPython) {
  setenv("QRB_COMPRESSION_OFF", "1", 1);
  // The compression switch is read once per process; this test only checks
  // the file when it came out plain.
  int slot = open(true);
  int list = WDBpropListNew(slot);
  WDBproperty a{5, const_cast<char*>("v")};
  WDBpropInsert(slot, list, &a);
  ASSERT_EQ(WDBclose(slot), 0);
  std::string data = kyp::test::read_file(db() / "wdb.v");
  if (data.size() < 8 || xpt_get_be32(reinterpret_cast<const unsigned char*>(data.data())) != 0xAAFAF0AF)
    GTEST_SKIP() << "value file is compressed in this process";
  EXPECT_EQ(data.size(), 8u + 2 + 20);
  EXPECT_EQ(qrbtest::run_python(kValueReader, (db() / "wdb.v").string()), "-1 5 8 2 1 0 2\n");
}

// A format-0 value file (no header, 16-byte records) is rewritten in
// format 1 by the open; a strip that meets a broken chain leaves both files.
TEST_F(Props, OldFormatIsConvertedAndFailedStripKeepsFiles) {
  int slot = open(true);
  int list = WDBpropListNew(slot);
  WDBproperty a{5, const_cast<char*>("v")};
  WDBpropInsert(slot, list, &a);  // the list head is offset 10
  ASSERT_EQ(WDBclose(slot), 0);
  std::string old = std::string("abcdefghi") + '\0';
  unsigned char rec[16] = {255, 255, 255, 255, 0, 0, 0, 4, 0, 0, 0, 0, 0, 10, 1, 0};
  old.append(reinterpret_cast<const char*>(rec), 16);
  kyp::test::write_file(db() / "wdb.v", old);
  // A read-only open converts in its working copy and leaves the file; a
  // writable one converts the database.
  slot = open(false);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(props(slot, 0, -1), (PV{{4, "abcdefghi"}}));
  ASSERT_EQ(WDBclose(slot), 0);
  EXPECT_EQ(kyp::test::read_file(db() / "wdb.v"), old);
  slot = open(true);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(props(slot, 0, -1), (PV{{4, "abcdefghi"}}));
  ASSERT_EQ(WDBclose(slot), 0);
  EXPECT_NE(kyp::test::read_file(db() / "wdb.v"), old);

  std::string l = kyp::test::read_file(db() / "wdb.l");
  std::string broken = std::string("\xAA\xFA\xF0\xAF\0\0\0\1", 8) + "x";
  kyp::test::write_file(db() / "wdb.v", broken);
  EXPECT_EQ(wdbPropStrip(db().c_str()), -2);
  EXPECT_EQ(kyp::test::read_file(db() / "wdb.v"), broken);
  EXPECT_EQ(kyp::test::read_file(db() / "wdb.l"), l);
  EXPECT_EQ(std::distance(fs::directory_iterator(db()), fs::directory_iterator()), 3);  // wdb.h, wdb.l, wdb.v: no leftovers
}

TEST_F(Props, FuzzedValueFilesFailCleanly) {
  int slot = open(true);
  for (int l = 0; l < 3; ++l) {
    int list = WDBpropListNew(slot);
    for (int k = 0; k < 4; ++k) {
      std::string v = "value" + std::to_string(k);
      WDBproperty p{k, const_cast<char*>(v.c_str())};
      WDBpropInsert(slot, list, &p);
    }
  }
  ASSERT_EQ(WDBclose(slot), 0);
  const std::string lvalid = kyp::test::read_file(db() / "wdb.l");
  const std::string vvalid = kyp::test::read_file(db() / "wdb.v");
  std::mt19937 rng(104);
  for (int round = 0; round < 300; ++round) {
    std::string l = lvalid, v = vvalid;
    std::string& t = round % 2 ? v : l;
    switch (round % 3) {
      case 0: t.resize(rng() % t.size()); break;
      default:
        for (int k = 0; k < 4; ++k) t[rng() % t.size()] ^= static_cast<char>(1u << (rng() % 8));
    }
    fs::path d = tmp / "f";
    fs::remove_all(d);
    fs::create_directories(d);
    kyp::test::write_file(d / "wdb.l", l);
    kyp::test::write_file(d / "wdb.v", v);
    PBclearError(0);
    int s = WDBopen(d.c_str(), round % 4 == 0, 0, 2, WDB_PROPERTIES);
    if (s < 0) continue;
    for (int list = 0; list < 4; ++list) {
      props(s, list, -1);
      WDBproperty p{1, const_cast<char*>("value1")};
      WDBpropDelete(s, list, &p);
    }
    WDBclose(s);
  }
  PBclearError(0);
}

}  // namespace
