/*
 * Keeps numbered pages of varying length in one file and serves them through a few in-memory
 * slots. After a code byte and a header comes a chain of records, each a page number (-1 when
 * deleted), a length and the data; the page table is stored as a -1 record too. VPageNew and
 * VPageRead reserve a slot and hand out its buffer, which stays reserved until VPageUnreserve or
 * VPageFinished. Changed slots are written when evicted, flushed or asked for. The stored table is
 * dropped before pages change and rewritten by a flush; an open without one scans the records.
 */
#include "tester/zip/vpage_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/bt/avl_index.h"
#include "tester/util/pb_files.h"

namespace {

constexpr int32_t kMagic = static_cast<int32_t>(0xF00FDADA);
// The code byte takes offset 0 and the five header words take 1 to 20, so records start at 21 and
// a smaller offset marks a damaged table.
constexpr long kFirstRecord = 21;
// One reason is shared by all open files, and the next call that works on a file sets it back to
// 0, so it has to be read right after the failure.
int g_reason = 0;

// A page of -1 means the slot is empty. An offset of -1 means the page has no record of its
// present length yet, so write_back must find it a place. The length counts data only, without the
// 8-byte record header.
struct Slot {
  int32_t page = -1;
  bool dirty = false;
  // While this is set take_slot passes the slot over, which keeps the buffer pointer given to the
  // caller valid. It is a flag and not a count: one release undoes any number of reads.
  bool reserved = false;
  int32_t length = 0;
  int32_t offset = -1;
  // The record a resize left behind: deleted only once the page's new record
  // is written, so a crash in between leaves one whole copy of the page.
  int32_t stale = -1;
  std::vector<unsigned char> buf;
};

// The keys are page numbers carried in the pointer value and are not dereferenced. The ascending
// order matters: write_table builds its runs from it, VPageNext searches by it and VPageOpen takes
// the last key as the highest page.
int cmp_page(const void* a, const void* b) {
  auto x = reinterpret_cast<intptr_t>(a);
  auto y = reinterpret_cast<intptr_t>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

const void* page_key(int32_t p) { return reinterpret_cast<const void*>(static_cast<intptr_t>(p)); }

}  // namespace

struct VPageFile {
  int32_t magic = kMagic;
  // -1 says that the file holds no current table, which sends the next open to scan_records.
  int32_t table_off = -1;
  // Counts the data bytes of deleted records, leaving out their 8-byte headers.
  int32_t free_bytes = 0;
  int32_t used_bytes = 0;
  // VPageNew advances this and VPageDelete does not lower it, so a number is not handed out twice
  // while the file stays open.
  int32_t next_page = 0;
  std::string path;
  FILE* fp = nullptr;
  // Maps a page to its record's offset, or to -1 while its current contents exist only in a slot.
  AVLindex* table = nullptr;
  std::vector<Slot> slots;
  std::vector<int> lru;  // slot indices, most recently used first
  // Deleted records known in this session, by offset and by data length:
  // new and resized pages are written into them before the file grows.
  std::map<int32_t, int32_t> free_at;
  // Holds the same pairs as free_at with key and value swapped, so both maps have to change
  // together. An open that loads a stored table starts with both empty, even if the header counts
  // free bytes.
  std::multimap<int32_t, int32_t> free_by_len;
};

namespace {

// Returns its second argument so that a caller can record the reason and leave in one statement;
// the bool functions write `fail(reason), false` instead.
int fail(int reason, int result = -2) {
  g_reason = reason;
  return result;
}

long file_length(FILE* fp) {
  struct stat st {};
  // fstat sees only what has left the stdio buffer, so without this flush records just appended
  // would be missing from the length.
  std::fflush(fp);
  if (fstat(fileno(fp), &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

// A short read counts as failure. The seek also meets the C rule that a stream open for update be
// repositioned between writing and reading.
bool read_at(FILE* fp, long off, void* buf, size_t n) {
  return std::fseek(fp, off, SEEK_SET) == 0 && std::fread(buf, 1, n, fp) == n;
}

bool write_at(FILE* fp, long off, const void* buf, size_t n) {
  // The position is left just past the bytes written, and write_back and VPageRepack rely on that
  // to add the data straight after a record header.
  return std::fseek(fp, off, SEEK_SET) == 0 && std::fwrite(buf, 1, n, fp) == n;
}

bool write_i32_at(FILE* fp, long off, int32_t v) {
  unsigned char b[4];
  xpt_put_be32s(b, v);
  return write_at(fp, off, b, 4);
}

bool write_header(VPageFile* f) {
  unsigned char h[20];
  xpt_put_be32s(h, f->magic);
  xpt_put_be32s(h + 4, f->table_off);
  xpt_put_be32s(h + 8, f->free_bytes);
  xpt_put_be32s(h + 12, f->used_bytes);
  xpt_put_be32s(h + 16, f->next_page);
  // Starts at offset 1, so the code byte the file was opened with is kept.
  return write_at(f->fp, 1, h, sizeof h);
}

int32_t table_offset(VPageFile* f, int32_t page) {
  AVLindexNode* n = AVLindexSearch(f->table, page_key(page));
  // -2 stands for a page that does not exist, which callers must tell apart from -1, a page that
  // exists but has no record yet.
  return n ? static_cast<int32_t>(reinterpret_cast<intptr_t>(n->value)) : -2;
}

bool set_table_offset(VPageFile* f, int32_t page, int32_t off) {
  AVLindexNode* n = AVLindexInsert(f->table, page_key(page), nullptr);
  if (!n) return false;
  n->value = reinterpret_cast<void*>(static_cast<intptr_t>(off));
  return true;
}

void forget_free(VPageFile* f, int32_t off) {
  auto it = f->free_at.find(off);
  if (it == f->free_at.end()) return;
  auto range = f->free_by_len.equal_range(it->second);
  // Several deleted records can share a length, so the pair with this very offset has to be picked
  // out of the range.
  for (auto j = range.first; j != range.second; ++j) {
    if (j->second == off) {
      f->free_by_len.erase(j);
      break;
    }
  }
  f->free_at.erase(it);
}

// Records that the deleted record at `off` (data length `len`) may be reused,
// merging it with deleted neighbours: the first record's length then covers
// both, one 4-byte write that leaves a valid record chain whenever it stops.
bool note_free(VPageFile* f, int32_t off, int32_t len) {
  // The record after this one starts at off + 8 + len. With 10 bytes deleted at 21 and 20 more at
  // 39, the merged record at 21 has a length of 10 + 8 + 20 = 38.
  auto next = f->free_at.find(off + 8 + len);
  if (next != f->free_at.end()) {
    int32_t merged = len + 8 + next->second;
    if (!write_i32_at(f->fp, off + 4L, merged)) return false;
    forget_free(f, next->first);
    // The absorbed header has become data. The caller has already counted the record's own length,
    // so just these 8 bytes are added.
    f->free_bytes += 8;
    len = merged;
  }
  auto prev = f->free_at.lower_bound(off);
  // lower_bound gives the first deleted record at or after `off`, so the one before it is the
  // nearest on the left. It is a neighbour only if it ends exactly at `off`.
  if (prev != f->free_at.begin()) {
    --prev;
    if (prev->first + 8L + prev->second == off) {
      int32_t at = prev->first;
      int32_t merged = prev->second + 8 + len;
      if (!write_i32_at(f->fp, at + 4L, merged)) return false;
      forget_free(f, at);
      f->free_bytes += 8;
      off = at;
      len = merged;
    }
  }
  f->free_at.emplace(off, len);
  f->free_by_len.emplace(len, off);
  return true;
}

// Places a record of `len` data bytes in a deleted record that fits exactly
// or leaves room for a deleted remainder; -1 when none does. The remainder's
// header is written first, inside the still deleted record, so the chain of
// records stays valid at every step.
int32_t reuse_free(VPageFile* f, int32_t len) {
  auto it = f->free_by_len.lower_bound(len);
  // A remainder needs its own 8-byte header and at least one data byte, since records of length 0
  // are refused on reading. For len 100, a record of 100 fits, 101 to 108 are passed over, and 109
  // leaves a remainder of 1.
  if (it != f->free_by_len.end() && it->first != len) it = f->free_by_len.lower_bound(len + 9);
  if (it == f->free_by_len.end()) return -1;
  int32_t off = it->second;
  int32_t have = it->first;
  f->free_by_len.erase(it);
  f->free_at.erase(off);
  // The whole record leaves the count and the remainder is added back below. Taking 100 out of 200
  // leaves 200 - 100 - 8 = 92 free, the other 8 being the new header.
  f->free_bytes -= have;
  if (have > len) {
    int32_t rest_off = off + 8 + len;
    int32_t rest = have - len - 8;
    unsigned char h[8];
    xpt_put_be32s(h, -1);
    xpt_put_be32s(h + 4, rest);
    // -2 reports a failed write, while -1 merely sends write_back to the end of the file.
    if (!write_at(f->fp, rest_off, h, 8)) return -2;
    f->free_bytes += rest;
    f->free_at.emplace(rest_off, rest);
    f->free_by_len.emplace(rest, rest_off);
  }
  return off;
}

// Drops the stored table before any change to the page table.
bool invalidate_table(VPageFile* f) {
  if (f->table_off == -1) return true;
  unsigned char b[4];
  // The table is stored with a leading -1, so it already reads as a deleted record; only its
  // length is needed to offer the space for reuse.
  if (!read_at(f->fp, f->table_off + 4L, b, 4)) return false;
  int32_t len = xpt_get_be32s(b);
  int32_t off = f->table_off;
  f->table_off = -1;
  if (len > 0) {
    f->free_bytes += len;
    if (!note_free(f, off, len)) return false;
  }
  return write_header(f);
}

// Takes the slot out of the order and puts it back at one end, so each slot index stays in lru
// exactly once. The back end is where take_slot looks first.
void touch(VPageFile* f, int slot, bool most_recent) {
  for (size_t i = 0; i < f->lru.size(); ++i) {
    if (f->lru[i] == slot) {
      f->lru.erase(f->lru.begin() + static_cast<long>(i));
      break;
    }
  }
  if (most_recent) {
    f->lru.insert(f->lru.begin(), slot);
  } else {
    f->lru.push_back(slot);
  }
}

int find_slot(VPageFile* f, int32_t page) {
  for (size_t i = 0; i < f->slots.size(); ++i) {
    if (f->slots[i].page == page) return static_cast<int>(i);
  }
  return -1;
}

bool delete_record(VPageFile* f, int32_t off);

bool write_back(VPageFile* f, Slot& s) {
  if (!s.dirty || s.page < 0) return true;
  // A page with a record is rewritten in place, which works because VPageResize resets the offset
  // whenever the length changes. Otherwise a deleted record is tried first and then the end of the
  // file.
  if (s.offset == -1) {
    if (!invalidate_table(f)) return fail(VP_WRITE), false;
    int32_t reused = reuse_free(f, s.length);
    if (reused == -2) return fail(VP_WRITE), false;
    if (reused >= 0) {
      s.offset = reused;
    } else {
      if (std::fseek(f->fp, 0, SEEK_END) != 0) return fail(VP_WRITE), false;
      long end = std::ftell(f->fp);
      // Offsets are stored in 32 bits, so the record's end must stay within INT32_MAX. Subtracting
      // on the right keeps the test itself from overflowing.
      if (end < 0 || end > INT32_MAX - 8 - s.length) return fail(VP_WRITE), false;
      s.offset = static_cast<int32_t>(end);
    }
    if (!set_table_offset(f, s.page, s.offset)) return fail(VP_MEMORY), false;
    f->used_bytes += s.length;
  }
  unsigned char h[8];
  xpt_put_be32s(h, s.page);
  xpt_put_be32s(h + 4, s.length);
  if (!write_at(f->fp, s.offset, h, 8) ||
      std::fwrite(s.buf.data(), 1, static_cast<size_t>(s.length), f->fp) != static_cast<size_t>(s.length)) {
    return fail(VP_WRITE), false;
  }
  s.dirty = false;
  if (s.stale >= 0) {
    if (std::fflush(f->fp) != 0 || !delete_record(f, s.stale)) return fail(VP_WRITE), false;
    s.stale = -1;
  }
  return true;
}

// The least recently used slot that is not reserved, written back and empty.
int take_slot(VPageFile* f) {
  // Walks from the back of the order, the least recently used end. A failed write returns with the
  // slot still holding its page, so the data is not dropped.
  for (size_t i = f->lru.size(); i-- > 0;) {
    int k = f->lru[i];
    Slot& s = f->slots[static_cast<size_t>(k)];
    if (s.reserved) continue;
    if (!write_back(f, s)) return -1;
    s.page = -1;
    s.dirty = false;
    s.offset = -1;
    s.length = 0;
    touch(f, k, true);
    return k;
  }
  g_reason = VP_NO_SLOT;
  return -1;
}

bool write_table(VPageFile* f) {
  // The stored table still matches, because changes to it go through invalidate_table first.
  if (f->table_off != -1) return true;
  if (std::fseek(f->fp, 0, SEEK_END) != 0) return false;
  long off = std::ftell(f->fp);
  // The -1 makes the table look like a deleted record to a scan, and the 0 is replaced by the
  // length once all words are known.
  std::vector<int32_t> words = {-1, 0};
  int32_t prev = -2;
  bool first = true;
  for (int32_t i = 0; i < f->table->count; ++i) {
    AVLindexNode* n = AVLindexInqOrdinal(f->table, i);
    auto page = static_cast<int32_t>(reinterpret_cast<intptr_t>(n->key));
    // Pages with consecutive numbers share one run. Pages 0, 1 and 4 at offsets 21, 45 and 69 give
    // -1, 32, 0, 21, 45, -1, 4, 69, -1, -1, where 32 is the eight words after the length times 4.
    if (first || page != prev + 1) {
      if (!first) words.push_back(-1);
      words.push_back(page);
      first = false;
    }
    words.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(n->value)));
    prev = page;
  }
  // One -1 closes the last run and the other ends the table. With no pages the two stand alone,
  // which gives the shortest length, 8.
  words.push_back(-1);
  words.push_back(-1);
  words[1] = static_cast<int32_t>((words.size() - 2) * 4);
  std::vector<unsigned char> bytes(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i) xpt_put_be32s(bytes.data() + 4 * i, words[i]);
  // The table goes out before the header that points to it, so the header is not changed if this
  // write fails.
  if (!write_at(f->fp, off, bytes.data(), bytes.size())) return false;
  f->table_off = static_cast<int32_t>(off);
  return write_header(f);
}

// Reads the stored table; false (reason 3 or 4) when it does not fit the file.
bool load_table(VPageFile* f, long flen) {
  unsigned char h[8];
  if (f->table_off < kFirstRecord || f->table_off > flen - 8) return fail(VP_FORMAT), false;
  if (!read_at(f->fp, f->table_off, h, 8)) return fail(VP_READ), false;
  int32_t len = xpt_get_be32s(h + 4);
  if (xpt_get_be32s(h) != -1 || len < 8 || len % 4 != 0 || f->table_off + 8L + len > flen) {
    return fail(VP_FORMAT), false;
  }
  std::vector<unsigned char> data(static_cast<size_t>(len));
  if (!read_at(f->fp, f->table_off + 8L, data.data(), data.size())) return fail(VP_READ), false;
  size_t n = data.size() / 4;
  auto word = [&](size_t i) { return xpt_get_be32s(data.data() + 4 * i); };
  size_t i = 0;
  while (i < n) {
    int32_t first = word(i++);
    if (first == -1) return true;
    if (first < 0) return fail(VP_FORMAT), false;
    // A run numbers its pages from `first` on; one that would count past the
    // largest page number is damaged.
    for (int64_t page = first; i < n && word(i) != -1; ++i, ++page) {
      int32_t off = word(i);
      // The page is counted in 64 bits and tested before the cast below, so a run near INT32_MAX
      // cannot wrap to a negative number.
      if (off < kFirstRecord || off > flen - 8 || page > INT32_MAX) return fail(VP_FORMAT), false;
      if (!set_table_offset(f, static_cast<int32_t>(page), off)) return fail(VP_MEMORY), false;
    }
    if (i >= n) break;
    ++i;  // the -1 that closes the run
  }
  return fail(VP_FORMAT), false;  // no -1, -1 at the end
}

bool scan_records(VPageFile* f, long flen) {
  // The header's counts are not relied on here: all three are worked out again from the records,
  // with next_page set one past the highest live page.
  f->free_bytes = 0;
  f->used_bytes = 0;
  f->next_page = 0;
  long off = kFirstRecord;
  while (off + 8 <= flen) {
    unsigned char h[8];
    if (!read_at(f->fp, off, h, 8)) return fail(VP_READ), false;
    int32_t page = xpt_get_be32s(h);
    int32_t len = xpt_get_be32s(h + 4);
    if (len <= 0 || page < -1) return fail(VP_FORMAT), false;
    if (off + 8 + static_cast<long>(len) > flen) break;  // a torn last record is dropped
    if (page == -1) {
      f->free_bytes += len;
      // Deleted records, old tables among them, become reusable again, which loading a stored
      // table does not do.
      f->free_at.emplace(static_cast<int32_t>(off), len);
      f->free_by_len.emplace(len, static_cast<int32_t>(off));
    } else {
      if (AVLindexSearch(f->table, page_key(page))) return fail(VP_FORMAT), false;
      if (!set_table_offset(f, page, static_cast<int32_t>(off))) return fail(VP_MEMORY), false;
      f->used_bytes += len;
      if (page >= f->next_page) f->next_page = page + 1;
    }
    off += 8 + static_cast<long>(len);
  }
  return true;
}

void free_file(VPageFile* f) {
  // Closes and frees without writing slots back, so unsaved changes are lost unless VPageFlush
  // came first.
  if (f->fp) std::fclose(f->fp);
  AVLindexDelete(f->table);
  delete f;
}

// Marks the page's record deleted in the file and counts it free.
bool delete_record(VPageFile* f, int32_t off) {
  if (off < 0) return true;
  unsigned char b[4];
  if (!read_at(f->fp, off + 4L, b, 4)) return fail(VP_READ), false;
  int32_t len = xpt_get_be32s(b);
  // Only the page number is overwritten. The length stays, because a scan needs it to step to the
  // next record.
  if (!write_i32_at(f->fp, off, -1)) return fail(VP_WRITE), false;
  if (len > 0) {
    f->free_bytes += len;
    f->used_bytes -= len;
    if (!note_free(f, off, len)) return fail(VP_WRITE), false;
  }
  return true;
}

int load_page(VPageFile* f, int32_t page) {
  int k = find_slot(f, page);
  if (k >= 0) return k;
  int32_t off = table_offset(f, page);
  if (off == -2 || off == -1) return fail(VP_NO_PAGE, -1);
  long flen = file_length(f->fp);
  unsigned char h[8];
  if (off + 8L > flen) return fail(VP_FORMAT, -1);
  if (!read_at(f->fp, off, h, 8)) return fail(VP_READ, -1);
  int32_t len = xpt_get_be32s(h + 4);
  // The record must carry the number the table gave for it. These checks come before take_slot, so
  // a damaged record pushes no other page out.
  if (xpt_get_be32s(h) != page || len <= 0 || off + 8L + len > flen) return fail(VP_FORMAT, -1);
  k = take_slot(f);
  if (k < 0) return -1;
  Slot& s = f->slots[static_cast<size_t>(k)];
  s.buf.resize(static_cast<size_t>(len));
  // Taking the slot may have written another page: read from the offset again.
  if (!read_at(f->fp, off + 8L, s.buf.data(), s.buf.size())) return fail(VP_READ, -1);
  // The slot gets its page number only after the data has been read, so a failed read leaves it
  // empty.
  s.page = page;
  s.length = len;
  s.offset = off;
  s.dirty = false;
  return k;
}

}  // namespace

VPageFile* VPageOpen(const char* path, int cache) {
  g_reason = 0;
  auto* f = new VPageFile;
  f->path = path;
  f->fp = std::fopen(path, "r+");
  if (!f->fp) {
    // A new file is made only when none exists. On another error, such as missing permission,
    // trying "w+" could empty a file that is there.
    if (errno != ENOENT || !(f->fp = std::fopen(path, "w+"))) {
      g_reason = VP_OPEN;
      delete f;
      return nullptr;
    }
    unsigned char code = 6;
    if (!write_at(f->fp, 0, &code, 1) || !write_header(f) || std::fflush(f->fp) != 0) {
      g_reason = VP_WRITE;
      free_file(f);
      return nullptr;
    }
  }
  f->table = AVLindexNew(cmp_page, nullptr);
  long flen = file_length(f->fp);
  unsigned char code = 0;
  unsigned char h[20];
  bool ok = true;
  if (!f->table) {
    ok = (fail(VP_MEMORY), false);
  } else if (!read_at(f->fp, 0, &code, 1)) {
    ok = (fail(VP_FORMAT), false);
  } else if (code != 6 && code != 8) {
    ok = (fail(VP_HOST), false);
  } else if (!read_at(f->fp, 1, h, 20) || xpt_get_be32s(h) != kMagic) {
    ok = (fail(VP_FORMAT), false);
  }
  if (ok) {
    f->table_off = xpt_get_be32s(h + 4);
    f->free_bytes = xpt_get_be32s(h + 8);
    f->used_bytes = xpt_get_be32s(h + 12);
    f->next_page = xpt_get_be32s(h + 16);
    ok = f->table_off != -1 ? load_table(f, flen) : scan_records(f, flen);
    // A header saying 4 while page 9 is live would lead to a second page 9 later on, so the
    // counter is raised to 10.
    if (ok && f->table->count > 0) {
      AVLindexNode* last = AVLindexInqOrdinal(f->table, f->table->count - 1);
      auto top = static_cast<int32_t>(reinterpret_cast<intptr_t>(last->key));
      if (f->next_page <= top) f->next_page = top + 1;  // never hand out a live number
    }
  }
  if (!ok) {
    free_file(f);
    return nullptr;
  }
  errno = 0;  // a missing file that was created leaves no stale system error
  f->slots.resize(static_cast<size_t>(cache < 1 ? 1 : cache));
  for (size_t i = 0; i < f->slots.size(); ++i) f->lru.push_back(static_cast<int>(i));
  return f;
}

int VPageFlush(VPageFile* f) {
  g_reason = 0;
  // Reserved slots are written as well. The table has to wait until after this loop, since
  // write_back is what gives new pages their offsets.
  for (size_t i = f->lru.size(); i-- > 0;) {
    if (!write_back(f, f->slots[static_cast<size_t>(f->lru[i])])) return -2;
  }
  if (!write_table(f) || std::fflush(f->fp) != 0) return fail(VP_WRITE);
  return 0;
}

int VPageClose(VPageFile* f) {
  int rc = VPageFlush(f);
  if (rc == 0 && std::fclose(f->fp) != 0) rc = fail(VP_WRITE);
  if (rc == 0) f->fp = nullptr;
  // The handle is freed whatever the result, so it cannot be used again even after a -2.
  free_file(f);
  return rc;
}

int VPageDestroy(VPageFile* f) {
  g_reason = 0;
  // The path is copied because free_file deletes the object that holds it. Pending changes are not
  // written first.
  std::string path = f->path;
  free_file(f);
  if (::unlink(path.c_str()) != 0) return fail(VP_DELETE);
  return 0;
}

int32_t VPageNew(VPageFile* f, int32_t length, unsigned char** buffer) {
  g_reason = 0;
  if (length <= 0) return fail(VP_FORMAT, -1);
  // The slot is secured before a number is taken, so a call that finds every slot reserved does
  // not use one up.
  int k = take_slot(f);
  if (k < 0) return -1;
  if (!invalidate_table(f)) return fail(VP_WRITE, -1);
  Slot& s = f->slots[static_cast<size_t>(k)];
  s.page = f->next_page++;
  s.dirty = true;
  s.reserved = true;
  s.length = length;
  s.offset = -1;
  s.buf.resize(static_cast<size_t>(length));
  // The entry makes the page visible to VPageNext and VPageDelete before it has a record. The
  // buffer may hold an earlier page's bytes, so the caller has to fill it.
  if (!set_table_offset(f, s.page, -1)) return fail(VP_MEMORY, -1);
  if (buffer) *buffer = s.buf.data();
  return s.page;
}

unsigned char* VPageRead(VPageFile* f, int32_t page) {
  g_reason = 0;
  int k = load_page(f, page);
  if (k < 0) return nullptr;
  Slot& s = f->slots[static_cast<size_t>(k)];
  s.reserved = true;
  touch(f, k, true);
  return s.buf.data();
}

int VPageWrite(VPageFile* f, int32_t page, int now) {
  g_reason = 0;
  int k = find_slot(f, page);
  // A page that is not in a slot is ignored and 0 is returned, so call this while the page is
  // still reserved.
  if (k < 0) return 0;
  Slot& s = f->slots[static_cast<size_t>(k)];
  s.dirty = true;
  touch(f, k, true);
  if (now && !write_back(f, s)) return -2;
  return 0;
}

int VPageUnreserve(VPageFile* f, int32_t page) {
  g_reason = 0;
  int k = find_slot(f, page);
  if (k >= 0) {
    f->slots[static_cast<size_t>(k)].reserved = false;
    // The slot goes to the front and stays cached for as long as possible, while VPageFinished
    // sends it to the back to be reused first.
    touch(f, k, true);
  }
  return 0;
}

int VPageFinished(VPageFile* f, int32_t page) {
  g_reason = 0;
  int k = find_slot(f, page);
  if (k >= 0) {
    f->slots[static_cast<size_t>(k)].reserved = false;
    touch(f, k, false);
  }
  return 0;
}

int32_t VPageSize(VPageFile* f, int32_t page) {
  g_reason = 0;
  int k = find_slot(f, page);
  if (k >= 0) return f->slots[static_cast<size_t>(k)].length;
  int32_t off = table_offset(f, page);
  // An unknown page gives -2 and a record that cannot be read gives -1, so callers should test for
  // a negative result. The page is neither loaded nor reserved.
  if (off < 0) return fail(VP_NO_PAGE);
  unsigned char h[8];
  long flen = file_length(f->fp);
  if (off + 8L > flen) return fail(VP_FORMAT, -1);
  if (!read_at(f->fp, off, h, 8)) return fail(VP_READ, -1);
  int32_t len = xpt_get_be32s(h + 4);
  if (xpt_get_be32s(h) != page || len <= 0 || off + 8L + len > flen) return fail(VP_FORMAT, -1);
  return len;
}

unsigned char* VPageResize(VPageFile* f, int32_t page, int32_t length) {
  // Reading first brings the old contents in and leaves the page reserved, so a resize has to be
  // released like a read.
  unsigned char* buf = VPageRead(f, page);
  if (!buf) return nullptr;
  if (length <= 0) return g_reason = VP_FORMAT, nullptr;
  Slot& s = f->slots[static_cast<size_t>(find_slot(f, page))];
  if (length == s.length) return buf;
  if (!invalidate_table(f)) return g_reason = VP_WRITE, nullptr;
  // On a second resize before any write the offset is already -1, so stale goes on naming the
  // record that is in the file.
  if (s.offset >= 0) s.stale = s.offset;
  s.offset = -1;
  set_table_offset(f, page, -1);
  // This may move the buffer, so pointers from earlier calls must no longer be used. Bytes up to
  // the shorter of the two lengths are kept.
  s.buf.resize(static_cast<size_t>(length));
  s.length = length;
  s.dirty = true;
  return s.buf.data();
}

int VPageDelete(VPageFile* f, int32_t page) {
  g_reason = 0;
  int32_t off = table_offset(f, page);
  if (off == -2) return fail(VP_NO_PAGE);
  if (!invalidate_table(f)) return fail(VP_WRITE);
  int k = find_slot(f, page);
  // A page resized but not yet written has no current offset, and its old record is known only
  // through stale.
  if (k >= 0 && f->slots[static_cast<size_t>(k)].stale >= 0) {
    if (!delete_record(f, f->slots[static_cast<size_t>(k)].stale)) return -2;
    f->slots[static_cast<size_t>(k)].stale = -1;
  }
  if (off >= 0 && !delete_record(f, off)) return -2;
  if (k >= 0) {
    Slot& s = f->slots[static_cast<size_t>(k)];
    s.page = -1;
    s.dirty = false;
    s.reserved = false;
    s.offset = -1;
    touch(f, k, false);
  }
  AVLindexRemove(f->table, page_key(page));
  return 0;
}

int32_t VPageNext(VPageFile* f, int32_t page) {
  g_reason = 0;
  AVLindexNode* best = nullptr;
  for (AVLindexNode* n = f->table->root; n;) {
    auto k = static_cast<int32_t>(reinterpret_cast<intptr_t>(n->key));
    // A larger key is a candidate and smaller ones may lie to its left; otherwise the search goes
    // right. With pages 0, 2 and 5, asking after 0 gives 2, and after 5 gives -1.
    if (k > page) {
      best = n;
      n = n->left;
    } else {
      n = n->right;
    }
  }
  return best ? static_cast<int32_t>(reinterpret_cast<intptr_t>(best->key)) : -1;
}

int VPageRepack(VPageFile* f, int force) {
  g_reason = 0;
  // Without force, a repack is done only when free space exceeds half of the used space: with 1000
  // bytes used, 500 free does nothing and 501 goes ahead.
  if (!force && !(2L * f->free_bytes > f->used_bytes)) return 0;
  if (!invalidate_table(f) || std::fflush(f->fp) != 0) return fail(VP_WRITE);
  // The new file is made complete beside the old one and then renamed over
  // it: a crash leaves either the whole old file or the whole new one.
  std::string dir = f->path;
  size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : dir.substr(0, slash == 0 ? 1 : slash);
  // The temporary file shares the directory because rename can replace a file only within one file
  // system.
  const char* tmp_name = PBformTmpFile(dir.c_str());
  if (!tmp_name) return fail(VP_OPEN);
  std::string tmp = tmp_name;
  FILE* out = std::fopen(tmp.c_str(), "w+");
  if (!out) {
    ::unlink(tmp.c_str());
    return fail(VP_OPEN);
  }
  // The new file keeps the old one's permissions.
  struct stat old_st {};
  if (::fstat(fileno(f->fp), &old_st) == 0) ::fchmod(fileno(out), old_st.st_mode & 07777);
  auto abandon = [&](int reason) {
    std::fclose(out);
    ::unlink(tmp.c_str());
    return fail(reason);
  };
  unsigned char code = 6;
  unsigned char header[20] = {};
  // The blank header holds the place until the copy has shown how many bytes are in use.
  if (!write_at(out, 0, &code, 1) || !write_at(out, 1, header, 20)) return abandon(VP_WRITE);
  long flen = file_length(f->fp);
  long off = kFirstRecord;
  long woff = kFirstRecord;
  int32_t used = 0;
  std::vector<unsigned char> buf(1024);
  while (off + 8 <= flen) {
    unsigned char h[8];
    if (!read_at(f->fp, off, h, 8)) return abandon(VP_READ);
    int32_t page = xpt_get_be32s(h);
    int32_t len = xpt_get_be32s(h + 4);
    if (len <= 0 || off + 8 + static_cast<long>(len) > flen) break;
    // The table decides which record is live. Deleted records, old tables and the records that
    // resized pages left behind fail this test and are not copied.
    if (page >= 0 && table_offset(f, page) == off) {
      if (buf.size() < static_cast<size_t>(len)) buf.resize(static_cast<size_t>(len));
      if (std::fread(buf.data(), 1, static_cast<size_t>(len), f->fp) != static_cast<size_t>(len)) {
        return abandon(VP_READ);
      }
      if (!write_at(out, woff, h, 8) || std::fwrite(buf.data(), 1, static_cast<size_t>(len), out) !=
                                            static_cast<size_t>(len)) {
        return abandon(VP_WRITE);
      }
      set_table_offset(f, page, static_cast<int32_t>(woff));
      used += len;
      woff += 8 + len;
    }
    off += 8 + static_cast<long>(len);
  }
  xpt_put_be32s(header, kMagic);
  xpt_put_be32s(header + 4, -1);
  xpt_put_be32s(header + 8, 0);
  xpt_put_be32s(header + 12, used);
  xpt_put_be32s(header + 16, f->next_page);
  // The data is forced to disk before the rename, so the new name should not come to stand for a
  // file whose contents are still unwritten.
  if (!write_at(out, 1, header, 20) || std::fflush(out) != 0 || fsync(fileno(out)) != 0 ||
      std::fclose(out) != 0) {
    ::unlink(tmp.c_str());
    return fail(VP_WRITE);
  }
  if (std::rename(tmp.c_str(), f->path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return fail(VP_WRITE);
  }
  // The old stream still refers to the replaced file, so the path has to be opened again.
  std::fclose(f->fp);
  f->fp = std::fopen(f->path.c_str(), "r+");
  if (!f->fp) return fail(VP_OPEN);
  f->free_bytes = 0;
  f->used_bytes = used;
  f->table_off = -1;
  f->free_at.clear();
  f->free_by_len.clear();
  for (Slot& s : f->slots) {
    // Pages with a record get their new place; those still waiting for one keep -1 and are placed
    // by a later write_back.
    if (s.page >= 0 && s.offset >= 0) s.offset = table_offset(f, s.page);
    s.stale = -1;  // left behind in the old file
  }
  return 0;
}

int VPageFlushCopy(VPageFile* f, const char* path) {
  if (VPageFlush(f) != 0) return -2;
  if (std::fclose(f->fp) != 0) {
    f->fp = nullptr;
    return fail(VP_WRITE);
  }
  f->fp = nullptr;
  // The copy's result is held until the stream is open again, so the file stays usable even when
  // copying fails.
  int rc = PBcopyFile(path, f->path.c_str()) == 0 ? 0 : fail(VP_WRITE);
  f->fp = std::fopen(f->path.c_str(), "r+");
  if (!f->fp) return fail(VP_OPEN);
  return rc;
}

int VPageError() { return g_reason; }
// VPageRepack and VPageFlushCopy replace the stream, so a pointer from here must not be kept
// across them.
FILE* getVPageFp(VPageFile* f) { return f->fp; }
