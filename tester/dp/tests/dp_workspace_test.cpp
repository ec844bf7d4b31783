// Keyed workspaces: hand-worked cases, random operations against a Python
// model, and seeded mutations of saved workspace files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "tester/dp/dp_workspace.h"
#include "tester/util/pb_error.h"
#include "tester/util/sef.h"
#include "tester/util/tests/util_test.h"
#include "tests/support/kyp_test.h"

namespace {

struct DpFixture : ::testing::Test {
  void SetUp() override {
    DPinit(dir.path().c_str());
    PBclearError();
  }
  void TearDown() override {
    for (int i = 1; i <= DP_MAX_WS; ++i) DPsave(i);
    PBclearError();
  }
  kyp::test::TempDir dir;
  std::string stem(const char* n) { return (dir / n).string(); }
};

DProwAddress tkey(int hi, int lo) { return DProwAddress{2, hi, lo, nullptr}; }

std::string stack() { return qrbtest::dump_error_stack(); }

TEST_F(DpFixture, PositionInsertDeleteCases) {
  ASSERT_EQ(DPcreate(stem("a").c_str(), 1, 2, 8, 1, 4), 0) << stack();
  for (int i = 1; i <= 5; ++i) {
    char rec[4] = {char('a' + i), 0, 0, char(i)};
    ASSERT_EQ(DPinsert(1, tkey(0, i * 10), rec), 0) << stack();
  }
  EXPECT_EQ(DPlength(1), 5);
  char buf[4];
  DProwAddress k{};
  EXPECT_EQ(DPposition(1, lastRow, buf, &k), 0);
  EXPECT_EQ(DPposition(1, nextRow, buf, &k), -1);
  EXPECT_EQ(k.value2, 50);
  EXPECT_EQ(DPposition(1, currRow, buf, &k), 0);
  EXPECT_EQ(buf[3], 5);
  EXPECT_EQ(DPposition(1, DProwAddress{0, 9, 0, nullptr}, buf, nullptr), 0);
  EXPECT_EQ(buf[3], 5);
  // Existing key: error 68, record unchanged.
  char other[4] = {'z', 'z', 'z', 'z'};
  EXPECT_EQ(DPinsert(1, tkey(0, 20), other), -2);
  EXPECT_TRUE(PBcheckError("DPinsert", 68));
  EXPECT_NE(stack().find("writing key"), std::string::npos);
  PBclearError();
  EXPECT_EQ(DPposition(1, tkey(0, 20), buf, nullptr), 0);
  EXPECT_EQ(buf[3], 2);
  EXPECT_EQ(DPinsert(1, firstRow, other), -2);
  EXPECT_TRUE(PBcheckError("DPinsert", 69));
  EXPECT_NE(stack().find("Absolute row #"), std::string::npos);
  PBclearError();
  EXPECT_EQ(DPdelete(1, firstRow, 0), -2);
  EXPECT_NE(stack().find("invalid row count (0)"), std::string::npos);
  PBclearError();
  // 4 rows from the fourth of five: rows 4 and 5 go, row 3 is current.
  EXPECT_EQ(DPdelete(1, DProwAddress{0, 4, 0, nullptr}, 4), 0) << stack();
  EXPECT_EQ(DPlength(1), 3);
  EXPECT_EQ(DPposition(1, currRow, buf, &k), 0);
  EXPECT_EQ(k.value2, 30);
  DProwAddress c = DPcloseKey(1, tkey(5, 0));
  EXPECT_EQ(c.kind, 2);
  EXPECT_EQ(c.value2, 30);
  c = DPcloseKey(1, tkey(0, 11));
  EXPECT_EQ(c.value2, 20);
  EXPECT_EQ(DPkeyExists(1, tkey(0, 10)), 1);
  EXPECT_EQ(DPkeyExists(1, tkey(0, 11)), 0);
  EXPECT_EQ(DPposition(1, tkey(0, 11), buf, nullptr), -2);
  EXPECT_TRUE(PBcheckError("DPposition", 71));
  PBclearError();
  ASSERT_EQ(DPsave(1), 0);
  EXPECT_EQ(DPwsType(1), DP_FREE);
  ASSERT_EQ(DPrestore(stem("a").c_str(), 1, 2, 8, 1, 4), 0) << stack();
  EXPECT_EQ(DPlength(1), 3);
  EXPECT_EQ(DPposition(1, firstRow, buf, nullptr), 0);
  EXPECT_EQ(buf[0], 'b');
  EXPECT_EQ(DPrestore(stem("a").c_str(), 2, 2, 8, 1, 5), -2);  // other record width
  EXPECT_NE(stack().find("opening data file"), std::string::npos);
  PBclearError();
  EXPECT_EQ(DPdispose(1), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "ak"));
  EXPECT_FALSE(std::filesystem::exists(dir / "ad"));
}

TEST_F(DpFixture, StateRecordsAndBitKeys) {
  ASSERT_EQ(DPcreate(stem("s").c_str(), 3, 3, 13, 2, 5), 0) << stack();
  unsigned char key[2] = {0x12, 0xff};  // bits 14-16 are surplus
  DProwAddress a{3, 0, 0, key};
  ASSERT_EQ(DPinsert(3, a, "01XZH"), 0) << stack();
  unsigned char probe[2] = {0x12, 0x1f};
  char out[6] = {};
  unsigned char kout[2] = {};
  DProwAddress ko{0, 0, 0, kout};
  EXPECT_EQ(DPposition(3, DProwAddress{3, 0, 0, probe}, out, &ko), 0) << stack();
  EXPECT_EQ(std::string(out, 5), "01XZH");
  EXPECT_EQ(kout[1], 0x1f);
  EXPECT_EQ(DPinsert(3, a, "01XZ\x01"), -2);  // no 4-bit code
  PBclearError();
  ASSERT_EQ(DPsave(3), 0);
  // Width 5 packs into 3 bytes, the low nibble of the last one 0: read back
  // as a 3-byte record.
  ASSERT_EQ(DPrestore(stem("s").c_str(), 3, 3, 13, 1, 3), 0) << stack();
  unsigned char raw[3];
  ASSERT_EQ(DPposition(3, firstRow, raw, nullptr), 0);
  EXPECT_EQ(raw[2] & 0x0f, 0);
  EXPECT_EQ(raw[2] >> 4, SEFtoIndex['H']);
  EXPECT_EQ(raw[0] >> 4, SEFtoIndex['0']);
  EXPECT_EQ(raw[0] & 15, SEFtoIndex['1']);
  EXPECT_EQ(raw[1] & 15, SEFtoIndex['Z']);
}

TEST_F(DpFixture, SlotsAndRefusals) {
  for (int i = 0; i < DP_MAX_WS; ++i) ASSERT_EQ(DPnextWs(), i + 1);
  EXPECT_EQ(DPnextWs(), -1);
  EXPECT_EQ(DPwsType(7), DP_RESERVED);
  EXPECT_EQ(DPlength(7), 0);
  EXPECT_EQ(DPlength(0), -1);
  EXPECT_EQ(DPwsName(1025), nullptr);
  EXPECT_EQ(DPsave(7), 0);
  EXPECT_EQ(DPwsType(7), DP_FREE);
  EXPECT_EQ(DPinsert(2000, currRow, nullptr), -2);
  EXPECT_EQ(PBinqNumErrors(), 0);
  EXPECT_EQ(DPsave(7), -2);
  EXPECT_TRUE(PBcheckError("DPsave", 74));
  PBclearError();
  EXPECT_EQ(DPrestore(stem("none").c_str(), 7, 2, 8, 1, 4), -2);
  EXPECT_NE(stack().find("opening key file"), std::string::npos);
  EXPECT_EQ(DPwsType(7), DP_FREE);
  PBclearError();
  EXPECT_EXIT(
      {
        AssertReport = [](const char* module, int line) { std::fprintf(stderr, "report %s %d\n", module, line); };
        DPwsDups(0);
      },
      ::testing::ExitedWithCode(1), "report dpinfo 65");
}

// Random inserts, positions, replaces and deletes against a Python model:
// a sorted list of (key, record) with a current index.
const char* kModel = R"PY(
import sys, bisect
L = []; cur = None; errs = []
def idx(k): return bisect.bisect_left([e[0] for e in L], k)
def find(kind, v, v2):
    global cur
    if kind == 0:
        if not L: return None
        return len(L) - 1 if v == -1 else min(v, len(L)) - 1
    if kind == 1:
        if cur is None: return None
        return max(0, min(len(L) - 1, cur + v))
    k = (v, v2); i = idx(k)
    return i if i < len(L) and L[i][0] == k else None
for line in sys.stdin:
    f = line.split(); op = f[0]
    def chk(got, want):
        if got != want: errs.append('%s: got %s want %s' % (line.strip(), got, want))
    if op == 'I':
        hi, lo, data, res = int(f[1]), int(f[2]), f[3], int(f[4])
        i = idx((hi, lo))
        if i < len(L) and L[i][0] == (hi, lo): chk(res, -2)
        else: L.insert(i, ((hi, lo), data)); cur = i; chk(res, 0)
    elif op == 'P':
        kind, v, v2, res = map(int, f[1:5]); data = f[5] if len(f) > 5 else '-'
        before = cur
        i = find(kind, v, v2)
        if kind == 1 and v == 1 and i is not None and i == before:
            chk((res, data), (-1, '-'))
        elif i is None:
            chk(res, -2); cur = None
        else:
            cur = i; chk((res, data), (0, L[i][1] + ':%d:%d' % L[i][0]))
    elif op == 'R':
        kind, v, v2, data, res = int(f[1]), int(f[2]), int(f[3]), f[4], int(f[5])
        i = find(kind, v, v2)
        if i is None: chk(res, -2); cur = None
        else: cur = i; L[i] = (L[i][0], data); chk(res, 0)
    elif op == 'D':
        kind, v, v2, n, res = map(int, f[1:6])
        if n < 1 or n > len(L): chk(res, -2); continue
        i = find(kind, v, v2)
        if i is None: chk(res, -2); cur = None; continue
        del L[i:i + n]
        cur = None if not L else min(i, len(L) - 1)
        chk(res, 0)
    elif op == 'N':
        chk(int(f[1]), len(L))
print('\n'.join(errs[:10]) if errs else 'ok')
)PY";

std::string hex(const unsigned char* b, int n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; ++i) s += d[b[i] >> 4], s += d[b[i] & 15];
  return s;
}

TEST_F(DpFixture, RandomOperationsAgreeWithPythonModel) {
  std::mt19937 rng(4242);
  std::string st = stem("r");
  ASSERT_EQ(DPcreate(st.c_str(), 5, 2, 8, 1, 6), 0);
  std::string log;
  unsigned char rec[6], out[6];
  for (int op = 0; op < 6000; ++op) {
    int r = rng() % 100;
    int hi = rng() % 3, lo = rng() % 700;
    for (unsigned char& c : rec) c = static_cast<unsigned char>(rng());
    DProwAddress a;
    int pick = rng() % 4;
    a = pick == 0   ? DProwAddress{0, int(rng() % 40) - 1, 0, nullptr}
        : pick == 1 ? DProwAddress{1, int(rng() % 9) - 4, 0, nullptr}
                    : tkey(hi, lo);
    if (a.kind == 0 && a.value == 0) a.value = -1;
    std::string addr = std::to_string(a.kind) + " " + std::to_string(a.value) + " " + std::to_string(a.value2);
    std::string line;
    if (op < 1500 || r < 35) {
      line = "I " + std::to_string(hi) + " " + std::to_string(lo) + " " + hex(rec, 6) + " " +
             std::to_string(DPinsert(5, tkey(hi, lo), rec));
    } else if (r < 70) {
      DProwAddress k{};
      int res = DPposition(5, a, out, &k);
      line = "P " + addr + " " + std::to_string(res);
      if (res == 0) line += " " + hex(out, 6) + ":" + std::to_string(k.value) + ":" + std::to_string(k.value2);
    } else if (r < 80) {
      line = "R " + addr + " " + hex(rec, 6) + " " + std::to_string(DPreplace(5, a, rec));
    } else if (r < 95) {
      int n = rng() % 6;
      line = "D " + addr + " " + std::to_string(n) + " " + std::to_string(DPdelete(5, a, n));
    } else {
      ASSERT_EQ(DPsave(5), 0) << stack();
      ASSERT_EQ(DPrestore(st.c_str(), 5, 2, 8, 1, 6), 0) << stack();
      line = "N " + std::to_string(DPlength(5));
      // The model's current row is lost with the restore.
      log += line + "\nP 2 -99 0 -2\n";
      PBclearError();
      continue;
    }
    PBclearError();
    log += line + "\n";
  }
  EXPECT_EQ(qrbtest::run_python(kModel, log), "ok\n");
}

TEST_F(DpFixture, MutatedFilesFailCleanly) {
  std::string st = stem("m");
  ASSERT_EQ(DPcreate2(st.c_str(), 1, 2, 8, 2, 9, 0), 0);
  for (int i = 0; i < 400; ++i) DPinsert(1, tkey(i % 7, i * 13 % 1000), "LHXZ01LHX");
  ASSERT_EQ(DPsave(1), 0);
  std::string k = kyp::test::read_file(st + "k"), d = kyp::test::read_file(st + "d");
  std::mt19937 rng(9);
  char out[9];
  for (int round = 0; round < 300; ++round) {
    std::string kk = k, dd = d;
    std::string& t = round % 3 == 2 ? dd : kk;
    if (round % 2) {
      t.resize(rng() % t.size());
    } else {
      for (int i = 0; i < 3; ++i) t[rng() % t.size()] = char(rng());
    }
    kyp::test::write_file(st + "k", kk);
    kyp::test::write_file(st + "d", dd);
    if (DPrestore(st.c_str(), 1, 2, 8, 2, 9) == 0) {
      for (int i = 0; i < 500 && DPposition(1, i ? nextRow : firstRow, out, nullptr) == 0; ++i) {
      }
      DPposition(1, DProwAddress{0, 200, 0, nullptr}, out, nullptr);
      DPdelete(1, firstRow, 3);
      DPsave(1);
    }
    PBclearError();
  }
}

}  // namespace
