// Block codec: hand-worked examples, the refusals, an independent Python
// decoder for every block we compress, and seeded mutation
// of compressed blocks fed to the expander.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/tests/util_test.h"
#include "tester/zip/lz_codec.h"
#include "tests/support/kyp_test.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The length reported by LZcompress is that of the whole block, even when it exceeds the capacity.
// With length 120 and capacity 100, the first 100 bytes are in out and the other 20 are behind the
// overflow pointer; both parts are joined here.
Bytes compress(const Bytes& in, size_t capacity = 1 << 18) {
  Bytes out(capacity);
  unsigned char* overflow = nullptr;
  size_t length = 0;
  EXPECT_EQ(LZcompress(in.data(), in.size(), out.data(), capacity, &overflow, &length), 0);
  Bytes block(out.begin(), out.begin() + static_cast<long>(std::min(length, capacity)));
  if (length > capacity) block.insert(block.end(), overflow, overflow + (length - capacity));
  return block;
}

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(QrbLz, WorkedExamples) {
  EXPECT_EQ(compress(bytes("abc")), (Bytes{0x00, 0x00, 0x61, 0x62, 0x63}));
  // Flag 02 makes item 0 a literal and item 1 a match. The length 83 FF 7F is read in 7-bit
  // groups: 3 * 16384 + 127 * 128 + 127 = 65535, which with the literal makes 65536 bytes.
  EXPECT_EQ(compress(Bytes(65536, 0x55)), (Bytes{0x00, 0x02, 0x55, 0x00, 0x00, 0x83, 0xFF, 0x7F}));
  // Three literals, then a match from position 0 with length 12. It runs past the three bytes
  // present when it starts, so copying has to go byte by byte and reuse its own output.
  EXPECT_EQ(compress(bytes("abcabcabcabcabc")), (Bytes{0x00, 0x08, 0x61, 0x62, 0x63, 0x00, 0x00, 0x0C}));
  EXPECT_EQ(compress(Bytes{}), (Bytes{0x00}));
}

TEST(QrbLz, EqualLengthsReferToTheMostRecentCopy) {
  // "wxyz" occurs at 0 and at 5; the copy at 10 refers to position 5.
  Bytes z = compress(bytes("wxyz-wxyz+wxyz!"));
  // One version byte, two flag bytes, seven literals and two matches of three bytes each: 16, one
  // more than the input.
  EXPECT_EQ(z.size(), 16u);
  Bytes out(15);
  ASSERT_EQ(LZexpand(z.data(), z.size(), out.data(), out.size()), 0);
  EXPECT_EQ(out, bytes("wxyz-wxyz+wxyz!"));
  // version, flag A0 (items 5 and 7 are matches), w x y z -, match(0,4), '+',
  // match(5,4), flag 00, '!'
  EXPECT_EQ(z, (Bytes{0x00, 0xA0, 'w', 'x', 'y', 'z', '-', 0x00, 0x00, 0x04, '+', 0x00, 0x05, 0x04, 0x00, '!'}));
}

TEST(QrbLz, OutputSplitsAtTheCallersCapacity) {
  std::mt19937 rng(1);
  Bytes in(5000);
  for (auto& b : in) b = static_cast<unsigned char>(rng() % 7);
  Bytes whole = compress(in);
  // Capacity 0 sends the whole block to the overflow, size - 1 a single byte, and the last two
  // nothing at all. The split must not alter the block.
  for (size_t cap : {size_t{0}, size_t{1}, size_t{100}, whole.size() - 1, whole.size(), whole.size() + 10}) {
    EXPECT_EQ(compress(in, cap), whole) << cap;
  }
}

TEST(QrbLz, Refusals) {
  // One byte more than the largest block, 65536, which WorkedExamples compresses.
  Bytes big(65537, 1);
  Bytes out(10);
  unsigned char* overflow = nullptr;
  size_t length = 0;
  PBclearError();
  EXPECT_EQ(LZcompress(big.data(), big.size(), out.data(), out.size(), &overflow, &length), -2);
  // The compressor reports an oversized input through its return value alone, unlike the expander
  // below, which also leaves an error entry.
  EXPECT_EQ(PBinqNumErrors(), 0);
  struct Case {
    Bytes block;
    size_t capacity;
    const char* detail;
  };
  const Case cases[] = {
      {{0x01, 0x00, 'a'}, 10, "Zip version too new"},
      {{0x00, 0x01, 0x00, 0x00, 0x04}, 10, "Error decoding"},        // match at its own position
      {{0x00, 0x02, 'a', 0x00, 0x05, 0x04}, 10, "Error decoding"},   // match from a later position
      {{0x00, 0x02, 'a', 0x00, 0x00, 0x0A}, 10, "Error decoding"},   // ends past the capacity
      {{0x00, 0x00, 'a', 'b', 'c'}, 2, "Error decoding"},            // literal past the capacity
      {{0x00, 0x02, 'a', 0x00}, 10, "Error decoding"},               // match cut off
      {{0x00, 0x02, 'a', 0x00, 0x00, 0x81}, 10, "Error decoding"},   // length cut off
      {{}, 10, "Error decoding"},
  };
  for (const Case& c : cases) {
    // The buffer has exactly the capacity passed in, so that a memory checker would catch a write
    // past it.
    Bytes o(c.capacity);
    PBclearError();
    EXPECT_EQ(LZexpand(c.block.data(), c.block.size(), o.data(), o.size()), -2);
    EXPECT_EQ(qrbtest::dump_error_stack(), std::string("unzip: Error 0: ") + c.detail + " [errno 0]\n");
  }
  PBclearError();
  // A third length byte keeps only the low 16 bits and ignores its bit 7.
  Bytes o(70000);
  Bytes block = {0x00, 0x02, 'q', 0x00, 0x00, 0x83, 0xFF, 0xFF};
  ASSERT_EQ(LZexpand(block.data(), block.size(), o.data(), o.size()), 0);
  // The literal and 65535 copies fill positions 0 to 65535; position 65536 stays untouched, and
  // output shorter than the capacity is no error.
  EXPECT_EQ(o[65535], 'q');
  EXPECT_EQ(o[65536], 0);
}

// Checks the encoder more strictly than expanding needs: matches have at least 4 bytes and start
// before the current output position, and flag bits beyond the last item are zero. For example,
// flags 08 with four items used gives 08 >> 4 = 0. Names arrive on stdin separated by whitespace,
// and each stands for a .in and a .z file.
const char* kDecoder = R"PY(
import sys, os
def decode(z):
    assert z[0] == 0
    out = bytearray(); r = 1; cnt = 8; flags = 0; last_flag = None; items = 0
    while r < len(z):
        if cnt == 8:
            flags = z[r]; r += 1; cnt = 0; last_flag = flags; items = 0
        bit = (flags >> cnt) & 1; cnt += 1; items += 1
        if not bit:
            out.append(z[r]); r += 1
        else:
            start = z[r] << 8 | z[r+1]; r += 2
            n = 0
            for k in range(3):
                b = z[r]; r += 1
                n = (n << 7) | (b & 0x7f)
                if not (b & 0x80) or k == 2: break
            assert start < len(out), 'match from its own or a later position'
            assert n >= 4, 'short match'
            for k in range(n): out.append(out[start + k])
    assert last_flag is None or last_flag >> items == 0, 'unused flag bits set'
    return bytes(out)
d = sys.stdin.read().split()
for name in d:
    raw = open(name + '.in', 'rb').read(); z = open(name + '.z', 'rb').read()
    print('%s %s' % (name, 'ok' if decode(z) == raw else 'bad'))
)PY";

TEST(QrbLz, PythonDecoderReadsEveryBlock) {
  kyp::test::TempDir d;
  std::mt19937 rng(17);
  std::string names;
  std::string expect;
  for (int k = 0; k < 40; ++k) {
    // The first five blocks have full size and so cover all four kinds below. The others range
    // from 0 to 65536; the double modulo folds 65537 to 69999 onto 0 to 4462.
    size_t size = k < 5 ? 65536 : rng() % 70000 % 65537;
    Bytes in(size);
    int kind = k % 4;
    for (size_t i = 0; i < size; ++i) {
      // Kind 0 is noise with few matches, kind 1 has four letters, kind 2 alternates 200 patterned
      // bytes with 51 random ones, and kind 3 consists of runs of 1000 equal bytes.
      if (kind == 0) in[i] = static_cast<unsigned char>(rng());
      if (kind == 1) in[i] = static_cast<unsigned char>("abcd"[rng() % 4]);
      if (kind == 2) in[i] = static_cast<unsigned char>(i % 251 < 200 ? i % 13 : rng());
      if (kind == 3) in[i] = static_cast<unsigned char>(i / 1000);
    }
    Bytes z = compress(in);
    Bytes back(size);
    ASSERT_EQ(LZexpand(z.data(), z.size(), back.data(), back.size()), 0);
    EXPECT_EQ(back, in) << k;
    std::string name = (d / ("b" + std::to_string(k))).string();
    kyp::test::write_file(name + ".in", std::string(in.begin(), in.end()));
    kyp::test::write_file(name + ".z", std::string(z.begin(), z.end()));
    names += name + "\n";
    expect += name + " ok\n";
  }
  EXPECT_EQ(qrbtest::run_python(kDecoder, names), expect);
}

TEST(QrbLz, ExpandMutationFuzz) {
  std::mt19937 rng(23);
  Bytes seed_in(20000);
  // The literal contains a zero byte at index 2, which is drawn like the letters.
  for (size_t i = 0; i < seed_in.size(); ++i) seed_in[i] = static_cast<unsigned char>("ab\0c"[rng() % 4]);
  Bytes seed = compress(seed_in);
  Bytes out(LZ_BLOCK_SIZE);
  int ok = 0;
  for (int i = 0; i < 20000; ++i) {
    Bytes z = seed;
    for (int e = static_cast<int>(rng() % 4) + 1; e > 0; --e) {
      size_t at = rng() % z.size();
      switch (rng() % 3) {
        case 0: z[at] = static_cast<unsigned char>(rng()); break;
        // Cuts the block but leaves one byte, which keeps z.size() above zero for the next edit.
        case 1: z.resize(at + 1); break;
        default: z[at] ^= static_cast<unsigned char>(1u << (rng() % 8)); break;
      }
    }
    // Half the rounds use the full buffer; the others claim less, possibly 0, so that the capacity
    // check is reached as well.
    size_t cap = rng() % 2 ? out.size() : rng() % out.size();
    int r = LZexpand(z.data(), z.size(), out.data(), cap);
    EXPECT_TRUE(r == 0 || r == -2);
    ok += r == 0;
    PBclearError();
  }
  // Some mutated blocks must still expand; otherwise the loop would have tested refusals only.
  EXPECT_GT(ok, 0);
}

}  // namespace
