// Pins, columns, wdb.p and pin formats (see pin.h).
#include "tester/wdb/pin.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_memory.h"
#include "tester/util/pb_string.h"
#include "tester/util/qrb_hash.h"
#include "tester/wdb/prop.h"
#include "tester/wdb/safefile.h"
#include "tester/wdb/textio.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/wdb/be_stream.h"

// Both flags belong to the process, not to a database. They start at 0 and 1, and the two setters
// at the end of the file can only flip them to 1 and 0; no function here flips them back.
unsigned char monitorMode = 0;
unsigned char replacePins = 1;

namespace {

using wdbio::get32;
using wdbio::put32;
using wdbio::bytes_left;

constexpr const char* kFile = "wdb.p";
// Version written by WDBpinSave. The reader takes 0 to 2: variety is present from version 1 and
// extraText from version 2. Raising this number also needs the upper bound in read_file raised, or
// saved files will be refused on the next open.
constexpr int kVersion = 2;
// Per database, the number of format slots that WDBpinFormatSave writes, empty ones included. It
// is a high-water mark: inserting can raise it and deleting leaves it alone, so the indexes of
// later formats stay the same in a saved stream.
int g_storedFormats[WDB_MAX_OPEN];

bool valid_db(int db) { return db >= 0 && db < WDB_MAX_OPEN && openDBs[db].inUse; }
// Null for a handle that is out of range or not in use, and also while the pin part is closed.
// Callers use this one test for all three cases.
WDBpinTables* tables(int db) { return valid_db(db) ? openDBs[db].pinTables : nullptr; }

// Pins and columns both begin with their int32 id.
int cmp_id(const void* a, const void* b) {
  return *static_cast<const int32_t*>(a) - *static_cast<const int32_t*>(b);
}
// The id tables hold record pointers, yet a lookup may pass the address of a plain int32_t,
// because hashing and comparing read only the first four bytes. The id must therefore stay the
// first member of both record types.
int32_t hash_id(const void* a) { return *static_cast<const int32_t*>(a); }
int cmp_name(const void* a, const void* b) {
  return HashCmpStr(static_cast<const WDBpinRec*>(a)->name, static_cast<const WDBpinRec*>(b)->name);
}
int32_t hash_name(const void* a) { return QRBhashString(static_cast<const WDBpinRec*>(a)->name); }
int cmp_number(const void* a, const void* b) {
  return HashCmpStr(static_cast<const WDBpinRec*>(a)->numberText, static_cast<const WDBpinRec*>(b)->numberText);
}
int32_t hash_number(const void* a) { return QRBhashString(static_cast<const WDBpinRec*>(a)->numberText); }

// Frees the record with its lists and texts but does not touch the hash tables. A pin that is
// still entered in a table must be taken out first, or the table keeps a dangling pointer.
void free_pin(WDBpinRec* p) {
  if (!p) return;
  WDBidListFree(&p->pins);
  WDBidListFree(&p->signals);
  WDBidListFree(&p->columns);
  WDBidListFree(&p->auxIds);
  std::free(p->name);
  std::free(p->numberText);
  std::free(p->extraText);
  std::free(p);
}

void free_column(WDBcolumnRec* c) {
  if (!c) return;
  WDBidListFree(&c->atePins);
  WDBidListFree(&c->dutPins);
  WDBidListFree(&c->signals);
  std::free(c);
}

// One counter serves tester pins, device pins and columns, but a candidate is checked only against
// the table passed in. With nextId 7 and ids 7 and 8 taken, the result is 9 and nextId becomes 10.
// On reaching INT32_MAX the counter restarts at 1, which is why the lookup is needed.
int new_id(WDBpinTables* t, int idTable) {
  for (;;) {
    if (t->nextId == INT32_MAX) t->nextId = 1;
    int32_t candidate = t->nextId++;
    if (!HashLookup(idTable, &candidate)) return candidate;
  }
}

// Names the three tables of one side through member pointers, so that one set of functions serves
// both tester and device pins. The flag covers what the tables cannot express: the tester pin
// count and which list of a signal or column to edit.
struct Kind {
  int WDBpinTables::*byId;
  int WDBpinTables::*byName;
  int WDBpinTables::*byNumber;
  bool ate;
};
constexpr Kind kAte{&WDBpinTables::ateById, &WDBpinTables::ateByName, &WDBpinTables::ateByNumber, true};
constexpr Kind kDut{&WDBpinTables::dutById, &WDBpinTables::dutByName, &WDBpinTables::dutByNumber, false};

WDBpinRec* by_id(int db, const Kind& k, int id) {
  WDBpinTables* t = tables(db);
  // -1 is the id of a pin that has not been inserted yet and means "no pin", so it is answered
  // without a lookup.
  if (!t || id == -1) return nullptr;
  int32_t key = id;
  return static_cast<WDBpinRec*>(HashLookup(t->*k.byId, &key));
}

int insert_pin(int db, const Kind& k, WDBpinRec* pin) {
  WDBpinTables* t = tables(db);
  if (!t || !pin) return -1;
  if (k.ate) ++openDBs[db].atePinCount;
  // A fresh id replaces whatever the pin carried. It must be set before the inserts below, since
  // the id table hashes it. Lists in signals, columns and other pins are not updated here.
  pin->id = new_id(t, t->*k.byId);
  if (HashInsert(t->*k.byId, pin) != 0 || HashInsert(t->*k.byName, pin) != 0 ||
      HashInsert(t->*k.byNumber, pin) != 0)
    return -1;
  return pin->id;
}

// Enters the pin again under its current name and number text. The id table is left alone because
// the id does not change.
int rehash(int db, const Kind& k, int id) {
  WDBpinRec* p = by_id(db, k, id);
  if (!p) return -2;
  WDBpinTables* t = tables(db);
  QRBhashDelete(t->*k.byName, p);
  QRBhashDelete(t->*k.byNumber, p);
  // A pin without a name or number text stays out of that table, the same rule read_file follows
  // when loading.
  if (p->name && HashInsert(t->*k.byName, p) != 0) return -2;
  if (p->numberText && HashInsert(t->*k.byNumber, p) != 0) return -2;
  return 0;
}

// Removes the pin from its three tables and frees it, but other records may still list its id. Use
// purge when those references must go too.
int delete_pin(int db, const Kind& k, int id) {
  WDBpinRec* p = by_id(db, k, id);
  if (!p) return -2;
  if (k.ate && openDBs[db].atePinCount > 0) --openDBs[db].atePinCount;
  WDBpinTables* t = tables(db);
  QRBhashDelete(t->*k.byId, p);
  QRBhashDelete(t->*k.byName, p);
  QRBhashDelete(t->*k.byNumber, p);
  free_pin(p);
  return 0;
}

// Uses the pin's own lists to find the signals, pins and columns that refer to it, removes its id
// there, and deletes it last because those lists are freed with it. An unknown id counts as done
// and gives 0, where delete_pin gives -2.
int purge(int db, const Kind& k, int id) {
  WDBpinRec* p = by_id(db, k, id);
  if (!p) return 0;
  for (int i = 0; i < p->signals.len; ++i)
    if (WDBsignalRec* s = WDBsignalInqByID(db, p->signals.ids[i]))
      WDBidDeleteByID(k.ate ? &s->testerPins : &s->devicePins, id);
  // A linked id is looked up on the opposite side first, and on the pin's own side only when that
  // finds nothing.
  const Kind& other = k.ate ? kDut : kAte;
  for (int i = 0; i < p->pins.len; ++i) {
    WDBpinRec* q = by_id(db, other, p->pins.ids[i]);
    if (!q) q = by_id(db, k, p->pins.ids[i]);
    if (q) WDBidDeleteByID(&q->pins, id);
  }
  for (int i = 0; i < p->columns.len; ++i)
    if (WDBcolumnRec* c = WDBcolumnInqByID(db, p->columns.ids[i]))
      WDBidDeleteByID(k.ate ? &c->atePins : &c->dutPins, id);
  if (p->propertyList != -1) WDBpropListDelete(db, p->propertyList);
  return delete_pin(db, k, id);
}

void free_tables(int db) {
  WDBpinTables* t = openDBs[db].pinTables;
  if (!t) return;
  for (const Kind* k : {&kAte, &kDut}) {
    // Each round asks for the first entry again instead of calling HashNext, because the entry
    // just visited has been removed and freed. The pins are released through the id tables; the
    // name and number tables point to the same records and must not free them again.
    for (void* p = HashFirst(t->*k->byId); p; p = HashFirst(t->*k->byId)) {
      QRBhashDelete(t->*k->byId, p);
      free_pin(static_cast<WDBpinRec*>(p));
    }
  }
  for (void* c = HashFirst(t->columnById); c; c = HashFirst(t->columnById)) {
    QRBhashDelete(t->columnById, c);
    free_column(static_cast<WDBcolumnRec*>(c));
  }
  // A handle of 0 or less is not a table to destroy.
  for (int h : {t->ateById, t->dutById, t->columnById, t->ateByName, t->dutByName, t->ateByNumber, t->dutByNumber})
    if (h > 0) HashDestroy(h);
  std::free(t);
  openDBs[db].pinTables = nullptr;
}

// ---- wdb.p text form ----

// A counted text: length line, then that many characters and a line end.
bool read_text(wdb::StrIn& in, char** out) {
  // Reads "3", line end, "abc", line end as abc. A count of 0 has no second line and leaves the
  // result null, so an empty text and a missing one look the same after loading.
  long n = 0;
  *out = nullptr;
  if (!wdb::read_count(in, INT_MAX, &n)) return false;
  // The characters start just after the line end of the length line.
  int c = in.get();
  while (c == ' ' || c == '\t' || c == '\r') c = in.get();
  // Blanks, tabs and a carriage return after the count are tolerated, but anything else before the
  // line end means the count line is malformed.
  if (c != '\n') return false;
  if (n == 0) return true;
  std::string s;
  for (long i = 0; i < n; ++i) {
    int ch = in.get();
    if (ch < 0) return false;
    s.push_back(static_cast<char>(ch));
  }
  // The line end after the text proves that the count was right. An embedded zero byte is refused
  // because the C string made below would end there, and an embedded line end is refused as well.
  if (in.get() != '\n' || s.find('\n') != std::string::npos || s.find('\0') != std::string::npos) return false;
  *out = PBcopyStr(s.c_str());
  return *out != nullptr;
}

// The range is tested before the narrowing cast, and the target stays unchanged on failure. Fields
// kept in an int8_t pass -128 to 127, so an oversized value is an error instead of being cut.
bool read_int(wdb::StrIn& in, int32_t* out, long lo = INT32_MIN, long hi = INT32_MAX) {
  long v = 0;
  if (!in.number(&v) || v < lo || v > hi) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// Gives the value only when the whole text is one unsigned decimal number, with white space
// allowed around it: " 12 " gives 12, while "12A", "-3", an empty text and null give -1.
int32_t number_from_text(const char* s) {
  if (!s) return -1;
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') ++s;
  if (*s < '0' || *s > '9') return -1;
  long long v = 0;
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + (*s++ - '0');
    // Testing after each digit keeps v within INT32_MAX before the next multiplication, so a digit
    // string of any length cannot overflow the long long. 2147483648 gives -1.
    if (v > INT32_MAX) return -1;
  }
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') ++s;
  return *s ? -1 : static_cast<int32_t>(v);
}

// The order of reads must match put_pin exactly, as the fields carry no labels. The caller frees a
// partly filled pin when this returns false.
bool read_pin(wdb::StrIn& in, int version, WDBpinRec* p) {
  int32_t dir = 0;
  if (!read_int(in, &p->id) || !read_int(in, &dir, -128, 127) || !read_int(in, &p->propertyList)) return false;
  p->direction = static_cast<int8_t>(dir);
  if (version >= 1 && !read_int(in, &p->variety)) return false;
  // Numbers end with their line end: the text that follows starts after it.
  if (in.get() != '\n') return false;
  if (!read_text(in, &p->name) || !read_text(in, &p->numberText)) return false;
  for (WDBidList* l : {&p->pins, &p->signals, &p->columns, &p->auxIds})
    if (read_id_list(l, in, "getPin") != 0) return false;
  if (version >= 2 && !read_text(in, &p->extraText)) return false;
  // The numeric value is not in the file; it is derived from the number text on each load.
  p->number = number_from_text(p->numberText);
  return true;
}

bool read_column(wdb::StrIn& in, WDBcolumnRec* c) {
  int32_t code = 0;
  if (!read_int(in, &c->id) || !read_int(in, &c->position) || !read_int(in, &code, -128, 127)) return false;
  c->code = static_cast<int8_t>(code);
  for (WDBidList* l : {&c->atePins, &c->dutPins, &c->signals})
    if (read_id_list(l, in, "pinDataRead") != 0) return false;
  return true;
}

// Loads records into tables that open_tables has already created. Error 81 is pushed when the file
// cannot be read and 87 when its content is malformed.
int read_file(int db, const std::string& path) {
  std::string text;
  if (!wdb::read_whole_cf(path.c_str(), &text)) {
    PBpushError("pinDataRead", 81, path.c_str());
    return -2;
  }
  wdb::StrIn in(text);
  WDBpinTables* t = openDBs[db].pinTables;
  std::string word;
  long version = -1, next = 0;
  if (!in.word(&word, 16) || word != "PINS" || !in.number(&version) || version < 0 || version > 2 ||
      !in.number(&next) || next < 0 || next > INT32_MAX) {
    PBpushError("pinDataRead", 87, path.c_str());
    return -2;
  }
  // Continues numbering where the saved database stopped, replacing the 1 set by open_tables. Pins
  // and columns below keep the ids stored in the file.
  t->nextId = static_cast<int32_t>(next);
  for (;;) {
    in.skip_space();
    if (in.at_end()) return 0;
    // Records may come in any order, each introduced by ATE, DUT or COL. A word that cannot be
    // read or is not one of these leaves the loop for the shared error at the end.
    if (!in.word(&word, 16)) break;
    if (word == "ATE" || word == "DUT") {
      const Kind& k = word == "ATE" ? kAte : kDut;
      WDBpinRec* p = WDBpinNew();
      if (!p) return -2;
      in.skip_space();
      if (!read_pin(in, static_cast<int>(version), p)) {
        free_pin(p);
        PBpushError("getPin", 87, path.c_str());
        return -2;
      }
      if (HashInsert(t->*k.byId, p) != 0) {
        free_pin(p);
        return -2;
      }
      if (p->name) HashInsert(t->*k.byName, p);
      if (p->numberText) HashInsert(t->*k.byNumber, p);
      if (k.ate) ++openDBs[db].atePinCount;
    } else if (word == "COL") {
      WDBcolumnRec* c = WDBcolumnNew();
      if (!c) return -2;
      if (!read_column(in, c) || HashInsert(t->columnById, c) != 0) {
        free_column(c);
        PBpushError("pinDataRead", 87, path.c_str());
        return -2;
      }
    } else {
      break;
    }
  }
  PBpushError("pinDataRead", 87, path.c_str());
  return -2;
}

// Counts bytes without the terminator. Null and an empty string both write just a 0 line, which is
// what read_text expects for a missing text.
bool put_text(wdb::StrOut& out, const char* s) {
  long n = s ? static_cast<long>(std::strlen(s)) : 0;
  out.line(n);
  if (n > 0) {
    out.put(s, n);
    out.put("\n", 1);
  }
  return true;
}

// Writes the version 2 layout whatever version was loaded, so saving upgrades an older file. Any
// change of fields or order has to be made in read_pin too.
void put_pin(wdb::StrOut& out, const WDBpinRec* p) {
  out.line(p->id);
  out.line(p->direction);
  out.line(p->propertyList);
  out.line(p->variety);
  put_text(out, p->name);
  put_text(out, p->numberText);
  print_id_list(&p->pins, out, false);
  print_id_list(&p->signals, out, true);
  print_id_list(&p->columns, out, false);
  print_id_list(&p->auxIds, out, false);
  put_text(out, p->extraText);
}

// Replaces the pinTables pointer without looking at the old one, so earlier tables must have been
// released by free_tables before this is called.
int open_tables(int db, int hashSize) {
  auto* t = static_cast<WDBpinTables*>(std::calloc(1, sizeof(WDBpinTables)));
  if (!t) {
    PBpushError("PinDataCreate", 82, nullptr);
    return -2;
  }
  t->ateById = QRBhashCreate(hashSize, cmp_id, hash_id);
  t->dutById = QRBhashCreate(hashSize, cmp_id, hash_id);
  t->columnById = QRBhashCreate(hashSize, cmp_id, hash_id);
  t->ateByName = QRBhashCreate(hashSize, cmp_name, hash_name);
  t->dutByName = QRBhashCreate(hashSize, cmp_name, hash_name);
  t->ateByNumber = QRBhashCreate(hashSize, cmp_number, hash_number);
  t->dutByNumber = QRBhashCreate(hashSize, cmp_number, hash_number);
  t->nextId = 1;
  openDBs[db].pinTables = t;
  return 0;
}

// Fits WDBpinOpen to the signature the part table needs; the last argument is ignored.
int op_open(int db, int hashSize, int) { return WDBpinOpen(db, hashSize); }

}  // namespace

// ---- inquiries ----

WDBpinRec* WDBATEpinInqByID(int db, int id) { return by_id(db, kAte, id); }
WDBpinRec* WDBDUTpinInqByID(int db, int id) { return by_id(db, kDut, id); }
WDBcolumnRec* WDBcolumnInqByID(int db, int id) {
  WDBpinTables* t = tables(db);
  int32_t key = id;
  return t ? static_cast<WDBcolumnRec*>(HashLookup(t->columnById, &key)) : nullptr;
}

namespace {
WDBpinRec* by_text(int db, int WDBpinTables::*table, bool name, const char* text) {
  WDBpinTables* t = tables(db);
  if (!t || !text) return nullptr;
  // The hash functions take a whole pin, so a zeroed one on the stack serves as the key with just
  // the compared text set. The cast drops const only to fill that field.
  WDBpinRec key{};
  (name ? key.name : key.numberText) = const_cast<char*>(text);
  return static_cast<WDBpinRec*>(HashLookup(t->*table, &key));
}
template <typename T>
T* walk(int db, int WDBpinTables::*table, bool first) {
  // HashNext receives nothing but the table handle, so the position of a walk belongs to the
  // table. Two walks over the same table disturb each other, and WDBpinSave also walks the three
  // id tables.
  WDBpinTables* t = tables(db);
  if (!t) return nullptr;
  return static_cast<T*>(first ? HashFirst(t->*table) : HashNext(t->*table));
}
}  // namespace

WDBpinRec* WDBATEpinInqByName(int db, const char* n) { return by_text(db, &WDBpinTables::ateByName, true, n); }
WDBpinRec* WDBDUTpinInqByName(int db, const char* n) { return by_text(db, &WDBpinTables::dutByName, true, n); }
WDBpinRec* WDBATEpinInqByNumberName(int db, const char* s) {
  return by_text(db, &WDBpinTables::ateByNumber, false, s);
}
WDBpinRec* WDBDUTpinInqByNumberName(int db, const char* s) {
  return by_text(db, &WDBpinTables::dutByNumber, false, s);
}
// Searches for the decimal text of n, not for the number field. Asking for 7 looks up "7", so a
// pin whose text is "07" is not matched although its number is 7.
WDBpinRec* WDBATEpinInqByNumber(int db, int n) { return WDBATEpinInqByNumberName(db, std::to_string(n).c_str()); }
WDBpinRec* WDBATEpinInqFirst(int db) { return walk<WDBpinRec>(db, &WDBpinTables::ateById, true); }
WDBpinRec* WDBATEpinInqNext(int db) { return walk<WDBpinRec>(db, &WDBpinTables::ateById, false); }
WDBpinRec* WDBDUTpinInqFirst(int db) { return walk<WDBpinRec>(db, &WDBpinTables::dutById, true); }
WDBpinRec* WDBDUTpinInqNext(int db) { return walk<WDBpinRec>(db, &WDBpinTables::dutById, false); }
WDBcolumnRec* WDBcolumnInqFirst(int db) { return walk<WDBcolumnRec>(db, &WDBpinTables::columnById, true); }
WDBcolumnRec* WDBcolumnInqNext(int db) { return walk<WDBcolumnRec>(db, &WDBpinTables::columnById, false); }
int WDBATEpinCount(int db) { return valid_db(db) ? openDBs[db].atePinCount : 0; }

// ---- creation and change ----

WDBpinRec* WDBpinNew() {
  auto* p = static_cast<WDBpinRec*>(std::calloc(1, sizeof(WDBpinRec)));
  if (!p) {
    PBpushError("WDBpinNew", 82, nullptr);
    return nullptr;
  }
  // -1 marks an id, number, direction or property list that is not set; variety and the texts keep
  // the zeros from calloc. The record belongs to the caller until it is inserted.
  p->id = -1;
  p->number = -1;
  p->direction = -1;
  p->propertyList = -1;
  p->pins = p->signals = p->columns = p->auxIds = NULL_LIST;
  return p;
}

WDBcolumnRec* WDBcolumnNew() {
  auto* c = static_cast<WDBcolumnRec*>(std::calloc(1, sizeof(WDBcolumnRec)));
  if (!c) {
    PBpushError("WDBcolumnNew", 82, nullptr);
    return nullptr;
  }
  c->id = -1;
  c->position = -1;
  c->code = -1;
  c->atePins = c->dutPins = c->signals = NULL_LIST;
  return c;
}

int WDBATEpinInsert(int db, WDBpinRec* pin) { return insert_pin(db, kAte, pin); }
int WDBDUTpinInsert(int db, WDBpinRec* pin) { return insert_pin(db, kDut, pin); }

int WDBcolumnInsert(int db, WDBcolumnRec* c) {
  WDBpinTables* t = tables(db);
  if (!t || !c) return -1;
  c->id = new_id(t, t->columnById);
  return HashInsert(t->columnById, c) == 0 ? c->id : -1;
}

int WDBATEpinRehash(int db, int id) { return rehash(db, kAte, id); }
int WDBDUTpinRehash(int db, int id) { return rehash(db, kDut, id); }

int WDBpinSetNumber(int, WDBpinRec* pin, long n) {
  if (!pin) return -2;
  // The new text is made before the old one is freed, so a failed allocation leaves the pin as it
  // was. The by-number table is not touched here.
  char* text = PBcopyStr(std::to_string(n).c_str());
  if (!text) return -2;
  pin->number = static_cast<int32_t>(n);
  std::free(pin->numberText);
  pin->numberText = text;
  return 0;
}

// The direction is set on each tester pin of the signal. Ids that match no pin are skipped, and a
// signal without tester pins still gives 0.
int WDBpinSetDirection(int db, int signal, int direction) {
  WDBsignalRec* s = WDBsignalInqByID(db, signal);
  if (!s) return -2;
  for (int i = 0; i < s->testerPins.len; ++i)
    if (WDBpinRec* p = WDBATEpinInqByID(db, s->testerPins.ids[i])) p->direction = static_cast<int8_t>(direction);
  return 0;
}

// ---- removal ----

int WDBATEpinDelete(int db, int id) { return delete_pin(db, kAte, id); }
int WDBDUTpinDelete(int db, int id) { return delete_pin(db, kDut, id); }
int WDBcolumnDelete(int db, int id) {
  WDBcolumnRec* c = WDBcolumnInqByID(db, id);
  if (!c) return -2;
  // The tables need no null test: finding the column above proves that they exist. Pins that list
  // this column keep its id.
  QRBhashDelete(tables(db)->columnById, c);
  free_column(c);
  return 0;
}
int WDBATEpinPurge(int db, int id) { return purge(db, kAte, id); }
int WDBDUTpinPurge(int db, int id) { return purge(db, kDut, id); }

// ---- the part ----

int WDBpinOpen(int db, int hashSize) {
  if (!valid_db(db)) return -2;
  if (open_tables(db, hashSize) != 0) return -2;
  openDBs[db].pinHashSize = hashSize;
  // Must be cleared before read_file, which counts the tester pins as it loads them.
  openDBs[db].atePinCount = 0;
  std::string path = std::string(openDBs[db].path) + "/" + kFile;
  // A missing wdb.p is a valid empty part. The open bit below is set only once an existing file
  // has been read completely.
  if (PBfileExists(path.c_str()) && read_file(db, path) != 0) return -2;
  openDBs[db].openParts |= WDB_PINS;
  return 0;
}

int WDBpinReload(int db) {
  // Closing saves a writable database first, so a reload there reads back the current contents and
  // does not discard changes. When the database is not writable, changes in memory are dropped.
  // The hash size survives because it is kept in openDBs.
  if (WDBpinClose(db) != 0) return -2;
  return WDBpinOpen(db, openDBs[db].pinHashSize);
}

int WDBpinSave(int db, const char* dir) {
  WDBpinTables* t = tables(db);
  if (!t) return -2;
  // A null dir means the database's own directory.
  if (!dir) dir = openDBs[db].path;
  wdb::StrOut out;
  std::string head = "PINS " + std::to_string(kVersion) + "\n";
  out.put(head.c_str(), static_cast<long>(head.size()));
  out.line(t->nextId);
  for (void* p = HashFirst(t->ateById); p; p = HashNext(t->ateById)) {
    out.put("ATE\n", 4);
    put_pin(out, static_cast<WDBpinRec*>(p));
  }
  for (void* p = HashFirst(t->dutById); p; p = HashNext(t->dutById)) {
    out.put("DUT\n", 4);
    put_pin(out, static_cast<WDBpinRec*>(p));
  }
  for (void* v = HashFirst(t->columnById); v; v = HashNext(t->columnById)) {
    auto* c = static_cast<WDBcolumnRec*>(v);
    out.put("COL\n", 4);
    out.line(c->id);
    out.line(c->position);
    out.line(c->code);
    print_id_list(&c->atePins, out, false);
    print_id_list(&c->dutPins, out, false);
    print_id_list(&c->signals, out, true);
  }
  // The whole text is built in memory before the file is opened, and commit is reached only after
  // a complete write.
  wdb::SafeFile f;
  if (!f.open(dir, kFile)) return -2;
  if (!f.write(out.text().data(), out.text().size())) return -2;
  return f.commit() == 0 ? 0 : -2;
}

int WDBpinClose(int db) {
  if (!valid_db(db)) return -2;
  // A failed save returns before anything is freed, so the part stays open with its data intact. A
  // part that was not open closes successfully.
  if (openDBs[db].pinTables && openDBs[db].writable && WDBpinSave(db, nullptr) != 0) return -2;
  free_tables(db);
  openDBs[db].openParts &= ~WDB_PINS;
  return 0;
}

// Drops the tables without saving, then removes the file.
int WDBpinDestroy(int db) {
  if (!valid_db(db)) return -2;
  free_tables(db);
  openDBs[db].openParts &= ~WDB_PINS;
  return WDBpinDeleteFile(openDBs[db].path);
}

int WDBpinCopy(const char* dst, const char* src) {
  if (!dst || !src || !PBdirExists(dst)) return -2;
  // A source without pin data is a success, and nothing in dst is changed.
  if (!PBfileExists((std::string(src) + "/" + kFile).c_str())) return 0;
  return copyFile(dst, src, kFile) == 0 ? 0 : -2;
}

int WDBpinDeleteFile(const char* dir) {
  if (!dir) return 0;
  std::string path = std::string(dir) + "/" + kFile;
  if (!PBfileExists(path.c_str())) return 0;
  return PBunlink(path.c_str()) == 0 ? 0 : -2;
}

// Filled by position. Reload, close and destroy have the same signature, so the compiler would not
// notice if two of them were swapped.
const WDBpartOps wdbPinOps = {op_open, WDBpinReload, WDBpinSave, WDBpinCopy, WDBpinClose, WDBpinDestroy,
                              WDBpinDeleteFile};

// ---- pin formats ----

namespace {

void clear_formats(int db) {
  WDBdatabase& d = openDBs[db];
  for (int i = 0; i < d.pinFormatCapacity; ++i)
    if (WDBpinFormat* f = d.pinFormats[i]) {
      // WDBpinFormatFree releases the shapes and the record but not the name, so the name goes
      // first.
      std::free(f->name);
      WDBpinFormatFree(f);
    }
  std::free(d.pinFormats);
  d.pinFormats = nullptr;
  d.pinFormatCapacity = 0;
  g_storedFormats[db] = 0;
}

// Formats are equal when name, number, code and the used shapes agree. Capacity does not count,
// and with no shapes the memcmp is skipped because the pointers may be null.
bool equal(const WDBpinFormat* a, const WDBpinFormat* b) {
  return a->number == b->number && a->shapeCount == b->shapeCount && a->code == b->code &&
         HashCmpStr(a->name, b->name) == 0 &&
         (a->shapeCount == 0 || std::memcmp(a->shapes, b->shapes, static_cast<size_t>(a->shapeCount)) == 0);
}

}  // namespace

// Tests the range alone, not inUse, so it also works for a slot that is not an open database.
void wdbPinFormatsReset(int db) {
  if (db >= 0 && db < WDB_MAX_OPEN) clear_formats(db);
}

int WDBpinFormatStoredCount(int db) { return valid_db(db) ? g_storedFormats[db] : 0; }

int WDBpinFormatInit(int db, FILE* stream) {
  if (!valid_db(db)) return -2;
  clear_formats(db);
  // A null stream just leaves the database without formats.
  if (!stream) return 0;
  int32_t count = 0;
  // Each slot takes at least the 4 bytes of its length, which bounds the count before memory is
  // allocated for it. With 40 bytes left, a count above 10 is refused.
  if (!get32(stream, &count) || count < 0 || count > bytes_left(stream) / 4) {
    std::fputs("Error initializing: reading number of pin formats\n", stderr);
    return -2;
  }
  WDBdatabase& d = openDBs[db];
  // Asks for at least one element, because calloc of zero elements may return null, which would be
  // taken for a failure.
  d.pinFormats = static_cast<WDBpinFormat**>(std::calloc(static_cast<size_t>(std::max(count, 1)), sizeof(void*)));
  if (!d.pinFormats) return -2;
  // Set before the loop so that clear_formats can release whatever was loaded if a later read
  // fails; unread slots are null from calloc.
  d.pinFormatCapacity = count;
  g_storedFormats[db] = count;
  for (int i = 0; i < count; ++i) {
    int32_t len = 0;
    if (!get32(stream, &len) || len < 0 || len > bytes_left(stream)) return -2;
    // Length 0 marks an empty slot. It stays null so that the formats after it keep their indexes.
    if (len == 0) continue;
    WDBpinFormat* f = WDBpinFormatNew();
    if (!f) return -2;
    f->name = static_cast<char*>(std::malloc(static_cast<size_t>(len) + 1));
    bool ok = f->name && std::fread(f->name, 1, static_cast<size_t>(len), stream) == static_cast<size_t>(len);
    if (f->name) f->name[ok ? len : 0] = '\0';
    int32_t shapes = 0;
    int code = ok ? std::fgetc(stream) : EOF;
    ok = ok && get32(stream, &f->number) && code != EOF && get32(stream, &shapes) && shapes >= 0 &&
         shapes <= bytes_left(stream);
    if (ok && shapes > 0) {
      f->shapes = static_cast<char*>(std::malloc(static_cast<size_t>(shapes)));
      ok = f->shapes && std::fread(f->shapes, 1, static_cast<size_t>(shapes), stream) == static_cast<size_t>(shapes);
    }
    // The format is not in the slot array yet, so it has to be freed here.
    if (!ok) {
      std::free(f->name);
      WDBpinFormatFree(f);
      return -2;
    }
    f->code = static_cast<uint8_t>(code);
    f->shapeCount = shapes;
    // The capacity is not stored: it is the shape count read.
    f->shapeCapacity = shapes;
    d.pinFormats[i] = f;
  }
  return 0;
}

int WDBpinFormatSave(int db, FILE* stream) {
  if (!valid_db(db) || !stream) return -2;
  int n = g_storedFormats[db];
  if (!put32(stream, n)) {
    std::fputs("Error saving: writing number of pin formats\n", stderr);
    return -2;
  }
  WDBdatabase& d = openDBs[db];
  for (int i = 0; i < n; ++i) {
    WDBpinFormat* f = i < d.pinFormatCapacity ? d.pinFormats[i] : nullptr;
    if (!f) {
      if (!put32(stream, 0)) return -2;
      continue;
    }
    const char* name = f->name ? f->name : "";
    // The length includes the terminator, so even a format without a name writes 1 and cannot be
    // mistaken for an empty slot, which writes 0.
    int32_t len = static_cast<int32_t>(std::strlen(name)) + 1;
    if (!put32(stream, len) || std::fwrite(name, 1, static_cast<size_t>(len), stream) != static_cast<size_t>(len) ||
        !put32(stream, f->number) || std::fputc(f->code, stream) == EOF || !put32(stream, f->shapeCount))
      return -2;
    if (f->shapeCount > 0 &&
        std::fwrite(f->shapes, 1, static_cast<size_t>(f->shapeCount), stream) != static_cast<size_t>(f->shapeCount))
      return -2;
  }
  return 0;
}

// Returns the index of an equal format if there is one, with isNew 0; the passed format is then
// not stored and stays with the caller. Otherwise the database takes it over and clear_formats or
// WDBpinFormatDelete frees it. isNew is also 1 when -1 is returned.
int WDBpinFormatInsert(int db, WDBpinFormat* format, int* isNew) {
  if (isNew) *isNew = 1;
  if (!format || !valid_db(db)) return -1;
  WDBdatabase& d = openDBs[db];
  int i = 0;
  for (int j = 0; j < d.pinFormatCapacity; ++j)
    if (d.pinFormats[j] && equal(d.pinFormats[j], format)) {
      if (isNew) *isNew = 0;
      return j;
    }
  while (i < d.pinFormatCapacity && d.pinFormats[i]) ++i;
  // The first empty slot is reused, and the array grows by 10 only when there is none. New slots
  // are set to null because the loops over formats test each pointer.
  if (i == d.pinFormatCapacity) {
    int cap = i + 10;
    void* v = std::realloc(d.pinFormats, static_cast<size_t>(cap) * sizeof(WDBpinFormat*));
    if (!v) return -1;
    d.pinFormats = static_cast<WDBpinFormat**>(v);
    std::fill(d.pinFormats + i, d.pinFormats + cap, nullptr);
    d.pinFormatCapacity = cap;
  }
  // Storing in slot 4 raises a count of 3 to 5, while filling a gap at slot 1 leaves it at 3.
  g_storedFormats[db] = std::max(g_storedFormats[db], i + 1);
  d.pinFormats[i] = format;
  return i;
}

int WDBpinFormatDelete(int db, int index) {
  WDBpinFormat* f = WDBpinFormatInqByID(db, index);
  if (!f) return -2;
  std::free(f->name);
  WDBpinFormatFree(f);
  // The slot is emptied and not closed up, so other formats keep their indexes. The next insert
  // may reuse it.
  openDBs[db].pinFormats[index] = nullptr;
  return 0;
}

WDBpinFormat* WDBpinFormatInqByID(int db, int index) {
  if (!valid_db(db) || index < 0 || index >= openDBs[db].pinFormatCapacity) return nullptr;
  return openDBs[db].pinFormats[index];
}

const char* WDBpinFormatInqName(int db, int index) {
  WDBpinFormat* f = WDBpinFormatInqByID(db, index);
  return f ? f->name : nullptr;
}

// Returns the indexes of the used slots in ascending order, in an array the caller releases with
// free. Without any formats the result is null and the count 0.
int* WDBpinFormatInqAll(int db, int* n) {
  *n = 0;
  if (!valid_db(db)) return nullptr;
  WDBdatabase& d = openDBs[db];
  for (int i = 0; i < d.pinFormatCapacity; ++i) *n += d.pinFormats[i] != nullptr;
  if (*n == 0) return nullptr;
  int* all = static_cast<int*>(std::malloc(static_cast<size_t>(*n) * sizeof(int)));
  if (!all) return nullptr;
  int k = 0;
  for (int i = 0; i < d.pinFormatCapacity; ++i)
    if (d.pinFormats[i]) all[k++] = i;
  return all;
}

// Formats without a name are skipped, and the lowest matching index wins.
int WDBpinFormatInqByName(int db, const char* name) {
  if (!name || !valid_db(db)) return -1;
  WDBdatabase& d = openDBs[db];
  for (int i = 0; i < d.pinFormatCapacity; ++i)
    if (d.pinFormats[i] && d.pinFormats[i]->name && std::strcmp(d.pinFormats[i]->name, name) == 0) return i;
  return -1;
}

WDBpinFormat* WDBpinFormatNew() {
  auto* f = static_cast<WDBpinFormat*>(std::calloc(1, sizeof(WDBpinFormat)));
  if (f) f->number = -1;
  return f;
}

// The name is not released here; the caller must free it beforehand.
void WDBpinFormatFree(WDBpinFormat* f) {
  if (!f) return;
  std::free(f->shapes);
  std::free(f);
}

int WDBformatShapeInsert(WDBpinFormat* f, int pos, char shape) {
  if (!f || pos < -1) return -2;
  // -1 appends. With 3 shapes, position 1 needs room for 4 and shifts two shapes up, while
  // position 5 needs room for 6 and leaves a gap at 3 and 4.
  int needed = pos == -1 ? f->shapeCount + 1 : std::max(f->shapeCount + 1, pos + 1);
  // A format read from the tester data has no stored capacity.
  f->shapeCapacity = std::max(f->shapeCapacity, f->shapeCount);
  while (needed > f->shapeCapacity) {
    int cap = f->shapeCapacity + 10;
    void* v = std::realloc(f->shapes, static_cast<size_t>(cap));
    if (!v) return -2;
    f->shapes = static_cast<char*>(v);
    // Everything past the used shapes is preset to '?', so a gap left by inserting beyond the end
    // reads as '?' and not as stray memory.
    std::fill(f->shapes + f->shapeCount, f->shapes + cap, '?');
    f->shapeCapacity = cap;
  }
  if (pos == -1) {
    f->shapes[f->shapeCount++] = shape;
    return 0;
  }
  if (pos < f->shapeCount)
    std::memmove(f->shapes + pos + 1, f->shapes + pos, static_cast<size_t>(f->shapeCount - pos));
  f->shapes[pos] = shape;
  // The first term covers an insertion inside the list and the second one beyond its end: with 3
  // shapes, position 1 gives 4 and position 5 gives 6.
  f->shapeCount = std::max(f->shapeCount + 1, pos + 1);
  return 0;
}

int WDBformatSetShapes(WDBpinFormat* f, const char* text) {
  if (!f || !text) return -2;
  size_t n = std::strlen(text);
  // The shapes are stored without a terminator, so shapeCount is their only length. At least one
  // byte is requested because malloc of 0 may return null.
  char* s = static_cast<char*>(std::malloc(std::max<size_t>(n, 1)));
  if (!s) {
    std::fputs("Error defining format: out of memory\n", stderr);
    return -2;
  }
  std::memcpy(s, text, n);
  std::free(f->shapes);
  f->shapes = s;
  f->shapeCount = f->shapeCapacity = static_cast<int32_t>(n);
  return 0;
}

// The argument does not choose the mode: any value, 0 included, turns it on and is handed back
// unchanged.
int WDBsetMonitorMode(int x) {
  monitorMode = 1;
  return x;
}
// Clears replacePins whatever the argument is, and returns the argument.
int WDBsetNoAlloc(int x) {
  replacePins = 0;
  return x;
}
