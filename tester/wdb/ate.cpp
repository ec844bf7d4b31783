// Tester part: wdbate.h, the sections of wdbate.d, the address workspace,
// the register stream, settings, the pin-to-register-column map and the
// removal of tester files.
#include "tester/wdb/ate.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tester/dp/dp_workspace.h"
#include "tester/util/pb_error.h"
#include "tester/wdb/address.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/register.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/tester.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/wdb/be_stream.h"

// Loads, saves and removes the tester part of a database and answers queries on its settings.
// g_ate holds one AteState per open slot. WDBateOpen fills it in steps: the header or defaults,
// the address workspace, the register stream, then the sections of wdbate.d. WDBateClose saves a
// writable database before releasing these, while WDBateDestroy releases them and deletes the
// files. The removal functions at the end destroy the part, strip tester links from plates,
// signals or pattern rows, and open it again empty. Most failures go through fail(), which prints
// a message and yields -2.
int ateVersion = 11;
char fullWDBcheck = 1;

namespace {

using wdbio::get32;
using wdbio::put32;
using wdbio::bytes_left;

// Bit 25, the same position as the "NONE" entry in kTypeNames.
constexpr int kNoType = 0x2000000;

// The initial values are what a database without a wdbate.h starts with. regCol is indexed by pin
// id and holds a column, with -1 for a pin that has none. addressWs is -1 while no workspace is
// open, and regFile is null while there is no register stream.
struct AteState {
  int version = 11;
  int type = kNoType;
  int regFields = -1;
  int checkWidth = -1;
  std::vector<int> regCol;  // size() = regColCount
  int regColCapacity = 0;
  int addressWs = -1;
  FILE* regFile = nullptr;
};
AteState g_ate[WDB_MAX_OPEN];

bool valid(int db) { return db >= 0 && db < WDB_MAX_OPEN; }

// Tester families by type bit; entry 25 (code 0) is the "no type" bit.
const char* const kTypeNames[32] = {
    "ALPHA1", "ALPHA2", "BETA1", "BETA2", "GAMMA1", "GAMMA2", "DELTA1", "DELTA2",
    "EPSILON", "ZETA", "ETA", "THETA", "IOTA", "KAPPA", "LAMBDA", "MU",
    "NU", "XI", "OMICRON", "PI", "RHO", "SIGMA", "TAU", "UPSILON",
    "PHI", "NONE", "CHI", "PSI", "OMEGA", "GENERIC1", "GENERIC2", "GENERIC3"};

std::string in(const char* dir, const char* name) { return std::string(dir) + "/" + name; }
bool exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }

void close_stream(FILE* f) {
  if (!f) return;
  if (WDBisFsyncSet()) {
    // fsync covers what has reached the kernel, so the stdio buffer has to be flushed first.
    std::fflush(f);
    ::fsync(::fileno(f));
  }
  std::fclose(f);
}

// Prints a failure; a database's working copy is named by its directory.
int fail(const char* format, const char* dir) {
  // format must take exactly one string. The -2 result lets callers print and return in one
  // statement.
  for (const WDBdatabase& d : openDBs)
    if (dir && d.inUse && d.path && d.home && std::strcmp(d.path, dir) == 0) dir = d.home;
  std::fprintf(stderr, format, dir ? dir : "");
  return -2;
}

// Drops the loaded data but keeps version, type, field count, check width and both handles, so
// WDBateOpen and WDBateClose can release the handles themselves.
void free_data(int db) {
  AteState& a = g_ate[db];
  a.regCol.clear();
  a.regColCapacity = 0;
  wdbPinFormatsReset(db);
  wdbTesterTimingFree(db);
  WDBtesterRegDispose(db);
}

// Reads wdbate.h into the slot; 0 or -2.
int read_header(int db, const char* dir) {
  AteState& a = g_ate[db];
  std::string path = in(dir, "wdbate.h");
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail("Error opening tester header file %s\n", dir);
  // Five words: version, type, field count, check width and map length. They stay in locals until
  // the whole file has been read, so a bad header leaves the slot's settings as they were.
  int32_t w[5];
  bool ok = true;
  for (int32_t& v : w) ok = ok && get32(f, &v);
  // The map length must be sane and fit in what is left of the file.
  ok = ok && w[4] >= 0 && w[4] <= bytes_left(f) / 4;
  // The length check above bounds this loop: with 12 bytes left in the file, at most 3 columns are
  // accepted.
  std::vector<int> map;
  for (int i = 0; ok && i < w[4]; ++i) {
    int32_t v = 0;
    ok = get32(f, &v);
    map.push_back(v);
  }
  close_stream(f);
  if (!ok) return fail("Error initializing tester header data %s\n", dir);
  a.version = w[0];
  a.type = w[1];
  a.regFields = w[2];
  a.checkWidth = w[3];
  a.regCol = std::move(map);
  a.regColCapacity = w[4];
  // The global follows the header read last, whichever slot that was; the slot's own version is in
  // AteState.
  ateVersion = a.version;
  return 0;
}

// Compares the first nine letters in any case, so WDBOPCODE7 matches too.
bool opcode_file(const char* name) { return ::strncasecmp(name, "wdbopcode", 9) == 0; }

// Removes the opcode files of dir; an unlistable directory is skipped.
void remove_opcodes(const char* dir, bool report) {
  DIR* d = ::opendir(dir);
  if (!d) return;
  // Names are collected before anything is unlinked, so the removals cannot disturb the directory
  // listing.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d))
    if (opcode_file(e->d_name)) names.push_back(e->d_name);
  ::closedir(d);
  for (const auto& n : names) {
    std::string p = in(dir, n.c_str());
    if (::unlink(p.c_str()) != 0 && report) PBpushError("WDBateDelAR", 78, p.c_str());
  }
}

// Gives WDBateOpen the signature that the wdbAteOps table needs; the two extra arguments are
// ignored.
int ate_open(int db, int, int) { return WDBateOpen(db); }
int open_steps(int db);

}  // namespace

// ---- part operations ----

namespace {
void close_address_ws(int db);
}  // namespace

int WDBateOpen(int db) {
  if (!valid(db) || !openDBs[db].path) return -2;
  int rc = open_steps(db);
  if (rc != 0) {
    // Release what the failed open took, so the slot can be opened again.
    AteState& a = g_ate[db];
    // open_steps returns from the middle without cleaning up, so the data, the workspace and the
    // stream are released here. Each release copes with a step that was never reached.
    free_data(db);
    close_address_ws(db);
    close_stream(a.regFile);
    a.regFile = nullptr;
    return rc;
  }
  // Set after all steps have succeeded, so a failed open does not mark the part as open.
  openDBs[db].openParts |= WDB_ATE;
  return 0;
}

namespace {

// Copies wdbate.ak/.ad of a read-only database under one new stem in the
// temporary directory (a missing file stays missing); the stem replaces
// `stem`. False when a copy fails.
bool ate_work_copy(int db, const char* dir, std::string& stem) {
  const char* tmpDir = openDBs[db].tmpDir ? openDBs[db].tmpDir : ".";
  char* base = BackupFile(dir, "wdbate.ak", tmpDir);
  if (!base) return false;
  // Both copies need one common stem because the workspace is opened by stem: a backup named x
  // gives x.ak and x.ad.
  std::string s = std::string(base) + ".a";
  bool ok = true;
  if (exists(in(dir, "wdbate.ak"))) ok = std::rename(base, (s + "k").c_str()) == 0;
  ::unlink(base);
  std::free(base);
  if (ok && exists(in(dir, "wdbate.ad"))) {
    char* d = BackupFile(dir, "wdbate.ad", tmpDir);
    ok = d && std::rename(d, (s + "d").c_str()) == 0;
    // After a successful rename the old name is gone and this does nothing; after a failed one it
    // removes the leftover copy.
    if (d) ::unlink(d);
    std::free(d);
  }
  if (!ok) {
    ::unlink((s + "k").c_str());
    ::unlink((s + "d").c_str());
    return false;
  }
  stem = s;
  return true;
}

// Closes the address workspace: saved for a writable database, its working
// copies deleted for a read-only one.
void close_address_ws(int db) {
  AteState& a = g_ate[db];
  // Makes a second call harmless, since the handle is set to -1 below.
  if (a.addressWs == -1) return;
  if (openDBs[db].writable)
    DPsave(a.addressWs);
  else
    DPdispose(a.addressWs);
  a.addressWs = -1;
}

int open_steps(int db) {
  const char* dir = openDBs[db].path;
  AteState& a = g_ate[db];
  // The DP layer is shared by all slots, so it is started once, by the first database opened.
  if (!DPinitialized()) DPinit(dir);
  // Step 2: header or defaults.
  free_data(db);
  if (exists(in(dir, "wdbate.h"))) {
    if (read_header(db, dir) != 0) return -2;
  } else {
    // Resets the handles too, so whatever the slot held must have been released before this point.
    a = AteState{};
  }
  // Step 3: the address workspace.
  a.addressWs = DPnextWs();
  if (a.addressWs < 0) return fail("Error opening pattern address file %s: no more descriptors\n", dir);
  std::string stem = in(dir, "wdbate.a");
  if (!openDBs[db].writable) {
    // A read-only database is never written: the workspace works on copies
    // of its two files in the temporary directory (disposed at close).
    if (!ate_work_copy(db, dir, stem)) return fail("Error copying pattern address file %s\n", dir);
  }
  // Does nothing for a writable database, whose stem names the real files rather than copies.
  auto drop_copies = [&] {
    if (!openDBs[db].writable) {
      ::unlink((stem + "k").c_str());
      ::unlink((stem + "d").c_str());
    }
  };
  if (exists(stem + "k")) {
    // The sizes 8 and 76 are the TIME key and WDB_ADDRESS_BYTES; restore and create must pass the
    // same figures. In the return below, the comma runs drop_copies first and yields the -2 from
    // fail.
    if (DPrestore(stem.c_str(), a.addressWs, 2, 8, 1, 76) != 0)
      return drop_copies(), fail("Error opening pattern address file %s\n", dir);
  } else if (DPcreate(stem.c_str(), a.addressWs, 2, 8, 1, 76) != 0) {
    return drop_copies(), fail("Error creating pattern address file %s\n", dir);
  }
  // Step 4: the register stream (its index belongs to the register part).
  std::string reg = in(dir, "wdbate.r");
  // Taken before the stream is opened, because "w+b" creates the file and the test would then
  // always be true. That mode also truncates, so it is used just when the file is absent.
  bool had_registers = exists(reg);
  if (openDBs[db].writable) {
    a.regFile = std::fopen(reg.c_str(), had_registers ? "r+b" : "w+b");
    if (!a.regFile) return fail("Error opening tester register file %s\n", dir);
  } else if (had_registers) {
    // A read-only database without the file keeps a null regFile, and WDBateRegFile then returns
    // null.
    a.regFile = std::fopen(reg.c_str(), "rb");  // read-only: never created or written
    if (!a.regFile) return fail("Error opening tester register file %s\n", dir);
  }
  if (had_registers && WDBtesterRegInit(db) != 0) return fail("Error initializing tester register data %s\n", dir);
  // Step 5: the four sections of wdbate.d.
  std::string data = in(dir, "wdbate.d");
  FILE* f = nullptr;
  // A missing wdbate.d is no error: f stays null and the four section readers are still called
  // with it.
  if (exists(data) && !(f = std::fopen(data.c_str(), "rb"))) return fail("Error opening tester data file %s\n", dir);
  int rc = 0;
  // All four readers share one stream and carry no offsets, so their order must match the order in
  // which WDBateSave writes: pin formats, timing generators, timing sets, wave sets. The chain
  // stops at the first failure and the stream is closed either way.
  if (WDBpinFormatInit(db, f) != 0)
    rc = fail("Error initializing pin format data %s\n", dir);
  else if (WDBtgInit(f, db) != 0)
    rc = fail("Error initializing timing generator data %s\n", dir);
  else if (WDBtimeSetInit(db, f) != 0)
    rc = fail("Error initializing timing set data %s\n", dir);
  else if (WDBwaveSetInit(db, f) != 0)
    rc = fail("Error initializing waveset data %s\n", dir);
  close_stream(f);
  return rc;
}

}  // namespace

// Writes wdbate.h and wdbate.d, into the database's own directory when dir is null. The address
// workspace is not written here but by close_address_ws, so a save to another directory does not
// carry the address records along.
int WDBateSave(int db, const char* dir) {
  if (!valid(db)) return -2;
  if (!dir) dir = openDBs[db].path;
  if (!dir) return -2;
  AteState& a = g_ate[db];
  {
    wdb::SafeFile out;
    if (!out.open(dir, "wdbate.h")) return fail("Error opening tester header file %s\n", dir);
    FILE* f = out.stream();
    // Mirrors read_header: five words, then one word per column, so a map of 3 columns makes 20 +
    // 12 = 32 bytes.
    bool ok = put32(f, a.version) && put32(f, a.type) && put32(f, a.regFields) && put32(f, a.checkWidth) &&
              put32(f, static_cast<int32_t>(a.regCol.size()));
    for (size_t i = 0; ok && i < a.regCol.size(); ++i) ok = put32(f, a.regCol[i]);
    if (!ok || out.commit() != 0) return fail("Error saving tester header data %s\n", dir);
  }
  wdb::SafeFile out;
  if (!out.open(dir, "wdbate.d")) return fail("Error opening tester data file %s\n", dir);
  FILE* f = out.stream();
  if (WDBpinFormatSave(db, f) != 0) return fail("Error saving pin format data %s\n", dir);
  if (WDBtgSave(f, db) != 0) return fail("Error saving timing generator data %s\n", dir);
  if (WDBtimeSetSave(db, f) != 0) return fail("Error saving timing set data %s\n", dir);
  if (WDBwaveSetSave(db, f) != 0) return fail("Error saving waveset data %s\n", dir);
  if (out.commit() != 0) return fail("Error saving waveset data %s\n", dir);
  return 0;
}

int WDBateClose(int db) {
  if (!valid(db)) return -2;
  // Saving comes first because free_data discards what it writes. If it fails, nothing has been
  // released and the part stays open.
  if (openDBs[db].writable && WDBateSave(db, nullptr) != 0) return -2;
  AteState& a = g_ate[db];
  free_data(db);
  close_address_ws(db);
  close_stream(a.regFile);
  a.regFile = nullptr;
  openDBs[db].openParts &= ~WDB_ATE;
  return 0;
}

int WDBateReload(int db) {
  // Closing saves a writable database, so a reload keeps unsaved settings rather than dropping
  // them.
  if (WDBateClose(db) != 0) return -2;
  return WDBateOpen(db);
}

int WDBateDestroy(int db) {
  if (!valid(db)) return -2;
  AteState& a = g_ate[db];
  // Nothing is saved. The workspace is disposed of and the stream closed before the files are
  // unlinked, and the WDB_ATE bit in openParts is left as it was.
  free_data(db);
  if (a.addressWs != -1) DPdispose(a.addressWs);
  a.addressWs = -1;
  close_stream(a.regFile);
  a.regFile = nullptr;
  if (openDBs[db].path) WDBateDelete(openDBs[db].path, 0);
  return 0;
}

// Stops at the first file that cannot be copied, leaving the earlier ones in place. Opcode files
// are not in the list.
int WDBateCopy(const char* toDir, const char* fromDir) {
  for (const char* n : {"wdbate.h", "wdbate.ak", "wdbate.ad", "wdbate.r", "wdbate.d"})
    if (copyFile(toDir, fromDir, n) != 0) return -2;
  return 0;
}

// Failed unlinks are ignored, so files that do not exist are no error and the result is 0 in every
// case.
int WDBateDelete(const char* dir, int) {
  if (!dir) return 0;
  for (const char* n : {"wdbate.h", "wdbate.ak", "wdbate.ad", "wdbate.r", "wdbate.d"}) ::unlink(in(dir, n).c_str());
  remove_opcodes(dir, false);
  return 0;
}

// Removes the address and opcode files but keeps the header, registers and wdbate.d. Unlike
// WDBateDelete, it puts an opcode file that cannot be removed on the error stack.
int WDBateDelAR(const char* dir) {
  if (!dir) return 0;
  for (const char* n : {"wdbate.ak", "wdbate.ad"}) ::unlink(in(dir, n).c_str());
  remove_opcodes(dir, true);
  return 0;
}

namespace {
int ate_delete(const char* dir) { return WDBateDelete(dir, 0); }
}  // namespace

// Filled by position, so the order must follow the members of WDBpartOps.
const WDBpartOps wdbAteOps = {ate_open, WDBateReload, WDBateSave, WDBateCopy, WDBateClose, WDBateDestroy, ate_delete};

// ---- settings ----

int WDBateVersionInq(int db) { return valid(db) ? g_ate[db].version : -1; }
// As with the other setters here, the value is not checked, and db is returned even when it is out
// of range.
int WDBateVersionSet(int db, int v) {
  if (valid(db)) g_ate[db].version = v;
  return db;
}
int WDBateTypeInq(int db) { return valid(db) ? g_ate[db].type : -1; }
int WDBateTypeSet(int db, int t) {
  if (valid(db)) g_ate[db].type = t;
  return db;
}
const char* WDBateTypeStringInq(int db) {
  if (!valid(db) || g_ate[db].type == kNoType) return nullptr;
  for (int k = 0; k < 32; ++k) {
    // Type 4 is bit 2 and gives "BETA1", while type 0 gives "NONE". A type with several bits set
    // matches no entry and yields null.
    unsigned code = k == 25 ? 0u : 1u << k;
    if (static_cast<unsigned>(g_ate[db].type) == code) return kTypeNames[k];
  }
  return nullptr;
}
int WDBregFieldsInq(int db) { return valid(db) ? g_ate[db].regFields : -1; }
// The count also decides which register slots survive when an address record is stored: slots at
// or past n are written as -1.
int WDBregFieldsSet(int db, int n) {
  if (valid(db)) g_ate[db].regFields = n;
  return db;
}
int WDBcheckWidthInq(int db) { return valid(db) ? g_ate[db].checkWidth : -1; }
int WDBcheckWidthSet(int db, int n) {
  if (valid(db)) g_ate[db].checkWidth = n;
  return db;
}
int WDBatePinsUsed(int db) { return valid(db) ? openDBs[db].atePinCount : 0; }
int WDBateAddressWs(int db) { return valid(db) ? g_ate[db].addressWs : -1; }
FILE* WDBateRegFile(int db) { return valid(db) ? g_ate[db].regFile : nullptr; }

int WDBpinToRegColInq(int db, int pin) {
  if (!valid(db) || pin < 0 || pin >= static_cast<int>(g_ate[db].regCol.size())) return -1;
  return g_ate[db].regCol[static_cast<size_t>(pin)];
}

int WDBpinToRegColSet(int db, int pin, int col) {
  // The upper limit keeps the steps of 50 below from overflowing an int.
  if (!valid(db) || pin < 0 || pin > INT_MAX - 50) return -2;
  AteState& a = g_ate[db];
  if (pin >= a.regColCapacity) {
    // Grows in steps of 50 until pin fits: from 0, pin 120 gives 50, 100, 150. The map's size then
    // becomes 121, with the skipped pins at -1.
    int cap = a.regColCapacity;
    while (cap <= pin) cap += 50;
    try {
      // Reserving before the resize means a failed allocation is reported while map and capacity
      // are still unchanged.
      a.regCol.reserve(static_cast<size_t>(cap));
    } catch (const std::bad_alloc&) {
      std::fputs("Out of memory: setting pin to register column map\n", stderr);
      return -2;
    }
    a.regColCapacity = cap;
  }
  if (pin >= static_cast<int>(a.regCol.size())) a.regCol.resize(static_cast<size_t>(pin) + 1, -1);
  a.regCol[static_cast<size_t>(pin)] = col;
  return 0;
}

// Searches in pin order, so the lowest pin wins when several share a column. Asking for column -1
// finds the first pin without a column.
int WDBregColToPinInq(int db, int col) {
  if (!valid(db)) return -1;
  const auto& m = g_ate[db].regCol;
  for (size_t p = 0; p < m.size(); ++p)
    if (m[p] == col) return static_cast<int>(p);
  return -1;
}

int WDBregColToPinNumInq(int db, int col) {
  int p = WDBregColToPinInq(db, col);
  WDBpinRec* pin = p < 0 ? nullptr : WDBATEpinInqByID(db, p);
  // A pin without signals counts as unused and gives -1, even though it has a number.
  return pin && pin->signals.len > 0 ? pin->number : -1;
}

int WDBregColToSigInq(int db, int col) {
  int p = WDBregColToPinInq(db, col);
  WDBpinRec* pin = p < 0 ? nullptr : WDBATEpinInqByID(db, p);
  // Just the first signal of the pin is considered, and the signal and name lookups below inherit
  // that.
  return pin && pin->signals.len > 0 ? pin->signals.ids[0] : -1;
}

WDBsignalRec* WDBregColToSignalInq(int db, int col) {
  int s = WDBregColToSigInq(db, col);
  return s < 0 ? nullptr : WDBsignalInqByID(db, s);
}

const char* WDBregColToSigNameInq(int db, int col) {
  WDBsignalRec* s = WDBregColToSignalInq(db, col);
  return s ? s->name : nullptr;
}

int LimitCheckOfPIFdevelopedWDB(int x) {
  // Clears the flag for the whole process, not for one database; x is simply handed back.
  fullWDBcheck = 0;
  return x;
}

// ---- removing tester-derived data ----

namespace {

// Plates lose their tester links: spare ids -1, empty track members.
int reset_time_plates(int db) {
  int count = 0;
  int* ids = WDBtimePlateInqAll(db, &count);
  // A database without plates also yields -2. WDBnukeAteData passes that on as its result, while
  // WDBcleanTester ignores it.
  if (!ids || count == 0) return -2;
  for (int i = 0; i < count; ++i) {
    WDBtimePlate* p = WDBtimePlateInqByID(db, ids[i]);
    if (!p) continue;
    p->spareId = -1;
    for (int l = 0; l < p->levelCount; ++l)
      for (int t = 0; t < p->levels[l].trackCount; ++t) {
        WDBtrack& tr = p->levels[l].tracks[t];
        tr.members.len = 0;
        tr.spareIds[0] = tr.spareIds[1] = tr.spareIds[2] = -1;
        tr.spareWord = 0;
      }
  }
  return 0;
}

// Every row of the main pattern and of each subroutine loses its address
// record: ADDR_ERROR_ID, written back. No pattern part: nothing to do.
int reset_pattern_addresses(int db) {
  if (!(openDBs[db].openParts & WDB_PATTERNS)) return 0;
  // The main pattern goes by id -1. Subroutine ids are gathered before any row is read, so the row
  // work cannot upset the First/Next walk over them.
  std::vector<int> subs{-1};
  for (int s = WDBsubrInqFirst(db); s >= 0; s = WDBsubrInqNext(db)) subs.push_back(s);
  int rc = 0;
  for (int s : subs)
    for (int32_t n = 0;; ++n) {
      WDBkey key{};
      key.rows = n;
      WDBpatternRow* row = WDBpatternInqRowNoScan(db, s, &key, WDB_BY_ROW);
      // Rows are numbered from 0 without gaps as far as this loop is concerned: the first number
      // that yields no row ends the pattern.
      if (!row) break;
      row->setAddressId(ADDR_ERROR_ID.hi, ADDR_ERROR_ID.lo);
      // The address id is no part of the key entry: the row page alone changes.
      WDBkey at{};
      // A failed write is remembered but does not stop the pass, so later rows are still reset.
      if (WDBpatternWrite(db, s, &at, WDB_BY_ID, row) != 0) rc = -2;
      WDBpatternFree(db, row);
    }
  return rc;
}

// Collects the ids first because callers delete the pins afterwards, which would pull records out
// from under the First/Next walk.
template <class First, class Next>
std::vector<int> pin_ids(int db, First first, Next next) {
  std::vector<int> ids;
  for (WDBpinRec* p = first(db); p; p = next(db)) ids.push_back(p->id);
  return ids;
}

}  // namespace

int WDBcleanSignals(int db) {
  int count = 0;
  WDBsignalRec** all = WDBsignalInqAll(db, &count);
  // Without signals the function stops here, and the tester and device pins are not deleted.
  if (!all || count == 0) return -2;
  for (int i = 0; i < count; ++i) {
    WDBsignalRec* s = all[i];
    if (s->id < 0) continue;
    // Setting the length to 0 empties a list without freeing its storage.
    s->testerPins.len = 0;
    s->devicePins.len = 0;
    s->pinColumns.len = 0;
    s->variety = 0;
  }
  // Tester pins and device pins are both deleted, after the signals have dropped their references
  // to them.
  for (int id : pin_ids(db, WDBATEpinInqFirst, WDBATEpinInqNext)) WDBATEpinDelete(db, id);
  for (int id : pin_ids(db, WDBDUTpinInqFirst, WDBDUTpinInqNext)) WDBDUTpinDelete(db, id);
  return 0;
}

// Keeps the pins and signals, unlike WDBnukeAteData, and strips just the auxiliary ids and extra
// text from tester pins. Results of the steps are ignored: the return value is db even if
// reopening failed.
int WDBcleanTester(int db) {
  if (db == -1) return -1;
  WDBateDestroy(db);
  for (WDBpinRec* p = WDBATEpinInqFirst(db); p; p = WDBATEpinInqNext(db)) {
    p->auxIds.len = 0;
    std::free(p->extraText);
    // Cleared after the free so that a later release of the pin does not free the text twice.
    p->extraText = nullptr;
  }
  reset_time_plates(db);
  reset_pattern_addresses(db);
  WDBwaveSetClear(db);
  // wdbate.h has been deleted by now, so the part comes back with the default settings and new,
  // empty files.
  WDBateOpen(db);
  return db;
}

// Goes further than WDBcleanTester by deleting all pins and the signals' links to them. Every step
// runs even after an earlier one has failed, and -2 reports that at least one did.
int WDBnukeAteData(int db) {
  WDBateDestroy(db);
  int rc = 0;
  if (reset_time_plates(db) != 0) rc = -2;
  if (WDBcleanSignals(db) != 0) rc = -2;
  if (reset_pattern_addresses(db) != 0) rc = -2;
  WDBwaveSetClear(db);
  if (WDBateOpen(db) != 0) rc = -2;
  return rc;
}
