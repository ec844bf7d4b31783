// The table of open databases, wdb.h, and the fixed orders in which the
// container opens, saves, copies, closes and reloads the parts.
#include "tester/wdb/wdb.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/idlist.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/equation.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/pingroup.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/label.h"
#include "tester/wdb/message.h"
#include "tester/wdb/ate.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/wdb/workcopy.h"
#include "lib/xpt/xpt_endian.h"
#include "lib/xpt/xpt_tempfiles.h"

// A database ID is an index into this table. An entry counts only while inUse is set: take_slot
// fills it and release_slot gives it back, so stale fields of a free entry mean nothing.
WDBdatabase openDBs[WDB_MAX_OPEN];
// A part without operations here cannot be opened: its mask bit refuses an open.
const WDBpartOps* wdbPartTable[WDBP_COUNT] = {
    &wdbPropertyOps, &wdbPinOps, &wdbPinGroupOps, &wdbSignalOps, &wdbTimePlateOps, &wdbEquationOps,
    &wdbPatternOps, &wdbAteOps, &wdbMessageOps, &wdbScanStateOps, &wdbLabelOps,
};

namespace {

// Set to 1 when take_slot fills a new slot and back to 0 when the open succeeds, so code running
// inside a part's open can tell through getWDBOpenState that a database is being opened.
int g_open_state = 0;
int g_fsync = 0;

// The status code is the index into this table, so the order is fixed and a new text belongs at
// the end. Code 21, for example, is "Internal/system error", which WDBerrorStatus also returns for
// a code outside the table.
const char* const kStatusText[] = {
    "Successful completion",
    "WDB not open or invalid database ID",
    "Memory allocation failed",
    "Can not manipulate an implicit group",
    "Can not delete scan register member",
    "Object ID is not in use",
    "Object class incompatible with function",
    "Name is not unique within the name space",
    "Name is not in use",
    "Name is an empty string",
    "Pointer argument is NULL",
    "Invalid name space",
    "Invalid radix argument",
    "Member class incompatible with object",
    "Position is not in range of list",
    "Object recursively defined",
    "Direction inappropriate for function",
    "Type inappropriate for function",
    "Scan runs not consistent with timeplate",
    "Scan cycle number out of expected range",
    "Too few parallel rows to create serial row",
    "Internal/system error",
    "Database is corrupt",
    "Database created on incompatible host",
    "String incompatible with radix",
    "String length incompatible with element",
    "Invalid state vector value",
    "Invalid field provided with WDBkey",
    "Invalid WDBmethod supplied",
    "Invalid WDBvariety supplied",
    "Object is not empty",
    "Symbol is not in table",
    "List type supplied is invalid with this object",
    "Can not delete last object in list",
    "Invalid expression entered",
};
constexpr int kStatusCount = sizeof kStatusText / sizeof kStatusText[0];

// The files of each part, used to copy a part that is not open.
const char* const kPartFiles[WDBP_COUNT][6] = {
    {"wdb.l", "wdb.v"},
    {"wdb.p"},
    {"wdb.pg"},
    {"wdb.s"},
    {"wdb.tp"},
    {"wdb.sdb"},
    {"wdb.pd", "wdb.pk", "wdb.ps", "wdb.rd"},
    {"wdbate.h", "wdbate.d", "wdbate.r", "wdbate.ak", "wdbate.ad"},
    {"wdb.m", "wdb.mt"},
    {"wdb.st"},
    {"wdb.lb"},
};

// May be null for a part without operations, so callers test the result before using an operation.
const WDBpartOps* ops(int part) { return wdbPartTable[part]; }

// Pins and pin groups share bit 0x2. The bit alone therefore cannot show that pin groups are
// present, and their operations must exist as well.
bool part_open(int slot, int part) {
  int bit = wdbPartBit(part);
  if (part == WDBP_PINGROUPS) return (openDBs[slot].openParts & bit) != 0 && ops(part) != nullptr;
  return (openDBs[slot].openParts & bit) != 0;
}

// A part without a save operation counts as saved, so the result 0 does not prove that a file was
// written.
int save_part(int slot, int part, const char* dir) {
  return ops(part) && ops(part)->save ? ops(part)->save(slot, dir) : 0;
}

// Copies a part that is not open, through its own copy operation when it
// is built, else file by file.
int copy_part(int part, const char* dst, const char* src) {
  if (ops(part) && ops(part)->copy) return ops(part)->copy(dst, src);
  int result = 0;
  // Rows with fewer than six names are padded with null, hence the test of name. A source file
  // that does not exist is no failure, since copyFile returns 0 for it, and after a real failure
  // the remaining files are still copied.
  for (const char* name : kPartFiles[part])
    if (name && copyFile(dst, src, name) != 0) result = -2;
  return result;
}

// The bit is cleared even when the close fails, so the part is not closed a second time. For pin
// groups this also clears the pins' bit, which WDBclose has to set again.
int close_part(int slot, int part) {
  int r = ops(part) && ops(part)->close ? ops(part)->close(slot) : 0;
  openDBs[slot].openParts &= ~wdbPartBit(part);
  return r;
}

int reload_part(int slot, int part) {
  return ops(part) && ops(part)->reload ? ops(part)->reload(slot) : 0;
}

// Gives the entry back: it moves the process's temporary folder elsewhere, removes the working
// copy and frees the three names. The parts must be closed before, because their files live in
// that copy.
void release_slot(int slot) {
  WDBdatabase& db = openDBs[slot];
  db.inUse = 0;
  db.rowCallback = nullptr;
  db.rowInterval = 0;
  // A signal handler never meets a folder half removed or a freed name.
  xpt_signal_hold hold;
  // The parts point the process's temporary folder at the working copy;
  // it must not outlive the copy.
  const char* shared = getQRB_tmpdir();
  // The folder is moved only if it is the one of this database. It goes to the folder of another
  // open database, the last one found in the table, or to the current directory when there is
  // none.
  if (db.tmpDir && shared && std::strcmp(shared, db.tmpDir) == 0) {
    const char* other = ".";
    for (const WDBdatabase& d : openDBs)
      if (&d != &db && d.inUse && d.tmpDir) other = d.tmpDir;
    setQRB_tmpdir(other);
  }
  // Must come before the frees, since the folder is removed by the name held in db.path.
  if (db.path && db.home) wdb::workCopyRemove(db.path);
  std::free(db.path);
  db.path = nullptr;
  std::free(db.home);
  db.home = nullptr;
  std::free(db.tmpDir);
  db.tmpDir = nullptr;
}

// The signal namespace builds the delete map at the start of a save or close;
// the container frees it at the end.
void build_delete_map(int slot) {
  // Without the signal part there is nothing to build, and the map stays as it was.
  if (openDBs[slot].openParts & WDB_SIGNALS) mapDeletedSignals(slot);
}
void free_delete_map() {
  // Pointer and size are reset together so that later code cannot combine an old size with a freed
  // map. When no map was built, free receives null, which does nothing.
  std::free(wdbDeleteMap);
  wdbDeleteMap = nullptr;
  wdbDeleteMapSize = 0;
}

// The range is tested before the entry is read, so any integer may be passed in.
bool valid_slot(int slot) { return slot >= 0 && slot < WDB_MAX_OPEN && openDBs[slot].inUse; }

// True when every part of the mask has operations (pin groups are optional
// under the pins' bit).
bool parts_built(int mask) {
  // Runs before a slot is taken, so a refusal has nothing to undo. For mask 0x6 it looks at pins
  // and signals; if signals have no operations, the open is refused although the pins could be
  // read.
  for (int part = 0; part < WDBP_COUNT; ++part) {
    if (part == WDBP_PINGROUPS) continue;
    int bit = wdbPartBit(part);
    // The time plates open the spec sheet when its part is built.
    bool wanted = (mask & bit) != 0;
    if (wanted && !ops(part)) return false;
  }
  return true;
}

// Steps 2-4 of an open: find or take a slot and read or create the header.
int take_slot(const char* path, int writable, int columns, int cachePages) {
  // A path that is already open gives its existing slot, and the writable, columns and cachePages
  // arguments of this call are ignored. There is no count of opens, so one WDBclose ends the
  // database for every holder of the ID.
  int slot = WDBalreadyOpen(path);
  if (slot >= 0) return slot;
  // Stops at the first free entry; if there is none, slot ends equal to WDB_MAX_OPEN, which the
  // next test turns into a refusal.
  for (slot = 0; slot < WDB_MAX_OPEN && openDBs[slot].inUse; ++slot) {
  }
  if (slot == WDB_MAX_OPEN) return -1;
  WDBdatabase& db = openDBs[slot];
  db.openParts = 0;
  db.modified = 0;
  db.writable = static_cast<char>(writable & 0xff);
  db.pmode = 1;
  // A read-only open never creates anything: a missing database is refused.
  if (writable && !PBdirExists(path) && PBcreateDir(path) != 0) return -1;
  std::string why;
  xpt_signal_hold hold;  // until the copy is in the table or removed again
  std::string work = wdb::workCopyMake(path, writable != 0, &why);
  if (work.empty()) {
    PBpushError("WDBopen", 87, why.c_str());
    return -1;
  }
  // Each copy is made only if the one before succeeded, so testing tmp alone covers all three. On
  // failure the unused pointers are null and may be passed to free.
  char* copy = PBcopyStr(work.c_str());
  char* home = copy ? PBcopyStr(path) : nullptr;
  char* tmp = home ? PBcopyStr(work.c_str()) : nullptr;
  if (!tmp) {
    std::free(copy);
    std::free(home);
    wdb::workCopyRemove(work);
    return -1;
  }
  // The entry may have served another database before, and release_slot clears only a few fields.
  // Everything the parts rely on is therefore reset here, before any of them is opened.
  db.rowCallback = nullptr;
  db.rowInterval = 0;
  db.timeEqCallback = nullptr;
  db.spec = nullptr;
  db.pinTables = nullptr;
  db.atePinCount = 0;
  wdbPinFormatsReset(slot);
  db.checkStatus = {-1, -1, -1, -1};
  db.signals = nullptr;
  db.status = 0;
  db.keyFile = db.rowFile = db.runFile = -1;
  db.tpTable = nullptr;
  db.tpCapacity = db.tpCount = 0;
  db.cycles = nullptr;
  db.cycleCapacity = db.cycleCount = 0;
  db.subroutines = nullptr;
  db.subroutineCount = db.subroutineCapacity = 0;
  db.pendingRecount = -2;
  // The header is read from the working copy, the same place from which the parts read their
  // files.
  if (PBfileExists(PBformFile(work.c_str(), "wdb.h"))) {
    int32_t header[4];
    int32_t status[4] = {-1, -1, -1, -1};
    int props = -1;
    // A result below 1 covers both a header that cannot be read (-1) and a refused host type (0).
    // The entry is not yet in use, so only the three strings and the working copy have to be
    // undone.
    if (ReadWDBheader(work.c_str(), header, status, &props) < 1) {
      std::free(copy);
      std::free(home);
      std::free(tmp);
      wdb::workCopyRemove(work);
      return -1;
    }
    db.version = header[0];
    db.hostType = header[1];
    db.patternRoot = header[2];
    db.initialColumns = header[3];
    db.checkStatus = {status[0], status[1], status[2], status[3]};
    db.props = props;
  } else {
    // No header means a new database. These values pass the checks of ReadWDBheader: 9 is the
    // highest version it accepts and the one wdbWriteHeader writes, and 6 is an accepted host
    // type.
    db.version = 9;
    db.hostType = 6;
    db.patternRoot = -1;
    db.initialColumns = columns;
    db.props = -1;
  }
  // From here on path is the working copy, where parts read and write, and home is the directory
  // the caller named. Lookups by name compare home; publishing goes from path to home.
  db.path = copy;
  db.home = home;
  db.inUse = 1;
  g_open_state = 1;
  // Temporary files of the parts live in the working copy and go with it.
  db.tmpDir = tmp;
  db.columns = static_cast<short>(columns);
  db.cachePages = static_cast<short>(cachePages);
  return slot;
}

// The bit is set only after the open operation succeeded, so a part that failed to open is not
// saved or closed later on.
int open_part(int slot, int part, int a, int b) {
  if (!ops(part) || !ops(part)->open || ops(part)->open(slot, a, b) != 0) return -2;
  openDBs[slot].openParts |= wdbPartBit(part);
  return 0;
}

}  // namespace

// Indexed by part number, in the order of wdbPartTable. The bits do not rise with the index: part
// 5 (equations) has 0x200 and part 6 (patterns) has 0x10. A number out of range gives 0, which
// matches no mask.
int wdbPartBit(int part) {
  static const int bits[WDBP_COUNT] = {0x1, 0x2, 0x2, 0x4, 0x8, 0x200, 0x10, 0x20, 0x40, 0x80, 0x100};
  return part >= 0 && part < WDBP_COUNT ? bits[part] : 0;
}

void WDBsetFsync(int on) { g_fsync = on ? 1 : 0; }
int WDBisFsyncSet() { return g_fsync; }
int getWDBOpenState() { return g_open_state; }

// Returns 1 for a usable header, 0 for a refused host type and -1 for a file that is missing,
// short or of an unknown version. The words are big-endian: four header words, four status words
// from version 2 on, then the property-list id. Version 1 leaves status untouched, so callers set
// it beforehand.
int ReadWDBheader(const char* dir, int32_t header[4], int32_t status[4], int* props) {
  std::string file = std::string(dir) + "/wdb.h";
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    PBpushError("ReadWDBheader", 87, file.c_str());
    return -1;
  }
  unsigned char buf[16];
  int result = 1;
  if (std::fread(buf, 1, 16, f) != 16) {
    result = -1;
  } else {
    for (int i = 0; i < 4; ++i) header[i] = xpt_get_be32s(buf + 4 * i);
    if (header[0] < 1 || header[0] > 9) {
      result = -1;
    } else if (header[0] >= 2) {
      if (std::fread(buf, 1, 16, f) != 16)
        result = -1;
      else
        for (int i = 0; i < 4; ++i) status[i] = xpt_get_be32s(buf + 4 * i);
    }
  }
  if (result < 0) {
    PBpushError("ReadWDBheader", 125, "Incompatible WDB version?");
  } else if (header[0] <= 4) {
    // Up to version 4 the stored host word is not checked but replaced by 6; the test below
    // applies to later versions only.
    header[1] = 6;
  } else if (header[1] != 6 && header[1] != 8) {
    PBpushError("ReadWDBheader", 124, "Incompatible host type");
    result = 0;
  }
  if (props) {
    *props = std::fread(buf, 1, 4, f) == 4 ? xpt_get_be32s(buf) : -1;
  }
  if (g_fsync) ::fsync(::fileno(f));
  std::fclose(f);
  return result;
}

// Writes the current version whatever was read, so a database of version 5 becomes version 9 at
// its next save. The nine words must keep the order in which ReadWDBheader reads them.
int wdbWriteHeader(int slot, const char* dir) {
  WDBdatabase& db = openDBs[slot];
  db.version = 9;
  unsigned char buf[36];
  const int32_t words[9] = {db.version, db.hostType, db.patternRoot, db.initialColumns,
                            db.checkStatus.patternErrors, db.checkStatus.timingErrors,
                            db.checkStatus.patternWarnings, db.checkStatus.timingWarnings, db.props};
  for (int i = 0; i < 9; ++i) xpt_put_be32s(buf + 4 * i, words[i]);
  wdb::SafeFile out;
  if (!out.open(dir, "wdb.h")) return -2;
  // Header words, check status and property-list id, as three writes.
  if (!out.write(buf, 16) || !out.write(buf + 16, 16) || !out.write(buf + 32, 4)) return -2;
  // Reached only after all 36 bytes were accepted; a failed write returns before the commit.
  return out.commit();
}

// Returns the slot, or -1 with the parts opened by this call closed again. The mask keeps the ten
// bits 0x1 to 0x200. On a database that is already open, the call adds the parts that are still
// missing.
int WDBopen(const char* path, int writable, int columns, int cachePages, int mask) {
  mask &= 0x3ff;
  if (!path || !parts_built(mask)) return -1;
  int slot = take_slot(path, writable, columns, cachePages);
  if (slot < 0) return -1;
  WDBdatabase& db = openDBs[slot];
  // Looks at openParts at the time of the call, so parts opened earlier are skipped. With signals
  // (0x4) open, a mask of 0xc opens the time plates but not the signals again.
  auto wanted = [&](int bit) { return (mask & bit) != 0 && (db.openParts & bit) == 0; };
  std::vector<int> opened;  // parts opened by this call, in order
  int failed = -1;          // the part whose open failed
  auto open_one = [&](int part, int x, int y) {
    int rc = open_part(slot, part, x, y);
    if (rc == 0) opened.push_back(part);
    if (rc != 0) failed = part;
    return rc;
  };
  // Remembered for the failure path: it tells which bits to restore and whether the slot was in
  // use before this call.
  const int before = db.openParts;
  bool ok = true;
  // Needed because opening the pins sets the shared bit, after which wanted(WDB_PINS) is false and
  // could no longer ask for the pin groups. They are opened after the signals.
  bool pinsOpened = false;
  if (ok && wanted(WDB_PROPERTIES)) ok = open_one(WDBP_PROPERTIES, cachePages, 0) == 0;
  if (ok && wanted(WDB_PINS)) {
    ok = open_one(WDBP_PINS, columns, 0) == 0;
    pinsOpened = ok;
  }
  if (ok && wanted(WDB_SIGNALS)) ok = open_one(WDBP_SIGNALS, columns, 0) == 0;
  if (ok && pinsOpened && ops(WDBP_PINGROUPS)) ok = open_one(WDBP_PINGROUPS, 0, 0) == 0;
  // Equations come before the time plates. They are opened when asked for, and also for a mask
  // with time plates alone, provided the equation part has operations.
  if (ok && ((mask & WDB_EQUATIONS) || ((mask & WDB_TIMEPLATES) && ops(WDBP_EQUATIONS))) &&
      !(db.openParts & WDB_EQUATIONS))
    ok = open_one(WDBP_EQUATIONS, 0, 0) == 0;
  if (ok && wanted(WDB_TIMEPLATES)) ok = open_one(WDBP_TIMEPLATES, 0, 0) == 0;
  // Converting the patterns of databases of version 7 or lower needs the
  // pattern part; it is done there once that part exists.
  if (ok && wanted(WDB_PATTERNS)) ok = open_one(WDBP_PATTERNS, columns, cachePages) == 0;
  if (ok && wanted(WDB_ATE)) ok = open_one(WDBP_ATE, 0, 0) == 0;
  if (ok && wanted(WDB_MESSAGES)) ok = open_one(WDBP_MESSAGES, 0, 0) == 0;
  if (ok && wanted(WDB_SCANSTATES)) ok = open_one(WDBP_SCANSTATES, 0, 0) == 0;
  if (ok && wanted(WDB_LABELS)) ok = open_one(WDBP_LABELS, 0, 0) == 0;
  if (!ok) {
    // The message names the files of the part that could not be read.
    std::string files;
    for (const char* name : kPartFiles[failed >= 0 ? failed : 0])
      if (name) files += std::string(files.empty() ? "" : ", ") + name;
    std::string detail = std::string(db.home) + ": " + files + " damaged or unreadable";
    PBpushError("WDBopen", 87, detail.c_str());
    // Parts opened by this call are closed again, latest first, so that no
    // part keeps state for a slot that is given back.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
      if (ops(*it)->close) ops(*it)->close(slot);
    // open_part set bits for parts that have just been closed, so the earlier mask is put back.
    // The slot is released only if no part was open before; otherwise the earlier user keeps a
    // working database.
    db.openParts = before;
    if (before == 0) release_slot(slot);
    return -1;
  }
  g_open_state = 0;
  return slot;
}

// Opens the time plates alone: unlike WDBopen it does not open the equations first. If the part is
// already open in the slot found, nothing is opened again.
int WDBopenTimeplates(const char* path, int writable, int columns, int cachePages) {
  if (!path || !ops(WDBP_TIMEPLATES)) return -1;
  int slot = take_slot(path, writable, columns, cachePages);
  if (slot < 0) return -1;
  if (!(openDBs[slot].openParts & WDB_TIMEPLATES) && open_part(slot, WDBP_TIMEPLATES, 0, 0) != 0) {
    release_slot(slot);
    return -1;
  }
  g_open_state = 0;
  return slot;
}

// A directory without a wdb.h file does not count as a database.
int WDBexists(const char* path) {
  if (!path || !PBdirExists(path)) return 0;
  return PBfileExists((std::string(path) + "/wdb.h").c_str());
}

// Compares with home as plain text, so two spellings of one directory, such as with and without a
// trailing slash, count as different databases.
int WDBalreadyOpen(const char* path) {
  if (!path) return -1;
  for (int i = 0; i < WDB_MAX_OPEN; ++i)
    if (openDBs[i].inUse && openDBs[i].home && std::strcmp(openDBs[i].home, path) == 0) return i;
  return -1;
}

int WDBinqByName(const char* path) { return WDBalreadyOpen(path); }

// The mask is written only when the database is open; with -1 as the result the caller's value is
// unchanged.
int WDBobjectsAlreadyOpen(const char* path, int* mask) {
  int slot = WDBalreadyOpen(path);
  if (slot >= 0 && mask) *mask = openDBs[slot].openParts;
  return slot;
}

int WDBcompatible(const char* path) {
  int32_t header[4];
  int32_t status[4];
  return ReadWDBheader(path, header, status, nullptr);
}

int WDBsave(int slot) { return WDBsaveAs(slot, nullptr); }

// Saves the open parts into a working copy and publishes it only if every step succeeded. A null
// dir means the database's own directory.
int WDBsaveAs(int slot, const char* dir) {
  if (!valid_slot(slot)) return -2;
  WDBdatabase& db = openDBs[slot];
  if (!dir) dir = db.home;
  // Saving into the database's own directory saves into the working copy and
  // then publishes it; saving elsewhere saves into a working copy of that
  // directory and publishes that one there.
  std::string home = dir;  // the parts' calls may reuse the caller's buffer
  bool own = home == db.home;
  if (!own && !PBdirExists(home.c_str()) && PBcreateDir(home.c_str()) != 0) return -2;
  std::string target = db.path;
  if (!own) {
    std::string why;
    target = wdb::workCopyMake(home, true, &why);
    if (target.empty()) {
      PBpushError("WDBsaveAs", 85, why.c_str());
      return -2;
    }
  }
  // From here dir points into target, which must stay unchanged until the end of the function.
  dir = target.c_str();
  build_delete_map(slot);
  int result = wdbWriteHeader(slot, dir) == 0 ? 0 : -2;
  // A part that is not open returns true, so what depends on it can go on. A failure is kept in
  // result and the other parts are still saved, but the publishing step is then skipped.
  auto save = [&](int part) {
    if (!part_open(slot, part)) return true;
    bool ok = save_part(slot, part, dir) == 0;
    if (!ok) result = -2;
    return ok;
  };
  save(WDBP_PROPERTIES);
  if (db.openParts & WDB_PINS) {
    // Pin groups are saved only after their pins were saved successfully.
    if (save(WDBP_PINS)) save(WDBP_PINGROUPS);
  }
  save(WDBP_SIGNALS);
  save(WDBP_TIMEPLATES);
  save(WDBP_EQUATIONS);
  save(WDBP_PATTERNS);
  save(WDBP_ATE);
  save(WDBP_MESSAGES);
  save(WDBP_SCANSTATES);
  save(WDBP_LABELS);
  // True when saving to another directory. Parts that are not open were not written by the calls
  // above, so their files are copied from this database's working copy to make the target
  // complete.
  if (std::strcmp(dir, db.path) != 0) {
    auto copy = [&](int part) {
      if (db.openParts & wdbPartBit(part)) return true;
      bool ok = copy_part(part, dir, db.path) == 0;
      if (!ok) result = -2;
      return ok;
    };
    copy(WDBP_PROPERTIES);
    if (copy(WDBP_PINS)) copy(WDBP_PINGROUPS);
    for (int part : {WDBP_SIGNALS, WDBP_TIMEPLATES, WDBP_EQUATIONS, WDBP_PATTERNS, WDBP_ATE,
                     WDBP_MESSAGES, WDBP_SCANSTATES, WDBP_LABELS})
      copy(part);
  }
  // A read-only database saved under its own name keeps the save in its
  // working copy: the directory is never changed.
  if (result == 0 && (!own || db.writable) && wdb::workCopyCommit(target, home) != 0) {
    PBpushError("WDBsaveAs", 85, home.c_str());
    result = -2;
  }
  // The working copy of another directory serves this save alone and goes on success and failure
  // alike. The database's own copy stays, because its parts are still open on it.
  if (!own) wdb::workCopyRemove(target);
  if (result == 0) db.modified = 0;
  free_delete_map();
  return result;
}

int WDBcloseEqType(int slot, int type) {
  // The spec sheet is closed first with the exit kind; the ordinary close
  // then finds it closed.
  if (!valid_slot(slot)) return -2;
  int r = WDBequationCloseType(slot, type);
  // WDBclose stands first in the condition, so a failed spec-sheet close cannot keep the database
  // from being closed.
  return WDBclose(slot) == 0 && r == 0 ? 0 : -2;
}

// Carries on after a failure and releases the slot in any case, so the ID is invalid afterwards
// even when the result is -2.
int WDBclose(int slot) {
  if (!valid_slot(slot)) return -2;
  WDBdatabase& db = openDBs[slot];
  int result = 0;
  // A read-only database gets neither a delete map nor a new header, and nothing is published for
  // it below.
  if (db.writable) {
    build_delete_map(slot);
    if (wdbWriteHeader(slot, db.path) != 0) result = -2;
  }
  auto close = [&](int part) {
    if (!part_open(slot, part)) return true;
    bool ok = close_part(slot, part) == 0;
    if (!ok) result = -2;
    return ok;
  };
  close(WDBP_PROPERTIES);
  if (db.openParts & WDB_PINS) {
    // Pins and pin groups share their bit: the groups' close must not hide
    // the pins from their own close.
    bool groups = true;
    if (ops(WDBP_PINGROUPS)) {
      groups = close_part(slot, WDBP_PINGROUPS) == 0;
      if (!groups) result = -2;
      db.openParts |= WDB_PINS;
    }
    if (groups) close(WDBP_PINS);
    db.openParts &= ~WDB_PINS;
  }
  // Time plates close before the equations that were opened ahead of them, and the signals follow
  // both.
  for (int part : {WDBP_TIMEPLATES, WDBP_EQUATIONS, WDBP_SIGNALS, WDBP_PATTERNS, WDBP_ATE,
                   WDBP_MESSAGES, WDBP_SCANSTATES, WDBP_LABELS})
    close(part);
  db.openParts = 0;
  free_delete_map();
  // Must follow the closing of the parts, so that their files are complete, and precede
  // release_slot, which removes the copy and frees both names.
  if (db.writable && wdb::workCopyCommit(db.path, db.home) != 0) {
    PBpushError("WDBclose", 85, db.home);
    result = -2;
  }
  release_slot(slot);
  return result;
}

// Removes the folders but frees no memory and leaves the table as it is. release_slot and
// take_slot hold signals while they change the names, so a handler calling this finds them whole.
void WDBremoveWorkCopies() {
  for (WDBdatabase& db : openDBs)
    if (db.inUse && db.path && db.home) wdb::workCopyRemoveInHandler(db.path);
}

// Hands x back unchanged; the results of the single closes are dropped.
int WDBcloseAll(int x) {
  for (int i = 0; i < WDB_MAX_OPEN; ++i)
    if (openDBs[i].inUse) WDBclose(i);
  return x;
}

int WDBreload(int slot) { return valid_slot(slot) ? WDBobjectsReload(slot, openDBs[slot].openParts) : -2; }

// Reloads the parts named by the mask, which is not compared with openParts; WDBreload passes
// exactly the open ones.
int WDBobjectsReload(int slot, int mask) {
  if (!valid_slot(slot)) return -2;
  int result = 0;
  // Unlike in the save and close functions, a part that is not selected returns false here. That
  // keeps the pin groups from being reloaded when the pins were not.
  auto reload = [&](int part, int bit) {
    if (!(mask & bit)) return false;
    bool ok = reload_part(slot, part) == 0;
    if (!ok) result = -2;
    return ok;
  };
  reload(WDBP_PROPERTIES, WDB_PROPERTIES);
  bool pins = reload(WDBP_PINS, WDB_PINS);
  reload(WDBP_SIGNALS, WDB_SIGNALS);
  if (pins && ops(WDBP_PINGROUPS)) reload(WDBP_PINGROUPS, WDB_PINS);
  // Equations come back before the time plates, as in WDBopen.
  reload(WDBP_EQUATIONS, WDB_EQUATIONS);
  reload(WDBP_TIMEPLATES, WDB_TIMEPLATES);
  reload(WDBP_PATTERNS, WDB_PATTERNS);
  reload(WDBP_ATE, WDB_ATE);
  reload(WDBP_MESSAGES, WDB_MESSAGES);
  reload(WDBP_SCANSTATES, WDB_SCANSTATES);
  reload(WDBP_LABELS, WDB_LABELS);
  // The modified mark goes only if every open part was reloaded. With openParts 0xc, a mask of 0x8
  // leaves the signals' changes in memory and the mark stays; a mask of 0xf covers both and clears
  // it.
  if (result == 0 && (mask & openDBs[slot].openParts) == openDBs[slot].openParts) openDBs[slot].modified = 0;
  return result;
}

// Gives the directory the caller named, not the working copy. The pointer belongs to the table and
// ends with release_slot; like the small accessors below, it does not check the slot.
const char* WDBinqName(int slot) { return openDBs[slot].home; }
void WDBsetModified(int slot) {
  openDBs[slot].modified = 1;
  // A change makes earlier check results worthless, so the four counts return to -1, which stands
  // for unknown.
  openDBs[slot].checkStatus = {-1, -1, -1, -1};
}
void WDBclearModified(int slot) { openDBs[slot].modified = 0; }
int WDBinqModified(int slot) { return openDBs[slot].modified; }
// Points into the table, so counts stored through it are what wdbWriteHeader writes next.
WDBcheckStatus* WDBinqStatus(int slot) { return &openDBs[slot].checkStatus; }
// A count of -1 is not 0, so a database that was not checked is not OK.
int WDBstatusOK(int slot) {
  const WDBcheckStatus& s = openDBs[slot].checkStatus;
  return s.patternErrors == 0 && s.timingErrors == 0 && s.patternWarnings == 0 && s.timingWarnings == 0;
}

// The text lives in a static string and is valid until the next call, for whichever slot that is.
const char* WDBstatusMsg(int slot) {
  static std::string text;
  text.clear();
  const WDBcheckStatus& s = openDBs[slot].checkStatus;
  if (WDBstatusOK(slot)) return text = "no errors or warnings\n", text.c_str();
  if (s.timingErrors == -1) return text = "WDBCHECKER utility has not been run\n", text.c_str();
  // Builds one line of the report: count 1 gives "1 error in timing", 0 gives "no errors in
  // timing" and -1 gives "unknown number of errors in timing". Only a count of exactly 1 drops the
  // plural s.
  auto line = [&](int count, const char* kind, const char* area) {
    char word[32];
    if (count < 0)
      std::snprintf(word, sizeof word, "unknown number of");
    else if (count == 0)
      std::snprintf(word, sizeof word, "no");
    else
      std::snprintf(word, sizeof word, "%d", count);
    text += std::string(word) + " " + kind + (count == 1 ? "" : "s") + " in " + area + "\n";
  };
  line(s.timingErrors, "error", "timing");
  line(s.timingWarnings, "warning", "timing");
  if (s.patternErrors == -1) {
    text += "patterns have not been checked\n";
  } else {
    line(s.patternErrors, "error", "patterns");
    line(s.patternWarnings, "warning", "patterns");
  }
  return text.c_str();
}

void WDBsetRowCallback(int slot, WDBrowCallback fn, int interval) {
  openDBs[slot].rowCallback = fn;
  openDBs[slot].rowInterval = interval;
}
const char* WDBtmpDir(int slot) { return openDBs[slot].tmpDir; }
int WDBinqProps(int slot) { return openDBs[slot].props; }
void WDBsetProps(int slot, int id) { openDBs[slot].props = id; }
int WDBinUse(int slot) { return openDBs[slot].inUse; }

// The slot is unsigned so that a negative ID becomes a huge number and fails the range test. An
// invalid slot is ignored, and the slot is returned so that the call can stand inside another
// expression.
unsigned wdbSetStatus(unsigned slot, int code) {
  if (slot < WDB_MAX_OPEN && openDBs[slot].inUse) openDBs[slot].status = code;
  return slot;
}
unsigned wdbClearStatus(unsigned slot) { return wdbSetStatus(slot, 0); }

// Returns 1 for an invalid slot, the code of "WDB not open or invalid database ID" in kStatusText,
// and leaves text unset in that case.
int WDBerrorStatus(unsigned slot, const char** text) {
  if (slot >= WDB_MAX_OPEN || !openDBs[slot].inUse) return 1;
  int code = openDBs[slot].status;
  if (code < 0 || code >= kStatusCount) {
    if (text) *text = "INTERNAL ERROR: Error table out of date";
    return 21;
  }
  if (text) *text = kStatusText[code];
  return code;
}

// A missing source file is a success with nothing copied, since a database need not have every
// file of a part.
int copyFile(const char* dst, const char* src, const char* name) {
  std::string from = std::string(src) + "/" + name;
  if (!PBfileExists(from.c_str())) return 0;
  std::string to = std::string(dst) + "/" + name;
  return PBcopyFile(to.c_str(), from.c_str());
}

// Returns the name of a temporary copy, which the caller must free, or null on failure. If the
// source file does not exist, the result names the empty file just created.
char* BackupFile(const char* dir, const char* name, const char* tmpDir) {
  if (!dir || !name || !tmpDir) return nullptr;
  // PBformTmpFile creates the file exclusively, so the name is ours.
  const char* tmp = PBformTmpFile(tmpDir);
  if (!tmp) return nullptr;
  char* result = PBcopyStr(tmp);
  if (!result) return nullptr;
  std::string from = std::string(dir) + "/" + name;
  if (PBfileExists(from.c_str()) && PBcopyFile(result, from.c_str()) != 0) {
    ::unlink(result);
    std::free(result);
    return nullptr;
  }
  return result;
}
