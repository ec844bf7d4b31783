// Database operations of the handle interface over the store's container
// and directory operations.
#include "tester/pif/pi_database.h"
#include "tester/pif/pi_pattern.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/ate.h"
#include "tester/wdb/check.h"
#include "tester/wdb/dirops.h"
#include "tester/wdb/pattern.h"

namespace {

// Mask with the twelve lowest bits set, passed to WDBopen to select the parts to open.
constexpr int kAllParts = 0xFFF;

bool open_slot(PIFdbHandle db) {
  // The range is tested before openDBs is indexed, so a handle that gives no valid slot is
  // rejected instead of reading outside the table.
  int slot = WDBtoWDBid(db);
  return slot >= 0 && slot < WDB_MAX_OPEN && openDBs[slot].inUse;
}

bool is_dir(const char* path) {
  // A path that cannot be examined counts as no directory.
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int PIFdataBaseSetTmpDir(const char* dir) { return setQRB_tmpdir(dir); }
const char* PIFdataBaseGetTmpDir() { return getQRB_tmpdir(); }

int PIFdataBaseExists(const char* path) { return path && WDBexists(path) ? 1 : 0; }

int PIFdataBaseAlreadyOpen(const char* path) { return path ? WDBalreadyOpen(path) : -1; }

PIFdbHandle PIFdataBaseOpen(const char* path, int mode, int columns, int cachePages) {
  if (!path) return nullptr;
  // Enforces a minimum: a request for 1 page becomes 4, while 16 stays 16.
  if (cachePages < 4) cachePages = 4;
  // Only -2 stops the opening; other results of the start-up are accepted.
  if (QRBinit() == -2) return nullptr;
  const char* tmp = getQRB_tmpdir();
  // An empty name is replaced by the current directory before the store is opened; a null one is
  // left alone.
  if (tmp && !*tmp) setQRB_tmpdir(".");
  int slot = WDBopen(path, static_cast<signed char>(mode), columns, cachePages, kAllParts);
  // The handle is the address of the slot's entry in openDBs. The caller must not free it, and
  // after a close the same address can stand for another database.
  return slot < 0 ? nullptr : &openDBs[slot];
}

int PIFdataBaseSave(PIFdbHandle db, const char* path) {
  if (!open_slot(db)) return 0;
  return WDBsaveAs(WDBtoWDBid(db), path) == 0 ? 1 : 0;
}

int PIFdataBaseClose(PIFdbHandle db) {
  if (!open_slot(db)) return 0;
  // Cached row keys and states belong to this database, not to the next
  // one opened in the slot.
  invalidateCache(db);
  return WDBclose(WDBtoWDBid(db)) == 0 ? 1 : 0;
}

int PIFdataBaseDelete(const char* path) {
  if (!path) return 0;
  return WDBdelete(path) == 0 ? 1 : 0;
}

int PIFdataBaseRename(const char* oldPath, const char* newPath) {
  if (!oldPath || !newPath || !*oldPath || !*newPath || std::strcmp(oldPath, newPath) == 0) return 0;
  if (WDBrename(oldPath, newPath) != 0) return 0;
  // The store's success is not enough: if the old directory is still there, the rename is reported
  // as failed.
  return is_dir(oldPath) ? 0 : 1;
}

int PIFdataBaseCompatible(const char* path) { return path ? WDBcompatible(path) : -1; }

int PIFdataBaseSetPmode(PIFdbHandle db, int code) {
  db->pmode = code;
  return 1;
}
int PIFdataBaseInqPmode(PIFdbHandle db) { return db->pmode; }

int PIFdataBaseRowCount(PIFdbHandle db) {
  int n = WDBpatternRowCount(WDBtoWDBid(db));
  return n < 0 ? -1 : n;
}

int PIFdataBaseDeferUpdate(PIFdbHandle db) {
  WDBpatternDeferUpdate(WDBtoWDBid(db));
  return 1;
}

int PIFdataBaseResumeUpdate(PIFdbHandle db) {
  WDBpatternResumeUpdate(WDBtoWDBid(db));
  return 1;
}

int PIFdataBaseInqStatusValue(PIFdbHandle db, int which) {
  if (!open_slot(db)) return -1;
  const WDBcheckStatus& s = db->checkStatus;
  int v;
  switch (which) {
    case 0: v = s.patternErrors; break;
    case 1: v = s.timingErrors; break;
    case 2: v = s.patternWarnings; break;
    case 3: v = s.timingWarnings; break;
    default: return -1;
  }
  // Negative counts mark a database that has not been checked, the state PIFdataBaseSetModified
  // puts it in.
  return v < 0 ? -1 : v;
}

int PIFdataBaseInqStatus(PIFdbHandle db) {
  if (!open_slot(db)) return 0;
  const WDBcheckStatus& s = db->checkStatus;
  // Each count must be exactly 0, so an unchecked database, whose counts are -1, does not pass.
  return s.patternErrors == 0 && s.timingErrors == 0 && s.patternWarnings == 0 && s.timingWarnings == 0 ? 1 : 0;
}

const char* PIFdataBaseInqStatusMessage(PIFdbHandle db) { return WDBstatusMsg(WDBtoWDBid(db)); }

int PIFdataBaseCheck(PIFdbHandle db, int timing, int patterns, FILE* stream) {
  if (!open_slot(db)) return 0;
  return WDBcheck(WDBtoWDBid(db), static_cast<char>(timing), static_cast<char>(patterns), stream ? stream : stderr,
                  5) == 0
             ? 1
             : 0;
}

int PIFdataBaseCheckStructure(PIFdbHandle db) {
  if (!open_slot(db)) return -1;
  int rc = WDBcheckStructure(WDBtoWDBid(db));
  // Turns the store's code round: 0 (sound) becomes 1, 1 (corrupt) becomes 0, and anything else
  // becomes -1.
  return rc == 0 ? 1 : rc == 1 ? 0 : -1;
}

int PIFdataBaseReportCheckMessages(PIFdbHandle db, FILE* stream) {
  if (!open_slot(db)) return 0;
  return WDBreportCheckMessages(WDBtoWDBid(db), stream) == 0 ? 1 : 0;
}

char* PIFdataBaseInqName(PIFdbHandle db) {
  if (!open_slot(db) || !db->home) return nullptr;
  // The caller receives its own copy of the name, which does not depend on the database staying
  // open.
  return PBcopyStr(db->home);
}

int PIFdataBaseCopyNoPattern(const char* newPath, const char* oldPath) {
  if (!newPath || !oldPath) return 0;
  int old = WDBopen(oldPath, 1, 0, 4, 0x39F);
  if (old < 0) return 0;
  int copy = WDBcopyNoPattern(newPath, old);
  if (copy < 0) {
    WDBclose(old);
    return 0;
  }
  WDBclose(old);
  // The new database is expected in the very slot WDBcopyNoPattern returned; any other result
  // counts as failure. The tester data can be cleaned only while it is open.
  if (WDBopen(newPath, 1, 0, 4, WDB_ATE) != copy) {
    WDBclose(copy);
    return 0;
  }
  WDBcleanTester(copy);
  return WDBclose(copy) == 0 ? 1 : 0;
}

PIFdbHandle PIFdataBaseCopyNoPattern2(const char* newPath, PIFdbHandle db) {
  if (!newPath || !open_slot(db)) return nullptr;
  int copy = WDBcopyNoPattern(newPath, WDBtoWDBid(db));
  if (copy < 0) return nullptr;
  // Unlike PIFdataBaseCopyNoPattern, the source was opened by the caller and stays open, and the
  // copy is left open too because its handle is the result.
  if (WDBopen(newPath, 1, 0, 4, kAllParts) != copy) return nullptr;
  WDBcleanTester(copy);
  return &openDBs[copy];
}

int PIFdataBaseInqModified(PIFdbHandle db) { return db->modified ? 1 : 0; }

int PIFdataBaseSetModified(PIFdbHandle db) {
  int slot = WDBtoWDBid(db);
  db->modified = 1;
  // A change makes earlier check results worthless, so the four counts return to "not checked".
  db->checkStatus = WDBcheckStatus{-1, -1, -1, -1};
  return slot;
}

PIFobjId PIFdataBaseInqPropertyList(PIFdbHandle db) {
  if (db->props == -1) {
    // Clearing the status lets the caller tell "no list" from a failure, as both give -1.
    pifStatus(db, 0);
    return -1;
  }
  return WDBidtoPIFid(db, db->props, PIF_PROPLIST);
}

int PIFdataBaseSetPropertyList(PIFdbHandle db, PIFobjId list) {
  // Checks the class first, so the id of another kind of object is never stored as the list.
  if (PIFobjInqClass(db, list) != PIF_PROPLIST) {
    pifStatus(db, 6);
    return 0;
  }
  db->props = PIFidtoWDBid(db, list);
  return 1;
}
