// Scan states: the file wdb.st, the cache of 32 states per database, the
// name index, and the operations on states and on single cell values.
// The text forms of values live in scanfmt.cpp.
#include "tester/wdb/scanstate.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>

#include "lib/xpt/xpt_endian.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate_impl.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/zip/vpage_file.h"

// Keeps scan states in wdb.st, one per page, and serves them through a most-recently-used cache;
// the container drives opening, saving and closing through this table. An operation gets the
// database's States from part, then usually a record from load, which decodes the page on a cache
// miss and may write back the least recent record to make room. Changes mark a record dirty and
// reach the page through flush. Name changes update byName and byPage together and mark the index
// stale. A save writes dirty records, then the name index, then flushes the file. The signals part
// has to be open first.
const WDBpartOps wdbScanStateOps = {
    [](int db, int, int) { return wdbScanStateOpen(db); },
    wdbScanStateReload,
    wdbScanStateSave,
    [](const char* dst, const char* src) { return wdbScanStateCopy(dst, src); },
    wdbScanStateClose,
    wdbScanStateDestroy,
    wdbScanStateDeleteFile,
};

namespace {

constexpr uint32_t kMagic = 0xAFAF0F0F;
constexpr int kCacheRecords = 32;
// A state id carries the class in bits 24 to 30 and the page number in the low 24 bits, so page 5
// becomes 0x08000005.
constexpr int kClassBits = 0x08000000;

// One cached state. An id of -1 marks a free record, which flush skips.
struct Rec {
  int id = -1;
  std::string name;  // empty: unnamed
  std::vector<unsigned char> cells;
  int props = -1;
  bool dirty = false;
};

// byName and byPage hold the same pairs in both directions and leave out unnamed states, so a
// change to one needs the matching change to the other. stale says that the index pages no longer
// describe the maps. path is the working file, which for a read-only database is a temporary copy.
struct States {
  VPageFile* file = nullptr;
  std::string path;
  bool writable = false;
  int32_t count = 0;
  bool stale = false;
  std::map<std::string, int32_t> byName;
  std::map<int32_t, std::string> byPage;
  std::list<Rec> cache;  // most recent first
};

// Owned here: set at the end of a successful open and deleted by free_part. Null means not open.
States* g_states[WDB_MAX_OPEN];

void status(int db, int code) { wdbSetStatus(static_cast<unsigned>(db), code); }

// The status of a failed page operation.
int page_status() {
  // A result of 0 means the page layer recorded no error, which is why several callers put 21 in
  // its place when an operation has failed.
  switch (VPageError()) {
    case 0: return 0;
    case 2: return 23;
    case 3: return 22;
    case 6: return 2;
    case 8: return 5;
    default: return 21;
  }
}

// The gate to an open part. An index out of range returns null without a status, since there is no
// entry to hold one; a closed part sets status 1.
States* part(int db) {
  if (db < 0 || db >= WDB_MAX_OPEN) return nullptr;
  if (!openDBs[db].inUse || !(openDBs[db].openParts & WDB_SCANSTATES) || !g_states[db]) {
    status(db, 1);
    return nullptr;
  }
  return g_states[db];
}

// Bytes for columns 0 up to the highest one, two columns a byte: a highest column of 7 gives 4
// bytes, 8 gives 5.
size_t array_size(int db) { return static_cast<size_t>(wdbInqMaxScanColumn(db) >> 1) + 1; }

// Writes a dirty record back to its page; false with the status set (the
// record stays dirty).
bool flush(int db, States& s, Rec& r) {
  if (!r.dirty || r.id == -1) return true;
  std::vector<unsigned char> coded = wdbScanStateEncode(r.cells.data(), r.cells.size());
  // Name with its terminator, coded cells, three bytes of end mark, four of props. A name of 2
  // characters with 10 coded bytes takes 3 + 10 + 3 + 4 = 20.
  size_t size = r.name.size() + 1 + coded.size() + 3 + 4;
  int32_t page = r.id & 0xFFFFFF;
  unsigned char* p = VPageResize(s.file, page, static_cast<int32_t>(size));
  if (!p) return status(db, page_status() ? page_status() : 21), false;
  std::memcpy(p, r.name.c_str(), r.name.size() + 1);
  unsigned char* q = p + r.name.size() + 1;
  std::memcpy(q, coded.data(), coded.size());
  q += coded.size();
  *q++ = 0, *q++ = 0xff, *q++ = 0xff;
  uint32_t props = static_cast<uint32_t>(r.props);
  for (int i = 0; i < 4; ++i) *q++ = static_cast<unsigned char>(props >> (8 * i));
  if (VPageWrite(s.file, page, 0) != 0) {
    VPageUnreserve(s.file, page);
    return status(db, page_status() ? page_status() : 21), false;
  }
  VPageUnreserve(s.file, page);
  r.dirty = false;
  return true;
}

// The least-recent record, written back first; moved to the front.
Rec* take_record(int db, States& s) {
  // If the write-back fails, the record keeps its place and its data and the caller gets null. On
  // success the old contents are still in the record, so the caller has to replace the fields.
  Rec& last = s.cache.back();
  if (!flush(db, s, last)) return nullptr;
  s.cache.splice(s.cache.begin(), s.cache, std::prev(s.cache.end()));
  return &s.cache.front();
}

// Decodes a state page into r; 0 or the status.
int decode_page(int db, States& s, int32_t page, const unsigned char* p, size_t size, Rec* r) {
  const void* nul = std::memchr(p, 0, size);
  if (!nul) return 22;
  size_t nameLen = static_cast<const unsigned char*>(nul) - p;
  r->name.assign(reinterpret_cast<const char*>(p), nameLen);
  if (nameLen > 0) {
    // A named page must agree with the index. A name that byName lacks, or has under another page,
    // is refused with 21.
    auto it = s.byName.find(r->name);
    if (it == s.byName.end() || it->second != page) return 21;
  }
  // 0x44 is value 4 (X) in both nibbles, so columns beyond the stored data read as X.
  r->cells.assign(array_size(db), 0x44);
  size_t used = 0;
  const unsigned char* data = p + nameLen + 1;
  size_t left = size - nameLen - 1;
  int rc = wdbScanStateDecodeChecked(data, left, &r->cells, &used);
  if (rc != 0) return rc;
  if (left - used < 4) return 22;
  const unsigned char* q = data + used;
  r->props = static_cast<int>(uint32_t{q[0]} | (uint32_t{q[1]} << 8) | (uint32_t{q[2]} << 16) | (uint32_t{q[3]} << 24));
  return 0;
}

// Returns the record of id at the front of the cache. The page is decoded into a local record
// before take_record runs, so an unreadable page neither evicts a state nor leaves a half-filled
// record behind.
Rec* load(int db, States& s, int id) {
  for (auto it = s.cache.begin(); it != s.cache.end(); ++it) {
    if (it->id != id) continue;
    s.cache.splice(s.cache.begin(), s.cache, it);
    return &s.cache.front();
  }
  int32_t page = id & 0xFFFFFF;
  // Pages 0 to 2 hold the header, the runs and the names, so states start at page 3.
  if (((id >> 24) & 0x7f) != 8 || page < 3) return status(db, 5), nullptr;
  int32_t size = VPageSize(s.file, page);
  if (size < 0) return status(db, size == -2 ? 5 : 22), nullptr;
  unsigned char* p = VPageRead(s.file, page);
  if (!p) return status(db, page_status() ? page_status() : 21), nullptr;
  Rec fresh;
  fresh.id = id;
  int rc = decode_page(db, s, page, p, static_cast<size_t>(size), &fresh);
  VPageUnreserve(s.file, page);
  if (rc != 0) return status(db, rc), nullptr;
  Rec* r = take_record(db, s);
  if (!r) return nullptr;
  *r = std::move(fresh);
  return r;
}

// Puts a record last so that take_record picks it next, ahead of records that still hold a state.
void to_back(States& s, Rec* r) {
  for (auto it = s.cache.begin(); it != s.cache.end(); ++it)
    if (&*it == r) {
      s.cache.splice(s.cache.end(), s.cache, it);
      return;
    }
}

// Signals held while the file's structure is written.
struct SigHold {
  SigHold() { PBsigBlock(SIGINT), PBsigBlock(SIGQUIT); }
  ~SigHold() { PBsigUnblock(SIGQUIT), PBsigUnblock(SIGINT); }
};

void put_header(unsigned char* p, int32_t count, bool stale) {
  std::memset(p, 0, 16);
  xpt_put_be32(p, kMagic);
  xpt_put_be32s(p + 4, 1);
  xpt_put_be32s(p + 8, count);
  p[12] = stale ? 1 : 0;
}

// Creates the three fixed pages in order, because the rest of the code addresses them as 0, 1 and
// 2; another number from VPageNew is a failure. Page 1 starts as a run count of 0, page 2 as the
// single spare byte that follows the names.
int new_file(int db, States& s) {
  SigHold hold;
  s.file = VPageOpen(s.path.c_str(), 5);
  if (!s.file) return status(db, 21), -2;
  unsigned char* p = nullptr;
  if (VPageNew(s.file, 16, &p) != 0) return status(db, 21), -2;
  put_header(p, 0, false);
  if (VPageWrite(s.file, 0, 1) != 0) return status(db, page_status()), -2;
  VPageUnreserve(s.file, 0);
  if (VPageNew(s.file, 4, &p) != 1) return status(db, 21), -2;
  std::memset(p, 0, 4);
  if (VPageWrite(s.file, 1, 1) != 0) return status(db, page_status()), -2;
  VPageUnreserve(s.file, 1);
  if (VPageNew(s.file, 1, &p) != 2) return status(db, 21), -2;
  p[0] = 0;
  if (VPageWrite(s.file, 2, 1) != 0) return status(db, page_status()), -2;
  VPageUnreserve(s.file, 2);
  return 0;
}

// A copy of a page's bytes; false with the status set.
bool page_bytes(int db, States& s, int32_t page, std::vector<unsigned char>* out) {
  int32_t size = VPageSize(s.file, page);
  if (size < 0) return status(db, size == -2 ? 22 : page_status()), false;
  unsigned char* p = VPageRead(s.file, page);
  if (!p) return status(db, page_status()), false;
  out->assign(p, p + size);
  VPageUnreserve(s.file, page);
  VPageFinished(s.file, page);
  return true;
}

// An empty name, a repeated name or a page entered twice makes the file malformed, status 22.
bool enter_name(int db, States& s, const std::string& name, int32_t page) {
  if (name.empty() || s.byName.count(name) || s.byPage.count(page)) return status(db, 22), false;
  s.byName.emplace(name, page);
  s.byPage.emplace(page, name);
  return true;
}

int read_file(int db, States& s) {
  s.file = VPageOpen(s.path.c_str(), 3);
  if (!s.file) return status(db, page_status() ? page_status() : 21), -2;
  std::vector<unsigned char> head, runs, names;
  if (!page_bytes(db, s, 0, &head)) return -2;
  if (head.size() < 16 || xpt_get_be32(head.data()) != kMagic || xpt_get_be32s(head.data() + 4) > 1)
    return status(db, 22), -2;
  s.count = xpt_get_be32s(head.data() + 8);
  s.stale = head[12] != 0;
  if (!page_bytes(db, s, 1, &runs) || !page_bytes(db, s, 2, &names)) return -2;
  if (!s.stale) {
    if (runs.size() < 4) return status(db, 22), -2;
    int32_t r = xpt_get_be32s(runs.data());
    // A run takes 8 bytes after the 4-byte count. Dividing the page size instead of multiplying r
    // keeps a huge count from overflowing.
    if (r < 0 || static_cast<size_t>(r) > (runs.size() - 4) / 8) return status(db, 22), -2;
    size_t at = 0;
    for (int32_t k = 0; k < r; ++k) {
      int32_t first = xpt_get_be32s(runs.data() + 4 + 8 * k), n = xpt_get_be32s(runs.data() + 8 + 8 * k);
      // Page numbers must fit the 24 bits of an id. n is bounded first, so the subtraction cannot
      // overflow where first + n could.
      if (first < 3 || n < 1 || n > 0x1000000 || first > 0x1000000 - n) return status(db, 22), -2;
      for (int32_t pg = first; pg < first + n; ++pg) {
        if (VPageSize(s.file, pg) < 0) return status(db, 22), -2;  // a run outside the file's pages
        const void* nul = at < names.size() ? std::memchr(names.data() + at, 0, names.size() - at) : nullptr;
        if (!nul) return status(db, 22), -2;  // fewer names than the runs enumerate
        size_t len = static_cast<const unsigned char*>(nul) - (names.data() + at);
        std::string name(reinterpret_cast<const char*>(names.data() + at), len);
        at += len + 1;
        if (!enter_name(db, s, name, pg)) return -2;
      }
    }
    // Only the spare byte may follow the last name.
    if (names.size() - at > 1 || (names.size() > at && names[at] != 0)) return status(db, 22), -2;
  } else {
    // A stale index is rebuilt from the state pages. A page starts with its name, so a first byte
    // of 0 is an unnamed state and is passed over. s.stale stays set, which makes the next save
    // write a fresh index.
    for (int32_t pg = VPageNext(s.file, 2); pg > 2; pg = VPageNext(s.file, pg)) {
      std::vector<unsigned char> bytes;
      if (!page_bytes(db, s, pg, &bytes)) return -2;
      if (bytes.empty() || bytes[0] == 0) continue;
      const void* nul = std::memchr(bytes.data(), 0, bytes.size());
      if (!nul) return status(db, 22), -2;
      if (!enter_name(db, s, reinterpret_cast<const char*>(bytes.data()), pg)) return -2;
    }
  }
  return 0;
}

// Stores the maps as runs of consecutive pages in page 1 and the names, in page order, in page 2.
// Named states on pages 3, 4 and 7 give the runs (3, 2) and (7, 1), so page 1 takes 4 + 8 * 2 = 20
// bytes. byPage is walked twice with the same run test, first for the sizes and then for the data.
int write_index(int db, States& s) {
  if (!s.stale) return 0;
  size_t total = 0, runs = 0;
  // With -2, prev + 1 is -1, which matches no page, so the first page starts a run.
  int32_t prev = -2;
  for (const auto& [page, name] : s.byPage) {
    total += name.size() + 1;
    if (page != prev + 1) ++runs;
    prev = page;
  }
  unsigned char* p1 = VPageResize(s.file, 1, static_cast<int32_t>(4 + 8 * runs));
  if (!p1) return status(db, 2), -2;
  unsigned char* p2 = VPageResize(s.file, 2, static_cast<int32_t>(total + 1));
  if (!p2) return status(db, 2), -2;
  // Fetched again after page 2 was resized, so the pointer written through is newer than both
  // resizes.
  p1 = VPageRead(s.file, 1);
  if (!p1) return status(db, 2), -2;
  xpt_put_be32s(p1, static_cast<int32_t>(runs));
  unsigned char* run = p1 + 4;
  prev = -2;
  int32_t first = -1, length = 0;
  auto close_run = [&] {
    if (first < 0) return;
    xpt_put_be32s(run, first);
    xpt_put_be32s(run + 4, length);
    run += 8;
  };
  unsigned char* q = p2;
  for (const auto& [page, name] : s.byPage) {
    if (page != prev + 1) {
      close_run();
      first = page, length = 0;
    }
    ++length;
    prev = page;
    std::memcpy(q, name.c_str(), name.size() + 1);
    q += name.size() + 1;
  }
  close_run();
  *q = 0;
  s.count = static_cast<int32_t>(s.byName.size());
  s.stale = false;
  unsigned char* p0 = VPageRead(s.file, 0);
  if (!p0) return status(db, page_status()), -2;
  put_header(p0, s.count, false);
  SigHold hold;
  bool ok = VPageWrite(s.file, 0, 1) == 0 && VPageWrite(s.file, 1, 1) == 0 && VPageWrite(s.file, 2, 1) == 0;
  for (int32_t pg = 0; pg < 3; ++pg) VPageUnreserve(s.file, pg);
  if (!ok) return status(db, page_status()), -2;
  return 0;
}

// Marks the header stale in the file's page 0 the first time the index
// changes, so that a file left behind by a crash is read through its pages.
void set_stale(States& s) {
  if (s.stale) return;
  s.stale = true;
  if (unsigned char* p0 = VPageRead(s.file, 0)) {
    p0[12] = 1;
    VPageWrite(s.file, 0, 0);
    VPageUnreserve(s.file, 0);
  }
}

// Frees the memory and clears the part bit. The file has to be closed or destroyed before, as
// deleting States does not do it.
void free_part(int db) {
  delete g_states[db];
  g_states[db] = nullptr;
  openDBs[db].openParts &= ~WDB_SCANSTATES;
}

std::string st_path(const char* dir) { return std::string(dir) + "/wdb.st"; }

}  // namespace

// ---- shared with scanfmt.cpp ----

unsigned char* wdbScanStateCells(int db, int state, size_t* n, bool dirty) {
  // The returned pointer leads into the cached record, so it must not be used after a later load
  // has recycled that record.
  States* s = part(db);
  if (!s) return nullptr;
  Rec* r = load(db, *s, state);
  if (!r) return nullptr;
  if (dirty) r->dirty = true;
  // Columns given after the state was loaded reach the array on demand.
  if (r->cells.size() < array_size(db)) r->cells.resize(array_size(db), 0x44);
  *n = r->cells.size();
  return r->cells.data();
}

// ---- run-length coding ----

std::vector<unsigned char> wdbScanStateEncode(const unsigned char* cells, size_t n) {
  std::vector<unsigned char> out;
  out.reserve(n / 4 + 8);
  for (size_t i = 0; i < n;) {
    size_t run = 1;
    while (i + run < n && run < 0xffff && cells[i + run] == cells[i]) ++run;
    // A counted run costs four bytes: the value, a 0 and the number of further copies, low byte
    // first. Ten bytes of 0x44 become 44 00 09 00, while runs up to 4 are no longer when written
    // out. A run stops at 0xffff, so the count stops at 0xfffe and stays distinct from the end
    // mark.
    if (run > 4) {
      size_t more = run - 1;
      out.insert(out.end(), {cells[i], 0, static_cast<unsigned char>(more & 0xff), static_cast<unsigned char>(more >> 8)});
    } else {
      out.insert(out.end(), run, cells[i]);
    }
    i += run;
  }
  return out;
}

// The caller sizes and fills cells beforehand; cells past the last decoded value keep what they
// held. The bytes 44 00 09 00 00 ff ff write ten cells bytes and set *used to 7.
int wdbScanStateDecodeChecked(const unsigned char* d, size_t size, std::vector<unsigned char>* cells, size_t* used) {
  size_t at = 0, put = 0;
  for (;;) {
    if (at >= size) return 22;  // no end mark
    unsigned char b = d[at];
    if (b == 0) {
      if (at + 3 > size || d[at + 1] != 0xff || d[at + 2] != 0xff) return 22;
      *used = at + 3;
      return 0;
    }
    size_t copies = 1;
    // A 0 after a value starts a count, except 0 0xff 0xff: the end mark
    // (a count of 0xffff would make a run longer than the coding allows).
    if (at + 1 < size && d[at + 1] == 0) {
      if (at + 3 >= size) return 22;
      unsigned count = d[at + 2] | (d[at + 3] << 8);
      if (count != 0xffff) {
        copies += count;
        at += 4;
      } else {
        // The 0 belongs to the end mark, so the value alone is consumed and the next pass meets
        // the 0.
        at += 1;
      }
    } else {
      at += 1;
    }
    if (copies > cells->size() - std::min(put, cells->size())) return 21;  // past the value array
    std::memset(cells->data() + put, b, copies);
    put += copies;
  }
}

bool wdbScanStateDecode(const unsigned char* data, size_t size, std::vector<unsigned char>* cells, size_t* used) {
  return wdbScanStateDecodeChecked(data, size, cells, used) == 0;
}

// ---- part operations ----

int wdbScanStateOpen(int db) {
  if (db < 0 || db >= WDB_MAX_OPEN || !openDBs[db].inUse || !(openDBs[db].openParts & WDB_SIGNALS)) {
    if (db >= 0 && db < WDB_MAX_OPEN) status(db, 1);
    return -2;
  }
  if (g_states[db]) return 0;
  WDBdatabase& d = openDBs[db];
  auto* s = new States;
  s->writable = d.writable != 0;
  bool exists = PBfileExists(st_path(d.path).c_str());
  if (s->writable) {
    s->path = st_path(d.path);
  } else {
    // A read-only database works on a temporary copy, so write-backs from evictions and set_stale
    // do not touch its own directory.
    if (d.tmpDir) setQRB_tmpdir(d.tmpDir);
    char* copy = BackupFile(d.path, "wdb.st", d.tmpDir);
    if (!copy) {
      delete s;
      return status(db, 21), -2;
    }
    s->path = copy;
    std::free(copy);
    // With no source file, the path from BackupFile is kept but the file is removed, and new_file
    // creates it.
    if (!exists) std::remove(s->path.c_str());
  }
  int rc = exists ? read_file(db, *s) : new_file(db, *s);
  if (rc != 0) {
    // A failed open closes the real file but destroys a temporary copy. g_states and openParts are
    // still unchanged at this point.
    if (s->file) {
      if (s->writable)
        VPageClose(s->file);
      else
        VPageDestroy(s->file);
    }
    delete s;
    return -2;
  }
  // The 32 free records are made once and then recycled. take_record calls back() on the list and
  // so relies on it not being empty.
  s->cache.resize(kCacheRecords);
  g_states[db] = s;
  d.openParts |= WDB_SCANSTATES;
  return 0;
}

// Brings dirty records and the index into the page file, then flushes that file in place or, for
// another directory, writes a copy there. A record that cannot be written stops the save before
// the flush.
int wdbScanStateSave(int db, const char* dir) {
  States* s = part(db);
  if (!s) return -2;
  for (auto it = s->cache.rbegin(); it != s->cache.rend(); ++it)
    if (!flush(db, *s, *it)) return -2;
  if (write_index(db, *s) != 0) return -2;
  if (s->writable && (!dir || std::strcmp(dir, openDBs[db].path) == 0))
    return VPageFlush(s->file) == 0 ? 0 : -2;
  if (!dir) return VPageFlush(s->file) == 0 ? 0 : -2;
  return VPageFlushCopy(s->file, st_path(dir).c_str()) == 0 ? 0 : -2;
}

// A writable part is saved first; a read-only one drops its temporary copy with whatever changed
// in it. The part is closed even when the save fails, and the result is then -2.
int wdbScanStateClose(int db) {
  States* s = part(db);
  if (!s) return -2;
  int rc = 0;
  if (s->writable) {
    rc = wdbScanStateSave(db, nullptr);
    if (VPageClose(s->file) != 0) rc = -2;
  } else {
    VPageDestroy(s->file);
  }
  free_part(db);
  return rc;
}

// A writable database saves its changes and reads them back, while a read-only one loses them and
// starts from a new copy.
int wdbScanStateReload(int db) {
  if (wdbScanStateClose(db) != 0) return -2;
  return wdbScanStateOpen(db);
}

int wdbScanStateDestroy(int db) {
  States* s = part(db);
  if (!s) return -2;
  VPageDestroy(s->file);
  std::remove(st_path(openDBs[db].path).c_str());
  free_part(db);
  return 0;
}

int wdbScanStateDeleteFile(const char* dir) {
  std::string p = st_path(dir);
  if (PBfileExists(p.c_str()) && std::remove(p.c_str()) != 0) return -2;
  return 0;
}

// A source without wdb.st is a success, but the target directory must exist.
int wdbScanStateCopy(const char* toDir, const char* fromDir) {
  if (!PBfileExists(toDir)) return -2;
  if (!PBfileExists(st_path(fromDir).c_str())) return 0;
  return copyFile(toDir, fromDir, "wdb.st") < 0 ? -2 : 0;
}

// ---- states ----

int WDBscanStateCreate(int db, const char* name) {
  States* s = part(db);
  if (!s) return -1;
  // A null and an empty name both create an unnamed state, which gets no entry in the maps and is
  // reached by its id.
  std::string n = name ? name : "";
  if (!n.empty() && s->byName.count(n)) return status(db, 7), -1;
  wdbClearStatus(static_cast<unsigned>(db));
  unsigned char* p = nullptr;
  // The 8 extra bytes are the terminator, the end mark and props. Zeroed, the page reads as
  // unnamed until flush resizes it and stores the real contents.
  int32_t page = VPageNew(s->file, static_cast<int32_t>(n.size() + 8), &p);
  if (page < 0) return status(db, page_status() ? page_status() : 21), -1;
  std::memset(p, 0, n.size() + 8);
  VPageUnreserve(s->file, page);
  if (!n.empty()) {
    s->byName.emplace(n, page);
    s->byPage.emplace(page, n);
    set_stale(*s);
  }
  Rec* r = take_record(db, *s);
  if (!r) return -1;
  r->id = kClassBits | page;
  r->name = n;
  r->props = -1;
  r->cells.assign(array_size(db), 0x44);
  r->dirty = true;
  if (!flush(db, *s, *r)) return -1;
  return r->id;
}

int wdbScanStateDelete(int db, int state) {
  States* s = part(db);
  if (!s) return -2;
  Rec* r = load(db, *s, state);
  if (!r) return -2;
  bool named = !r->name.empty();
  if (named) {
    auto it = s->byName.find(r->name);
    if (it == s->byName.end()) return status(db, 21), -2;
    s->byPage.erase(it->second);
    s->byName.erase(it);
    set_stale(*s);
  }
  int32_t page = state & 0xFFFFFF;
  // The record is freed before the page is deleted. Left dirty, it would be written at a later
  // eviction to a page that is gone.
  r->name.clear();
  r->dirty = false;
  r->id = -1;
  to_back(*s, r);
  if (VPageDelete(s->file, page) != 0) return status(db, page_status() ? page_status() : 21), -2;
  if (named && (openDBs[db].openParts & WDB_PATTERNS)) {
    if (!wdbDeleteFromSubr(db, -1, state)) return -2;
    for (int sub = WDBsubrInqFirst(db); sub >= 0; sub = WDBsubrInqNext(db))
      if (!wdbDeleteFromSubr(db, sub, state)) return -2;
  }
  wdbClearStatus(static_cast<unsigned>(db));
  return 0;
}

// An unnamed state cannot be renamed. Maps and record change together, because decode_page later
// compares the name in the page with byName. Renaming a state to its current name fails with 7, as
// that name is in use.
int wdbScanStateRename(int db, int state, const char* newName) {
  States* s = part(db);
  if (!s) return -2;
  if (!newName || !*newName) return status(db, newName ? 9 : 10), -2;
  if (s->byName.count(newName)) return status(db, 7), -2;
  Rec* r = load(db, *s, state);
  if (!r) return -2;
  if (r->name.empty()) return status(db, 21), -2;
  auto it = s->byName.find(r->name);
  if (it == s->byName.end()) return status(db, 21), -2;
  int32_t page = it->second;
  s->byName.erase(it);
  s->byName.emplace(newName, page);
  s->byPage[page] = newName;
  r->name = newName;
  r->dirty = true;
  set_stale(*s);
  return 0;
}

int wdbScanStateInqByName(int db, const char* name) {
  States* s = part(db);
  if (!s) return -1;
  auto it = name ? s->byName.find(name) : s->byName.end();
  if (it == s->byName.end()) return status(db, 8), -1;
  return kClassBits | it->second;
}

// A named state is answered from byPage without reading its page. The load serves its status
// alone: an unknown id leaves an error.
const char* wdbScanStateInqName(int db, int state) {
  States* s = part(db);
  if (!s) return nullptr;
  auto it = s->byPage.find(state & 0xFFFFFF);
  if (((state >> 24) & 0x7f) == 8 && it != s->byPage.end()) return it->second.c_str();
  Rec* r = load(db, *s, state);  // an unnamed state, or an unknown id
  (void)r;
  return nullptr;
}

int wdbScanStateSetProp(int db, int state, int list) {
  States* s = part(db);
  if (!s) return -2;
  Rec* r = load(db, *s, state);
  if (!r) return -2;
  r->props = list;
  r->dirty = true;
  return 0;
}

// -1 means a closed part or a state whose props are still -1; -2 means the state could not be
// loaded.
int wdbScanStateInqProp(int db, int state) {
  States* s = part(db);
  if (!s) return -1;
  Rec* r = load(db, *s, state);
  return r ? r->props : -2;
}

int wdbScanStateCount(int db) {
  States* s = part(db);
  return s ? static_cast<int>(s->byName.size()) : -1;
}

// upper_bound lets the walk continue from a page that was just deleted or that is unnamed. With
// names on pages 3 and 7, 0x08000003 gives 0x08000007, and that gives -1.
int wdbScanStateNext(int db, int state) {
  States* s = part(db);
  if (!s) return -1;
  int32_t page = state & 0xFFFFFF;
  if (page < 2) page = 2;
  auto it = s->byPage.upper_bound(page);
  return it == s->byPage.end() ? -1 : (kClassBits | it->first);
}

// ---- single cells ----

int wdbScanStateSetCell(int db, int state, int column, int value) {
  if (value < 1 || value > 4) return status(db, 26), 0;
  size_t n = 0;
  unsigned char* cells = wdbScanStateCells(db, state, &n, true);
  if (!cells) return 0;
  size_t at = static_cast<size_t>(column) >> 1;
  if (column < 0 || at >= n) return status(db, 21), 0;
  // Column 5 is the high nibble of byte 2, so value 2 turns 0x44 into 0x24; column 4 would give
  // 0x42. The neighbouring column is kept.
  if (column & 1)
    cells[at] = static_cast<unsigned char>((cells[at] & 0x0f) | (value << 4));
  else
    cells[at] = static_cast<unsigned char>((cells[at] & 0xf0) | value);
  return 1;
}

// The failure result 6 lies outside the cell values 1 to 4, so it cannot be mistaken for one.
int wdbScanStateInqCell(int db, int state, int column) {
  size_t n = 0;
  unsigned char* cells = wdbScanStateCells(db, state, &n, false);
  if (!cells) return 6;
  size_t at = static_cast<size_t>(column) >> 1;
  if (column < 0 || at >= n) return status(db, 21), 6;
  return (column & 1) ? cells[at] >> 4 : cells[at] & 0x0f;
}
