// Variable-page files: numbered records ("pages") of any length, with a
// cache of page buffers, a page table kept in memory (an AVL index) and
// stored at the end of the file, and compaction. A page written to a new
// place reuses a deleted record that fits (exactly, or with room for a
// deleted remainder record) before the file grows; deleted neighbours merge.
//
// File (integers 32-bit big-endian): byte 0 host code 6; then magic
// 0xF00FDADA, table offset (-1: none stored), free bytes, used bytes, next
// page number; from offset 21 records of {page number (-1 deleted), data
// length > 0, data}. The stored table is a record numbered -1 holding runs:
// first page, the offsets of consecutive pages, -1 closing each run but the
// last; -1, -1 ends it.
//
// Every field read from a file is checked against the file's length before
// use; a bad file gives reason 3 (never a crash). A record cut off by the
// end of the file (a torn last write) ends the scan and is dropped.
// Compaction writes the complete new file beside the old one and renames it
// into place, so a crash leaves the old or the new file, never none.
#pragma once

#include <cstdint>
#include <cstdio>

struct VPageFile;

// Reason codes of VPageError.
enum VPageReason {
  VP_OK = 0, VP_OPEN = 1, VP_HOST = 2, VP_FORMAT = 3, VP_READ = 4, VP_WRITE = 5,
  VP_MEMORY = 6, VP_NO_SLOT = 7, VP_NO_PAGE = 8, VP_DELETE = 9
};

// Opens (or creates) the file with `cache` slots (at least 1); null on failure.
VPageFile* VPageOpen(const char* path, int cache);
// Writes dirty pages and the table, closes and frees; 0 or -2.
int VPageClose(VPageFile* f);
// Closes without writing and deletes the file; 0 or -2.
int VPageDestroy(VPageFile* f);
// A new page of `length` bytes, reserved and dirty; its number, -1 on failure.
int32_t VPageNew(VPageFile* f, int32_t length, unsigned char** buffer);
// The page's buffer, reserved; null on failure.
unsigned char* VPageRead(VPageFile* f, int32_t page);
// Marks a cached page dirty (written at once when `now`); 0 or -2.
int VPageWrite(VPageFile* f, int32_t page, int now);
int VPageUnreserve(VPageFile* f, int32_t page);
int VPageFinished(VPageFile* f, int32_t page);
// The data length; -2 (reason 8) unknown page, -1 (3 or 4) unreadable record.
int32_t VPageSize(VPageFile* f, int32_t page);
unsigned char* VPageResize(VPageFile* f, int32_t page, int32_t length);
int VPageDelete(VPageFile* f, int32_t page);
// The smallest page number above `page` (-1: the first); -1 when none.
int32_t VPageNext(VPageFile* f, int32_t page);
// Compacts when forced or when twice the free bytes exceed the used ones.
int VPageRepack(VPageFile* f, int force);
int VPageFlush(VPageFile* f);
int VPageFlushCopy(VPageFile* f, const char* path);
int VPageError();
FILE* getVPageFp(VPageFile* f);
