// Sheets, rows, spec sets, sites and selection overlays.
#include "tester/spec/spec_sheet.h"

#include <cstdio>
#include <cstring>

#include "tester/spec/spec_expr.h"
#include "tester/spec/spec_clipboard.h"
#include "tester/spec/spec_notes.h"
#include "tester/spec/spec_resource.h"
#include "tester/spec/spec_variable.h"

namespace {

// Both marks are set: the unit for code that looks at the whole value, and the special number for
// tables that store plain doubles.
SpecValue undefined_value() {
  SpecValue v{};
  v.unit = SPEC_UNDEFINED;
  v.value = SpecUndefinedValue();
  return v;
}

// Raises the error and hands back the resulting mask, so that callers can report and leave in one
// statement.
SpecStatus refuse(int code, const char* context) {
  SpecError1(code, context, nullptr);
  return SpecStatusMask;
}

// Checks the instance (code 8) and the sheet index (code 24).
bool bad_sheet(SpecInstance* in, int sheet, const char* context) {
  if (ss_invalid(in)) {
    refuse(8, context);
    return true;
  }
  if (ss_sheetInvalid(in, sheet)) {
    refuse(24, context);
    return true;
  }
  return false;
}

// Null when the current index names no sheet, for instance when there are none left.
SpecSymbol* current_sheet(SpecInstance* in) {
  return ss_sheetInvalid(in, in->currentSheet) ? nullptr : in->sheets[in->currentSheet];
}

// The comparison is exact, including case; the first match wins and -1 means no match.
int sheet_index(SpecInstance* in, const char* name) {
  for (size_t i = 0; i < in->sheets.size(); ++i)
    if (in->sheets[i]->name == name) return static_cast<int>(i);
  return -1;
}

// The part of a set symbol's name after "<sheet>:".
const char* set_part(const SpecSymbol* sheet, const SpecSymbol* set) {
  // The pointer returned points into the set symbol's own name, so it lasts only until that symbol
  // is renamed or freed.
  const std::string& n = set->name;
  // The full sheet name is compared first, so a colon inside the sheet name does no harm: sheet
  // "A:B" with set "A:B:Set1" gives "Set1".
  if (n.size() > sheet->name.size() && n.compare(0, sheet->name.size(), sheet->name) == 0 &&
      n[sheet->name.size()] == ':')
    return n.c_str() + sheet->name.size() + 1;
  // When the prefix does not match, the text after the last colon is used, or the whole name if it
  // has no colon.
  size_t c = n.rfind(':');
  return c == std::string::npos ? n.c_str() : n.c_str() + c + 1;
}

// Compares the names without their sheet prefix, so callers pass "Set1" and not "Sheet1:Set1".
// Returns -1 when there is no such set.
int set_index(const SpecSymbol* sheet, const char* name) {
  for (int i = 0; i < sheet->setCount; ++i)
    if (std::strcmp(set_part(sheet, sheet->sets[i]), name) == 0) return i;
  return -1;
}

// A symbol whose name was repaired already.
SpecSymbol* make_symbol(const std::string& name, int type) {
  SpecSymbol* s = sym_new();
  sym_setType(s, type);
  // The name is assigned directly, so it is not repaired a second time.
  s->name = name;
  return s;
}

// The one table holds sets, sites, selections and variables alike. Callers therefore have to check
// that the symbol found is of the kind they want.
SpecSymbol* lookup(SpecInstance* in, const std::string& name) {
  SpecSymbol probe;
  probe.name = name;
  return static_cast<SpecSymbol*>(lst_hashLookUp(in->symbols, &probe));
}

// Records on the variable which sheet and row it sits on. The sheet name is a malloc'ed copy of
// the variable's own, so it has to be refreshed when the sheet is renamed.
void place_variable(SpecInstance* in, int sheet, int row, SpecSymbol* v) {
  if (!v) return;
  v->sheetPosition = row;
  v->sheetId = sheet;
  std::free(v->sheetName);
  // Cleared at once, so that the pointer is not left dangling if the allocation below fails.
  v->sheetName = nullptr;
  size_t n = in->sheets[sheet]->name.size() + 1;
  v->sheetName = static_cast<char*>(std::malloc(n));
  if (v->sheetName) std::memcpy(v->sheetName, in->sheets[sheet]->name.c_str(), n);
}

template <class T>
void erase_at(std::vector<T>& v, int i) {
  // An index outside the vector is ignored. Per-set and per-site tables may be shorter than the
  // number of sets or sites, and then there is nothing to remove.
  if (i >= 0 && i < static_cast<int>(v.size())) v.erase(v.begin() + i);
}

// The variable's value cell column by default code (5 min, 6 nom, 7 max, 8 acq).
void default_cell(SpecSymbol* v, int set, int cell, SpecValue* out) {
  switch (cell) {
    case 5: sym_getMin(v, set, out); break;
    case 6: sym_getNom(v, set, out); break;
    case 7: sym_getMax(v, set, out); break;
    case 8: sym_getAcq(v, set, out); break;
    // Other codes, including the -1 that stands for no default, read as undefined.
    default: *out = undefined_value();
  }
}

// The default codes 5, 6 and 7 are also the column numbers of the cells they mark. Old marks are
// removed from each row first, so that after a change of selection only the new default stays
// marked.
void mark_defaults(SpecInstance* in, SpecSymbol* sheet) {
  for (SpecSheetItem* it : sheet->items) {
    it->attributes[5] &= ~SPEC_ATTR_DEFAULT_MIN;
    it->attributes[6] &= ~SPEC_ATTR_DEFAULT_NOM;
    it->attributes[7] &= ~SPEC_ATTR_DEFAULT_MAX;
    if (!it->variable) continue;
    int d = -1;
    sym_getDefault(it->variable, in->currentSelection, &d);
    if (d == 5) it->attributes[5] |= SPEC_ATTR_DEFAULT_MIN;
    else if (d == 6) it->attributes[6] |= SPEC_ATTR_DEFAULT_NOM;
    else if (d == 7) it->attributes[7] |= SPEC_ATTR_DEFAULT_MAX;
    else continue;
    // Reached only when a mark was set; the other rows leave the loop body through one of the
    // continue statements.
    in->changeStatus = 1;
  }
}

// Hooks of the evaluator and the status layer.
void reset_hook(SpecInstance* in, int all) {
  ss_resetSheetValues(in, all);
  if (!all) return;
  // Expressions whose owners sit on no row are reset as well.
  SpecValue u = undefined_value();
  for (SpecSymbol* sh : in->sheets)
    for (int j = 0; j < static_cast<int>(sh->exprTables.size()); ++j)
      for (SpecExpr* r : sh->exprTables[j].roots)
        if (r->owner)
          for (int site = 0; site < static_cast<int>(in->sites.size()); ++site) sym_setValue(r->owner, j, site, &u);
}
void defaults_hook(SpecInstance* in) { ss_setExprDefaults(in); }
// The current status message is attached to the row only when the cell exists and could be marked.
void mark_hook(const SpecCellRef* c) {
  if (!c || ss_invalid(c->instance)) return;
  if (sheetItem_setAttr(c->instance, c->sheet, c->row, c->column, SPEC_ATTR_ERROR))
    sheetItem_setMessage(c->instance, c->sheet, c->row, ss_statusMsg());
}
// The constructor of the static g_hooks object fills in the function pointers during static
// initialization, so no explicit setup call is needed. The functions behind them stay private to
// this namespace.
struct HookInstaller {
  HookInstaller() {
    SpecResetSheetValues = reset_hook;
    SpecSetExprDefaults = defaults_hook;
    SpecMarkCellError = mark_hook;
  }
} g_hooks;

}  // namespace

// Either mark is enough: the undefined unit, or the special number read back from a table that
// keeps no units.
bool SpecValueUndefined(const SpecValue& v) { return v.unit == SPEC_UNDEFINED || SpecIsUndefined(v.value); }

// ---------------------------------------------------------------- sheets

SpecStatus ss_addSheet(SpecInstance* in, int position, const char* name, int tester, int* out) {
  // A name that already exists does not create a second sheet: the existing one is selected and
  // its index handed out.
  if (ss_invalid(in)) return refuse(8, "(adding Sheet)");
  if (tester != 0 && tester != 1) return refuse(8, "(adding Sheet 2)");
  in->changeStatus = 1;
  std::string given = name ? name : "";
  int idx = sheet_index(in, given.c_str());
  if (name && idx >= 0) {
    ss_selectSheet(in, given.c_str());
    if (out) *out = idx;
    ss_noteAdd(in, 2, idx, nullptr, 0, nullptr);
    return SpecStatusMask;
  }
  std::string fixed;
  sym_fixName(name, 1, &fixed);
  // The name was free as given but taken after its repair. This is an error rather than a
  // selection, since the caller asked for a different name.
  if (fixed != given && sheet_index(in, fixed.c_str()) >= 0) {
    SpecError1(19, given.c_str(), nullptr);
    return SpecStatusMask;
  }
  SpecSymbol* sheet = make_symbol(fixed, tester ? SYM_TESTER_SHEET : SYM_SHEET);
  ss_initSheet(in, sheet);
  int n = static_cast<int>(in->sheets.size());
  int at = n;
  // A position inside the list is taken as it is. Otherwise a plain sheet goes before the first
  // tester sheet and a tester sheet goes to the end: with two plain sheets and one tester sheet,
  // position -1 gives index 2 for a plain sheet and 3 for a tester sheet.
  if (position >= 0 && position < n) {
    at = position;
  } else if (!tester) {
    for (int i = 0; i < n; ++i)
      if (in->sheets[i]->type == SYM_TESTER_SHEET) {
        at = i;
        break;
      }
  }
  in->sheets.insert(in->sheets.begin() + at, sheet);
  // Called after each change to the list of sheets or to a sheet's expression tables, here as in
  // the cutting and set functions.
  expr_tablesChanged();
  // Inserting before the end shifts the sheets behind it, so the sheet indexes stored in their
  // variables have to be renewed. Appending moves nothing.
  if (at != n) ss_repositionVariables(in);
  in->currentSheet = at;
  if (out) *out = at;
  ss_noteAdd(in, 2, at, nullptr, 0, nullptr);
  return SpecStatusMask;
}

// Takes the sheet apart from the inside out: variables, expression tables, rows, set symbols and
// finally the sheet itself. An unknown name raises an error and changes nothing but the notes.
SpecStatus ss_cutSheet(SpecInstance* in, const char* name) {
  if (ss_invalid(in)) return refuse(8, "(cutting Sheet)");
  int idx = name ? sheet_index(in, name) : -1;
  if (idx < 0) {
    SpecError1(23, name ? name : "<null>", nullptr);
    ss_noteAdd(in, 3, -1, nullptr, 0, nullptr);
    return SpecStatusMask;
  }
  in->changeStatus = 1;
  SpecSymbol* sheet = in->sheets[idx];
  for (SpecSheetItem* it : sheet->items)
    if (it->type != ITEM_RESOURCE && it->variable) {
      ss_freeSpec(in, it->variable);
      // The row outlives its variable for a few more steps, so it must not keep the old pointer.
      it->variable = nullptr;
    }
  // The tables are addressed by sheet index, so this has to happen while the sheet is still in the
  // list.
  for (int j = 0; j < sheet->setCount; ++j) expr_freeExprTable(in, idx, j);
  sheetItem_freeAll(sheet);
  for (SpecSymbol* set : sheet->sets) {
    // The set symbol leaves the table before it is freed; otherwise a later lookup would reach
    // released memory.
    lst_hashDelete(in->symbols, set);
    sym_free(set);
    sym_freeNode(set);
  }
  sheet->sets.clear();
  in->sheets.erase(in->sheets.begin() + idx);
  expr_tablesChanged();
  sym_free(sheet);
  sym_freeNode(sheet);
  // The current index follows its sheet: with sheet 3 current, cutting sheet 1 makes it 2. If the
  // current sheet itself is cut, the first one takes over.
  if (in->currentSheet == idx) in->currentSheet = 0;
  else if (in->currentSheet > idx) --in->currentSheet;
  ss_repositionVariables(in);
  ss_noteAdd(in, 3, idx, nullptr, 0, nullptr);
  return SpecStatusMask;
}

// The rows stay in place with their type, only without a variable. A bad sheet index is passed
// over without an error.
SpecStatus ss_cutSheetVariables(SpecInstance* in, int sheet) {
  if (ss_sheetInvalid(in, sheet)) return SpecStatusMask;
  for (SpecSheetItem* it : in->sheets[sheet]->items)
    if (it->type != ITEM_RESOURCE && it->variable) {
      ss_freeSpec(in, it->variable);
      it->variable = nullptr;
    }
  return SpecStatusMask;
}

SpecStatus ss_copySheet(SpecInstance* in, int sheet) {
  bad_sheet(in, sheet, "(copying Sheet)");
  return SpecStatusMask;
}

// The symbols of the sets carry the sheet name as a prefix, so renaming the sheet means renaming
// and refiling all its sets as well.
SpecStatus ss_nameSheet(SpecInstance* in, int sheet, const char* name) {
  if (bad_sheet(in, sheet, "(naming Sheet)")) {
    ss_noteAdd(in, 4, sheet, nullptr, 0, nullptr);
    return SpecStatusMask;
  }
  SpecSymbol* sh = in->sheets[sheet];
  std::vector<std::string> parts;
  for (SpecSymbol* set : sh->sets) {
    // The part after the prefix has to be taken now, since set_part strips it by the sheet's old
    // name.
    parts.push_back(set_part(sh, set));
    lst_hashDelete(in->symbols, set);
  }
  in->changeStatus = 1;
  std::string fixed;
  sym_fixName(name, 1, &fixed);
  sh->name = fixed;
  for (size_t j = 0; j < sh->sets.size(); ++j) {
    std::string full = fixed + ":" + parts[j];
    std::string f2;
    // The combined name is repaired once more as a set name before it is filed.
    sym_fixName(full.c_str(), 2, &f2);
    sh->sets[j]->name = f2;
    lst_hashInsert(in->symbols, sh->sets[j]);
  }
  // The row numbers stay as they were; this renews the copy of the sheet name that each variable
  // holds.
  for (SpecSheetItem* it : sh->items)
    if (it->variable) place_variable(in, sheet, it->variable->sheetPosition, it->variable);
  ss_noteAdd(in, 4, sheet, nullptr, 0, nullptr);
  return SpecStatusMask;
}

// Reports a missing sheet as error 23 and leaves -1 in the result. ss_getSheetIndex does the same
// search without raising an error for an unknown name.
SpecStatus ss_getSheetID(SpecInstance* in, const char* name, int* out) {
  *out = -1;
  if (ss_invalid(in)) return refuse(8, "(getting Sheet)");
  if (!name || !*name) {
    SpecError1(23, "<null>", nullptr);
    return SpecStatusMask;
  }
  *out = sheet_index(in, name);
  if (*out < 0) SpecError1(23, name, nullptr);
  return SpecStatusMask;
}

// Works only with an empty status mask: a bit left over from an earlier call stops the selection
// just as an unknown name does. Callers such as ss_cleanupSheetSets therefore clear the status
// first.
SpecStatus ss_selectSheet(SpecInstance* in, const char* name) {
  int idx = -1;
  ss_getSheetID(in, name, &idx);
  if (SpecStatusMask != 0) return SpecStatusMask;
  if (idx < 0 || idx >= static_cast<int>(in->sheets.size())) return refuse(8, "(selecting Sheet)");
  in->currentSheet = idx;
  // Selecting the current overlay again sets the default marks on the rows of the sheet that has
  // just become current.
  if (!ss_selectInvalid(in, in->currentSelection)) {
    std::string sel = in->selections[in->currentSelection]->name;
    ss_selectSelection(in, sel.c_str(), 0);
  }
  return SpecStatusMask;
}

SpecStatus ss_getSheetName(SpecInstance* in, int sheet, const char** out) {
  *out = nullptr;
  if (ss_invalid(in)) return refuse(8, "(retrieving Sheet)");
  if (ss_sheetInvalid(in, sheet)) return refuse(24, "(retrieving sheet name)");
  SpecSymbol* sh = in->sheets[sheet];
  // The replacement name is stored in the sheet itself, so later calls see it too. The pointer
  // handed out points into the sheet and lasts until it is renamed or cut.
  if (sh->name.empty()) sh->name = "NULL_NAME";
  *out = sh->name.c_str();
  return SpecStatusMask;
}

// Selector 0 counts plain sheets, 1 counts tester sheets and 2 counts both; any other selector
// gives 0.
SpecStatus ss_getSheetCount(SpecInstance* in, int* out, int selector) {
  *out = 0;
  if (ss_invalid(in)) return refuse(8, "(counting Sheet)");
  for (SpecSymbol* sh : in->sheets)
    if (selector == 2 || (selector == 0 && sh->type == SYM_SHEET) || (selector == 1 && sh->type == SYM_TESTER_SHEET))
      ++*out;
  return SpecStatusMask;
}

SpecStatus ss_getSheetContext(SpecInstance* in, int* out) {
  *out = -1;
  if (ss_invalid(in)) return refuse(8, "(getting sheet context)");
  *out = in->currentSheet;
  return SpecStatusMask;
}

// Returns 0 on success even when the mask holds older bits, whereas ss_getSheetContext returns the
// mask. On an invalid instance the result is left untouched.
SpecStatus ss_inqSelectedSheet(SpecInstance* in, int* out) {
  if (ss_invalid(in)) return refuse(8, "(looking up spec)");
  *out = in->currentSheet;
  return 0;
}

// A name that is not found gives -1 without an error; only an invalid instance or a null name
// raises one.
SpecStatus ss_getSheetIndex(SpecInstance* in, const char* name, int* out) {
  *out = -1;
  if (ss_invalid(in) || !name) return refuse(8, "(looking up spec)");
  *out = sheet_index(in, name);
  return SpecStatusMask;
}

// Rebuilds the sheet and row numbers kept in the variables from the actual lists. It has to run
// after each operation that moves existing rows or sheets, or variables would point at their old
// places. The stored sheet names are not touched.
SpecStatus ss_repositionVariables(SpecInstance* in) {
  if (ss_invalid(in)) return SpecStatusMask;
  for (int s = 0; s < static_cast<int>(in->sheets.size()); ++s) {
    SpecSymbol* sh = in->sheets[s];
    for (int r = 0; r < static_cast<int>(sh->items.size()); ++r) {
      SpecSheetItem* it = sh->items[r];
      if (it->variable) {
        it->variable->sheetId = s;
        it->variable->sheetPosition = r;
      }
      if (it->type == ITEM_RESOURCE && it->resource) {
        SpecSymbol* pin = ss_getResourcePin(it->resource);
        if (pin) pin->sheetId = s, pin->sheetPosition = r;
        // The variables holding the parts' expression texts sit on the row too.
        for (SpecResourcePart& p : it->resource->parts)
          if (p.variable) p.variable->sheetId = s, p.variable->sheetPosition = r;
      }
    }
  }
  return SpecStatusMask;
}

namespace {
// A value row counts as filled when it has a value at the current site or any of the three limits,
// an expression row when its text is not empty. Other row types never count.
bool row_holds_something(SpecInstance* in, SpecSheetItem* it, int set) {
  SpecSymbol* v = it->variable;
  if (!v) return false;
  if (it->type == ITEM_VALUE) {
    SpecValue x{};
    sym_getValue(v, set, in->currentSite, &x);
    if (!SpecValueUndefined(x)) return true;
    for (int c = 5; c <= 7; ++c) {
      default_cell(v, set, c, &x);
      if (!SpecValueUndefined(x)) return true;
    }
    return false;
  }
  if (it->type == ITEM_EXPRESSION)
    return set < static_cast<int>(v->exprTexts.size()) && v->exprTexts[set] && *v->exprTexts[set];
  return false;
}
}  // namespace

// Removes what a new sheet starts with when it was never filled: an unused "Set1" beside other
// sets, and an empty "Sheet1" beside other plain sheets.
SpecStatus ss_cleanupSheetSets(SpecInstance* in) {
  if (ss_invalid(in)) return SpecStatusMask;
  for (size_t s = 0; s < in->sheets.size(); ++s) {
    SpecSymbol* sh = in->sheets[s];
    if (sh->type != SYM_SHEET) continue;
    // ss_selectSheet refuses to work while a status is set. The selection is needed because
    // ss_cutSpecSet acts on the current sheet.
    ss_statusClear(0);
    ss_selectSheet(in, sh->name.c_str());
    int set1 = set_index(sh, "Set1");
    // A sheet's only set is kept, even when it is empty.
    if (sh->setCount <= 1 || set1 < 0) continue;
    bool used = false;
    for (SpecSheetItem* it : sh->items)
      if (row_holds_something(in, it, set1)) used = true;
    if (!used) ss_cutSpecSet(in, "Set1");
  }
  int plain = 0;
  ss_getSheetCount(in, &plain, 0);
  // With a single plain sheet left, "Sheet1" stays even without rows.
  if (plain > 1) {
    ss_statusClear(0);
    ss_selectSheet(in, "Sheet1");
    // The status, name and row list are all checked before cutting, so a failed selection cannot
    // remove another sheet.
    if (SpecStatusMask == 0 && in->sheets[in->currentSheet]->name == "Sheet1" &&
        in->sheets[in->currentSheet]->items.empty())
      ss_cutSheet(in, "Sheet1");
  }
  return SpecStatusMask;
}

// ---------------------------------------------------------------- rows

SpecSheetItem* sheetItem_get(SpecInstance* in, int sheet, int row) {
  // A bad sheet or row index gives null rather than an error; the sheetItem_ functions below build
  // on this and turn it into a result of 0 or null.
  if (ss_sheetInvalid(in, sheet)) return nullptr;
  auto& items = in->sheets[sheet]->items;
  return row >= 0 && row < static_cast<int>(items.size()) ? items[row] : nullptr;
}

int sheetItem_count(SpecInstance* in, int sheet) {
  return ss_sheetInvalid(in, sheet) ? 0 : static_cast<int>(in->sheets[sheet]->items.size());
}

// The list is emptied as well, so a second call finds nothing to delete. Variables that should go
// with the rows have to be released before, as ss_cutSheet does.
void sheetItem_freeAll(SpecSymbol* sheet) {
  if (!sheet) return;
  for (SpecSheetItem* it : sheet->items) delete it;
  sheet->items.clear();
}

namespace {
// Carries the content over when a row turns from value to expression or back. Other changes of
// type only set the new type.
void change_type(SpecInstance* in, int sheet, SpecSheetItem* it, int type) {
  SpecSymbol* sh = in->sheets[sheet];
  SpecSymbol* v = it->variable;
  // The value of the first site becomes the expression text, set by set. Sets without a value
  // receive no text.
  if (v && it->type == ITEM_VALUE && type == ITEM_EXPRESSION) {
    for (int j = 0; j < sh->setCount; ++j) {
      SpecValue x{};
      sym_getValue(v, j, 0, &x);
      if (SpecValueUndefined(x)) continue;
      std::string t;
      ss_valueToString(15, 1, &x, t);
      sym_setExprString(v, j, t.c_str());
    }
  } else if (v && it->type == ITEM_EXPRESSION && type == ITEM_VALUE) {
    int j = in->sheets[in->currentSheet]->currentSet;
    SpecValue x{};
    // The last result is read before the expression is cleared and written back after it, so the
    // row keeps it as a plain value.
    sym_getValue(v, j, 0, &x);
    ss_clearExpression(in, j, v);
    sym_setExprString(v, j, nullptr);
    sym_setValue(v, j, 0, &x);
  }
  it->type = type;
}
}  // namespace

// Returns 1 when the row exists and 0 otherwise, without touching the status. The ss_ functions of
// similar name add the checks and the error messages.
int sheetItem_setType(SpecInstance* in, int sheet, int row, int type) {
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  if (!it) return 0;
  change_type(in, sheet, it, type);
  return 1;
}

// Bits are added to those already set. Two of them do more than mark the cell: the measured bit
// registers a measurement on the variable, and the spread bit calls sym_spread with the sheet's
// current set and set count.
int sheetItem_setAttr(SpecInstance* in, int sheet, int row, int column, int bits) {
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  // Columns run from 0 to 8, one for each entry of the row's attribute array.
  if (!it || column < 0 || column > 8) return 0;
  it->attributes[column] |= bits;
  SpecSymbol* v = it->variable;
  if (v && (bits & SPEC_ATTR_MEASURED)) {
    SpecMeasurement m{};
    m.name = v->name.c_str();
    m.variable = v;
    m.cell = 1;
    sym_setMeasurement(v, &m, sizeof m);
  }
  if (v && (bits & SPEC_ATTR_SPREAD)) {
    SpecSymbol* sh = in->sheets[sheet];
    sym_spread(in, v, sheet, sh->currentSet, sh->setCount, column);
  }
  return 1;
}

int sheetItem_clearAttr(SpecInstance* in, int sheet, int row, int column, int bits) {
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  if (!it || column < 0 || column > 8) return 0;
  it->attributes[column] &= ~bits;
  // Counterpart to sheetItem_setAttr: without this, ss_getSheetItem would set the bit again from
  // the variable's measurement.
  if ((bits & SPEC_ATTR_MEASURED) && it->variable) sym_clearMeasurement(it->variable);
  return 1;
}

int sheetItem_setMessage(SpecInstance* in, int sheet, int row, const char* text) {
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  if (!it) return 0;
  it->message = text ? text : "";
  return 1;
}

// Only the pointer is stored; releasing a resource the row held before is left to the caller.
int sheetItem_setResource(SpecInstance* in, int sheet, int row, SpecResource* r) {
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  if (!it) return 0;
  it->resource = r;
  return 1;
}

SpecResource* sheetItem_getResource(SpecInstance* in, int sheet, int row) {
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  return it ? it->resource : nullptr;
}

// The row argument has four meanings. A number from 0 upward names the row to fill; -1 appends a
// row that is not empty; -2 appends an empty row; any other negative combination inserts an empty
// row at the editing selection.
SpecStatus ss_installSheetItem(SpecInstance* in, int sheet, int row, int type, SpecSymbol* variable) {
  if (bad_sheet(in, sheet, "(installing Sheet item)")) return SpecStatusMask;
  in->changeStatus = 1;
  if ((type == ITEM_VALUE || type == ITEM_EXPRESSION) && variable) ss_installSpec(in, variable);
  auto& items = in->sheets[sheet]->items;
  // Rows come from new and belong to the sheet's list, which deletes them in ss_cutSheetItem and
  // sheetItem_freeAll.
  auto make = [](int t, SpecSymbol* v) {
    auto* it = new SpecSheetItem;
    it->type = t;
    it->variable = v;
    return it;
  };
  int at;
  if (row == -1 && type != ITEM_EMPTY) {
    items.push_back(make(type, variable));
    at = static_cast<int>(items.size()) - 1;
  } else if (row == -2 && type == ITEM_EMPTY) {
    items.push_back(make(ITEM_EMPTY, nullptr));
    at = static_cast<int>(items.size()) - 1;
    variable = nullptr;
  } else if (row < 0) {
    // An empty row goes before the first row of the editing selection: the
    // selection is read and cleared, the row inserted at its start row, the
    // variables renumbered, and the selection restored.
    int t, sr, sc, er, ec, extra;
    ss_getSelection(in, &t, &sr, &sc, &er, &ec, &extra);
    ss_clearSelection();
    // The start row is limited to the list: with 4 rows, a selection starting at 9 inserts at 4
    // and one starting at -1 inserts at 0.
    at = sr < 0 ? 0 : sr > static_cast<int>(items.size()) ? static_cast<int>(items.size()) : sr;
    items.insert(items.begin() + at, make(ITEM_EMPTY, nullptr));
    variable = nullptr;
    // The rows below have moved down by one, so their variables need new row numbers.
    ss_repositionVariables(in);
    ss_setSelection(in, t, sr, sc, er, ec, extra);
    ss_noteAdd(in, 12, sheet, nullptr, at, nullptr);
  } else {
    while (static_cast<int>(items.size()) < row) items.push_back(make(ITEM_EMPTY, nullptr));
    // The loop above has filled any gap with empty rows. With 2 rows and row 5 requested, it adds
    // rows 2, 3 and 4, and the new row lands at 5.
    if (row == static_cast<int>(items.size())) {
      items.push_back(make(type, variable));
    } else {
      // An existing row is reused: type and variable are replaced, while its attributes and
      // message stay.
      items[row]->type = type;
      items[row]->variable = variable;
    }
    at = row;
  }
  // The variable was cleared in the branches that insert an empty row, so nothing is placed for
  // those.
  if (variable) place_variable(in, sheet, at, variable);
  in->currentRow = at;
  ss_noteAdd(in, 10, at, variable, 0, nullptr);
  return SpecStatusMask;
}

SpecStatus ss_setSheetItemType(SpecInstance* in, int sheet, int row, int type) {
  if (bad_sheet(in, sheet, "(setting Sheet item type)")) return SpecStatusMask;
  in->changeStatus = 1;
  sheetItem_setType(in, sheet, row, type);
  return SpecStatusMask;
}

SpecStatus ss_setSheetItemAttr(SpecInstance* in, int sheet, int row, int column, int bits) {
  if (bad_sheet(in, sheet, "(setting Sheet item attribute)")) return SpecStatusMask;
  in->changeStatus = 1;
  sheetItem_setAttr(in, sheet, row, column, bits);
  return SpecStatusMask;
}

SpecStatus ss_clearSheetItemAttr(SpecInstance* in, int sheet, int row, int column, int bits) {
  if (bad_sheet(in, sheet, "(clearing Sheet item attribute)")) return SpecStatusMask;
  sheetItem_clearAttr(in, sheet, row, column, bits);
  return SpecStatusMask;
}

// A row outside the list cuts nothing, yet the call is noted all the same.
SpecStatus ss_cutSheetItem(SpecInstance* in, int sheet, int row) {
  if (bad_sheet(in, sheet, "(cutting Sheet item)")) return SpecStatusMask;
  in->changeStatus = 1;
  auto& items = in->sheets[sheet]->items;
  if (row >= 0 && row < static_cast<int>(items.size())) {
    delete items[row];
    items.erase(items.begin() + row);
    // Rows below the cut one have moved up by one.
    ss_repositionVariables(in);
  }
  ss_noteAdd(in, 13, sheet, nullptr, row, nullptr);
  return SpecStatusMask;
}

SpecStatus ss_getSheetItemCount(SpecInstance* in, int sheet, int* out) {
  if (bad_sheet(in, sheet, "(retrieving Sheet item)")) return SpecStatusMask;
  *out = sheetItem_count(in, sheet);
  return SpecStatusMask;
}

// Each of the result pointers may be null when the caller does not need it. A row that does not
// exist raises no error: it reads as an empty row with zero attributes, no message and no
// variable.
SpecStatus ss_getSheetItem(SpecInstance* in, int sheet, int row, int* type, int attributes[9],
                           const char** message, SpecSymbol** variable) {
  if (bad_sheet(in, sheet, "(retrieving Sheet item)")) return SpecStatusMask;
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  if (it && it->variable) {
    // A measurement may have been set on the variable without going through the row, so its mark
    // is brought over to the row here before the attributes are copied out.
    const auto* m = static_cast<const SpecMeasurement*>(sym_getMeasurement(it->variable));
    if (m && m->cell >= 0 && m->cell <= 8) it->attributes[m->cell] |= SPEC_ATTR_MEASURED;
  }
  if (type) *type = it ? it->type : ITEM_EMPTY;
  if (attributes)
    for (int c = 0; c < 9; ++c) attributes[c] = it ? it->attributes[c] : 0;
  // An empty message is reported as null. Otherwise the pointer points into the row and lasts only
  // as long as the message is unchanged.
  if (message) *message = it && !it->message.empty() ? it->message.c_str() : nullptr;
  if (variable) *variable = it ? it->variable : nullptr;
  // Reading a row also makes it the current one.
  in->currentRow = row;
  return SpecStatusMask;
}

SpecStatus ss_getSheetItemRes(SpecInstance* in, int sheet, int row, SpecResource** out) {
  if (bad_sheet(in, sheet, "(retrieving Sheet item resource)")) return SpecStatusMask;
  *out = sheetItem_getResource(in, sheet, row);
  return SpecStatusMask;
}

// ---------------------------------------------------------------- spec sets

SpecStatus ss_addSpecSet(SpecInstance* in, int, const char* name, int empty, int* out) {
  // The new set is always appended to the current sheet and becomes its current set. Unless an
  // empty set is asked for, its contents are copied from the set that was last until now.
  if (ss_invalid(in)) return refuse(8, "(adding Spec set)");
  SpecSymbol* sh = current_sheet(in);
  if (!sh) return refuse(24, "(adding Spec set)");
  std::string given = name ? name : "";
  if (set_index(sh, given.c_str()) >= 0) {
    SpecError1(20, given.c_str(), nullptr);
    return SpecStatusMask;
  }
  in->changeStatus = 1;
  std::string fixed;
  sym_fixName(name, 2, &fixed);
  // The second check catches a name that collides only after its repair; the error still shows the
  // name as given.
  if (fixed != given && set_index(sh, fixed.c_str()) >= 0) {
    SpecError1(20, given.c_str(), nullptr);
    return SpecStatusMask;
  }
  // The old count is the index of the new set, and n - 1 is the set to copy from.
  int n = sh->setCount;
  SpecSymbol* set = make_symbol(sh->name + ":" + fixed, SYM_SET);
  lst_hashInsert(in->symbols, set);
  sh->sets.push_back(set);
  // Expression tables run parallel to the sets, so a table for the new set is opened together with
  // its symbol.
  sh->exprTables.resize(n + 1);
  sh->exprTables[n].roots.clear();
  expr_tablesChanged();
  sh->setCount = n + 1;
  // parseExpression below is given no set index, so the new set has to be the current one before
  // the rows are copied.
  sh->currentSet = n;
  for (SpecSheetItem* it : sh->items) {
    SpecSymbol* v = it->variable;
    if (!v) continue;
    if (it->type == ITEM_EXPRESSION) {
      // The first set of a sheet has no predecessor to copy from.
      if (empty || n == 0) continue;
      const char* t = nullptr;
      if (n - 1 < static_cast<int>(v->exprTexts.size()) && v->exprTexts[n - 1]) t = v->exprTexts[n - 1];
      // Taken as a copy of its own before the variable's texts are changed, because t points into
      // them.
      std::string text = t ? t : "";
      sym_setExprString(v, n, t);
      SpecExpr* root = nullptr;
      sym_getExpr(v, n - 1, &root);
      // The new set gets its own tree: a shared root would lose its owner
      // for both sets when one of them is given a new expression.
      if (root) parseExpression(in, v, text.c_str());
    } else if (it->type == ITEM_VALUE) {
      // All five start as undefined and keep that when an empty set is wanted or there is no
      // earlier set.
      SpecValue x = undefined_value(), mn = x, nm = x, mx = x, aq = x;
      if (!empty && n > 0) {
        sym_getValue(v, n - 1, in->currentSite, &x);
        sym_getMin(v, n - 1, &mn);
        sym_getNom(v, n - 1, &nm);
        sym_getMax(v, n - 1, &mx);
        sym_getAcq(v, n - 1, &aq);
      }
      // Makes sure that a value whose unit says undefined also carries the special number, so that
      // code looking at the number alone recognises it.
      auto raw = [](SpecValue s) {
        if (s.unit == SPEC_UNDEFINED) s.value = SpecUndefinedValue();
        return s;
      };
      SpecValue rx = raw(x), rn = raw(mn), rm = raw(nm), rM = raw(mx), ra = raw(aq);
      // An undefined current value is left absent: a stored marker would
      // widen the site table and read back with the variable's kind.
      if (!SpecValueUndefined(rx)) sym_setValue(v, n, in->currentSite, &rx);
      sym_setMin(v, n, &rn);
      sym_setNom(v, n, &rm);
      sym_setMax(v, n, &rM);
      sym_setAcq(v, n, &ra);
    }
  }
  if (out) *out = n;
  ss_noteAdd(in, 6, in->currentSheet, nullptr, 0, nullptr);
  return SpecStatusMask;
}

// Cuts the set from the current sheet, together with its column in each per-set table of the row
// variables. If one table were left out, the later sets would read their neighbour's data.
SpecStatus ss_cutSpecSet(SpecInstance* in, const char* name) {
  if (ss_invalid(in)) return refuse(8, "(cutting Spec set)");
  SpecSymbol* sh = current_sheet(in);
  if (!sh) return refuse(24, "(cutting spec set)");
  in->changeStatus = 1;
  int idx = name ? set_index(sh, name) : -1;
  if (idx < 0) {
    SpecError1(18, name ? name : "", nullptr);
    ss_noteAdd(in, 7, in->currentSheet, nullptr, 0, nullptr);
    return SpecStatusMask;
  }
  // Has to come before the set leaves the lists, since the table is found by its index.
  expr_freeExprTable(in, in->currentSheet, idx);
  SpecSymbol* set = sh->sets[idx];
  lst_hashDelete(in->symbols, set);
  sym_free(set);
  sym_freeNode(set);
  erase_at(sh->sets, idx);
  erase_at(sh->exprTables, idx);
  expr_tablesChanged();
  // With sets 0, 1 and 2, cutting 1 moves the data of set 2 to index 1 in each of these tables.
  for (SpecSheetItem* it : sh->items) {
    SpecSymbol* v = it->variable;
    if (!v) continue;
    erase_at(v->values, idx);
    erase_at(v->minimums, idx);
    erase_at(v->nominals, idx);
    erase_at(v->maximums, idx);
    erase_at(v->acquired, idx);
    if (idx < static_cast<int>(v->exprTexts.size())) {
      // The vector holds plain C strings, so erasing the entry would drop the pointer without
      // releasing the text.
      std::free(v->exprTexts[idx]);
      erase_at(v->exprTexts, idx);
    }
    erase_at(v->exprs, idx);
  }
  // The current set follows its index down; if it was the one cut, the first set becomes current.
  if (sh->currentSet == idx) sh->currentSet = 0;
  else if (sh->currentSet > idx) --sh->currentSet;
  --sh->setCount;
  ss_noteAdd(in, 7, in->currentSheet, nullptr, 0, nullptr);
  return SpecStatusMask;
}

SpecStatus ss_copySpecSet(SpecInstance* in, int set) {
  if (ss_invalid(in)) return refuse(8, "(copying Spec set)");
  if (ss_specSetInvalid(in, set)) return refuse(22, "(copying spec set)");
  return SpecStatusMask;
}

// The symbol is taken out of the table under its old name and filed again under the new one,
// because lookups go by name.
SpecStatus ss_nameSpecSet(SpecInstance* in, int set, const char* name) {
  if (ss_invalid(in)) return refuse(8, "(naming Spec set)");
  if (ss_specSetInvalid(in, set)) return refuse(22, "(naming spec set)");
  in->changeStatus = 1;
  SpecSymbol* sh = current_sheet(in);
  SpecSymbol* s = sh->sets[set];
  lst_hashDelete(in->symbols, s);
  // The sheet prefix is part of the stored name; the caller passes only the set's own part.
  std::string full = sh->name + ":" + (name ? name : "");
  sym_fixName(full.c_str(), 2, &s->name);
  lst_hashInsert(in->symbols, s);
  ss_noteAdd(in, 8, in->currentSheet, nullptr, set, nullptr);
  return SpecStatusMask;
}

SpecStatus ss_getSpecSetID(SpecInstance* in, const char* sheetName, const char* setName, int* out) {
  *out = -1;
  if (ss_invalid(in)) return refuse(8, "(getting Spec set ID)");
  std::string full = std::string(sheetName ? sheetName : "") + ":" + (setName ? setName : "");
  SpecSymbol* s = lookup(in, full);
  // Symbols of other kinds live in the same table, hence the type check. The result is the index
  // within the sheet that owns the set, which need not be the current sheet.
  if (s && s->type == SYM_SET)
    for (SpecSymbol* sh : in->sheets)
      for (int j = 0; j < sh->setCount; ++j)
        if (sh->sets[j] == s) *out = j;
  if (*out < 0) SpecError1(18, setName ? setName : "", nullptr);
  return SpecStatusMask;
}

SpecStatus ss_selectSpecSet(SpecInstance* in, const char* name) {
  if (ss_invalid(in)) return refuse(8, "(selecting Spec set)");
  SpecSymbol* sh = current_sheet(in);
  if (!sh) return refuse(24, "(selecting Spec set)");
  const char* part = name ? name : "";
  // A name such as "Sheet1:Set2" is accepted, but the part before the colon is dropped without
  // being compared: the search stays on the current sheet.
  if (const char* c = std::strchr(part, ':')) part = c + 1;
  int idx = set_index(sh, part);
  // An unknown name is an error. A known one is selected only while the status mask is empty, so
  // an earlier error keeps the old set.
  if (idx < 0) SpecError1(18, part, nullptr);
  else if (SpecStatusMask == 0) sh->currentSet = idx;
  ss_noteAdd(in, 5, in->currentSheet, nullptr, 0, nullptr);
  return SpecStatusMask;
}

SpecStatus ss_getSpecSetName(SpecInstance* in, int set, const char** out) {
  *out = "";
  if (ss_invalid(in)) return refuse(8, "(selecting Spec set)");
  if (ss_specSetInvalid(in, set)) return refuse(22, "(retrieving spec set name)");
  SpecSymbol* sh = current_sheet(in);
  *out = set_part(sh, sh->sets[set]);
  return SpecStatusMask;
}

// Works for any sheet, not just the current one, and answers an index out of range with an empty
// name and no error. The configuration is saved through this call, so a sheet without sets does
// not disturb it.
SpecStatus ss_getSheetsSetName(SpecInstance* in, int sheet, int set, const char** out) {
  *out = "";
  if (ss_invalid(in)) return refuse(8, "(selecting Spec set)");
  if (ss_sheetInvalid(in, sheet) || set < 0 || set >= in->sheets[sheet]->setCount) return SpecStatusMask;
  *out = set_part(in->sheets[sheet], in->sheets[sheet]->sets[set]);
  return SpecStatusMask;
}

SpecStatus ss_getSpecSetCount(SpecInstance* in, int* out) {
  *out = 0;
  if (ss_invalid(in)) return refuse(8, "(selecting Spec set)");
  if (SpecSymbol* sh = current_sheet(in)) *out = sh->setCount;
  return SpecStatusMask;
}

SpecStatus ss_getSpecSetContext(SpecInstance* in, int* out) {
  *out = -1;
  if (ss_invalid(in)) return refuse(8, "(getting spec context)");
  if (SpecSymbol* sh = current_sheet(in)) *out = sh->currentSet;
  return SpecStatusMask;
}

// Returns 0 on success regardless of older status bits, and leaves the result untouched on
// failure.
SpecStatus ss_getSetCount(SpecInstance* in, int* out, int sheet) {
  if (ss_invalid(in)) return refuse(8, "(looking up spec)");
  if (ss_sheetInvalid(in, sheet)) return refuse(24, "(looking up spec)");
  *out = in->sheets[sheet]->setCount;
  return 0;
}

SpecStatus ss_inqSelectedSet(SpecInstance* in, int sheet, int* out) {
  if (ss_invalid(in)) return refuse(8, "(looking up spec)");
  if (ss_sheetInvalid(in, sheet)) return refuse(24, "(looking up spec)");
  *out = in->sheets[sheet]->currentSet;
  return 0;
}

SpecStatus ss_getSetIndex(SpecInstance* in, int sheet, const char* name, int* out) {
  *out = -1;
  if (ss_invalid(in) || !name) return refuse(8, "(looking up spec)");
  if (ss_sheetInvalid(in, sheet)) return refuse(24, "(looking up spec)");
  // With a status already set the search is skipped and the result stays -1. An unknown name also
  // gives -1, without raising an error.
  if (SpecStatusMask != 0) return SpecStatusMask;
  *out = set_index(in->sheets[sheet], name);
  return SpecStatusMask;
}

// ---------------------------------------------------------------- sites

SpecStatus ss_addSite(SpecInstance* in, int position, const char* name, int* out) {
  // The new site becomes the current one. A position outside the list appends it.
  if (ss_invalid(in)) return refuse(8, "(adding Site)");
  in->changeStatus = 1;
  SpecSymbol* site = sym_create(name, SYM_SITE, 0, nullptr);
  lst_hashInsert(in->symbols, site);
  int n = static_cast<int>(in->sites.size());
  int at = position >= 0 && position < n ? position : n;
  in->sites.insert(in->sites.begin() + at, site);
  for (SpecSymbol* sh : in->sheets)
    for (SpecSheetItem* it : sh->items) {
      SpecSymbol* v = it->variable;
      if (!v) continue;
      // Later sites keep their values: a column is opened at the new index.
      if (at < n)
        for (auto& row : v->values)
          if (static_cast<int>(row.size()) > at) row.insert(row.begin() + at, SpecUndefinedValue());
      // A site at the very front has no site before it to copy from, so it is left without a
      // value.
      if (at == 0) continue;
      SpecValue x{};
      // The new site starts with the value that the site before it has in set 0. For a row holding
      // a, b and c, inserting at 1 first opens a gap and then gives a, a, b, c.
      sym_getValue(v, 0, at - 1, &x);
      if (x.unit == SPEC_UNDEFINED) x.value = SpecUndefinedValue();
      sym_setValue(v, 0, at, &x);
    }
  in->currentSite = at;
  if (out) *out = at;
  return SpecStatusMask;
}

// Removes the site and its column of values from the instance's variables.
SpecStatus ss_cutSite(SpecInstance* in, const char* name) {
  if (ss_invalid(in)) return refuse(8, "(cutting Site)");
  in->changeStatus = 1;
  // The symbol found by name may be of another kind, so it counts as a site only if the loop finds
  // that same pointer in the site list.
  SpecSymbol* s = name ? lookup(in, name) : nullptr;
  int idx = -1;
  for (size_t i = 0; s && i < in->sites.size(); ++i)
    if (in->sites[i] == s) idx = static_cast<int>(i);
  if (idx < 0) {
    SpecError1(26, name ? name : "", nullptr);
    return SpecStatusMask;
  }
  // Taken out of the table while its name is still intact, and freed only after it has left the
  // site list too.
  lst_hashDelete(in->symbols, s);
  in->sites.erase(in->sites.begin() + idx);
  sym_free(s);
  sym_freeNode(s);
  // The cut site's values go with it, so later sites keep theirs.
  for (SpecSymbol* v : in->variables)
    for (auto& row : v->values) erase_at(row, idx);
  // The current index moves down with its site; cutting the current site makes the first one
  // current.
  if (in->currentSite == idx) in->currentSite = 0;
  else if (in->currentSite > idx) --in->currentSite;
  return SpecStatusMask;
}

SpecStatus ss_nameSite(SpecInstance* in, int site, const char* name) {
  if (ss_invalid(in)) return refuse(8, "(naming Site)");
  if (ss_siteInvalid(in, site)) return refuse(27, "(naming Site)");
  in->changeStatus = 1;
  SpecSymbol* s = in->sites[site];
  // Same order as for sets: out of the table under the old name, rename, then back in under the
  // new one.
  lst_hashDelete(in->symbols, s);
  sym_setName(s, name, 2);
  lst_hashInsert(in->symbols, s);
  return SpecStatusMask;
}

// Unlike the selection of sheets and sets, this one does not depend on the status mask being
// empty.
SpecStatus ss_selectSite(SpecInstance* in, const char* name) {
  if (ss_invalid(in)) return refuse(8, "(selecting Site)");
  SpecSymbol* s = name ? lookup(in, name) : nullptr;
  for (size_t i = 0; s && i < in->sites.size(); ++i)
    if (in->sites[i] == s) {
      in->currentSite = static_cast<int>(i);
      return SpecStatusMask;
    }
  SpecError1(26, name ? name : "", nullptr);
  return SpecStatusMask;
}

// The pointer handed out points into the site's symbol and lasts until the site is renamed or cut.
// On failure it is null.
SpecStatus ss_getSiteName(SpecInstance* in, int site, const char** out) {
  *out = nullptr;
  if (ss_invalid(in)) return refuse(8, "(retrieving Site)");
  if (ss_siteInvalid(in, site)) return refuse(27, "(retrieving site name)");
  *out = in->sites[site]->name.c_str();
  return SpecStatusMask;
}

SpecStatus ss_getSiteCount(SpecInstance* in, int* out) {
  *out = 0;
  if (ss_invalid(in)) return refuse(8, "(counting Sites)");
  *out = static_cast<int>(in->sites.size());
  return SpecStatusMask;
}

SpecStatus ss_getSiteContext(SpecInstance* in, int* out) {
  *out = -1;
  if (ss_invalid(in)) return refuse(8, "(getting site context)");
  *out = in->currentSite;
  return SpecStatusMask;
}

// ---------------------------------------------------------------- selections

SpecStatus ss_addSelection(SpecInstance* in, int position, const char* name, int* out) {
  // The new overlay becomes the current one; a position outside the list appends it.
  if (ss_invalid(in)) return refuse(8, "(adding Selection Overlay)");
  in->changeStatus = 1;
  SpecSymbol* s = sym_create(name, SYM_SELECTION, 0, nullptr);
  lst_hashInsert(in->symbols, s);
  int n = static_cast<int>(in->selections.size());
  int at = position >= 0 && position < n ? position : n;
  in->selections.insert(in->selections.begin() + at, s);
  // Each variable keeps one default code per overlay, so an overlay inserted in the middle needs a
  // slot at the same index. Defaults 5 and 7 with an insertion at 1 become 5, -1, 7, where -1
  // means no default chosen.
  if (at < n)
    for (SpecSymbol* v : in->variables)
      if (static_cast<int>(v->defaults.size()) > at) v->defaults.insert(v->defaults.begin() + at, -1);
  in->currentSelection = at;
  if (out) *out = at;
  return SpecStatusMask;
}

SpecStatus ss_getSelectionName(SpecInstance* in, int selection, const char** out) {
  *out = nullptr;
  if (ss_invalid(in)) return refuse(8, "(retrieving Selection Overlay)");
  if (ss_selectInvalid(in, selection)) return refuse(29, "(retrieving Selection Overlay)");
  *out = in->selections[selection]->name.c_str();
  return SpecStatusMask;
}

SpecStatus ss_getSelectionCount(SpecInstance* in, int* out) {
  *out = 0;
  if (ss_invalid(in)) return refuse(8, "(counting Selection Overlays)");
  *out = static_cast<int>(in->selections.size());
  return SpecStatusMask;
}

// The last argument is not used. Selecting an overlay changes which default cells are marked, not
// the values; those are copied by ss_copySelectionToValue.
SpecStatus ss_selectSelection(SpecInstance* in, const char* name, int) {
  if (ss_invalid(in)) return refuse(8, "(selecting Selection)");
  SpecSymbol* s = name ? lookup(in, name) : nullptr;
  int idx = -1;
  // As with sites, the name alone is not enough: the symbol has to be in the list of selections.
  for (size_t i = 0; s && i < in->selections.size(); ++i)
    if (in->selections[i] == s) idx = static_cast<int>(i);
  if (idx < 0) {
    SpecError1(28, name ? name : "", nullptr);
    return SpecStatusMask;
  }
  in->currentSelection = idx;
  // Only the current sheet is marked. Other sheets get their marks when ss_selectSheet runs for
  // them.
  if (SpecSymbol* sh = current_sheet(in)) mark_defaults(in, sh);
  return SpecStatusMask;
}

// Prepares the current sheet for evaluation, in all its sets and at all sites. Value rows take
// over the limit or acquired value that the overlay names, and expression rows are set to
// undefined.
SpecStatus ss_copySelectionToValue(SpecInstance* in) {
  if (ss_invalid(in)) return refuse(8, "(copying Selection Overlays)");
  SpecSymbol* sh = current_sheet(in);
  if (!sh) return SpecStatusMask;
  int sites = static_cast<int>(in->sites.size());
  for (int j = 0; j < sh->setCount; ++j)
    for (SpecSheetItem* it : sh->items) {
      SpecSymbol* v = it->variable;
      if (!v) continue;
      if (it->type == ITEM_VALUE) {
        // A measured row is passed over, so the overlay does not replace its value.
        if (it->attributes[4] & SPEC_ATTR_MEASURED) continue;
        int d = -1;
        sym_getDefault(v, in->currentSelection, &d);
        // A row without a usable default keeps the value it has.
        if (d < 5 || d > 8) continue;
        SpecValue x{};
        default_cell(v, j, d, &x);
        if (x.unit == SPEC_UNDEFINED) x.value = SpecUndefinedValue();
        for (int site = 0; site < sites; ++site) sym_setValue(v, j, site, &x);
      } else if (it->type == ITEM_EXPRESSION) {
        // Undefined results are also what ss_setExprDefaults looks for when it fills in defaults
        // later.
        SpecValue u = undefined_value();
        for (int site = 0; site < sites; ++site) sym_setValue(v, j, site, &u);
      }
    }
  return SpecStatusMask;
}

// A non-zero mode resets all sheets through ss_copySelectionToValue. Mode 0 is the incremental
// form: it sets only the owners of expressions that are still pending to undefined, and only at
// the current site.
SpecStatus ss_resetSheetValues(SpecInstance* in, int mode) {
  if (ss_invalid(in)) return SpecStatusMask;
  if (Spec.debug && (mode == 0 || mode == 1))
    std::fprintf(stderr, "    (reset %s spreadsheet)\n", mode ? "entire" : "incremental");
  if (mode != 0) {
    // ss_copySelectionToValue works on the current sheet, so the index is led through the list and
    // put back afterwards.
    int saved = in->currentSheet;
    for (size_t s = 0; s < in->sheets.size(); ++s) {
      in->currentSheet = static_cast<int>(s);
      ss_copySelectionToValue(in);
    }
    in->currentSheet = saved;
    return SpecStatusMask;
  }
  SpecValue u = undefined_value();
  for (SpecSymbol* sh : in->sheets) {
    if (sh->type != SYM_SHEET && sh->type != SYM_TESTER_SHEET) continue;
    for (int j = 0; j < static_cast<int>(sh->exprTables.size()); ++j)
      for (SpecExpr* r : sh->exprTables[j].roots)
        if (r->owner && r->pending > 0) sym_setValue(r->owner, j, in->currentSite, &u);
  }
  return SpecStatusMask;
}

// Gives expressions that have no result the default cell of the current overlay as a fallback.
// Tester sheets are left out.
SpecStatus ss_setExprDefaults(SpecInstance* in) {
  if (ss_invalid(in)) return SpecStatusMask;
  int sites = static_cast<int>(in->sites.size());
  for (SpecSymbol* sh : in->sheets) {
    if (sh->type != SYM_SHEET) continue;
    for (int j = 0; j < static_cast<int>(sh->exprTables.size()); ++j)
      for (SpecExpr* r : sh->exprTables[j].roots) {
        SpecSymbol* v = r->owner;
        if (!v) continue;
        SpecValue x{};
        sym_getValue(v, j, 0, &x);
        // The first site decides for all: a value defined there is kept, and otherwise the default
        // is written to each site.
        if (!SpecValueUndefined(x)) continue;
        int d = -1;
        sym_getDefault(v, in->currentSelection, &d);
        // Without a default code from 5 to 8 there is nothing to fall back on, and the value stays
        // undefined.
        if (d < 5 || d > 8) continue;
        SpecValue c{};
        default_cell(v, j, d, &c);
        if (c.unit == SPEC_UNDEFINED) c.value = SpecUndefinedValue();
        for (int site = 0; site < sites; ++site) sym_setValue(v, j, site, &c);
      }
  }
  return SpecStatusMask;
}
