// Spec variables and their cells: making, installing and finding variables
// (a name may carry the cell suffix ".min" 5, ".nom" 6, ".max" 7 or ".acq"
// 8; without one the cell is 9, the current value), reading and writing
// cells, expressions, default cells, item texts, descriptions and
// measurements, renaming, iteration, pins, the symbol look-up by name space
// (0 variables and every other hashed symbol, 1 sheets, 2 "sheet:set", 3
// sites, 4 selections; "_spacer_sym<n>" is looked up as ".sym<10000-n>"),
// and client access by text (ss_getVariable, ss_setVariable).
//
// Cell selectors: 5 minimum, 6 nominal, 7 maximum, 8 acquired, anything
// else the current value (of the set at the current site). Every operation
// returns SpecStatusMask; an invalid instance reports code 8, an invalid
// symbol code 9.
#pragma once

#include <cstddef>
#include <string>

#include "tester/spec/spec_sheet.h"

// ---- Making, installing, finding ----
SpecStatus ss_newSpec(SpecInstance* in, SpecSymbol** out);
// Enters a variable in the symbol table and the installed list, then binds
// expressions that were waiting for its name (ss_resolveReferences).
SpecStatus ss_installSpec(SpecInstance* in, SpecSymbol* v);
// Binds every unresolved reference to v's name in every sheet and set.
SpecStatus ss_resolveReferences(SpecInstance* in, SpecSymbol* v);
SpecStatus ss_freeSpec(SpecInstance* in, SpecSymbol* v);
// The first installed variable of that name (suffix stripped into *cell).
SpecStatus ss_lookupSpec(SpecInstance* in, const char* name, int* cell, SpecSymbol** out);
// The first installed variable (in installation order) whose name is
// exactly `name`, or null. Constant time through an index kept by
// ss_installSpec and rebuilt after a variable is freed or renamed.
SpecSymbol* ss_findVariable(SpecInstance* in, const std::string& name);
SpecStatus ss_getSpecSheet(SpecInstance* in, SpecSymbol* v, int* sheet, int* row, int* set);
SpecStatus ss_createArray(SpecInstance* in, const char* name, int n, SpecSymbol** out);
SpecStatus ss_getFirstSpec(SpecInstance* in, SpecSymbol** out);
SpecStatus ss_getNextSpec(SpecInstance* in, SpecSymbol** out);
SpecSymbol* ss_addPin(SpecInstance* in, const char* name, int pin);
SpecStatus ss_lookupPin(SpecInstance* in, const char* name, SpecSymbol** out);
SpecStatus ss_cutPinList(SpecInstance* in);
SpecStatus ss_getSymbolID(SpecInstance* in, const char* name, int nameSpace, SpecSymbol** out);
int ss_duplicateName(SpecInstance* in, const char* name, int nameSpace);
SpecStatus ss_getSymbolType(SpecInstance* in, SpecSymbol* s, int* out);
// Renames the variable of currentRow (code 21 when another variable has the name).
SpecStatus ss_setSymbolName(SpecInstance* in, SpecSymbol* v, const char* name);

// ---- Cells, expressions, texts ----
SpecStatus ss_getVarCell(SpecInstance* in, SpecSymbol* v, int cell, SpecValue* out);
SpecStatus ss_getSpecifiedVarCell(SpecInstance* in, int set, SpecSymbol* v, int cell, SpecValue* out);
SpecStatus ss_setVarCell(SpecInstance* in, SpecSymbol* v, int cell, const SpecValue* value);
// Cell 3 sets the expression text held in value->text (always parsed).
SpecStatus ss_setVarCellInSet(SpecInstance* in, int set, SpecSymbol* v, int cell, const SpecValue* value);
SpecStatus ss_setSpecExpr(SpecInstance* in, SpecSymbol* v, const char* text, int parse);
// The expression text of the current sheet's selected set (or the printed
// tree when the text is empty), into *out.
SpecStatus ss_getSpecExpr(SpecInstance* in, SpecSymbol* v, std::string* out);
SpecStatus ss_getSpecifiedSpecExpr(SpecInstance* in, int set, SpecSymbol* v, std::string* out);
SpecStatus ss_setSpecDefault(SpecInstance* in, SpecSymbol* v, int cell);
SpecStatus ss_getSpecDefault(SpecInstance* in, SpecSymbol* v, int* cell, SpecValue* out);
SpecStatus ss_setSpecItem(SpecInstance* in, SpecSymbol* v, const char* text);
SpecStatus ss_getSpecItem(SpecInstance* in, SpecSymbol* v, const char** out);
SpecStatus ss_setSpecDescription(SpecInstance* in, SpecSymbol* v, const char* text);
SpecStatus ss_getSpecDescription(SpecInstance* in, SpecSymbol* v, const char** out);
SpecStatus ss_getSpecName(SpecInstance* in, SpecSymbol* v, const char** out);
// Stores a copy of the record on the variable it names (by symbol, else by
// name; an unknown name is code 35).
SpecStatus ss_setSpecMeasurement(SpecInstance* in, const SpecMeasurement* m);

// Parses text as the expression of v for the current sheet's selected set
// at the current site, drawing it through c_ss_getExprChars.
SpecStatus parseExpression(SpecInstance* in, SpecSymbol* v, const char* text);
// The expression scanner's input: copies at most max characters of the
// text at c_ss_exprString into buf and advances it past them (0 at its
// end); c_ss_exprLine is left where the copied characters began.
extern const char* c_ss_exprString;
extern const char* c_ss_exprLine;
int c_ss_getExprChars(char* buf, int max);

// ---- Client access by text ----
// A number, a variable name (with suffix) or an expression (evaluated on a
// temporary variable of sheet "Temporary" when tmpName is given).
SpecStatus ss_getVariable(SpecInstance* in, int reserved, const char* site, const char* tmpName, const char* text,
                          SpecSymbol** out, SpecValue* value);
SpecStatus ss_setVariable(SpecInstance* in, int reserved, const char* site, const char* name, double value,
                          int trace);
SpecStatus ss_bindSheetSet(SpecInstance* in, const char* sheet, const char* set, int trace);
SpecStatus ss_getSetForSheet(SpecInstance* in, const char* sheet, const char** out);

// ---- Whole-instance queries ----
int ss_containsEquations(SpecInstance* in);
SpecStatus ss_getTotalSpecSetCount(SpecInstance* in, int* out);
SpecStatus ss_setTLKused(SpecInstance* in, const char* sheetName, int sheet);
SpecStatus ss_clearTLKused(SpecInstance* in, const char* sheetName, int sheet);
int EqColumnsToColumnType(int column);
int ColumnTypeToEqColumns(int type);
