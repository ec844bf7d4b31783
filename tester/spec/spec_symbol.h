// Spec symbols: the record of every named thing of a spec-sheet instance
// (variables with per-set and per-site values, sheets, spec sets, sites,
// selections, pins, built-in constants and functions, unresolved names),
// its pool, the name rules and repair of bad names, the column accessors,
// sym_spread, and the hash and equality of the instance's symbol table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tester/spec/spec_list.h"
#include "tester/spec/spec_status.h"
#include "tester/spec/spec_value.h"

struct SpecExpr;
struct SpecSheetItem;

enum SpecSymbolType {
  SYM_UNRESOLVED = -1,
  SYM_VARIABLE = 2,
  SYM_CONSTANT = 4,
  SYM_FUNCTION1 = 5,
  SYM_FUNCTION2 = 6,
  SYM_SET = 7,
  SYM_SHEET = 8,
  SYM_TESTER_SHEET = 9,
  SYM_SITE = 10,
  SYM_PIN = 11,
  SYM_SELECTION = 12,
  SYM_ARRAY = 15
};

using SpecFunction1 = double (*)(double);
using SpecFunction2 = double (*)(double, double);

struct SpecExprTable {
  std::vector<SpecExpr*> roots;
};

struct SpecSymbol {
  SpecSymbol* self = nullptr;
  int type = 0;
  std::string name;
  char* item = nullptr;
  char* description = nullptr;
  char* sheetName = nullptr;
  int sheetId = -1;
  int sheetPosition = -1;
  int valueKind = 1;
  std::vector<std::vector<double>> values;  // [set][site]
  std::vector<int> defaults;
  std::vector<double> minimums, nominals, maximums, acquired;
  std::vector<char*> exprTexts;
  std::vector<SpecExpr*> exprs;
  std::vector<void*> bindings;
  int intValue = 0;
  void* routine = nullptr;  // types 5 and 6
  int pinNumber = 0;
  SpecOrderedList* rows = nullptr;
  std::vector<SpecSheetItem*> items;  // a sheet's rows, indexed by row (spec_sheet.h)
  int setCount = 0, currentSet = 0;
  std::vector<SpecSymbol*> sets;
  std::vector<SpecExprTable> exprTables;
  std::vector<unsigned char> measurement;  // empty: none
  int spare = 0;
  int tlkUsed = 0;
  bool installed = false;  // listed in the instance's installed variables
};

inline constexpr int SPEC_SYMBOL_BLOCK = 1024;
inline constexpr int SPEC_SYMBOL_BUCKETS = 541;

// Names. Mode 0 allows letters, digits and "_"; other modes also "$", "/", ":".
int sym_validName(const char* name, int mode);
int sym_nameContainsInvalidChar(const char* name, int mode);
void sym_fixInvalidChar(char* name, int mode);
// Repairs a name (a null name becomes "NULL_NAME"); a changed name is
// reported with code 42. The repaired name goes to *out.
SpecStatus sym_fixName(const char* name, int mode, std::string* out);
// Hash of the reserved-name list.
int sym_valid_name_callback(const char* name);

// A fresh record from the pool (1024 records at a time, never returned).
SpecSymbol* sym_new();
// A new symbol: name repaired (mode 2; "_spacer_sym<n>" becomes ".sym<10000-n>"),
// type set; types 2 and 4 store value at (0, 0); 5 and 6 keep the routine;
// 15..30 keep the value as an int.
SpecSymbol* sym_create(const char* name, int type, double value, void* routine);
// Frees the owned parts; the record is not pooled again (sym_freeNode does).
void sym_free(SpecSymbol* s);
void sym_freeNode(SpecSymbol* s);
int sym_Hash(const void* s);
// A hash of the symbol's name spread over the whole int range (FNV-1a), for
// the instance's symbol table: sym_Hash's XOR of the characters takes fewer
// than 256 values, so it would leave most of the table's 541 buckets empty
// and the rest long chains.
int sym_HashName(const void* s);
int sym_IsEqual(const void* a, const void* b);

void sym_setName(SpecSymbol* s, const char* text, int mode);
// A count that changes whenever an installed variable is renamed: indexes
// of variables by name are rebuilt when it moves. Call sym_namesChanged
// after writing the name of a symbol that may be installed.
uint64_t sym_namesEpoch();
void sym_namesChanged();
// Takes ownership of text (malloc'd).
void sym_setSheetName(SpecSymbol* s, char* text);
void sym_getSheetName(SpecSymbol* s, const char** out);
void sym_setSheetID(SpecSymbol* s, int id);
void sym_getSheetID(SpecSymbol* s, int* out);
void sym_setSheetPosition(SpecSymbol* s, int pos);
void sym_getSheetPosition(SpecSymbol* s, int* out);
void sym_setItem(SpecSymbol* s, const char* text);
void sym_setDescription(SpecSymbol* s, const char* text);
// The measurement record is the sheet layer's; it is copied whole.
void sym_setMeasurement(SpecSymbol* s, const void* record, size_t size);
void sym_clearMeasurement(SpecSymbol* s);
const void* sym_getMeasurement(SpecSymbol* s);
void sym_setExprString(SpecSymbol* s, int set, const char* text);
void sym_getExprString(SpecSymbol* s, int set, const char** out);
void sym_setExpr(SpecSymbol* s, int set, SpecExpr* root);
void sym_getExpr(SpecSymbol* s, int set, SpecExpr** out);
void sym_setValue(SpecSymbol* s, int set, int site, const SpecValue* v);
void sym_getValue(SpecSymbol* s, int set, int site, SpecValue* out);
void sym_setDefault(SpecSymbol* s, int set, int column);
void sym_getDefault(SpecSymbol* s, int set, int* out);
void sym_setMin(SpecSymbol* s, int set, const SpecValue* v);
void sym_setNom(SpecSymbol* s, int set, const SpecValue* v);
void sym_setMax(SpecSymbol* s, int set, const SpecValue* v);
void sym_setAcq(SpecSymbol* s, int set, const SpecValue* v);
void sym_getMin(SpecSymbol* s, int set, SpecValue* out);
void sym_getNom(SpecSymbol* s, int set, SpecValue* out);
void sym_getMax(SpecSymbol* s, int set, SpecValue* out);
void sym_getAcq(SpecSymbol* s, int set, SpecValue* out);
void sym_setUnit(SpecSymbol* s, int kind);
void sym_getUnit(SpecSymbol* s, int* out);
void sym_setType(SpecSymbol* s, int type);
void sym_getExprTable(SpecSymbol* sheet, int set, SpecExpr*** roots, int* count);
void sym_setTLKused(SpecSymbol* s, int v);
int sym_getTLKused(SpecSymbol* s);
// Copies column 3 (expression text), 4 (value at site 0) or 5..7 (min, nom,
// max) of the source set to sets 0..count-1. When the source set has a
// parsed expression, every other set gets its own tree parsed from the text
// (on the variable's sheet, else `sheet`).
void sym_spread(SpecInstance* instance, SpecSymbol* s, int sheet, int source, int count, int column);
