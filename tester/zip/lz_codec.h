// Block codec of the tester database's compressed containers: a Lempel-Ziv
// coder for blocks of at most 65536 bytes.
//
// Format (host independent): byte 0 is the version, 0. Then groups of a flag
// byte and up to eight items; bit k of the flag (least significant first)
// marks item k a match (1) or a literal (0). A literal is one byte. A match
// is the absolute start position in the uncompressed block (2 bytes,
// big-endian) and the length in 1 to 3 bytes, big-endian base 128 (bit 7 set
// on every byte but the last). Matches copy byte by byte from lower to higher
// positions, so they may overlap their own output. No end marker.
#pragma once

#include <cstddef>

inline constexpr size_t LZ_BLOCK_SIZE = 65536;

// Compresses `size` bytes (at most 65536; more returns -2 with nothing
// pushed). The block fills `out` (capacity bytes) from its start and goes on
// in the compressor's own overflow buffer, returned in *overflow (null when
// never needed; it stays owned by the compressor and is reused by the next
// call). *length receives the total compressed length. 0, or -2 with error
// 82 ("zip") when memory runs out.
int LZcompress(const unsigned char* in, size_t size, unsigned char* out, size_t capacity,
               unsigned char** overflow, size_t* length);

// Expands a whole compressed block into `out` (capacity bytes). 0, or -2
// with an "unzip" entry: "Zip version too new", or "Error decoding" for an
// item cut off by the end of the block, a literal past the capacity, a match
// ending past it or starting at or after the current output position.
int LZexpand(const unsigned char* in, size_t length, unsigned char* out, size_t capacity);
// LZexpand that also reports the number of bytes produced (for callers that
// must check a block expands to its full size).
int LZexpandCount(const unsigned char* in, size_t length, unsigned char* out, size_t capacity,
                  size_t* produced);
