// Spec symbols: pool, names, creation and column accessors.
#include "tester/spec/spec_symbol.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tester/spec/spec_expr.h"
#include "tester/spec/spec_variable.h"
#include "tester/util/pb_error.h"
#include "tester/util/pb_memory.h"

namespace {

// Owns the symbols in fixed arrays. Adding a block moves the array pointers but not the symbols,
// so a SpecSymbol pointer stays valid as the pool grows.
std::vector<std::unique_ptr<SpecSymbol[]>> g_blocks;
std::vector<SpecSymbol*> g_freeSyms;
SpecHashList* g_reserved = nullptr;

const char* const kReserved[91] = {
    "binary", "output", "window", "period", "dont_care", "forcereg", "equationdefaults", "repeat", "loop",
    "edge", "timegen", "out", "timing", "last_force", "timeset", "force", "pmode", "advantest", "direction",
    "mux", "last_drive", "directionreg", "scanChain", "tg", "reference", "waveset", "sec", "symbolic", "in",
    "octal", "compare", "equationsheet", "atepin", "end", "timeplate", "scan", "pattern", "ms", "waveform",
    "call", "ns", "pingroup", "feedback", "bidir", "ps", "us", "format", "force_or_z", "hexadecimal", "input",
    "decimal", "register", "when", "I", "subroutine", "O", "signal", "radix", "comparereg", "hex", "ims",
    "scanCell", "dutpin", "initialp", "skip", "scanState", "vector", "exprset", "keySymbolStart", "!", "'",
    "(", ")", "+", ",", ":", ";", "[", "]", "\"", "{", "}", "#", "..", ":=", "Identifier", "Numeric", "Float",
    "Keyword", "ContextId", "EOF"};

int reserved_hash(const void* item) { return sym_valid_name_callback(static_cast<const char*>(item)); }
int reserved_eq(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// Builds the table on first use and keeps it. The entries are string literals, so the table must
// not free them; the cast just satisfies the insert call.
bool reserved(const char* name) {
  if (!g_reserved) {
    g_reserved = lst_hashNew(255, reserved_hash, reserved_eq);
    if (!g_reserved) PBassertFail("symbol", 279);
    for (const char* r : kReserved) lst_hashInsert(g_reserved, const_cast<char*>(r));
  }
  return lst_hashLookUp(g_reserved, name) != nullptr;
}

// Mode 0 allows letters, digits and the underscore; any other mode adds $, / and :. The cast to
// unsigned char is needed because isalnum is undefined for negative values.
bool allowed(char c, int mode) {
  if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') return true;
  return mode != 0 && (c == '$' || c == '/' || c == ':');
}

// Copies made here are released with std::free throughout this file.
char* dup(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* c = static_cast<char*>(XMalloc(n));
  std::memcpy(c, s, n);
  return c;
}

// New slots hold the undefined value and not 0: writing set 3 of an empty column leaves sets 0 to
// 2 undefined.
void grow_doubles(std::vector<double>& v, int set) {
  if (static_cast<int>(v.size()) <= set) v.resize(set + 1, SpecUndefinedValue());
}

// The unit comes from the symbol, as the columns store bare doubles. A set beyond the column
// reports SPEC_UNDEFINED; a slot that exists but was filled by growing reports the symbol's unit
// with the undefined value.
void get_double(const SpecSymbol* s, const std::vector<double>& v, int set, SpecValue* out) {
  if (!s || set < 0 || set >= static_cast<int>(v.size())) {
    out->unit = SPEC_UNDEFINED;
    out->value = SpecUndefinedValue();
    return;
  }
  out->unit = s->valueKind;
  out->value = v[set];
}

// The unit of val is not stored, so the caller has to keep valueKind in line with it.
void set_double(SpecSymbol* s, std::vector<double>& v, int set, const SpecValue* val) {
  if (!s || set < 0 || !val) return;
  grow_doubles(v, set);
  v[set] = val->value;
}

}  // namespace

// Adds up the bytes modulo 255, the bucket count of the reserved-word table. Example: sec is 115 +
// 101 + 99 = 315, which gives 60.
int sym_valid_name_callback(const char* name) {
  if (!name) return 0;
  int sum = 0;
  for (const char* p = name; *p; ++p) sum += static_cast<unsigned char>(*p);
  return sum % 255;
}

int sym_nameContainsInvalidChar(const char* name, int mode) {
  if (!name) return 0;
  for (const char* p = name; *p; ++p)
    if (!allowed(*p, mode)) return 1;
  return 0;
}

// A null or empty name passes as valid. Otherwise a leading digit, a reserved word or a character
// outside the mode's set makes it invalid.
int sym_validName(const char* name, int mode) {
  if (!name) return 1;
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return 0;
  if (reserved(name)) return 0;
  return sym_nameContainsInvalidChar(name, mode) ? 0 : 1;
}

// Works in place and keeps the length, which is why sym_fixName can run it on a string's own
// buffer: a-b c becomes a_b_c.
void sym_fixInvalidChar(char* name, int mode) {
  if (!name) return;
  for (char* p = name; *p; ++p)
    if (!allowed(*p, mode)) *p = '_';
}

// Gives back a valid name unchanged and otherwise repairs it in two steps: replace bad characters,
// then add a prefix if the result is still refused. A repair is reported as row 42, so it also
// raises status bit 0x10000.
SpecStatus sym_fixName(const char* name, int mode, std::string* out) {
  if (!name) {
    *out = "NULL_NAME";
    return SpecStatusMask;
  }
  if (sym_validName(name, mode)) {
    *out = name;
    return SpecStatusMask;
  }
  std::string given = std::string(name).substr(0, 511);
  std::string fixed = name;
  sym_fixInvalidChar(fixed.data(), mode);
  // Replacing characters cannot cure a leading digit or a reserved word. The prefix does: 2nd-pin
  // becomes 2nd_pin and then a_2nd_pin, and in becomes a_in.
  if (!sym_validName(fixed.c_str(), mode)) {
    std::string cand;
    bool found = false;
    for (int u = 1;; ++u) {
      cand = "a" + std::string(u, '_') + fixed;
      // Ends the search for very long names; the name then goes out with its characters replaced
      // but without prefix or message.
      if (cand.size() > 509) break;
      if (sym_validName(cand.c_str(), mode)) {
        found = true;
        break;
      }
    }
    if (!found) {
      *out = fixed;
      return SpecStatusMask;
    }
    fixed = cand;
  }
  std::string a = "Invalid name \"" + given + "\"";
  std::string b = "is being converted to \"" + fixed + "\"";
  SpecError2(42, a.c_str(), b.c_str(), nullptr);
  *out = fixed;
  return SpecStatusMask;
}

SpecSymbol* sym_new() {
  if (g_freeSyms.empty()) {
    g_blocks.emplace_back(new SpecSymbol[SPEC_SYMBOL_BLOCK]);
    // Pushed from last to first, so that symbols are taken from the back of the list in ascending
    // order of address.
    for (int i = SPEC_SYMBOL_BLOCK - 1; i >= 0; --i) g_freeSyms.push_back(&g_blocks.back()[i]);
  }
  SpecSymbol* s = g_freeSyms.back();
  g_freeSyms.pop_back();
  *s = SpecSymbol{};
  // self points to the symbol while it is in use and is null after sym_free or sym_freeNode. It is
  // set after the reset above, which a recycled node needs to lose its old contents.
  s->self = s;
  return s;
}

// Returns the node to the pool but releases nothing it owns; sym_free has to run first, or the
// next sym_new overwrites pointers to live allocations.
void sym_freeNode(SpecSymbol* s) {
  if (!s) return;
  s->self = nullptr;
  g_freeSyms.push_back(s);
}

void sym_setType(SpecSymbol* s, int type) {
  if (!s) return;
  s->type = type;
  if (type == SYM_VARIABLE) s->bindings.clear();
  if (type == SYM_SHEET || type == SYM_TESTER_SHEET) {
    // Setting a sheet type again drops the existing row list and starts with an empty one. The
    // list header is a separate allocation, hence the free after the entries are deleted.
    if (s->rows) {
      lst_orderedDeleteAll(s->rows);
      std::free(s->rows);
    }
    s->rows = lst_orderedNew();
  }
}

namespace {
// A counter that lets holders of looked-up names notice a change by comparing numbers. It starts
// at 1, so a remembered 0 counts as out of date.
uint64_t g_namesEpoch = 1;
}  // namespace

uint64_t sym_namesEpoch() { return g_namesEpoch; }
void sym_namesChanged() { ++g_namesEpoch; }

void sym_setName(SpecSymbol* s, const char* text, int mode) {
  if (!s) return;
  // Counted before the new name is known, so setting an installed symbol to its present name also
  // advances the epoch.
  if (s->installed) sym_namesChanged();
  if (!text) {
    SpecError1(10, "(setting the symbol Name)", nullptr);
    s->name = "NULL_NAME";
    return;
  }
  sym_fixName(text, mode, &s->name);
}

SpecSymbol* sym_create(const char* name, int type, double value, void* routine) {
  SpecSymbol* s = sym_new();
  std::string n = name ? name : "";
  // Skips the 11 characters of the prefix and reads the number behind them: _spacer_sym3 becomes
  // .sym9997.
  if (name && n.rfind("_spacer_sym", 0) == 0) n = ".sym" + std::to_string(10000 - std::atoi(n.c_str() + 11));
  if (!name) sym_setName(s, nullptr, 2);
  else if (n.rfind(".sym", 0) == 0) s->name = n;  // spacer rows keep their dotted name
  else sym_setName(s, n.c_str(), 2);
  sym_setType(s, type);
  if (type == SYM_VARIABLE || type == SYM_CONSTANT) {
    if (static_cast<int>(s->name.size()) > Spec.nameWidth) Spec.nameWidth = static_cast<int>(s->name.size());
    SpecValue v{};
    // sym_setValue stores the number alone, so this unit does not reach valueKind.
    v.unit = 1;
    v.value = value;
    sym_setValue(s, 0, 0, &v);
  } else if (type == SYM_FUNCTION1 || type == SYM_FUNCTION2) {
    s->routine = routine;
  } else if (type == SYM_ARRAY || (type >= 16 && type <= 30)) {
    s->intValue = SpecToInt(value);
  }
  return s;
}

// Releases what the symbol owns but does not put the node back into the pool; that is the task of
// sym_freeNode. Pointers are set to null so that a second call frees nothing twice.
void sym_free(SpecSymbol* s) {
  if (!s) return;
  std::free(s->item);
  std::free(s->description);
  std::free(s->sheetName);
  s->item = s->description = s->sheetName = nullptr;
  for (char* t : s->exprTexts) std::free(t);
  s->exprTexts.clear();
  if (s->rows) {
    lst_orderedDeleteAll(s->rows);
    std::free(s->rows);
    s->rows = nullptr;
  }
  s->values.clear();
  s->defaults.clear();
  s->minimums.clear();
  s->nominals.clear();
  s->maximums.clear();
  s->acquired.clear();
  s->exprTables.clear();
  // Pointers handed out by sym_getExprTable led into the tables just cleared, so the change has to
  // be announced.
  expr_tablesChanged();
  s->measurement.clear();
  s->name.clear();
  s->self = nullptr;
}

// XORs the characters, so their order does not matter: ab and ba both give 1 ^ 97 ^ 98 = 2 before
// the modulo. Signed characters can make the result negative, and the sign is removed after the
// modulo to stay below SPEC_SYMBOL_BUCKETS.
int sym_Hash(const void* p) {
  const auto* s = static_cast<const SpecSymbol*>(p);
  if (!s) return 1;
  int h = 1;
  for (char c : s->name) h ^= static_cast<signed char>(c);
  h %= SPEC_SYMBOL_BUCKETS;
  return h < 0 ? -h : h;
}

// 32-bit FNV-1a, which does depend on character order. The top bit is masked off to keep the int
// non-negative, and unlike sym_Hash the result is not reduced to a bucket number.
int sym_HashName(const void* p) {
  const auto* s = static_cast<const SpecSymbol*>(p);
  if (!s) return 1;
  uint32_t h = 2166136261u;
  for (char c : s->name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<int>(h & 0x7fffffff);
}

// A null first argument gives -1 even when both are null, so two nulls do not compare equal.
int sym_IsEqual(const void* a, const void* b) {
  const auto* x = static_cast<const SpecSymbol*>(a);
  const auto* y = static_cast<const SpecSymbol*>(b);
  if (!x) return -1;
  if (!y) return 1;
  return std::strcmp(x->name.c_str(), y->name.c_str());
}

// Takes ownership of text and frees it on every path, so it must come from malloc and must not be
// the symbol's current sheetName. A null or empty text becomes NULL_NAME.
void sym_setSheetName(SpecSymbol* s, char* text) {
  if (!s) {
    std::free(text);
    return;
  }
  if (!text || !*text) {
    std::free(text);
    text = dup("NULL_NAME");
  }
  std::string fixed;
  sym_fixName(text, 1, &fixed);
  std::free(text);
  std::free(s->sheetName);
  s->sheetName = dup(fixed.c_str());
}

void sym_getSheetName(SpecSymbol* s, const char** out) { *out = s ? s->sheetName : nullptr; }
void sym_setSheetID(SpecSymbol* s, int id) {
  if (s) s->sheetId = id;
}
void sym_getSheetID(SpecSymbol* s, int* out) { *out = s ? s->sheetId : -1; }
void sym_setSheetPosition(SpecSymbol* s, int pos) {
  if (s) s->sheetPosition = pos;
}
void sym_getSheetPosition(SpecSymbol* s, int* out) { *out = s ? s->sheetPosition : -1; }

// The old text is freed before the new one is copied, so text must not point into the current
// item. Null clears the item. sym_setDescription follows the same rule.
void sym_setItem(SpecSymbol* s, const char* text) {
  if (!s) return;
  std::free(s->item);
  s->item = dup(text);
}

void sym_setDescription(SpecSymbol* s, const char* text) {
  if (!s) return;
  std::free(s->description);
  s->description = dup(text);
}

// A null record counts as size 0 and clears the stored bytes. The bytes are copied, so the caller
// keeps its record.
void sym_setMeasurement(SpecSymbol* s, const void* record, size_t size) {
  if (!s) return;
  const auto* b = static_cast<const unsigned char*>(record);
  s->measurement.assign(b, b + (record ? size : 0));
}
void sym_clearMeasurement(SpecSymbol* s) {
  if (s) s->measurement.clear();
}
const void* sym_getMeasurement(SpecSymbol* s) {
  return s && !s->measurement.empty() ? s->measurement.data() : nullptr;
}

// Texts are kept per set, and slots skipped by growing stay null. The text must not be the one
// already stored for this set, which is freed before the copy.
void sym_setExprString(SpecSymbol* s, int set, const char* text) {
  if (!s || set < 0) return;
  if (static_cast<int>(s->exprTexts.size()) <= set) s->exprTexts.resize(set + 1, nullptr);
  std::free(s->exprTexts[set]);
  s->exprTexts[set] = dup(text);
  if (text && static_cast<int>(std::strlen(text)) > Spec.exprWidth) Spec.exprWidth = static_cast<int>(std::strlen(text));
}

// Tells three cases apart: no text gives an empty string, a stored empty text is filled from the
// value at site 0, and other text is returned as it is. The formatted value is kept, so later
// value changes do not alter it until the text is set again. The symbol owns the returned text.
void sym_getExprString(SpecSymbol* s, int set, const char** out) {
  *out = "";
  if (!s || set < 0 || set >= static_cast<int>(s->exprTexts.size()) || !s->exprTexts[set]) return;
  if (!*s->exprTexts[set]) {
    SpecValue v{};
    sym_getValue(s, set, 0, &v);
    std::string t;
    ss_valueToString(15, 1, &v, t);
    std::free(s->exprTexts[set]);
    s->exprTexts[set] = dup(t.c_str());
  }
  *out = s->exprTexts[set];
}

// The former root is replaced and not freed, so whoever owns it has to release it.
void sym_setExpr(SpecSymbol* s, int set, SpecExpr* root) {
  if (!s || set < 0) return;
  if (static_cast<int>(s->exprs.size()) <= set) s->exprs.resize(set + 1, nullptr);
  s->exprs[set] = root;
}

void sym_getExpr(SpecSymbol* s, int set, SpecExpr** out) {
  *out = s && set >= 0 && set < static_cast<int>(s->exprs.size()) ? s->exprs[set] : nullptr;
}

// Values form a grid of sets by sites with rows of equal length, which is why row 0 can stand for
// the width of all. Writing set 1, site 2 of an empty grid makes 2 rows of 3 with the other five
// cells undefined. The unit is not stored.
void sym_setValue(SpecSymbol* s, int set, int site, const SpecValue* v) {
  if (!s || set < 0 || site < 0 || !v) return;
  size_t cols = s->values.empty() ? 0 : s->values[0].size();
  if (static_cast<int>(cols) <= site) cols = site + 1;
  if (static_cast<int>(s->values.size()) <= set) s->values.resize(set + 1);
  for (auto& row : s->values)
    if (row.size() < cols) row.resize(cols, SpecUndefinedValue());
  s->values[set][site] = v->value;
}

void sym_getValue(SpecSymbol* s, int set, int site, SpecValue* out) {
  if (!s || set < 0 || site < 0 || set >= static_cast<int>(s->values.size()) ||
      site >= static_cast<int>(s->values[set].size())) {
    out->unit = SPEC_UNDEFINED;
    out->value = SpecUndefinedValue();
    return;
  }
  out->unit = s->valueKind;
  out->value = s->values[set][site];
}

// -1 stands for a set without a chosen column, both in skipped slots and in sym_getDefault.
void sym_setDefault(SpecSymbol* s, int set, int column) {
  if (!s || set < 0) return;
  if (static_cast<int>(s->defaults.size()) <= set) s->defaults.resize(set + 1, -1);
  s->defaults[set] = column;
}
void sym_getDefault(SpecSymbol* s, int set, int* out) {
  *out = s && set >= 0 && set < static_cast<int>(s->defaults.size()) ? s->defaults[set] : -1;
}

// The null check is needed here although set_double has one, because the member is accessed before
// that call.
void sym_setMin(SpecSymbol* s, int set, const SpecValue* v) { if (s) set_double(s, s->minimums, set, v); }
void sym_setNom(SpecSymbol* s, int set, const SpecValue* v) { if (s) set_double(s, s->nominals, set, v); }
void sym_setMax(SpecSymbol* s, int set, const SpecValue* v) { if (s) set_double(s, s->maximums, set, v); }
void sym_setAcq(SpecSymbol* s, int set, const SpecValue* v) { if (s) set_double(s, s->acquired, set, v); }
void sym_getMin(SpecSymbol* s, int set, SpecValue* out) {
  // Gives get_double a vector to refer to when the symbol is null; the other column getters do the
  // same.
  static const std::vector<double> none;
  get_double(s, s ? s->minimums : none, set, out);
}
void sym_getNom(SpecSymbol* s, int set, SpecValue* out) {
  static const std::vector<double> none;
  get_double(s, s ? s->nominals : none, set, out);
}
void sym_getMax(SpecSymbol* s, int set, SpecValue* out) {
  static const std::vector<double> none;
  get_double(s, s ? s->maximums : none, set, out);
}
void sym_getAcq(SpecSymbol* s, int set, SpecValue* out) {
  static const std::vector<double> none;
  get_double(s, s ? s->acquired : none, set, out);
}

void sym_setUnit(SpecSymbol* s, int kind) {
  if (s) s->valueKind = kind;
}
void sym_getUnit(SpecSymbol* s, int* out) { *out = s ? s->valueKind : 9; }

// Hands out a pointer into the table's own storage, so it is valid until that table changes. A set
// beyond setCount yields nothing even if an old table entry still exists.
void sym_getExprTable(SpecSymbol* sheet, int set, SpecExpr*** roots, int* count) {
  *roots = nullptr;
  *count = 0;
  if (!sheet || set < 0 || set >= sheet->setCount || set >= static_cast<int>(sheet->exprTables.size())) return;
  SpecExprTable& t = sheet->exprTables[set];
  *roots = t.roots.empty() ? nullptr : t.roots.data();
  *count = static_cast<int>(t.roots.size());
}

void sym_setTLKused(SpecSymbol* s, int v) {
  if (s) s->tlkUsed = v;
}
int sym_getTLKused(SpecSymbol* s) { return s ? s->tlkUsed : -1; }

// Copies one column of the source set to sets 0 up to count: 3 is the expression, 4 the value at
// site 0, and 5, 6 and 7 are minimum, nominal and maximum. Other columns are ignored.
void sym_spread(SpecInstance* instance, SpecSymbol* s, int sheet, int source, int count, int column) {
  if (!s || source < 0) return;
  switch (column) {
    case 3: {
      const char* t = nullptr;
      sym_getExprString(s, source, &t);
      std::string text = t ? t : "";
      SpecExpr* root = nullptr;
      sym_getExpr(s, source, &root);
      // Each set gets its own tree of the text: a root shared between sets
      // would lose its owner in all of them when one set's expression is
      // cleared.
      const int home = ss_sheetInvalid(instance, s->sheetId) ? sheet : s->sheetId;
      // Null when the source has no parsed tree or no valid sheet is found; then the text alone is
      // copied.
      SpecSymbol* sh = root && !ss_sheetInvalid(instance, home) ? instance->sheets[static_cast<size_t>(home)] : nullptr;
      for (int i = 0; i < count; ++i) {
        if (i == source) continue;
        sym_setExprString(s, i, text.c_str());
        if (!sh) continue;
        // parseExpression gets no set number, so the sheet's current set is switched for the call
        // and put back afterwards.
        const int saved = sh->currentSet;
        sh->currentSet = i;
        parseExpression(instance, s, text.c_str());
        sh->currentSet = saved;
      }
      break;
    }
    case 4: {
      SpecValue v{};
      sym_getValue(s, source, 0, &v);
      if (v.unit == SPEC_UNDEFINED) v.value = SpecUndefinedValue();
      for (int i = 0; i < count; ++i) sym_setValue(s, i, 0, &v);
      break;
    }
    case 5:
    case 6:
    case 7: {
      std::vector<double>& col = column == 5 ? s->minimums : column == 6 ? s->nominals : s->maximums;
      // Read into a copy first, because growing the column below may move its storage. A source
      // beyond the column spreads the undefined value.
      double d = source < static_cast<int>(col.size()) ? col[source] : SpecUndefinedValue();
      for (int i = 0; i < count; ++i) {
        grow_doubles(col, i);
        col[i] = d;
      }
      break;
    }
    default:
      break;
  }
}
