// Compressed containers: hand-worked cases, random workloads against a byte
// array with the closed file decoded by an independent Python reader of the
// page-file, directory and block layouts, and seeded mutation of a valid file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/tests/util_test.h"
#include "tester/zip/cfile.h"
#include "tester/zip/vpage_file.h"
#include "tests/support/kyp_test.h"

namespace {

using kyp::test::read_file;
using kyp::test::TempDir;
using kyp::test::write_file;

// The directory page of a closed container: length, capacity, entries.
std::vector<int32_t> directory(const std::string& path) {
  VPageFile* f = VPageOpen(path.c_str(), 2);
  EXPECT_NE(f, nullptr);
  std::vector<int32_t> out;
  // EXPECT_NE does not end the function, so a failed open returns an empty vector and the callers'
  // size checks fail.
  if (!f) return out;
  unsigned char* d = VPageRead(f, 0);
  int32_t n = VPageSize(f, 0);
  for (int32_t i = 0; i + 4 <= n; i += 4) {
    // Big-endian words; the top byte is widened to unsigned first so that shifting it by 24 cannot
    // reach a sign bit.
    out.push_back(static_cast<int32_t>(static_cast<uint32_t>(d[i]) << 24 | d[i + 1] << 16 | d[i + 2] << 8 | d[i + 3]));
  }
  VPageClose(f);
  return out;
}

TEST(QrbCfile, NewSparseGrownAndTruncated) {
  TempDir dir;
  std::string path = (dir / "c").string();
  int c = copen(path.c_str());
  ASSERT_GE(c, 0);
  ASSERT_EQ(cclose(c), 0);
  std::vector<int32_t> d = directory(path);
  // Two header words plus 32 block entries: 8 + 4 * 32 = 136 bytes, 34 words. An entry of -1 means
  // that no page is stored for that block.
  ASSERT_EQ(d.size(), 34u);  // 136 bytes
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 32);
  EXPECT_EQ(d[2], -1);
  c = copen(path.c_str());
  // Position 200000 lies in block 3 (3 * 65536 = 196608), so this write skips blocks 0 to 2 and
  // leaves them as holes.
  ASSERT_EQ(cseek(c, 200000, 0), 0);
  ASSERT_EQ(cwrite(c, "x", 1), 1);
  ASSERT_EQ(cseek(c, 0, 0), 0);
  std::vector<char> buf(300000, 'q');
  // The read asks for more than there is and gets the 200001 bytes up to the end; the holes must
  // overwrite the 'q' filling with zeros.
  EXPECT_EQ(cread(c, buf.data(), 300000), 200001);
  EXPECT_EQ(std::count(buf.begin(), buf.begin() + 200000, 0), 200000);
  EXPECT_EQ(buf[200000], 'x');
  EXPECT_EQ(cread(c, buf.data(), 10), 0);  // at the end
  // Block 100 does not fit a directory of 32 entries, so this write has to grow it; the capacity
  // found afterwards is 128, hence 8 + 4 * 128 = 520 bytes.
  ASSERT_EQ(cseek(c, 100 * CFILE_BLOCK + 5, 0), 0);
  ASSERT_EQ(cwrite(c, "end", 3), 3);
  ASSERT_EQ(cclose(c), 0);
  d = directory(path);
  ASSERT_EQ(d.size(), 130u);  // 520 bytes
  EXPECT_EQ(d[0], 100 * CFILE_BLOCK + 8);
  EXPECT_EQ(d[1], 128);
  EXPECT_EQ(d[2], -1);
  EXPECT_EQ(d[3], -1);
  EXPECT_EQ(d[4], -1);
  EXPECT_GT(d[5], 0);  // block 3 holds the x
  c = copen(path.c_str());
  // Fills blocks 0 to 2 with ones, so that stale ones would show up if the truncation below left
  // them readable.
  std::vector<char> ones(3 * CFILE_BLOCK, 1);
  ASSERT_EQ(cseek(c, 0, 0), 0);
  ASSERT_EQ(cwrite(c, ones.data(), static_cast<int32_t>(ones.size())), static_cast<int32_t>(ones.size()));
  // Keeps block 0 and the first 70000 - 65536 = 4464 bytes of block 1; the blocks after that must
  // lose their pages.
  ASSERT_EQ(ctruncate(c, 70000), 0);
  ASSERT_EQ(cseek(c, 0, 2), 0);
  EXPECT_EQ(ctell(c), 70000);
  ASSERT_EQ(cseek(c, 100000, 0), 0);
  ASSERT_EQ(cwrite(c, "z", 1), 1);  // back inside block 1: the truncated tail reads as zeros
  // Straddles the cut: byte 69999 is the last one kept, and 70000 and 70001 lie in the gap before
  // the new 'z'.
  ASSERT_EQ(cseek(c, 69999, 0), 0);
  char three[3];
  ASSERT_EQ(cread(c, three, 3), 3);
  EXPECT_EQ(three[0], 1);
  EXPECT_EQ(three[1], 0);
  EXPECT_EQ(three[2], 0);
  ASSERT_EQ(cclose(c), 0);
  d = directory(path);
  EXPECT_EQ(d[0], 100001);
  // Only blocks 0 and 1 (words 2 and 3) may still have pages; blocks 2, 3 and 100 were given up by
  // the truncation.
  for (size_t i = 4; i < d.size(); ++i) EXPECT_EQ(d[i], -1) << i;
}

TEST(QrbCfile, RefusalsAndLimits) {
  TempDir dir;
  PBclearError();
  int c = copen((dir / "c").c_str());
  ASSERT_EQ(cseek(c, -1, 0), -1);
  // A refused seek leaves the position where it was.
  EXPECT_EQ(ctell(c), 0);
  EXPECT_EQ(cseek(c, 0, 7), -1);
  EXPECT_EQ(qrbtest::dump_error_stack(),
            "cfile: Error 0: Bad cseek offset [errno 0]\ncfile: Error 0: Bad cseek ptrname [errno 0]\n");
  PBclearError();
  EXPECT_EQ(cread(999, nullptr, 1), -1);
  EXPECT_EQ(cclose(c + 1), -1);
  EXPECT_EQ(PBcheckError("cfile", 0), 1);
  PBclearError();
  std::vector<int> open;
  open.push_back(c);
  // Starts at 1 because c already holds one of the CFILE_MAX handles.
  for (int i = 1; i < CFILE_MAX; ++i) {
    int k = copen((dir / ("c" + std::to_string(i))).c_str());
    ASSERT_GE(k, 0) << i;
    open.push_back(k);
  }
  EXPECT_EQ(copen((dir / "one-more").c_str()), -1);
  EXPECT_EQ(qrbtest::dump_error_stack(), "cfile: Error 0: Too many open cfiles [errno 0]\n");
  PBclearError();
  // Gives the handles back, so that the next copen fails because of the file's content and not
  // because of the handle limit.
  for (int k : open) EXPECT_EQ(cdestroy(k), 0);
  write_file(dir / "bad", "not a page file at all, just text");
  EXPECT_EQ(copen((dir / "bad").c_str()), -1);
  EXPECT_EQ(qrbtest::dump_error_stack(), "cfile: Error 0: VPageOpen: error 2 [errno 0]\n");
  PBclearError();
}

TEST(QrbCfile, CacheSizeOutsideTheRangeIsIgnored) {
  TempDir dir;
  // The size is read once per process: run the child as a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The bounds are exclusive, so 2 to 20 are accepted and 1 is not. Both opens must still succeed,
  // and as the pattern is anchored at both ends, the warning may appear once only, on the first
  // use.
  EXPECT_EXIT(
      {
        setenv("QRB_NUM_COMPRESS_CACHE", "1", 1);
        int c = copen((dir / "c").c_str());
        int d = copen((dir / "d").c_str());
        std::exit(c >= 0 && d >= 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      "^Warning: ignoring QRB_NUM_COMPRESS_CACHE \\(1 < QRB_NUM_COMPRESS_CACHE < 21\\)\n$");
}

// Word 5 is read at byte offset 5 and locates the page table. The table is a list of runs: a first
// page number, the offsets of consecutive pages, then -1, with another -1 ending the list. For
// example 0, 40, 90, -1, -1 puts page 0 at 40 and page 1 at 90. Each page record repeats its
// number and length ahead of the data. Blocks must decode to a full 65536 bytes, and the length in
// the directory trims the end.
const char* kContainerReader = R"PY(
import sys, struct
def decode(z):
    assert z[0] == 0
    out = bytearray(); r = 1; cnt = 8; flags = 0
    while r < len(z):
        if cnt == 8:
            flags = z[r]; r += 1; cnt = 0
            if r >= len(z): break
        bit = (flags >> cnt) & 1; cnt += 1
        if not bit:
            out.append(z[r]); r += 1
        else:
            start = z[r] << 8 | z[r+1]; r += 2; n = 0
            for k in range(3):
                b = z[r]; r += 1; n = (n << 7) | (b & 0x7f)
                if not (b & 0x80) or k == 2: break
            for k in range(n & 0xffff): out.append(out[start + k])
    return bytes(out)
data = open(sys.stdin.read().strip(), 'rb').read()
w = lambda o: struct.unpack('>i', data[o:o+4])[0]
toff = w(5); assert toff >= 21 and w(toff) == -1
words = [w(toff + 8 + 4 * i) for i in range(w(toff + 4) // 4)]
pages = {}; i = 0
while words[i] != -1:
    p = words[i]; i += 1
    while words[i] != -1: pages[p] = words[i]; p += 1; i += 1
    i += 1
def page(p):
    off = pages[p]; assert w(off) == p
    return data[off + 8: off + 8 + w(off + 4)]
d = page(0); length, cap = struct.unpack('>ii', d[:8])
assert len(d) == 8 + 4 * cap
out = bytearray()
for b in range(cap):
    e = struct.unpack('>i', d[8 + 4 * b: 12 + 4 * b])[0]
    blk = bytes(65536) if e == -1 else decode(page(e))
    assert len(blk) == 65536
    out += blk
print(out[:length].hex())
)PY";

TEST(QrbCfile, RandomWorkloadAgreesWithPythonReader) {
  TempDir dir;
  std::string path = (dir / "c").string();
  std::mt19937 rng(12);
  std::vector<unsigned char> model;
  int32_t pos = 0;
  int c = copen(path.c_str());
  ASSERT_GE(c, 0);
  for (int step = 0; step < 400; ++step) {
    unsigned what = rng() % 10;
    if (what < 4) {
      int32_t n = static_cast<int32_t>(rng() % 90000);
      std::vector<unsigned char> data(static_cast<size_t>(n));
      unsigned char v = static_cast<unsigned char>(rng());
      // About two thirds of the bytes are equal, so blocks mix matches with literals.
      for (auto& b : data) b = rng() % 3 ? v : static_cast<unsigned char>(rng());
      ASSERT_EQ(cwrite(c, data.data(), n), n);
      // Resizing first models the zero gap left when pos is past the end.
      if (model.size() < static_cast<size_t>(pos + n)) model.resize(static_cast<size_t>(pos + n), 0);
      std::copy(data.begin(), data.end(), model.begin() + pos);
      pos += n;
    } else if (what < 6) {
      pos = static_cast<int32_t>(rng() % (model.size() + 100000));
      ASSERT_EQ(cseek(c, pos, 0), 0);
    } else if (what < 8) {
      int32_t n = static_cast<int32_t>(rng() % 100000);
      std::vector<unsigned char> got(static_cast<size_t>(n));
      // The position may lie past the end, after a seek or a truncation; the difference is then
      // negative and the read must return 0 without moving it.
      int32_t expect = std::max(0, std::min(n, static_cast<int32_t>(model.size()) - pos));
      ASSERT_EQ(cread(c, got.data(), n), expect);
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + expect, model.begin() + pos));
      pos += expect;
    } else if (what == 8) {
      // Truncation leaves pos alone in the model, so the container must not move its position
      // either.
      int32_t len = static_cast<int32_t>(rng() % (model.size() + 1));
      ASSERT_EQ(ctruncate(c, len), 0);
      model.resize(static_cast<size_t>(len));
    } else {
      ASSERT_EQ(rng() % 2 ? cflush(c) : cclose(c), 0);
      // A negative ctell tells that the close branch was taken; the probe's error entry is cleared
      // before the container is reopened at the old position.
      if (ctell(c) < 0) {
        PBclearError();
        c = copen(path.c_str());
        ASSERT_GE(c, 0);
        ASSERT_EQ(cseek(c, pos, 0), 0);
      }
    }
  }
  ASSERT_EQ(cclose(c), 0);
  std::string hex;
  char b[3];
  for (unsigned char v : model) {
    std::snprintf(b, sizeof b, "%02x", v);
    hex += b;
  }
  EXPECT_EQ(qrbtest::run_python(kContainerReader, path), hex + "\n");
}

TEST(QrbCfile, MutationFuzz) {
  TempDir dir;
  std::string path = (dir / "c").string();
  int c = copen(path.c_str());
  std::vector<unsigned char> data(3 * CFILE_BLOCK + 77);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 % 13);
  cwrite(c, data.data(), static_cast<int32_t>(data.size()));
  cclose(c);
  const std::string seed = read_file(path);
  std::mt19937 rng(77);
  std::vector<unsigned char> buf(data.size() + 10);
  for (int i = 0; i < 400; ++i) {
    std::string s = seed;
    for (int e = static_cast<int>(rng() % 4) + 1; e > 0; --e) {
      size_t at = rng() % s.size();
      switch (rng() % 3) {
        case 0: s[at] = static_cast<char>(rng()); break;
        // Keeps at least one byte, so the next rng() % s.size() never divides by zero.
        case 1: s.resize(at + 1); break;
        default: s[at] = static_cast<char>(static_cast<unsigned char>(s[at]) ^ (1u << (rng() % 8))); break;
      }
    }
    write_file(path, s);
    int k = copen(path.c_str());
    // Refusing the file and reading any amount of it are both accepted; the read loop stops at 0
    // or at an error, and cdestroy releases the handle for the next round.
    if (k >= 0) {
      while (cread(k, buf.data(), 50000) > 0) {
      }
      cdestroy(k);
    }
    PBclearError();
  }
}

}  // namespace
