/*
 * Keeps fixed-width pages in a file behind a cache of buffers, and recycles freed pages through a
 * list stored in the pages themselves. A page handed out by PageNew or PageRead is reserved: its
 * buffer leaves the reuse list, and the pointer stays good until the page is released or freed.
 * PageWrite only marks a buffer dirty; the bytes reach the storage when the buffer is needed for
 * another page or at PageFlush, which also writes the header. Handles index g_files directly, so
 * they must come from a successful open and not be used after closing.
 */
#include "tester/zip/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/zip/cfio.h"

namespace {

// Indexes of the header words in file order. kCount includes free pages, kFree counts those, and
// kFirst and kLast are the lowest and highest free page, or -1 when there is none.
enum { kVersion, kCount, kFree, kFirst, kWidth, kLast, kRes1, kRes2 };

// Between calls a buffer is either reserved or on the reuse list, never both. The iterator is
// valid only while listed is true.
struct Buf {
  int32_t page = -1;
  std::vector<unsigned char> data;
  bool dirty = false;
  bool reserved = false;
  bool listed = false;
  std::list<Buf*>::iterator it;
};

struct PageFile {
  bool open = false;
  int h = -1;
  int32_t hdr[8] = {};
  std::string path;
  std::string tmpdir;
  int cache = 1;
  std::vector<Buf*> bufs;
  std::unordered_map<int32_t, Buf*> map;
  std::list<Buf*> reuse;  // front: reused last; back: reused first
  int32_t highest = 0;
  // A free page strictly between the first and last free ones, or -1. free_page can start its walk
  // there instead of at the front.
  int32_t hint = -1;
  bool compressed = false;
  bool header_changed = false;
};

std::vector<PageFile> g_files;

int32_t get32(const unsigned char* p) { return xpt_get_be32s(p); }
void put32(unsigned char* p, int32_t v) { xpt_put_be32s(p, v); }

long page_offset(const PageFile& f, int32_t page) {
  return 32L + static_cast<long>(page) * f.hdr[kWidth];
}

void unlist(PageFile& f, Buf* b) {
  if (b->listed) {
    f.reuse.erase(b->it);
    b->listed = false;
  }
}

void list_at(PageFile& f, Buf* b, bool head) {
  unlist(f, b);
  if (head) {
    f.reuse.push_front(b);
    b->it = f.reuse.begin();
  } else {
    f.reuse.push_back(b);
    b->it = std::prev(f.reuse.end());
  }
  b->listed = true;
}

// The storage of a new page file is created only at the first write or flush; until then its pages
// exist only in the cache.
bool ensure_file(PageFile& f) {
  if (f.h >= 0) return true;
  f.h = cfopen(f.path.c_str(), f.compressed ? 1 : 0);
  return f.h >= 0;
}

bool write_page(PageFile& f, Buf* b) {
  if (!ensure_file(f)) return false;
  if (cfseek(f.h, page_offset(f, b->page), 0) != 0) return false;
  if (cfwrite(f.h, b->data.data(), f.hdr[kWidth]) != f.hdr[kWidth]) return false;
  f.highest = std::max(f.highest, b->page);
  b->dirty = false;
  return true;
}

// Drops a page's buffer from the cache without writing it.
void drop(PageFile& f, int32_t page) {
  auto it = f.map.find(page);
  if (it == f.map.end()) return;
  Buf* b = it->second;
  f.map.erase(it);
  b->page = -1;
  b->dirty = false;
  b->reserved = false;
  list_at(f, b, false);
}

// The buffer returned belongs to no page and is on no list; the caller must map it and then list
// or reserve it. Null when all buffers are reserved or the old page cannot be written.
Buf* get_buffer(PageFile& f) {
  if (static_cast<int>(f.bufs.size()) < f.cache) {
    Buf* b = new Buf;
    b->data.assign(static_cast<size_t>(f.hdr[kWidth]), 0);
    f.bufs.push_back(b);
    return b;
  }
  if (f.reuse.empty()) {
    std::fputs("Page: No more buffers\n", stderr);
    return nullptr;
  }
  Buf* b = f.reuse.back();
  // Written before it is unlisted, so after a failed write the page is still cached, dirty and
  // listed.
  if (b->dirty && !write_page(f, b)) return nullptr;
  unlist(f, b);
  if (b->page >= 0) f.map.erase(b->page);
  b->page = -1;
  return b;
}

// The page's buffer, read when not cached; unreserved pages go to the head.
Buf* read_page(PageFile& f, int32_t page) {
  auto it = f.map.find(page);
  // A hit leaves the page's place in the reuse list unchanged.
  if (it != f.map.end()) return it->second;
  if (page < 0 || page >= f.hdr[kCount] || f.h < 0) return nullptr;
  Buf* b = get_buffer(f);
  if (!b) return nullptr;
  if (cfseek(f.h, page_offset(f, page), 0) != 0 ||
      cfread(f.h, b->data.data(), f.hdr[kWidth]) != f.hdr[kWidth]) {
    list_at(f, b, false);
    return nullptr;
  }
  b->page = page;
  b->dirty = false;
  b->reserved = false;
  f.map[page] = b;
  list_at(f, b, true);
  return b;
}

void reserve(PageFile& f, Buf* b) {
  unlist(f, b);
  b->reserved = true;
}

bool link_ok(const PageFile& f, int32_t p) { return p == -1 || (p >= 0 && p < f.hdr[kCount]); }

void update_hint(PageFile& f) {
  if (f.hint != -1 && !(f.hint > f.hdr[kFirst] && f.hint < f.hdr[kLast])) f.hint = -1;
}

// Shortens the file instead of listing the page, then takes free pages that have become the last
// off the list. With 6 pages, of which 3 and 4 are free, freeing 5 lowers the count to 5; then 4
// and 3 go as well and the count ends at 3.
int free_last(PageFile& f) {
  drop(f, --f.hdr[kCount]);
  // Without the test for a positive count, an empty file would match, as kLast and kCount - 1 are
  // then both -1.
  for (int32_t guard = 0; f.hdr[kCount] > 0 && f.hdr[kLast] == f.hdr[kCount] - 1; ++guard) {
    if (guard > f.hdr[kFree]) return -2;  // a cycle in the free list
    int32_t q = f.hdr[kLast];
    Buf* b = read_page(f, q);
    if (!b) return -2;
    int32_t prev = get32(b->data.data());
    if (!link_ok(f, prev) || prev >= q) return -2;
    f.hdr[kLast] = prev;
    if (prev == -1) {
      f.hdr[kFirst] = -1;
    } else {
      Buf* pb = read_page(f, prev);
      if (!pb) return -2;
      put32(pb->data.data() + 4, -1);
      pb->dirty = true;
    }
    --f.hdr[kCount];
    --f.hdr[kFree];
    drop(f, q);
  }
  if (f.hint >= f.hdr[kLast]) f.hint = -1;
  return 0;
}

// The free list is doubly linked and ascending; a free page keeps the previous number in bytes 0
// to 3 and the next in bytes 4 to 7. Freeing 5 between free pages 2 and 9 stores 2 and 9 in page
// 5, then makes 5 the next of 2 and the previous of 9.
int free_page(PageFile& f, int32_t page) {
  f.header_changed = true;
  if (page == f.hdr[kCount] - 1) return free_last(f);
  // Neighbours in the sorted list, walking forward from the nearest known
  // free page below the page; the walk is bounded by the free count.
  int32_t prev = -1;
  int32_t next = f.hdr[kFirst];
  if (f.hint != -1 && f.hint < page) {
    prev = f.hint;
    Buf* hb = read_page(f, prev);
    if (!hb) return -2;
    next = get32(hb->data.data() + 4);
  }
  for (int32_t steps = 0; next != -1 && next < page; ++steps) {
    if (steps > f.hdr[kFree] || !link_ok(f, next) || next <= prev) return -2;
    Buf* nb = read_page(f, next);
    if (!nb) return -2;
    prev = next;
    next = get32(nb->data.data() + 4);
  }
  // Meeting the page itself in the list means it is already free.
  if (next == page || !link_ok(f, next)) return -2;
  Buf* b = read_page(f, page);
  if (!b) return -2;
  put32(b->data.data(), prev);
  put32(b->data.data() + 4, next);
  b->dirty = true;
  b->reserved = false;
  // The page is dirty and listed before its neighbours are read, because in a small cache reading
  // them may write it out and reuse its buffer. From here on b must not be touched.
  list_at(f, b, true);
  if (prev == -1) {
    f.hdr[kFirst] = page;
  } else {
    Buf* pb = read_page(f, prev);
    if (!pb) return -2;
    put32(pb->data.data() + 4, page);
    pb->dirty = true;
  }
  if (next == -1) {
    f.hdr[kLast] = page;
  } else {
    Buf* nb = read_page(f, next);
    if (!nb) return -2;
    put32(nb->data.data(), page);
    nb->dirty = true;
  }
  ++f.hdr[kFree];
  if (page > f.hdr[kFirst] && page < f.hdr[kLast]) f.hint = page;
  return 0;
}

void release_descriptor(PageFile& f) {
  for (Buf* b : f.bufs) delete b;
  f = PageFile{};
}

long storage_length(int h) {
  if (cfseek(h, 0, 2) != 0) return -1;
  return cftell(h);
}

// Rewrites in place a file whose 16-byte header holds width, page count, free count and first free
// page, and whose free pages link only forward.
bool convert_old(PageFile& f, const unsigned char* old) {
  int32_t w = get32(old), count = get32(old + 4), nfree = get32(old + 8), first = get32(old + 12);
  long len = storage_length(f.h);
  int32_t nw = std::max<int32_t>(w, 8);
  if (w <= 0 || count < 0 || nfree < 0 || nfree > count || len < 16L + static_cast<long>(count) * w) {
    return false;
  }
  std::vector<unsigned char> page(static_cast<size_t>(nw));
  // Going down from the last page keeps unread pages intact, since each new place starts past the
  // end of the page before it. With width 100, page 3 moves from 316 to 332, while page 2 ends at
  // 316.
  for (int32_t p = count - 1; p >= 0; --p) {
    std::fill(page.begin(), page.end(), 0);
    if (cfseek(f.h, 16L + static_cast<long>(p) * w, 0) != 0 || cfread(f.h, page.data(), w) != w) return false;
    if (cfseek(f.h, 32L + static_cast<long>(p) * nw, 0) != 0 || cfwrite(f.h, page.data(), nw) != nw) return false;
  }
  int32_t hdr[8] = {-1, count, 0, -1, nw, -1, 0, 0};
  std::copy(hdr, hdr + 8, f.hdr);
  f.highest = count;
  f.header_changed = true;
  std::vector<int32_t> chain;
  for (int32_t p = first; p != -1 && static_cast<int32_t>(chain.size()) < nfree;) {
    if (p < 0 || p >= count) return false;
    chain.push_back(p);
    if (cfseek(f.h, 32L + static_cast<long>(p) * nw, 0) != 0) return false;
    unsigned char b[4];
    if (cfread(f.h, b, 4) != 4) return false;
    p = get32(b);
  }
  // From the highest down, each page either shortens the file or goes to the front of the list, so
  // free_page has nothing to walk over.
  std::sort(chain.begin(), chain.end(), std::greater<>());
  for (int32_t p : chain) {
    if (p < f.hdr[kCount] && free_page(f, p) != 0) return false;
  }
  f.hdr[kFree] += nfree - static_cast<int32_t>(chain.size());
  return true;
}

// *width is the wanted width of a new file and receives the stored one of an existing file. A path
// already open, compared as text, is refused: two descriptors would cache the same pages
// separately.
int open_file(const char* path, int32_t* width, int cache, bool compressed) {
  for (const PageFile& f : g_files) {
    if (f.open && f.path == path) return -1;
  }
  size_t slot = 0;
  while (slot < g_files.size() && g_files[slot].open) ++slot;
  if (slot == g_files.size()) g_files.resize(g_files.size() + 16);
  PageFile& f = g_files[slot];
  f = PageFile{};
  f.path = path;
  f.tmpdir = getQRB_tmpdir();
  f.cache = std::max(cache, 1);
  f.compressed = compressed;
  if (PBfileExists(path)) {
    f.h = cfopen(path, 2);
    if (f.h < 0) return -1;
    unsigned char h[32];
    // An old header is only 16 bytes long, so no more is read yet. Its first word is the width,
    // which is positive, where the current layout has -1.
    bool ok = cfseek(f.h, 0, 0) == 0 && cfread(f.h, h, 16) == 16;
    int32_t version = ok ? get32(h) : 0;
    if (ok && version > 0) {
      if (!convert_old(f, h)) {
        PBpushError("PageOpen", 0, "Can't convert old format");
        ok = false;
      }
    } else if (ok && version == -1) {
      ok = cfread(f.h, h + 16, 16) == 16;
      for (int i = 0; ok && i < 8; ++i) f.hdr[i] = get32(h + 4 * i);
      long len = ok ? storage_length(f.h) : -1;
      ok = ok && f.hdr[kWidth] >= 8 && f.hdr[kCount] >= 0 && f.hdr[kFree] >= 0 &&
           f.hdr[kFree] <= f.hdr[kCount] && link_ok(f, f.hdr[kFirst]) && link_ok(f, f.hdr[kLast]) &&
           (f.hdr[kFirst] == -1) == (f.hdr[kLast] == -1) && (f.hdr[kFree] == 0) == (f.hdr[kFirst] == -1) &&
           len >= 32L + static_cast<long>(f.hdr[kCount]) * f.hdr[kWidth];
      f.highest = f.hdr[kCount];
    } else {
      ok = false;
    }
    if (!ok) {
      cfclose(f.h);
      release_descriptor(f);
      return -1;
    }
  } else {
    int32_t hdr[8] = {-1, 0, 0, -1, std::max<int32_t>(*width, 8), -1, 0, 0};
    std::copy(hdr, hdr + 8, f.hdr);
    f.header_changed = true;
  }
  *width = f.hdr[kWidth];
  // Set last, so that a failed open leaves the slot free.
  f.open = true;
  return static_cast<int>(slot);
}

}  // namespace

int PageOpen(const char* path, int32_t* width, int cache) { return open_file(path, width, cache, false); }
int CPageOpen(const char* path, int32_t* width, int cache) { return open_file(path, width, cache, true); }

// Takes the lowest free page if there is one, otherwise raises the page count. The buffer comes
// back zeroed and reserved; after filling it, call PageWrite to have the content stored.
int32_t PageNew(int h, unsigned char** buffer) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  Buf* b;
  int32_t page;
  if (f.hdr[kFree] == 0) {
    b = get_buffer(f);
    if (!b) return -1;
    page = f.hdr[kCount]++;
    b->page = page;
    f.map[page] = b;
    b->dirty = true;
  } else {
    page = f.hdr[kFirst];
    b = read_page(f, page);
    if (!b) return -1;
    // Reserved before the next free page is read, so that loading that one cannot take this
    // buffer.
    reserve(f, b);
    int32_t next = get32(b->data.data() + 4);
    if (!link_ok(f, next) || (next != -1 && next <= page)) return -1;
    f.hdr[kFirst] = next;
    if (next == -1) {
      f.hdr[kLast] = -1;
    } else {
      Buf* nb = read_page(f, next);
      if (!nb) return -1;
      put32(nb->data.data(), -1);
      nb->dirty = true;
    }
    --f.hdr[kFree];
    update_hint(f);
  }
  reserve(f, b);
  std::fill(b->data.begin(), b->data.end(), 0);
  f.header_changed = true;
  if (buffer) *buffer = b->data.data();
  return page;
}

// Reservation is a flag, not a count: after several reads of a page, one PageUnreserve releases
// it.
unsigned char* PageRead(int h, int32_t page) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  Buf* b = read_page(f, page);
  if (!b) return nullptr;
  reserve(f, b);
  return b->data.data();
}

// Returns -2 when the page is not cached, so call it before releasing the page. It also reserves
// the page again.
int PageWrite(int h, int32_t page) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  auto it = f.map.find(page);
  if (it == f.map.end()) return -2;
  it->second->dirty = true;
  reserve(f, it->second);
  return 0;
}

int PageUnreserve(int h, int32_t page) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  auto it = f.map.find(page);
  if (it == f.map.end() || !it->second->reserved) return 0;
  it->second->reserved = false;
  list_at(f, it->second, true);
  return 0;
}

// Unlike PageUnreserve, puts the buffer at the back of the list, where it is the first to be
// reused; meant for pages not needed again soon.
int PageFinished(int h, int32_t page) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  auto it = f.map.find(page);
  if (it == f.map.end() || !it->second->reserved) return 0;
  it->second->reserved = false;
  list_at(f, it->second, false);
  return 0;
}

int PageFree(int h, int32_t page) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  if (page < 0 || page >= f.hdr[kCount]) return -2;
  auto it = f.map.find(page);
  if (it != f.map.end() && it->second->reserved) {
    it->second->reserved = false;
    list_at(f, it->second, true);
  }
  return free_page(f, page);
}

int32_t PageLength(int h) {
  const PageFile& f = g_files[static_cast<size_t>(h)];
  return f.hdr[kCount] - f.hdr[kFree];
}

int PageFlush(int h) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  if (!ensure_file(f)) return -2;
  if (f.header_changed) {
    unsigned char b[32];
    for (int i = 0; i < 8; ++i) put32(b + 4 * i, f.hdr[i]);
    if (cfseek(f.h, 0, 0) != 0 || cfwrite(f.h, b, 16) != 16 || cfwrite(f.h, b + 16, 16) != 16) return -2;
    f.header_changed = false;
  }
  std::vector<Buf*> dirty;
  for (auto& [page, b] : f.map) {
    if (b->dirty) dirty.push_back(b);
  }
  // In page order the writes move forward through the storage.
  std::sort(dirty.begin(), dirty.end(), [](Buf* a, Buf* b) { return a->page < b->page; });
  for (Buf* b : dirty) {
    if (!write_page(f, b)) return -2;
  }
  return cfflush(f.h) == 0 ? 0 : -2;
}

namespace {

// Closes the storage, cutting it when its last pages were freed.
int close_storage(PageFile& f) {
  if (f.h < 0) return 0;
  int rc = f.hdr[kCount] < f.highest
               ? cftruncateclose(f.h, 32L + static_cast<long>(f.hdr[kCount]) * f.hdr[kWidth])
               : cfclose(f.h);
  f.h = -1;
  f.highest = f.hdr[kCount];
  return rc == 0 ? 0 : -2;
}

}  // namespace

int PageClose(int h) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  if (PageFlush(h) != 0) return -2;
  if (close_storage(f) != 0) return -2;
  release_descriptor(f);
  return 0;
}

// Dirty pages are discarded unwritten. If no storage was created yet, there is no file to remove.
int PageDestroy(int h) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  int rc = 0;
  if (f.h >= 0 && cfdestroy(f.h) != 0) rc = -2;
  release_descriptor(f);
  return rc;
}

// Page numbers do not change and a width of at least 8 preserves the links in free pages, so the
// free list carries over. Narrowing cuts each page, widening pads it with zeros. Success deletes
// all buffers, which ends earlier pointers even to reserved pages, and leaves a plain file even
// where there was a container.
int PageSetWidth(int h, int32_t width) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  int32_t nw = std::max<int32_t>(width, 8);
  int32_t ow = f.hdr[kWidth];
  // The new file is written completely beside the old one, then renamed
  // over it: a crash leaves the whole old or the whole new file.
  std::string dir = f.path;
  size_t slash = dir.rfind('/');
  // The temporary file belongs in the same directory, as rename cannot cross file systems. "a/b"
  // gives "a", "/b" gives "/" and "b" gives ".".
  dir = slash == std::string::npos ? "." : dir.substr(0, slash == 0 ? 1 : slash);
  const char* tmp_name = PBformTmpFile(dir.c_str());
  if (!tmp_name) return -2;
  std::string tmp = tmp_name;
  FILE* out = std::fopen(tmp.c_str(), "w");
  auto abandon = [&] {
    if (out) std::fclose(out);
    ::unlink(tmp.c_str());
    return -2;
  };
  if (!out) return abandon();
  // The new file keeps the old one's permissions.
  struct stat old_st {};
  if (::stat(f.path.c_str(), &old_st) == 0) ::fchmod(fileno(out), old_st.st_mode & 07777);
  unsigned char hdr[32];
  int32_t words[8] = {-1, f.hdr[kCount], f.hdr[kFree], f.hdr[kFirst], nw, f.hdr[kLast], 0, 0};
  for (int i = 0; i < 8; ++i) put32(hdr + 4 * i, words[i]);
  if (std::fwrite(hdr, 1, 32, out) != 32) return abandon();
  std::vector<unsigned char> page(static_cast<size_t>(nw));
  for (int32_t p = 0; p < f.hdr[kCount]; ++p) {
    // Reading through the cache carries unflushed changes into the new file.
    Buf* b = read_page(f, p);
    if (!b) return abandon();
    std::fill(page.begin(), page.end(), 0);
    std::memcpy(page.data(), b->data.data(), static_cast<size_t>(std::min(ow, nw)));
    if (std::fwrite(page.data(), 1, page.size(), out) != page.size()) return abandon();
  }
  // Synced before the rename, so that the name does not come to point at data still held only in
  // memory.
  if (std::fflush(out) != 0 || fsync(fileno(out)) != 0) return abandon();
  if (std::fclose(out) != 0) {
    // Keeps abandon from closing the stream a second time.
    out = nullptr;
    return abandon();
  }
  out = nullptr;
  if (f.h >= 0) {
    cfclose(f.h);
    f.h = -1;
  }
  if (std::rename(tmp.c_str(), f.path.c_str()) != 0) return abandon();
  f.h = cfopen(f.path.c_str(), 2);
  if (f.h < 0) return -2;
  for (Buf* b : f.bufs) delete b;
  f.bufs.clear();
  f.map.clear();
  f.reuse.clear();
  f.hdr[kWidth] = nw;
  f.highest = f.hdr[kCount];
  f.compressed = false;
  f.header_changed = false;
  return 0;
}

// The storage is flushed and closed before PBcopyFile runs, so the file on disk is complete, and
// it is reopened whether or not the copy succeeded. Cached pages and their pointers stay valid.
int PageFlushCopy(int h, const char* path) {
  PageFile& f = g_files[static_cast<size_t>(h)];
  if (PageFlush(h) != 0) return -2;
  if (close_storage(f) != 0) return -2;
  int rc = PBcopyFile(path, f.path.c_str()) == 0 ? 0 : -2;
  f.h = cfopen(f.path.c_str(), 2);
  return f.h >= 0 ? rc : -2;
}

// Copies as many bytes as a page of the target holds, so source pages must be at least that wide.
// The source stays reserved while PageNew runs, which keeps its buffer from being reused when both
// handles are the same. The new page is returned still reserved.
int32_t PageCopy(int from, int to, int32_t page) {
  unsigned char* src = PageRead(from, page);
  if (!src) return -1;
  unsigned char* dst = nullptr;
  int32_t p = PageNew(to, &dst);
  if (p >= 0) {
    std::memcpy(dst, src, static_cast<size_t>(g_files[static_cast<size_t>(to)].hdr[kWidth]));
    PageWrite(to, p);
  }
  PageUnreserve(from, page);
  return p;
}
