// Values of scan cells, registers and groups in a scan state: by byte
// arrays and in text forms (binary, octal, decimal, hexadecimal, or through
// the element's symbol table).
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tester/util/pb_string.h"
#include "tester/wdb/scan.h"
#include "tester/wdb/scanstate.h"
#include "tester/wdb/scanstate_impl.h"
#include "tester/wdb/wdbsignal.h"

namespace {

// Turns an element into an ordered list of cell columns, then reads or writes one four-bit code
// per cell: 1 for logic 0, 2 for logic 1, 3 for Z and 4 for X. The public functions clear the
// status first and return 0 or null on failure. Text calls go through set_radix or inq_radix,
// which pick the digit, decimal or symbol form. The symbol form calls them again with the table's
// own radix, and a depth count stops a second level.
void status(int db, int code) { wdbSetStatus(static_cast<unsigned>(db), code); }
int cls_of(int id) { return (id >> 24) & 0x7f; }

// Walks members depth first. The path set holds only the groups being entered, so a group that
// contains itself ends there, while one listed twice side by side gives its cells twice.
void expand(int db, const WDBsignalRec* r, std::vector<int>* out, std::set<int>& path) {
  if (!r) return;
  if (r->type == WDB_SCANCELL) {  // the column from the record itself
    // Input column 5 with output column 2 gives 2 << 15 | 5 = 65541, the number that get and put
    // take as the column.
    out->push_back(((r->outputColumn <= 0) ? 0 : r->outputColumn << 15) | (r->inputColumn & 0x7fff));
    return;
  }
  if (!path.insert(r->id).second) return;
  for (int i = 0; i < r->members.len; ++i)
    if (r->members.ids[i] != -1) expand(db, wdbSignalLookupId(db, r->members.ids[i]), out, path);
  path.erase(r->id);
}

// The columns of an element's cells in order; null record with status 5/6.
const WDBsignalRec* element_columns(int db, int element, std::vector<int>* cols) {
  int c = cls_of(element);
  // Tested before the class, since -1 would otherwise be judged as class 0x7f.
  if (element == -1) return status(db, 5), nullptr;
  if (c != WDB_CLASS_CELL && c != WDB_CLASS_REGISTER && c != WDB_CLASS_SCANGROUP) return status(db, 6), nullptr;
  const WDBsignalRec* r = wdbSignalLookupId(db, element);
  if (!r) return status(db, 5), nullptr;
  std::set<int> path;
  expand(db, r, cols, path);
  return r;
}

// Two cells share a byte, the even column in the low half: column 5 is the high half of byte 2. A
// column outside the array gives 6.
int get(const unsigned char* cells, size_t n, int column) {
  size_t at = static_cast<size_t>(column) >> 1;
  if (column < 0 || at >= n) return 6;
  return (column & 1) ? cells[at] >> 4 : cells[at] & 0x0f;
}

// Keeps the other half of the byte, so the value must fit four bits. A column outside the array is
// dropped silently, which is why set_radix checks the highest column first.
void put(unsigned char* cells, size_t n, int column, int value) {
  size_t at = static_cast<size_t>(column) >> 1;
  if (column < 0 || at >= n) return;
  cells[at] = static_cast<unsigned char>((column & 1) ? (cells[at] & 0x0f) | (value << 4) : (cells[at] & 0xf0) | value);
}

// Serves radix 0, 1 and 3; callers branch off 2 and 4 beforehand.
int bits_of(int radix) { return radix == 0 ? 1 : radix == 1 ? 3 : 4; }

// The value of a digit character in radix b bits, -1 when not a digit.
int digit_value(char ch, int b) {
  int v = -1;
  if (ch >= '0' && ch <= '9') v = ch - '0';
  else if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
  else if (ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
  return v >= 0 && v < (1 << b) ? v : -1;
}

// Sets the cells from digits (radix 0, 1, 3); 1 or 0 with status 24.
int set_digits(int db, const WDBsignalRec* r, const std::vector<int>& cols, unsigned char* cells, size_t n,
               int b, const char* text) {
  if (r->type == WDB_SCANCELL && std::strlen(text) > 1) status(db, 12);  // the first character decides
  size_t count = cols.size();
  // Digits line up at the last cell, so the first digit may cover fewer cells. Ten cells at 4 bits
  // give a pad of 2: cells 0 and 1 take the first digit, cells 2 to 5 the second.
  size_t pad = (b - count % b) % b;
  size_t len = std::strlen(text);
  for (size_t k = 0; k < count; ++k) {
    size_t digit = (k + pad) / b;
    if (digit >= len) return status(db, 24), 0;
    char ch = text[digit];
    int value;
    if (ch == 'X' || ch == 'x') value = 4;
    else if (ch == 'Z' || ch == 'z') value = 3;
    else {
      int v = digit_value(ch, b);
      if (v < 0) return status(db, 24), 0;
      // The digit's highest bit goes to its first cell: with ten hexadecimal cells, cell 2 takes
      // bit 3, as (10 - 1 - 2) % 4 is 3.
      value = (v >> ((count - 1 - k) % b)) & 1 ? 2 : 1;
    }
    put(cells, n, cols[k], value);
  }
  return 1;
}

int set_decimal(int db, const WDBsignalRec* r, const std::vector<int>& cols, unsigned char* cells, size_t n,
                const char* text) {
  if (r->type == WDB_SCANCELL) return status(db, 12), 0;
  if (std::strcmp(text, "X") == 0 || std::strcmp(text, "x") == 0 || std::strcmp(text, "Z") == 0 ||
      std::strcmp(text, "z") == 0) {
    int v = (text[0] == 'X' || text[0] == 'x') ? 4 : 3;
    for (int c : cols) put(cells, n, c, v);
    return 1;
  }
  if (cols.size() > 31) return status(db, 24), 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (end == text) return status(db, 24), 0;
  uint64_t bits = static_cast<uint64_t>(v);
  size_t count = cols.size();
  // Takes the low bits in two's complement, first cell highest: -1 sets four cells to logic 1, and
  // 9 in three cells leaves 001.
  for (size_t k = 0; k < count; ++k) put(cells, n, cols[k], (bits >> (count - 1 - k)) & 1 ? 2 : 1);
  return 1;
}

std::string inq_digits(const WDBsignalRec* r, const std::vector<int>& cols, const unsigned char* cells, size_t n,
                       int b) {
  static const char kDigits[] = "0123456789ABCDEF";
  // A single cell has no mixed form: a code other than 1, 2 or 3 reads as X.
  if (r->type == WDB_SCANCELL && cols.size() == 1) {
    int v = get(cells, n, cols[0]);
    return std::string(1, v == 1 ? '0' : v == 2 ? '1' : v == 3 ? 'Z' : 'X');
  }
  size_t count = cols.size();
  size_t pad = (b - count % b) % b;
  std::string out;
  for (size_t start = 0; start < count;) {
    size_t digit = (start + pad) / b;
    // Ten cells at 4 bits split into 0-1, 2-5 and 6-9.
    size_t end = std::min(count, (digit + 1) * b - pad);
    int value = 0;
    bool logic = true, allZ = true, allX = true;
    for (size_t k = start; k < end; ++k) {
      int v = get(cells, n, cols[k]);
      value = value << 1 | (v == 2);
      logic = logic && (v == 1 || v == 2);
      allZ = allZ && v == 3;
      allX = allX && v == 4;
    }
    // A '?' marks a digit whose cells mix Z or X with other values; set_digits refuses it.
    out += logic ? kDigits[value] : allZ ? 'Z' : allX ? 'X' : '?';
    start = end;
  }
  return out;
}

char* inq_decimal(int db, const WDBsignalRec* r, const std::vector<int>& cols, const unsigned char* cells, size_t n) {
  if (r->type == WDB_SCANCELL) return PBcopyStr(inq_digits(r, cols, cells, n, 1).c_str());
  if (cols.size() > 32) return status(db, 24), nullptr;
  uint32_t value = 0;
  bool logic = true, allZ = true, allX = true;
  for (int c : cols) {
    int v = get(cells, n, c);
    value = value << 1 | (v == 2);
    logic = logic && (v == 1 || v == 2);
    allZ = allZ && v == 3;
    allX = allX && v == 4;
  }
  if (!logic && !cols.empty()) return PBcopyStr(allZ ? "Z" : allX ? "X" : "?");
  // Only a full 32 cells can read as negative; four cells at logic 1 read as 15. An element
  // without cells reads as 0.
  return PBcopyStr(std::to_string(static_cast<int32_t>(value)).c_str());
}

// Declared ahead because set_radix reads a symbol's value through it. The caller owns the text and
// releases it with std::free.
char* inq_radix(int db, int state, int element, int radix, int depth);

int set_radix(int db, int state, int element, int radix, const char* text, int depth) {
  std::vector<int> cols;
  const WDBsignalRec* r = element_columns(db, element, &cols);
  if (!r) return 0;
  if (radix > 4 || radix < 0) return status(db, 12), 0;
  size_t n = 0;
  unsigned char* cells = wdbScanStateCells(db, state, &n, true);
  if (!cells) return 0;
  int maxCol = 0;
  for (int c : cols) maxCol = std::max(maxCol, c);
  // Column 9 lies in byte 4 and so needs 5 bytes. Checked here so that no cell is written when the
  // array is too short.
  if (static_cast<size_t>(maxCol >> 1) >= n) return status(db, 21), 0;
  if (radix == 2) return set_decimal(db, r, cols, cells, n, text);
  if (radix != 4) return set_digits(db, r, cols, cells, n, bits_of(radix), text);
  const WDBsymbolTable& t = r->tables[0];
  if (t.radix == 4 || t.radix == 5 || t.radix < 0 || t.radix > 5 || depth > 0) return status(db, 12), 0;
  for (int i = 0; i < t.length; ++i) {
    // A symbol stands for the element's value in another state, t.values[i]. That value is read as
    // text in the table's radix and set here; the first matching symbol decides.
    if (!t.symbols[i] || std::strcmp(t.symbols[i], text) != 0) continue;
    if (t.values[i] == -1) return status(db, 24), 0;
    char* copy = inq_radix(db, t.values[i], element, t.radix, depth + 1);
    if (!copy) return 0;
    bool mixed = std::strchr(copy, '?') != nullptr;
    int ok = mixed ? (status(db, 24), 0) : set_radix(db, state, element, t.radix, copy, depth + 1);
    std::free(copy);
    return ok;
  }
  // No symbol matched, so the text is read as a plain number in the table's radix.
  return set_radix(db, state, element, t.radix, text, depth + 1);
}

char* inq_radix(int db, int state, int element, int radix, int depth) {
  std::vector<int> cols;
  const WDBsignalRec* r = element_columns(db, element, &cols);
  if (!r) return nullptr;
  if (radix > 4 || radix < 0) return status(db, 12), nullptr;
  size_t n = 0;
  unsigned char* cells = wdbScanStateCells(db, state, &n, false);
  if (!cells) return nullptr;
  if (radix == 2) return inq_decimal(db, r, cols, cells, n);
  if (radix != 4) return PBcopyStr(inq_digits(r, cols, cells, n, bits_of(radix)).c_str());
  if (r->radix != 4 || depth > 0) return nullptr;
  const WDBsymbolTable& t = r->tables[0];
  if (t.radix < 0 || t.radix > 3) return status(db, 12), nullptr;
  char* own = inq_radix(db, state, element, t.radix, depth + 1);
  if (!own) return nullptr;
  // Symbols are matched by text: the first whose state reads the same as this one wins, and
  // without a match the number itself is returned.
  for (int i = 0; i < t.length; ++i) {
    if (!t.symbols[i] || t.values[i] == -1) continue;
    char* other = inq_radix(db, t.values[i], element, t.radix, depth + 1);
    bool same = other && std::strcmp(other, own) == 0;
    std::free(other);
    if (same) {
      std::free(own);
      return PBcopyStr(t.symbols[i]);
    }
  }
  return own;
}

}  // namespace

int WDBsetStateValue(int db, int state, int element, const unsigned char* values) {
  wdbClearStatus(static_cast<unsigned>(db));
  std::vector<int> cols;
  const WDBsignalRec* r = element_columns(db, element, &cols);
  if (!r) return 0;
  if (!values) return status(db, 10), 0;
  // Checks all values before the first write, so a bad one changes no cell.
  for (size_t k = 0; k < cols.size(); ++k)
    if (values[k] < 1 || values[k] > 4) return status(db, 26), 0;
  for (size_t k = 0; k < cols.size(); ++k)
    if (!wdbScanStateSetCell(db, state, cols[k], values[k])) return 0;
  size_t n = 0;
  // Without cells the loop above never reaches the state, so it is looked up here.
  if (cols.empty() && !wdbScanStateCells(db, state, &n, true)) return 0;
  return 1;
}

int WDBclearStateValue(int db, int state, int element) {
  wdbClearStatus(static_cast<unsigned>(db));
  std::vector<int> cols;
  if (!element_columns(db, element, &cols)) return 0;
  std::vector<unsigned char> fours(cols.size(), 4);
  return WDBsetStateValue(db, state, element, fours.data());
}

int WDBinqStateValue(int db, int state, int element, unsigned char* out) {
  wdbClearStatus(static_cast<unsigned>(db));
  std::vector<int> cols;
  if (!element_columns(db, element, &cols)) return 0;
  if (!out) return status(db, 10), 0;
  size_t n = 0;
  unsigned char* cells = wdbScanStateCells(db, state, &n, false);
  if (!cells) return 0;
  for (size_t k = 0; k < cols.size(); ++k) {
    int v = get(cells, n, cols[k]);
    // The caller's array needs one byte per cell; on this failure the earlier bytes are already
    // filled.
    if (v == 6) return status(db, 21), 0;
    out[k] = static_cast<unsigned char>(v);
  }
  return 1;
}

int WDBsetStateFmt(int db, int state, int element, int radix, const char* text) {
  wdbClearStatus(static_cast<unsigned>(db));
  if (!text) return status(db, 10), 0;
  return set_radix(db, state, element, radix, text, 0);
}

char* WDBinqStateFmt(int db, int state, int element, int radix) {
  wdbClearStatus(static_cast<unsigned>(db));
  return inq_radix(db, state, element, radix, 0);
}
