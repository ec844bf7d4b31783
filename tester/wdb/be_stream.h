// Big-endian words on a stdio stream, as the store's binary files (pin,
// register, tester and ATE tables) hold them, and the bytes a stream has
// left (the bound for a length read from the file).
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>

#include "lib/xpt/xpt_endian.h"

namespace wdbio {

// Reads one big-endian 32-bit word; false at end of file or on error.
inline bool get32(FILE* f, int32_t* v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  *v = static_cast<int32_t>(xpt_get_be32(b));
  return true;
}

// Writes one big-endian 32-bit word; false when the write fails.
inline bool put32(FILE* f, int32_t v) {
  unsigned char b[4];
  xpt_put_be32(b, static_cast<uint32_t>(v));
  return std::fwrite(b, 1, 4, f) == 4;
}

// Bytes left in the stream from here (LONG_MAX when it cannot tell).
inline long bytes_left(FILE* f) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return LONG_MAX;
  long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end - here;
}

}  // namespace wdbio
