/*
 * Presents a seekable byte stream whose fixed-size blocks are compressed one by one into the
 * variable-size pages of a VPageFile. Page 0 is a directory holding the stream length, the table
 * capacity and the page number of each block, with -1 for a block that has no page. Reads and
 * writes go through a small most-recently-used cache; changed blocks are compressed on eviction or
 * flush. New page numbers and the length reach the directory only in cflush, which cclose also
 * runs. Handles index a global slot array, and idle block buffers are shared between slots.
 */
#include "tester/zip/cfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_error.h"
#include "tester/zip/lz_codec.h"
#include "tester/zip/vpage_file.h"

namespace {

struct Block {
  int32_t num;
  // Points into the page file's own buffer for this block's page, and is null while the block has
  // no page. While it is set the page stays reserved, and release gives it up.
  unsigned char* page_buf;
  bool dirty;
  unsigned char data[CFILE_BLOCK + 4];
};

struct Container {
  bool in_use = false;
  VPageFile* vp = nullptr;
  int32_t length = 0;
  // Maps block number to page number; -1 marks a hole, which reads as zeros.
  std::vector<int32_t> table;
  int32_t pos = 0;
  std::vector<Block*> cache;  // most recently used first
};

Container g_c[CFILE_MAX];
// Blocks of closed containers, reused by the next; freed when the program
// ends, and whenever no container is open (so a closed database keeps none).
struct FreeBlocks : std::vector<Block*> {
  ~FreeBlocks() { drop(); }
  void drop() {
    for (Block* b : *this) std::free(b);
    clear();
  }
};
FreeBlocks g_free_blocks;

void drop_free_blocks_when_idle() {
  for (const Container& k : g_c)
    if (k.in_use) return;
  g_free_blocks.drop();
}
int g_cache_size = 0;  // N, read at the first copen

int error(const char* detail) {
  PBpushError("cfile", 0, detail);
  return -1;
}

// Gives -1 after pushing the entry, so int functions return it directly and bool ones write
// "return vpage_error(...), false".
int vpage_error(const char* op) {
  std::string d = "VPage" + std::string(op) + ": error " + std::to_string(VPageError());
  return error(d.c_str());
}

Container* container(int c) {
  if (c < 0 || c >= CFILE_MAX || !g_c[c].in_use) {
    error("Bad cfile number");
    return nullptr;
  }
  return &g_c[c];
}

int cache_size() {
  // The size is settled once; later changes to the environment variable have no effect. Values
  // from 2 to 20 are accepted, anything else warns and leaves 4.
  if (g_cache_size) return g_cache_size;
  g_cache_size = 4;
  if (const char* v = std::getenv("QRB_NUM_COMPRESS_CACHE")) {
    int n = std::atoi(v);
    if (n >= 2 && n <= 20) {
      g_cache_size = n;
    } else {
      std::fprintf(stderr, "Warning: ignoring %s (%d < %s < %d)\n", "QRB_NUM_COMPRESS_CACHE", 1,
                   "QRB_NUM_COMPRESS_CACHE", 21);
    }
  }
  return g_cache_size;
}

Block* take_buffer() {
  Block* b;
  if (!g_free_blocks.empty()) {
    b = g_free_blocks.back();
    g_free_blocks.pop_back();
    // A reused buffer still holds another block's bytes. Without clearing, a hole would show them
    // instead of zeros.
    std::memset(b->data, 0, sizeof b->data);
  } else {
    b = static_cast<Block*>(std::calloc(1, sizeof(Block)));
    if (!b) return nullptr;
  }
  b->num = -1;
  b->page_buf = nullptr;
  b->dirty = false;
  return b;
}

int32_t page_of(const Container& k, int32_t block) {
  // Block -1 and blocks past the end of the table both come back as "no page".
  return block >= 0 && static_cast<size_t>(block) < k.table.size() ? k.table[static_cast<size_t>(block)] : -1;
}

// Looks the page up through the table, so it must run before the table entry is reset and before
// the page file is closed. It does not store a dirty block.
void release(Container& k, Block* b) {
  int32_t page = page_of(k, b->num);
  if (page >= 0 && b->page_buf) VPageUnreserve(k.vp, page);
  g_free_blocks.push_back(b);
}

// Compresses straight into the reserved page, up to its present size; what does not fit is handed
// back through overflow. With a 100-byte page and 130 compressed bytes, the page is resized and
// the last 30 are appended at offset 100. A block without a page has cap 0, so all its output
// comes from overflow. The table must already cover b->num.
bool store(Container& k, Block* b) {
  if (!b->dirty) return true;
  int32_t page = page_of(k, b->num);
  size_t cap = 0;
  if (page >= 0 && b->page_buf) {
    int32_t sz = VPageSize(k.vp, page);
    if (sz < 0) return vpage_error("Read"), false;
    cap = static_cast<size_t>(sz);
  }
  unsigned char* overflow = nullptr;
  size_t len = 0;
  if (LZcompress(b->data, CFILE_BLOCK, b->page_buf, cap, &overflow, &len) != 0) return false;
  if (page < 0 || !b->page_buf) {
    unsigned char* buf = nullptr;
    int32_t p = VPageNew(k.vp, static_cast<int32_t>(len), &buf);
    if (p < 0) return vpage_error("New"), false;
    std::memcpy(buf, overflow, len);
    // Only the table in memory learns the new page here; cflush carries it into the directory.
    k.table[static_cast<size_t>(b->num)] = p;
    b->page_buf = buf;
  } else if (len != cap) {
    unsigned char* buf = VPageResize(k.vp, page, static_cast<int32_t>(len));
    if (!buf) return vpage_error("Resize"), false;
    if (len > cap) std::memcpy(buf + cap, overflow, len - cap);
    // The resize hands back the buffer to use from now on, so the old pointer is replaced.
    b->page_buf = buf;
  } else if (VPageWrite(k.vp, page, 0) != 0) {
    return vpage_error("Write"), false;
  }
  b->dirty = false;
  return true;
}

// Brings block `num` to the front of the cache; null on failure.
Block* bring(Container& k, int32_t num) {
  for (size_t i = 0; i < k.cache.size(); ++i) {
    if (k.cache[i]->num == num) {
      Block* b = k.cache[i];
      k.cache.erase(k.cache.begin() + static_cast<long>(i));
      k.cache.insert(k.cache.begin(), b);
      return b;
    }
  }
  // Evicting before loading keeps at most cache_size() blocks, and so that many block pages,
  // reserved. The victim's buffer goes on the free list, where take_buffer picks it up at once.
  if (static_cast<int>(k.cache.size()) >= cache_size()) {
    Block* victim = k.cache.back();
    k.cache.pop_back();
    bool ok = store(k, victim);
    release(k, victim);
    if (!ok) return nullptr;
  }
  Block* b = take_buffer();
  if (!b) {
    PBpushError("cfile", 82, nullptr);
    return nullptr;
  }
  b->num = num;
  int32_t page = page_of(k, num);
  // With no page the zeroed buffer is already the right content, and page_buf stays null until
  // store creates a page.
  if (page >= 0) {
    unsigned char* buf = VPageRead(k.vp, page);
    if (!buf) {
      g_free_blocks.push_back(b);
      vpage_error("Read");
      return nullptr;
    }
    b->page_buf = buf;
    int32_t sz = VPageSize(k.vp, page);
    size_t produced = 0;
    // A stored block must expand to exactly CFILE_BLOCK bytes, even the last one, because store
    // always compresses the whole block.
    if (sz <= 0 || LZexpandCount(buf, static_cast<size_t>(sz), b->data, CFILE_BLOCK, &produced) != 0 ||
        produced != static_cast<size_t>(CFILE_BLOCK)) {
      if (sz > 0 && produced != static_cast<size_t>(CFILE_BLOCK)) error("Bad compressed block");
      release(k, b);
      return nullptr;
    }
  }
  k.cache.insert(k.cache.begin(), b);
  return b;
}

bool grow_table(Container& k, int32_t last_block) {
  // Doubles from the current size, or from 32 when empty: block 70 with 32 entries gives 64, then
  // 128. New entries are -1.
  size_t cap = k.table.size() ? k.table.size() : 32;
  while (cap <= static_cast<size_t>(last_block)) cap *= 2;
  if (cap > k.table.size()) k.table.resize(cap, -1);
  return true;
}

// Reads the directory page; false with an entry when it is not sound.
bool load_directory(Container& k) {
  unsigned char* d = VPageRead(k.vp, 0);
  if (!d) return vpage_error("Read"), false;
  int32_t size = VPageSize(k.vp, 0);
  if (size < 8) return error("Bad cfile directory"), false;
  int32_t length = xpt_get_be32s(d);
  int32_t cap = xpt_get_be32s(d + 4);
  // The page must be exactly as long as its capacity claims, for example 136 bytes for 32 entries.
  // The 64-bit product keeps a huge capacity from overflowing.
  if (length < 0 || cap < 0 || static_cast<int64_t>(size) != 8 + 4 * static_cast<int64_t>(cap)) {
    return error("Bad cfile directory"), false;
  }
  std::set<int32_t> seen;
  k.table.assign(static_cast<size_t>(cap), -1);
  for (int32_t i = 0; i < cap; ++i) {
    int32_t p = xpt_get_be32s(d + 8 + 4 * i);
    if (p == -1) continue;
    // An entry must name a stored page of its own.
    if (p <= 0 || !seen.insert(p).second || VPageSize(k.vp, p) <= 0) {
      return error("Bad cfile directory"), false;
    }
    k.table[static_cast<size_t>(i)] = p;
  }
  k.length = length;
  VPageUnreserve(k.vp, 0);
  return true;
}

}  // namespace

int copen(const char* path) {
  int n = cache_size();
  int c = 0;
  while (c < CFILE_MAX && g_c[c].in_use) ++c;
  if (c == CFILE_MAX) return error("Too many open cfiles");
  Container& k = g_c[c];
  k = Container{};
  // One page more than the cache holds, leaving room for the directory beside the cached blocks.
  k.vp = VPageOpen(path, n + 1);
  if (!k.vp) return vpage_error("Open");
  if (VPageNext(k.vp, -1) == -1) {
    unsigned char* d = nullptr;
    // In an empty file the first page must get number 0, since the directory is looked up there.
    if (VPageNew(k.vp, 8 + 4 * 32, &d) != 0) {
      vpage_error("New");
      VPageClose(k.vp);
      return -1;
    }
    xpt_put_be32s(d, 0);
    xpt_put_be32s(d + 4, 32);
    for (int i = 0; i < 32; ++i) xpt_put_be32s(d + 8 + 4 * i, -1);
    k.table.assign(32, -1);
    k.length = 0;
    VPageUnreserve(k.vp, 0);
  } else if (!load_directory(k)) {
    VPageClose(k.vp);
    return -1;
  }
  // Set last, so a failed open leaves the slot free.
  k.in_use = true;
  return c;
}

int32_t cread(int c, void* buffer, int32_t count) {
  Container* k = container(c);
  if (!k) return -1;
  if (count <= 0 || k->pos >= k->length) return 0;
  // Reads stop at the stream length, so fewer bytes than asked for may come back.
  int32_t n = std::min(count, k->length - k->pos);
  auto* out = static_cast<unsigned char*>(buffer);
  for (int32_t done = 0; done < n;) {
    int32_t at = k->pos + done;
    Block* b = bring(*k, at / CFILE_BLOCK);
    if (!b) return -1;
    int32_t off = at % CFILE_BLOCK;
    // Goes no further than the block's end: 25 bytes starting 10 before it are copied as 10, then
    // 15 from offset 0 of the next block.
    int32_t step = std::min(n - done, CFILE_BLOCK - off);
    std::memcpy(out + done, b->data + off, static_cast<size_t>(step));
    done += step;
  }
  k->pos += n;
  return n;
}

int32_t cwrite(int c, const void* buffer, int32_t count) {
  Container* k = container(c);
  if (!k) return -1;
  if (count <= 0) return 0;
  // Written as a subtraction because pos + count could itself overflow.
  if (count > INT32_MAX - k->pos) return error("Bad cseek offset");
  // The table has to grow before any block is dirtied, as an eviction inside this loop may already
  // store one.
  grow_table(*k, (k->pos + count - 1) / CFILE_BLOCK);
  auto* in = static_cast<const unsigned char*>(buffer);
  for (int32_t done = 0; done < count;) {
    int32_t at = k->pos + done;
    Block* b = bring(*k, at / CFILE_BLOCK);
    if (!b) return -1;
    int32_t off = at % CFILE_BLOCK;
    int32_t step = std::min(count - done, CFILE_BLOCK - off);
    std::memcpy(b->data + off, in + done, static_cast<size_t>(step));
    b->dirty = true;
    done += step;
  }
  k->pos += count;
  if (k->pos > k->length) k->length = k->pos;
  return count;
}

int cseek(int c, int32_t offset, int whence) {
  Container* k = container(c);
  if (!k) return -1;
  int64_t base;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = k->pos; break;
    case 2: base = k->length; break;
    default: return error("Bad cseek ptrname");
  }
  int64_t p = base + offset;
  // A position past the length is allowed and does not extend the stream; a later write there
  // does, leaving a gap that reads as zeros.
  if (p < 0 || p > INT32_MAX) return error("Bad cseek offset");
  k->pos = static_cast<int32_t>(p);
  return 0;
}

int32_t ctell(int c) {
  Container* k = container(c);
  return k ? k->pos : -1;
}

int ctruncate(int c, int32_t length) {
  Container* k = container(c);
  if (!k) return -1;
  // Only shortens; an equal or greater length changes nothing.
  if (length < 0 || length >= k->length) return 0;
  int32_t first_dropped = length / CFILE_BLOCK;
  if (length % CFILE_BLOCK) {
    Block* b = bring(*k, length / CFILE_BLOCK);
    if (!b) return -1;
    // The cut-off tail is zeroed so that old bytes do not reappear if the stream grows again. For
    // 2 * CFILE_BLOCK + 5, block 2 is kept with 5 bytes and dropping starts at 3; for exactly 2 *
    // CFILE_BLOCK, it starts at 2.
    std::memset(b->data + length % CFILE_BLOCK, 0, static_cast<size_t>(CFILE_BLOCK - length % CFILE_BLOCK));
    b->dirty = true;
    ++first_dropped;
  }
  int rc = 0;
  for (size_t i = 0; i < k->cache.size();) {
    if (k->cache[i]->num >= first_dropped) {
      // Dropped blocks are not stored, even if dirty, and their pages are unreserved before the
      // loop below deletes them.
      release(*k, k->cache[i]);
      k->cache.erase(k->cache.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  for (size_t b = static_cast<size_t>(first_dropped); b < k->table.size(); ++b) {
    if (k->table[b] == -1) continue;
    if (VPageDelete(k->vp, k->table[b]) != 0) rc = vpage_error("Delete");
    k->table[b] = -1;
  }
  k->length = length;
  return rc;
}

int cflush(int c) {
  Container* k = container(c);
  if (!k) return -1;
  int rc = 0;
  // Blocks go first because storing may create pages whose numbers the directory must contain. A
  // failure is remembered while the rest are still tried.
  for (Block* b : k->cache) {
    if (!store(*k, b)) rc = -1;
  }
  unsigned char* d = VPageRead(k->vp, 0);
  if (!d) return vpage_error("Read");
  int32_t want = 8 + 4 * static_cast<int32_t>(k->table.size());
  bool changed = false;
  if (VPageSize(k->vp, 0) != want) {
    d = VPageResize(k->vp, 0, want);
    if (!d) return vpage_error("Resize");
    changed = true;
  }
  // Writes only values that differ, so an unchanged directory is not marked for writing. It
  // captures d by reference and thus uses the resized buffer.
  auto put = [&](int32_t at, int32_t v) {
    if (xpt_get_be32s(d + at) != v) {
      xpt_put_be32s(d + at, v);
      changed = true;
    }
  };
  put(0, k->length);
  put(4, static_cast<int32_t>(k->table.size()));
  for (size_t i = 0; i < k->table.size(); ++i) put(8 + 4 * static_cast<int32_t>(i), k->table[i]);
  if (changed && VPageWrite(k->vp, 0, 0) != 0) return vpage_error("Write");
  if (VPageRepack(k->vp, 0) != 0) return vpage_error("Repack");
  if (VPageFlush(k->vp) != 0) return vpage_error("Flush");
  return rc;
}

int cclose(int c) {
  Container* k = container(c);
  if (!k) return -1;
  int rc = cflush(c);
  // Needs the table and the open page file, so it comes before VPageClose and the reset.
  for (Block* b : k->cache) release(*k, b);
  k->cache.clear();
  VPageUnreserve(k->vp, 0);
  if (VPageClose(k->vp) != 0) rc = vpage_error("Close");
  *k = Container{};
  drop_free_blocks_when_idle();
  return rc;
}

int cdestroy(int c) {
  Container* k = container(c);
  if (!k) return -1;
  // Nothing is stored or unreserved, as the whole page file is destroyed next.
  for (Block* b : k->cache) g_free_blocks.push_back(b);
  int rc = VPageDestroy(k->vp) == 0 ? 0 : vpage_error("Destroy");
  *k = Container{};
  drop_free_blocks_when_idle();
  return rc;
}

FILE* ccgetFp(int c) {
  Container* k = container(c);
  return k ? getVPageFp(k->vp) : nullptr;
}

int cceof(int c) {
  Container* k = container(c);
  // Reports the end-of-file flag of the underlying FILE, not the position in the stream; a bad
  // handle counts as at the end.
  return k ? std::feof(getVPageFp(k->vp)) != 0 : 1;
}
