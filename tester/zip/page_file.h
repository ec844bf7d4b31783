// Paged files: fixed-width pages numbered from 0 behind a 32-byte header
// {version -1, page count, free count, first free, width >= 8, last free,
// 0, 0} (32-bit big-endian), with a sorted doubly linked list of free pages
// (word 0 previous, word 1 next), a cache of page buffers with explicit
// reservation, storage through the file handle layer (cfio.h). Old-format
// files (16-byte header, one-way free chain) are converted on open.
//
// Header fields and free-list links read from a file are checked (width at
// least 8, counts against the file length, links inside the file, walks
// bounded by the free count); a bad file fails the open or the operation.
// PageSetWidth writes the complete new file beside the old one and renames
// it into place; the old file is never deleted first.
#pragma once

#include <cstdint>

// Opens a paged file (plain storage when created); the width is returned.
int PageOpen(const char* path, int32_t* width, int cache);
// The same, the file created compressed.
int CPageOpen(const char* path, int32_t* width, int cache);
int32_t PageNew(int h, unsigned char** buffer);
unsigned char* PageRead(int h, int32_t page);
int PageWrite(int h, int32_t page);
int PageUnreserve(int h, int32_t page);
int PageFinished(int h, int32_t page);
int PageFree(int h, int32_t page);
int32_t PageLength(int h);
int PageFlush(int h);
int PageClose(int h);
int PageDestroy(int h);
int PageSetWidth(int h, int32_t width);
int PageFlushCopy(int h, const char* path);
int32_t PageCopy(int from, int to, int32_t page);
