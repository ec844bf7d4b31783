/*
 * Compresses blocks by replacing repeats of four or more bytes with references to an earlier
 * position, and expands them again, checking each position and length. The compressor finds
 * candidates through hash chains: head gives the newest position for a hash of four bytes, and
 * chain leads from there to older ones. These tables, the scratch copy and the overflow buffer
 * live in one global Compressor, so a call to LZcompress can overwrite the overflow bytes of the
 * call before.
 */
#include "tester/zip/lz_codec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"
#include "tester/util/qrb_hooks.h"

namespace {

// Ends a chain. Position 65535 has the same value, but it is only ever inserted as the last byte
// of a full block, after which nothing is searched.
constexpr uint16_t kNone = 0xFFFF;
// Covers each result of hash_at: the widest term is 255 << 9 = 130560, so the XOR stays within 17
// bits.
constexpr size_t kHeadSize = 131072;

struct Compressor {
  bool ready = false;
  uint16_t* head = nullptr;
  uint16_t* chain = nullptr;
  unsigned char* scratch = nullptr;  // the input plus 4 bytes past it
  int chain_limit = 16;
  int good_match = 256;
  unsigned char* overflow = nullptr;
  size_t overflow_size = 0;
};

Compressor g;

// The pointers go into g only when all three allocations succeeded, so after a failure the next
// call tries again.
bool set_up() {
  if (g.ready) return true;
  auto* head = static_cast<uint16_t*>(QRBgetHooks().sys_malloc(kHeadSize * sizeof(uint16_t)));
  auto* chain = static_cast<uint16_t*>(QRBgetHooks().sys_malloc(LZ_BLOCK_SIZE * sizeof(uint16_t)));
  auto* scratch = static_cast<unsigned char*>(QRBgetHooks().sys_malloc(LZ_BLOCK_SIZE + 4));
  if (!head || !chain || !scratch) {
    std::free(head);
    std::free(chain);
    std::free(scratch);
    PBpushError("zip", 82, nullptr);
    return false;
  }
  g.head = head;
  g.chain = chain;
  g.scratch = scratch;
  if (const char* v = std::getenv("QRB_MAX_CHAIN")) {
    int n = std::atoi(v);
    if (n > 0) g.chain_limit = n;
  }
  if (const char* v = std::getenv("QRB_GOOD_MATCH")) {
    int n = std::atoi(v);
    if (n > 0) g.good_match = n;
  }
  g.ready = true;
  return true;
}

// Output into the caller's buffer, then the overflow buffer.
struct Sink {
  unsigned char* out;
  size_t capacity;
  size_t length = 0;
  bool failed = false;

  // Maps an output position to its byte: with capacity 100, position 130 is byte 30 of the
  // overflow buffer. Growing can move that buffer, so keep positions between calls, not pointers.
  unsigned char* at(size_t pos) {
    if (pos < capacity) return out + pos;
    size_t o = pos - capacity;
    if (o >= g.overflow_size) {
      size_t grown = g.overflow_size ? g.overflow_size : 1024;
      while (grown <= o) grown *= 2;
      auto* p = static_cast<unsigned char*>(QRBgetHooks().sys_realloc(g.overflow, grown));
      if (!p) {
        failed = true;
        return nullptr;
      }
      g.overflow = p;
      g.overflow_size = grown;
    }
    return g.overflow + o;
  }
  size_t put(unsigned char b) {
    size_t pos = length++;
    if (unsigned char* p = at(pos)) *p = b;
    return pos;
  }
};

uint32_t hash_at(const unsigned char* in, size_t p) {
  return (static_cast<uint32_t>(in[p]) << 9) ^ (static_cast<uint32_t>(in[p + 1]) << 6) ^
         (static_cast<uint32_t>(in[p + 2]) << 3) ^ in[p + 3];
}

}  // namespace

// Empty input gives just the version byte. Output from position capacity onward starts at
// *overflow. That pointer may be left over from an earlier call, so only *length > capacity tells
// that it holds part of this block.
int LZcompress(const unsigned char* data, size_t size, unsigned char* out, size_t capacity,
               unsigned char** overflow, size_t* length) {
  if (size > LZ_BLOCK_SIZE) return -2;
  if (!set_up()) return -2;
  // chain needs no clearing: insert writes chain[p] before anything can lead to p.
  for (size_t i = 0; i < kHeadSize; ++i) g.head[i] = kNone;
  // The compressor works on its own copy, so the 4 bytes it looks at past
  // the data never lie outside the caller's buffer.
  const unsigned char* in = g.scratch;
  if (size) std::memcpy(g.scratch, data, size);
  std::memset(g.scratch + size, 0, 4);

  Sink sink{out, capacity};
  sink.put(0);
  size_t flag_pos = 0;
  int items = 8;
  auto item = [&](bool match) {
    if (items == 8) {
      flag_pos = sink.put(0);
      items = 0;
    }
    if (match) {
      if (unsigned char* f = sink.at(flag_pos)) *f = static_cast<unsigned char>(*f | (1u << items));
    }
    ++items;
  };
  auto insert = [&](size_t p) {
    uint32_t h = hash_at(in, p);
    g.chain[p] = g.head[h];
    g.head[h] = static_cast<uint16_t>(p);
  };

  size_t pos = 0;
  while (pos < size) {
    // Position 0 has nothing before it to refer to, and with three or fewer bytes left no match of
    // four fits.
    if (pos == 0 || pos + 3 >= size) {
      item(false);
      sink.put(in[pos]);
      insert(pos);
      ++pos;
      continue;
    }
    size_t best_len = 0;
    size_t best_at = 0;
    int qualifying = 0;
    size_t room = size - pos;
    for (uint16_t c = g.head[hash_at(in, pos)]; c != kNone; c = g.chain[c]) {
      // Positions on one chain share a hash. Once bytes 1 and 2 are equal too, bytes 0 and 3 must
      // be: byte 0 fills bits 9 to 16 of the hash and byte 3 bits 0 to 7, so neither can hide a
      // difference in the other. That is why len starts at 4; a change to hash_at must keep this
      // property.
      if (in[c + 1] != in[pos + 1] || in[c + 2] != in[pos + 2]) continue;
      size_t len = 4;
      while (len < room && in[c + len] == in[pos + len]) ++len;
      if (len > room) len = room;
      if (best_len == 0 || len > best_len) {
        best_len = len;
        best_at = c;
      }
      if (++qualifying >= g.chain_limit || best_len >= static_cast<size_t>(g.good_match) ||
          best_len >= room) {
        break;
      }
    }
    if (best_len > 3) {
      item(true);
      sink.put(static_cast<unsigned char>(best_at >> 8));
      sink.put(static_cast<unsigned char>(best_at & 0xFF));
      // A length of 300 becomes 0x82 0x2C: 300 >> 7 = 2 with the continuation bit, then 300 & 0x7F
      // = 44.
      if (best_len >= 16384) {
        sink.put(static_cast<unsigned char>(0x80 | ((best_len >> 14) & 0x7F)));
        sink.put(static_cast<unsigned char>(0x80 | ((best_len >> 7) & 0x7F)));
      } else if (best_len >= 128) {
        sink.put(static_cast<unsigned char>(0x80 | ((best_len >> 7) & 0x7F)));
      }
      sink.put(static_cast<unsigned char>(best_len & 0x7F));
      if (pos + best_len >= size) break;
      for (size_t k = 0; k < best_len; ++k) insert(pos + k);
      pos += best_len;
    } else {
      item(false);
      sink.put(in[pos]);
      insert(pos);
      ++pos;
    }
  }
  if (sink.failed) {
    PBpushError("zip", 82, nullptr);
    return -2;
  }
  *length = sink.length;
  *overflow = g.overflow;
  return 0;
}

int LZexpand(const unsigned char* in, size_t length, unsigned char* out, size_t capacity) {
  size_t produced = 0;
  return LZexpandCount(in, length, out, capacity, &produced);
}

// On failure *produced stays 0, though out may already hold part of the block.
int LZexpandCount(const unsigned char* in, size_t length, unsigned char* out, size_t capacity,
                  size_t* produced) {
  *produced = 0;
  auto fail = [](const char* why) {
    PBpushError("unzip", 0, why);
    return -2;
  };
  if (length == 0) return fail("Error decoding");
  if (static_cast<signed char>(in[0]) > 0) return fail("Zip version too new");
  size_t r = 1;
  size_t w = 0;
  unsigned flags = 0;
  int counter = 8;
  while (r < length) {
    if (counter == 8) {
      flags = in[r++];
      counter = 0;
      if (r >= length) break;  // a flag byte with no items ends the block
    }
    bool match = (flags >> counter) & 1u;
    ++counter;
    if (!match) {
      if (w >= capacity) return fail("Error decoding");
      out[w++] = in[r++];
      continue;
    }
    if (r + 3 > length) return fail("Error decoding");
    size_t start = (static_cast<size_t>(in[r]) << 8) | in[r + 1];
    r += 2;
    size_t len = in[r] & 0x7Fu;
    if (in[r++] & 0x80u) {
      if (r >= length) return fail("Error decoding");
      len = (len << 7) | (in[r] & 0x7Fu);
      if (in[r++] & 0x80u) {
        if (r >= length) return fail("Error decoding");
        len = ((len << 7) | (in[r++] & 0x7Fu)) & 0xFFFFu;
      }
    }
    // w never exceeds capacity, so the subtraction cannot wrap. start < w means each source byte
    // is already written, even in an overlapping copy: after one literal "a", start 0 with length
    // 5 gives six of them.
    if (start >= w || len > capacity - w) return fail("Error decoding");
    for (size_t k = 0; k < len; ++k, ++w) out[w] = out[start + k];
  }
  *produced = w;
  return 0;
}
