// Sheets, spec sets, sites and selection overlays of a spec-sheet instance.
//
// The layout has four dimensions: sheets hold rows (sheet items), each row
// one variable, a tester resource or nothing; every sheet has its own spec
// sets ("sheet:set" symbols of kind 7 in the symbol table, the operations
// take and give the part after the colon); sites and selection overlays
// belong to the whole instance. A variable keeps per set its expression and
// the cells minimum, nominal, maximum and acquired, per set and site its
// current value, and per selection its default cell.
//
// Cell columns of a row: 1 name, 2 description, 3 expression, 4 current
// value, 5 minimum, 6 nominal, 7 maximum, 8 acquired; column 0 has no
// meaning of its own. Each column carries a mask of attribute bits
// (SPEC_ATTR_*). Every operation returns SpecStatusMask; refusals report
// code 8 (instance), 24 (sheet index), 22 (set index), 27 (site index) or
// 29 (selection index) with the operation's context text.
#pragma once

#include <string>

#include "tester/spec/spec_evaluate.h"

enum SpecItemType { ITEM_VALUE = 0, ITEM_EXPRESSION = 1, ITEM_RESOURCE = 2, ITEM_EMPTY = 3 };

inline constexpr int SPEC_ATTR_ERROR = 0x1;
inline constexpr int SPEC_ATTR_VIOLATION = 0x8;
inline constexpr int SPEC_ATTR_SELECTED = 0x10;
inline constexpr int SPEC_ATTR_DEFAULT_MIN = 0x20;  // on column 5
inline constexpr int SPEC_ATTR_DEFAULT_NOM = 0x40;  // on column 6
inline constexpr int SPEC_ATTR_DEFAULT_MAX = 0x80;  // on column 7
inline constexpr int SPEC_ATTR_EVALUATED = 0x100;
inline constexpr int SPEC_ATTR_SPREAD = 0x200;
inline constexpr int SPEC_ATTR_MEASURED = 0x800;
inline constexpr int SPEC_ATTR_ALL = 0xFFF;

// One row of a sheet. A new row is empty (type 3, zeroed).
struct SpecSheetItem {
  int type = ITEM_EMPTY;
  SpecSymbol* variable = nullptr;
  SpecResource* resource = nullptr;
  int attributes[9] = {};
  std::string message;  // empty: none
};

// The measurement record of a variable (120 bytes): its name, the variable
// and the measured cell; the rest is zero.
struct SpecMeasurement {
  const char* name;
  SpecSymbol* variable;
  int cell;
  int reserved[25];
};
static_assert(sizeof(SpecMeasurement) == 120, "measurement record is 120 bytes");

// ---- Sheets ----
// Adds a sheet (an existing name is selected instead); a plain sheet with
// position -1 goes before the first tester sheet. The new sheet has the one
// set "Set1" and becomes current.
SpecStatus ss_addSheet(SpecInstance* in, int position, const char* name, int tester, int* out);
// Removes the named sheet with the variables of its rows.
SpecStatus ss_cutSheet(SpecInstance* in, const char* name);
SpecStatus ss_cutSheetVariables(SpecInstance* in, int sheet);
SpecStatus ss_copySheet(SpecInstance* in, int sheet);
// Renames a sheet and every "sheet:set" symbol of it.
SpecStatus ss_nameSheet(SpecInstance* in, int sheet, const char* name);
SpecStatus ss_getSheetID(SpecInstance* in, const char* name, int* out);
// Makes the named sheet current (only while SpecStatusMask is 0) and
// refreshes the default marks of the current selection.
SpecStatus ss_selectSheet(SpecInstance* in, const char* name);
SpecStatus ss_getSheetName(SpecInstance* in, int sheet, const char** out);
// selector: 2 all sheets, 0 plain sheets, 1 tester sheets.
SpecStatus ss_getSheetCount(SpecInstance* in, int* out, int selector);
SpecStatus ss_getSheetContext(SpecInstance* in, int* out);
SpecStatus ss_inqSelectedSheet(SpecInstance* in, int* out);
SpecStatus ss_getSheetIndex(SpecInstance* in, const char* name, int* out);
// Renumbers every variable's sheet index and row from the rows of all sheets.
SpecStatus ss_repositionVariables(SpecInstance* in);
// After reading a file: cuts an unused "Set1" of every plain sheet with more
// sets, then an unused "Sheet1" when other plain sheets exist.
SpecStatus ss_cleanupSheetSets(SpecInstance* in);

// ---- Rows ----
// Installs a row (see the row insertion rules: -1 appends, -2 with type 3
// appends an empty row, an index at or past the end pads with empty rows,
// an existing index has its type and variable replaced). Types 0 and 1 with
// a variable install the variable.
SpecStatus ss_installSheetItem(SpecInstance* in, int sheet, int row, int type, SpecSymbol* variable);
SpecStatus ss_setSheetItemType(SpecInstance* in, int sheet, int row, int type);
SpecStatus ss_setSheetItemAttr(SpecInstance* in, int sheet, int row, int column, int bits);
SpecStatus ss_clearSheetItemAttr(SpecInstance* in, int sheet, int row, int column, int bits);
SpecStatus ss_cutSheetItem(SpecInstance* in, int sheet, int row);
SpecStatus ss_getSheetItemCount(SpecInstance* in, int sheet, int* out);
// A missing row gives type 3, zero attributes, no message, no variable.
SpecStatus ss_getSheetItem(SpecInstance* in, int sheet, int row, int* type, int attributes[9],
                           const char** message, SpecSymbol** variable);
SpecStatus ss_getSheetItemRes(SpecInstance* in, int sheet, int row, SpecResource** out);

// Unchecked row access for the other layers (sheet by index).
SpecSheetItem* sheetItem_get(SpecInstance* in, int sheet, int row);
int sheetItem_count(SpecInstance* in, int sheet);
int sheetItem_setType(SpecInstance* in, int sheet, int row, int type);
int sheetItem_setAttr(SpecInstance* in, int sheet, int row, int column, int bits);
int sheetItem_clearAttr(SpecInstance* in, int sheet, int row, int column, int bits);
// Sets the row's message (null clears it).
int sheetItem_setMessage(SpecInstance* in, int sheet, int row, const char* text);
int sheetItem_setResource(SpecInstance* in, int sheet, int row, SpecResource* r);
SpecResource* sheetItem_getResource(SpecInstance* in, int sheet, int row);
// Frees a sheet's rows (not their variables); used when a sheet goes away.
void sheetItem_freeAll(SpecSymbol* sheet);

// ---- Spec sets (of the current sheet) ----
SpecStatus ss_addSpecSet(SpecInstance* in, int position, const char* name, int empty, int* out);
SpecStatus ss_cutSpecSet(SpecInstance* in, const char* name);
SpecStatus ss_copySpecSet(SpecInstance* in, int set);
SpecStatus ss_nameSpecSet(SpecInstance* in, int set, const char* name);
SpecStatus ss_getSpecSetID(SpecInstance* in, const char* sheetName, const char* setName, int* out);
// "sheet:set" selects "set" of the current sheet whatever the sheet part.
SpecStatus ss_selectSpecSet(SpecInstance* in, const char* name);
SpecStatus ss_getSpecSetName(SpecInstance* in, int set, const char** out);
SpecStatus ss_getSheetsSetName(SpecInstance* in, int sheet, int set, const char** out);
SpecStatus ss_getSpecSetCount(SpecInstance* in, int* out);
SpecStatus ss_getSpecSetContext(SpecInstance* in, int* out);
SpecStatus ss_getSetCount(SpecInstance* in, int* out, int sheet);
SpecStatus ss_inqSelectedSet(SpecInstance* in, int sheet, int* out);
SpecStatus ss_getSetIndex(SpecInstance* in, int sheet, const char* name, int* out);

// ---- Sites ----
// A new site copies every variable's set-0 value of the preceding site.
SpecStatus ss_addSite(SpecInstance* in, int position, const char* name, int* out);
SpecStatus ss_cutSite(SpecInstance* in, const char* name);
SpecStatus ss_nameSite(SpecInstance* in, int site, const char* name);
SpecStatus ss_selectSite(SpecInstance* in, const char* name);
SpecStatus ss_getSiteName(SpecInstance* in, int site, const char** out);
SpecStatus ss_getSiteCount(SpecInstance* in, int* out);
SpecStatus ss_getSiteContext(SpecInstance* in, int* out);

// ---- Selection overlays ----
SpecStatus ss_addSelection(SpecInstance* in, int position, const char* name, int* out);
SpecStatus ss_getSelectionName(SpecInstance* in, int selection, const char** out);
SpecStatus ss_getSelectionCount(SpecInstance* in, int* out);
// Selects a selection and marks the default cells of the current sheet.
SpecStatus ss_selectSelection(SpecInstance* in, const char* name, int flag);
SpecStatus ss_copySelectionToValue(SpecInstance* in);
// mode 0: incremental (pending expressions' owners undefined at the current
// site); otherwise every sheet's selection is copied into its values.
SpecStatus ss_resetSheetValues(SpecInstance* in, int mode);
SpecStatus ss_setExprDefaults(SpecInstance* in);

// True when v is undefined (unit 9 or the undefined marker).
bool SpecValueUndefined(const SpecValue& v);
