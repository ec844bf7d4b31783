// StrRef: the stitcher's immutable, reference-counted string.
//
// A StrRef is one pointer to a text block, or null for the empty string (a
// StrRef made from "" is null as well). A block is
//   byte 0   reference count, 1 to 255
//   byte 1   text length when below 256, else 0 (then computed)
//   byte 2.. the text and its terminating zero.
// Blocks of up to 4088 bytes are carved from pool chunks of 4104 bytes (a
// 16-byte header and 4088 bytes of room); a longer block is allocated alone.
// Blocks are never freed: every text pointer obtained from a StrRef stays
// valid until the process ends, so names can be shared and used as table keys
// without copying. The count only decides when a copy needs a block of its
// own (a block already at 255 is not shared further).
#pragma once

#include <cstddef>

namespace rv {

class StrRef {
 public:
  StrRef() = default;
  // A new block holding the text (null or "" gives the empty StrRef).
  StrRef(const char* text);  // NOLINT: implicit on purpose, names are passed as texts
  // A new block holding the first n characters of the text.
  StrRef(const char* text, std::size_t n);
  StrRef(const StrRef& other);
  StrRef(StrRef&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  ~StrRef();

  StrRef& operator=(const StrRef& other);
  StrRef& operator=(StrRef&& other) noexcept;
  StrRef& operator=(const char* text);

  // Text equality; an empty StrRef and a null text both count as "".
  bool operator==(const StrRef& other) const;
  bool operator==(const char* text) const;
  bool operator!=(const StrRef& other) const { return !(*this == other); }
  bool operator!=(const char* text) const { return !(*this == text); }

  // The text ("" for the empty StrRef); valid for the rest of the run.
  const char* c_str() const { return block_ ? reinterpret_cast<const char*>(block_ + 2) : ""; }
  bool empty() const { return block_ == nullptr; }
  // Length of the text (0 when empty).
  int compute_length() const;
  // Character i. On an empty StrRef i = 0 gives 0; any other index outside
  // the text prints "Error: StrRef %s index %d out of range" and aborts.
  char check_index(int i) const;
  // The block's reference count (0 for the empty StrRef).
  int ref_count() const { return block_ ? block_[0] : 0; }

  // Bytes used in the pool chunks, number of chunks, and the chunk size.
  static void memory_used(int& used, int& chunks, int& chunk_size);

 private:
  void release();
  void make(const char* text, std::size_t n);
  unsigned char* block_ = nullptr;
};

// h = 2h + c over the characters, each taken as a signed char.
unsigned key_to_hash(const StrRef& s);
unsigned key_to_hash_text(const char* s);
// The bucket hash tables use for texts: key_to_hash gives names that differ
// only in their digits ("n12", "n20") one value, so tables spread texts with
// a hash that weighs every character (FNV-1a).
unsigned table_hash_text(const char* s);
inline unsigned table_hash(const StrRef& s) { return table_hash_text(s.c_str()); }
inline bool table_equal(const StrRef& a, const StrRef& b) { return a == b; }

}  // namespace rv
