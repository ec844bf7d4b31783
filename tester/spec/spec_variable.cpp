// Spec variables: making, finding, cells, expressions, client access.
#include "tester/spec/spec_variable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tester/spec/spec_expr.h"
#include "tester/spec/spec_exprparse.h"
#include "tester/spec/spec_sdb.h"
#include "tester/spec/spec_notes.h"

namespace {

// Sets both the unit and the marker, so a test of either one finds the value undefined.
SpecValue undefined_value() {
  SpecValue v{};
  v.unit = SPEC_UNDEFINED;
  v.value = SpecUndefinedValue();
  return v;
}

// Reports the code and hands back the status mask as it stands afterwards, so a caller can report
// and return in one statement.
SpecStatus refuse(int code, const char* context) {
  SpecError1(code, context, nullptr);
  return SpecStatusMask;
}

// Checks instance (8) and symbol (9).
bool bad(SpecInstance* in, SpecSymbol* v, const char* context) {
  if (ss_invalid(in)) {
    refuse(8, context);
    return true;
  }
  if (ss_symbolInvalid(v)) {
    refuse(9, context);
    return true;
  }
  return false;
}

SpecSymbol* hash_lookup(SpecInstance* in, const std::string& name) {
  // The probe carries only a name; its other fields keep their defaults, so the lookup can depend
  // on nothing else.
  SpecSymbol probe;
  probe.name = name;
  return static_cast<SpecSymbol*>(lst_hashLookUp(in->symbols, &probe));
}

// Tells whether this very record, not just one of the same name, is in the symbol table. It
// searches only the bucket of v's present name, so it must be asked before the name is changed.
bool hashed(SpecInstance* in, SpecSymbol* v) {
  for (SpecHashList* h = in->symbols; h;) {
    SpecSymbol probe;
    probe.name = v->name;
    // The remainder is negative for a negative hash, hence the sign change when the bucket is
    // indexed.
    int b = h->hash(&probe) % h->size;
    for (SpecListNode* n = h->buckets[b < 0 ? -b : b]; n; n = n->next)
      if (n->item == v) return true;
    return false;
  }
  return false;
}

// Splits a cell suffix (".min" 5, ".nom" 6, ".max" 7, ".acq" 8) off name.
int split_suffix(const std::string& text, std::string* base) {
  *base = text;
  // Only a known suffix after the last dot is cut off: "vcc.min" gives cell 5 and base "vcc",
  // while "a.b" gives cell 9 and keeps the whole name.
  size_t dot = text.rfind('.');
  if (dot == std::string::npos) return 9;
  std::string suf = text.substr(dot + 1);
  int cell = suf == "min" ? 5 : suf == "nom" ? 6 : suf == "max" ? 7 : suf == "acq" ? 8 : 9;
  if (cell != 9) *base = text.substr(0, dot);
  return cell;
}

// Cells 5 to 8 hold one value per set; only the value itself, read for every other cell number,
// also depends on the site.
void read_cell(SpecSymbol* v, int set, int site, int cell, SpecValue* out) {
  switch (cell) {
    case 5: sym_getMin(v, set, out); break;
    case 6: sym_getNom(v, set, out); break;
    case 7: sym_getMax(v, set, out); break;
    case 8: sym_getAcq(v, set, out); break;
    default: sym_getValue(v, set, site, out);
  }
}

// True when the cell holds a defined value with a unit code above 1, so plain integers and reals
// do not count. write_cell uses this to decide whether the variable's kind may be replaced.
bool has_unit(SpecSymbol* v, int set, int site, int cell) {
  SpecValue x{};
  read_cell(v, set, site, cell, &x);
  return !SpecValueUndefined(x) && x.unit > 1 && x.unit != SPEC_UNDEFINED;
}

void clear_error(SpecInstance* in, SpecSymbol* v, int column) {
  // A variable that is not on a valid sheet has no row to unmark.
  if (ss_sheetInvalid(in, v->sheetId)) return;
  sheetItem_clearAttr(in, v->sheetId, v->sheetPosition, column, SPEC_ATTR_ERROR);
}

// Writes one cell (unit rules, error marks, dependants, note).
void write_cell(SpecInstance* in, int site, int sheet, int set, SpecSymbol* v, int cell, const SpecValue* value) {
  // Every cell change made through ss_setVarCell and ss_setVarCellInSet, apart from expression
  // text, comes through here. The kind is settled first, then the value is stored, then error
  // marks are cleared, dependants are marked and a note is added.
  in->changeStatus = 1;
  int unit = value->unit;
  if (unit >= 2 && unit <= 6) {
    v->valueKind = unit;
  } else if (unit == SPEC_TOO_SMALL) {
    SpecError1(32, v->name.c_str(), nullptr);
  } else if (unit == SPEC_TOO_LARGE) {
    SpecError1(33, v->name.c_str(), nullptr);
  } else if (unit == 0 || unit == 1 || unit == 9) {
    // A plain number must not wipe out a unit that another cell of the variable still has. If the
    // minimum is 3 V and the nominal is written as 3.3 without a unit, the variable's kind stays
    // volts. An undefined value never changes the kind.
    bool cur = cell < 5 || cell > 8;
    bool other = (!cur && has_unit(v, set, site, 4)) || (cell != 5 && has_unit(v, set, site, 5)) ||
                 (cell != 7 && has_unit(v, set, site, 7)) || (cell != 6 && has_unit(v, set, site, 6));
    if (!other && unit != 9) v->valueKind = unit;
  }
  SpecValue stored = *value;
  // With unit 9 the union may hold a text pointer. Storing the marker instead keeps that pointer
  // from being read as a number and leaves the text with the caller.
  if (stored.unit == SPEC_UNDEFINED) stored.value = SpecUndefinedValue();
  switch (cell) {
    case 5: sym_setMin(v, set, &stored); break;
    case 6: sym_setNom(v, set, &stored); break;
    case 7: sym_setMax(v, set, &stored); break;
    case 8: sym_setAcq(v, set, &stored); break;
    default: sym_setValue(v, set, site, &stored);
  }
  // Columns 1, 3 and 4 are cleared together, since a new value, name or expression settles an
  // error shown in any of them. Cells 5 to 8 clear only their own mark, and cell 9 clears none.
  if (cell == 1 || cell == 3 || cell == 4) {
    clear_error(in, v, 3);
    clear_error(in, v, 1);
    clear_error(in, v, 4);
  } else if (cell >= 0 && cell <= 8) {
    clear_error(in, v, cell);
  }
  // Marked after the store, so an expression evaluated from here on reads the new value.
  expr_markReferencesDirty(in, v);
  ss_noteAdd(in, 11, cell, v, sheet, nullptr);
}

// One position shared by all instances and callers of ss_getFirstSpec and ss_getNextSpec, so two
// walks cannot be interleaved.
size_t g_iterator = 0;
// The pair last given to ss_bindSheetSet, kept as the caller's pointers and compared by address,
// not by text.
const char* g_boundSheet = nullptr;
const char* g_boundSet = nullptr;

}  // namespace

// ---------------------------------------------------------------- making

SpecStatus ss_newSpec(SpecInstance* in, SpecSymbol** out) {
  *out = nullptr;
  if (ss_invalid(in)) return refuse(8, "(creating spec)");
  // The new variable belongs to no instance yet: it has no name and no sheet, and ss_installSpec
  // is what puts it into the variable list.
  SpecSymbol* s = sym_new();
  sym_setType(s, SYM_VARIABLE);
  *out = s;
  return SpecStatusMask;
}

// May be called again for a variable already installed: the hashed test and the installed flag
// keep it from being entered twice, and the second call only resolves references again.
SpecStatus ss_installSpec(SpecInstance* in, SpecSymbol* v) {
  if (bad(in, v, "(creating spec)")) return SpecStatusMask;
  in->changeStatus = 1;
  // A nameless variable is hashed when it is given a name (ss_setSymbolName).
  if (!v->name.empty() && !hashed(in, v)) lst_hashInsert(in->symbols, v);
  if (!v->installed) {
    v->installed = true;
    in->variables.push_back(v);
    // The name index is extended only while it is up to date. A stale one is left alone, because
    // ss_findVariable rebuilds it from the whole variable list, which by now includes v.
    if (in->variableIndexEpoch == sym_namesEpoch()) in->variableIndex.emplace(v->name, v);
    if (static_cast<int>(v->name.size()) > Spec.nameWidth) Spec.nameWidth = static_cast<int>(v->name.size());
  }
  // Expressions parsed before this variable existed may hold its name unresolved, so they are
  // connected to it now.
  return ss_resolveReferences(in, v);
}

SpecStatus ss_resolveReferences(SpecInstance* in, SpecSymbol* v) {
  if (ss_invalid(in) || !v) return SpecStatusMask;
  // Only the expressions that hold v's name unresolved, in table order,
  // each with its sheet's current set at its own set meanwhile.
  std::vector<std::pair<SpecSymbol*, int>> saved;
  for (const SpecExprPlace& p : expr_unresolvedPlaces(in, v->name)) {
    SpecSymbol* sh = in->sheets[static_cast<size_t>(p.sheet)];
    // A place may name a set its sheet does not have; such a place is skipped before currentSet is
    // touched.
    if (p.set >= sh->setCount || p.set >= static_cast<int>(sh->exprTables.size())) continue;
    // Each sheet is saved only the first time it turns up. Saving it again would record a set
    // chosen by this loop, and the restore below would leave the sheet on the wrong one.
    if (std::none_of(saved.begin(), saved.end(), [&](const auto& x) { return x.first == sh; }))
      saved.emplace_back(sh, sh->currentSet);
    sh->currentSet = p.set;
    if (!expr_resolveInstalled(in, p.root, v)) continue;
    // The owner's expression cell may have been marked because of the missing name, so its mark
    // goes once the name is resolved.
    if (p.root->owner) clear_error(in, p.root->owner, 3);
    ++p.root->refCount;
  }
  for (const auto& [sh, set] : saved) sh->currentSet = set;
  return SpecStatusMask;
}

// The order matters: expressions are cleared and freed while v is still whole, v leaves the symbol
// table while its name can still find the bucket, and only then are its parts freed and the record
// given back to the pool. After this call the pointer must not be used.
SpecStatus ss_freeSpec(SpecInstance* in, SpecSymbol* v) {
  if (bad(in, v, "(freeing spec)")) return SpecStatusMask;
  for (int j = 0; j < static_cast<int>(v->exprs.size()); ++j) {
    // One entry per set; a set without an expression has a null root.
    SpecExpr* r = v->exprs[j];
    if (!r) continue;
    ss_clearExpression(in, j, v);
    expr_free(r);
  }
  if (hashed(in, v)) lst_hashDelete(in->symbols, v);
  for (size_t i = 0; i < in->variables.size(); ++i)
    if (in->variables[i] == v) {
      in->variables.erase(in->variables.begin() + i);
      break;
    }
  // The name index may still point to v. Moving the epoch makes the next ss_findVariable rebuild
  // it from the list, which no longer has v.
  sym_namesChanged();
  sym_free(v);
  sym_freeNode(v);
  return SpecStatusMask;
}

// Finds an installed variable by its full name, without splitting off a cell suffix, and returns
// null when there is none. The index is rebuilt only when the names epoch has moved, so repeated
// lookups between renames cost no scan.
SpecSymbol* ss_findVariable(SpecInstance* in, const std::string& name) {
  if (ss_invalid(in)) return nullptr;
  if (in->variableIndexEpoch != sym_namesEpoch()) {
    in->variableIndex.clear();
    for (SpecSymbol* v : in->variables) in->variableIndex.emplace(v->name, v);
    in->variableIndexEpoch = sym_namesEpoch();
  }
  const auto it = in->variableIndex.find(name);
  return it == in->variableIndex.end() ? nullptr : it->second;
}

// Finds a variable by a name that may end in a cell suffix: "vcc.max" gives cell 7 and the
// variable "vcc". A name that is not found is no error here; *out stays null and callers decide
// whether to report it. cell may be null.
SpecStatus ss_lookupSpec(SpecInstance* in, const char* name, int* cell, SpecSymbol** out) {
  *out = nullptr;
  if (ss_invalid(in)) return refuse(8, "(looking up spec)");
  if (!name) return SpecStatusMask;
  std::string base;
  int c = split_suffix(name, &base);
  if (cell) *cell = c;
  for (SpecSymbol* v : in->variables)
    if (v->name == base) {
      *out = v;
      break;
    }
  return SpecStatusMask;
}

SpecStatus ss_getSpecSheet(SpecInstance* in, SpecSymbol* v, int* sheet, int* row, int* set) {
  *sheet = *row = *set = -1;
  // All three outputs stay -1 unless both the variable and its sheet are valid.
  if (bad(in, v, "(getting Specsheet)")) return SpecStatusMask;
  if (ss_sheetInvalid(in, v->sheetId)) return refuse(9, "(getting Specsheet)");
  *sheet = v->sheetId;
  *row = v->sheetPosition;
  *set = in->sheets[v->sheetId]->currentSet;
  return SpecStatusMask;
}

SpecStatus ss_createArray(SpecInstance* in, const char* name, int n, SpecSymbol** out) {
  *out = nullptr;
  if (ss_invalid(in)) return refuse(8, "(creating array)");
  *out = sym_create(name, SYM_ARRAY, n, nullptr);
  // Arrays go only into the symbol table, not into the variable list, so ss_getSymbolID finds them
  // but ss_lookupSpec does not.
  lst_hashInsert(in->symbols, *out);
  return SpecStatusMask;
}

SpecStatus ss_getFirstSpec(SpecInstance* in, SpecSymbol** out) {
  g_iterator = 0;
  *out = !ss_invalid(in) && !in->variables.empty() ? in->variables[0] : nullptr;
  return SpecStatusMask;
}

SpecStatus ss_getNextSpec(SpecInstance* in, SpecSymbol** out) {
  // The position moves before the read, so a walk has to begin with ss_getFirstSpec, which returns
  // entry 0. Past the end the result is null. Do not free variables during a walk, since
  // ss_freeSpec moves the later ones down one place.
  ++g_iterator;
  *out = !ss_invalid(in) && g_iterator < in->variables.size() ? in->variables[g_iterator] : nullptr;
  return SpecStatusMask;
}

SpecSymbol* ss_addPin(SpecInstance* in, const char* name, int pin) {
  if (ss_invalid(in)) return nullptr;
  // Pins are kept in their own list and are not hashed here, so they are found through
  // ss_lookupPin and may share a name with a variable.
  SpecSymbol* p = sym_create(name, SYM_PIN, SpecUndefinedValue(), nullptr);
  p->valueKind = SPEC_UNDEFINED;
  p->pinNumber = pin;
  in->pins.push_back(p);
  return p;
}

SpecStatus ss_lookupPin(SpecInstance* in, const char* name, SpecSymbol** out) {
  *out = nullptr;
  if (ss_invalid(in)) return refuse(8, "(looking up pin)");
  for (SpecSymbol* p : in->pins)
    if (name && p->name == name) {
      *out = p;
      break;
    }
  return SpecStatusMask;
}

SpecStatus ss_cutPinList(SpecInstance* in) {
  // Only the list is emptied; the pin records themselves are not touched, so pointers obtained
  // earlier still refer to them.
  if (!ss_invalid(in)) in->pins.clear();
  return SpecStatusMask;
}

SpecStatus ss_getSymbolID(SpecInstance* in, const char* name, int nameSpace, SpecSymbol** out) {
  *out = nullptr;
  if (ss_invalid(in) || !name) return refuse(8, "(looking up spec)");
  // Sheets are looked up by scanning the sheet list; name spaces 0 and 2 to 4 all use the symbol
  // table, and any other number finds nothing.
  if (nameSpace == 1) {
    for (SpecSymbol* sh : in->sheets)
      if (sh->name == name) {
        *out = sh;
        break;
      }
    return SpecStatusMask;
  }
  if (nameSpace < 0 || nameSpace > 4) return SpecStatusMask;
  std::string n = name;
  // Applies the same change sym_create makes to such names, otherwise the stored symbol would not
  // be found: "_spacer_sym12" is looked up as ".sym9988".
  if (n.compare(0, 11, "_spacer_sym") == 0 && n.size() >= 11)
    n = ".sym" + std::to_string(10000 - std::atoi(n.c_str() + 11));
  *out = hash_lookup(in, n);
  return SpecStatusMask;
}

// Answers 1 if the name is taken in that name space, and 0 if it is free or cannot be checked.
int ss_duplicateName(SpecInstance* in, const char* name, int nameSpace) {
  if (ss_invalid(in) || !name || nameSpace < 0 || nameSpace > 4) return 0;
  std::string n = name;
  if (nameSpace == 2) {
    if (ss_sheetInvalid(in, in->currentSheet)) return 0;
    // In name space 2 the name is qualified by the current sheet, so "typ" on sheet "DC" is looked
    // up as "DC:typ". The same name on another sheet is therefore no duplicate.
    n = in->sheets[in->currentSheet]->name + ":" + n;
  }
  SpecSymbol* s = nullptr;
  // The question must leave no trace in the global status, so the mask is put back after the
  // lookup.
  SpecStatus saved = SpecStatusMask;
  ss_getSymbolID(in, n.c_str(), nameSpace, &s);
  SpecStatusMask = saved;
  return s ? 1 : 0;
}

SpecStatus ss_getSymbolType(SpecInstance*, SpecSymbol* s, int* out) {
  *out = s ? s->type : -1;
  return SpecStatusMask;
}

// Renames a variable after repairing the name, and refuses a name that another variable has. A
// null name changes nothing but the instance's change flag. A repaired name is still used, so
// callers should read the name back instead of assuming it equals the one they passed.
SpecStatus ss_setSymbolName(SpecInstance* in, SpecSymbol* v, const char* name) {
  if (bad(in, v, "(setting symbol name)")) return SpecStatusMask;
  int row = in->currentRow;
  in->changeStatus = 1;
  if (!name) return SpecStatusMask;
  std::string fixed;
  sym_fixName(name, 0, &fixed);
  SpecSymbol* other = hash_lookup(in, fixed);
  // Only another variable blocks the name; a symbol of some other type with the same name does
  // not.
  if (other && other != v && other->type == SYM_VARIABLE) {
    SpecError1(21, fixed.c_str(), nullptr);
    // The error is raised first because the row's message is taken from the latest status text.
    if (sheetItem_setAttr(in, in->currentSheet, row, 1, SPEC_ATTR_ERROR))
      sheetItem_setMessage(in, in->currentSheet, row, ss_statusMsg());
    return SpecStatusMask;
  }
  // The variable already has this name and is in the table under it, so there is nothing to move.
  if (other == v) return SpecStatusMask;
  // The bucket follows from the name, so the record is taken out under its old name before the new
  // one is written, then inserted again. Changing the name first would leave it in a bucket where
  // no lookup searches.
  bool wasInstalled = hashed(in, v);
  if (wasInstalled) lst_hashDelete(in->symbols, v);
  v->name = fixed;
  // Only installed variables are in the name index, so renaming any other need not make it stale.
  if (v->installed) sym_namesChanged();
  lst_hashInsert(in->symbols, v);
  return SpecStatusMask;
}

// ---------------------------------------------------------------- cells

SpecStatus ss_getVarCell(SpecInstance* in, SpecSymbol* v, int cell, SpecValue* out) {
  if (bad(in, v, "(getting Variable value)")) return SpecStatusMask;
  if (ss_sheetInvalid(in, v->sheetId)) return refuse(9, "(getting Variable sheet ID)");
  // The set is the current one of the variable's own sheet, not of the instance's current sheet;
  // the site is the instance's.
  read_cell(v, in->sheets[v->sheetId]->currentSet, in->currentSite, cell, out);
  return SpecStatusMask;
}

// Reads like ss_getVarCell, but from the given set, and leaves the sheet's current set alone.
SpecStatus ss_getSpecifiedVarCell(SpecInstance* in, int set, SpecSymbol* v, int cell, SpecValue* out) {
  if (bad(in, v, "(getting Variable value)")) return SpecStatusMask;
  if (ss_sheetInvalid(in, v->sheetId)) return refuse(9, "(getting Variable sheet ID)");
  read_cell(v, set, in->currentSite, cell, out);
  return SpecStatusMask;
}

SpecStatus ss_setVarCell(SpecInstance* in, SpecSymbol* v, int cell, const SpecValue* value) {
  if (bad(in, v, "(setting Variable value)")) return SpecStatusMask;
  if (ss_sheetInvalid(in, v->sheetId)) {
    SpecError1(9, v->name.c_str(), nullptr);
    return SpecStatusMask;
  }
  // Set and site are taken as in ss_getVarCell, so a value written here is the one read back
  // there.
  write_cell(in, in->currentSite, v->sheetId, in->sheets[v->sheetId]->currentSet, v, cell, value);
  return SpecStatusMask;
}

SpecStatus ss_setVarCellInSet(SpecInstance* in, int set, SpecSymbol* v, int cell, const SpecValue* value) {
  if (bad(in, v, "(setting Variable value)")) return SpecStatusMask;
  if (ss_specSetInvalid(in, set)) return refuse(22, "(setting Variable value)");
  if (cell == 3) {
    SpecSymbol* sh = in->sheets[in->currentSheet];
    // ss_setSpecExpr has no set argument and works on a sheet's current set, so the set is
    // switched for the call and put back afterwards.
    int saved = sh->currentSet;
    sh->currentSet = set;
    // A value with any unit other than 2 or 9 carries no text; null is passed for it, which
    // removes the expression.
    ss_setSpecExpr(in, v, value->unit == SPEC_TEXT || value->unit == SPEC_UNDEFINED ? value->text : nullptr, 1);
    sh->currentSet = saved;
    return SpecStatusMask;
  }
  write_cell(in, in->currentSite, in->currentSheet, set, v, cell, value);
  // write_cell's own note names the cell but not the set, so a second note carries the set.
  ss_noteAdd(in, 10, set, v, 0, nullptr);
  return SpecStatusMask;
}

// The part of the expression text not yet handed out; c_ss_getExprChars moves it forward.
const char* c_ss_exprString = "";
const char* c_ss_exprLine = "";

// Copies the next piece of the text into buf, without a terminating zero, and returns its length.
// Ten characters read with max 8 come as 8, then 2, then 0, which is the end of the input. A
// negative max counts as 0.
int c_ss_getExprChars(char* buf, int max) {
  c_ss_exprLine = c_ss_exprString;
  size_t left = std::strlen(c_ss_exprString);
  size_t n = max < 0 ? 0 : std::min(left, static_cast<size_t>(max));
  std::memcpy(buf, c_ss_exprString, n);
  c_ss_exprString += n;
  return static_cast<int>(n);
}

SpecStatus parseExpression(SpecInstance* in, SpecSymbol* v, const char* text) {
  if (bad(in, v, "(parsing expression)")) return SpecStatusMask;
  // A variable not yet placed on a sheet is parsed against the current sheet.
  int sheet = ss_sheetInvalid(in, v->sheetId) ? in->currentSheet : v->sheetId;
  if (ss_sheetInvalid(in, sheet)) return refuse(24, "(parsing expression)");
  int set = in->sheets[sheet]->currentSet;
  SpecExpr* old = nullptr;
  sym_getExpr(v, set, &old);
  // The old tree goes before the new text is parsed, so after a failed parse the set has no
  // expression tree.
  if (old) {
    ss_clearExpression(in, set, v);
    expr_free(old);
  }
  // The text has to be in c_ss_exprString when c_ss_exrestartLex is called, because the pointer is
  // emptied right after that and before the parse. These are globals, so only one expression can
  // be parsed at a time.
  c_ss_exprString = text ? text : "";
  c_ss_exrestartLex(nullptr);
  c_ss_exprString = "";
  c_ss_current = in;
  int failed = c_ss_exparse();
  c_ss_entryString = "";
  // A tree is attached to the variable only if the parse succeeded and also produced an
  // expression.
  if (!failed && c_ss_returnExpr) expr_create(in, v, sheet, set, in->currentSite, c_ss_returnExpr);
  return SpecStatusMask;
}

// Stores an expression text for the current set of the variable's sheet and, when parse is set,
// builds its tree. With parse 0 only the text changes and any earlier tree stays. Null or empty
// text removes both tree and text.
SpecStatus ss_setSpecExpr(SpecInstance* in, SpecSymbol* v, const char* text, int parse) {
  if (bad(in, v, "(setting Spec expression)")) return SpecStatusMask;
  if (ss_sheetInvalid(in, v->sheetId)) {
    SpecError1(9, v->name.c_str(), nullptr);
    return SpecStatusMask;
  }
  int sheet = v->sheetId;
  int set = in->sheets[sheet]->currentSet;
  in->changeStatus = 1;
  if (!text || !*text) {
    SpecExpr* old = nullptr;
    sym_getExpr(v, set, &old);
    if (old) {
      ss_clearExpression(in, set, v);
      expr_free(old);
    }
    sym_setExprString(v, set, nullptr);
    ss_noteAdd(in, 10, set, v, 0, nullptr);
    return SpecStatusMask;
  }
  // The row becomes an expression row before the text is stored, so the
  // type change does not overwrite it with the value's text.
  SpecSheetItem* it = sheetItem_get(in, sheet, v->sheetPosition);
  if (it && it->variable == v && it->type != ITEM_EXPRESSION) sheetItem_setType(in, sheet, v->sheetPosition, ITEM_EXPRESSION);
  std::string copy = text;  // text may be the variable's own stored text
  sym_setExprString(v, set, copy.c_str());
  ss_noteAdd(in, 10, set, v, 0, nullptr);
  if (parse) {
    // parseExpression and what it calls may use the instance's current sheet, so the variable's
    // own sheet is made current for the parse and the caller's is restored.
    int savedSheet = in->currentSheet;
    in->currentSheet = sheet;
    parseExpression(in, v, copy.c_str());
    in->currentSheet = savedSheet;
    // Exactly this mask marks the expression cell and attaches the message to the row; any other
    // value clears the marks of columns 3 and 1.
    if (SpecStatusMask == 0x40) {
      if (sheetItem_setAttr(in, sheet, v->sheetPosition, 3, SPEC_ATTR_ERROR))
        sheetItem_setMessage(in, sheet, v->sheetPosition, ss_statusMsg());
    } else {
      clear_error(in, v, 3);
      clear_error(in, v, 1);
    }
  }
  return SpecStatusMask;
}

SpecStatus ss_getSpecifiedSpecExpr(SpecInstance* in, int set, SpecSymbol* v, std::string* out) {
  out->clear();
  if (bad(in, v, "(getting Spec expr)")) return SpecStatusMask;
  // The text as it was entered is preferred. Only when none is stored for the set is the tree
  // written out instead, so the result can then be formatted differently from what was typed.
  if (set >= 0 && set < static_cast<int>(v->exprTexts.size()) && v->exprTexts[set] && *v->exprTexts[set]) {
    *out = v->exprTexts[set];
    return SpecStatusMask;
  }
  SpecExpr* root = nullptr;
  sym_getExpr(v, set, &root);
  if (root) expr_sprintf(root, *out);
  return SpecStatusMask;
}

SpecStatus ss_getSpecExpr(SpecInstance* in, SpecSymbol* v, std::string* out) {
  out->clear();
  if (ss_invalid(in) || ss_sheetInvalid(in, in->currentSheet)) return refuse(8, "(getting Spec expr)");
  // The set comes from the instance's current sheet, which need not be the sheet the variable is
  // on.
  return ss_getSpecifiedSpecExpr(in, in->sheets[in->currentSheet]->currentSet, v, out);
}

SpecStatus ss_setSpecDefault(SpecInstance* in, SpecSymbol* v, int cell) {
  if (bad(in, v, "(setting Variable defaults)")) return SpecStatusMask;
  in->changeStatus = 1;
  int sheet = in->currentSheet, row = in->currentRow;
  static const int kMark[3] = {SPEC_ATTR_DEFAULT_MIN, SPEC_ATTR_DEFAULT_NOM, SPEC_ATTR_DEFAULT_MAX};
  int old = -1;
  sym_getDefault(v, in->currentSelection, &old);
  // The default is kept per selection. The old column's mark is removed first, so that at most one
  // of columns 5 to 7 shows a mark from this selection. Both marks are set on the instance's
  // current row, so that row should be the variable's.
  if (old >= 5 && old <= 7) sheetItem_clearAttr(in, sheet, row, old, kMark[old - 5]);
  sym_setDefault(v, in->currentSelection, cell);
  if (cell >= 5 && cell <= 7) sheetItem_setAttr(in, sheet, row, cell, kMark[cell - 5]);
  return SpecStatusMask;
}

SpecStatus ss_getSpecDefault(SpecInstance* in, SpecSymbol* v, int* cell, SpecValue* out) {
  if (bad(in, v, "(getting Variable defaults)")) return SpecStatusMask;
  sym_getDefault(v, in->currentSelection, cell);
  // A default of 5 to 8 names the cell to read; any other number, such as one for no default,
  // reads the value itself.
  return ss_getVarCell(in, v, *cell >= 5 && *cell <= 8 ? *cell : 9, out);
}

SpecStatus ss_setSpecItem(SpecInstance* in, SpecSymbol* v, const char* text) {
  if (bad(in, v, "(setting Spec item)")) return SpecStatusMask;
  in->changeStatus = 1;
  sym_setItem(v, text);
  return SpecStatusMask;
}

SpecStatus ss_getSpecItem(SpecInstance* in, SpecSymbol* v, const char** out) {
  *out = nullptr;
  if (bad(in, v, "(getting Spec measurement)")) return SpecStatusMask;
  *out = v->item;
  return SpecStatusMask;
}

SpecStatus ss_setSpecDescription(SpecInstance* in, SpecSymbol* v, const char* text) {
  if (bad(in, v, "(setting Spec description)")) return SpecStatusMask;
  in->changeStatus = 1;
  sym_setDescription(v, text);
  ss_noteAdd(in, 11, 2, v, in->currentSheet, nullptr);
  return SpecStatusMask;
}

SpecStatus ss_getSpecDescription(SpecInstance* in, SpecSymbol* v, const char** out) {
  *out = nullptr;
  if (bad(in, v, "(getting Spec measurement)")) return SpecStatusMask;
  *out = v->description;
  return SpecStatusMask;
}

SpecStatus ss_getSpecName(SpecInstance* in, SpecSymbol* v, const char** out) {
  *out = nullptr;
  if (bad(in, v, "(getting Spec name)")) return SpecStatusMask;
  *out = v->name.c_str();
  return SpecStatusMask;
}

// Attaches a measurement to a variable, given by pointer or by name. A valid pointer wins;
// otherwise the name is looked up, and its suffix decides the cell, so "vcc.min" sets cell 5
// whatever the caller's record says.
SpecStatus ss_setSpecMeasurement(SpecInstance* in, const SpecMeasurement* m) {
  if (ss_invalid(in) || !m) return refuse(8, "(setting Spec measurement)");
  SpecMeasurement copy = *m;
  SpecSymbol* v = ss_symbolInvalid(copy.variable) ? nullptr : copy.variable;
  if (!v && copy.name) {
    int cell = 9;
    ss_lookupSpec(in, copy.name, &cell, &v);
    copy.cell = cell;
  }
  if (!v) {
    SpecError1(35, copy.name ? copy.name : "", nullptr);
    return SpecStatusMask;
  }
  copy.variable = v;
  // The stored record refers to the variable's own name, not to the caller's string, which may not
  // live as long.
  copy.name = v->name.c_str();
  in->changeStatus = 1;
  sym_setMeasurement(v, &copy, sizeof copy);
  // The measured cell is marked at once (a reader stores measurements on
  // rows that no client has shown yet).
  if (copy.cell >= 0 && copy.cell <= 8) {
    SpecSheetItem* it = sheetItem_get(in, v->sheetId, v->sheetPosition);
    // The row is marked only if it still shows this variable.
    if (it && it->variable == v) it->attributes[copy.cell] |= SPEC_ATTR_MEASURED;
  }
  return SpecStatusMask;
}

// ---------------------------------------------------------------- client access

SpecStatus ss_getVariable(SpecInstance* in, int, const char* site, const char* tmpName, const char* text,
                          SpecSymbol** out, SpecValue* value) {
  *out = nullptr;
  SpecValue result{};
  result.unit = SPEC_REAL;
  result.value = 0.0;
  if (!text || !*text) {
    *value = result;
    return SpecStatusMask;
  }
  std::string copy = text;
  char* p = copy.data();
  double scale = 1;
  int cls = ss_getType(&p, &scale);
  std::string trimmed = p;
  // A literal such as "3.3V" is answered without any variable: *out stays null, and not even a
  // valid instance is needed.
  if (cls == 0 || cls == 1 || (cls >= 3 && cls <= 6)) {
    SpecValue v{};
    v.unit = SPEC_REAL;
    v.value = 0;
    ss_stringToValue(trimmed.c_str(), &v);
    *value = v;
    return SpecStatusMask;
  }
  result = undefined_value();
  if (ss_invalid(in)) {
    SpecError1(38, trimmed.c_str(), nullptr);
    *value = result;
    return SpecStatusMask;
  }
  // The tests of the status mask below must see only what this call causes, not an earlier error.
  ss_statusClear(0);
  int savedSite = in->currentSite;
  if (site) ss_selectSite(in, site);
  SpecSymbol* v = nullptr;
  int cell = 9;
  ss_lookupSpec(in, trimmed.c_str(), &cell, &v);
  bool temporary = false;
  if (!v) {
    ss_statusClear(0);
    // An unknown name without an operator is reported as missing. With an operator it is an
    // expression, which is evaluated through a temporary variable if the caller gave a name for
    // one.
    if (trimmed.find_first_of("+-*/^=") == std::string::npos) {
      SpecError1(35, trimmed.c_str(), nullptr);
    } else if (tmpName) {
      std::string tn = tmpName;
      for (char& c : tn)
        if (c == ' ') c = '_';
      SpecSymbol* t = nullptr;
      // The temporary variable is looked up first, so later calls with the same name reuse it and
      // only replace its expression.
      ss_lookupSpec(in, tn.c_str(), nullptr, &t);
      if (!t) {
        ss_newSpec(in, &t);
        t->name = tn;
        int sheet = -1;
        // The variable needs a row on a sheet, because ss_setSpecExpr refuses one without a valid
        // sheet.
        ss_addSheet(in, -1, "Temporary", 0, &sheet);
        ss_installSheetItem(in, sheet, -1, ITEM_VALUE, t);
        if (SpecStatusMask) std::fprintf(stderr, "%s\n", ss_statusMsg());
      }
      ss_setSpecExpr(in, t, trimmed.c_str(), 1);
      if (SpecStatusMask == 0x40) {
        std::fprintf(stderr, "%s\n", ss_statusMsg());
      } else {
        ss_evaluateExpr(in, t, &result);
        v = t;
        temporary = true;
      }
    }
  }
  if (v && !temporary && SpecStatusMask == 0) {
    if (ss_getVarCell(in, v, cell, &result) != 0) {
      std::fprintf(stderr, "Error: ZiviDavado can't resolve value for %s at load time.\n", trimmed.c_str());
      std::fprintf(stderr, "%s\n", ss_statusMsg());
    } else if (result.unit == SPEC_UNDEFINED && SpecIsUndefined(result.value) && !sym_getMeasurement(v)) {
      SpecError1(36, trimmed.c_str(), nullptr);
      v = nullptr;
    }
    // The client computes with this number, so the marker, a very large double, is replaced by 0.
    // The unit still shows that the value is undefined.
    if (SpecIsUndefined(result.value)) result.value = 0.0;
  }
  *out = v;
  // Undoes the site choice made for this call.
  in->currentSite = savedSite;
  if (Spec.debug && v) {
    SpecValue shown = result;
    std::string t;
    ss_valueToString(10, 1, &shown, t);
    const char* sheetName = ss_sheetInvalid(in, v->sheetId) ? "" : in->sheets[v->sheetId]->name.c_str();
    const char* setName = "";
    if (!ss_sheetInvalid(in, v->sheetId))
      ss_getSheetsSetName(in, v->sheetId, in->sheets[v->sheetId]->currentSet, &setName);
    if (v->name == trimmed)
      std::fprintf(stderr, "    (%s[%s:%s] = %s)\n", trimmed.c_str(), sheetName, setName, t.c_str());
    else
      std::fprintf(stderr, "    (%s = %s = %s)\n", v->name.c_str(), trimmed.c_str(), t.c_str());
  }
  *value = result;
  return SpecStatusMask;
}

SpecStatus ss_setVariable(SpecInstance* in, int, const char* site, const char* name, double value, int trace) {
  if (ss_invalid(in)) return refuse(8, "(setting variable)");
  int savedSite = in->currentSite;
  if (site) ss_selectSite(in, site);
  SpecSymbol* v = nullptr;
  int cell = 9;
  ss_lookupSpec(in, name, &cell, &v);
  SpecValue cur{};
  // An unknown variable is not an error for the client: the status is cleared, the site restored
  // and nothing written.
  if (!v || ss_getVarCell(in, v, 9, &cur) != 0) {
    ss_statusClear(0);
    in->currentSite = savedSite;
    return SpecStatusMask;
  }
  SpecValue nv{};
  // The client passes a bare number, so it takes the unit the variable's value has now: 3.3
  // written to a variable in volts is stored as 3.3 V.
  nv.unit = cur.unit;
  nv.value = value;
  if (Spec.debug) {
    std::string t;
    // A copy is formatted because ss_valueToString may change the unit to 7, 8 or 9.
    SpecValue shown = nv;
    ss_valueToString(10, 1, &shown, t);
    const char* setName = "";
    ss_getSheetsSetName(in, v->sheetId, in->sheets[v->sheetId]->currentSet, &setName);
    const char* sheetName = in->sheets[v->sheetId]->name.c_str();
    if (site)
      std::fprintf(stderr, "    (#%d %s[%s:%s:%s] <- %s)\n", trace, name, sheetName, setName, site, t.c_str());
    else
      std::fprintf(stderr, "    (#%d %s[%s:%s] <- %s)\n", trace, name, sheetName, setName, t.c_str());
  }
  ss_setVarCell(in, v, cell, &nv);
  in->currentSite = savedSite;
  return SpecStatusMask;
}

SpecStatus ss_bindSheetSet(SpecInstance* in, const char* sheet, const char* set, int trace) {
  if (!sheet || !set) return SpecStatusMask;
  if (sheet == g_boundSheet && set == g_boundSet) return SpecStatusMask;
  g_boundSheet = sheet;
  g_boundSet = set;
  if (Spec.debug) std::fprintf(stderr, "    (#%d Sheet %s  : Set %s)\n", trace, sheet, set);
  if (ss_invalid(in)) return refuse(8, "(binding sheet set)");
  // The mask is zeroed so the two lookups can be tested on their own, then joined with the earlier
  // one so that no previous error is lost. The sheet's set changes only if both lookups succeed.
  SpecStatus saved = SpecStatusMask;
  SpecStatusMask = 0;
  int sh = -1, st = -1;
  ss_getSheetID(in, sheet, &sh);
  if (SpecStatusMask == 0) ss_getSpecSetID(in, sheet, set, &st);
  if (SpecStatusMask == 0 && sh >= 0 && st >= 0) in->sheets[sh]->currentSet = st;
  SpecStatusMask |= saved;
  return SpecStatusMask;
}

SpecStatus ss_getSetForSheet(SpecInstance* in, const char* sheet, const char** out) {
  if (ss_invalid(in) || !sheet) return SpecStatusMask;
  // If no sheet has this name, *out is not written, so callers should set it beforehand.
  for (size_t i = 0; i < in->sheets.size(); ++i)
    if (in->sheets[i]->name == sheet)
      return ss_getSheetsSetName(in, static_cast<int>(i), in->sheets[i]->currentSet, out);
  return SpecStatusMask;
}

// ---------------------------------------------------------------- whole instance

int ss_containsEquations(SpecInstance* in) {
  if (ss_invalid(in)) return 0;
  ss_saveConfig(in);
  int any = 0;
  // Any row on any sheet counts, whether or not it holds an expression.
  for (SpecSymbol* sh : in->sheets)
    if (!sh->items.empty()) any = 1;
  ss_restoreConfig(in);
  return any;
}

SpecStatus ss_getTotalSpecSetCount(SpecInstance* in, int* out) {
  *out = 0;
  if (ss_invalid(in)) return refuse(8, "(selecting Spec set)");
  for (SpecSymbol* sh : in->sheets) {
    // Each sheet is selected as it is counted, and no configuration is saved or restored around
    // the loop, so the caller's selection is not kept.
    ss_selectSheet(in, sh->name.c_str());
    *out += sh->setCount;
  }
  return SpecStatusMask;
}

namespace {
// Shared walk for setting and clearing. Clearing zeroes the flag of every variable on the sheet;
// setting starts from variables already flagged 1 and passes them to expr_dynamicTLKused.
// sheetName and sheet should name the same sheet, since one is selected and the other is walked.
void tlk_loop(SpecInstance* in, const char* sheetName, int sheet, bool clear) {
  if (ss_invalid(in)) return;
  ss_saveConfig(in);
  ss_selectSheet(in, sheetName);
  if (!ss_sheetInvalid(in, sheet))
    for (SpecSheetItem* it : in->sheets[sheet]->items) {
      SpecSymbol* v = it->variable;
      if (!v) continue;
      if (clear) sym_setTLKused(v, 0);
      else if (sym_getTLKused(v) == 1) expr_dynamicTLKused(in, v);
    }
  ss_restoreConfig(in);
}
}  // namespace

SpecStatus ss_setTLKused(SpecInstance* in, const char* sheetName, int sheet) {
  tlk_loop(in, sheetName, sheet, false);
  return SpecStatusMask;
}

SpecStatus ss_clearTLKused(SpecInstance* in, const char* sheetName, int sheet) {
  tlk_loop(in, sheetName, sheet, true);
  return SpecStatusMask;
}

int EqColumnsToColumnType(int column) {
  // Columns 0 to 6 map to types that ColumnTypeToEqColumns maps back to the same column; for
  // example 5 gives 7, and 7 gives 5.
  static const int kMap[7] = {1, 2, 3, 4, 5, 7, 9};
  return column >= 0 && column < 7 ? kMap[column] : -1;
}

int ColumnTypeToEqColumns(int type) {
  // Not reversible for every type: 6 shares column 4 with type 5, and 8 shares column 5 with type
  // 7, so 6 comes back as 5.
  static const int kMap[10] = {0, 0, 1, 2, 3, 4, 4, 5, 5, 6};
  return type >= 0 && type < 10 ? kMap[type] : -1;
}
