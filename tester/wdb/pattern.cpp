// The pattern part: row pages of wdb.pd, the subroutine table wdb.ps,
// opening, saving, closing and copying the part, subroutines and row
// buffers.
#include "tester/wdb/pattern.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_memory.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/textio.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/equation.h"
#include "tester/wdb/wdbsignal.h"
#include "lib/xpt/xpt_endian.h"
#include "tester/zip/page_file.h"

namespace {

// A new row carries this value in both address fields until an address is set.
constexpr int32_t ADDR_ERROR = 999999999;
// The row file's cache: nested edits hold a few rows at once.
constexpr int kMinRowCache = 4;

// Rows handed out to callers (reserved pages), with a count per row: the
// page file keeps one reservation flag per page, so the store's own short
// reads of a row must not release a reservation a caller still holds.
std::unordered_map<int32_t, int> g_out[WDB_MAX_OPEN];

// The range test comes first so that a bad handle cannot index openDBs.
bool valid_db(int db) { return db >= 0 && db < WDB_MAX_OPEN && openDBs[db].inUse; }
// Becomes true only at the end of open_part, so functions guarded by it refuse to run on a
// half-opened part.
bool pat_open(int db) { return valid_db(db) && (openDBs[db].openParts & WDB_PATTERNS); }

// Two columns share one byte, with a floor of 16 bytes. For example, 33 columns need (33 + 1) / 2
// = 17 bytes, while 10 columns still get 16.
int state_bytes(int columns) { return std::max(16, (columns + 1) / 2); }

// Walks the capacity rather than the count, because free slots can lie between used ones. Their
// names are null, which free accepts.
void free_table(WDBdatabase& d) {
  for (int i = 0; i < d.subroutineCapacity; ++i) std::free(d.subroutines[i].name);
  std::free(d.subroutines);
  d.subroutines = nullptr;
  d.subroutineCount = d.subroutineCapacity = 0;
}

void free_paths(WDBdatabase& d) {
  for (char** p : {&d.rowFilePath, &d.keyFilePath, &d.runFilePath}) {
    std::free(*p);
    *p = nullptr;
  }
}

// ---- wdb.ps ----

// The counted name: "<length>\n" and, for a length above 0, the characters
// and "\n". `last`: the file must end right after it.
bool read_ps_name(wdb::StrIn& in, size_t size, char** name) {
  *name = nullptr;
  long n = 0;
  // A length above the size of the whole file cannot be genuine, so it is rejected before any
  // characters are read.
  if (!in.number(&n) || n < 0 || static_cast<size_t>(n) > size) return false;
  if (n == 0) {
    in.skip_space();
    return true;
  }
  // Only blanks may stand between the length and its newline. The name begins right after that
  // newline, so its own leading spaces are kept.
  for (;;) {
    int c = in.get();
    if (c == '\n') break;
    if (c != ' ' && c != '\t' && c != '\r') return false;
  }
  std::string s;
  // Takes exactly n characters, which lets a name contain spaces. For "5\nINIT1\n" it reads five
  // characters and then requires the closing newline; end of input, a newline or a zero byte
  // inside the name is an error.
  for (long i = 0; i < n; ++i) {
    int c = in.get();
    if (c < 0 || c == '\n' || c == 0) return false;
    s.push_back(static_cast<char>(c));
  }
  if (in.get() != '\n') return false;
  *name = PBcopyStr(s.c_str());
  return *name != nullptr;
}

// Rebuilds the table from wdb.ps. A missing file is not an error and leaves an empty table with
// main start address 0; a malformed one pushes an error, frees what was built so far and returns
// -2.
int subroutineTableRead(int db) {
  WDBdatabase& d = openDBs[db];
  d.subroutineCount = d.subroutineCapacity = 0;
  d.subroutines = nullptr;
  d.mainStartAddress = 0;
  std::string path = std::string(d.path) + "/wdb.ps";
  if (!PBfileExists(path.c_str())) return 0;
  std::string text;
  if (!wdb::read_whole_cf(path.c_str(), &text)) {
    PBpushError("WDBpattern", 87, path.c_str());
    return -2;
  }
  wdb::StrIn in(text);
  auto fail = [&]() {
    PBpushError("WDBpattern", 87, path.c_str());
    free_table(d);
    return -2;
  };
  std::string keyword;
  long version = 0, count = 0, cap = 0, v = 0;
  // The capacity must fit the short that stores it and may not be below the count, since each
  // record needs a slot of its own.
  if (!in.word(&keyword, 32) || keyword != "SUBROUTINES" || !in.number(&version) || version < 0 || version > 1 ||
      !in.number(&count) || !in.number(&cap) || count < 0 || cap < count || cap > SHRT_MAX)
    return fail();
  // Version 0 has neither the main start address nor the per-subroutine address fields; those
  // values stay 0.
  if (version >= 1) {
    if (!in.number(&v) || v < INT_MIN || v > INT_MAX) return fail();
    d.mainStartAddress = static_cast<int32_t>(v);
  }
  if (cap > 0) {
    d.subroutines = static_cast<WDBsubroutine*>(XCalloc(static_cast<size_t>(cap), sizeof(WDBsubroutine)));
    if (!d.subroutines) {
      PBpushError("WDBpattern", 82, nullptr);
      return -2;
    }
    // A root of -1 marks a free slot. The record loop relies on it to detect an index that appears
    // twice, and the writer relies on it to skip slots.
    for (long i = 0; i < cap; ++i) d.subroutines[i].root = -1;
    d.subroutineCapacity = static_cast<short>(cap);
  }
  for (long k = 0; k < count; ++k) {
    long idx = 0, root = 0, cycles = 0, rows = 0, addresses = 0, start = 0;
    std::string t;
    if (!in.number(&idx) || idx < 0 || idx >= cap || d.subroutines[idx].root != -1 || !in.number(&root) ||
        root < 0 || root > INT_MAX || !in.number(&cycles) || cycles < INT_MIN || cycles > INT_MAX ||
        !in.number(&rows) || rows < INT_MIN || rows > INT_MAX || !in.word(&t, 64))
      return fail();
    // maxTIME is treated as an unreadable duration, and the first character must be a digit, so a
    // signed value is refused too.
    TIME dur = atoTIME(t.c_str());
    if (dur == maxTIME || !std::isdigit(static_cast<unsigned char>(t[0]))) return fail();
    if (version >= 1 && (!in.number(&addresses) || addresses < INT_MIN || addresses > INT_MAX ||
                         !in.number(&start) || start < INT_MIN || start > INT_MAX))
      return fail();
    char* name = nullptr;
    if (!read_ps_name(in, text.size(), &name)) return fail();
    WDBsubroutine& s = d.subroutines[idx];
    // The slot is filled only after the whole record has parsed. On an earlier failure it is still
    // free, and read_ps_name leaves no name behind for the caller to release.
    s.root = static_cast<int32_t>(root);
    s.name = name;
    s.summary = zeroKey;
    s.summary.duration = dur;
    s.summary.rows = static_cast<int32_t>(rows);
    s.summary.cycles = static_cast<int32_t>(cycles);
    s.summary.addresses = static_cast<int32_t>(addresses);
    s.startAddress = static_cast<int32_t>(start);
  }
  d.subroutineCount = static_cast<short>(count);
  // Without records no name has been read, so the newline after the header is still pending and
  // would fail the end-of-file test.
  if (count == 0) in.skip_space();
  if (!in.at_end()) return fail();
  return 0;
}

// Writes the version 1 layout that subroutineTableRead accepts. With two subroutines in eight
// slots and main address 0, the text starts "SUBROUTINES 1 2 8\n0\n". Capacity and slot indices
// are stored so that subroutine numbers held by call rows stay valid after a reload, even with
// gaps.
int subroutineTableWrite(int db, const char* dir) {
  WDBdatabase& d = openDBs[db];
  std::string s = "SUBROUTINES 1 " + std::to_string(d.subroutineCount) + " " +
                  std::to_string(d.subroutineCapacity) + "\n" + std::to_string(d.mainStartAddress) + "\n";
  int written = 0;
  for (int i = 0; i < d.subroutineCapacity; ++i) {
    const WDBsubroutine& r = d.subroutines[i];
    if (r.root == -1) continue;
    char buf[200];
    std::snprintf(buf, sizeof buf, "%d %ld %d %d %s %d %d ", i, static_cast<long>(r.root), r.summary.cycles,
                  r.summary.rows, TIMEtoa(r.summary.duration), r.summary.addresses, r.startAddress);
    s += buf;
    size_t n = r.name ? std::strlen(r.name) : 0;
    s += std::to_string(n) + "\n";
    if (n) s += std::string(r.name) + "\n";
    ++written;
  }
  if (wdb::write_whole_cf(dir, "wdb.ps", s, "WDBpattern") != 0) return -2;
  // The header announced subroutineCount records, and the reader would reject a file holding a
  // different number, so a mismatch is reported as failure.
  return written == d.subroutineCount ? 0 : -2;
}

// Frees a row of a deleted tree: its scan runs, its page, a loop body.
void patternRowRelease(int db, const WDBkey* e) {
  WDBpatternRow* row = wdbRowRead(db, e->page);
  if (!row) return;
  // Type and ref are copied out now because the row page is given up before the last step needs
  // them.
  int type = row->type();
  int32_t ref = row->ref();
  if (type == WDB_ROW_SCAN) {
    // Bounds the walk by the number of run pages plus one, so a damaged chain that loops back on
    // itself still ends.
    int limit = PageLength(openDBs[db].runFile) + 1;
    for (int32_t id = ref; id != -1 && limit-- > 0;) {
      // The low 24 bits of a run id select its page in the run file.
      unsigned char* run = PageRead(openDBs[db].runFile, id & 0xFFFFFF);
      if (!run) break;
      // The link must be read before the run is deleted, as it lives in that run's page.
      int32_t next = xpt_get_be32s(run + 12);
      PageUnreserve(openDBs[db].runFile, id & 0xFFFFFF);
      WDBdeleteScanRun(db, row, id);
      id = next;
    }
  }
  PageFree(openDBs[db].rowFile, e->page);
  // A loop's body is a tree of its own whose rows come back through this function, so nested loops
  // are freed recursively.
  if (type == WDB_ROW_LOOP_START && ref >= 0) BdeleteTree(db, ref, patternRowRelease);
}

// Walks the row's scan runs and sets to 0 the state of the columns belonging to each run's chain
// signals. The row must still be reserved, since its states are changed in place.
void scanRowClearColumns(int db, WDBpatternRow* row) {
  WDBdatabase& d = openDBs[db];
  int limit = PageLength(d.runFile) + 1;
  for (int32_t id = row->ref(); id != -1 && limit-- > 0;) {
    unsigned char* run = PageRead(d.runFile, id & 0xFFFFFF);
    if (!run) return;
    // All fields are copied before the page is released, because the signal lookups that follow
    // may use other pages.
    int32_t type = xpt_get_be32s(run), chain = xpt_get_be32s(run + 4), next = xpt_get_be32s(run + 12);
    PageUnreserve(d.runFile, id & 0xFFFFFF);
    if (chain != -1) {
      int in = -1, out = -1;
      wdbScanChainSignals(db, chain, &in, &out);
      auto clear = [&](int signal, bool input) {
        WDBsignalRec* r = signal == -1 ? nullptr : wdbSignalLookupId(db, signal);
        int col = r ? (input ? r->inputColumn : r->outputColumn) : -1;
        if (col >= 0 && col < d.columns) WDBrowSetState(row, col, 0);
      };
      // Run type 0 concerns the input signal, 1 the output signal and 2 both. A signal that is
      // missing or has no column in this row width is skipped.
      if (type == 0 || type == 2) clear(in, true);
      if (type == 1 || type == 2) clear(out, false);
    }
    id = next;
  }
}

// Opens the three page files and the subroutine table. On failure it returns at once and leaves
// partial state behind, so the caller must run undo_open.
int open_part(int db, int columns, int cachePages) {
  WDBdatabase& d = openDBs[db];
  g_out[db].clear();
  d.keyFile = d.rowFile = d.runFile = -1;
  d.subroutines = nullptr;
  d.subroutineCount = d.subroutineCapacity = 0;
  d.subroutineCursor = -1;
  const char* names[3] = {"wdb.pd", "wdb.pk", "wdb.rd"};
  char** paths[3] = {&d.rowFilePath, &d.keyFilePath, &d.runFilePath};
  for (int i = 0; i < 3; ++i) {
    // A database open through a private working copy uses the copy's files;
    // otherwise a read-only open works on copies of its own.
    *paths[i] = d.writable || d.home ? PBcopyStr((std::string(d.path) + "/" + names[i]).c_str())
                                     : BackupFile(d.path, names[i], d.tmpDir);
    if (!*paths[i]) return -2;
    // A working copy of a file the database lacks starts as no file, so
    // that the page layer makes a new one.
    if (!d.writable && !PBfileExists((std::string(d.path) + "/" + names[i]).c_str())) std::remove(*paths[i]);
  }
  int32_t w = widthToTrueWidth(columns);
  int cache = std::max(cachePages, kMinRowCache);
  if (d.tmpDir) setQRB_tmpdir(d.tmpDir);
  d.rowFile = CPageOpen(d.rowFilePath, &w, cache);
  if (d.rowFile < 0 || w < WDB_ROW_HEAD + 16) return -2;
  d.cachePages = static_cast<short>(std::min(cache, SHRT_MAX + 0));
  // The column count is derived from the page width after the open, not from the request. Asking
  // for 10 columns gives 16 state bytes and therefore 32 columns.
  d.columns = static_cast<short>(std::min(2 * (w - WDB_ROW_HEAD), SHRT_MAX + 0));
  d.deferDepth = 0;
  // -2 means no recount is pending; -1 cannot serve for that because it denotes the main pattern.
  d.pendingRecount = -2;
  if (subroutineTableRead(db) != 0) return -2;
  // The row file must already be open here, since opening the key file may read rows.
  if (Bopen(db) != 0) return -2;
  int32_t rw = 16;
  d.runFile = PageOpen(d.runFilePath, &rw, cache);
  if (d.runFile < 0 || rw != 16) return -2;
  // Set last, when all files and the table are usable.
  d.openParts |= WDB_PATTERNS;
  return 0;
}

// Drops whatever a failed open made (handles, working copies, table).
void undo_open(int db) {
  WDBdatabase& d = openDBs[db];
  for (int* h : {&d.rowFile, &d.keyFile, &d.runFile}) {
    // Files of a writable database are closed and kept, while working copies are discarded.
    if (*h >= 0) d.writable ? PageClose(*h) : PageDestroy(*h);
    *h = -1;
  }
  if (!d.writable)
    for (char* p : {d.rowFilePath, d.keyFilePath, d.runFilePath})
      if (p && PBfileExists(p)) std::remove(p);
  free_paths(d);
  free_table(d);
}

}  // namespace

// ---- states ----

int WDBrowState(const WDBpatternRow* row, int c) {
  unsigned char b = row->states()[c / 2];
  return (c & 1) ? (b >> 4) : (b & 0xF);
}

// An even column uses the low half of its byte and an odd one the high half; the neighbour's half
// is preserved. Setting column 1 to 5 in a first byte of 0x3A gives 0x5A. Only the low four bits
// of the code are stored.
void WDBrowSetState(WDBpatternRow* row, int c, int code) {
  unsigned char& b = row->states()[c / 2];
  b = (c & 1) ? static_cast<unsigned char>((b & 0x0F) | ((code & 0xF) << 4))
              : static_cast<unsigned char>((b & 0xF0) | (code & 0xF));
}

// ---- part operations ----

const WDBpartOps wdbPatternOps = {
    WDBpatternOpen, WDBpatternReload, WDBpatternSave, WDBpatternCopy, WDBpatternClose, WDBpatternDestroy,
    WDBpatternDeleteFile,
};

int WDBpatternOpen(int db, int columns, int cachePages) {
  if (!valid_db(db)) return -2;
  if (open_part(db, columns, cachePages) != 0) {
    undo_open(db);
    return -2;
  }
  return 0;
}

// A writable part is brought up to date and stored; otherwise the working copies are dropped and
// with them any edits not saved elsewhere.
int WDBpatternClose(int db) {
  if (!pat_open(db)) return -2;
  WDBdatabase& d = openDBs[db];
  if (d.writable) {
    // Any postponed recount has to run while the page files are still open.
    WDBpatternUpdate(db);
    if (PageClose(d.rowFile) != 0) return -2;
    // Each handle is cleared as soon as its file is closed, so a failure further on does not leave
    // a stale handle to this one.
    d.rowFile = -1;
    if (PageClose(d.runFile) != 0) return -2;
    d.runFile = -1;
    if (PageClose(d.keyFile) != 0) return -2;
    d.keyFile = -1;
    if (subroutineTableWrite(db, d.path) != 0) return -2;
  } else {
    PageDestroy(d.rowFile);
    PageDestroy(d.runFile);
    PageDestroy(d.keyFile);
    d.rowFile = d.runFile = d.keyFile = -1;
  }
  free_paths(d);
  free_table(d);
  g_out[db].clear();
  d.openParts &= ~WDB_PATTERNS;
  return 0;
}

// A null dir means the database's own directory. Writable files are flushed in place when the
// target is that directory; in other cases the pages are copied to the target. The subroutine
// table is written last, after any pending recount.
int WDBpatternSave(int db, const char* dir) {
  if (!pat_open(db)) return -2;
  WDBdatabase& d = openDBs[db];
  if (!dir) dir = d.path;
  std::string target = dir;
  WDBpatternUpdate(db);
  if (!d.writable || target != d.path) {
    // Paths of our own: the page layer may reuse the static buffer of
    // PBformFile while it copies.
    const std::string pd = target + "/wdb.pd", rd = target + "/wdb.rd", pk = target + "/wdb.pk";
    if (PageFlushCopy(d.rowFile, pd.c_str()) != 0 || PageFlushCopy(d.runFile, rd.c_str()) != 0 ||
        PageFlushCopy(d.keyFile, pk.c_str()) != 0)
      return -2;
  } else if (PageFlush(d.rowFile) != 0 || PageFlush(d.runFile) != 0 || PageFlush(d.keyFile) != 0) {
    return -2;
  }
  return subroutineTableWrite(db, target.c_str());
}

int WDBpatternReload(int db) {
  if (WDBpatternClose(db) != 0) return -2;
  // Closing leaves the column count and cache size in the database record, so the reopen can use
  // them.
  return WDBpatternOpen(db, openDBs[db].columns, openDBs[db].cachePages);
}

// Runs a postponed recount once and clears the marker. Without a pending recount, or with the part
// closed, it does nothing; it returns db either way.
int WDBpatternUpdate(int db) {
  if (pat_open(db) && openDBs[db].pendingRecount != -2) {
    patternRecount(db, openDBs[db].pendingRecount, 4, 0);
    openDBs[db].pendingRecount = -2;
  }
  return db;
}

int WDBpatternDestroy(int db) {
  if (!pat_open(db)) return -2;
  WDBdatabase& d = openDBs[db];
  PageDestroy(d.keyFile);
  PageDestroy(d.rowFile);
  PageDestroy(d.runFile);
  d.keyFile = d.rowFile = d.runFile = -1;
  // When not writable, the page files destroyed above were working copies, so the files in the
  // database directory are deleted separately. When writable, only wdb.ps remains to be removed.
  if (!d.writable) {
    WDBpatternDeleteFile(d.path);
  } else {
    std::string ps = std::string(d.path) + "/wdb.ps";
    if (PBfileExists(ps.c_str())) PBunlink(ps.c_str());
  }
  free_paths(d);
  free_table(d);
  d.openParts &= ~WDB_PATTERNS;
  return 0;
}

// A file that does not exist is no failure. If one cannot be removed the others are still tried,
// and the result is -2.
int WDBpatternDeleteFile(const char* dir) {
  int r = 0;
  for (const char* n : {"wdb.pd", "wdb.rd", "wdb.pk", "wdb.ps"}) {
    std::string p = std::string(dir) + "/" + n;
    if (PBfileExists(p.c_str()) && PBunlink(p.c_str()) != 0) r = -2;
  }
  return r;
}

// Stops at the first file that fails, leaving the ones copied before it in dst.
int WDBpatternCopy(const char* dst, const char* src) {
  if (!dst || !src || !PBdirExists(dst)) return -2;
  for (const char* n : {"wdb.pd", "wdb.rd", "wdb.pk", "wdb.ps"})
    if (copyFile(dst, src, n) != 0) return -2;
  return 0;
}

// The run file wdb.rd is not required for the part to count as present.
int WDBpatternExists(const char* dir) {
  if (!dir) return 0;
  for (const char* n : {"wdb.pd", "wdb.pk", "wdb.ps"})
    if (!PBfileExists((std::string(dir) + "/" + n).c_str())) return 0;
  return 1;
}

int widthToTrueWidth(int columns) { return WDB_ROW_HEAD + state_bytes(columns); }
int WDBpatternTrueWidth(int db) { return state_bytes(openDBs[db].columns); }

int WDBpatternSetWidth(int db, int columns) {
  if (!pat_open(db)) return -2;
  int b = state_bytes(columns);
  if (PageSetWidth(openDBs[db].rowFile, WDB_ROW_HEAD + b) != 0) return -2;
  // The stored count is what the bytes can hold, not the number asked for: 35 columns take 18
  // bytes and are recorded as 36.
  openDBs[db].columns = static_cast<short>(std::min(2 * b, SHRT_MAX + 0));
  return 0;
}

// ---- subroutines ----

int WDBsubrInqFirst(int db) {
  if (!pat_open(db)) return -1;
  openDBs[db].subroutineCursor = -1;
  return WDBsubrInqNext(db);
}

int WDBsubrInqNext(int db) {
  if (!pat_open(db)) return -1;
  WDBdatabase& d = openDBs[db];
  int i = d.subroutineCursor + 1;
  if (i >= d.subroutineCapacity) return -1;
  for (; i < d.subroutineCapacity; ++i)
    if (d.subroutines[i].name) {
      d.subroutineCursor = static_cast<short>(i);
      return i;
    }
  // Parks the cursor past the table so that further calls keep returning -1 instead of starting
  // over.
  d.subroutineCursor = d.subroutineCapacity;
  return -1;
}

int WDBsubrInqByName(int db, const char* name) {
  if (!pat_open(db) || !name) return -1;
  WDBdatabase& d = openDBs[db];
  for (int i = 0; i < d.subroutineCapacity; ++i)
    if (d.subroutines[i].name && std::strcmp(d.subroutines[i].name, name) == 0) return i;
  return -1;
}

int WDBsubrInqByNameNoCase(int db, const char* name) {
  if (!pat_open(db) || !name) return -1;
  WDBdatabase& d = openDBs[db];
  // A nonzero result from PBcmpStrNoCase counts as a match, unlike strcmp.
  for (int i = 0; i < d.subroutineCapacity; ++i)
    if (d.subroutines[i].name && PBcmpStrNoCase(d.subroutines[i].name, name)) return i;
  return -1;
}

const char* WDBsubrInqName(int db, int index) {
  if (!pat_open(db) || index < 0 || index >= openDBs[db].subroutineCapacity) return nullptr;
  return openDBs[db].subroutines[index].name;
}

// Reuses the first unnamed slot, or grows the table by eight when it is full: with 8 of 8 in use
// the capacity becomes 16 and the new index is 8. Existing indices do not change, but growth may
// move the array, so pointers into it must not be kept across this call. Duplicate names are not
// checked.
int WDBsubrNew(int db, const char* name) {
  if (!pat_open(db) || !name) return -1;
  WDBdatabase& d = openDBs[db];
  int idx = -1;
  if (d.subroutineCount >= d.subroutineCapacity) {
    int n = d.subroutineCapacity + 8;
    // The capacity is stored in a short, so growth beyond SHRT_MAX is refused like a failed
    // allocation.
    void* p = n <= SHRT_MAX ? XRealloc(d.subroutines, static_cast<size_t>(n) * sizeof(WDBsubroutine)) : nullptr;
    if (!p) {
      PBpushError("WDBpattern", 82, nullptr);
      return -1;
    }
    d.subroutines = static_cast<WDBsubroutine*>(p);
    for (int i = d.subroutineCapacity; i < n; ++i) d.subroutines[i] = WDBsubroutine{-1, nullptr, zeroKey, 0, 0, 0};
    idx = d.subroutineCapacity;
    d.subroutineCapacity = static_cast<short>(n);
  } else {
    for (int i = 0; i < d.subroutineCapacity && idx < 0; ++i)
      if (!d.subroutines[i].name) idx = i;
    if (idx < 0) return -1;
  }
  WDBsubroutine& s = d.subroutines[idx];
  s.summary = zeroKey;
  s.startAddress = 0;
  s.name = PBcopyStr(name);
  if (!s.name) return -1;
  // The count rises only once the root exists; if that fails, the slot is restored to its free
  // state.
  s.root = BnewRoot(db);
  if (s.root < 0) {
    std::free(s.name);
    s.name = nullptr;
    s.root = -1;
    return -1;
  }
  ++d.subroutineCount;
  return idx;
}

// Frees the name and the row tree but leaves the slot in place, so other subroutines keep their
// numbers. An invalid or unused index is ignored.
int WDBsubrDelete(int db, int index) {
  if (!pat_open(db) || index < 0 || index >= openDBs[db].subroutineCapacity) return db;
  WDBdatabase& d = openDBs[db];
  WDBsubroutine& s = d.subroutines[index];
  if (!s.name) return db;
  std::free(s.name);
  s.name = nullptr;
  if (s.root >= 0) BdeleteTree(db, s.root, patternRowRelease);
  s.root = -1;
  patternRecount(db, index, 4, 1);
  --d.subroutineCount;
  return db;
}

int WDBsubrPurge(int db) {
  // Deleting during the walk works because slots do not shift and the cursor is a plain index.
  for (int i = WDBsubrInqFirst(db); i >= 0; i = WDBsubrInqNext(db)) WDBsubrDelete(db, i);
  return db;
}

int WDBsubrRename(int db, int index, const char* name) {
  if (!pat_open(db) || index < 0 || index >= openDBs[db].subroutineCapacity || !name) return -2;
  // The copy is made before the old name is freed, so running out of memory keeps the old name,
  // and name may even point at it.
  char* copy = PBcopyStr(name);
  if (!copy) return -2;
  std::free(openDBs[db].subroutines[index].name);
  openDBs[db].subroutines[index].name = copy;
  return 0;
}

namespace {
bool subr_valid(int db, int s) {
  const WDBdatabase& d = openDBs[db];
  return s >= 0 && s < d.subroutineCapacity && d.subroutines[s].name;
}
}  // namespace

// Subroutine -1 selects the main pattern, here and in the lookups below.
int WDBsubrAddrSet(int db, int subroutine, int address) {
  if (!pat_open(db)) return -2;
  if (subroutine == -1) {
    openDBs[db].mainStartAddress = address;
    return 0;
  }
  if (!subr_valid(db, subroutine)) return -2;
  openDBs[db].subroutines[subroutine].startAddress = address;
  return 0;
}

int WDBsubrAddrInq(int db, int subroutine) {
  if (!pat_open(db)) {
    // Status 1 tells that the part is not open and status 5 that there is no such subroutine; both
    // come with a result of -1.
    wdbSetStatus(static_cast<unsigned>(db), 1);
    return -1;
  }
  if (subroutine == -1) return openDBs[db].mainStartAddress;
  if (!subr_valid(db, subroutine)) {
    wdbSetStatus(static_cast<unsigned>(db), 5);
    return -1;
  }
  return openDBs[db].subroutines[subroutine].startAddress;
}

int32_t wdbPatternTree(int db, int subroutine) {
  if (!pat_open(db)) return -1;
  const WDBdatabase& d = openDBs[db];
  if (subroutine == -1) return d.patternRoot;
  if (subroutine < -1 || subroutine >= d.subroutineCapacity) return -1;
  return d.subroutines[subroutine].root;
}

// Does not check that the part is open. A number outside the table gives 0, not an error.
int32_t wdbStartAddress(int db, int subroutine) {
  const WDBdatabase& d = openDBs[db];
  if (subroutine == -1) return d.mainStartAddress;
  return subroutine >= 0 && subroutine < d.subroutineCapacity ? d.subroutines[subroutine].startAddress : 0;
}

// ---- rows ----

WDBpatternRow* wdbRowRead(int db, int32_t id) {
  // Also used while the part opens (key-file conversion).
  if (!valid_db(db) || openDBs[db].rowFile < 0 || id < 0) return nullptr;
  // The read reserves the page, so each successful call has to be paired with a release or a
  // hand-out.
  auto* row = reinterpret_cast<WDBpatternRow*>(PageRead(openDBs[db].rowFile, id));
  if (!row) return nullptr;
  if (row->rowId() != id) {  // a free or damaged page
    // The caller receives null and could not release the page, so it is done here.
    PageUnreserve(openDBs[db].rowFile, id);
    PBpushError("WDBpattern", 87, "row page");
    return nullptr;
  }
  return row;
}

void wdbRowWrite(int db, const WDBpatternRow* row) { PageWrite(openDBs[db].rowFile, row->rowId()); }
void wdbRowRelease(int db, const WDBpatternRow* row) {
  // While a caller holds this row the release does nothing, as the page's single reservation flag
  // belongs to that caller.
  if (g_out[db].count(row->rowId()) == 0) PageUnreserve(openDBs[db].rowFile, row->rowId());
}

WDBpatternRow* wdbRowHandOut(int db, WDBpatternRow* row) {
  if (row) ++g_out[db][row->rowId()];
  return row;
}

// Drops the hold count without touching the page's reservation.
void wdbRowForget(int db, int32_t id) {
  if (db >= 0 && db < WDB_MAX_OPEN) g_out[db].erase(id);
}

namespace {
// Ends a caller's hold on a row; the last hold releases the page.
void give_back(int db, const WDBpatternRow* row) {
  auto it = g_out[db].find(row->rowId());
  // With two holds the first call only lowers the count to 1; the second removes the entry and
  // releases the page. A row without an entry is released directly.
  if (it != g_out[db].end() && --it->second > 0) return;
  if (it != g_out[db].end()) g_out[db].erase(it);
  PageUnreserve(openDBs[db].rowFile, row->rowId());
}
}  // namespace

// The page number becomes the row id, which wdbRowRead later compares to recognise a valid row.
// The row is returned with one hold, to be ended through WDBpatternFree or WDBpatternFreeNew.
WDBpatternRow* WDBpatternNew(int db) {
  if (!pat_open(db)) return nullptr;
  unsigned char* p = nullptr;
  int32_t n = PageNew(openDBs[db].rowFile, &p);
  if (n < 0 || !p) return nullptr;
  auto* row = reinterpret_cast<WDBpatternRow*>(p);
  row->setType(WDB_ROW_VECTOR);
  row->setRowId(n);
  row->setCycle(-1);
  row->setTimePlate(-1);
  row->setRef(-1);
  row->setAddressId(ADDR_ERROR, ADDR_ERROR);
  row->setRepeat(1);
  row->setAddressIncrement(0);
  row->setPropertyList(-1);
  row->setSimTime(maxTIME);
  row->setDuration(zeroTIME);
  return wdbRowHandOut(db, row);
}

WDBpatternRow* WDBpatternFreeNew(int db, WDBpatternRow* row) {
  if (row && pat_open(db)) give_back(db, row);
  return WDBpatternNew(db);
}

// Ends one hold on the row and does not delete it from the file. A scan row first has the columns
// of its scan signals cleared, while its page is still reserved.
int WDBpatternFree(int db, WDBpatternRow* row) {
  if (!row || !pat_open(db)) return db;
  if (row->type() == WDB_ROW_SCAN) scanRowClearColumns(db, row);
  give_back(db, row);
  return db;
}

// Forwards unchanged, so a scan row's columns are cleared here as well.
int WDBpatternFreeNoScan(int db, WDBpatternRow* row) { return WDBpatternFree(db, row); }

WDBpatternRow* WDBpatternRowCopy(int db, WDBpatternRow* src) {
  if (!src) return nullptr;
  WDBpatternRow* row = WDBpatternNew(db);
  if (!row) return nullptr;
  // The block copy overwrites the whole head, so the new row's own id is saved first and put back
  // afterwards.
  int32_t id = row->rowId();
  std::memcpy(row, src, static_cast<size_t>(WDB_ROW_HEAD + WDBpatternTrueWidth(db)));
  row->setRowId(id);
  if (src->type() == WDB_ROW_SCAN) {
    // The copy must not share the source's runs, so it starts with none and gets a new run for
    // each one. Rows of other types keep the source's ref.
    row->setRef(-1);
    WDBdatabase& d = openDBs[db];
    int limit = PageLength(d.runFile) + 1;
    for (int32_t run = src->ref(); run != -1 && limit-- > 0;) {
      unsigned char* p = PageRead(d.runFile, run & 0xFFFFFF);
      if (!p) break;
      int32_t type = xpt_get_be32s(p), chain = xpt_get_be32s(p + 4), state = xpt_get_be32s(p + 8),
              next = xpt_get_be32s(p + 12);
      // The values are already in locals, so the page can be let go before creating a run, which
      // may need run pages itself.
      PageUnreserve(d.runFile, run & 0xFFFFFF);
      WDBcreateScanRun(db, row, type, chain, state);
      run = next;
    }
  }
  return row;
}

// The result is a plain heap block outside the page file and the hold counts, so it must go to
// WDBpatternMemFree and not to WDBpatternFree.
WDBpatternRow* WDBpatternMemCopy(int db, const WDBpatternRow* row) {
  if (!row) return nullptr;
  size_t n = static_cast<size_t>(WDB_ROW_HEAD + WDBpatternTrueWidth(db));
  void* p = std::malloc(n);
  if (!p) return nullptr;
  std::memcpy(p, row, n);
  return static_cast<WDBpatternRow*>(p);
}

// Returns null so that a caller can free and reset its pointer in one assignment.
WDBpatternRow* WDBpatternMemFree(WDBpatternRow* copy) {
  std::free(copy);
  return nullptr;
}

void WDBpatternClearRow(int db, WDBpatternRow* row) {
  std::memset(row->states(), 0, static_cast<size_t>(WDBpatternTrueWidth(db)));
}

void WDBpatternCopyStates(int db, WDBpatternRow* dst, const WDBpatternRow* src) {
  std::memmove(dst->states(), src->states(), static_cast<size_t>(WDBpatternTrueWidth(db)));
}

// For a scan row the repeat field holds the cycle count. A null row sets status 10 and a row of
// another type status 0, both returning -1.
int WDBinqNumScanCycles(int db, const WDBpatternRow* row) {
  if (!valid_db(db)) return -1;
  if (!row) {
    wdbSetStatus(static_cast<unsigned>(db), 10);
    return -1;
  }
  if (row->type() != WDB_ROW_SCAN) {
    wdbSetStatus(static_cast<unsigned>(db), 0);
    return -1;
  }
  return row->repeat();
}

namespace {
// value x repeat with the rule "1 keeps the value, others multiply".
TIME times(TIME t, int32_t r) {
  if (r == 1) return t;
  if (r <= 0) return zeroTIME;
  return multTIME(t, ltoTIME(r));
}
}  // namespace

// Summarises one row as a key entry: the rows, cycles, duration and tester addresses it stands
// for, with repeats included. Fields a row type does not set keep their defaults, such as one row
// and a ref of -1.
WDBkey patternRowEntry(int db, const WDBpatternRow* row) {
  WDBkey k = zeroKey;
  int type = row->type();
  int32_t repeat = row->repeat();
  k.page = row->rowId();
  k.repeat = static_cast<int16_t>(repeat);
  k.type = static_cast<uint8_t>(type);
  k.ref = -1;
  k.cycle = -1;
  k.rows = 1;
  switch (type) {
    case WDB_ROW_LOOP_START: {
      WDBkey body;
      Bduration(db, row->ref(), &body);
      // The loop row itself counts as one. A body of 3 rows and 10 cycles repeated 4 times gives 4
      // rows and 40 cycles, but the addresses are not multiplied because the body is stored once.
      k.rows = 1 + body.rows;
      k.cycles = repeat == 1 ? body.cycles : (repeat <= 0 ? 0 : repeat * body.cycles);
      k.duration = times(body.duration, repeat);
      k.addresses = body.addresses;
      k.ref = static_cast<int16_t>(row->ref());
      break;
    }
    case WDB_ROW_CALL: {
      int s = row->ref();
      k.ref = static_cast<int16_t>(s);
      const WDBdatabase& d = openDBs[db];
      if (s >= 0 && s < d.subroutineCapacity && d.subroutines[s].root != -1) {
        // Uses the stored summary rather than walking the called tree, so the result is only as
        // current as that summary. A call to a free slot or unknown number adds no cycles or
        // duration.
        const WDBkey& sum = d.subroutines[s].summary;
        k.cycles = repeat == 1 ? sum.cycles : (repeat <= 0 ? 0 : repeat * sum.cycles);
        k.duration = times(sum.duration, repeat);
      }
      break;  // a call occupies no tester addresses of its own pattern
    }
    case WDB_ROW_VECTOR:
    case WDB_ROW_SCAN:
    case WDB_ROW_VECTOR2:
      k.cycles = std::max(repeat, 0);
      k.duration = times(WDBrowDuration(db, row, nullptr), repeat);
      k.addresses = 1;
      // For these rows ref holds the time plate. A vector repeated 100 times counts 100 cycles and
      // 100 times its duration, yet occupies a single address.
      k.ref = row->timePlate();
      k.cycle = row->cycle() > 0 ? row->cycle() : -1;
      break;
    case WDB_ROW_ADDR_INC:
      // Repeat is not applied here: the row counts as one cycle with its own stored duration, and
      // its increment is the number of addresses.
      k.cycles = 1;
      k.duration = row->duration();
      k.addresses = row->addressIncrement();
      break;
    default:
      break;
  }
  return k;
}
