// Tester resources: vocabulary, keyword symbols, records and their parts,
// binding variables to pins, clearing.
#include "tester/spec/spec_resource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tester/spec/spec_expr.h"

// Builds resource records that tie a pin to test words and values, and files them on sheets of the
// instance. The string tables turn codes into words by index, and resource_init enters the same
// codes as keyword symbols. A binding takes one or more ss_bindVariable calls, which gather parts
// in a single pending record, and then ss_bindDone, which installs it or reuses an equal installed
// one. The pending record, its sheet and its pin are process-wide, so one binding is built at a
// time. ss_clearResources cuts links to records before it frees them.
const char* const ResourceTypeString[5] = {"timing_system", "reference_level", "active_load", "power_supply",
                                           "search"};
// The positions matter: the binding table, resource_init and the search modes in ss_bindVariable
// hold them as plain numbers, so inserting a word anywhere but at the end would shift their
// meaning.
const char* const ResourceModeString[21] = {
    "in",      "out",        "in_out",       "inhibit",      "mux_in",     "mux_out",     "cycle",
    "driver",  "comparator", "disabled",     "normal",       "pull",       "pullup",      "pulldown",
    "connect", "disconnect", "timingSearch", "periodSearch", "loadSearch", "levelSearch", "powerSearch"};
const char* const ResourceFormString[28] = {
    "nrz", "nrzi", "dnrz", "dnrzi", "rz",   "rzi", "r1",  "r1i",  "sbc",          "fon",     "foff",    "pulse",
    "pulsei", "edge", "window", "ri", "rni", "ci", "cni", "dnri", "voltageLevel", "current", "voltage", "volts",
    "amps", "delay", "linear", "binary"};
const char* const ResourceNameString[35] = {
    "Tfreq",  "Tcyc",    "F1",        "F2",  "S1",     "S2",         "I1",        "I2",        "Clk_Delay",
    "Clk_Vil", "Clk_Vih", "Vil",      "Vih", "Vol",    "Voh",        "Vcm",       "Iol",       "Vpl",
    "Vpl_limit", "Ioh",   "Vph",      "Vph_limit", "Idd", "Vcc",     "Ilimit",    "UpDelay",   "DownDelay",
    "Ids",    "Vlimit",  "SearchFrom", "SearchTo", "SearchMin", "SearchMax", "SearchDelta", "SearchFor"};

// Indexed like ResourceNameString; a row gives sheet, type, mode and form. Vol is 13, and its row
// reads type 1 reference_level, mode 8 comparator, form 20 voltageLevel.
const SpecResourceBindingRow ResourceBindingTable[35] = {
    {"timing_sets", 0, 6, 11},       {"timing_sets", 0, 6, 11},       {"timing_sets", 0, 0, 0},
    {"timing_sets", 0, 0, 0},        {"timing_sets", 0, 1, 13},       {"timing_sets", 0, 1, 13},
    {"timing_sets", 0, 3, 0},        {"timing_sets", 0, 3, 0},        {"timing_sets", 0, 6, 11},
    {"timing_sets", 0, 6, 11},       {"timing_sets", 0, 6, 11},       {"reference_levels", 1, 7, 20},
    {"reference_levels", 1, 7, 20},  {"reference_levels", 1, 8, 20},  {"reference_levels", 1, 8, 20},
    {"reference_levels", 1, 7, 20},  {"active_loads", 2, 10, 21},     {"active_loads", 2, 10, 22},
    {"active_loads", 2, 10, 22},     {"active_loads", 2, 10, 21},     {"active_loads", 2, 10, 22},
    {"active_loads", 2, 10, 22},     {"active_loads", 2, 10, 21},     {"power_supplies", 3, 14, 23},
    {"power_supplies", 3, 14, 24},   {"power_supplies", 3, 14, 25},   {"power_supplies", 3, 15, 25},
    {"power_supplies", 3, 14, 24},   {"power_supplies", 3, 14, 23},   {"searches", 4, 16, 26},
    {"searches", 4, 16, 26},         {"searches", 4, 16, 26},         {"searches", 4, 16, 26},
    {"searches", 4, 16, 26},         {"searches", 4, 16, 26}};

namespace {

// The process-wide counter of "resource<n>" variables and the binding
// under construction.
int g_resourceCounter = 0;
SpecResource* g_pending = nullptr;
int g_bindSheet = -1;
SpecSymbol* g_bindPin = nullptr;

SpecStatus refuse(const char* context) {
  SpecError1(8, context, nullptr);
  return SpecStatusMask;
}

void enter(SpecInstance* in, const char* word, int kind, int code) {
  std::string name = std::string("$") + word;
  lst_hashInsert(in->symbols, sym_create(name.c_str(), kind, code, nullptr));
}

// Reads the variable that text names (with cell suffix) into the part.
void bind_reference(SpecInstance* in, SpecResourcePart& p, const char* text) {
  // The text may be an expression rather than a variable's name, so a failed lookup must not leave
  // an error. The caller's status is put back, and the part gets a null reference with cell 9.
  SpecStatus saved = SpecStatusMask;
  SpecStatusMask = 0;
  int cell = 9;
  SpecSymbol* v = nullptr;
  ss_lookupSpec(in, text, &cell, &v);
  SpecStatusMask = saved;
  p.reference = v;
  p.cell = v ? cell : 9;
}

const char* expr_text(SpecSymbol* v) {
  const char* t = nullptr;
  if (v) sym_getExprString(v, 0, &t);
  return t;
}

bool parts_equal(const SpecResourcePart& a, const SpecResourcePart& b) {
  if (a.name != b.name) return false;
  // Once either part refers to a variable, only the same variable and cell count as equal; the
  // texts are not compared.
  if (a.reference || b.reference) return a.reference == b.reference && a.cell == b.cell;
  const char* ta = expr_text(a.variable);
  const char* tb = expr_text(b.variable);
  if (a.variable && b.variable) return std::strcmp(ta, tb) == 0;
  return true;
}

bool resources_equal(const SpecResource* x, const SpecResource* c) {
  if (!c->pin || !x->pin) return false;
  if (x->value != c->value || x->type != c->type || x->mode != c->mode || x->form != c->form ||
      x->partCount != c->partCount || x->pin->pinNumber != c->pin->pinNumber)
    return false;
  for (int i = 0; i < SPEC_RESOURCE_PARTS; ++i) {
    // Name -1 marks the end of the used slots; partCount was already found equal above.
    if (x->parts[i].name == -1 || c->parts[i].name == -1) return true;
    if (!parts_equal(x->parts[i], c->parts[i])) return false;
  }
  return true;
}

void add_user(SpecSymbol* v, SpecResource* r) {
  if (!v) return;
  for (void* b : v->bindings)
    if (b == r) return;
  v->bindings.push_back(r);
}

// Steps 6 and 7 of a binding: a failing part drops the pending binding.
bool drop_on_error(SpecInstance* in) {
  if (SpecStatusMask == 0) return false;
  std::fprintf(stderr, "%s\n", ss_statusMsg());
  // The whole record goes, including parts added by earlier calls, and the failure is printed
  // before it is cleared from the status.
  resource_free(in, g_pending);
  g_pending = nullptr;
  ss_statusClear(0);
  return true;
}

}  // namespace

SpecInstance* resource_init(SpecInstance* in) {
  if (ss_invalid(in)) return in;
  // The third argument is the kind, one for each group of words, and the fourth is the word's
  // index in its string table. The groups follow the resource types, from timing words at 16 to
  // search words at 30.
  for (int m = 0; m <= 6; ++m) enter(in, ResourceModeString[m], 16, m);
  for (int f = 0; f <= 19; ++f) enter(in, ResourceFormString[f], 17, f);
  for (int n = 0; n <= 10; ++n) enter(in, ResourceNameString[n], 18, n);
  enter(in, "driver", 19, 7);
  enter(in, "comparator", 19, 8);
  enter(in, "voltageLevel", 20, 20);
  for (int n = 11; n <= 15; ++n) enter(in, ResourceNameString[n], 21, n);
  for (int m = 9; m <= 13; ++m) enter(in, ResourceModeString[m], 22, m);
  enter(in, "current", 23, 21);
  enter(in, "voltage", 23, 22);
  for (int n = 16; n <= 22; ++n) enter(in, ResourceNameString[n], 24, n);
  enter(in, "connect", 25, 14);
  enter(in, "disconnect", 25, 15);
  enter(in, "volts", 26, 23);
  enter(in, "amps", 26, 24);
  enter(in, "delay", 26, 25);
  for (int n = 23; n <= 28; ++n) enter(in, ResourceNameString[n], 27, n);
  // Entry order shows in the result, because words that share a bucket are iterated newest first.
  for (int m : {16, 17, 19, 18, 20}) enter(in, ResourceModeString[m], 28, m);
  enter(in, "linear", 29, 26);
  enter(in, "binary", 29, 27);
  for (int n = 29; n <= 34; ++n) enter(in, ResourceNameString[n], 30, n);
  return in;
}

SpecResource* resource_new() { return new (std::nothrow) SpecResource; }

// Frees the record with its part variables and their expression trees; variables that parts merely
// refer to stay. It does not take the record out of in->resources or off a sheet row, so the
// caller has to deal with those links.
void resource_free(SpecInstance* in, SpecResource* r) {
  if (!r) return;
  // Otherwise the next ss_bindVariable would add parts to a freed record.
  if (r == g_pending) g_pending = nullptr;
  for (SpecResourcePart& p : r->parts) {
    SpecSymbol* v = p.variable;
    if (!v) continue;
    if (!ss_invalid(in) && !ss_symbolInvalid(v)) {
      // The tree leaves whichever expression table holds it (the variable's
      // sheet index may be stale after sheets before it were cut).
      for (size_t j = 0; j < v->exprs.size(); ++j) {
        SpecExpr* e = v->exprs[j];
        if (!e) continue;
        for (SpecSymbol* sh : in->sheets)
          if (j < sh->exprTables.size()) std::erase(sh->exprTables[j].roots, e);
        e->owner = nullptr;
        expr_tablesChanged();
        // The slot is emptied so that ss_freeSpec finds no freed tree in it.
        v->exprs[j] = nullptr;
        expr_free(e);
      }
      SpecStatus saved = SpecStatusMask;
      ss_freeSpec(in, v);
      SpecStatusMask = saved;
    } else {
      // Without its instance the tree is released by reference count only.
      for (SpecExpr* e : v->exprs)
        if (e) {
          e->owner = nullptr;
          expr_tablesChanged();
          expr_free(e);
        }
      v->exprs.clear();
      sym_free(v);
      sym_freeNode(v);
    }
    p.variable = nullptr;
  }
  delete r;
}

SpecResource* resource_load(SpecResource* r) { return r; }

SpecStatus ss_newResource(SpecInstance* in, SpecResource** out) {
  *out = nullptr;
  if (ss_invalid(in)) return refuse("(creating spec)");
  *out = resource_new();
  if (!*out) SpecError1(10, "(creating spec)", nullptr);
  return SpecStatusMask;
}

SpecStatus ss_setResource(SpecInstance*, SpecResource* r, int type, int value, int mode, int form) {
  if (!r) return SpecStatusMask;
  r->type = type;
  r->value = value;
  r->mode = mode;
  r->form = form;
  return SpecStatusMask;
}

SpecStatus ss_setResourceCon(SpecInstance*, SpecResource* r, int name, double value) {
  // A full record ignores further parts without setting an error.
  if (!r || r->partCount >= SPEC_RESOURCE_PARTS) return SpecStatusMask;
  SpecResourcePart& p = r->parts[r->partCount++];
  p = SpecResourcePart{};
  p.name = name;
  p.value = value;
  return SpecStatusMask;
}

SpecStatus ss_setResourceExpr(SpecInstance* in, int sheet, SpecResource* r, int name, const char* text) {
  if (ss_invalid(in)) return refuse("(creating spec)");
  if (!r || r->partCount >= SPEC_RESOURCE_PARTS) return SpecStatusMask;
  char vname[32];
  // The counter runs across instances, giving resource0, resource1 and so on, so part variables do
  // not share a name.
  std::snprintf(vname, sizeof vname, "resource%d", g_resourceCounter++);
  SpecSymbol* v = sym_create(vname, SYM_VARIABLE, SpecUndefinedValue(), nullptr);
  SpecResourcePart& p = r->parts[r->partCount];
  p = SpecResourcePart{};
  p.variable = v;
  p.name = name;
  v->sheetId = sheet;
  const char* t = text ? text : "";
  sym_setExprString(v, 0, t);
  // The text is parsed for set 0 of its sheet.
  int savedSet = -1;
  if (!ss_sheetInvalid(in, sheet)) {
    savedSet = in->sheets[sheet]->currentSet;
    in->sheets[sheet]->currentSet = 0;
  }
  parseExpression(in, v, t);
  if (savedSet >= 0) in->sheets[sheet]->currentSet = savedSet;
  // When the text is just a variable's name, the part also records that variable, which lets
  // parts_equal compare identity instead of text.
  bind_reference(in, p, t);
  // The part is counted even after a failed parse. Its variable is already stored, and
  // resource_free walks every slot, so it is released either way.
  ++r->partCount;
  return SpecStatusMask;
}

SpecStatus ss_installResource(SpecInstance* in, SpecResource* r) {
  if (ss_invalid(in)) return refuse("(installing resource)");
  if (!r) return SpecStatusMask;
  lst_orderedAppendAtLast(in->resources, r);
  // The row is found through the current sheet and row, which the caller must set first, as
  // ss_bindDone does. Without such a row the record is only listed.
  SpecSheetItem* it = sheetItem_get(in, in->currentSheet, in->currentRow);
  if (it) {
    it->resource = r;
    if (!r->pin && it->variable && it->variable->type == SYM_PIN) r->pin = it->variable;
  }
  return SpecStatusMask;
}

SpecStatus ss_freeResource(SpecInstance* in, SpecResource* r) {
  if (ss_invalid(in)) return refuse("(freeing resource)");
  resource_free(in, r);
  return SpecStatusMask;
}

SpecStatus ss_getResource(SpecInstance*, SpecResource* r, int* type, int* value, int* mode, int* form, int* parts) {
  if (!r) return refuse("(getting resource)");
  *type = r->type;
  *value = r->value;
  *mode = r->mode;
  *form = r->form;
  *parts = r->partCount;
  return SpecStatusMask;
}

SpecStatus ss_getResourcePart(SpecInstance*, SpecResource* r, int part, int* name, const char** text) {
  // Shared by all calls: the text of a constant lasts until the next constant is read, so a caller
  // that keeps it must copy it.
  static char buffer[64];
  *name = -1;
  *text = nullptr;
  if (!r) return refuse("(getting resource)");
  if (part < 0 || part >= SPEC_RESOURCE_PARTS) return SpecStatusMask;
  const SpecResourcePart& p = r->parts[part];
  *name = p.name;
  if (p.variable) {
    *text = expr_text(p.variable);
    if (!*text) *text = "";
  } else {
    // %g keeps six significant digits, so 1234567 comes out as 1.23457e+06.
    std::snprintf(buffer, sizeof buffer, "%g", p.value);
    *text = buffer;
  }
  return SpecStatusMask;
}

SpecSymbol* ss_getResourcePin(SpecResource* r) { return r ? r->pin : nullptr; }

SpecStatus ss_bindVariable(SpecInstance* in, const char* pinName, int pin, int value, int name, const char* text,
                           int form, int second, double constant) {
  if (ss_invalid(in)) return refuse("(binding variable)");
  if (name < 0 || name >= 35) return SpecStatusMask;
  const SpecResourceBindingRow& row = ResourceBindingTable[name];
  // 1. The binding sheet.
  int sheet = -1;
  // A missing sheet is expected on first use, so the lookup runs with its own status.
  SpecStatus saved = SpecStatusMask;
  SpecStatusMask = 0;
  ss_getSheetIndex(in, row.sheet, &sheet);
  SpecStatusMask = saved;
  if (sheet >= 0) {
    in->currentSheet = sheet;
  } else {
    ss_addSheet(in, -1, row.sheet, 1, &sheet);
    sheet = in->currentSheet;
  }
  g_bindSheet = sheet;
  // 2. The pin.
  const char* pn = pinName ? pinName : "AllPins";
  SpecSymbol* p = nullptr;
  ss_lookupPin(in, pn, &p);
  if (!p) p = ss_addPin(in, pn, pin);
  g_bindPin = p;
  // 3. Form, mode and the pending record.
  int f = name >= 2 && name <= 7 ? form : row.form;
  int mode = row.mode;
  if (name >= 29 && name <= 34 && second >= 0 && second < 35) {
    static const int kSearchMode[4] = {16, 19, 18, 20};
    int t = ResourceBindingTable[second].type;
    // The search modes are not in type order, hence the map. Searching on Vcc (23, type 3) gives
    // mode 20, powerSearch; a second that is itself a search name has type 4 and keeps the row's
    // mode 16.
    if (t >= 0 && t < 4) mode = kSearchMode[t];
  }
  // A further call before ss_bindDone adds its parts to the same record. The pin stays that of the
  // first call, while the words set below are replaced.
  if (!g_pending) {
    g_pending = resource_new();
    if (!g_pending) {
      SpecError1(10, "(creating spec)", nullptr);
      return SpecStatusMask;
    }
    g_pending->pin = p;
  }
  // 4. The words.
  ss_setResource(in, g_pending, row.type, value, mode, f);
  if (SpecStatusMask != 0) return SpecStatusMask;
  // 5-7. The parts.
  ss_setResourceExpr(in, sheet, g_pending, name, text);
  if (drop_on_error(in)) return SpecStatusMask;
  // -1 means there is no constant part.
  if (second != -1) {
    ss_setResourceCon(in, g_pending, second, constant);
    drop_on_error(in);
  }
  return SpecStatusMask;
}

int ss_bindDone(SpecInstance* in, const char* sheetName, const char* setName, const char* variable, int value) {
  if (!g_pending) return 0;
  if (ss_invalid(in)) {
    refuse("(installing resource)");
    return 0;
  }
  SpecResource* r = nullptr;
  for (void* x = lst_orderedFirst(in->resources); x; x = lst_orderedSucc(in->resources))
    if (resources_equal(static_cast<SpecResource*>(x), g_pending)) {
      r = static_cast<SpecResource*>(x);
      break;
    }
  if (r) {
    // An equal record is shared: the new one is dropped, and only the binding below is added to
    // the installed one.
    resource_free(in, g_pending);
  } else {
    r = g_pending;
    int sheet = ss_sheetInvalid(in, g_bindSheet) ? in->currentSheet : g_bindSheet;
    ss_installSheetItem(in, sheet, -1, ITEM_RESOURCE, r->pin);
    // The row was installed at position -1, meaning the end, so it is the last one.
    int at = sheetItem_count(in, sheet) - 1;
    // ss_installResource works on the current row, so the sheet is switched for the call and put
    // back afterwards.
    int savedSheet = in->currentSheet;
    in->currentSheet = sheet;
    in->currentRow = at;
    ss_installResource(in, r);
    in->currentSheet = savedSheet;
    const std::string& sname = in->sheets[sheet]->name;
    for (int i = 0; i < r->partCount; ++i) {
      SpecResourcePart& p = r->parts[i];
      if (!p.variable) continue;
      sym_setSheetName(p.variable, strdup(sname.c_str()));
      p.variable->sheetId = sheet;
      p.variable->sheetPosition = at;
      // Both the part's own variable and the one its text names list this record as a user;
      // add_user keeps repeats out.
      add_user(p.variable, r);
      bind_reference(in, p, expr_text(p.variable));
      add_user(p.reference, r);
    }
  }
  g_pending = nullptr;
  SpecResourceBinding b;
  b.variable = variable ? variable : "";
  b.value = value;
  if (sheetName && setName) {
    SpecStatus saved = SpecStatusMask;
    SpecStatusMask = 0;
    ss_getSheetIndex(in, sheetName, &b.sheet);
    if (b.sheet >= 0) ss_getSetIndex(in, b.sheet, setName, &b.set);
    SpecStatusMask = saved;
    // Sheet and set count only as a pair: a known sheet with an unknown set is stored as -1 and
    // -1.
    if (b.sheet < 0 || b.set < 0) b.sheet = b.set = -1;
  }
  r->bindings.push_back(b);
  return 0;
}

SpecStatus ss_clearResources(SpecInstance* in) {
  if (ss_invalid(in)) return refuse("(clearing resources)");
  in->changeStatus = 1;
  ss_statusClear(0);
  // s moves on only when the sheet stays; after a cut the next sheet has taken its place.
  for (size_t s = 0; s < in->sheets.size();) {
    SpecSymbol* sh = in->sheets[s];
    if (!sh->items.empty() && sh->items[0]->type == ITEM_RESOURCE) {
      // Copied because the sheet that owns the name is being cut.
      std::string name = sh->name;
      ss_cutSheet(in, name.c_str());
    } else {
      ++s;
    }
  }
  for (SpecSymbol* v : in->variables) {
    // The bindings are plain pointers to records that are freed further down.
    if (v->type == SYM_VARIABLE) v->bindings.clear();
    std::free(v->item);
    v->item = nullptr;
  }
  // Rows left on other sheets no longer reach the freed records or pins.
  std::vector<SpecResource*> records;
  for (void* x = lst_orderedFirst(in->resources); x; x = lst_orderedSucc(in->resources))
    records.push_back(static_cast<SpecResource*>(x));
  // The records were collected first so that the list can be emptied before any of them is freed.
  lst_orderedDeleteAll(in->resources);
  for (SpecSymbol* sh : in->sheets)
    for (SpecSheetItem* it : sh->items)
      if (it->type == ITEM_RESOURCE) {
        it->resource = nullptr;
        it->variable = nullptr;
      }
  for (SpecResource* r : records) resource_free(in, r);
  for (SpecSymbol* p : in->pins) {
    sym_free(p);
    sym_freeNode(p);
  }
  // Until this call the pin list still holds the freed pointers, so nothing may look at the pins
  // in between.
  ss_cutPinList(in);
  g_bindPin = nullptr;
  ss_statusClear(0);
  return SpecStatusMask;
}
