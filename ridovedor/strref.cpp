/*
 * Carves text blocks from pool chunks, gives a long one storage of its own, and shares blocks
 * between StrRefs through a one-byte count. Copying raises the count and releasing lowers it, but
 * neither returns memory. The chunk list and its counters serve the whole process and are updated
 * without locking.
 */
#include "ridovedor/strref.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace rv {
namespace {

constexpr int kChunkSize = 4104;
constexpr int kChunkHeader = 16;
constexpr int kChunkRoom = kChunkSize - kChunkHeader;  // 4088

// A pool chunk: link to the previous chunk, the first free byte, then room.
struct Chunk {
  Chunk* previous;
  unsigned char* free;
};

Chunk* newest_chunk = nullptr;
int chunk_count = 0;
// Counts bytes handed out from chunks; blocks allocated alone are not included.
int pool_used = 0;

unsigned char* allocate_block(std::size_t size) {
  if (size > static_cast<std::size_t>(kChunkRoom)) return new unsigned char[size];
  // A block never spans two chunks: with 4080 bytes of room taken, a 13-byte block opens a new
  // chunk and the old tail stays unused.
  if (newest_chunk == nullptr ||
      newest_chunk->free + size > reinterpret_cast<unsigned char*>(newest_chunk) + kChunkSize) {
    auto* raw = new unsigned char[kChunkSize];
    auto* c = reinterpret_cast<Chunk*>(raw);
    c->previous = newest_chunk;
    c->free = raw + kChunkHeader;
    newest_chunk = c;
    ++chunk_count;
  }
  unsigned char* b = newest_chunk->free;
  newest_chunk->free += size;
  pool_used += static_cast<int>(size);
  return b;
}

}  // namespace

void StrRef::make(const char* text, std::size_t n) {
  block_ = nullptr;
  if (text == nullptr || n == 0) return;
  // Count, length and terminating zero add three bytes: "abc" takes 6, holding 1, 3, the letters
  // and 0.
  unsigned char* b = allocate_block(n + 3);
  b[0] = 1;
  // 0 cannot be mistaken for an empty text, which has no block.
  b[1] = n < 256 ? static_cast<unsigned char>(n) : 0;
  std::memcpy(b + 2, text, n);
  b[2 + n] = 0;
  block_ = b;
}

StrRef::StrRef(const char* text) { make(text, text ? std::strlen(text) : 0); }
StrRef::StrRef(const char* text, std::size_t n) { make(text, text ? strnlen(text, n) : 0); }

StrRef::StrRef(const StrRef& other) {
  if (other.block_ == nullptr) return;
  // One more reference would wrap the byte from 255 to 0, so this copy gets a new block with count
  // 1.
  if (other.block_[0] >= 255) {
    make(other.c_str(), static_cast<std::size_t>(other.compute_length()));
  } else {
    ++other.block_[0];
    block_ = other.block_;
  }
}

StrRef::~StrRef() { release(); }

void StrRef::release() {
  if (block_ == nullptr) return;
  if (block_[0] == 0) {
    std::fprintf(stderr, "Error: StrRef %s too many unref\n", c_str());
    std::fflush(stderr);
    std::abort();
  }
  // The last holder leaves the count at 1, since the block and its text outlive it.
  if (block_[0] > 1) --block_[0];
  block_ = nullptr;
}

StrRef& StrRef::operator=(const StrRef& other) {
  if (this == &other) return *this;
  StrRef copy(other);
  release();
  block_ = copy.block_;
  // The reference has moved to this object; clearing the temporary keeps its destructor from
  // giving it back.
  copy.block_ = nullptr;
  return *this;
}

StrRef& StrRef::operator=(StrRef&& other) noexcept {
  if (this != &other) {
    release();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

StrRef& StrRef::operator=(const char* text) {
  StrRef fresh(text);
  release();
  block_ = fresh.block_;
  fresh.block_ = nullptr;
  return *this;
}

bool StrRef::operator==(const StrRef& other) const {
  if (block_ == other.block_) return true;
  return std::strcmp(c_str(), other.c_str()) == 0;
}

bool StrRef::operator==(const char* text) const { return std::strcmp(c_str(), text ? text : "") == 0; }

int StrRef::compute_length() const {
  if (block_ == nullptr) return 0;
  if (block_[1] != 0) return block_[1];
  return static_cast<int>(std::strlen(c_str()));
}

char StrRef::check_index(int i) const {
  if (block_ == nullptr && i == 0) return 0;
  if (i < 0 || i >= compute_length()) {
    std::fprintf(stderr, "Error: StrRef %s index %d out of range\n", c_str(), i);
    std::fflush(stderr);
    std::abort();
  }
  return c_str()[i];
}

void StrRef::memory_used(int& used, int& chunks, int& chunk_size) {
  used = pool_used;
  chunks = chunk_count;
  chunk_size = kChunkSize;
}

unsigned key_to_hash_text(const char* s) {
  unsigned h = 0;
  if (s == nullptr) return 0;
  // "ab" gives 2 * 97 + 98 = 292; long texts wrap as unsigned arithmetic.
  for (; *s; ++s) h = 2 * h + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(*s)));
  return h;
}

unsigned table_hash_text(const char* s) {
  std::uint32_t h = 2166136261u;
  // Null hashes like "", as table_equal treats the two as equal.
  if (s != nullptr)
    for (; *s; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
  return h;
}

unsigned key_to_hash(const StrRef& s) { return key_to_hash_text(s.c_str()); }

}  // namespace rv
