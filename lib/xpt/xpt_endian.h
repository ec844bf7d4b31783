// The one byte-order layer of the suite's binary files. Every binary file
// (compiled circuit, primitive library, hierarchy names) is big-endian with
// no padding; all conversions between those bytes and host values go
// through these functions, whatever the host's own byte order.
#pragma once

#include <cstdint>

// Stores a 16-bit value at p as two big-endian bytes.
inline void xpt_put_be16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

// Stores a 32-bit value at p as four big-endian bytes.
inline void xpt_put_be32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// The 16-bit value of the two big-endian bytes at p.
inline uint16_t xpt_get_be16(const unsigned char* p) {
  return static_cast<uint16_t>((static_cast<uint16_t>(p[0]) << 8) | p[1]);
}

// The 32-bit value of the four big-endian bytes at p.
inline uint32_t xpt_get_be32(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Signed forms of the above, for the int16 and int32 fields of the files.
inline void xpt_put_be16s(unsigned char* p, int16_t v) { xpt_put_be16(p, static_cast<uint16_t>(v)); }
inline void xpt_put_be32s(unsigned char* p, int32_t v) { xpt_put_be32(p, static_cast<uint32_t>(v)); }
inline int16_t xpt_get_be16s(const unsigned char* p) { return static_cast<int16_t>(xpt_get_be16(p)); }
inline int32_t xpt_get_be32s(const unsigned char* p) { return static_cast<int32_t>(xpt_get_be32(p)); }
