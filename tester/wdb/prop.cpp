// Property lists: the list file wdb.l, the value file wdb.v, insertion,
// deletion in place, iteration and the strip that drops deleted records.
#include "tester/wdb/prop.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/xpt/xpt_endian.h"
#include "lib/xpt/xpt_tempfiles.h"
#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_memory.h"
#include "tester/util/pb_string.h"
#include "tester/zip/cfio.h"
#include "tester/zip/page_file.h"

// Stores typed properties as chains of records in a value file: a list's page holds the offset of
// its first record, each record holds the offset of the next, and a negative offset ends the
// chain. Insertion appends and then moves the head, while deletion only clears an in-use byte, so
// dead space stays until a strip rewrites both files. A writable slot works on the real files, any
// other on temporary copies. The changed, deleted and stripNeeded flags tell save and close what
// is still owed. Iteration keeps its position in file-wide variables, so a new walk ends the
// previous one.
const WDBpartOps wdbPropertyOps = {
    [](int slot, int cache, int) { return WDBpropertyOpen(slot, cache); },
    WDBpropertyReload,
    WDBpropertySave,
    WDBpropertyCopy,
    WDBpropertyClose,
    WDBpropertyDestroy,
    WDBpropertyDeleteFile,
};

namespace {

// First word of the value file's 8-byte header; the format number follows it. A file without this
// word is read as format 0.
constexpr uint32_t kMagic = 0xAAFAF0AF;
// Record sizes of format 1 and format 0. The longer record adds a 32-bit text length at byte 16.
constexpr int kRecord1 = 20, kRecord0 = 16;

// A decoded record. The text offset is -1 when there is no value, and len counts the closing zero.
// len16 holds only the low 16 bits of the length: a text of 70000 bytes has 4464 there and 70000
// in len.
struct Record {
  int32_t next, type, text, len16, inUse, len;
};

// Gate for the calls that need an open part: null unless the slot is in range, in use and has its
// properties open.
WDBpropState* state(int slot) {
  if (slot < 0 || slot >= WDB_MAX_OPEN || !openDBs[slot].inUse || !(openDBs[slot].openParts & WDB_PROPERTIES))
    return nullptr;
  return &openDBs[slot].prop;
}

// A short read counts as failure, so callers never decode a partly filled buffer.
bool seek_read(int vf, long offset, void* buf, long n) {
  if (offset < 0 || cfseek(vf, offset, SEEK_SET) != 0 || cfread(vf, buf, n) != n) {
    PBpushError("seekAndRead", 87, nullptr);
    return false;
  }
  return true;
}

bool read_record(int vf, int format, long offset, Record* r) {
  unsigned char b[kRecord1];
  int size = format == 0 ? kRecord0 : kRecord1;
  if (!seek_read(vf, offset, b, size)) return false;
  r->next = xpt_get_be32s(b);
  r->type = xpt_get_be32s(b + 4);
  r->text = xpt_get_be32s(b + 8);
  r->len16 = xpt_get_be16(b + 12);
  r->inUse = b[14];
  // Format 0 stops at byte 16, so its 16-bit length is all there is.
  r->len = format == 0 ? r->len16 : xpt_get_be32s(b + 16);
  return true;
}

// Returns the offset at which the data starts, which is what records and list heads store as a
// link, or -1.
long append(int vf, const void* data, long n) {
  if (cfseek(vf, 0, SEEK_END) != 0) return -1;
  long at = cftell(vf);
  if (at < 0 || cfwrite(vf, data, n) != n) return -1;
  return at;
}

// Writes the 20-byte layout whatever file it is given, so the target must be format 1. The open
// converts a format 0 file before it hands the slot out, and the strip writes into a new format 1
// file.
long append_record(int vf, int32_t next, int32_t type, int32_t text, int32_t len) {
  unsigned char b[kRecord1] = {};
  xpt_put_be32s(b, next);
  xpt_put_be32s(b + 4, type);
  xpt_put_be32s(b + 8, text);
  xpt_put_be16(b + 12, static_cast<uint16_t>(len & 0xffff));
  b[14] = 1;
  xpt_put_be32s(b + 16, len);
  return append(vf, b, kRecord1);
}

// Reads a record's text (len bytes with its zero) in blocks of 1024; the
// stored zero is not trusted: the copy is always terminated.
char* read_text(int vf, const Record& r) {
  // Null means no text as well as a failed read; callers look at the length first to tell the two
  // apart.
  if (r.text < 0 || r.len <= 0) return nullptr;
  std::string text;
  char block[1024];
  long left = r.len, at = r.text;
  while (left > 0) {
    // A text of 2500 bytes is read as 1024, 1024 and 452.
    long n = left < 1024 ? left : 1024;
    if (!seek_read(vf, at, block, n)) return nullptr;
    text.append(block, static_cast<size_t>(n));
    at += n;
    left -= n;
  }
  char* copy = static_cast<char*>(XMalloc(text.size() + 1));
  if (!copy) {
    PBpushError("WDBpropInqNext", 82, nullptr);
    return nullptr;
  }
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

int32_t page_head(const unsigned char* p) { return xpt_get_be32s(p); }

// A short file, a missing magic word and a format number other than 0 or 1 all give 0.
int read_format(int vf) {
  unsigned char h[8];
  if (cfseek(vf, 0, SEEK_SET) != 0 || cfread(vf, h, 8) != 8) return 0;
  if (xpt_get_be32(h) != kMagic) return 0;
  int v = xpt_get_be32s(h + 4);
  return v >= 0 && v < 2 ? v : 0;
}

bool write_header(int vf) {
  unsigned char h[8];
  xpt_put_be32(h, kMagic);
  xpt_put_be32s(h + 4, 1);
  return cfseek(vf, 0, SEEK_SET) == 0 && cfwrite(vf, h, 8) == 8;
}

bool empty_file(int vf) {
  if (cfseek(vf, 0, SEEK_END) != 0) return false;
  return cftell(vf) == 0;
}

std::string in_dir(const char* dir, const char* name) { return std::string(dir) + "/" + name; }

// A fresh temporary file beside dir/name, to be renamed over it: removed at
// exit and on the usual signals until it is renamed or dropped.
std::string beside(const char* dir, const char* name) {
  std::string temp;
  int fd = xpt_temp_create(in_dir(dir, name), &temp);
  if (fd < 0) return {};
  ::close(fd);
  return temp;
}

// The most records a chain of this value file can hold: a longer walk is a
// loop in a damaged file.
long chain_limit(int vf) {
  if (cfseek(vf, 0, SEEK_END) != 0) return 0;
  long size = cftell(vf);
  // Dividing by the smaller record size keeps this an upper bound for both formats: a header and
  // ten 20-byte records make 208 bytes, giving a limit of 14.
  return size < 0 ? 0 : size / kRecord0 + 1;
}

// Iteration state (one iteration per process).
long g_cursor = -1;
// Records the current walk may still visit; it starts at chain_limit, so a looping chain runs out.
long g_steps = 0;
// The record handed to callers. Its value is owned here and freed at the next WDBpropInqNext.
WDBproperty g_found = {0, nullptr};

}  // namespace

// Works on a copy of the list file and a new value file: each used page's chain is followed in the
// old values, its live records are appended to the new ones, and the page's head is rewritten.
// Page numbers do not change, since they are the list ids.
int wdbPropStrip(const char* dir) {
  std::string lpath = in_dir(dir, "wdb.l"), vpath = in_dir(dir, "wdb.v");
  std::string lnew = beside(dir, "wdb.l");
  std::string vnew = beside(dir, "wdb.v");
  // Number 0 adds no error of its own. Emptied names are skipped, so a file already renamed into
  // place is not removed.
  auto fail = [&](int number, const char* detail) {
    if (number) PBpushError("stripGarbage", number, detail);
    if (!lnew.empty()) xpt_temp_remove(lnew);
    if (!vnew.empty()) xpt_temp_remove(vnew);
    return -2;
  };
  if (lnew.empty() || vnew.empty() || PBcopyFile(lnew.c_str(), lpath.c_str()) != 0) return fail(81, lpath.c_str());
  int32_t width = 8;
  int lf = CPageOpen(lnew.c_str(), &width, 1);
  if (lf < 0) return fail(81, lpath.c_str());
  int old = cfopen(vpath.c_str(), 2);
  if (old < 0) {
    PageClose(lf);
    return fail(0, nullptr);
  }
  int format = read_format(old);
  ::unlink(vnew.c_str());
  int nf = cfopen(vnew.c_str(), 1);
  bool ok = nf >= 0 && write_header(nf);
  int32_t lastInUse = -1;
  int32_t pages = PageLength(lf);
  for (int32_t n = 0; ok && n < pages; ++n) {
    unsigned char* p = PageRead(lf, n);
    if (!p) {
      PBpushError("stripGarbage", 87, lpath.c_str());
      ok = false;
      break;
    }
    if (p[4] == 1) {
      lastInUse = n;
      int32_t prev = -1;
      long at = page_head(p);
      long guard = 0, limit = chain_limit(old);
      while (ok && at >= 0) {
        Record r;
        // Running past the limit means the chain loops; the whole strip is then given up and the
        // old files stay.
        if (++guard > limit || !read_record(old, format, at, &r)) {
          ok = false;
          break;
        }
        if (r.inUse) {
          int32_t text = -1;
          if (r.len > 0) {
            char* t = read_text(old, r);
            long off = t ? append(nf, t, r.len) : -1;
            std::free(t);
            if (off < 0) {
              ok = false;
              break;
            }
            text = static_cast<int32_t>(off);
          }
          // Each copy links to the one written just before it, so the chain comes out reversed: C,
          // B, A is written as C with next -1, B pointing to C and A pointing to B, and the head
          // becomes A.
          long rec = append_record(nf, prev, r.type, text, r.len > 0 ? r.len : 0);
          if (rec < 0) {
            ok = false;
            break;
          }
          prev = static_cast<int32_t>(rec);
        }
        at = r.next;
      }
      xpt_put_be32s(p, prev);
      PageWrite(lf, n);
    }
    PageUnreserve(lf, n);
  }
  // Only unused pages behind the last used one can go. With lists 0, 2 and 3 in use out of six
  // pages, 5 and 4 are freed, while 1 stays because removing it would renumber 2 and 3.
  for (int32_t n = pages - 1; ok && n > lastInUse; --n) PageFree(lf, n);
  cfclose(old);
  // A failed close of the new value file counts as a failed write, so it must be checked before
  // anything is renamed.
  if (nf >= 0 && cfclose(nf) != 0) ok = false;
  if (PageClose(lf) != 0) {
    PBpushError("stripGarbage", 78, lpath.c_str());
    ok = false;
  }
  if (!ok) return fail(0, nullptr);
  // Both new files are complete: put them in place.
  if (PBrenameFile(vnew.c_str(), vpath.c_str()) != 0) return fail(0, nullptr);
  xpt_temp_forget(vnew);
  // The file now stands under its real name; clearing the temporary name keeps fail from touching
  // it if the second rename fails.
  vnew.clear();
  if (PBrenameFile(lnew.c_str(), lpath.c_str()) != 0) return fail(0, nullptr);
  xpt_temp_forget(lnew);
  return 0;
}

int WDBpropertyOpen(int slot, int cachePages) {
  WDBdatabase& db = openDBs[slot];
  WDBpropState& ps = db.prop;
  // Handles start at -1 so that WDBpropertyDestroy can tell which files were really opened.
  ps = {-1, -1, nullptr, nullptr, 1, 0, 0, 0, 0};
  std::string lreal = in_dir(db.path, "wdb.l"), vreal = in_dir(db.path, "wdb.v");
  bool exists = PBfileExists(lreal.c_str());
  std::string lpath = lreal, vpath = vreal;
  if (!db.writable) {
    const char* t = db.tmpDir ? PBformTmpFile(db.tmpDir) : nullptr;
    if (!t) return -2;
    lpath = t;
    t = PBformTmpFile(db.tmpDir);
    if (!t) {
      ::unlink(lpath.c_str());
      return -2;
    }
    vpath = t;
    // The slot owns these names; close and destroy need them to remove the working copies.
    ps.workListPath = PBcopyStr(lpath.c_str());
    ps.workValuePath = PBcopyStr(vpath.c_str());
    if (exists) {
      if (PBcopyFile(lpath.c_str(), lreal.c_str()) != 0 || PBcopyFile(vpath.c_str(), vreal.c_str()) != 0) {
        WDBpropertyDestroy(slot);
        return -2;
      }
    } else {
      ::unlink(lpath.c_str());
      ::unlink(vpath.c_str());
    }
  }
  ps.valueFile = cfopen(vpath.c_str(), exists ? 2 : 1);
  if (db.tmpDir && !getQRB_tmpdir()) setQRB_tmpdir(db.tmpDir);
  // The page layer gets the width by pointer and the value is tested again below, because list
  // pages must be exactly 8 bytes.
  int32_t width = 8;
  if (ps.valueFile >= 0) ps.listFile = CPageOpen(lpath.c_str(), &width, cachePages > 0 ? cachePages : 1);
  if (ps.valueFile < 0 || ps.listFile < 0 || width != 8) {
    PBpushError("WDBpropertyOpen", 81, vpath.c_str());
    db.openParts |= WDB_PROPERTIES;
    WDBpropertyDestroy(slot);
    return -2;
  }
  // A value file just created has no header yet; it gets one at once and so starts in format 1.
  if (empty_file(ps.valueFile)) {
    if (!write_header(ps.valueFile)) {
      db.openParts |= WDB_PROPERTIES;
      WDBpropertyDestroy(slot);
      return -2;
    }
    ps.format = 1;
  } else {
    ps.format = read_format(ps.valueFile);
  }
  db.openParts |= WDB_PROPERTIES;
  if (ps.format == 0) {
    // Convert an old value file: close, strip the real files, open again.
    char writable = db.writable;
    db.writable = 1;  // the list pages of the working copy are not needed
    if (writable) {
      if (WDBpropertyClose(slot) != 0) return -2;
    } else {
      db.writable = 0;
      WDBpropertyClose(slot);
    }
    db.writable = writable;
    if (wdbPropStrip(db.path) != 0) return -2;
    // The strip has written a format 1 header, so this second open does not reach the conversion
    // again.
    return WDBpropertyOpen(slot, cachePages);
  }
  return 0;
}

// For a slot that is not writable this throws the working copies away, and with them every change
// not saved, before fresh copies are made.
int WDBpropertyReload(int slot) {
  if (WDBpropertyClose(slot) != 0) return -2;
  return WDBpropertyOpen(slot, openDBs[slot].cachePages);
}

// Saving in place flushes the two open files. A slot that is not writable, or a save to another
// directory, copies list and value file to the target instead.
int WDBpropertySave(int slot, const char* dir) {
  WDBpropState* ps = state(slot);
  if (!ps) return -2;
  WDBdatabase& db = openDBs[slot];
  bool own = !dir || std::strcmp(dir, db.path) == 0;
  if (!dir) dir = db.path;
  // Only a save in place may be skipped; another directory needs its copy even when nothing
  // changed.
  if (!ps->changed && own) return 0;
  // The files are still open here, so the strip is only noted and left to the close.
  if (own && ps->deleted) ps->stripNeeded = 1;
  bool reopened = true;
  if (!db.writable || !own) {
    std::string l = in_dir(dir, "wdb.l"), v = in_dir(dir, "wdb.v");
    if (PageFlushCopy(ps->listFile, l.c_str()) != 0) {
      PBpushError("WDBpropertySave", 85, l.c_str());
      return -2;
    }
    std::string work = db.writable ? in_dir(db.path, "wdb.v") : ps->workValuePath;
    // The value file is closed before it is copied, so that the copy holds all that was written to
    // it.
    cfclose(ps->valueFile);
    int rc = PBcopyFile(v.c_str(), work.c_str());
    ps->valueFile = cfopen(work.c_str(), 2);
    reopened = ps->valueFile >= 0;
    // Tested only after the reopen, so that a failed copy still leaves the slot with its value
    // file.
    if (rc != 0) return -2;
  } else {
    if (PageFlush(ps->listFile) != 0) {
      PBpushError("WDBpropertySave", 85, db.path);
      return -2;
    }
    cfflush(ps->valueFile);
  }
  if (!own) {
    if (!reopened) return -2;
    // The copy is not open in this slot, so it can be stripped at once. The slot's own flags stay
    // as they are, because its own files have not been saved.
    if (ps->changed && ps->deleted && wdbPropStrip(dir) != 0) return -2;
    return 0;
  }
  // The deleted flag is kept: the dead records are still in the file until a strip.
  ps->changed = 0;
  return reopened ? 0 : -2;
}

int WDBpropertyClose(int slot) {
  WDBpropState* ps = state(slot);
  if (!ps) return -2;
  WDBdatabase& db = openDBs[slot];
  int result = 0;
  if (db.writable) {
    if (PageClose(ps->listFile) != 0) {
      PBpushError("WDBpropertyClose", 78, db.path);
      result = -2;
    }
    if (ps->deleted) ps->stripNeeded = 1;
  } else {
    // The list pages of a working copy are discarded, not written back.
    PageDestroy(ps->listFile);
  }
  ps->listFile = -1;
  if (ps->valueFile >= 0 && cfclose(ps->valueFile) != 0) {
    PBpushError("WDBpropertyClose", 78, db.path);
    result = -2;
  }
  ps->valueFile = -1;
  if (!db.writable && ps->workValuePath) ::unlink(ps->workValuePath);
  std::free(ps->workValuePath);
  std::free(ps->workListPath);
  ps->workValuePath = ps->workListPath = nullptr;
  // The strip replaces both files, so it runs only after both are closed, and only if both closes
  // succeeded. A slot that is not writable gets here with the flag set only when a save put its
  // deletions into the real files.
  if (ps->stripNeeded && result == 0 && wdbPropStrip(db.path) != 0) result = -2;
  ps->stripNeeded = 0;
  db.openParts &= ~WDB_PROPERTIES;
  return result;
}

int WDBpropertyCopy(const char* dst, const char* src) {
  // Both copies are tried even if the first fails.
  int a = copyFile(dst, src, "wdb.l");
  int b = copyFile(dst, src, "wdb.v");
  return a == 0 && b == 0 ? 0 : -2;
}

int WDBpropertyDeleteFile(const char* dir) {
  int result = 0;
  for (const char* name : {"wdb.l", "wdb.v"}) {
    std::string p = in_dir(dir, name);
    // A file that is not there is no error.
    if (PBfileExists(p.c_str()) && PBunlink(p.c_str()) != 0) result = -2;
  }
  return result;
}

// Uses the slot directly instead of state(), because it must also clean up an open that stopped
// halfway. Handles and names are reset, so a second call finds nothing to release.
int WDBpropertyDestroy(int slot) {
  WDBdatabase& db = openDBs[slot];
  WDBpropState& ps = db.prop;
  if (ps.listFile >= 0) PageDestroy(ps.listFile);
  if (ps.valueFile >= 0) cfdestroy(ps.valueFile);
  ps.listFile = ps.valueFile = -1;
  if (ps.workListPath) ::unlink(ps.workListPath);
  if (ps.workValuePath) ::unlink(ps.workValuePath);
  std::free(ps.workListPath);
  std::free(ps.workValuePath);
  ps.workListPath = ps.workValuePath = nullptr;
  bool was_open = db.openParts & WDB_PROPERTIES;
  db.openParts &= ~WDB_PROPERTIES;
  // A destroy of an open part also removes the database's files; a failed
  // open only discards its own working state.
  return was_open && db.writable ? WDBpropertyDeleteFile(db.path) : 0;
}

// The search starts at the hint, below which no page is free, and takes the first unused page, so
// ids of deleted lists are given out again.
int WDBpropListNew(int slot) {
  WDBpropState* ps = state(slot);
  if (!ps) return -1;
  int32_t n = ps->hint;
  unsigned char* p = nullptr;
  for (; n < PageLength(ps->listFile); ++n) {
    p = PageRead(ps->listFile, n);
    if (!p) return -1;
    // Leaves the loop with the page still reserved; a null p after the loop means that no free
    // page was found.
    if (p[4] == 0) break;
    PageUnreserve(ps->listFile, n);
    p = nullptr;
  }
  if (!p) {
    n = PageNew(ps->listFile, &p);
    if (n < 0) return -1;
  }
  // The reused page may still hold the head of the deleted list; -1 keeps that chain from coming
  // back.
  xpt_put_be32s(p, -1);
  p[4] = 1;
  PageWrite(ps->listFile, n);
  PageUnreserve(ps->listFile, n);
  ps->hint = n + 1;
  ps->changed = 1;
  return n;
}

int WDBpropListDelete(int slot, int list) {
  WDBpropState* ps = state(slot);
  if (!ps || list < 0 || list >= PageLength(ps->listFile)) return -2;
  unsigned char* p = PageRead(ps->listFile, list);
  if (!p) return -2;
  p[4] = 0;
  PageWrite(ps->listFile, list);
  PageUnreserve(ps->listFile, list);
  ps->changed = ps->deleted = 1;
  // Keeps the hint at or below the lowest free page: with hint 7, deleting list 3 moves it to 3.
  if (list < ps->hint) ps->hint = list;
  return 0;
}

// Writes the text, then the record, then the head, so each link points to data already stored.
int WDBpropInsert(int slot, int list, const WDBproperty* property) {
  WDBpropState* ps = state(slot);
  if (!ps || !property || list < 0 || list >= PageLength(ps->listFile)) return -2;
  unsigned char* p = PageRead(ps->listFile, list);
  if (!p) return -2;
  int32_t text = -1, len = 0;
  int result = -2;
  if (property->value) {
    // The zero is counted, so an empty value has length 1 and stays distinct from no value, which
    // has length 0.
    size_t n = std::strlen(property->value) + 1;
    long at = n <= 0x7fffffff ? append(ps->valueFile, property->value, static_cast<long>(n)) : -1;
    if (at >= 0 && at <= 0x7fffffff) {
      text = static_cast<int32_t>(at);
      len = static_cast<int32_t>(n);
    } else {
      // Marks a failed or too distant write; -1 already means that the property has no value.
      text = -2;
    }
  }
  if (text != -2) {
    long rec = append_record(ps->valueFile, page_head(p), property->type, text, len);
    if (rec >= 0 && rec <= 0x7fffffff) {
      // Only a whole record becomes the list's head: a failed write leaves
      // the previous chain in place.
      xpt_put_be32s(p, static_cast<int32_t>(rec));
      PageWrite(ps->listFile, list);
      ps->changed = 1;
      result = 0;
    }
  }
  PageUnreserve(ps->listFile, list);
  return result;
}

int WDBpropDelete(int slot, int list, const WDBproperty* property) {
  WDBpropState* ps = state(slot);
  if (!ps || !property || list < 0 || list >= PageLength(ps->listFile)) return -2;
  unsigned char* p = PageRead(ps->listFile, list);
  if (!p) return -2;
  bool inUse = p[4] == 1;
  long at = page_head(p);
  // Only the head was needed; the chain itself lives in the value file, so the page can go before
  // the walk.
  PageUnreserve(ps->listFile, list);
  if (!inUse) return 0;
  long guard = 0, limit = chain_limit(ps->valueFile);
  while (at >= 0 && ++guard <= limit) {
    Record r;
    if (!read_record(ps->valueFile, ps->format, at, &r)) break;
    bool match = r.type == property->type;
    if (match && property->value) {
      long want = static_cast<long>(std::strlen(property->value)) + 1;
      // Comparing lengths first saves reading texts that cannot match.
      char* t = r.len == want ? read_text(ps->valueFile, r) : nullptr;
      match = t && std::strcmp(t, property->value) == 0;
      std::free(t);
    }
    if (match) {
      unsigned char zero = 0;
      // Byte 14 is the in-use byte. The rest of the record stays, so the chain still leads through
      // it, and the walk goes on to mark further matches.
      if (cfseek(ps->valueFile, at + 14, SEEK_SET) != 0 || cfwrite(ps->valueFile, &zero, 1) != 1) break;
    }
    at = r.next;
  }
  // Set even when nothing matched; the cost is a strip that finds nothing to drop.
  ps->changed = ps->deleted = 1;
  return 0;
}

WDBproperty* WDBpropInqFirst(int slot, int list, int type) {
  WDBpropState* ps = state(slot);
  g_cursor = -1;
  if (!ps || list < 0 || list >= PageLength(ps->listFile)) return nullptr;
  unsigned char* p = PageRead(ps->listFile, list);
  if (!p) return nullptr;
  bool inUse = p[4] == 1;
  g_cursor = inUse ? page_head(p) : -1;
  g_steps = chain_limit(ps->valueFile);
  PageUnreserve(ps->listFile, list);
  return inUse ? WDBpropInqNext(slot, list, type) : nullptr;
}

WDBproperty* WDBpropInqNext(int slot, int /*list*/, int type) {
  std::free(g_found.value);
  g_found.value = nullptr;
  WDBpropState* ps = state(slot);
  if (!ps) return nullptr;
  while (g_cursor >= 0 && g_steps-- > 0) {
    Record r;
    if (!read_record(ps->valueFile, ps->format, g_cursor, &r)) {
      g_cursor = -1;
      return nullptr;
    }
    // The cursor moves on before the filter, so a skipped record is not read again.
    g_cursor = r.next;
    if (!r.inUse || (type != -1 && r.type != type)) continue;
    g_found.type = r.type;
    if (r.text >= 0 && r.len > 0) {
      g_found.value = read_text(ps->valueFile, r);
      if (!g_found.value) {
        g_cursor = -1;
        return nullptr;
      }
    }
    return &g_found;
  }
  return nullptr;
}
