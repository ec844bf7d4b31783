// Messages part: wdb.m and wdb.mt, their streams and working copies,
// writing, reading, clearing and formatting messages.
#include "tester/wdb/message.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/pin.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/tester.h"
#include "tester/wdb/timeplate.h"
#include "tester/wdb/wdbsignal.h"

// Keeps a message log and its text records per open database in two plain text files, each reached
// through one stdio stream that open_file switches between appending and reading. Writers collect
// parameters in the slot, then append one flushed record; readers parse into the slot's single
// current message, so a returned pointer lasts until the next read. A read-only database works on
// temporary copies, which WDBmessageSave carries to a directory. Open comes before the other
// calls, and WDBmessageFirst before WDBmessageNext, which depends on its filter and position. The
// flag below tells a damaged file from a plain end.
char wdbMessageError = 0;

namespace {

constexpr int kVersion = 2;
constexpr int kLineMax = 511;  // a wdb.mt text line, the format buffer

// A set work path is used in place of the file in the database directory. The slot owns both the
// string and the file it names and drops them on close. forReading holds the mode fp was opened
// in, so open_file can tell whether it must switch.
struct Stream {
  FILE* fp = nullptr;
  char* work = nullptr;  // working copy (read-only databases)
  char forReading = 0;
};

// lastRead is the offset after the last record parsed, lastReturned the offset after the last one
// that a scan or find handed out. With kinds 2, 5, 2 and filter 2, the second scan parses two
// records and moves lastReturned once. params backs the current message and pending the one being
// built, so reading does not disturb collected parameters.
struct MsgState {
  Stream m, t;
  long lastRead = 0;
  long lastReturned = 0;
  std::vector<long> positions;
  bool positionsBuilt = false;
  WDBmessage current{0, 0, 0, nullptr};
  WDBmsgParam params[WDB_MSG_MAX_PARAMS]{};
  int filter = -1;
  WDBmsgParam pending[WDB_MSG_MAX_PARAMS]{};
  int pendingCount = 0;
  WDBtimeStamp stamp{-1, 0, 0, 0, 0, 0};
};

MsgState g_msg[WDB_MAX_OPEN];

std::string in(const char* dir, const char* name) { return std::string(dir) + "/" + name; }

void close_fp(FILE* f) {
  if (!f) return;
  if (WDBisFsyncSet()) {
    std::fflush(f);
    ::fsync(::fileno(f));
  }
  std::fclose(f);
}

// Frees the texts the current message owns.
void clear_current(MsgState& s) {
  for (int i = 0; i < s.current.paramCount; ++i) {
    std::free(s.params[i].text);
    s.params[i].text = nullptr;
  }
  s.current.paramCount = 0;
  s.current.params = s.params;
}

// Drops the pending parameters. Text of kind 6 belongs to the slot from WDBmessageParam on and is
// freed here; text of kind 9 stays the caller's, so just the pointer is cleared.
void yank(MsgState& s) {
  for (int i = 0; i < s.pendingCount; ++i)
    if (s.pending[i].kind == 6) std::free(s.pending[i].text);
  for (int i = 0; i < s.pendingCount; ++i) s.pending[i].text = nullptr;
  s.pendingCount = 0;
}

// Opens one of the two files in mode "r" or "a" (see the file comment of
// message.h); false (error flag set) when no stream results.
bool open_file(int db, Stream& st, const char* name, bool reading, bool keepWork = false) {
  // A stream already open in the wanted mode is reused with its position unchanged, so readers
  // must seek or rewind themselves. A stream in the other mode is closed and reopened on the same
  // path, and a missing one is opened on a path chosen below.
  const char* mode = reading ? "r" : "a";
  if (st.fp && st.forReading != (reading ? 1 : 0)) {
    // Closing writes out buffered appends, so the reopened stream sees them.
    close_fp(st.fp);
    st.fp = nullptr;
    const char* path = st.work;
    std::string own;
    if (!path) own = in(openDBs[db].path, name), path = own.c_str();
    st.fp = std::fopen(path, mode);
  } else if (!st.fp) {
    std::string path;
    if (openDBs[db].writable) {
      path = in(openDBs[db].path, name);
    } else if (keepWork && st.work) {
      path = st.work;
    } else {
      // This copies the directory's file afresh and discards the earlier working copy with its
      // edits. Callers that have just written the working copy pass keepWork to avoid that.
      char* copy = BackupFile(openDBs[db].path, name, openDBs[db].tmpDir ? openDBs[db].tmpDir : "/tmp");
      if (!copy) {
        wdbMessageError = 1;
        return false;
      }
      if (st.work) {
        ::unlink(st.work);
        std::free(st.work);
      }
      st.work = copy;
      path = copy;
    }
    st.fp = std::fopen(path.c_str(), mode);
  }
  st.forReading = reading ? 1 : 0;
  if (!st.fp) wdbMessageError = 1;
  return st.fp != nullptr;
}

std::string target_path(int db, const Stream& st, const char* name) {
  return st.work ? std::string(st.work) : in(openDBs[db].path, name);
}

// ---- tokens ----

void skip_space(FILE* f) {
  int c;
  while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
  }
  if (c != EOF) std::ungetc(c, f);
}

// Reads a decimal int; false at the end or on anything else.
bool read_int(FILE* f, int32_t* v) {
  skip_space(f);
  int c = std::fgetc(f);
  bool neg = false;
  if (c == '-' || c == '+') neg = c == '-', c = std::fgetc(f);
  if (c == EOF || !std::isdigit(c)) {
    if (c != EOF) std::ungetc(c, f);
    return false;
  }
  long long n = 0;
  while (c != EOF && std::isdigit(c)) {
    n = n * 10 + (c - '0');
    // Stops before n can overflow. 2147483648 is let through here because it is valid after a
    // minus sign; the range check after negation refuses it when positive.
    if (n > 2147483648LL) return false;
    c = std::fgetc(f);
  }
  if (c != EOF) std::ungetc(c, f);
  if (neg) n = -n;
  if (n > 2147483647LL || n < -2147483648LL) return false;
  *v = static_cast<int32_t>(n);
  return true;
}

bool read_word(FILE* f, std::string* w) {
  skip_space(f);
  w->clear();
  int c;
  while ((c = std::fgetc(f)) != EOF && !std::isspace(c)) w->push_back(static_cast<char>(c));
  if (c != EOF) std::ungetc(c, f);
  return !w->empty();
}

// A text between double quotes.
bool read_quoted(FILE* f, char** out) {
  skip_space(f);
  if (std::fgetc(f) != '"') return false;
  std::string t;
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '"') t.push_back(static_cast<char>(c));
  if (c != '"') return false;
  *out = PBcopyStr(t.c_str());
  return *out != nullptr;
}

// A text that survives the round trip through the files.
bool readable_text(const char* t, size_t max) {
  // The file format has no escapes: read_quoted ends at the next double quote, and the text
  // records are read line by line. Empty is refused as well, because in a text record an empty
  // string stands for an absent text.
  if (!t || !*t) return false;
  size_t n = std::strlen(t);
  return n <= max && !std::strchr(t, '"') && !std::strchr(t, '\n') && !std::strchr(t, '\r');
}

// The kind decides the form of the value, and read_message must mirror it: quoted text for 6 and
// 9, one word of digits for 11, a decimal int for the rest of 0..16. A kind outside that range is
// written with no value and read back the same way.
bool write_param(FILE* f, const WDBmsgParam& p) {
  if (std::fprintf(f, "%d ", p.kind) < 0) return false;
  if (p.kind == 6 || p.kind == 9) return std::fprintf(f, "\"%s\" ", p.text) >= 0;
  if (p.kind == 11) return std::fprintf(f, "%s ", TIMEtoa(TIME{p.value, p.value2})) >= 0;
  if (p.kind >= 0 && p.kind <= 16) return std::fprintf(f, "%d ", p.value) >= 0;
  return true;
}

bool write_message(FILE* f, const WDBmessage& m) {
  if (std::fprintf(f, "%d %d %d ", m.kind, m.code, m.paramCount) < 0) return false;
  for (int i = 0; i < m.paramCount; ++i)
    if (!write_param(f, m.params[i])) return false;
  return std::fputc('\n', f) != EOF;
}

bool write_text_record(FILE* f, const WDBmessageText& t) {
  if (std::fprintf(f, "%d %d %d ", t.kind, t.code, t.paramKindCount) < 0) return false;
  for (int i = 0; i < t.paramKindCount; ++i)
    if (std::fprintf(f, "%d ", t.paramKinds[i]) < 0) return false;
  if (std::fprintf(f, "%d %d\n", t.low, t.high) < 0) return false;
  // All five lines are written even when a text is null, since the reader expects exactly five; ""
  // becomes null again on reading.
  for (char* x : t.texts)
    if (std::fprintf(f, "\"%s\"\n", x ? x : "") < 0) return false;
  return true;
}

// The end of the file and a damaged record are kept apart so that callers set wdbMessageError for
// damage alone.
enum { READ_OK, READ_END, READ_BAD };

// Reads one message into the slot's current record.
int read_message(int db, FILE* f) {
  MsgState& s = g_msg[db];
  clear_current(s);
  int32_t kind = 0, code = 0, count = 0;
  // The end counts as READ_END just when nothing but white space is left. A file that stops inside
  // a record gives READ_BAD.
  skip_space(f);
  int c = std::fgetc(f);
  if (c == EOF) return READ_END;
  std::ungetc(c, f);
  if (!read_int(f, &kind) || !read_int(f, &code) || !read_int(f, &count)) return READ_BAD;
  // A count above the 20 slots is a damaged record: never read past them.
  if (count < 0 || count > WDB_MSG_MAX_PARAMS) return READ_BAD;
  s.current.kind = kind;
  s.current.code = code;
  for (int i = 0; i < count; ++i) {
    WDBmsgParam& p = s.params[i];
    p = WDBmsgParam{0, 0, 0, nullptr};
    // Raised before the parameter is parsed, so that clear_current also frees the texts of a
    // record that turns out to be damaged halfway.
    s.current.paramCount = i + 1;
    if (!read_int(f, &p.kind)) return READ_BAD;
    if (p.kind == 6 || p.kind == 9) {
      if (!read_quoted(f, &p.text)) return READ_BAD;
    } else if (p.kind == 11) {
      std::string w;
      if (!read_word(f, &w)) return READ_BAD;
      for (char ch : w)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return READ_BAD;
      TIME t = atoTIME(w.c_str());
      p.value = t.hi, p.value2 = t.lo;
    } else if (p.kind >= 0 && p.kind <= 16) {
      if (!read_int(f, &p.value)) return READ_BAD;
    }
  }
  s.current.paramCount = count;
  // Moves after a complete record alone; a damaged one leaves the previous offset in place.
  s.lastRead = std::ftell(f);
  return READ_OK;
}

// Writes the keyword line of wdb.m.
bool write_m_header(FILE* f, const WDBtimeStamp& stamp) {
  const char* st = WDBtimeStampString(&stamp);
  return std::fprintf(f, "MESSAGES %d %s\n", kVersion, st ? st : "") >= 0;
}

// Opens both files for appending, which creates missing ones, and gives empty ones their header.
// Both streams must be closed beforehand, because their pointers are simply reset here. The
// position index is dropped too, since its offsets may not fit the files opened now.
int open_both(int db, bool keepWork = false) {
  MsgState& s = g_msg[db];
  wdbMessageError = 0;
  s.positions.clear();
  s.positionsBuilt = false;
  s.m.fp = s.t.fp = nullptr;
  if (!open_file(db, s.m, "wdb.m", false, keepWork)) return -2;
  bool ok = true;
  // The initial position of an append stream is up to the C library, so the seek makes ftell
  // report the real size; 0 means a new or emptied file that needs a header.
  std::fseek(s.m.fp, 0, SEEK_END);
  if (std::ftell(s.m.fp) == 0) {
    s.stamp = WDBtimeStampMake();
    ok = write_m_header(s.m.fp, s.stamp) && std::fflush(s.m.fp) == 0;
  }
  if (!open_file(db, s.t, "wdb.mt", false, keepWork)) return -2;
  std::fseek(s.t.fp, 0, SEEK_END);
  if (std::ftell(s.t.fp) == 0)
    ok = std::fprintf(s.t.fp, "MESSAGETEXT %d\n", kVersion) >= 0 && std::fflush(s.t.fp) == 0 && ok;
  yank(s);
  s.filter = -1;
  openDBs[db].openParts |= WDB_MESSAGES;
  if (!ok) wdbMessageError = 1;
  return ok ? 0 : -2;
}

void close_streams(MsgState& s) {
  close_fp(s.m.fp);
  close_fp(s.t.fp);
  s.m.fp = s.t.fp = nullptr;
}

// Empties both files down to their headers (a new time stamp). A database
// that is not writable empties its working copies and leaves the files of
// its directory alone.
int reset_files(int db) {
  MsgState& s = g_msg[db];
  if (openDBs[db].writable || !s.m.work || !s.t.work) {
    WDBmessageDestroy(db);
    return open_both(db);
  }
  // The working copies are truncated in place and reopened with keepWork. Without it open_file
  // would copy the directory's files again and bring the old messages back.
  close_streams(s);
  for (Stream* st : {&s.m, &s.t}) {
    FILE* f = std::fopen(st->work, "w");
    if (!f) {
      wdbMessageError = 1;
      return -2;
    }
    std::fclose(f);
  }
  return open_both(db, true);
}

// Reads the header of wdb.m (rebuilding files of an older version); the
// offset of the first message, or -1 with the error flag set.
long header_read(int db) {
  MsgState& s = g_msg[db];
  if (!open_file(db, s.m, "wdb.m", true)) return -1;
  std::clearerr(s.m.fp);
  std::rewind(s.m.fp);
  std::string word;
  int32_t version = -1;
  bool keyword = read_word(s.m.fp, &word) && word == "MESSAGES";
  bool have_version = keyword && read_int(s.m.fp, &version);
  if (!keyword || !have_version || version > kVersion) {
    // Unreadable or from a newer writer: leave the files alone.
    wdbMessageError = 1;
    return -1;
  }
  // Older contents are not converted: reset_files empties both files down to new headers, so the
  // messages and texts in them are gone and the log continues as version 2. The stream is then
  // open for appending and has to be switched back to reading.
  if (version < kVersion) {
    std::fprintf(stderr, "...Updating message file from version %d to %d\n", version, kVersion);
    if (reset_files(db) != 0) return -1;
    if (!open_file(db, s.m, "wdb.m", true)) return -1;
    std::rewind(s.m.fp);
    if (!read_word(s.m.fp, &word) || !read_int(s.m.fp, &version)) {
      wdbMessageError = 1;
      return -1;
    }
  }
  s.stamp = readTimeStamp(s.m.fp);
  if (s.stamp.year == -1) {
    wdbMessageError = 1;
    return -1;
  }
  long at = std::ftell(s.m.fp);
  s.lastRead = at;
  return at;
}

bool matches(int filter, int kind) { return filter == -1 || filter == kind; }

// Reads messages until one of the kind filter; null at the end / on error.
WDBmessage* scan_to(int db, int filter) {
  MsgState& s = g_msg[db];
  for (;;) {
    int r = read_message(db, s.m.fp);
    if (r == READ_END) return nullptr;
    if (r == READ_BAD) {
      wdbMessageError = 1;
      return nullptr;
    }
    if (matches(filter, s.current.kind)) {
      // Skipped messages move lastRead but not lastReturned, which is where WDBmessageNext
      // resumes.
      s.lastReturned = s.lastRead;
      return &s.current;
    }
  }
}

// The operations below need the part open (bit 0x40).
bool part_open(int db) { return db >= 0 && db < WDB_MAX_OPEN && (openDBs[db].openParts & WDB_MESSAGES); }

const char* object_name(const char* name, const char* missing) { return name ? name : missing; }

}  // namespace

// ---- part operations ----

int WDBmessageOpen(int db) {
  if (db < 0 || db >= WDB_MAX_OPEN || !openDBs[db].path) return -2;
  return open_both(db);
}

int WDBmessageReload(int db) {
  if (WDBmessageClose(db) != 0) return -2;
  return WDBmessageOpen(db);
}

int WDBmessageSave(int db, const char* dir) {
  MsgState& s = g_msg[db];
  // A writable database has nothing to save, because inserts append to the files in its directory
  // and flush at once. Otherwise the working copies are copied out, after a flush so that they are
  // complete. If one copy fails, the other is still tried.
  if (openDBs[db].writable) return 0;
  if (!dir) dir = openDBs[db].path;
  if (s.m.fp) std::fflush(s.m.fp);
  if (s.t.fp) std::fflush(s.t.fp);
  int rc = 0;
  for (auto [st, name] : {std::pair{&s.m, "wdb.m"}, std::pair{&s.t, "wdb.mt"}}) {
    if (!st->work) continue;
    if (PBcopyFile(in(dir, name).c_str(), st->work) != 0) rc = -2;
  }
  return rc;
}

int WDBmessageCopy(const char* dst, const char* src) {
  if (!PBfileExists(dst)) return 0;
  int rc = 0;
  for (const char* n : {"wdb.m", "wdb.mt"})
    if (copyFile(dst, src, n) != 0) rc = -2;
  return rc;
}

// Deletes the working copies, so for a read-only database messages inserted since the last
// WDBmessageSave are lost. WDBmessageReload goes through here and loses them as well.
int WDBmessageClose(int db) {
  MsgState& s = g_msg[db];
  close_streams(s);
  for (Stream* st : {&s.m, &s.t})
    if (st->work) {
      ::unlink(st->work);
      std::free(st->work);
      st->work = nullptr;
    }
  clear_current(s);
  yank(s);
  s.positions.clear();
  s.positionsBuilt = false;
  openDBs[db].openParts &= ~WDB_MESSAGES;
  return 0;
}

int WDBmessageDestroy(int db) {
  MsgState& s = g_msg[db];
  close_streams(s);
  if (openDBs[db].path) WDBmessageDeleteFile(openDBs[db].path);
  for (Stream* st : {&s.m, &s.t})
    if (st->work) {
      ::unlink(st->work);
      std::free(st->work);
      st->work = nullptr;
    }
  return 0;
}

int WDBmessageDeleteFile(const char* dir) {
  if (!dir) return 0;
  for (const char* n : {"wdb.m", "wdb.mt"}) ::unlink(in(dir, n).c_str());
  return 0;
}

namespace {
int msg_open(int db, int, int) { return WDBmessageOpen(db); }
}  // namespace

const WDBpartOps wdbMessageOps = {msg_open,         WDBmessageReload, WDBmessageSave,      WDBmessageCopy,
                                  WDBmessageClose,  [](int db) { WDBmessageDestroy(db); return 0; },
                                  WDBmessageDeleteFile};

// ---- writing ----

int WDBmessageParam(int db, const WDBmsgParam* param) {
  // Copies the struct but not the text it points to. On success a kind 6 text, which must come
  // from malloc, passes to the slot; on -2 it stays with the caller. A kind 9 text must remain
  // valid until the insert or the yank.
  MsgState& s = g_msg[db];
  if (!param || s.pendingCount >= WDB_MSG_MAX_PARAMS) return -2;
  s.pending[s.pendingCount++] = *param;
  return 0;
}

int WDBmessageParamYank(int db) {
  yank(g_msg[db]);
  return 0;
}

int WDBmessageInsert(int db, int kind, int code) {
  if (!part_open(db)) return -2;
  MsgState& s = g_msg[db];
  wdbMessageError = 0;
  for (int i = 0; i < s.pendingCount; ++i) {
    const WDBmsgParam& p = s.pending[i];
    // Checked before the file is touched, so a refused message leaves no partial line. The largest
    // size_t means no length limit: message texts are read character by character, not into a line
    // buffer.
    if ((p.kind == 6 || p.kind == 9) && !readable_text(p.text, static_cast<size_t>(-1))) {
      yank(s);
      return -2;
    }
  }
  if (!open_file(db, s.m, "wdb.m", false)) {
    yank(s);
    return -2;
  }
  WDBmessage m{kind, code, s.pendingCount, s.pending};
  // The flush makes a write error show up in this call instead of at some later close.
  bool ok = write_message(s.m.fp, m) && std::fflush(s.m.fp) == 0;
  yank(s);
  if (!ok) wdbMessageError = 1;
  return ok ? 0 : -2;
}

int WDBmessageTextInsert(int db, const WDBmessageText* t) {
  if (!part_open(db)) return -2;
  MsgState& s = g_msg[db];
  wdbMessageError = 0;
  if (!t || t->paramKindCount < 0 || t->paramKindCount > WDB_MSG_MAX_PARAMS) return -2;
  // A text line holds the two quotes in its 511 characters.
  for (char* x : t->texts)
    if (x && *x && !readable_text(x, kLineMax - 2)) return -2;
  if (!open_file(db, s.t, "wdb.mt", false)) return -2;
  bool ok = write_text_record(s.t.fp, *t) && std::fflush(s.t.fp) == 0;
  if (!ok) wdbMessageError = 1;
  return ok ? 0 : -2;
}

namespace {

// Reads one text record; READ_END at the end of the file.
int read_text_record(FILE* f, WDBmessageText* out) {
  *out = WDBmessageText{};
  // *out has just been reset without freeing, so the caller must have released earlier texts.
  // Texts read before a failure stay in *out, which is why callers run WDBmessageFreeText after
  // READ_BAD too.
  skip_space(f);
  int c = std::fgetc(f);
  if (c == EOF) return READ_END;
  std::ungetc(c, f);
  if (!read_int(f, &out->kind) || !read_int(f, &out->code) || !read_int(f, &out->paramKindCount))
    return READ_BAD;
  if (out->paramKindCount < 0 || out->paramKindCount > WDB_MSG_MAX_PARAMS) return READ_BAD;
  for (int i = 0; i < out->paramKindCount; ++i)
    if (!read_int(f, &out->paramKinds[i])) return READ_BAD;
  if (!read_int(f, &out->low) || !read_int(f, &out->high)) return READ_BAD;
  // The rest of the number line.
  while ((c = std::fgetc(f)) != EOF && c != '\n') {
  }
  // The buffer holds 511 characters, the line end and the terminator. The first character is taken
  // as the opening quote and the text runs to the next quote: the line "Pin @1" with its quotes
  // yields Pin @1, and a line of two quotes yields null.
  for (char*& x : out->texts) {
    char line[kLineMax + 2];
    if (!std::fgets(line, sizeof line, f)) return READ_BAD;
    size_t n = std::strlen(line);
    if (n && line[n - 1] == '\n') line[--n] = '\0';
    const char* b = line[0] ? line + 1 : line;
    const char* e = std::strchr(b, '"');
    std::string t(b, e ? static_cast<size_t>(e - b) : std::strlen(b));
    x = t.empty() ? nullptr : PBcopyStr(t.c_str());
  }
  return READ_OK;
}

// Opens wdb.mt for reading past its keyword and version.
bool text_rewind(int db) {
  MsgState& s = g_msg[db];
  if (!open_file(db, s.t, "wdb.mt", true)) return false;
  std::clearerr(s.t.fp);
  std::rewind(s.t.fp);
  std::string w;
  int32_t v = 0;
  if (!read_word(s.t.fp, &w) || w != "MESSAGETEXT" || !read_int(s.t.fp, &v)) {
    wdbMessageError = 1;
    return false;
  }
  return true;
}

}  // namespace

int WDBmessageClear(int db, int kind, int code) {
  if (!part_open(db)) return -2;
  MsgState& s = g_msg[db];
  wdbMessageError = 0;
  if (kind == -1) return reset_files(db) == 0 && !wdbMessageError ? 0 : -2;
  WDBtimeStamp stamp = s.stamp;
  // Reading the header comes first because it may create the working copy that target_path then
  // names, and because it loads the stamp that the rewritten file keeps.
  if (header_read(db) < 0) return -2;
  stamp = s.stamp;
  // wdb.m: the new file beside the target, renamed over it when complete.
  std::string target = target_path(db, s.m, "wdb.m");
  std::string dir = target.substr(0, target.rfind('/'));
  std::string base = target.substr(target.rfind('/') + 1);
  {
    wdb::SafeFile out;
    if (!out.open(dir.c_str(), base.c_str())) return wdbMessageError = 1, -2;
    bool ok = write_m_header(out.stream(), stamp);
    for (WDBmessage* m = WDBmessageFirst(db, -1); ok && m; m = WDBmessageNext(db))
      if (m->kind != kind || (code != -1 && m->code != code)) ok = write_message(out.stream(), *m);
    // The scan returns null for a damaged record as well as at the end. Without this check a
    // damaged log would be replaced by just the part before the damage.
    if (wdbMessageError) ok = false;
    // The old stream belongs to the file being replaced; it is closed before the commit so that
    // later calls open the new one.
    close_fp(s.m.fp);
    s.m.fp = nullptr;
    if (!ok || out.commit() != 0) {
      wdbMessageError = 1;
      open_file(db, s.m, "wdb.m", false, true);
      return -2;
    }
  }
  // wdb.mt: text records filtered by kind alone.
  target = target_path(db, s.t, "wdb.mt");
  dir = target.substr(0, target.rfind('/'));
  base = target.substr(target.rfind('/') + 1);
  {
    wdb::SafeFile out;
    if (!text_rewind(db) || !out.open(dir.c_str(), base.c_str())) return wdbMessageError = 1, -2;
    bool ok = std::fprintf(out.stream(), "MESSAGETEXT %d\n", kVersion) >= 0;
    for (;;) {
      WDBmessageText t;
      int r = read_text_record(s.t.fp, &t);
      if (r != READ_OK) {
        // Releases the texts a damaged record had already filled in.
        WDBmessageFreeText(&t);
        if (r == READ_BAD) ok = false;
        break;
      }
      if (t.kind != kind && ok) ok = write_text_record(out.stream(), t);
      WDBmessageFreeText(&t);
    }
    close_fp(s.t.fp);
    s.t.fp = nullptr;
    if (!ok || out.commit() != 0) wdbMessageError = 1;
  }
  // Reopen both for appending on the paths just written.
  open_file(db, s.m, "wdb.m", false, true);
  open_file(db, s.t, "wdb.mt", false, true);
  // Removing messages shifts the offsets of those behind them, so the index must be built again.
  s.positions.clear();
  s.positionsBuilt = false;
  return wdbMessageError ? -2 : 0;
}

// ---- reading ----

WDBmessage* WDBmessageFirst(int db, int kind) {
  if (!part_open(db)) return nullptr;
  wdbMessageError = 0;
  if (header_read(db) < 0) return nullptr;
  g_msg[db].filter = kind;
  return scan_to(db, kind);
}

WDBmessage* WDBmessageNext(int db) {
  MsgState& s = g_msg[db];
  // An insert switches the stream to appending, so inserting in the middle of a First/Next loop
  // makes the next call return null and ends the loop.
  if (!s.m.fp || !s.m.forReading) return nullptr;
  std::clearerr(s.m.fp);
  // Seeks instead of trusting the file position, so a wdbMessageReadAt between two calls does not
  // make the iteration skip or repeat messages.
  if (std::fseek(s.m.fp, s.lastReturned, SEEK_SET) != 0) return nullptr;
  return scan_to(db, s.filter);
}

// Runs a full scan with the slot's own filter, position and current message, so it must not be
// called inside a First/Next loop. A damaged record ends the count early with wdbMessageError set.
int WDBmessageCount(int db, int kind) {
  int n = 0;
  for (WDBmessage* m = WDBmessageFirst(db, kind); m; m = WDBmessageNext(db)) ++n;
  return n;
}

WDBmessage* WDBmessageIndex(int db, int kind, int n) {
  if (!part_open(db)) return nullptr;
  MsgState& s = g_msg[db];
  wdbMessageError = 0;
  if (!s.positionsBuilt) {
    long first = header_read(db);
    if (first < 0) return nullptr;
    // The vector starts with the offset of the first message and gains the end offset of each
    // match. With kind -1 and two messages it holds three offsets, so n may be 0 or 1 and n = 2
    // gives null.
    std::vector<long> pos{first};
    s.filter = kind;
    for (WDBmessage* m = scan_to(db, kind); m; m = WDBmessageNext(db)) pos.push_back(s.lastReturned);
    if (wdbMessageError) return nullptr;
    // Stored after a scan without errors alone, so a partial index is never kept.
    s.positions = std::move(pos);
    s.positionsBuilt = true;
  }
  // Entry n exists for n up to the count; the last one is the end of file.
  if (n < 0 || static_cast<size_t>(n) + 1 >= s.positions.size()) return nullptr;
  return wdbMessageReadAt(db, s.positions[static_cast<size_t>(n)]);
}

WDBmessage* WDBmessageFind(int db, int kind, int code) {
  MsgState& s = g_msg[db];
  // A filter of -1, as after opening, starts the search at the first message of kind, and that
  // call also sets the filter to kind. With any other filter the search goes on after the last
  // record parsed, so repeated calls step through the matches.
  if (s.filter == -1) {
    WDBmessage* m = WDBmessageFirst(db, kind);
    if (!m) return nullptr;
    if (m->code == code) return m;
  }
  if (!s.m.fp) return nullptr;
  std::clearerr(s.m.fp);
  if (std::fseek(s.m.fp, s.lastRead, SEEK_SET) != 0) return nullptr;
  for (;;) {
    int r = read_message(db, s.m.fp);
    if (r == READ_BAD) wdbMessageError = 1;
    if (r != READ_OK) return nullptr;
    if (s.current.code == code) {
      s.lastReturned = s.lastRead;
      return &s.current;
    }
  }
}

int WDBmessageTextFind(int db, int kind, int code, WDBmessageText* out) {
  if (!out) return -2;
  if (!part_open(db)) {
    *out = WDBmessageText{};
    out->code = -1;
    return -2;
  }
  wdbMessageError = 0;
  if (!text_rewind(db)) {
    *out = WDBmessageText{};
    out->code = -1;
    return -2;
  }
  // Searches from the top of the file on every call, so the earliest record for a kind and code
  // wins over ones appended later. Records that do not match are freed before the next is read.
  for (;;) {
    int r = read_text_record(g_msg[db].t.fp, out);
    if (r == READ_OK && out->kind == kind && out->code == code) return 0;
    WDBmessageFreeText(out);
    if (r != READ_OK) {
      if (r == READ_BAD) wdbMessageError = 1;
      out->code = -1;
      return -2;
    }
  }
}

void WDBmessageFreeText(WDBmessageText* text) {
  if (!text) return;
  for (char*& x : text->texts) {
    std::free(x);
    x = nullptr;
  }
}

const char* wdbMessageParamText(int db, const WDBmsgParam* p) {
  // One buffer serves all databases and is overwritten by the next call, so callers must use or
  // copy the result first. Kinds without a case, row ids among them, give an empty text.
  static std::string out;
  out.clear();
  switch (p->kind) {
    case 0: {
      WDBsignalRec* r = openDBs[db].signals ? WDBsignalInqByID(db, p->value) : nullptr;
      out = object_name(r ? r->name : nullptr, "<deleted>");
      break;
    }
    case 1: {
      WDBtimePlate* t = WDBtimePlateInqByID(db, p->value);
      out = object_name(t ? t->name : nullptr, "<deleted>");
      break;
    }
    case 2:
      if (p->value == -1) {
        out = "main";
      } else {
        const char* n = WDBsubrInqName(db, p->value);
        out = n ? n : "";
      }
      break;
    case 4: {
      WDBpinFormat* f = WDBpinFormatInqByID(db, p->value);
      out = object_name(f ? f->name : nullptr, "<deleted>");
      break;
    }
    case 5: {
      WDBtg* g = WDBtgInqByID(db, p->value);
      out = g ? g->name : "<deleted>";
      break;
    }
    case 6:
    case 9: out = p->text ? p->text : ""; break;
    // Channels are stored from zero and shown from one, so 0 prints as 1. Widening first keeps the
    // largest int32 from overflowing.
    case 7: out = std::to_string(static_cast<long long>(p->value) + 1); break;
    case 8:
    case 10:
    case 15:
    case 16: out = std::to_string(p->value); break;
    case 11: {
      char buf[64];
      TIME t{p->value, p->value2};
      if (PBformatTIME(buf, '?', -1, -1, &t) >= 0) out = buf;
      break;
    }
    case 12: out = p->value == 0 ? "INPUT" : p->value == 1 ? "OUTPUT" : p->value == 2 ? "BIDIR" : ""; break;
    case 13:
    case 14: {
      WDBsignalRec* r = openDBs[db].signals ? wdbScanElementInqByID(db, p->value) : nullptr;
      out = object_name(r ? r->name : nullptr, "<unknown>");
      break;
    }
    default: break;
  }
  return out.c_str();
}

const char* WDBmessageFormat(int db, const WDBmessage* m, const WDBmessageText* t, int n) {
  static char result[kLineMax + 1];
  if (!m || !t || n < 0 || n > 4 || !t->texts[n]) return nullptr;
  std::string out;
  for (const char* p = t->texts[n]; *p; ++p) {
    // The character after @ selects the parameter: @2 takes index 1. A placeholder beyond the
    // parameter count is copied as it stands, so with one parameter "@2" stays in the output.
    if (*p == '@' && p[1] >= '1' && p[1] - '1' < m->paramCount) {
      out += wdbMessageParamText(db, &m->params[p[1] - '1']);
      ++p;
    } else {
      out += *p;
    }
  }
  std::snprintf(result, sizeof result, "%s", out.c_str());
  return result;
}

// Points into the slot. The stamp is set when a new header is written or an existing one is read,
// so after opening an existing log it is current once a read call has run.
WDBtimeStamp* WDBmessageTimeStamp(int db) { return &g_msg[db].stamp; }

WDBmessage* wdbMessageReadAt(int db, long offset) {
  if (!part_open(db)) return nullptr;
  MsgState& s = g_msg[db];
  if (!open_file(db, s.m, "wdb.m", true)) return nullptr;
  // Any offset is accepted, so it must be the start of a record, as given by wdbMessageReadNext or
  // the position index. Appending keeps such offsets valid; WDBmessageClear does not.
  std::clearerr(s.m.fp);
  if (std::fseek(s.m.fp, offset, SEEK_SET) != 0) return nullptr;
  int r = read_message(db, s.m.fp);
  if (r == READ_BAD) wdbMessageError = 1;
  return r == READ_OK ? &s.current : nullptr;
}

// Begins a pass with wdbMessageReadNext: switches the stream to reading and leaves it at the first
// message.
long wdbMessageRewind(int db) {
  if (!part_open(db)) return -1;
  wdbMessageError = 0;
  return header_read(db);
}

WDBmessage* wdbMessageReadNext(int db, long* start) {
  MsgState& s = g_msg[db];
  if (!s.m.fp) return nullptr;
  // White space is skipped before the offset is taken, so *start points at the record itself and
  // can be passed to wdbMessageReadAt later. Reading goes on from the present file position
  // without a seek, so other reads in between move this pass.
  skip_space(s.m.fp);
  if (start) *start = std::ftell(s.m.fp);
  int r = read_message(db, s.m.fp);
  if (r == READ_BAD) wdbMessageError = 1;
  return r == READ_OK ? &s.current : nullptr;
}
