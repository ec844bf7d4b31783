// SDB reader: scanner and parser of the statement grammar.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/spec/spec_exprparse.h"
#include "tester/spec/spec_sdb.h"
#include "tester/spec/spec_resource.h"

// Reads an SDB file by recursive descent and applies each statement to the instance as soon as it
// is recognised, so no syntax tree is built. scan() cuts the buffered text into tokens, g_tok
// holds the single token of lookahead, and the parser functions test it with is() and replace it
// with advance(). Names are looked up in the symbol table while they are scanned, so the type of a
// token depends on what earlier statements have created. Syntax errors travel as C++ exceptions to
// the nearest guarded() call or to c_ss_dbparse(). The scanner, token and instance are
// process-wide, and ss_readSDBfile() sets the instance and loads the text before it parses.
std::string c_ss_dbline;
int c_ss_dblineno = 1;

namespace {

// Single characters are their own token types, which is why the named ones start at 256. Symbol
// kinds 16 to 30 map onto consecutive values (kind 18 is T_TYPE16 + 2), and the keywords follow by
// table index, so these ranges must not overlap.
enum Token {
  T_END = 0,
  T_NUMBER = 256,
  T_STRING,
  T_NAME,
  T_VARIABLE_SYM,
  T_SETNAME,
  T_SHEETNAME,
  T_SITENAME,
  T_SELECTIONNAME,
  T_TYPE16,  // ... T_TYPE16 + 14 = TYPE30
  T_KEYWORD = T_TYPE16 + 15,
};

// The position of a word here is its offset from T_KEYWORD. Keywords are matched before symbols,
// so an unquoted name equal to one of these words cannot be read as a name.
const char* const kKeywords[] = {
    "between", "column", "configuration", "coord", "date", "description", "evalsets", "expr", "greater", "item",
    "less", "max", "measurement", "min", "multisite", "no", "nom", "outside", "resource", "search", "selection",
    "set", "sheet", "specdatabase", "symbol", "testersheet", "than", "time", "timing_system", "reference_level",
    "active_load", "power_supply", "title", "units", "val", "value", "variable", "view", "version"};
constexpr int kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];

// Returns -1 for an unknown word. No token has a negative type, so is() with a word missing from
// the table is simply false.
int kw(const char* word) {
  for (int i = 0; i < kKeywordCount; ++i)
    if (std::strcmp(kKeywords[i], word) == 0) return T_KEYWORD + i;
  return -1;
}

struct Lexeme {
  int type = T_END;
  std::string text;
  SpecValue number{};
  bool isVal = false;  // the keyword val
  SpecSymbol* symbol = nullptr;
};

struct Scanner {
  std::string src;
  size_t pos = 0;
};

Scanner g_scan;
SpecInstance* g_in = nullptr;
// advance() overwrites this token, so text, number or symbol must be copied out before the next
// advance().
Lexeme g_tok;
bool g_lexed = false;

void set_line_text(size_t from) {
  size_t end = g_scan.src.find('\n', from);
  c_ss_dbline = g_scan.src.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// A slash may start a name because scan() has already taken out both comment forms. The cast
// matters: isalpha() is undefined for negative char values.
bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '$' || c == '_' || c == '/'; }
// The dot and the comma belong to names, so "a..b" is one name, while a colon or a second "$" ends
// it.
bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == ',';
}

void newline_at(size_t i) {
  ++c_ss_dblineno;
  set_line_text(i + 1);
}

// Returns the next token, or T_END once the text is used up. The order of the tests matters:
// comments come before names because both may begin with a slash. An equals sign counts as blank
// space.
Lexeme scan() {
  const std::string& s = g_scan.src;
  size_t& p = g_scan.pos;
  for (;;) {
    Lexeme t;
    if (p >= s.size()) return t;
    char c = s[p];
    if (c == '\n') {
      newline_at(p);
      ++p;
      continue;
    }
    if (c == '\r') {
      ++c_ss_dblineno;
      ++p;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\f' || c == '=') {
      ++p;
      continue;
    }
    // The newline is left in place so that the main loop counts it.
    if (c == '!' || (c == '/' && p + 1 < s.size() && s[p + 1] == '/')) {
      while (p < s.size() && s[p] != '\n') ++p;
      continue;
    }
    // An unclosed block comment swallows the rest of the text. Newlines inside it are counted here
    // because the main loop does not see them.
    if (c == '/' && p + 1 < s.size() && s[p + 1] == '*') {
      size_t end = s.find("*/", p + 2);
      size_t stop = end == std::string::npos ? s.size() : end + 2;
      for (size_t i = p; i < stop; ++i)
        if (s[i] == '\n') newline_at(i);
      p = stop;
      continue;
    }
    // A string ends at the next quote of the same kind and has no escapes, so "a'b" holds an
    // apostrophe. It may span lines. Without a closing quote, the quote character itself becomes
    // the token.
    if (c == '"' || c == '\'') {
      size_t end = s.find(c, p + 1);
      if (end != std::string::npos) {
        t.type = T_STRING;
        t.text = s.substr(p + 1, end - p - 1);
        for (size_t i = p + 1; i < end; ++i)
          if (s[i] == '\n') newline_at(i);
        p = end + 1;
        return t;
      }
      ++p;
      t.type = static_cast<unsigned char>(c);
      return t;
    }
    // Numbers: hexadecimal ("0x" and lower-case digits) or decimal.
    size_t hex = 0;
    // strchr() also finds the terminating zero of its list, so the extra test of s[q] stops the
    // loop at a zero byte in the text.
    if (c == '0' && p + 1 < s.size() && s[p + 1] == 'x') {
      size_t q = p + 2;
      while (q < s.size() && std::strchr("0123456789abcdef", s[q]) && s[q]) ++q;
      if (q > p + 2) hex = q - p;
    }
    size_t dec = c_ss_numberLength(s.c_str() + p);
    if (hex && hex >= dec) {
      t.type = T_NUMBER;
      t.number.unit = SPEC_INTEGER;
      // The low 32 bits are taken as a signed integer, so 0xffffffff reads as -1. The count in hex
      // includes the two characters of the prefix.
      uint32_t u = static_cast<uint32_t>(std::strtoull(s.substr(p + 2, hex - 2).c_str(), nullptr, 16));
      t.number.value = static_cast<double>(static_cast<int32_t>(u));
      t.text = s.substr(p, hex);
      p += hex;
      return t;
    }
    size_t name = 0;
    if (name_start(c)) {
      name = 1;
      while (p + name < s.size() && name_char(s[p + name])) ++name;
    }
    // The longer match wins between a number and a name, and a tie goes to the number.
    if (dec && dec >= name) {
      t.type = T_NUMBER;
      t.text = s.substr(p, dec);
      t.number.unit = SPEC_INTEGER;
      t.number.value = 0;
      ss_stringToValue(t.text.c_str(), &t.number);
      // A number that does not convert stays a T_NUMBER token with an undefined value, so the
      // grammar carries on and the callers test the unit.
      if (t.number.unit == SPEC_TEXT || t.number.unit == SPEC_UNDEFINED) {
        std::free(t.number.text);
        t.number.unit = SPEC_UNDEFINED;
        t.number.value = SpecUndefinedValue();
      }
      p += dec;
      return t;
    }
    if (name) {
      t.text = s.substr(p, name);
      p += name;
      int k = kw(t.text.c_str());
      if (k >= 0) {
        // "val" is typed as a number so that it can stand wherever a value can. signed_number()
        // turns it into an undefined value.
        if (t.text == "val") {
          t.type = T_NUMBER;
          t.isVal = true;
          return t;
        }
        t.type = k;
        return t;
      }
      SpecSymbol* sym = nullptr;
      // An unknown name is normal here, as in a first declaration, so the lookup must not leave
      // error bits behind.
      SpecStatus saved = SpecStatusMask;
      ss_getSymbolID(g_in, t.text.c_str(), 0, &sym);
      SpecStatusMask = saved;
      t.symbol = sym;
      if (!sym) {
        t.type = T_NAME;
        return t;
      }
      switch (sym->type) {
        case SYM_VARIABLE: t.type = T_VARIABLE_SYM; return t;
        case SYM_SET: t.type = T_SETNAME; return t;
        case SYM_SHEET:
        case SYM_TESTER_SHEET: t.type = T_SHEETNAME; return t;
        case SYM_SITE: t.type = T_SITENAME; return t;
        case SYM_SELECTION: t.type = T_SELECTIONNAME; return t;
        default:
          if (sym->type >= 16 && sym->type <= 30) {
            t.type = T_TYPE16 + sym->type - 16;
            return t;
          }
          continue;  // any other symbol gives no token
      }
    }
    ++p;
    t.type = static_cast<unsigned char>(c);
    return t;
  }
}

// ---------------------------------------------------------------- parser

struct SyntaxError {};
// Thrown when the text ends during recovery. guarded() does not catch it, so it goes straight to
// c_ss_dbparse() and the lists cannot loop at the end of the text.
struct ParseEnd {};

int K(const char* word) { return kw(word); }

void advance() { g_tok = scan(); }

// c_ss_dberror() reports and drops the current token before the throw. If that token is itself a
// ";", recovery runs on to the following one.
[[noreturn]] void fail() {
  c_ss_dberror("syntax error");
  throw SyntaxError{};
}

bool is(int type) { return g_tok.type == type; }
bool is(const char* word) { return g_tok.type == K(word); }

void expect(int type) {
  if (!is(type)) fail();
  advance();
}
void expect(const char* word) { expect(K(word)); }

// Resumes after the next ";" (the offending token was dropped already).
void recover() {
  while (!is(';')) {
    if (is(T_END)) throw ParseEnd{};
    advance();
  }
  advance();
}

// Runs one item of a list that takes errors.
template <class F>
void guarded(F item) {
  try {
    item();
  } catch (const SyntaxError&) {
    recover();
  }
}

// A NUMBER, with a leading "-" accepted for values and limits.
SpecValue signed_number(bool* isVal = nullptr) {
  // Accepts an optional minus sign before a number or "val". The sign has no effect on "val" or on
  // an undefined number, and isVal lets the caller tell these two apart.
  bool negative = false;
  if (is('-')) {
    negative = true;
    advance();
  }
  if (!is(T_NUMBER)) fail();
  SpecValue v = g_tok.number;
  if (isVal) *isVal = g_tok.isVal;
  if (g_tok.isVal) {
    v.unit = SPEC_UNDEFINED;
    v.value = SpecUndefinedValue();
  }
  if (negative && !g_tok.isVal && v.unit != SPEC_UNDEFINED) v.value = -v.value;
  advance();
  return v;
}

// Takes a quoted string or a name that is not yet a symbol. Quoted text is not looked up, so
// quotes allow text that equals an existing name.
std::string text_token() {
  if (!is(T_NAME) && !is(T_STRING)) fail();
  std::string t = g_tok.text;
  advance();
  return t;
}

// A sheet or set name that another symbol holds (a variable, site or
// selection of the same name) is still that name here.
bool other_name() { return is(T_VARIABLE_SYM) || is(T_SITENAME) || is(T_SELECTIONNAME); }

void parse_failed() { std::fprintf(stderr, "Parse: %s\n", ss_statusMsg()); }

struct ReaderState {
  int sheet = 0;
  // The symbol that attribute() fills in, so declaration() sets it before it reads the braces.
  SpecSymbol* variable = nullptr;
};
ReaderState g_state;

int current_set() {
  SpecSymbol* sh = ss_sheetInvalid(g_in, g_in->currentSheet) ? nullptr : g_in->sheets[g_in->currentSheet];
  return sh ? sh->currentSet : 0;
}

void header() {
  expect("version");
  expect("specdatabase");
  int v[3];
  for (int& x : v) {
    if (!is(T_NUMBER)) fail();
    x = SpecToInt(g_tok.number.value);
    advance();
  }
  expect(';');
  // Another version does not stop the parse. It is reported, -1 is passed for each number, and
  // ss_readSDBfile() judges the instance's version afterwards.
  if (v[0] == 0 && v[1] == 1 && v[2] == 0) {
    ss_setSpecVersion(g_in, 0, 1, 0);
  } else {
    SpecError1(16, "", nullptr);
    ss_setSpecVersion(g_in, -1, -1, -1);
  }
  // Both statements are optional but must come in this order. Their numbers are checked and
  // dropped.
  for (const char* word : {"date", "time"})
    if (is(word)) {
      advance();
      for (int i = 0; i < 3; ++i) expect(T_NUMBER);
      expect(';');
    }
  if (is("title")) {
    advance();
    std::string t = text_token();
    expect(';');
    ss_setSDBtitle(g_in, t.c_str());
  }
}

void sites() {
  advance();
  expect('[');
  do {
    // A name that already is a site is skipped, so a known site is not added again.
    if (is(T_SITENAME)) {
      advance();
    } else {
      std::string n = text_token();
      int idx = -1;
      ss_addSite(g_in, -1, n.c_str(), &idx);
    }
  } while (!is(']'));
  advance();
  expect(';');
}

void selections() {
  advance();
  expect('[');
  do {
    if (is(T_SELECTIONNAME)) {
      advance();
    } else {
      if (!is(T_NAME)) fail();
      // The selection is added before advance() because the next token is classified while it is
      // scanned. An equal name right after it can then come back as T_SELECTIONNAME and be
      // skipped.
      int idx = -1;
      ss_addSelection(g_in, -1, g_tok.text.c_str(), &idx);
      advance();
    }
  } while (!is(']'));
  advance();
  expect(';');
}

// True for "_spacer_12", false for "_spacer_" and "_spacer_1a".
bool spacer_name(const std::string& n) {
  if (n.compare(0, 8, "_spacer_") != 0 || n.size() == 8) return false;
  for (size_t i = 8; i < n.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(n[i]))) return false;
  return true;
}

void attribute() {
  SpecSymbol* v = g_state.variable;
  if (is("measurement")) {
    advance();
    expect('[');
    expect(']');
    expect(';');
    if (v) {
      SpecMeasurement m{};
      m.variable = v;
      m.cell = 4;
      ss_setSpecMeasurement(g_in, &m);
    }
  } else if (is("selection")) {
    advance();
    expect('[');
    // i is the position in the list of defaults. Codes 5, 6 and 7 are the cells that limits() uses
    // for min, nom and max, and a number or "val" gives 4. For "[min val ]", default 0 is 5 and
    // default 1 is 4.
    int i = 0;
    do {
      int code;
      if (is("min")) code = 5;
      else if (is("nom")) code = 6;
      else if (is("max")) code = 7;
      else if (is(T_NUMBER)) code = 4;
      else fail();
      advance();
      if (v) sym_setDefault(v, i, code);
      ++i;
    } while (!is(']'));
    advance();
    expect(';');
  } else if (is("item") || is("description")) {
    bool item = is("item");
    advance();
    std::string t = text_token();
    expect(';');
    if (v) item ? sym_setItem(v, t.c_str()) : sym_setDescription(v, t.c_str());
  } else {
    fail();
  }
}

void declaration() {
  advance();  // variable or symbol
  // The name must not be a symbol yet, so declaring an existing variable again is a syntax error.
  if (!is(T_NAME)) fail();
  std::string name = g_tok.text;
  SpecSymbol* v = sym_create(name.c_str(), SYM_VARIABLE, SpecUndefinedValue(), nullptr);
  v->values.clear();  // undefined everywhere, like a variable made by ss_newSpec
  // The status is cleared so that the test below sees bits from this call alone, and the earlier
  // bits are merged back afterwards. The set and sheet blocks follow the same pattern.
  SpecStatus before = SpecStatusMask;
  SpecStatusMask = 0;
  ss_installSheetItem(g_in, g_in->currentSheet, sheetItem_count(g_in, g_in->currentSheet), ITEM_VALUE, v);
  if (SpecStatusMask) parse_failed();
  SpecStatusMask |= before;
  g_state.variable = v;
  int row = v->sheetPosition;
  advance();
  bool attrs = false;
  if (is('{')) {
    attrs = true;
    advance();
    // At least one attribute is required between the braces. The end of the text needs no test
    // here, since attribute() fails on it and recovery then throws ParseEnd.
    do guarded(attribute);
    while (!is('}'));
    advance();
  }
  expect(';');
  // A spacer row written for an empty row comes back as an empty row (its
  // symbol keeps the name so that later set lines still find it).
  if (!attrs && spacer_name(name))
    if (SpecSheetItem* it = sheetItem_get(g_in, g_in->currentSheet, row)) it->type = ITEM_EMPTY;
}

// One value is the minimum, two are minimum and maximum, and three put the nominal in the middle:
// "[1 .. 2]" sets cells 5 and 7, "[1 .. 2 .. 3]" sets 5, 6 and 7. "[.. 2]" sets 7 and "[.. 2 ..]"
// sets 6. Values are stored as they are read, so those before a syntax error remain.
void limits(SpecSymbol* v) {
  expect('[');
  // The scanner has no token for "..", so it arrives as two single dots.
  auto dots = [] {
    expect('.');
    expect('.');
  };
  auto store = [&](int cell, const SpecValue& x) {
    if (v) ss_setVarCell(g_in, v, cell, &x);
  };
  if (is('.')) {
    dots();
    SpecValue a = signed_number();
    if (is(']')) {
      store(7, a);
    } else {
      dots();
      store(6, a);
      if (!is(']')) store(7, signed_number());
    }
  } else {
    SpecValue a = signed_number();
    store(5, a);
    if (!is(']')) {
      dots();
      SpecValue b = signed_number();
      if (is(']')) {
        store(7, b);
      } else {
        dots();
        store(6, b);
        if (!is(']')) store(7, signed_number());
      }
    }
  }
  expect(']');
}

void store_value(SpecSymbol* v, int site, const SpecValue& x) {
  SpecValue s = x;
  if (s.unit == SPEC_UNDEFINED) s.value = SpecUndefinedValue();
  sym_setValue(v, current_set(), site, &s);
  // The unit is left alone for an undefined value, so such a value does not wipe the unit the
  // variable has.
  if (x.unit != SPEC_UNDEFINED) sym_setUnit(v, x.unit);
}

void set_line() {
  if (!is(T_VARIABLE_SYM)) fail();
  SpecSymbol* v = g_tok.symbol;
  advance();
  if (is(T_STRING)) {
    std::string text = g_tok.text;
    advance();
    if (is('[')) limits(v);
    expect(';');
    // The expression is set after the ";" has been accepted, so a malformed line leaves the old
    // expression in place.
    ss_setSpecExpr(g_in, v, text.c_str(), 0);
    return;
  }
  if (is("multisite")) {
    advance();
    expect('[');
    int site = 0;
    do {
      bool val = false;
      SpecValue x = signed_number(&val);
      // "val" leaves that site's value as it was but still takes up a position: "[1 val 3]" sets
      // sites 0 and 2.
      if (!val) store_value(v, site, x);
      ++site;
    } while (!is(']'));
    advance();
    if (is('[')) limits(v);
    expect(';');
    return;
  }
  if (is(T_NUMBER) || is('-')) {
    SpecValue x = signed_number();
    store_value(v, 0, x);
    if (is('[')) limits(v);
    expect(';');
    // A plain value is stored as a number first and then also given to the variable as expression
    // text with 15 digits.
    SpecValue shown = x;
    std::string text;
    ss_valueToString(15, 1, &shown, text);
    ss_setSpecExpr(g_in, v, text.c_str(), 1);
    return;
  }
  // A line with just the name, or the name and limits, is accepted and leaves the value unchanged.
  if (is('[')) limits(v);
  expect(';');
}

void set_block() {
  advance();
  SpecSymbol* sh = g_in->sheets[g_in->currentSheet];
  if (is(T_NAME) || other_name()) {
    g_in->currentSite = 0;
    // Sets are looked up as "sheet:set", while the scanner looked up the bare name. The same set
    // name can therefore occur on several sheets, and the bare name may arrive as a variable, site
    // or selection.
    std::string full = sh->name + ":" + g_tok.text;
    SpecSymbol* s = nullptr;
    SpecStatus saved = SpecStatusMask;
    ss_getSymbolID(g_in, full.c_str(), 2, &s);
    SpecStatusMask = saved;
    int idx = -1;
    // A symbol found by name counts only if it is one of this sheet's sets. Then the set is
    // selected again instead of being added.
    for (int j = 0; s && j < sh->setCount; ++j)
      if (sh->sets[j] == s) idx = j;
    if (idx >= 0) {
      sh->currentSet = idx;
    } else {
      SpecStatusMask = 0;
      ss_addSpecSet(g_in, -1, g_tok.text.c_str(), 1, &idx);
      if (SpecStatusMask) parse_failed();
      SpecStatusMask |= saved;
    }
  } else if (is(T_STRING)) {
    SpecStatus saved = SpecStatusMask;
    SpecStatusMask = 0;
    int idx = -1;
    ss_addSpecSet(g_in, -1, g_tok.text.c_str(), 1, &idx);
    if (SpecStatusMask) parse_failed();
    SpecStatusMask |= saved;
  } else if (is(T_SETNAME)) {
    for (int j = 0; j < sh->setCount; ++j)
      if (sh->sets[j] == g_tok.symbol) sh->currentSet = j;
  } else {
    fail();
  }
  // The branches above still need g_tok, so the name is passed over only here.
  advance();
  expect('{');
  while (!is('}')) {
    if (is(T_END)) fail();
    guarded(set_line);
  }
  advance();
}

void sheet_block() {
  advance();
  if (is(T_NAME) || is(T_STRING) || other_name()) {
    SpecStatus saved = SpecStatusMask;
    SpecStatusMask = 0;
    int idx = -1;
    ss_addSheet(g_in, -1, g_tok.text.c_str(), 0, &idx);
    if (SpecStatusMask) parse_failed();
    SpecStatusMask |= saved;
  } else if (is(T_SHEETNAME)) {
    g_in->currentSheet = 0;
  } else {
    fail();
  }
  advance();
  expect('{');
  bool setsSeen = false;
  while (!is('}')) {
    if (is(T_END)) fail();
    // Declarations are accepted only before the first set block. A later one falls to the last
    // branch, which reports it and skips past the next ";".
    if (!setsSeen && (is("variable") || is("symbol"))) {
      guarded(declaration);
    } else if (is("set")) {
      setsSeen = true;
      set_block();
    } else {
      guarded(fail);
    }
  }
  advance();
}

// The index in this list is the resource type code, and it also indexes the tables in
// resource_line(), so the orders must agree.
int resource_type_of(int token) {
  static const char* const kTypes[5] = {"timing_system", "reference_level", "active_load", "power_supply", "search"};
  for (int i = 0; i < 5; ++i)
    if (token == K(kTypes[i])) return i;
  return -1;
}

void resource_line(int type, SpecSymbol* pin) {
  // Each type owns three consecutive symbol kinds: mode, form and part name. For type 1 these are
  // 19, 20 and 21, so the form token is the mode token plus one.
  static const int kMode[5] = {16, 19, 22, 25, 28};
  int modeTok = T_TYPE16 + kMode[type] - 16;
  if (!is(modeTok)) fail();
  int mode = g_tok.symbol->intValue;
  advance();
  expect('[');
  if (!is(T_NUMBER)) fail();
  int number = SpecToInt(g_tok.number.value);
  advance();
  expect(']');
  if (!is(modeTok + 1)) fail();
  int form = g_tok.symbol->intValue;
  advance();
  int sheet = g_in->currentSheet;
  // The row is added first because ss_installResource() later puts the record on the current row.
  ss_installSheetItem(g_in, sheet, sheetItem_count(g_in, sheet), ITEM_RESOURCE, pin);
  SpecResource* r = nullptr;
  ss_newResource(g_in, &r);
  ss_setResource(g_in, r, type, number, mode, form);
  static const int kTextPart[5] = {18, 21, 24, 27, 30};
  // A record left by a syntax error in its line is not kept.
  struct Pending {
    SpecResource*& r;
    ~Pending() {
      if (r) ss_freeResource(g_in, r);
    }
  } pending{r};
  while (!is(';')) {
    int t = g_tok.type - T_TYPE16 + 16;
    if (t < 16 || t > 30 || !g_tok.symbol) fail();
    int code = g_tok.symbol->intValue;
    advance();
    if (is(T_NUMBER) || is('-')) {
      // A constant is accepted by type 0 for its own part names, and by type 4 for the part names
      // of the other four types. Types 1 to 3 take text alone.
      bool ok = type == 0 ? t == 18 : type == 4 && (t == 18 || t == 21 || t == 24 || t == 27);
      if (!ok) fail();
      double value = signed_number().value;
      if (r) ss_setResourceCon(g_in, r, code, value);
    } else {
      if (t != kTextPart[type]) fail();
      std::string text = text_token();
      if (r) ss_setResourceExpr(g_in, sheet, r, code, text.c_str());
    }
  }
  advance();
  if (r) ss_installResource(g_in, r);
  // Pending refers to r itself, so clearing r hands the record over to the resource list.
  // Otherwise the destructor would free an installed record.
  r = nullptr;
}

void resource() {
  int type = resource_type_of(g_tok.type);
  if (type < 0) fail();
  advance();
  expect('(');
  if (!is(T_NAME)) fail();
  std::string pinName = g_tok.text;
  advance();
  expect('(');
  if (!is(T_NUMBER)) fail();
  int number = SpecToInt(g_tok.number.value);
  advance();
  expect(')');
  expect(')');
  SpecSymbol* pin = ss_addPin(g_in, pinName.c_str(), number);
  g_state.variable = pin;
  expect('{');
  while (!is('}')) {
    if (is(T_END)) fail();
    // resource_line() has no guard of its own, so a syntax error in it leaves this block as well
    // and is caught in tester_sheet().
    resource_line(type, pin);
  }
  advance();
}

void tester_sheet() {
  advance();
  if (!is(T_NAME) && !other_name()) fail();
  SpecStatus saved = SpecStatusMask;
  SpecStatusMask = 0;
  int idx = -1;
  ss_addSheet(g_in, -1, g_tok.text.c_str(), 1, &idx);
  if (SpecStatusMask) parse_failed();
  SpecStatusMask |= saved;
  if (!ss_sheetInvalid(g_in, g_in->currentSheet)) g_in->sheets[g_in->currentSheet]->currentSet = 0;
  advance();
  expect('{');
  while (!is('}')) {
    if (is(T_END)) fail();
    guarded(resource);
  }
  advance();
}

template <class F>
void ungated(F f) {
  SpecStatus saved = SpecStatusMask;
  SpecStatusMask = 0;
  f();
  SpecStatusMask |= saved;
}

void config_item() {
  if (is("column")) {
    advance();
    expect('[');
    // All nine columns are hidden first, so "column [0 3]" leaves just 0 and 3 shown.
    for (int c = 0; c < 9; ++c) ss_setShowColumn(g_in, c, 0);
    while (is(T_NUMBER)) {
      ss_setShowColumn(g_in, SpecToInt(g_tok.number.value), 1);
      advance();
    }
    expect(']');
    expect(';');
  } else if (is("coord")) {
    advance();
    expect('[');
    int c[4];
    for (int& x : c) {
      SpecValue v = signed_number();
      x = SpecToInt(v.value);
    }
    expect(']');
    expect(';');
    ss_setCoord(g_in, c[0], c[1], c[2], c[3]);
  } else if (is("view")) {
    advance();
    expect('[');
    std::string n[4];
    for (std::string& x : n) {
      if (!is(T_STRING)) fail();
      x = g_tok.text;
      advance();
    }
    expect(']');
    expect(';');
    // The set is tried only when the sheet was selected, since it belongs to that sheet. Failures
    // of sheet, set and site are dropped; what the selection step raises is kept.
    ungated([&] {
      ss_selectSheet(g_in, n[0].c_str());
      if (SpecStatusMask == 0) ss_selectSpecSet(g_in, n[1].c_str());
      SpecStatusMask = 0;
      ss_selectSite(g_in, n[2].c_str());
      SpecStatusMask = 0;
      ss_selectSelection(g_in, n[3].c_str(), 0);
    });
  } else if (is("evalsets")) {
    advance();
    expect('[');
    while (is(T_STRING)) {
      std::string sheet = g_tok.text;
      advance();
      expect(':');
      if (!is(T_STRING)) fail();
      std::string set = g_tok.text;
      advance();
      // Each pair is applied as it is read and moves the selected sheet, so a view item has the
      // last word only when it comes after this one.
      ungated([&] {
        ss_selectSheet(g_in, sheet.c_str());
        if (SpecStatusMask == 0) ss_selectSpecSet(g_in, set.c_str());
      });
    }
    expect(']');
    expect(';');
  } else {
    fail();
  }
}

// The sections have a fixed order, and only the header is required. An error outside a guarded
// list ends the parse, but statements applied before it stay in the instance.
void file() {
  header();
  if (is("multisite")) sites();
  if (is("selection")) selections();
  while (is("sheet")) sheet_block();
  while (is("testersheet")) tester_sheet();
  if (is("configuration")) {
    advance();
    expect('{');
    while (!is('}')) {
      if (is(T_END)) fail();
      guarded(config_item);
    }
    advance();
  }
  if (!is(T_END)) fail();
}

}  // namespace

FILE* c_ss_dbrestartLex(FILE* stream) {
  g_scan = Scanner{};
  if (stream) {
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stream)) > 0) g_scan.src.append(buf, n);
  }
  c_ss_dblineno = 1;
  // The first line has no newline before it, so its text is set here for error reports.
  set_line_text(0);
  g_lexed = false;
  return stream;
}

int c_ss_dblex() {
  g_tok = scan();
  return g_tok.type;
}

void c_ss_dberror(const char*) {
  // The report must come before advance(), which may move on to another line and change both the
  // number and the text.
  SpecError2(17, std::to_string(c_ss_dblineno).c_str(), c_ss_dbline.c_str(), nullptr);
  // The offending token is dropped.
  if (!is(T_END)) advance();
}

int c_ss_dbwrap() { return 1; }

// Expects g_in to be set and the text to be loaded. A result of 0 means that the end was reached:
// errors recovered from inside lists still give 0 and show in the reported status.
int c_ss_dbparse() {
  g_state = ReaderState{};
  try {
    advance();
    file();
    return 0;
  } catch (const SyntaxError&) {
    return 1;
  } catch (const ParseEnd&) {
    return 1;
  }
}

SpecStatus ss_readSDBfile(SpecInstance* in, FILE* stream) {
  if (ss_invalid(in)) {
    SpecError1(8, "(reading SDB)", nullptr);
    return SpecStatusMask;
  }
  g_in = in;
  c_ss_current = in;
  SpecSymbol* sh = ss_sheetInvalid(in, in->currentSheet) ? nullptr : in->sheets[in->currentSheet];
  if (sh) sh->currentSet = 0;
  c_ss_dbrestartLex(stream);
  c_ss_dbparse();
  g_scan = Scanner{};
  // The decision rests on the version held by the instance, not on the parser's result, so a file
  // with syntax errors after a good header does not get this bit here.
  if (!(in->version[0] == 0 && in->version[1] == 1 && in->version[2] == 0)) SpecStatusMask |= SPEC_STATUS_NOT_SDB;
  return SpecStatusMask;
}
