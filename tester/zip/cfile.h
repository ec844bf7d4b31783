// Compressed container files: random-access byte files stored as compressed
// 65536-byte blocks, one page of a variable-page file each; page 0 is the
// directory {length, capacity, capacity entries: page of block i or -1}.
// Up to 256 containers are open at once (numbers 0..255), each with a cache
// of N expanded blocks (QRB_NUM_COMPRESS_CACHE, 2..20, default 4).
//
// Failures return -1 after an entry "cfile" on the error stack. A directory
// page whose length disagrees with its capacity, entries naming missing
// pages, and blocks that do not expand to 65536 bytes are refused.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int CFILE_MAX = 256;
inline constexpr int32_t CFILE_BLOCK = 65536;

int copen(const char* path);
int32_t cread(int c, void* buffer, int32_t count);
int32_t cwrite(int c, const void* buffer, int32_t count);
// whence 0 start, 1 position, 2 length.
int cseek(int c, int32_t offset, int whence);
int32_t ctell(int c);
int ctruncate(int c, int32_t length);
int cflush(int c);
int cclose(int c);
int cdestroy(int c);
FILE* ccgetFp(int c);
int cceof(int c);
