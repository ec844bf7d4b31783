// B-tree and record files: hand-worked cases, random operations against a
// Python model with a Python checker of the closed file, and seeded
// mutations of valid files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tester/bt/lio_btree.h"
#include "tester/util/pb_error.h"
#include "tester/util/tests/util_test.h"
#include "tests/support/kyp_test.h"

namespace {

// Drives the key tree and record file calls on files in a temporary directory and judges them
// three ways: by expected values worked out by hand, by a Python parser of the closed file's
// bytes, and by a Python model that replays a log of operations. The fixture calls lioInit and
// empties the error stack before each test, so a test sees just its own errors. A tree has to be
// closed before its file is parsed or compared. The random tests use fixed seeds, so a failing run
// can be repeated.
struct LioFixture : ::testing::Test {
  void SetUp() override {
    lioInit();
    PBclearError();
  }
  void TearDown() override { PBclearError(); }
  kyp::test::TempDir dir;
  std::string path(const char* name) { return (dir / name).string(); }
};


// A Python reader of the closed file: checks the header, the free list, key
// order (by key type, serials breaking ties), fill 50..100 but the root, equal
// leaf depth and key count; prints "keys k:serial:rec ..." in order, or
// "BAD reason".
const char* kChecker = R"PY(
import struct, sys
def be(b, o): return struct.unpack('>I', b[o:o+4])[0]
def bes(b, o): return struct.unpack('>i', b[o:o+4])[0]
path = sys.stdin.readline().strip()
d = open(path, 'rb').read()
ver, = struct.unpack('>H', d[0:2])
inuse, nsize, ffree, ktype, nkeys, width, items, root, dups, lastser = [be(d, 4 + 4*i) for i in range(10)]
def bad(m): print('BAD', m); sys.exit(0)
if ver != 1 or items != 100: bad('header')
if any(d[44:256]): bad('padding')
if nsize != 100 * (width + 8) + 5: bad('node size')
kb = width - 4 * dups
def slot(s): return d[256 + (s - 1) * nsize: 256 + s * nsize]
def keyval(k):
    if ktype == 6: return tuple(bes(k, i) for i in range(0, kb, 4))
    if ktype == 2: return k[:kb].split(b'\0')[0]
    return k[:kb]
def ser(k): return be(k, kb) if dups else 0
out = []; depths = set(); seen = set()
def walk(s, depth, isroot):
    if s in seen: bad('cycle')
    seen.add(s)
    n = slot(s)
    cnt = n[0]; left = be(n, 1)
    if not isroot and not (50 <= cnt <= 100): bad('fill %d' % cnt)
    if cnt < 1 or cnt > 100: bad('count')
    its = []
    for i in range(cnt):
        o = 5 + i * (width + 8)
        its.append((n[o:o+width], be(n, o + width), bes(n, o + width + 4)))
    if left == 0:
        depths.add(depth)
        for k, r, rec in its:
            if r != 0: bad('leaf child')
            out.append((keyval(k), ser(k), rec))
    else:
        walk(left, depth + 1, False)
        for k, r, rec in its:
            out.append((keyval(k), ser(k), rec))
            walk(r, depth + 1, False)
if root: walk(root, 0, True)
if len(depths) > 1: bad('leaf depths')
if len(out) != nkeys: bad('key count %d %d' % (len(out), nkeys))
for a, b in zip(out, out[1:]):
    if (a[0], a[1]) >= (b[0], b[1]): bad('order')
free = set(); s = ffree
while s:
    if s in free or s in seen: bad('free list')
    free.add(s); s = be(slot(s), 0)
if len(seen) != inuse: bad('slots in use')
if seen | free != set(range(1, inuse + len(free) + 1)): bad('slots')
def show(k):
    if ktype == 6: return str(k[0])
    if ktype == 2: return str(int(k.decode()))
    return str(int.from_bytes(k, 'big'))
print('keys ' + ' '.join('%s:%d:%d' % (show(k), s, r) for k, s, r in out))
)PY";

// The path goes to the script as its one line of input. The script reads nodes at fixed offsets,
// so it suits closed trees created without compression.
std::string check_file(const std::string& p) { return qrbtest::run_python(kChecker, p + "\n"); }

// Checks the bytes of an empty tree first, then those of a tree with one key more than a node can
// hold.
TEST_F(LioFixture, NewTreeHeaderAndFirstSplit) {
  std::string p = path("t6");
  int t = lioCreat2(p.c_str(), 2, LIO_INTEGERS, 0, 0);
  ASSERT_GE(t, 0) << qrbtest::dump_error_stack();
  // A node is a 1-byte count, a 4-byte left child and 100 items of key, child and record number.
  // Two integers make an 8-byte key, so 100 * (8 + 4 + 4) + 5 = 1605.
  EXPECT_EQ(lioPSize(t), 1605);
  ASSERT_EQ(lioClose(t), 0);
  std::string h = kyp::test::read_file(p);
  // An empty tree has no node yet, so the file is just the 256-byte header.
  ASSERT_EQ(h.size(), 256u);
  // The explicit lengths matter: without them each literal would end at its first zero byte and
  // the comparison would be with a shorter string.
  EXPECT_EQ(h.substr(0, 4), std::string("\0\1\0\0", 4));
  EXPECT_EQ(h.substr(24, 4), std::string("\0\0\0\x08", 4));  // key width
  EXPECT_EQ(h.substr(32, 4), std::string("\0\0\0\0", 4));    // no root yet

  // Creating over the existing file has to start an empty tree; the listing compared below has
  // keys 1 to 101 and nothing else.
  t = lioCreat2(p.c_str(), 1, LIO_INTEGERS, 0, 0);
  ASSERT_GE(t, 0);
  // A node holds 100 items, so the 101st insert forces the first split. An insert returns the
  // record number now stored under the key.
  for (int32_t k = 1; k <= 101; ++k) EXPECT_EQ(lioInsert(t, &k, k * 10), k * 10);
  int32_t k = 7;
  EXPECT_EQ(lioInsert(t, &k, 999), 70);  // present: unchanged
  EXPECT_EQ(lioSize(t), 101);
  ASSERT_EQ(lioClose(t), 0);
  std::string expect = "keys";
  for (int i = 1; i <= 101; ++i) expect += " " + std::to_string(i) + ":0:" + std::to_string(i * 10);
  EXPECT_EQ(check_file(p), expect + "\n");
  // The root (slot 3) holds key 51 over slot 1 (1..50) and slot 2 (52..101).
  std::string d = kyp::test::read_file(p);
  // Reads a big-endian 32-bit number. The casts to uint8_t keep bytes of 0x80 and above from being
  // sign-extended where char is signed.
  auto be = [&](size_t o) {
    return (uint8_t(d[o]) << 24) | (uint8_t(d[o + 1]) << 16) | (uint8_t(d[o + 2]) << 8) | uint8_t(d[o + 3]);
  };
  // One 4-byte integer key plus child and record number is 12 bytes an item, so a node takes 1205
  // bytes.
  size_t ns = 100 * 12 + 5;
  uint32_t root = be(32);
  // Slots count from 1 because 0 means no node. Slot 3 starts at 256 + 2 * 1205 = 2666.
  size_t r = 256 + (root - 1) * ns;
  EXPECT_EQ(uint8_t(d[r]), 1);
  EXPECT_EQ(be(r + 5), 51u);
  // The left child number follows the count byte, at r + 1. The first item's key is at r + 5, and
  // its right child comes after the 4 key bytes, at r + 9.
  EXPECT_EQ(uint8_t(d[256 + (be(r + 1) - 1) * ns]), 50);
  EXPECT_EQ(uint8_t(d[256 + (be(r + 9) - 1) * ns]), 50);
}

// Pins down what the cursor does at the ends of a compressed tree: stepping past an end repeats
// the end entry, while an empty tree is an error.
TEST_F(LioFixture, CursorEndsAndPartialSearch) {
  int t = lioCreat2(path("c").c_str(), 1, LIO_INTEGERS, 0, 1);
  ASSERT_GE(t, 0);
  int32_t buf = 0, k = 5;
  EXPECT_EQ(lioFirst(t, &buf), -2);
  EXPECT_TRUE(PBcheckError("lioFirst", 0));
  // Record numbers are key + 1, so a call that mixed up key and record would show.
  for (int32_t v : {10, 20, 30}) lioInsert(t, &v, v + 1);
  EXPECT_EQ(lioLast(t, &buf), 31);
  EXPECT_EQ(lioNext(t, &buf), 31);
  EXPECT_EQ(buf, 30);
  EXPECT_EQ(lioFirst(t, &buf), 11);
  EXPECT_EQ(lioPrev(t, &buf), 11);
  k = 15;
  // A partial search gives the first entry at or above the key, here 20 for 15. Above the greatest
  // key it gives the last entry, as with 99 below.
  EXPECT_EQ(lioSrPrtl(t, &k, &buf), 21);
  EXPECT_EQ(buf, 20);
  k = 99;
  EXPECT_EQ(lioSrPrtl(t, &k, &buf), 31);
  EXPECT_EQ(buf, 30);
  // An absent key is reported as 0 and not as an error, which is why 0 cannot serve as a record
  // number in a tree.
  EXPECT_EQ(lioSearch(t, &k), 0);
  EXPECT_EQ(lioDelete(t, &k), 0);
  EXPECT_EQ(lioClose(t), 0);
}

// The first entry of a key has serial 0 and later ones take 1, 2 and so on. Search and delete by
// key act on the lowest serial left, so after one delete record 2 comes first, and the survivors
// keep serials 1 and 2.
TEST_F(LioFixture, DuplicateSerials) {
  std::string p = path("d");
  int t = lioCreat2(p.c_str(), 1, LIO_INTEGERS, 1, 0);
  ASSERT_GE(t, 0);
  int32_t k = 4;
  EXPECT_EQ(lioInsert(t, &k, 1), 1);
  EXPECT_EQ(lioInsert(t, &k, 2), 2);
  EXPECT_EQ(lioInsert(t, &k, 3), 3);
  EXPECT_EQ(lioSearch(t, &k), 1);
  // Looks up one entry among equal keys by its record number; 0 means that the key has no such
  // record.
  EXPECT_EQ(lioSerNum(t, &k, 3), 3);
  EXPECT_EQ(lioSerNum(t, &k, 9), 0);
  EXPECT_EQ(lioDelete(t, &k), 1);
  EXPECT_EQ(lioSearch(t, &k), 2);
  ASSERT_EQ(lioClose(t), 0);
  EXPECT_EQ(check_file(p), "keys 4:1:2 4:2:3\n");
}

// Each refusal returns -2 and leaves its reason on the error stack, which is cleared between cases
// so that one message cannot satisfy the next check.
TEST_F(LioFixture, Refusals) {
  EXPECT_EQ(lioCreat2(path("x").c_str(), 4, 3, 0, 0), -2);
  EXPECT_TRUE(PBcheckError("lioCreat", 0));
  std::string s = qrbtest::dump_error_stack();
  EXPECT_NE(s.find("Invalid key type"), std::string::npos) << s;
  PBclearError();
  EXPECT_EQ(lioCreat2(path("x").c_str(), 10241, LIO_BYTES, 0, 0), -2);
  EXPECT_NE(qrbtest::dump_error_stack().find("Key too large"), std::string::npos);
  PBclearError();
  EXPECT_EQ(lioOpen(path("missing").c_str()), -2);
  EXPECT_TRUE(PBcheckError("lioOpen", 81));
  PBclearError();
  std::vector<int> open;
  // Takes all the descriptors, alternating plain and compressed files. This also shows that the
  // refused calls above kept none, since the loop would otherwise run out early.
  for (int i = 0; i < LIO_MAX_TREES; ++i) {
    open.push_back(lioCreat2(path(("r" + std::to_string(i)).c_str()).c_str(), 16, LIO_RECORDS, 0, i % 2));
    ASSERT_GE(open.back(), 0) << qrbtest::dump_error_stack();
  }
  EXPECT_EQ(lioOpen(path("r0").c_str()), -2);
  EXPECT_NE(qrbtest::dump_error_stack().find("No more tree descriptors available"), std::string::npos);
  for (int h : open) EXPECT_EQ(lioClose(h), 0);
}

// Freed slots are handed out again, last freed first, and the list survives closing and reopening:
// after freeing 2 and then 1, the next slots are 1, 2 and then the new slot 4.
TEST_F(LioFixture, RecordFileFreeList) {
  std::string p = path("rec");
  int f = lioCreat2(p.c_str(), 3, LIO_RECORDS, 0, 0);
  ASSERT_GE(f, 0);
  EXPECT_EQ(lioAvl(f), 1);
  EXPECT_EQ(lioAvl(f), 2);
  EXPECT_EQ(lioAvl(f), 3);
  EXPECT_EQ(lioWrite(f, 3, "xyz"), 3);
  EXPECT_EQ(lioFree(f, 2), 2);
  EXPECT_EQ(lioFree(f, 1), 1);
  EXPECT_EQ(lioSize(f), 1);
  ASSERT_EQ(lioClose(f), 0);
  f = lioOpen(p.c_str());
  ASSERT_GE(f, 0);
  char b[3];
  EXPECT_EQ(lioRead(f, 3, b), 3);
  EXPECT_EQ(std::string(b, 3), "xyz");
  EXPECT_EQ(lioAvl(f), 1);
  EXPECT_EQ(lioAvl(f), 2);
  EXPECT_EQ(lioAvl(f), 4);  // slots of 4 bytes: the record size is below 4
  // Slot 9 was never handed out, so reading it has to fail.
  EXPECT_EQ(lioRead(f, 9, b), -2);
  EXPECT_EQ(lioClose(f), 0);
}

// The Python model replays the driver's log and checks every result; then
// the closed file is parsed and compared with the model.
const char* kModel = R"PY(
import sys, bisect
hdr = sys.stdin.readline().split()
dups = int(hdr[1])
L = []; ser = 0; cur = None; errs = []
def pos_key(k):  # first entry with key >= k
    return bisect.bisect_left(L, (k, -1, 0))
for line in sys.stdin:
    f = line.split()
    op = f[0]; a = list(map(int, f[1:]))
    def chk(got, want, what):
        if got != want: errs.append('%s: got %s want %s' % (what, got, want))
    if op == 'I':
        k, r, res = a
        i = pos_key(k)
        present = i < len(L) and L[i][0] == k
        if present and not dups:
            chk(res, L[i][2], line); cur = L[i][:2]
        else:
            s = 0
            if present: ser += 1; s = ser
            bisect.insort(L, (k, s, r)); chk(res, r, line); cur = (k, s)
    elif op == 'S':
        k, res = a; i = pos_key(k)
        if i < len(L) and L[i][0] == k: chk(res, L[i][2], line); cur = L[i][:2]
        else: chk(res, 0, line); cur = None
    elif op == 'U':
        k, r, res = a
        ok = any(e[0] == k and e[2] == r for e in L)
        chk(res, r if ok else 0, line)
    elif op == 'D':
        k, res = a; i = pos_key(k)
        if i < len(L) and L[i][0] == k: chk(res, L[i][2], line); del L[i]
        else: chk(res, 0, line)
        cur = None
    elif op == 'C':
        res, = a
        i = bisect.bisect_left(L, (cur[0], cur[1], -1 << 40))
        chk(res, L[i][2], line); del L[i]; cur = None
    elif op in 'FLNPR':
        if op == 'R': k, res, key = a
        else: res, key = a
        if not L: chk(res, -2, line); continue
        if op == 'F': i = 0
        elif op == 'L': i = len(L) - 1
        elif op == 'R': i = min(pos_key(k), len(L) - 1)
        else:
            i = bisect.bisect_left(L, (cur[0], cur[1], -1 << 40))
            i = min(i + 1, len(L) - 1) if op == 'N' else max(i - 1, 0)
        chk((res, key), (L[i][2], L[i][0]), line); cur = L[i][:2]
    elif op == 'Z':
        chk(a[0], len(L), line)
print('\n'.join(errs[:10]) if errs else 'model ok')
print('keys ' + ' '.join('%d:%d:%d' % e for e in L))
)PY";

// One tree layout to test. The width is in the units lioCreat2 takes: integers for LIO_INTEGERS,
// bytes for the other two types.
struct Kind {
  int type, width, dups;
};

// Encodes v so that the tree's key order equals numeric order, which the model relies on. For 1000
// the byte form is 00 03 E8 and the string form is 001000. Both of these need v to be
// non-negative.
void make_key(const Kind& kd, int32_t v, unsigned char* out) {
  if (kd.type == LIO_INTEGERS) {
    std::memcpy(out, &v, 4);
  } else if (kd.type == LIO_BYTES) {
    out[0] = uint8_t(v >> 16), out[1] = uint8_t(v >> 8), out[2] = uint8_t(v);
  } else {
    // Zero padding keeps string order numeric; unpadded, 999 would sort after 1000. Six digits and
    // the terminator take 7 of the 8 bytes.
    std::snprintf(reinterpret_cast<char*>(out), 8, "%06d", v);
  }
}

// Inverse of make_key. The string case takes exactly six characters, so it needs no terminator in
// the buffer.
int32_t key_value(const Kind& kd, const unsigned char* k) {
  if (kd.type == LIO_INTEGERS) {
    int32_t v;
    std::memcpy(&v, k, 4);
    return v;
  }
  if (kd.type == LIO_BYTES) return (k[0] << 16) | (k[1] << 8) | k[2];
  return std::stoi(std::string(reinterpret_cast<const char*>(k), 6));
}

// Runs 12000 operations on each layout, plain and compressed, and logs each with its result as a
// letter and numbers. Nothing is compared during the run except the error stack; the model judges
// the whole log afterwards.
TEST_F(LioFixture, RandomOperationsAgreeWithPythonModel) {
  const Kind kinds[] = {{LIO_INTEGERS, 1, 0}, {LIO_INTEGERS, 1, 1}, {LIO_BYTES, 3, 0},
                        {LIO_BYTES, 3, 1}, {LIO_STRING, 6, 0}};
  for (int compressed = 0; compressed <= 1; ++compressed) {
    for (const Kind& kd : kinds) {
      SCOPED_TRACE("type " + std::to_string(kd.type) + " dups " + std::to_string(kd.dups) +
                   " compressed " + std::to_string(compressed));
      std::mt19937 rng(1234 + kd.type * 10 + kd.dups + compressed * 100);
      std::string p = path("rand");
      int t = lioCreat2(p.c_str(), kd.width, kd.type, kd.dups, compressed);
      ASSERT_GE(t, 0) << qrbtest::dump_error_stack();
      // The model splits this first line at blanks and takes the second word as the duplicates
      // flag, so the path must contain no blank.
      std::string log = p + " " + std::to_string(kd.dups) + "\n";
      // True while the tree's cursor stands on an entry that the model also knows. Cursor steps
      // and deletes at the cursor are issued just in that state.
      bool cur = false;
      // The key range is close to the number of opening inserts, so repeated keys are common and
      // both the present and the absent case get exercised.
      const int range = kd.type == LIO_INTEGERS ? 4000 : 3000;
      auto rnd_key = [&] {
        int32_t v = int32_t(rng() % range);
        // Integer keys run from -1333 to 2666, which tests signed order. The other encodings have
        // no negative form.
        return kd.type == LIO_INTEGERS ? v - range / 3 : v;
      };
      unsigned char kb[16] = {}, out[16] = {};
      int nops = 12000;
      // The operation number doubles as the record number, so it starts at 1: a result of 0 has to
      // keep meaning not found.
      for (int op = 1; op <= nops; ++op) {
        int r = rng() % 100;
        int32_t v = rnd_key();
        make_key(kd, v, kb);
        std::string line;
        // The first third is inserts alone, to grow a tree of several nodes before deletes start
        // to shrink it.
        if (op < nops / 3 || r < 40) {
          int res = lioInsert(t, kb, op);
          line = "I " + std::to_string(v) + " " + std::to_string(op) + " " + std::to_string(res);
          cur = true;
        } else if (r < 50) {
          int res = lioSearch(t, kb);
          line = "S " + std::to_string(v) + " " + std::to_string(res);
          cur = res != 0;
        } else if (r < 53 && kd.dups) {
          // The record is a guess from 0 to op - 1, so both hits and misses occur; the model
          // expects 0 for a miss.
          int32_t rec = rng() % op;
          line = "U " + std::to_string(v) + " " + std::to_string(rec) + " " +
                 std::to_string(lioSerNum(t, kb, rec));
          // The model does not move its cursor for this operation, so the test stops relying on
          // the tree's.
          cur = false;
        } else if (r < 75) {
          line = "D " + std::to_string(v) + " " + std::to_string(lioDelete(t, kb));
          cur = false;
        } else if (r < 78 && cur) {
          // A null key deletes the entry under the cursor, which with duplicates need not be the
          // first of its key.
          line = "C " + std::to_string(lioDelete(t, nullptr));
          cur = false;
        } else if (r < 95) {
          // Here r is at least 75. Values below 80 give F, 80 and 81 L, 82 to 86 N, 87 to 91 P,
          // and 92 to 94 R.
          char c = "FLNPR"[r < 80 ? 0 : r < 82 ? 1 : r < 87 ? 2 : r < 92 ? 3 : 4];
          if ((c == 'N' || c == 'P') && !cur) c = 'F';
          int res = c == 'F'   ? lioFirst(t, out)
                    : c == 'L' ? lioLast(t, out)
                    : c == 'N' ? lioNext(t, out)
                    : c == 'P' ? lioPrev(t, out)
                               : lioSrPrtl(t, kb, out);
          // On an empty tree these calls return -2 and push an error. That is expected, and the
          // model accepts -2 for no other case, so the stack is cleared before the check below.
          PBclearError();
          // After -2 the buffer holds no key of this call, so 0 is logged; the model skips the key
          // comparison then.
          line = std::string(1, c) + (c == 'R' ? " " + std::to_string(v) : "") + " " +
                 std::to_string(res) + " " + std::to_string(res == -2 ? 0 : key_value(kd, out));
          cur = res != -2;
        } else {
          // Closing and reopening in mid-run shows that the state on disk is complete at that
          // point. The cursor is not assumed to survive.
          ASSERT_EQ(lioClose(t), 0) << qrbtest::dump_error_stack();
          t = lioOpen(p.c_str());
          ASSERT_GE(t, 0) << qrbtest::dump_error_stack();
          line = "Z " + std::to_string(lioSize(t));
          cur = false;
        }
        ASSERT_EQ(PBinqNumErrors(), 0) << line << "\n" << qrbtest::dump_error_stack();
        log += line + "\n";
      }
      ASSERT_EQ(lioClose(t), 0);
      std::string model = qrbtest::run_python(kModel, log);
      // The verdict line is 9 characters with its newline. What follows is the model's key
      // listing, in the same format as the checker's.
      ASSERT_EQ(model.substr(0, 9), "model ok\n") << model.substr(0, 2000);
      if (!compressed) EXPECT_EQ(check_file(p), model.substr(9));
      else {
        // A compressed file reopens with the same content.
        t = lioOpen(p.c_str());
        ASSERT_GE(t, 0);
        std::string keys = "keys";
        int n = lioSize(t);
        int32_t rec = lioFirst(t, out);
        // The key and record are added before the cursor moves, because lioNext overwrites the
        // buffer. The last step repeats the final entry and its result is not used.
        for (int i = 0; i < n; ++i) {
          keys += " " + std::to_string(key_value(kd, out)) + ":";
          int32_t r2 = rec;
          // The cursor calls do not return serials, so a question mark stands in their place on
          // both sides.
          keys += "?:" + std::to_string(r2);
          rec = lioNext(t, out);
        }
        lioClose(t);
        std::string m = model.substr(9), stripped = "keys";
        // Starts after the word keys and its blank, then turns an item such as 12:3:40 into
        // 12:?:40.
        size_t pos = 5;
        while (pos < m.size() && m[pos] != '\n') {
          size_t e = m.find_first_of(" \n", pos);
          std::string item = m.substr(pos, e - pos);
          size_t c1 = item.find(':'), c2 = item.rfind(':');
          stripped += " " + item.substr(0, c1) + ":?:" + item.substr(c2 + 1);
          pos = e + 1;
        }
        if (n == 0) keys = "keys";
        EXPECT_EQ(keys, stripped);
      }
    }
  }
}

// Seeded mutations and truncations of a valid file: opening and walking the
// whole tree either work or fail cleanly.
TEST_F(LioFixture, MutatedFilesFailCleanly) {
  std::string good = path("good");
  int t = lioCreat2(good.c_str(), 1, LIO_INTEGERS, 1, 0);
  ASSERT_GE(t, 0);
  for (int32_t k = 0; k < 700; ++k) {
    // 7919 and 500 share no factor, so the first 500 inserts hit each key once and the other 200
    // add second entries.
    int32_t v = (k * 7919) % 500;
    lioInsert(t, &v, k + 1);
  }
  // Removes one entry for each of the keys 0 to 199, leaving 500 of the 700.
  for (int32_t k = 0; k < 200; ++k) lioDelete(t, &k);
  ASSERT_EQ(lioClose(t), 0);
  std::string data = kyp::test::read_file(good);
  std::mt19937 rng(77);
  int opened = 0;
  for (int round = 0; round < 400; ++round) {
    std::string d = data;
    // Kind 0 cuts the file short, kind 1 changes bytes in the first 48, where the header fields
    // lie, kind 2 puts random bytes anywhere, and kind 3 writes 0x00 or 0xff anywhere.
    int kind = round % 4;
    if (kind == 0) {
      d.resize(rng() % d.size());
    } else {
      int n = 1 + rng() % 4;
      for (int i = 0; i < n; ++i) {
        size_t o = kind == 1 ? rng() % 48 : rng() % d.size();
        d[o] = char(kind == 3 ? (rng() % 2 ? 0xff : 0x00) : rng());
      }
    }
    std::string p = path("m");
    kyp::test::write_file(p, d);
    t = lioOpen(p.c_str());
    // A refused open is a valid outcome. For files that do open, results are not compared; the
    // calls just have to return.
    if (t >= 0) {
      ++opened;
      int32_t out[2];
      int n = lioSize(t);
      // lioNext repeats the last entry instead of failing, so the walk needs a count to end it.
      if (lioFirst(t, out) >= 0)
        for (int i = 0; i < n + 1 && lioNext(t, out) >= 0; ++i) {
        }
      if (lioLast(t, out) >= 0)
        for (int i = 0; i < 10 && lioPrev(t, out) >= 0; ++i) {
        }
      int32_t k = rng() % 500;
      lioSearch(t, &k);
      lioInsert(t, &k, 5);
      lioDelete(t, &k);
      lioClose(t);
    }
    PBclearError();
  }
  // Without this the test would pass even if each file were refused and no tree walked.
  EXPECT_GT(opened, 0);
}

}  // namespace

namespace {

// Random-order inserts into a compressed tree re-compress blocks of the
// container again and again; the file must reuse the space of the records
// they replace instead of growing until inserts fail.
TEST_F(LioFixture, RandomInsertsKeepCompressedFileBounded) {
  constexpr int kWidth = 64, kKeys = 20000;
  std::string p = path("grow");
  std::vector<int32_t> order(kKeys);
  for (int i = 0; i < kKeys; ++i) order[static_cast<size_t>(i)] = i;
  // A fixed seed gives the same insert order for a given standard library.
  std::shuffle(order.begin(), order.end(), std::mt19937(19));
  auto key_of = [](int32_t k) {
    std::vector<unsigned char> key(kWidth);
    // Repeats the four bytes of k, high byte first, and adds the byte's position: 258 starts 0, 1,
    // 3, 5 and goes on 4, 5, 7, 9. The added amount depends on position alone, so different k
    // still give different keys.
    for (int i = 0; i < kWidth; ++i) key[static_cast<size_t>(i)] = static_cast<unsigned char>((k >> (8 * (3 - i % 4))) + i);
    return key;
  };
  int t = lioCreat2(p.c_str(), kWidth, LIO_BYTES, 0, 1);
  ASSERT_GE(t, 0);
  uintmax_t peak = 0;
  int failed = 0;
  for (int i = 0; i < kKeys; ++i) {
    int32_t k = order[static_cast<size_t>(i)];
    if (lioInsert(t, key_of(k).data(), k + 1) != k + 1) ++failed;
    // Samples the file while the tree is open, since growth during the inserts might not show in
    // the closed size.
    if (i % 250 == 0) peak = std::max(peak, std::filesystem::file_size(p));
  }
  EXPECT_EQ(failed, 0);
  ASSERT_EQ(lioClose(t), 0);
  uintmax_t closed = std::filesystem::file_size(p);
  // The closed file is the yardstick, so the bound follows the data's compressed size instead of a
  // fixed number of bytes.
  EXPECT_LT(peak, 3 * closed) << "peak " << peak << " closed " << closed;
  RecordProperty("peak_bytes", std::to_string(peak));
  RecordProperty("closed_bytes", std::to_string(closed));
  t = lioOpen(p.c_str());
  ASSERT_GE(t, 0);
  EXPECT_EQ(lioSize(t), kKeys);
  int wrong = 0;
  // Adds 1 for each wrong answer, so a broken tree gives one failure with a count and not
  // thousands of messages.
  for (int32_t k = 0; k < kKeys; ++k) wrong += lioSearch(t, key_of(k).data()) != k + 1;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(lioClose(t), 0);
}

}  // namespace
