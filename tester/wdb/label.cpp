// Labels and bursts of the pattern rows, and the label file wdb.lb.
#include "tester/wdb/label.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/pb_files.h"
#include "tester/util/pb_string.h"
#include "tester/util/qrb_timer.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/safefile.h"

// The lambdas adapt functions whose parameters differ from the table's signature; the two extra
// arguments of the open entry are ignored.
const WDBpartOps wdbLabelOps = {
    [](int db, int, int) { return WDBlabelOpen(db); },
    WDBlabelReload,
    WDBlabelSave,
    WDBlabelCopy,
    WDBlabelClose,
    [](int db) { return WDBlabelDestroy(db); },
    WDBlabelDeleteFile,
};

namespace {

// The argument of log() is the index into this table, so the order of the messages must not
// change: log(2) reports the nil name.
const char* const kErrors[] = {
    "Error: Invalid WDB handle (Label Manager).",  "Error: WDB not open (Label Manager).",
    "Error: Label name is nil (Label Manager).",   "Error: Invalid label type (Label Manager).",
    "Error: Invalid row number (Label Manager).",  "Error: Invalid row handle (Label Manager).",
    "Error: Cannot retrieve row (Label Manager).", "Error: Out of memory (Label Manager).",
    "Error: Cannot read WDB labels (Label Manager).", "Error: Cannot write WDB labels (Label Manager).",
};

void log(int code) { ErrorLogInsert(kErrors, code, nullptr, nullptr, nullptr); }

// One label. rowNumber -1 means not bound to a row, and subroutine -1 means a row outside the
// subroutines. Types run from 0 to 2, where 1 begins a burst and 2 ends it; inquiries use 3 for no
// label. hasMicro tells an absent micro code from an empty one.
struct Label {
  std::string name;
  int subroutine = -1;
  int type = 0;
  int rowId = -1;
  int rowNumber = -1;
  bool hasMicro = false;
  std::string micro;
};

// The labels of one slot in insertion order, with the cursor as an index. The cursor may lie
// outside the vector, so it is read through current(), which checks the range.
struct Table {
  std::vector<Label> labels;
  int current = -1;
};

Table g_tables[WDB_MAX_OPEN];
// One result object shared by all slots: each WDBlabelInq overwrites it, and its strings point
// into the label, so they last only until that label is changed or removed.
WDBlabelInfo g_info;

// The db checks of most operations: code 0 for -1 (or outside the table),
// code 1 for a slot not in use.
Table* table(int db) {
  if (db < 0 || db >= WDB_MAX_OPEN) return log(0), nullptr;
  if (!openDBs[db].inUse) return log(1), nullptr;
  return &g_tables[db];
}

Label* current(int db) {
  if (db < 0 || db >= WDB_MAX_OPEN) return nullptr;
  Table& t = g_tables[db];
  return t.current >= 0 && t.current < static_cast<int>(t.labels.size()) ? &t.labels[t.current] : nullptr;
}

std::string lb_path(const char* dir) { return std::string(dir) + "/wdb.lb"; }

// Row id at a row number of a pattern, -1 when none.
int row_at(int db, int subroutine, int number) {
  if (number < 0 || !(openDBs[db].openParts & WDB_PATTERNS)) return -1;
  WDBkey key = zeroKey;
  key.rows = number;
  WDBpatternRow* row = WDBpatternInqRowNoScan(db, subroutine, &key, WDB_BY_ROW);
  if (!row) return -1;
  int id = row->rowId();
  WDBpatternFree(db, row);
  return id;
}

int row_count(int db, int subroutine) {
  if (!(openDBs[db].openParts & WDB_PATTERNS)) return 0;
  WDBkey k;
  WDBpatternLength(db, subroutine, &k);
  return k.rows;
}

bool none_unbound(const Table& t) {
  return std::none_of(t.labels.begin(), t.labels.end(), [](const Label& l) { return l.rowNumber == -1; });
}

// Searches the rows of one subroutine (-1 for the main rows) for the stored row ids and writes the
// row number and subroutine back into the matching labels. Returns 1 when no label is left
// unbound, which lets the caller stop searching.
int rebind_subr(int db, int s) {
  Table& t = g_tables[db];
  int n = row_count(db, s);
  // Each row costs a lookup, so the scan ends as soon as every label has a number.
  for (int i = 0; i < n && !none_unbound(t); ++i) {
    int id = row_at(db, s, i);
    if (id < 0) continue;
    for (Label& l : t.labels)
      if (l.rowId == id) l.rowNumber = i, l.subroutine = s;
  }
  return none_unbound(t) ? 1 : 0;
}

// Brings row numbers back in line with row ids after rows have moved. A label whose number no
// longer leads to its id is unbound, searched for by id, and erased if not found. Example: id 57
// was saved at row 10, but row 10 now has id 80; the search meets 57 at row 11 and stores 11. The
// pattern part must be open, because without it row_at gives -1 throughout and every label is
// erased.
void rebind_all(int db) {
  Table& t = g_tables[db];
  for (Label& l : t.labels) {
    if (l.rowNumber == -1) continue;
    int id = row_at(db, l.subroutine, l.rowNumber);
    if (id < 0)
      l.rowNumber = -1;
    else if (id != l.rowId) {
      // Row 0 is the exception: its label stays there and takes over the id of whatever row is now
      // first.
      if (l.rowNumber == 0)
        l.rowId = id;
      else
        l.rowNumber = -1;
    }
  }
  // The main rows are searched first, then the subroutines one by one until nothing is unbound.
  if (!none_unbound(t) && !rebind_subr(db, -1) && (openDBs[db].openParts & WDB_PATTERNS)) {
    for (int s = WDBsubrInqFirst(db); s >= 0; s = WDBsubrInqNext(db))
      if (rebind_subr(db, s)) break;
  }
  // Going backwards keeps the indices still to be visited valid after an erase.
  for (int i = static_cast<int>(t.labels.size()) - 1; i >= 0; --i)
    if (t.labels[i].rowNumber == -1) t.labels.erase(t.labels.begin() + i);
}

// ---- reading wdb.lb ----

struct Reader {
  // A reference, so the text must outlive the reader. The methods all advance the same position,
  // and a failed one leaves it wherever it stopped.
  const std::string& s;
  size_t at = 0;
  void skip_space() {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
  }
  // A number as "%ld\n" reads it (white space before and after taken).
  bool number(long* v, long lo, long hi) {
    skip_space();
    size_t start = at;
    if (at < s.size() && (s[at] == '-' || s[at] == '+')) ++at;
    size_t digits = at;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
    // At least one digit is required, and at most 18, which fit a 64-bit long without overflow.
    if (at == digits || at - digits > 18) return false;
    *v = std::strtol(s.c_str() + start, nullptr, 10);
    if (*v < lo || *v > hi) return false;
    skip_space();
    return true;
  }
  // The counted form: a length line, then exactly that many characters and
  // a newline. The characters start just after the length line's end.
  bool counted(std::string* out, bool* present) {
    skip_space();
    size_t start = at;
    if (at < s.size() && s[at] == '-') ++at;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
    if (at == start || at - start > 10) return false;
    long n = std::strtol(s.c_str() + start, nullptr, 10);
    if (n < 0) return false;
    // Length 0 has no character line; it reports the text as absent.
    if (n == 0) {
      skip_space();
      *present = false;
      out->clear();
      return true;
    }
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r')) ++at;
    if (at >= s.size() || s[at] != '\n') return false;
    ++at;
    // The comparison is made with the remaining size, since adding n to the position could
    // overflow.
    if (static_cast<size_t>(n) > s.size() - at) return false;  // longer than the file holds
    out->assign(s, at, static_cast<size_t>(n));
    // A length that reaches into the next line is refused, even if the file is long enough.
    if (out->find('\n') != std::string::npos) return false;
    at += static_cast<size_t>(n);
    if (at >= s.size() || s[at] != '\n') return false;
    ++at;
    *present = true;
    return true;
  }
};

}  // namespace

// ---- part operations ----

int WDBlabelOpen(int db) {
  Table* t = table(db);
  if (!t) return -2;
  t->labels.clear();
  t->current = -1;
  std::string path = lb_path(openDBs[db].path);
  if (!PBfileExists(path.c_str())) {
    // A store without a label file is valid: the part opens with an empty table.
    openDBs[db].openParts |= WDB_LABELS;
    return 0;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Error opening label file %s\n", path.c_str());
    return -2;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return log(8), -2;
  std::string text = buf.str();
  Reader r{text};
  r.skip_space();
  size_t kw = r.at;
  while (r.at < text.size() && !std::isspace(static_cast<unsigned char>(text[r.at]))) ++r.at;
  std::string keyword = text.substr(kw, r.at - kw);
  long version = -1, count = -1;
  // Only versions 0 to 2 are accepted; the micro code field is read for version 2 alone.
  if (keyword != "LABEL" || !r.number(&version, 0, 2) || !r.number(&count, 0, INT_MAX)) return log(8), -2;
  for (long i = 0; i < count; ++i) {
    std::string name, micro;
    bool hasName = false, hasMicro = false;
    long sub, type, id, number;
    if (!r.counted(&name, &hasName) || !r.number(&sub, INT_MIN, INT_MAX) || !r.number(&type, INT_MIN, INT_MAX) ||
        !r.number(&id, INT_MIN, INT_MAX) || !r.number(&number, INT_MIN, INT_MAX) ||
        (version == 2 && !r.counted(&micro, &hasMicro)))
      return log(8), -2;
    if (!hasName || type < 0 || type > 2) continue;  // refused by insert: skipped
    if (WDBlabelInsert(db, static_cast<int>(sub), name.c_str(), static_cast<int>(type), static_cast<int>(number)) != 0)
      return -2;
    // WDBlabelInsert appends, so the last element is the label just read.
    Label& l = t->labels.back();
    // The saved id replaces the one WDBlabelInsert looked up by row number. rebind_all compares
    // this id with the row's present one to notice rows that have moved; with the looked-up id no
    // difference would show.
    l.rowId = static_cast<int>(id);
    l.hasMicro = hasMicro;
    l.micro = micro;
  }
  rebind_all(db);
  // Text left over after the announced number of labels makes the open fail, and WDB_LABELS stays
  // unset.
  if (r.at != text.size()) return log(8), -2;
  openDBs[db].openParts |= WDB_LABELS;
  return 0;
}

int WDBlabelSave(int db, const char* dir) {
  Table* t = table(db);
  if (!t) return -2;
  if (!dir) dir = openDBs[db].path;
  std::string out = "LABEL 2 " + std::to_string(t->labels.size()) + "\n";
  auto counted = [&](bool present, const std::string& s) {
    if (!present || s.empty()) {
      out += "0\n";
    } else {
      out += std::to_string(s.size()) + "\n" + s + "\n";
    }
  };
  for (const Label& l : t->labels) {
    counted(true, l.name);
    out += std::to_string(l.subroutine) + "\n" + std::to_string(l.type) + "\n" + std::to_string(l.rowId) + "\n" +
           std::to_string(l.rowNumber) + "\n";
    counted(l.hasMicro, l.micro);
  }
  // The whole text is built in memory beforehand, and commit is reached only after a complete
  // write.
  wdb::SafeFile file;
  if (!file.open(dir, "wdb.lb")) return -2;
  if (!file.write(out.data(), out.size())) return log(9), -2;
  return file.commit();
}

int WDBlabelClose(int db) {
  if (db < 0 || db >= WDB_MAX_OPEN) return -2;
  // Saving comes before the table is dropped. If it fails, the labels and the open flag stay as
  // they were, so the close can be tried again.
  if (openDBs[db].writable && WDBlabelSave(db, nullptr) != 0) return -2;
  g_tables[db] = Table{};
  openDBs[db].openParts &= ~WDB_LABELS;
  return 0;
}

int WDBlabelReload(int db) {
  if (!table(db)) return -2;
  if (!(openDBs[db].openParts & WDB_LABELS)) return log(1), -2;
  // Only a read-only slot can be reloaded: closing a writable one would first write the labels in
  // memory over the file that is to be read.
  if (openDBs[db].writable) return log(0), -2;
  if (WDBlabelClose(db) != 0) return -2;
  return WDBlabelOpen(db);
}

int WDBlabelCopy(const char* dst, const char* src) {
  if (!PBfileExists(dst)) return -2;
  return copyFile(dst, src, "wdb.lb") < 0 ? -2 : 0;
}

int WDBlabelDeleteFile(const char* dir) {
  std::string p = lb_path(dir);
  // A missing file counts as deleted; only a failing remove gives -2.
  if (PBfileExists(p.c_str())) return std::remove(p.c_str()) == 0 ? 0 : -2;
  return 0;
}

int WDBlabelDestroy(int db) {
  if (db < 0 || db >= WDB_MAX_OPEN) return -2;
  // Nothing is saved here. The table and the flag are cleared even if the file could not be
  // removed, and the result still reports that failure.
  int rc = WDBlabelDeleteFile(openDBs[db].path);
  g_tables[db] = Table{};
  openDBs[db].openParts &= ~WDB_LABELS;
  return rc;
}

int WDBlabelExists(const char* dir) { return dir && PBfileExists(lb_path(dir).c_str()) ? 1 : 0; }

// ---- cursor and inquiries ----

int WDBlabelFirst(int db) {
  Table* t = table(db);
  if (!t) return 0;
  // With an empty table the cursor is set to 0 as well, which current() treats as no label.
  t->current = 0;
  return t->labels.empty() ? 0 : 1;
}

int WDBlabelNext(int db) {
  Table* t = table(db);
  if (!t) return 0;
  // Steps before testing. With two labels, first gives cursor 0, next gives 1, and another next
  // gives 2 and returns 0. After a failed search the cursor is -1, so next lands on the first
  // label.
  ++t->current;
  return t->current < static_cast<int>(t->labels.size()) ? 1 : 0;
}

namespace {
template <class Pred>
int find(Table* t, Pred pred) {
  for (size_t i = 0; i < t->labels.size(); ++i)
    if (pred(t->labels[i])) {
      t->current = static_cast<int>(i);
      return 1;
    }
  t->current = -1;
  return 0;
}
}  // namespace

int WDBlabelInqByRowNum(int db, int n) {
  Table* t = table(db);
  if (!t) return 0;
  // -1 marks unbound labels, so searching for it would match them.
  if (n == -1) return log(4), 0;
  return find(t, [&](const Label& l) { return l.rowNumber == n; });
}

int WDBlabelInqByRowId(int db, int id) {
  Table* t = table(db);
  if (!t) return 0;
  if (id == -1) return log(5), 0;
  return find(t, [&](const Label& l) { return l.rowId == id; });
}

int WDBlabelInqByRowIdType(int db, int id, int type) {
  Table* t = table(db);
  if (!t) return 0;
  if (id == -1) return log(5), 0;
  return find(t, [&](const Label& l) { return l.rowId == id && l.type == type; });
}

int WDBlabelInqByRowIdFiltered(int db, int id, int type) {
  Table* t = table(db);
  if (!t) return 0;
  if (id == -1) return log(5), 0;
  // The opposite of the typed search: the first label on the row whose type differs from the given
  // one.
  return find(t, [&](const Label& l) { return l.rowId == id && l.type != type; });
}

int WDBlabelInqByName(int db, const char* name, int type) {
  Table* t = table(db);
  if (!t) return 0;
  if (!name) return log(2), 0;
  if (type < 0 || type > 2) return log(3), 0;
  // PBcmpStrNoCase is tested against 1 for a match, unlike strcmp, where equality is 0.
  return find(t, [&](const Label& l) { return l.type == type && PBcmpStrNoCase(l.name.c_str(), name) == 1; });
}

const WDBlabelInfo* WDBlabelInq(int db) {
  Label* l = current(db);
  g_info.count = db >= 0 && db < WDB_MAX_OPEN ? static_cast<int>(g_tables[db].labels.size()) : 0;
  if (!l) {
    // Without a current label the fields get their none values, type 3 among them, but count
    // remains that of the slot.
    g_info.name = nullptr, g_info.type = 3, g_info.rowId = -1, g_info.rowNumber = -1, g_info.subroutine = -1;
    g_info.microCode = nullptr;
    return &g_info;
  }
  g_info.name = l->name.c_str();
  g_info.type = l->type;
  g_info.rowId = l->rowId;
  g_info.rowNumber = l->rowNumber;
  g_info.subroutine = l->subroutine;
  g_info.microCode = l->hasMicro ? l->micro.c_str() : nullptr;
  return &g_info;
}

char* WDBlabelInqName(int db) {
  Label* l = current(db);
  return l ? PBcopyStr(l->name.c_str()) : nullptr;
}

int WDBlabelInqType(int db) {
  Label* l = current(db);
  return l ? l->type : 3;
}

char* WDBlabelInqMicroCode(int db) {
  Label* l = current(db);
  return l && l->hasMicro ? PBcopyStr(l->micro.c_str()) : nullptr;
}

// The setters act on the label at the cursor and do nothing without one. Changing the id alone
// leaves the row number as it was; the next rebind then sees the two disagree and searches for the
// new id, except for a label on row 0.
void WDBlabelSetRowId(int db, int v) {
  if (table(db))
    if (Label* l = current(db)) l->rowId = v;
}
void WDBlabelSetRowNum(int db, int v) {
  if (table(db))
    if (Label* l = current(db)) l->rowNumber = v;
}
void WDBlabelSetType(int db, int v) {
  if (table(db))
    if (Label* l = current(db)) l->type = v;
}
void WDBlabelSetName(int db, const char* name) {
  if (!table(db) || !name) return;
  if (Label* l = current(db)) l->name = name;
}
void WDBlabelSetMicroCode(int db, const char* text) {
  if (!table(db) || !text) return;
  if (Label* l = current(db)) l->hasMicro = true, l->micro = text;
}

// ---- editing ----

int WDBlabelInsert(int db, int subroutine, const char* name, int type, int rowNumber) {
  Table* t = table(db);
  if (!t) return -2;
  if (!name) return log(2), -2;
  if (type < 0 || type > 2) return log(3), -2;
  Label l;
  l.name = name;
  l.subroutine = subroutine;
  l.type = type;
  l.rowNumber = rowNumber;
  // The id is -1 when no such row exists or the patterns are closed; the label is stored all the
  // same. Equal names are not refused either.
  l.rowId = row_at(db, subroutine, rowNumber);
  t->labels.push_back(std::move(l));
  // The cursor moves to the new label, so setters such as WDBlabelSetMicroCode can follow
  // directly.
  t->current = static_cast<int>(t->labels.size()) - 1;
  return 0;
}

int WDBlabelRemove(int db, const char* name, int position) {
  Table* t = table(db);
  if (!t) return -2;
  int at = -1;
  // A name takes precedence; position counts only when name is null.
  if (name) {
    for (size_t i = 0; i < t->labels.size() && at < 0; ++i)
      if (PBcmpStrNoCase(t->labels[i].name.c_str(), name) == 1) at = static_cast<int>(i);
  } else if (position >= 0 && position < static_cast<int>(t->labels.size())) {
    at = position;
  }
  if (at < 0) return -2;
  // The cursor is an index and is not adjusted: with the cursor on 2, erasing label 1 makes it
  // designate the former label 3.
  t->labels.erase(t->labels.begin() + at);
  return 0;
}

int WDBlabelRemoveMicroCode(int db) {
  Label* l = current(db);
  if (!l || !l->hasMicro) return -2;
  l->hasMicro = false;
  l->micro.clear();
  return 0;
}

int WDBlabelRemoveByRowId(int db, int id, int type) {
  Table* t = table(db);
  if (!t) return -2;
  for (size_t i = 0; i < t->labels.size(); ++i)
    if (t->labels[i].rowId == id && (type == 3 || t->labels[i].type == type)) {
      t->labels.erase(t->labels.begin() + static_cast<long>(i));
      return 0;
    }
  return -2;
}

namespace {
template <class Pred>
void remove_if(Table* t, Pred pred) {
  // The remaining labels keep their order.
  t->labels.erase(std::remove_if(t->labels.begin(), t->labels.end(), pred), t->labels.end());
}
}  // namespace

int WDBlabelRemoveByType(int db, int type) {
  Table* t = table(db);
  if (!t) return -2;
  if (type < 0 || type > 2) return log(3), -2;
  remove_if(t, [&](const Label& l) { return l.type == type; });
  return 0;
}

int WDBlabelRemoveAllInSubr(int db, int s) {
  Table* t = table(db);
  if (!t) return -2;
  remove_if(t, [&](const Label& l) { return l.subroutine == s; });
  return 0;
}

int WDBlabelRemoveAllSubr(int db) {
  Table* t = table(db);
  if (!t) return -2;
  remove_if(t, [](const Label& l) { return l.subroutine != -1; });
  return 0;
}

// Works the other way round from rebind_all: the row numbers are taken as right and the ids are
// refreshed from them. Labels whose row does not exist are erased. An unbound label ends the run
// with -2, leaving the labels before it already updated.
int WDBlabelBind(int db) {
  Table* t = table(db);
  if (!t) return -2;
  for (size_t i = 0; i < t->labels.size();) {
    Label& l = t->labels[i];
    if (l.rowNumber == -1) return log(4), -2;
    int id = row_at(db, l.subroutine, l.rowNumber);
    if (id < 0) {
      t->labels.erase(t->labels.begin() + static_cast<long>(i));
      // After an erase the next label sits at the same index, so i must not advance.
      continue;
    }
    l.rowId = id;
    ++i;
  }
  return 0;
}

// Makes each burst end just before the next one begins, moving the end label of the same name or
// inserting one if there is none.
int WDBlabelUpdateBursts(int db) {
  Table* t = table(db);
  if (!t) return -2;
  rebind_all(db);
  // Copies, not pointers, because inserting end labels below can reallocate the label vector.
  std::vector<Label> begins;
  for (const Label& l : t->labels)
    if (l.type == 1) begins.push_back(l);
  std::stable_sort(begins.begin(), begins.end(),
                   [](const Label& a, const Label& b) { return a.rowNumber < b.rowNumber; });
  int total = row_count(db, -1);
  for (size_t k = 0; k < begins.size(); ++k) {
    // With begins at rows 0 and 40 and 100 rows in total, the ends become 39 and 99.
    int e = k + 1 < begins.size() ? begins[k + 1].rowNumber - 1 : total - 1;
    bool found = false;
    for (Label& l : t->labels) {
      if (l.type != 2 || PBcmpStrNoCase(l.name.c_str(), begins[k].name.c_str()) != 1) continue;
      l.rowNumber = e;
      int id = row_at(db, -1, e);
      if (id >= 0) l.rowId = id;
      found = true;
      break;
    }
    // Insertion waits until the loop over the labels has finished, as growing the vector inside it
    // would invalidate the iteration.
    if (!found && WDBlabelInsert(db, -1, begins[k].name.c_str(), 2, e) != 0) return -2;
  }
  return 0;
}

namespace {
// The row number of the loop partner of the loop row at `number`, -1.
int partner(int db, int s, int number, int type) {
  WDBkey key = zeroKey, out = zeroKey;
  key.rows = number;
  key.type = static_cast<uint8_t>(type);
  WDBpatternRow* row = WDBpatternInqMatch(db, s, &key, &out);
  if (!row) return -1;
  WDBpatternFree(db, row);
  return out.rows;
}
}  // namespace

// Returns the start row of a loop around row a, or -1 when there is none, when a is 0, or when the
// scan is aborted. It hops from loop to loop instead of visiting every row.
int WDBlabelIsInLoop(int db, int s, int a) {
  if (a == 0 || db < 0 || db >= WDB_MAX_OPEN || !(openDBs[db].openParts & WDB_PATTERNS)) return -1;
  int n = row_count(db, s);
  static char text[] = "Pattern scan in progress...";
  QRBabortInit(text);
  int d, c;
  // Scans the shorter side: the rows before a, or those from a to the end.
  if (a < n / 2)
    d = 0, c = a - 1;
  else
    d = a, c = n - 1;
  int result = -1;
  // Each step moves d past a whole loop; the bound stops a damaged tree.
  for (int guard = 0; d <= c && guard <= n; ++guard) {
    int e = WDBpatternNext(db, s, d, WDB_ROW_LOOP_START, -1);
    if (QRBabortTriggered()) break;
    int f = WDBpatternNext(db, s, d, WDB_ROW_LOOP_END, -1);
    if (QRBabortTriggered()) break;
    if (f < 0) break;
    // An end met before any start closes a loop opened before d. For a = 60 of 100 rows and a loop
    // from 50 to 70, the scan from 60 meets the end at 70, whose partner 50 lies before 60 and is
    // the result.
    if (e < 0 || f < e) {
      int start = partner(db, s, f, WDB_ROW_LOOP_END);
      if (start >= 0 && start < a) result = start;
      break;
    }
    if (e > c) break;
    int m = partner(db, s, e, WDB_ROW_LOOP_START);
    if (m < 0) break;
    // The loop starts before a but ends at or after it. For a = 10 of 100 rows, c is 9; a loop
    // from 4 to 20 has 20 > 9, so the result is 4.
    if (m > c) {
      result = e;
      break;
    }
    d = m + 1;
  }
  // Every break leads here, so QRBabortInit is matched by its end call on aborted scans too.
  QRBabortEnd(text);
  return result;
}

void WDBlabelDump(int db) {
  if (db < 0 || db >= WDB_MAX_OPEN) return;
  const Table& t = g_tables[db];
  std::fprintf(stderr, "\n=== WDB Label Objects (%d)===\n", static_cast<int>(t.labels.size()));
  for (const Label& l : t.labels) {
    std::fprintf(stderr, "%s ", l.name.c_str());
    static const char* kTypes[] = {"lab ", "BB  ", "BE  ", "?   "};
    // WDBlabelSetType stores any value, so the type is checked before it indexes the names.
    if (l.type >= 0 && l.type <= 3) std::fputs(kTypes[l.type], stderr);
    std::fprintf(stderr, "#  %ld ", static_cast<long>(l.rowNumber));
    std::fprintf(stderr, "id %ld ", static_cast<long>(l.rowId));
    if (l.subroutine != -1) std::fprintf(stderr, "subr %ld", static_cast<long>(l.subroutine));
    if (l.hasMicro) std::fprintf(stderr, "%s ", l.micro.c_str());
    std::fputc('\n', stderr);
  }
}
