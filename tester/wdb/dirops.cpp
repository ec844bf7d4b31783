// Database directory operations: copy, copy without patterns, temporary
// copy, rename, delete, dispose.
#include "tester/wdb/dirops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/xpt/xpt_tempfiles.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/ate.h"
#include "tester/spec/spec_sdb.h"
#include "tester/wdb/label.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/wdb.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/wdb/workcopy.h"
#include "tester/zip/page_file.h"

namespace {

// The table may hold null for a part, so callers test the result before using it.
const WDBpartOps* ops(int part) { return wdbPartTable[part]; }
bool is_open(int slot, int part) { return (openDBs[slot].openParts & wdbPartBit(part)) != 0; }
std::string in(const char* dir, const char* name) { return std::string(dir) + "/" + name; }

// A part without a table entry or without a copy operation counts as done, so callers can run
// through all parts alike. save_part() and delete_part() follow the same rule.
bool copy_part(int part, const char* dst, const char* src) {
  return !ops(part) || !ops(part)->copy || ops(part)->copy(dst, src) == 0;
}
bool save_part(int slot, int part, const char* dir) {
  return !ops(part) || !ops(part)->save || ops(part)->save(slot, dir) == 0;
}
bool delete_part(int part, const char* dir) {
  return !ops(part) || !ops(part)->deleteFiles || ops(part)->deleteFiles(dir) == 0;
}

// Writes the open spec sheet of slot into dir/wdb.sdb without rebinding
// the sheet to that file (a save-as would make the source's sheet write
// into the copy from then on).
bool write_sheet(int slot, const char* dir) {
  SpecInstance* in = openDBs[slot].spec;
  // The part can be open without a sheet in memory; then the file in the database's directory is
  // copied instead.
  if (!in) return copy_part(WDBP_EQUATIONS, dir, openDBs[slot].path);
  wdb::SafeFile out;
  if (!out.open(dir, "wdb.sdb")) return false;
  ss_writeSDBfile(in, out.stream());
  // The copy counts as written only once the commit succeeds, so its result decides, not that of
  // the writing.
  return out.commit() == 0;
}

// stat follows symbolic links, so a link to a directory counts as one.
bool is_dir(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Names of the entries of dir (without "." and ".."); false when unlistable.
bool list_dir(const char* dir, std::vector<std::string>* names) {
  names->clear();
  // The directory calls pass no handle between them, so each successful open has to be paired with
  // the close below before another listing starts.
  if (PBopenDir(dir) != 0) return false;
  for (;;) {
    std::string buf(static_cast<size_t>(PBlengthNameInDir()) + 1, '\0');
    if (PBnextNameInDir(buf.data()) != 0) break;
    // The buffer is sized for the longest case and padded with zero bytes. Unless it is cut to the
    // real length, the comparisons with "." and ".." would fail, as std::string counts the
    // padding.
    buf.resize(std::strlen(buf.c_str()));
    if (buf != "." && buf != "..") names->push_back(buf);
  }
  PBcloseDir();
  return true;
}

// The slot's subroutines, name by number, recreated empty in db.
int copy_subroutines(int db, int slot) {
  bool placeholders = false;
  // A name starting with byte 1 marks a placeholder; the clean-up below recognises it by that
  // first byte.
  const char kPlaceholder[2] = {'\x01', '\0'};
  for (int s = WDBsubrInqFirst(slot); s >= 0; s = WDBsubrInqNext(slot)) {
    // New subroutines take the next number, so gaps are filled first. With 0, 1 and 4 in the
    // source, the count is 2 when 4 comes up; two placeholders take 2 and 3, then 4 gets its own
    // number. The placeholders are deleted afterwards, which keeps the numbers that calls may
    // refer to.
    while (openDBs[db].subroutineCount < s) {
      if (WDBsubrNew(db, kPlaceholder) < 0) return -1;
      placeholders = true;
    }
    const char* name = WDBsubrInqName(slot, s);
    if (WDBsubrNew(db, name ? name : "") < 0) return -1;
  }
  if (placeholders) {
    // The numbers are collected first and deleted afterwards, so the walk does not step through a
    // list that is changing.
    std::vector<int> gone;
    for (int s = WDBsubrInqFirst(db); s >= 0; s = WDBsubrInqNext(db)) {
      const char* name = WDBsubrInqName(db, s);
      if (name && name[0] == '\x01') gone.push_back(s);
    }
    for (int s : gone) {
      if (openDBs[db].openParts & WDB_LABELS) WDBlabelRemoveAllInSubr(db, s);
      WDBsubrDelete(db, s);
    }
  }
  return 0;
}

// The row pages of the signal-side value tables, copied into db.
int copy_table_pages(int db, int slot) {
  // Without open signals or patterns there are no pages to carry over, which counts as success.
  if (!openDBs[slot].signals || !(openDBs[slot].openParts & WDB_PATTERNS)) return 0;
  int count = 0;
  WDBsignalRec** all = WDBsignalInqAll(slot, &count);
  for (int i = 0; all && i < count; ++i) {
    WDBsignalRec* src = all[i];
    // Signals with both tables empty are skipped and need not exist in db. One that has entries
    // must be there, otherwise the copy fails.
    if (!src || (src->tables[0].length == 0 && src->tables[1].length == 0)) continue;
    WDBsignalRec* dst = WDBsignalInqByID(db, src->id);
    if (!dst) return -1;
    for (int side = 0; side < 2; ++side) {
      const WDBsymbolTable& from = src->tables[side];
      WDBsymbolTable& to = dst->tables[side];
      for (int k = 0; k < from.length && k < to.length; ++k) {
        // An entry of -1 has no page and is passed over. Other values are page numbers in the
        // source's row file. The copied page gets a number of its own in db's row file, which
        // replaces the value: page 12 may become page 3.
        if (!from.values || from.values[k] == -1) continue;
        int32_t page = PageCopy(openDBs[slot].rowFile, openDBs[db].rowFile, from.values[k]);
        if (page < 0) return -1;
        to.values[k] = page;
      }
    }
  }
  return 0;
}

}  // namespace

int WDBcopy(const char* dst, const char* src) {
  if (!dst || !src) return -2;
  // A directory that already holds a wdb.h is copied into as it is. Otherwise PBcreateDir has to
  // succeed.
  if (!(is_dir(dst) && PBfileExists(in(dst, "wdb.h").c_str())) && PBcreateDir(dst) != 0) return -2;
  int rc = 0;
  auto copy = [&](int part) {
    bool ok = copy_part(part, dst, src);
    if (!ok) rc = -2;
    return ok;
  };
  copy(WDBP_PROPERTIES);
  // Pin groups are copied only when the pins were, as they build on them.
  if (copy(WDBP_PINS)) copy(WDBP_PINGROUPS);
  for (int part : {WDBP_SIGNALS, WDBP_TIMEPLATES, WDBP_EQUATIONS, WDBP_PATTERNS, WDBP_ATE, WDBP_MESSAGES,
                   WDBP_SCANSTATES, WDBP_LABELS})
    copy(part);
  // The header is copied even after a part failed; the -2 is then the caller's sign that dst is
  // incomplete.
  if (copyFile(dst, src, "wdb.h") != 0) rc = -2;
  return rc;
}

int WDBcopyNoPattern(const char* dst, int slot) {
  if (!dst || slot < 0 || slot >= WDB_MAX_OPEN || !openDBs[slot].inUse) return -1;
  if (PBcreateDir(dst) != 0) return -1;
  // An own copy of the path, so that dst stays valid whatever the calls below do to the caller's
  // buffer.
  std::string target = dst;
  dst = target.c_str();
  WDBdatabase& s = openDBs[slot];
  bool ok = true;
  int32_t root = s.patternRoot;
  // The root is hidden while the header is written, so that the new header names no pattern rows.
  // It must be restored at once because the source database stays open and in use.
  s.patternRoot = -1;
  if (wdbWriteHeader(slot, dst) != 0) ok = false;
  s.patternRoot = root;
  // An open part is written from memory, so unsaved changes reach the copy; a closed one is copied
  // from its files. Equations go through write_sheet() to keep the source's sheet bound to its own
  // file.
  auto carry = [&](int part) {
    // The messages of a writable database live in its files (their save
    // writes nothing): they are copied like a closed part's.
    bool save = is_open(slot, part) && !(part == WDBP_MESSAGES && s.writable);
    bool done = part == WDBP_EQUATIONS && save ? write_sheet(slot, dst)
                : save                         ? save_part(slot, part, dst)
                                               : copy_part(part, dst, s.path);
    if (!done) ok = false;
    return done;
  };
  carry(WDBP_PROPERTIES);
  if (carry(WDBP_PINS)) carry(WDBP_PINGROUPS);
  for (int part : {WDBP_SIGNALS, WDBP_TIMEPLATES, WDBP_EQUATIONS, WDBP_LABELS, WDBP_MESSAGES}) carry(part);
  if (!ok) return -1;
  int db = WDBopen(dst, 1, s.columns, 300, 0x39F);
  if (db < 0) return -1;
  // Subroutines and pages are written through the new slot's tables and row file, so they have to
  // wait until the copy is open.
  if ((s.openParts & WDB_PATTERNS) && copy_subroutines(db, slot) != 0) return -1;
  if (copy_table_pages(db, slot) != 0) return -1;
  return db;
}

int WDBopenTempCopy(int slot) {
  if (slot < 0 || slot >= WDB_MAX_OPEN || !openDBs[slot].inUse) return -1;
  const char* tmp = openDBs[slot].tmpDir ? openDBs[slot].tmpDir : "/tmp";
  for (int tries = 0; tries < 100; ++tries) {
    const char* name = PBmakeTmpName("wdb");
    if (!name) return -1;
    std::string dir = in(tmp, name);
    // A name already taken is passed over, as the copy creates its directory itself. Up to 100
    // names are tried, but a copy that fails is not repeated under another name.
    if (PBfileExists(dir.c_str()) || is_dir(dir.c_str())) continue;
    return WDBcopyNoPattern(dir.c_str(), slot);
  }
  return -1;
}

int WDBrename(const char* src, const char* dst) {
  if (!src || !dst) return -2;
  bool created = false;
  if (!is_dir(dst)) {
    if (PBcreateDir(dst) != 0) return -2;
    created = true;
  }
  std::vector<std::string> seen, names;
  auto undo = [&] {
    // rmdir removes an empty directory only, so dst stays when files have already been moved into
    // it. A directory that existed before the call is left alone.
    if (created) ::rmdir(dst);
    return -2;
  };
  if (!list_dir(src, &names)) return undo();
  for (;;) {
    bool moved = false;
    for (const std::string& n : names) {
      // Compares the first three characters: "wdb.h" and "wdbx" are moved, "a.wdb" stays.
      if (n.compare(0, 3, "wdb") != 0) continue;
      bool done = false;
      // Each name is tried once. Even if a moved entry still showed up in a fresh listing, a pass
      // would at last find nothing new and the loop would end.
      for (const std::string& s : seen) done = done || s == n;
      if (done) continue;
      seen.push_back(n);
      if (PBrenameFile(in(src, n.c_str()).c_str(), in(dst, n.c_str()).c_str()) != 0) return undo();
      moved = true;
      break;
    }
    if (!moved) break;
    // The listing is taken again after each move.
    if (!list_dir(src, &names)) return undo();
  }
  ::rmdir(src);
  return 0;
}

int WDBdelete(const char* dir) {
  // A null or missing directory counts as already deleted and gives 0.
  if (!dir || !is_dir(dir)) return 0;
  if (WDBalreadyOpen(dir) >= 0) return -2;
  int rc = 0;
  for (int part : {WDBP_PROPERTIES, WDBP_PINS, WDBP_PINGROUPS, WDBP_SIGNALS, WDBP_TIMEPLATES, WDBP_EQUATIONS,
                   WDBP_PATTERNS, WDBP_ATE, WDBP_MESSAGES, WDBP_SCANSTATES, WDBP_LABELS}) {
    bool ok = part == WDBP_ATE ? WDBateDelete(dir, 0) == 0 : delete_part(part, dir);
    if (!ok) rc = -2;
  }
  for (const char* n : {"wdb.h", "wdb.SEini", "wdb.PEini", "wdb.TEini", "wdb.WEini", "wdb.EQini"}) {
    std::string p = in(dir, n);
    if (PBfileExists(p.c_str()) && ::unlink(p.c_str()) != 0) rc = -2;
  }
  std::vector<std::string> names;
  // Entries left over belong to something else. They keep the directory in place, and this alone
  // is not an error.
  if (!list_dir(dir, &names)) return -2;
  if (names.empty() && ::rmdir(dir) != 0) rc = -2;
  return rc;
}

int WDBdispose(int slot) {
  if (slot < 0 || slot >= WDB_MAX_OPEN || !openDBs[slot].inUse) return -2;
  WDBdatabase& db = openDBs[slot];
  std::string dir = db.path ? db.path : "";
  int rc = 0;
  // An open part is destroyed through its slot, a closed one by deleting its files. Of the destroy
  // results, that of the equations alone reaches the return code.
  auto gone = [&](int part) {
    if (!ops(part)) return;
    if (is_open(slot, part)) {
      int r = ops(part)->destroy ? ops(part)->destroy(slot) : 0;
      if (part == WDBP_EQUATIONS && r != 0) rc = -2;
    } else if (!delete_part(part, dir.c_str())) {
      rc = -2;
    }
  };
  gone(WDBP_PROPERTIES);
  // Noted before the groups go, since destroying them may clear the bit they share. Without
  // putting it back, the pins would be taken for closed and their data in memory would not be
  // destroyed.
  bool pins = is_open(slot, WDBP_PINS);
  gone(WDBP_PINGROUPS);
  if (pins) db.openParts |= WDB_PINS;  // the groups share the pins' bit
  gone(WDBP_PINS);
  for (int part : {WDBP_SIGNALS, WDBP_TIMEPLATES, WDBP_EQUATIONS, WDBP_PATTERNS, WDBP_ATE, WDBP_MESSAGES,
                   WDBP_SCANSTATES, WDBP_LABELS})
    gone(part);
  std::string header = in(dir.c_str(), "wdb.h");
  if (PBfileExists(header.c_str()) && ::unlink(header.c_str()) != 0) rc = -2;
  // The parts went in the working copy; the database's directory goes now.
  std::string home = db.home ? db.home : "";
  xpt_signal_hold hold;  // a signal handler never meets a freed name
  if (db.home) wdb::workCopyRemove(dir);
  db.openParts = 0;
  db.inUse = 0;
  db.rowCallback = nullptr;
  db.rowInterval = 0;
  std::free(db.path);
  // Each pointer is set to null after it is freed, so the free slot holds no dangling names when
  // it is used again.
  db.path = nullptr;
  std::free(db.home);
  db.home = nullptr;
  std::free(db.tmpDir);
  db.tmpDir = nullptr;
  // home is the copy taken before db.home was freed; it is empty for a database that had no
  // separate working copy.
  if (!home.empty()) {
    // The same files go from the database's directory; other files (editor
    // settings) keep it.
    for (int part : {WDBP_PROPERTIES, WDBP_PINS, WDBP_PINGROUPS, WDBP_SIGNALS, WDBP_TIMEPLATES, WDBP_EQUATIONS,
                     WDBP_PATTERNS, WDBP_ATE, WDBP_MESSAGES, WDBP_SCANSTATES, WDBP_LABELS})
      if (!delete_part(part, home.c_str())) rc = -2;
    std::string h = in(home.c_str(), "wdb.h");
    if (PBfileExists(h.c_str()) && ::unlink(h.c_str()) != 0) rc = -2;
    ::rmdir(home.c_str());
  }
  return rc;
}
