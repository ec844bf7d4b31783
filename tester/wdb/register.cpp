// Tester registers: the wdbate.r records, the per-slot name index, the
// shared read record, the record cache, the scratch register and the
// iterator.
#include "tester/wdb/register.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "tester/wdb/ate.h"
#include "tester/wdb/wdb.h"
#include "tester/wdb/be_stream.h"

// Keeps tester registers in one append-only file where a record's id is its byte offset, and finds
// them through a per-slot index from name to offsets. Initialization reads the whole file to build
// that index; inserts append and extend it, deletes overwrite the stored id, and replacement
// rewrites values in place. Reads go to a shared record that the next read overwrites, to a copy
// the caller owns, or to a ten-entry cache with use counts. A scratch register with id -1 is
// filled first and then either matched to an identical stored record or appended. This flag
// decides whether an insert makes that search.
int wdbRegSearchOnInsert = 1;

namespace {

using wdbio::get32;
using wdbio::put32;

// All records of one name. The cursor is the position in offsets that the by-name iteration reads
// next.
struct NameEntry {
  std::string name;
  size_t cursor = 0;
  int capacity = 0;  // grows by 128, as the offsets list
  std::vector<int> offsets;
};

// byName holds positions in names and not pointers, because names moves its entries when it grows.
// A pointer from find_name is good only until then.
struct RegIndex {
  std::vector<NameEntry> names;  // order of first appearance
  std::unordered_map<std::string, size_t> byName;
  bool indexed = false;
  WDBtesterReg* shared = nullptr;
  long nextOffset = 0;  // file-order reading
};

RegIndex g_index[WDB_MAX_OPEN];
// Longest name per slot, counting its zero. A value below 1 makes lazy_index rebuild.
int g_nameMax[WDB_MAX_OPEN];
// Largest value count per slot, used as the size of registers made without a count.
int g_colsMax[WDB_MAX_OPEN];

// A use count of 0 lets the entry be replaced; while it is higher, some caller still holds the
// record.
struct CacheEntry {
  WDBtesterReg* reg;
  int uses;
};
CacheEntry g_cache[10];
int g_cacheFilled = 0;

WDBtesterReg* g_scratch = nullptr;
WDBregIterator g_iter{-1, nullptr, 0, nullptr};

FILE* reg_file(int db) { return WDBateRegFile(db); }

// Bytes one value takes in the file: type 0 is stored as bytes, types 1 and 2 as 32-bit words.
int width_of(int type) { return type == 0 ? 1 : 4; }

long file_size(FILE* f) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f);
  // Puts the stream back, since read_record measures the file in the middle of reading.
  std::fseek(f, here, SEEK_SET);
  return end;
}

int get_col(const WDBtesterReg* r, int k) {
  switch (r->colType) {
    // Bytes are read as signed, so the -1 fill, stored as 255, comes back as -1.
    case 0: return static_cast<signed char>(r->byteCols[k]);
    case 1: return r->intCols[k];
    default: return r->intCols2[k];
  }
}
void set_col(WDBtesterReg* r, int k, int v) {
  switch (r->colType) {
    // Type 0 keeps only the low 8 bits: 300 is stored as 44.
    case 0: r->byteCols[k] = static_cast<unsigned char>(v); break;
    case 1: r->intCols[k] = v; break;
    default: r->intCols2[k] = v; break;
  }
}

// Allocates the values array of reg's type and count (zeroed); false on
// memory failure or bad type.
bool alloc_cols(WDBtesterReg* r) {
  // A count of 0 still allocates one element, so a null pointer always means failure.
  size_t n = r->colCount > 0 ? static_cast<size_t>(r->colCount) : 1;
  switch (r->colType) {
    case 0: r->byteCols = static_cast<unsigned char*>(std::calloc(n, 1)); return r->byteCols != nullptr;
    case 1: r->intCols = static_cast<int*>(std::calloc(n, sizeof(int))); return r->intCols != nullptr;
    case 2: r->intCols2 = static_cast<int*>(std::calloc(n, sizeof(int))); return r->intCols2 != nullptr;
    default: return false;
  }
}

WDBtesterReg* new_record() {
  auto* r = static_cast<WDBtesterReg*>(std::calloc(1, sizeof(WDBtesterReg)));
  if (!r) return nullptr;
  // The id -1 marks a record that is not stored yet.
  r->id = -1;
  r->auxWord = -1;
  return r;
}

void free_record(WDBtesterReg* r) {
  if (!r) return;
  freeRegisterCols(r);
  std::free(r->name);
  std::free(r);
}

// READ_SHORT: the file ends inside the fixed fields or the name;
// READ_SHORT_COLS: inside the value array.
enum ReadResult { READ_OK, READ_END, READ_SHORT, READ_SHORT_COLS, READ_NOMEM_NAME, READ_NOMEM_COLS, READ_BADTYPE };

// Reads the record at the stream's position into r (values of the new type
// replace the old). Counts are checked against the file's size, so a damaged
// length or count ends as a short record without a large allocation.
ReadResult read_record(FILE* f, WDBtesterReg* r) {
  long at = std::ftell(f);
  long size = file_size(f);
  if (at < 0 || size < 0) return READ_SHORT;
  int32_t id = 0, len = 0, aux = 0, count = 0, type = 0;
  // A clean end is only an end exactly at the file size. In a 40-byte file, position 40 ends the
  // reading, while position 38 leaves two stray bytes and gives a short record.
  if (!get32(f, &id)) return std::feof(f) && std::ftell(f) == size && at == size ? READ_END : READ_SHORT;
  if (!get32(f, &len) || len < 1 || len > size - std::ftell(f)) return READ_SHORT;
  char* name = static_cast<char*>(std::malloc(static_cast<size_t>(len)));
  if (!name) return READ_NOMEM_NAME;
  if (std::fread(name, 1, static_cast<size_t>(len), f) != static_cast<size_t>(len)) {
    std::free(name);
    return READ_SHORT;
  }
  // Ends the name here even if the stored bytes do not, so later string calls stay inside the
  // buffer.
  name[len - 1] = '\0';
  if (!get32(f, &aux) || !get32(f, &count) || !get32(f, &type)) {
    std::free(name);
    return READ_SHORT;
  }
  if (type < 0 || type > 2) {
    std::free(name);
    return READ_BADTYPE;
  }
  if (count < 0) {
    std::free(name);
    return READ_SHORT;
  }
  // The product is formed in 64 bits, because a large damaged count times 4 would overflow an int.
  if (static_cast<long long>(count) * width_of(type) > size - std::ftell(f)) {
    std::free(name);
    return READ_SHORT_COLS;
  }
  // Up to here r is untouched, so the failures above leave its old contents. Later ones leave the
  // new header with values partly read.
  freeRegisterCols(r);
  std::free(r->name);
  r->name = name;
  r->id = id;
  r->auxWord = aux;
  r->colCount = count;
  r->colType = type;
  if (!alloc_cols(r)) return READ_NOMEM_COLS;
  for (int k = 0; k < count; ++k) {
    if (type == 0) {
      int c = std::fgetc(f);
      if (c == EOF) return READ_SHORT_COLS;
      r->byteCols[k] = static_cast<unsigned char>(c);
    } else {
      int32_t v = 0;
      if (!get32(f, &v)) return READ_SHORT_COLS;
      set_col(r, k, v);
    }
  }
  return READ_OK;
}

// Reads the record at offset into r; false on any failure.
bool read_at(int db, long offset, WDBtesterReg* r) {
  FILE* f = reg_file(db);
  if (!f || offset < 0) return false;
  // Drops end-of-file and error flags left by an earlier read, which would otherwise confuse the
  // end test in read_record.
  std::clearerr(f);
  if (std::fseek(f, offset, SEEK_SET) != 0) return false;
  return read_record(f, r) == READ_OK;
}

// The type written is passed separately, because a replacement must keep the stored type even if
// the register given has another one.
bool write_cols(FILE* f, const WDBtesterReg* r, int type) {
  for (int k = 0; k < r->colCount; ++k) {
    int v = get_col(r, k);
    if (type == 0) {
      if (std::fputc(v & 0xff, f) == EOF) return false;
    } else if (!put32(f, v)) {
      return false;
    }
  }
  return true;
}

NameEntry* find_name(int db, const char* name) {
  if (!name) return nullptr;
  auto it = g_index[db].byName.find(name);
  return it == g_index[db].byName.end() ? nullptr : &g_index[db].names[it->second];
}

bool add_to_index(int db, const char* name, int offset) {
  RegIndex& x = g_index[db];
  NameEntry* e = find_name(db, name);
  try {
    if (!e) {
      if (x.names.size() == x.names.capacity()) x.names.reserve(x.names.size() + 8);
      x.names.push_back(NameEntry{name, 0, 0, {}});
      // The entry just pushed is the last, so its position is size minus one.
      x.byName.emplace(name, x.names.size() - 1);
      e = &x.names.back();
    }
  } catch (const std::bad_alloc&) {
    std::fputs("\nError: Out Of Memory (AddRegisterToHeader)\n", stderr);
    return false;
  }
  try {
    if (static_cast<int>(e->offsets.size()) == e->capacity) {
      // Capacity goes 0, 128, 256, so the 129th record of a name causes the second reservation.
      e->capacity += 128;
      e->offsets.reserve(static_cast<size_t>(e->capacity));
    }
    e->offsets.push_back(offset);
  } catch (const std::bad_alloc&) {
    std::fputs("\nError: Out Of Memory (AddRegisterToHeader 2)\n", stderr);
    return false;
  }
  return true;
}

void raise_maxima(int db, const WDBtesterReg* r) {
  int len = static_cast<int>(std::strlen(r->name ? r->name : "")) + 1;
  if (len > g_nameMax[db]) g_nameMax[db] = len;
  if (r->colCount > g_colsMax[db]) g_colsMax[db] = r->colCount;
}

// Rebuilds the index when it was built before and the name maximum was
// reset; a failed rebuild leaves both maxima at 16.
void lazy_index(int db) {
  // WDBtesterRegDispose zeroes the maximum but leaves indexed set, so the next read lands here. An
  // empty register file also leaves the maximum at 0 and is scanned again each time.
  if (g_nameMax[db] < 1 && g_index[db].indexed && WDBtesterRegInit(db) != 0) {
    g_nameMax[db] = 16;
    g_colsMax[db] = 16;
  }
}

// Types 1 and 2 have the same width in the file and may stand for each other; type 0 matches only
// itself.
bool type_compatible(int stored, int given) { return (stored == 0) == (given == 0); }

// The two consistency-failure lines, removal of the tester data, close, exit 1.
[[noreturn]] void register_file_mismatch(int db) {
  std::fputs("***A Sedgeloom Database change resulted in incorrect ATE specific data\n", stdout);
  std::fputs("***Ate specific data is now being removed.  Please re-run Tarnlink\n", stdout);
  std::fflush(stdout);
  WDBnukeAteData(db);
  WDBclose(db);
  std::exit(1);
}

// The id of a stored record identical to reg (other than reg's own id),
// -1 when none, -2 on a read failure; *position is the offset examined.
int register_search(int db, const WDBtesterReg* reg, int* position) {
  NameEntry* e = find_name(db, reg->name);
  if (!e) return -1;
  if (reg->colType < 0 || reg->colType > 2) {
    std::fputs("\nError: Unknown type in TesterRegisterSearch\n", stderr);
    return -1;
  }
  WDBtesterReg* buf = new_record();
  if (!buf) {
    std::fputs("\nError: Out of memory (TesterRegisterSearch 1)\n", stderr);
    return -1;
  }
  FILE* f = reg_file(db);
  int result = -1;
  std::vector<int> offsets = e->offsets;  // the list may not change under us, but be safe
  for (int off : offsets) {
    if (position) *position = off;
    std::clearerr(f);
    if (std::fseek(f, off, SEEK_SET) != 0) {
      result = -2;
      break;
    }
    ReadResult rr = read_record(f, buf);
    if (rr != READ_OK) {
      // A record cut off in its values ends the search as not found; other failures give -2, which
      // stops an insert.
      result = rr == READ_SHORT_COLS ? -1 : -2;
      break;
    }
    // Name, count and width were agreed when the index was built, and a stored id equals its
    // offset. Any difference means that the file no longer fits the database, and this path does
    // not return.
    if (buf->id != off || std::strcmp(buf->name, reg->name) != 0 || buf->colCount != reg->colCount ||
        !type_compatible(buf->colType, reg->colType)) {
      free_record(buf);
      register_file_mismatch(db);
    }
    bool same = true;
    for (int k = 0; same && k < reg->colCount; ++k) {
      int a = get_col(buf, k), b = get_col(reg, k);
      // Only the low 8 bits exist in a byte register, so -1 and 255 must compare equal.
      if (buf->colType == 0 || reg->colType == 0) a &= 0xff, b &= 0xff;
      same = a == b;
    }
    // A register already stored would always find itself, so its own id is passed over.
    if (same && off != reg->id) {
      result = off;
      break;
    }
  }
  free_record(buf);
  return result;
}

int append(int db, WDBtesterReg* reg) {
  FILE* f = reg_file(db);
  if (!f || !reg || !reg->name || reg->colType < 0 || reg->colType > 2 || reg->colCount < 0) return -1;
  std::clearerr(f);
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  long pos = std::ftell(f);
  // Ids are ints, so the file may not grow past what an int can address.
  if (pos < 0 || pos > INT_MAX) return -1;
  int id = static_cast<int>(pos);
  int32_t len = static_cast<int32_t>(std::strlen(reg->name)) + 1;
  // Layout: id, name length, name, aux word, count, type, values. Name AB with two byte values
  // takes 4+4+3+4+4+4+2 = 25 bytes, so the next id is 25 higher.
  bool ok = put32(f, id) && put32(f, len) && std::fwrite(reg->name, 1, static_cast<size_t>(len), f) ==
                                                   static_cast<size_t>(len) &&
            put32(f, reg->auxWord) && put32(f, reg->colCount) && put32(f, reg->colType) &&
            write_cols(f, reg, reg->colType) && std::fflush(f) == 0;
  if (!ok) return -1;
  // The index is extended only after the flush, so a failed write never leaves an offset to a
  // broken record there.
  if (!add_to_index(db, reg->name, id)) return -1;
  raise_maxima(db, reg);
  return id;
}

// Cache lookup; a miss reads a copy and enters it when there is room.
WDBtesterReg* cache_get(int db, int id) {
  // A hit adds a use; each call has to be paired with WDBregFree.
  for (int i = 0; i < g_cacheFilled; ++i)
    if (g_cache[i].reg->id == id) {
      ++g_cache[i].uses;
      return g_cache[i].reg;
    }
  WDBtesterReg* r = WDBtesterRegCopyByID(db, id);
  if (!r) return nullptr;
  if (g_cacheFilled < 10) {
    g_cache[g_cacheFilled++] = {r, 1};
    return r;
  }
  // With all ten entries taken, the first one nobody holds is replaced.
  for (int i = 0; i < 10; ++i)
    if (g_cache[i].uses == 0) {
      free_record(g_cache[i].reg);
      g_cache[i] = {r, 1};
      return r;
    }
  return r;  // not cached: freed by its release
}

// The register for id: the scratch register for -1, else a cached record.
WDBtesterReg* reg_for(int db, int id) { return id == -1 ? g_scratch : cache_get(db, id); }
void release_for(int db, int id, WDBtesterReg* r) {
  if (id != -1 && r) WDBregFree(db, r);
}

WDBtesterReg* make_scratch(int db, const char* name, int type, int count) {
  WDBtesterReg* r = WDBtesterRegNew(db, type, count);
  if (!r) return nullptr;
  r->name = strdup(name ? name : "");
  // -1 marks a column as unset; WDBregSearchForVal stops at it.
  for (int k = 0; k < count; ++k) set_col(r, k, -1);
  return r;
}

}  // namespace

// ---- file and index ----

int WDBtesterRegInit(int db) {
  RegIndex& x = g_index[db];
  // Set before anything can fail, so that a later read may try the build again through lazy_index.
  x.indexed = true;
  x.names.clear();
  x.byName.clear();
  x.nextOffset = 0;
  g_nameMax[db] = 0;
  g_colsMax[db] = 0;
  FILE* f = reg_file(db);
  if (!f) return -2;
  std::clearerr(f);
  if (std::fseek(f, 0, SEEK_SET) != 0) return -2;
  // One record serves the whole scan; read_record replaces its name and values each time.
  WDBtesterReg* r = new_record();
  if (!r) return -1;
  int rc = 0;
  for (int number = 1;; ++number) {
    ReadResult rr = read_record(f, r);
    if (rr == READ_END) break;
    if (rr == READ_SHORT || rr == READ_SHORT_COLS) {
      std::fprintf(stderr, "\nError: fail to read reg # %d\n", number);
      rc = -2;
      break;
    }
    if (rr == READ_NOMEM_NAME || rr == READ_NOMEM_COLS) {
      std::fputs(rr == READ_NOMEM_NAME ? "\nError: Out of memory (ReadStartupRecord 1)\n"
                                       : "\nError: Out of memory (ReadStartupRecord 2)\n",
                 stderr);
      rc = -1;
      break;
    }
    if (rr == READ_BADTYPE) {
      std::fputs("\nInvalid register type in ReadRecord\n", stderr);
      rc = -1;
      break;
    }
    // A deleted record carries id -2 and is left out of the index, but its length fields are
    // intact, so the scan can step over it.
    if (r->id >= 0 && !add_to_index(db, r->name, r->id)) {
      std::fprintf(stderr, "\nError: fail to update header reg # %d\n", number);
      rc = -2;
      break;
    }
    raise_maxima(db, r);
  }
  free_record(r);
  return rc;
}

// Drops the index and the shared record, so pointers to that record are dead afterwards. The file
// is not touched.
int WDBtesterRegDispose(int db) {
  RegIndex& x = g_index[db];
  x.names.clear();
  x.byName.clear();
  x.nextOffset = 0;
  free_record(x.shared);
  x.shared = nullptr;
  g_nameMax[db] = 0;
  g_colsMax[db] = 0;
  return 0;
}

// Returns the id of an identical record when there is one, else the id of the new one; *appended
// tells which.
int WDBtesterRegInsert(int db, WDBtesterReg* reg, int* appended) {
  if (appended) *appended = 0;
  if (!reg || !reg->name) return -1;
  if (wdbRegSearchOnInsert == 1) {
    int pos = 0;
    int found = register_search(db, reg, &pos);
    if (found >= 0) return found;
    if (found == -2) return -1;
  }
  int id = append(db, reg);
  if (id >= 0 && appended) *appended = 1;
  return id;
}

// Appends without the duplicate search. The flag is global and is left at 1 whatever it was
// before.
int WDBtesterRegPut(int db, WDBtesterReg* reg) {
  wdbRegSearchOnInsert = 0;
  int id = WDBtesterRegInsert(db, reg, nullptr);
  wdbRegSearchOnInsert = 1;
  return id;
}

int WDBtesterRegDelete(int db, int id) {
  FILE* f = reg_file(db);
  if (!f || id < 0) return -2;
  std::clearerr(f);
  // Only the id word at the start of the record is overwritten; the record keeps its place and
  // size, so other ids stay valid.
  if (std::fseek(f, id, SEEK_SET) != 0 || !put32(f, -2) || std::fflush(f) != 0) return -2;
  for (NameEntry& e : g_index[db].names)
    for (size_t i = 0; i < e.offsets.size(); ++i)
      if (e.offsets[i] == id) {
        e.offsets.erase(e.offsets.begin() + static_cast<long>(i));
        // Keeps the iteration in step: with cursor 3 and entry 1 removed, the next record has
        // moved from position 3 to 2.
        if (e.cursor > i) --e.cursor;
        return 0;
      }
  return 0;
}

// Rewrites the values only, so name, count and width must equal the stored ones; otherwise the new
// data would run into the next record. The stored aux word and type stay.
int WDBtesterRegReplace(int db, int id, WDBtesterReg* reg) {
  FILE* f = reg_file(db);
  if (!f || !reg || !reg->name || id < 0) return -2;
  std::clearerr(f);
  if (std::fseek(f, id, SEEK_SET) != 0) return -2;
  int32_t stored = 0, len = 0, aux = 0, count = 0, type = 0;
  int32_t want = static_cast<int32_t>(std::strlen(reg->name)) + 1;
  if (!get32(f, &stored) || !get32(f, &len) || len != want) return -2;
  std::string name(static_cast<size_t>(len), '\0');
  if (std::fread(name.data(), 1, static_cast<size_t>(len), f) != static_cast<size_t>(len)) return -2;
  if (std::strcmp(name.c_str(), reg->name) != 0) return -2;
  if (!get32(f, &aux) || !get32(f, &count) || !get32(f, &type)) return -2;
  if (count != reg->colCount || type < 0 || type > 2 || !type_compatible(type, reg->colType)) return -2;
  long at = std::ftell(f);
  // Standard C requires a reposition between reading and writing on the same stream, even to the
  // same place.
  if (at < 0 || std::fseek(f, at, SEEK_SET) != 0) return -2;  // switch from reading to writing
  if (!write_cols(f, reg, type) || std::fflush(f) != 0) return -2;
  return 0;
}

// Counts distinct names, not records. A name whose records were all deleted counts until the index
// is rebuilt.
int WDBtesterRegCount(int db) { return static_cast<int>(g_index[db].names.size()); }

int WDBtesterRegInqLength(int db, const char* name) {
  NameEntry* e = find_name(db, name);
  return e ? static_cast<int>(e->offsets.size()) : 0;
}

int WDBregExists(int db, const char* name) { return find_name(db, name) ? 1 : 0; }

// Makes sure that the index and the shared record exist; calling it again with both in place does
// nothing.
int WDBtesterRegBufLock(int db) {
  lazy_index(db);
  if (!g_index[db].shared) {
    g_index[db].shared = new_record();
    if (!g_index[db].shared) return -2;
    g_index[db].shared->name = static_cast<char*>(std::calloc(512, 1));
    if (!g_index[db].shared->name) return -2;
  }
  return 0;
}

int WDBtesterRegBufUnlock(int db) {
  free_record(g_index[db].shared);
  g_index[db].shared = nullptr;
  return 0;
}

// The result is the slot's shared record: do not free it, and copy what must outlast the next
// read.
WDBtesterReg* WDBtesterRegInqByID(int db, int id) {
  if (WDBtesterRegBufLock(db) != 0) return nullptr;
  return read_at(db, id, g_index[db].shared) ? g_index[db].shared : nullptr;
}

// The caller owns the copy and frees it with WDBtesterRegFreeCopy.
WDBtesterReg* WDBtesterRegCopyByID(int db, int id) {
  lazy_index(db);
  WDBtesterReg* r = new_record();
  if (!r) return nullptr;
  if (!read_at(db, id, r)) {
    free_record(r);
    return nullptr;
  }
  return r;
}

WDBtesterReg* WDBtesterRegInqFirst(int db, int* end) {
  g_index[db].nextOffset = 0;
  return WDBtesterRegInqNext(db, end);
}

WDBtesterReg* WDBtesterRegInqNext(int db, int* end) {
  if (end) *end = 0;
  FILE* f = reg_file(db);
  if (g_index[db].names.empty() || !f) {
    if (end) *end = 1;
    return nullptr;
  }
  if (WDBtesterRegBufLock(db) != 0) return nullptr;
  std::clearerr(f);
  // The position is kept per slot because other calls move the same stream between two steps.
  if (std::fseek(f, g_index[db].nextOffset, SEEK_SET) != 0) return nullptr;
  ReadResult rr = read_record(f, g_index[db].shared);
  if (rr == READ_END) {
    if (end) *end = 1;
    return nullptr;
  }
  // Null with *end still 0 means a failed read, not the end. Deleted records are returned too,
  // with id -2.
  if (rr != READ_OK) return nullptr;
  g_index[db].nextOffset = std::ftell(f);
  return g_index[db].shared;
}

WDBtesterReg* WDBtesterRegInqFirstByName(int db, const char* name, int* end) {
  NameEntry* e = find_name(db, name);
  if (e) e->cursor = 0;
  return WDBtesterRegInqNextByName(db, name, end);
}

WDBtesterReg* WDBtesterRegInqNextByName(int db, const char* name, int* end) {
  if (end) *end = 0;
  NameEntry* e = find_name(db, name);
  if (!e) {
    if (end) *end = 1;
    return nullptr;
  }
  // Only an unknown name sets *end; when the offsets run out the result is null with *end at 0.
  if (e->cursor >= e->offsets.size()) return nullptr;
  int off = e->offsets[e->cursor++];
  return WDBtesterRegInqByID(db, off);
}

WDBtesterReg* WDBtesterRegNew(int db, int type, int count) {
  if (type < 0 || type > 2 || count < 0) return nullptr;
  WDBtesterReg* r = new_record();
  if (!r) return nullptr;
  r->colCount = count;
  r->colType = type;
  if (!alloc_cols(r)) {
    free_record(r);
    return nullptr;
  }
  // Goes one above the count: a maximum of 16 and a new register of 20 values give 21.
  if (db >= 0 && db < WDB_MAX_OPEN && g_colsMax[db] < count) g_colsMax[db] = count + 1;
  return r;
}

void WDBtesterRegFree(int, WDBtesterReg* reg) { free_record(reg); }
void WDBtesterRegFreeCopy(WDBtesterReg* reg) { free_record(reg); }

void freeRegisterCols(WDBtesterReg* reg) {
  if (!reg) return;
  std::free(reg->byteCols);
  std::free(reg->intCols);
  std::free(reg->intCols2);
  // Clearing the pointers allows a second call and lets alloc_cols fill just the array of the new
  // type.
  reg->byteCols = nullptr;
  reg->intCols = nullptr;
  reg->intCols2 = nullptr;
}

void WDBregDumpStat(int db) {
  std::fputs("\n--- WDB registers ---\n", stderr);
  for (const NameEntry& e : g_index[db].names)
    std::fprintf(stderr, "%s alloc %d actual %d\n", e.name.c_str(), e.capacity, static_cast<int>(e.offsets.size()));
}

int* WDBgetMaxNumCols() { return g_colsMax; }

// ---- cached and scratch registers ----

int WDBregCreate(int db, const char* name, int type) {
  WDBtesterReg* r = make_scratch(db, name, type, g_colsMax[db]);
  if (!r) return -1;
  int id = WDBtesterRegPut(db, r);
  free_record(r);
  return id;
}

// There is one scratch register for all slots; making a new one drops the one in progress.
void WDBregMake(int db, const char* name, int type) {
  free_record(g_scratch);
  g_scratch = make_scratch(db, name, type, g_colsMax[db]);
}

// Ends the work on the scratch register: it is dropped if an identical record exists, otherwise
// appended. After a failed read (-2) it is kept, so the call can be repeated.
int WDBregUniqify(int db, int* position) {
  if (!g_scratch) return -1;
  int found = register_search(db, g_scratch, position);
  if (found == -2) return -2;
  if (found >= 0) {
    free_record(g_scratch);
    g_scratch = nullptr;
    return found;
  }
  wdbRegSearchOnInsert = 0;
  int id = append(db, g_scratch);
  wdbRegSearchOnInsert = 1;
  free_record(g_scratch);
  g_scratch = nullptr;
  if (id < 0) return -1;
  // Loading and releasing leaves the new record in the cache with no users, ready for the next
  // lookup.
  WDBtesterReg* cached = WDBregInqByID(db, id);
  WDBregFree(db, cached);
  return id;
}

WDBtesterReg* WDBgetRegInProgress() { return g_scratch; }

WDBtesterReg* WDBregInqVal(int db, int id) {
  if (db == -1) return nullptr;
  if (id == -1) return g_scratch;
  // For a stored id this answers only with the record the iterator stands on, without reading the
  // file.
  return g_iter.last && g_iter.last->id == id ? g_iter.last : nullptr;
}

// The result may be a cache entry: give it back with WDBregFree and never free it directly.
WDBtesterReg* WDBregInqByID(int db, int id) { return cache_get(db, id); }

WDBtesterReg* WDBregInqByName(int db, const char* name) {
  NameEntry* e = find_name(db, name);
  if (!e || e->offsets.empty()) return nullptr;
  // The first stored record of the name, as a copy the caller owns.
  return WDBtesterRegCopyByID(db, e->offsets[0]);
}

// Accepts any register: a cached one loses a use, the scratch one stays, and anything else is
// freed.
void WDBregFree(int, WDBtesterReg* reg) {
  if (!reg) return;
  for (int i = 0; i < g_cacheFilled; ++i)
    if (g_cache[i].reg == reg) {
      if (g_cache[i].uses > 0) --g_cache[i].uses;
      return;
    }
  if (reg == g_scratch) return;
  free_record(reg);
}

int WDBregSetCol(int db, int id, int column, int value) {
  WDBtesterReg* r = reg_for(db, id);
  if (!r) return db;
  if (column >= 0 && column < r->colCount) {
    set_col(r, column, value);
    // Must come before the release, which frees r when the cache had no room for it. The scratch
    // register has no place in the file yet.
    if (id != -1) WDBtesterRegReplace(db, id, r);
  }
  release_for(db, id, r);
  return db;
}

int WDBregInqCol(int db, int id, int column) {
  WDBtesterReg* r = reg_for(db, id);
  if (!r) return 0;
  // A missing column reads as 0, just like a stored 0.
  int v = column >= 0 && column < r->colCount ? get_col(r, column) : 0;
  release_for(db, id, r);
  return v;
}

int WDBregFill(int db, int id, int value) {
  WDBtesterReg* r = reg_for(db, id);
  if (!r) return db;
  for (int k = 0; k < r->colCount; ++k) set_col(r, k, value);
  if (id != -1) WDBtesterRegReplace(db, id, r);
  release_for(db, id, r);
  return db;
}

// Looks only at type 1 and only up to the first -1: in 5, 7, -1, 9 the value 7 gives 1, while 9
// gives -1.
int WDBregSearchForVal(int db, int id, int value) {
  WDBtesterReg* r = reg_for(db, id);
  if (!r) return -1;
  int found = -1;
  if (r->colType == 1)
    for (int k = 0; k < r->colCount && r->intCols[k] != -1; ++k)
      if (r->intCols[k] == value) {
        found = k;
        break;
      }
  release_for(db, id, r);
  return found;
}

// Registers made from now on have one value more than asked: 31 gives 32.
int WDBregSetSize(int db, int n) {
  g_colsMax[db] = n + 1;
  WDBregClearCache(db);
  return db;
}

// Frees the records whatever their use counts, so pointers obtained from WDBregInqByID are dead
// afterwards.
void WDBregClearCache(int) {
  for (int i = 0; i < g_cacheFilled; ++i) free_record(g_cache[i].reg);
  g_cacheFilled = 0;
}

// There is one iterator, and it is overwritten here, so a second call ends the first walk. The
// name is copied.
WDBregIterator* WDBregCreateIterator(int db, const char* name, int type) {
  WDBtesterRegBufLock(db);
  std::free(g_iter.name);
  g_iter = WDBregIterator{db, strdup(name ? name : ""), type, nullptr};
  return &g_iter;
}

namespace {
int iter_step(WDBregIterator* it, bool first) {
  if (!it || !it->name) return -1;
  int end = 0;
  WDBtesterReg* r = first ? WDBtesterRegInqFirstByName(it->db, it->name, &end)
                          : WDBtesterRegInqNextByName(it->db, it->name, &end);
  // The shared record, which any later shared read in this slot overwrites.
  it->last = r;
  // A record of another type also gives -1, though the cursor has already moved past it.
  return r && r->colType == it->type ? r->id : -1;
}
}  // namespace

int WDBregFirst(WDBregIterator* it) { return iter_step(it, true); }
int WDBregNext(WDBregIterator* it) { return iter_step(it, false); }

// Returns the name's type 1 registers as a null-ended array that the caller owns. Collecting stops
// at the first record that cannot be read or has another type, and an unknown name gives an array
// holding only the null.
WDBtesterReg** WDBregMakeArray(int db, const char* name) {
  NameEntry* e = find_name(db, name);
  std::vector<WDBtesterReg*> copies;
  if (e)
    for (int off : e->offsets) {
      WDBtesterReg* r = WDBtesterRegCopyByID(db, off);
      if (!r) break;
      if (r->colType != 1) {
        free_record(r);
        break;
      }
      copies.push_back(r);
    }
  auto** out = static_cast<WDBtesterReg**>(std::calloc(copies.size() + 1, sizeof(WDBtesterReg*)));
  bool ok = out != nullptr;
  for (size_t i = 0; ok && i < copies.size(); ++i) {
    // Short registers are widened: with 10 stored values and a maximum of 16, the last 6 stay at
    // -1.
    int n = copies[i]->colCount > g_colsMax[db] ? copies[i]->colCount : g_colsMax[db];
    WDBtesterReg* t = make_scratch(db, "TEMP", 1, n);
    if (!t) {
      ok = false;
      break;
    }
    std::memcpy(t->intCols, copies[i]->intCols, sizeof(int) * static_cast<size_t>(copies[i]->colCount));
    out[i] = t;
  }
  for (WDBtesterReg* r : copies) free_record(r);
  if (!ok && out) {
    // The zeroed allocation has a spare last element, so the loop ends at the first entry not
    // filled.
    for (size_t i = 0; out[i]; ++i) free_record(out[i]);
    std::free(out);
    return nullptr;
  }
  return out;
}
