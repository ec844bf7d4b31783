// State formats and radixes of pattern-row values.
#include "tester/wdb/fmt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tester/util/pb_error.h"
#include "tester/util/sef.h"
#include "tester/wdb/pattern.h"
#include "tester/wdb/wdbsignal.h"
#include "tester/zip/page_file.h"

// Converts text into state codes in the columns of a pattern row and renders state codes as text
// in binary, octal, decimal, hexadecimal or symbols. Writing runs from WDBfmtSet to WDBfmtPut,
// which hands over to put_digits, put_decimal or a symbol's stored page; reading runs from
// WDBfmtInq through WDBfmtGet to WDBfmtRadix, which tries the symbols before render_plain. A map
// string defines a code by character position, so '0' is code 1 and '1' is code 2 in
// DefaultPatMap. Renderings share g_text, so a caller must copy a result before asking for the
// next one.
const char DefaultPatMap[] = "-01ZX?!*.";
const char WmMap[] = " 01ZX?!*.";

namespace {

constexpr int kMaxStates = 16384;

// Character -> code table of the last state string.
struct CodeTable {
  // Both the pointer and the text must match for the table to be reused: a caller may change a map
  // buffer in place, which leaves the pointer equal.
  const char* key = nullptr;
  std::string text;
  std::array<unsigned char, 128> code{};
} g_codes;

std::string g_text;  // the rendering buffer

const unsigned char* codes_for(const char* map) {
  if (!map) map = DefaultPatMap;
  if (g_codes.key == map && g_codes.text == map) return g_codes.code.data();
  g_codes.key = map;
  g_codes.text = map;
  // Characters absent from the map get code 6, which the writing functions refuse along with code
  // 5.
  g_codes.code.fill(6);
  // Filling from the end lets the first position win when a character occurs twice in the map.
  for (int i = static_cast<int>(std::strlen(map)) - 1; i >= 0; --i)
    g_codes.code[static_cast<unsigned char>(map[i]) & 0x7f] = static_cast<unsigned char>(i);
  return g_codes.code.data();
}

int code_of(const unsigned char* table, char ch) { return table[static_cast<unsigned char>(ch) & 0x7f]; }

char char_of(const char* map, int code) {
  if (!map) map = DefaultPatMap;
  size_t n = std::strlen(map);
  return code >= 0 && static_cast<size_t>(code) < n ? map[code] : '!';
}

void set_state(WDBpatternRow* row, int column, int code) {
  if (column >= 0) WDBrowSetState(row, column, code);
}

// The result stays within 0 to 3, so the fallback call in WDBfmtPut can't come back to radix 4 and
// recurses only once.
int table_radix(const WDBsignalRec* record, int side) {
  int r = record->tables[side ? 1 : 0].radix;
  return r >= 0 && r <= 3 ? r : 0;
}

// Two columns share a byte after the row head, the even one in the low half: column 5 is the high
// half of byte 2.
int page_state(const unsigned char* page, int column) {
  const unsigned char* s = page + WDB_ROW_HEAD;
  return (column & 1) ? s[column >> 1] >> 4 : s[column >> 1] & 0x0f;
}

bool page_in_row(int slot, int column) { return column >= 0 && column < openDBs[slot].columns; }

// Works from the last character and the last column, the least significant ends, giving each
// character b columns. Hex "1A" into five columns writes A as 1010 into the last four and the low
// bit of 1 into the first.
int put_digits(const WDBidList* cols, WDBpatternRow* row, const char* text, int b, const unsigned char* table) {
  int ti = static_cast<int>(std::strlen(text)) - 1, ci = cols->len - 1;
  int zero = code_of(table, '0'), one = code_of(table, '1');
  while (ti >= 0 && ci >= 0) {
    char ch = text[ti--];
    int v = -1;
    if (ch >= '0' && ch <= '9') v = ch - '0';
    else if (b == 4 && ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
    else if (b == 4 && ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
    // In octal an 8 or 9 is no digit; it falls through to the map lookup, where the default map
    // refuses it.
    if (b == 3 && v > 7) v = -1;
    if (v >= 0) {
      for (int k = 0; k < b && ci >= 0; ++k) set_state(row, cols->ids[ci--], (v >> k) & 1 ? one : zero);
    } else {
      // A state character covers a whole digit: Z in hexadecimal puts its code into four columns.
      int code = code_of(table, ch);
      if (code == 5 || code == 6) return -2;
      for (int k = 0; k < b && ci >= 0; ++k) set_state(row, cols->ids[ci--], code);
    }
  }
  // ti + 1 is the number of characters left unread. All columns must be filled and at most one
  // leading character may remain: "0F" into four columns gives 0, "00F" gives -2.
  return ci < 0 && ti + 1 <= 1 ? 0 : -2;
}

int put_decimal(const WDBidList* cols, WDBpatternRow* row, const char* text, const unsigned char* table) {
  while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (std::isdigit(static_cast<unsigned char>(*text))) {
    // The number must fit into the columns: at most 2^n - 1, with the bound
    // taken in 64 bits so that 32 or more columns are handled.
    uint64_t v = 0;
    bool huge = false;
    const char* p = text;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
      // Tested before the multiplication, because v * 10 plus a digit can't wrap while v is at
      // most this bound. The flag is kept since a wrapped v could look small again.
      if (v > (UINT64_MAX - 9) / 10) huge = true;
      v = v * 10 + static_cast<uint64_t>(*p - '0');
    }
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p) return -2;
    int n = cols->len;
    if (huge) return -2;  // beyond the 64 bits a number is read in
    // Shifting a 64-bit value by 64 or more is undefined, hence the guard on n. With three columns
    // 7 passes, as 7 >> 3 is 0, and 8 is refused.
    if (n < 64 && (v >> n) != 0) return -2;
    for (int k = 0; k < n; ++k) {
      int bit = k < 64 ? static_cast<int>((v >> k) & 1) : 0;
      set_state(row, cols->ids[n - 1 - k], bit ? 2 : 1);
    }
    return 0;
  }
  // Without a leading digit the text must be a run of characters with one code, and that code goes
  // to all columns whatever the length of the run: "Z" and "ZZ" do the same. Empty text counts as
  // a blank.
  int code = code_of(table, *text ? *text : ' ');
  if (code == 5 || code == 6) return -2;
  const char* p = text;
  if (*p) {
    ++p;
    while (*p && code_of(table, *p) == code) ++p;
  }
  if (*p) return -2;
  // Code 0 is accepted but leaves the row's present states alone.
  if (code == 0) return 0;
  for (int k = 0; k < cols->len; ++k) set_state(row, cols->ids[k], code);
  return 0;
}

// Collects the states behind one output character, or behind the whole number in decimal. A code
// of 0 or more overrides value when rendering.
struct Group {
  bool binary = false;
  int code = -1;  // non-binary code, -1 none
  uint32_t value = 0;
};

// j is the bit position, counted from the least significant state. Codes 1 and 2 build the value,
// so states 2, 1, 2 give 5. Mixing binary with another code, or two different other codes, turns
// the group into code 5.
void add_state(Group& g, int code, int j) {
  if (code == 1 || code == 2) {
    if (code == 2 && j < 32) g.value |= uint32_t{1} << j;
    if (g.code >= 0) g.code = 5;
    g.binary = true;
    return;
  }
  if (code == 5 || code == 6 || code > 8) return;
  if (g.binary || (g.code >= 0 && g.code != code))
    g.code = 5;
  else
    g.code = code;
}

uint64_t all_ones(int n) { return n >= 64 ? UINT64_MAX : (uint64_t{1} << n) - 1; }

// 2^32 - 1 has ten digits, so 32 columns and more use 10 without computing it; 8 columns give 255
// and a width of 3.
int decimal_width(int n) {
  if (n <= 0 || n >= 32) return 10;
  return static_cast<int>(std::to_string(all_ones(n)).size());
}

int plain_width(int n, int radix) {
  switch (radix) {
    case 0: return n;
    // Rounds up, since a partial group of states still needs a character: 8 states take 3 octal or
    // 2 hexadecimal digits.
    case 1: return (n + 2) / 3;
    case 2: return decimal_width(n);
    case 3: return (n + 3) / 4;
    default: return 0;
  }
}

void render_plain(const unsigned char* states, int n, int radix, const char* map, int w) {
  g_text.assign(static_cast<size_t>(w), ' ');
  if (radix == 2) {
    // Group::value has 32 bits, so a wider decimal can't be computed and is shown as question
    // marks.
    if (n > 32) {
      g_text.assign(static_cast<size_t>(w), '?');
      return;
    }
    Group g;
    for (int j = 0; j < n; ++j) add_state(g, states[n - 1 - j], j);
    // One number can't show a state per digit, so a single state that isn't binary replaces the
    // whole field with its character.
    if (g.code >= 0) {
      g_text.assign(static_cast<size_t>(w), char_of(map, g.code));
      return;
    }
    std::string digits = std::to_string(g.value);
    if (digits.size() > static_cast<size_t>(w)) digits = digits.substr(digits.size() - w);
    g_text.replace(w - digits.size(), digits.size(), digits);
    return;
  }
  static const char kDigits[] = "0123456789ABCDEF";
  int b = radix == 0 ? 1 : radix == 1 ? 3 : 4;
  // Groups are cut from the least significant end, so a short group falls on the first character:
  // 10100 in hexadecimal becomes "14".
  int at = w - 1, s = n - 1;
  while (at >= 0 && s >= 0) {
    Group g;
    for (int j = 0; j < b && s >= 0; ++j) add_state(g, states[s--], j);
    g_text[static_cast<size_t>(at--)] = g.code >= 0 ? char_of(map, g.code) : kDigits[g.value & 0xf];
  }
}

}  // namespace

// ---- columns ----

static int map_group(int slot, const WDBidList* objects, int side, WDBidList* columns, bool alloc) {
  if (!columns) return -2;
  columns->len = 0;
  int count = 0;
  int* scalars = WDBsignalListToScalars(slot, objects, &count);
  // Copied because WDBsignalListToScalars returns a shared buffer, which must not matter while
  // columns are allocated below. A failed expansion reports count -1, which max turns into an
  // empty range.
  std::vector<int> ids(scalars, scalars + std::max(count, 0));
  for (int id : ids) {
    WDBsignalRec* r = wdbSignalLookupId(slot, id);
    if (!r) return -2;
    if (r->direction != 2 && r->direction != side) continue;
    if (alloc && (side == 1 ? r->outputColumn : r->inputColumn) == -1) WDBsignalColumnAlloc(slot, r);
    int column = side == 1 ? r->outputColumn : r->inputColumn;
    // A scalar without a column still takes a place as -1, so that list positions keep matching
    // state positions; set_state and WDBfmtGet handle the -1.
    if (WDBidInsert(columns, column < 0 ? -1 : column) != 0) return -2;
  }
  return 0;
}

int WDBfmtMapGrp(int slot, const WDBidList* objects, int side, WDBidList* columns) {
  return map_group(slot, objects, side, columns, false);
}
int WDBfmtMapGrpAlloc(int slot, const WDBidList* objects, int side, WDBidList* columns) {
  return map_group(slot, objects, side, columns, true);
}
int WDBfmtMapSig(int slot, int id, int side, WDBidList* columns, int alloc) {
  int one[1] = {id};
  WDBidList list{one, 1, 1};
  return map_group(slot, &list, side, columns, alloc != 0);
}
// Counts the given ids themselves without expanding groups or busses; unknown ids and a null array
// add nothing.
int WDBfmtNumSigs(int slot, const int* ids, int n, int side) {
  int count = 0;
  for (int i = 0; ids && i < n; ++i) {
    WDBsignalRec* r = wdbSignalLookupId(slot, ids[i]);
    if (r && (r->direction == 2 || r->direction == side)) ++count;
  }
  return count;
}

// ---- writing ----

int WDBfmtPut(int slot, const WDBidList* columns, WDBpatternRow* row, const char* text, int radix,
              const WDBsignalRec* record, int side, const char* map) {
  if (!columns || !row || !text) return -2;
  if (radix == 4 && !record) radix = 0;
  if (radix > 4 || radix < 0) return 0;
  const unsigned char* table = codes_for(map);
  switch (radix) {
    case 0: {
      if (static_cast<int>(std::strlen(text)) != columns->len) return -2;
      for (int i = 0; i < columns->len; ++i) {
        int code = code_of(table, text[i]);
        if (code == 5 || code == 6) return -2;
        set_state(row, columns->ids[i], code);
      }
      return 0;
    }
    case 1: return put_digits(columns, row, text, 3, table);
    case 3: return put_digits(columns, row, text, 4, table);
    case 2: return put_decimal(columns, row, text, table);
    default: break;
  }
  const WDBsymbolTable& t = record->tables[side ? 1 : 0];
  int index = wdbTableLookup(&t, text);
  // Text that is no symbol is read in the table's own radix, so a plain number can be entered
  // where symbols are shown.
  if (index < 0) return WDBfmtPut(slot, columns, row, text, table_radix(record, side), record, side, map);
  int page = t.values[index];
  unsigned char* p = page != -1 && slot >= 0 && slot < WDB_MAX_OPEN && openDBs[slot].rowFile >= 0
                         ? PageRead(openDBs[slot].rowFile, page)
                         : nullptr;
  for (int k = 0; k < columns->len; ++k) {
    int c = columns->ids[k];
    if (c < 0) continue;
    // A symbol without a readable page writes code 0 into its columns.
    if (!p) {
      set_state(row, c, 0);
      continue;
    }
    int code = page_in_row(slot, c) ? page_state(p, c) : 0;
    // Code 7 in a symbol's page means that the symbol doesn't care: the row keeps its state here,
    // and WDBfmtRadix lets it match any state.
    if (code != 7) set_state(row, c, code);
  }
  if (p) PageUnreserve(openDBs[slot].rowFile, page);
  return 0;
}

int WDBfmtSet(int slot, int subroutine, const WDBidList* columns, int rowNumber, const char* text, int radix,
              const WDBsignalRec* record, int side, const char* map) {
  WDBkey key = zeroKey;
  key.rows = rowNumber;
  WDBpatternRow* row = WDBpatternInqRow(slot, subroutine, &key, WDB_BY_ROW);
  if (!row) return -2;
  int rc = WDBfmtPut(slot, columns, row, text, radix, record, side, map);
  if (rc == 0) {
    // Set again because WDBpatternInqRow was given the address of the key. Refused text never gets
    // to this write.
    key.rows = rowNumber;
    rc = WDBpatternWrite(slot, subroutine, &key, WDB_BY_ROW, row) == 0 ? 0 : -2;
  }
  WDBpatternFree(slot, row);
  return rc;
}

// ---- rendering ----

int WDBfmtWidth(int slot, int n, int radix, const WDBsignalRec* record, int side) {
  (void)slot;
  if (radix == 4 && !record) radix = 0;
  if (radix < 4) return plain_width(n, radix);
  if (radix > 4) return 0;
  // The wider of symbols and fallback numbers is used, so both renderings of an object fill the
  // same field.
  return std::max(WDBtableSymbolWidth(&record->tables[side ? 1 : 0]), plain_width(n, table_radix(record, side)));
}

const char* WDBfmtRadix(int slot, const unsigned char* states, int n, int radix, const WDBsignalRec* record,
                        int side, const char* map) {
  if (radix == 4 && !record) radix = 0;
  if (radix > 4 || radix < 0 || n < 0) {
    g_text.clear();
    return g_text.c_str();
  }
  int w = WDBfmtWidth(slot, n, radix, record, side);
  if (radix < 4) {
    render_plain(states, n, radix, map, w);
    return g_text.c_str();
  }
  const WDBsymbolTable& t = record->tables[side ? 1 : 0];
  if (t.length > 0 && slot >= 0 && slot < WDB_MAX_OPEN && openDBs[slot].rowFile >= 0) {
    WDBidList cols = NULL_LIST;
    // The comparison pairs state k with column k, so symbols are tried only when the object maps
    // to exactly n columns.
    if (WDBfmtMapSig(slot, record->id, side, &cols, 0) == 0 && cols.len == n) {
      for (int i = 0; i < t.length; ++i) {
        if (!t.symbols[i] || t.values[i] == -1) continue;
        unsigned char* p = PageRead(openDBs[slot].rowFile, t.values[i]);
        if (!p) continue;
        bool match = true;
        for (int k = 0; k < n && match; ++k) {
          int c = cols.ids[k];
          int code = c >= 0 && page_in_row(slot, c) ? page_state(p, c) : 0;
          // The first symbol whose columns all agree wins, so the order of the table decides when
          // code 7 makes several match.
          match = code == 7 || code == states[k];
        }
        PageUnreserve(openDBs[slot].rowFile, t.values[i]);
        if (match) {
          WDBidListFree(&cols);
          g_text = t.symbols[i];
          // Symbols are padded on the right, while the numeric fallback below is padded on the
          // left.
          if (g_text.size() < static_cast<size_t>(w)) g_text.resize(static_cast<size_t>(w), ' ');
          return g_text.c_str();
        }
      }
    }
    WDBidListFree(&cols);
  }
  int r = table_radix(record, side);
  render_plain(states, n, r, map, plain_width(n, r));
  if (g_text.size() < static_cast<size_t>(w)) g_text.insert(0, static_cast<size_t>(w) - g_text.size(), ' ');
  return g_text.c_str();
}

const char* WDBfmtGet(int slot, const WDBidList* columns, const WDBpatternRow* row, int radix,
                      const WDBsignalRec* record, int side, const char* map, int swap) {
  if (!columns || !row) return nullptr;
  int n = std::min(columns->len, kMaxStates);
  std::vector<unsigned char> states(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    int c = columns->ids[k];
    int code = c >= 0 ? WDBrowState(row, c) : 0;
    // 3 - code exchanges 1 and 2 and is applied to no other code.
    if (swap && (code == 1 || code == 2)) code = 3 - code;
    states[static_cast<size_t>(k)] = static_cast<unsigned char>(code);
  }
  return WDBfmtRadix(slot, states.data(), n, radix, record, side, map);
}

const char* WDBfmtInq(int slot, int subroutine, const WDBidList* columns, int rowNumber, int radix,
                      const WDBsignalRec* record, int side, const char* map) {
  WDBkey key = zeroKey;
  key.rows = rowNumber;
  WDBpatternRow* row = WDBpatternInqRow(slot, subroutine, &key, WDB_BY_ROW);
  if (!row) return nullptr;
  const char* text = nullptr;
  if (row->type() != WDB_ROW_LOOP_START && row->type() != WDB_ROW_LOOP_END)
    text = WDBfmtGet(slot, columns, row, radix, record, side, map, 0);
  // The text survives freeing the row because it lies in g_text.
  WDBpatternFree(slot, row);
  return text;
}

const char* WaveFmtRadix(int slot, const char* events, int n, int radix, const WDBsignalRec* record,
                         const char* map) {
  n = std::clamp(n, 0, kMaxStates);
  std::vector<unsigned char> codes(static_cast<size_t>(n));
  bool allInput = true, allOutput = true;
  for (int k = 0; k < n; ++k) {
    unsigned char bits = stateBits[static_cast<unsigned char>(events[k])];
    static const unsigned char kLevel[8] = {1, 2, 4, 3, 0, 0, 0, 0};
    // The low three bits of stateBits select the code: 0 to 3 give 1, 2, 4 and 3, anything higher
    // gives 0.
    codes[static_cast<size_t>(k)] = kLevel[bits & 7];
    allInput = allInput && (bits & 0x18) == 0x08;
    allOutput = allOutput && (bits & 0x18) == 0;
  }
  int side = 0;
  if (record) {
    if (allInput && n > 0) side = 0;
    else if (allOutput && n > 0) side = 1;
    else record = nullptr;
  }
  return WDBfmtRadix(slot, codes.data(), n, radix, record, side, map);
}

const char* SEFfmtRadix(const char* events, int n, int radix, const char* map) {
  return WaveFmtRadix(-1, events, n, radix, nullptr, map);
}

// ---- display radix ----

static WDBsignalRec* radix_record(unsigned slot, int id) {
  if (slot >= WDB_MAX_OPEN || !openDBs[slot].inUse || !openDBs[slot].signals) {
    // An out-of-range slot has no status to set, so it is only refused.
    if (slot < WDB_MAX_OPEN) wdbSetStatus(slot, 1);
    return nullptr;
  }
  if (id == -1) return wdbSetStatus(slot, 5), nullptr;
  int c = (id >> 24) & 0x7f;
  // Store ids of signals, busses, groups and muxes carry no class bits.
  if (c != 0 && c != 1 && c != 2 && c != 5 && c != 6 && c != 7 && c != 9) return wdbSetStatus(slot, 6), nullptr;
  WDBsignalRec* r = wdbSignalLookupId(static_cast<int>(slot), id);
  if (!r) return wdbSetStatus(slot, 5), nullptr;
  wdbClearStatus(slot);
  return r;
}

int WDBsetRadix(unsigned slot, int id, int radix) {
  WDBsignalRec* r = radix_record(slot, id);
  if (!r) return 0;
  r->radix = radix;
  return 1;
}

int WDBinqRadix(unsigned slot, int id) {
  WDBsignalRec* r = radix_record(slot, id);
  return r ? r->radix : 5;
}
