// Value operations of value symbol tables.
#include "tester/wdb/tablevalue.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tester/wdb/fmt.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/scanstate.h"
#include "tester/zip/page_file.h"

namespace {

// Bits 24 to 30 of an element id hold its class, so 0x05000003 has class 5. Classes 5, 6, 7 and 9
// can own a table here; another class, or an id without a record, gives null, which the callers
// turn into their own error value. Scan tables live in tables[0].
WDBsymbolTable* scan_table(int db, int element) {
  int c = (element >> 24) & 0x7f;
  if (c != 5 && c != 6 && c != 7 && c != 9) return nullptr;
  WDBsignalRec* r = wdbSignalLookupId(db, element);
  return r ? &r->tables[0] : nullptr;
}

// A nonzero side selects tables[1]. The const_cast lets the read-only queries share this accessor
// with the setters, so a caller holding a const record must not write through the result.
WDBsymbolTable& side_table(const WDBsignalRec* r, int side) {
  return const_cast<WDBsignalRec*>(r)->tables[side ? 1 : 0];
}

// Fills cols with the pattern columns of one side. The callers free the list on failure as well as
// on success.
int side_columns(int db, const WDBsignalRec* r, int side, WDBidList* cols) {
  return WDBfmtMapSig(db, r->id, side, cols, 0);
}

// The text right-aligned in the value width; false when longer.
bool padded(int db, const WDBsignalRec* r, int side, const char* text, const char* map, std::string* out) {
  WDBidList cols = NULL_LIST;
  side_columns(db, r, side, &cols);
  int n = cols.len;
  WDBidListFree(&cols);
  int radix = side_table(r, side).radix;
  int w = WDBfmtWidth(db, n, radix, nullptr, side);
  std::string t = text ? text : "";
  // Refusing a longer text here also keeps the unsigned subtraction below from wrapping around.
  // With width 4 and pad '0', "1A" becomes "001A".
  if (static_cast<int>(t.size()) > w) return false;
  char pad = radix == 2 ? ' ' : (map ? map : DefaultPatMap)[0];
  *out = std::string(static_cast<size_t>(w) - t.size(), pad) + t;
  return true;
}

// Size of one stored row, head included. New pages are zeroed over this length and the lookup's
// scratch row is allocated with it, so both can be read as a WDBpatternRow.
int row_bytes(int db) { return WDB_ROW_HEAD + WDBpatternTrueWidth(db); }

// The range test has to come first because db indexes openDBs; a row file handle below 0 counts as
// not open.
bool rows_open(int db) {
  return db >= 0 && db < WDB_MAX_OPEN && openDBs[db].inUse && openDBs[db].rowFile >= 0;
}

// Null and all-blank texts both give an empty string.
std::string trim(const char* text) {
  std::string t = text ? text : "";
  size_t a = t.find_first_not_of(" \t\r\n"), b = t.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
}

}  // namespace

// Checks a value text against a radix and a column count.
static bool check_value_text(const char* text, int radix, int n, char pad) {
  std::string t = trim(text);
  // An empty text passes because padding turns it into a full row of pad characters.
  if (t.empty() || n == 0) return true;
  if (radix == 2) {
    if (n > 32 || t.size() > 10) return false;
    // The largest value n columns can hold, as text: 4 columns give "15". Leading zeros count
    // towards the length, so "007" is refused for 4 columns.
    std::string max = std::to_string(n >= 32 ? 0xFFFFFFFFull : (1ull << n) - 1);
    if (t.size() > max.size()) return false;
    // Digit strings of equal length sort like their numbers, so no conversion is needed: against
    // "15", "9" passes by being shorter and "16" fails the comparison.
    if (std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      return t.size() < max.size() || t <= max;
    // A decimal text that is not a number must be one state character repeated, such as "XX";
    // mixtures like "X1" are refused.
    return (t[0] == '*' || t[0] == 'X' || t[0] == 'Z') && t.find_first_not_of(t[0]) == std::string::npos;
  }
  // Columns per digit: one for binary, three for octal, four for hexadecimal. Another radix gives
  // 0 and is refused, which also protects the division below.
  int b = radix == 0 ? 1 : radix == 1 ? 3 : radix == 3 ? 4 : 0;
  if (b == 0) return false;
  // Rounds up, so 10 columns in hexadecimal need 3 digits.
  size_t digits = static_cast<size_t>((n + b - 1) / b);
  if (t.size() > digits) return false;
  // Value of a digit in this radix, or -1. The final range test is what refuses '8' in octal or
  // '2' in binary.
  auto digit = [&](char c) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (b == 4 && c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (b == 4 && c >= 'a' && c <= 'f') v = c - 'a' + 10;
    return v >= 0 && v < (1 << b) ? v : -1;
  };
  for (char c : t)
    if (!(c == '*' || c == 'X' || c == 'Z' || c == pad || digit(c) >= 0)) return false;
  // When n is no multiple of b, the top digit covers just the remaining columns. With 10 columns
  // in hexadecimal, rem is 2 and the first of three digits must be below 4: "3FF" passes and "400"
  // fails. A shorter text does not reach that digit.
  int rem = n % b;
  if (t.size() == digits && rem != 0 && digit(t[0]) >= 0 && digit(t[0]) >= (1 << rem)) return false;
  return true;
}

int WDBtableSymbolLookup(const WDBsignalRec* r, int side, const char* text) {
  return r ? wdbTableLookup(&side_table(r, side), text) : -1;
}
// Returns -2 when the element has no table, which keeps that case apart from -1 for an unknown
// symbol.
int WDBscanTableSymbolLookup(int db, int element, const char* text) {
  WDBsymbolTable* t = scan_table(db, element);
  return t ? wdbTableLookup(t, text) : -2;
}
int WDBtableSymbolSet(WDBsignalRec* r, int side, int index, const char* text) {
  return r && index >= 0 ? wdbTableSetSymbol(&side_table(r, side), index, text) : -2;
}
int WDBscanTableSymbolSet(int db, int element, int index, const char* text) {
  WDBsymbolTable* t = scan_table(db, element);
  return t && index >= 0 ? wdbTableSetSymbol(t, index, text) : -2;
}
// The string belongs to the table and must not be freed by the caller.
const char* WDBtableSymbolInq(int db, int element, int index) {
  WDBsymbolTable* t = scan_table(db, element);
  return t && index >= 0 && index < t->length ? t->symbols[index] : nullptr;
}

// The text is padded before the table is touched, so one that is too long leaves the table
// unchanged. An entry that already has a value keeps its page and is rewritten in place.
int WDBtableValueSet(int db, WDBsignalRec* r, int side, int index, const char* text, const char* map) {
  if (!r || index < 0 || !rows_open(db)) return -2;
  std::string value;
  if (!padded(db, r, side, text, map, &value)) return -2;
  WDBsymbolTable& t = side_table(r, side);
  if (wdbTableGrow(&t, index) != 0) return -2;
  int h = openDBs[db].rowFile;
  unsigned char* p = nullptr;
  int32_t page = t.values[index];
  if (page == -1) {
    page = PageNew(h, &p);
    if (page < 0 || !p) return -2;
    // The new page is cleared because WDBfmtPut is handed just this side's columns; the rest of
    // the row needs defined contents too.
    std::memset(p, 0, static_cast<size_t>(row_bytes(db)));
    t.values[index] = page;
    t.length = std::max(t.length, index + 1);
  } else if (!(p = PageRead(h, page))) {
    return -2;
  }
  WDBidList cols = NULL_LIST;
  int rc = side_columns(db, r, side, &cols) == 0
               ? WDBfmtPut(db, &cols, reinterpret_cast<WDBpatternRow*>(p), value.c_str(), t.radix, nullptr, side, map)
               : -2;
  WDBidListFree(&cols);
  // The page is written back after a successful conversion only, but the reservation from PageNew
  // or PageRead is released either way.
  if (rc == 0) PageWrite(h, page);
  PageUnreserve(h, page);
  return rc;
}

// The state id itself is the value, so no page is involved. Storing -1 leaves the entry without a
// value, though the length still grows to include it.
int WDBscanTableValueSet(int db, int element, int index, int state) {
  WDBsymbolTable* t = scan_table(db, element);
  if (!t || index < 0 || wdbTableGrow(t, index) != 0) return -2;
  t->values[index] = state;
  t->length = std::max(t->length, index + 1);
  return 0;
}

const char* WDBtableValueInq(int db, const WDBsignalRec* r, int side, int index, const char* map) {
  if (!r || !rows_open(db)) return nullptr;
  const WDBsymbolTable& t = side_table(r, side);
  if (index < 0 || index >= t.length || t.values[index] == -1) return nullptr;
  unsigned char* p = PageRead(openDBs[db].rowFile, t.values[index]);
  if (!p) return nullptr;
  WDBidList cols = NULL_LIST;
  const char* text = side_columns(db, r, side, &cols) == 0
                         ? WDBfmtGet(db, &cols, reinterpret_cast<WDBpatternRow*>(p), t.radix, nullptr, side, map, 0)
                         : nullptr;
  WDBidListFree(&cols);
  PageUnreserve(openDBs[db].rowFile, t.values[index]);
  return text;
}

// The result -1 covers a missing table, an index out of range and an entry without a value.
int WDBscanTableValueInq(int db, int element, int index) {
  WDBsymbolTable* t = scan_table(db, element);
  return t && index >= 0 && index < t->length ? t->values[index] : -1;
}

// The text is converted into a row in memory and compared by column states, not by characters, so
// differently written texts for the same states match.
int WDBtableValueLookup(int db, const WDBsignalRec* r, int side, const char* text, const char* map) {
  if (!r) return -2;
  const WDBsymbolTable& t = side_table(r, side);
  // An empty table answers before the text is checked, so even an invalid text gives -1 here.
  if (t.length == 0) return -1;
  if (!rows_open(db)) return -2;
  WDBidList cols = NULL_LIST;
  if (side_columns(db, r, side, &cols) != 0) return WDBidListFree(&cols), -2;
  char pad = (map ? map : DefaultPatMap)[0];
  std::string value;
  if (!check_value_text(text, t.radix, cols.len, pad) || !padded(db, r, side, text, map, &value)) {
    WDBidListFree(&cols);
    return -2;
  }
  // This zeroed buffer stands in for a page, which lets WDBfmtPut and WDBrowState treat it like a
  // stored row.
  std::vector<unsigned char> scratch(static_cast<size_t>(row_bytes(db)), 0);
  auto* row = reinterpret_cast<WDBpatternRow*>(scratch.data());
  if (WDBfmtPut(db, &cols, row, value.c_str(), t.radix, nullptr, side, map) != 0) {
    WDBidListFree(&cols);
    return -2;
  }
  int found = -1;
  for (int i = 0; i < t.length && found < 0; ++i) {
    if (t.values[i] == -1) continue;
    unsigned char* p = PageRead(openDBs[db].rowFile, t.values[i]);
    if (!p) continue;
    bool same = true;
    for (int k = 0; k < cols.len && same; ++k) {
      int c = cols.ids[k];
      // Negative column ids name no column to compare and are passed over.
      if (c >= 0) same = WDBrowState(reinterpret_cast<WDBpatternRow*>(p), c) == WDBrowState(row, c);
    }
    // Released on every pass, whether or not the row matched, so the search holds one page at a
    // time.
    PageUnreserve(openDBs[db].rowFile, t.values[i]);
    if (same) found = i;
  }
  WDBidListFree(&cols);
  return found;
}

int WDBtableRadixSet(int db, int element, int radix) {
  WDBsymbolTable* t = scan_table(db, element);
  if (!t) return -2;
  t->radix = radix;
  return 0;
}
// Without a table the answer is 5, which lies outside the radix codes 0 to 3.
int WDBtableRadixInq(int db, int element) {
  WDBsymbolTable* t = scan_table(db, element);
  return t ? t->radix : 5;
}
int WDBtablePropSet(int db, int element, int list) {
  WDBsymbolTable* t = scan_table(db, element);
  if (!t) return -2;
  t->props = list;
  return 0;
}
int WDBtablePropInq(int db, int element) {
  WDBsymbolTable* t = scan_table(db, element);
  return t ? t->props : -1;
}
int WDBtableLen(int db, int element) {
  WDBsymbolTable* t = scan_table(db, element);
  return t ? t->length : -1;
}
int WDBtableInsert(WDBsignalRec* r, int side, int position, int n) {
  return r ? wdbTableInsertEntries(&side_table(r, side), position, n) : -2;
}
int WDBscanTableInsert(int db, int element, int position, int n) {
  WDBsymbolTable* t = scan_table(db, element);
  return t ? wdbTableInsertEntries(t, position, n) : -2;
}

int WDBtableDelete(int db, WDBsignalRec* r, int side, int first, int n) {
  if (!r) return -2;
  WDBsymbolTable& t = side_table(r, side);
  // Pages are freed while the entries still hold their numbers, since the deletion below removes
  // those entries. A negative first ends the loop at once.
  for (int i = first; i >= 0 && i < t.length && i < first + n; ++i)
    if (t.values[i] != -1 && rows_open(db)) PageFree(openDBs[db].rowFile, t.values[i]), t.values[i] = -1;
  return wdbTableDeleteEntries(&t, first, n);
}

int WDBscanTableDelete(int db, int element, int first, int n) {
  WDBsymbolTable* t = scan_table(db, element);
  if (!t) return -2;
  // The ids are collected first and the states deleted last, after the entries naming them have
  // gone from this table.
  std::vector<int> states;
  for (int i = first; i >= 0 && i < t->length && i < first + n; ++i)
    if (t->values[i] != -1) states.push_back(t->values[i]), t->values[i] = -1;
  int rc = wdbTableDeleteEntries(t, first, n);
  for (int s : states) wdbScanStateDelete(db, s);
  return rc;
}

int WDBsignalWidth(int db, const WDBsignalRec* r, int side, int radix) {
  if (!r) return 0;
  WDBidList cols = NULL_LIST;
  side_columns(db, r, side, &cols);
  int n = cols.len;
  WDBidListFree(&cols);
  return WDBfmtWidth(db, n, radix, nullptr, side);
}

// Room for either form of an entry: with a longest symbol of 5 characters and a value width of 2,
// the result is 5.
int WDBtableWidth(int db, const WDBsignalRec* r, int side) {
  if (!r) return 0;
  return std::max(WDBtableSymbolWidth(&side_table(r, side)), WDBsignalWidth(db, r, side, side_table(r, side).radix));
}
