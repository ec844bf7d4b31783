// Sheets, sets, sites, selections, rows and variable cells through the ss_
// interface: the placement rules, selection and cutting of sets, copying
// of site values, cell suffixes, units of written cells, client access by
// text and the codes of refused calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tester/spec/tests/spec_sdb_support.h"

using namespace spectest;

namespace {

// Each test starts from a new instance, which holds one sheet, set, site and selection named
// Sheet1, Set1, Site1 and Select1; the tests rely on these names and on their index 0.
struct SpecSheets : ::testing::Test {
  SpecInstance* in = nullptr;
  void SetUp() override {
    ss_statusClear(0);
    ss_instance(&in);
  }
  void TearDown() override {
    ss_free(in);
    ss_statusClear(0);
  }
  // Writes to the current set and site. Cell 4 is the value, 5 the minimum, 6 the nominal, 7 the
  // maximum and 8 the cell with the suffix acq.
  void set_cell(SpecSymbol* v, int c, const char* text) {
    SpecValue x = val(text);
    ss_setVarCell(in, v, c, &x);
  }
  SpecValue get(SpecSymbol* v, int c) {
    SpecValue x{};
    ss_getVarCell(in, v, c, &x);
    return x;
  }
};

TEST_F(SpecSheets, PlainSheetGoesBeforeTesterSheets) {
  int t = -1, s = -1;
  ss_addSheet(in, -1, "Pins", 1, &t);
  SpecSymbol* pinVar = add_var(in, t, "tp");
  EXPECT_EQ(pinVar->sheetId, 1);
  // Pins stands at index 1 when Levels arrives. Levels takes index 1 and pushes Pins to 2, so the
  // sheetId of each variable on Pins has to be renumbered as well.
  ss_addSheet(in, -1, "Levels", 0, &s);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(in->currentSheet, 1);
  EXPECT_EQ(in->sheets[2]->name, "Pins");
  EXPECT_EQ(pinVar->sheetId, 2);
  // An existing name selects that sheet and adds nothing.
  int again = -1;
  ss_addSheet(in, -1, "Sheet1", 0, &again);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(in->currentSheet, 0);
  EXPECT_EQ(in->sheets.size(), 3u);
  int count = 0;
  // With the last argument 1 only tester sheets are counted: Pins, out of three sheets.
  ss_getSheetCount(in, &count, 1);
  EXPECT_EQ(count, 1);
  // A flag other than 0 or 1 is refused with code 8.
  ss_addSheet(in, -1, "Bad", 2, &again);
  // ss_status gives a class of error rather than the code itself: codes 8, 22, 24, 27 and 29 all
  // show as 0x800 in these tests.
  EXPECT_EQ(ss_status(), 0x800);
}

TEST_F(SpecSheets, CuttingSetsMovesSelectionAndData) {
  ss_addSpecSet(in, -1, "B", 1, nullptr);
  ss_addSpecSet(in, -1, "C", 1, nullptr);
  SpecSymbol* v = add_var(in, 0, "v");
  const char* vals[] = {"1", "2", "3"};
  for (int j = 0; j < 3; ++j) {
    in->sheets[0]->currentSet = j;
    set_cell(v, 5, vals[j]);
  }
  // Cutting the selected first set keeps index 0, which is now B with minimum 2. Cutting Set1
  // while C is selected lowers the index from 2 to 1, so C stays selected. Cutting C, above the
  // selected B, changes neither the index nor the first minimum of 1.
  struct {
    int selected;
    const char* cut;
    int expectSelected;
    double firstMin;
  } cases[] = {{0, "Set1", 0, 2}, {2, "Set1", 1, 2}, {1, "C", 1, 1}};
  for (auto& c : cases) {
    // Each case cuts a set, so it needs an instance of its own with all three sets.
    SpecInstance* fresh = nullptr;
    ss_instance(&fresh);
    ss_addSpecSet(fresh, -1, "B", 1, nullptr);
    ss_addSpecSet(fresh, -1, "C", 1, nullptr);
    SpecSymbol* w = add_var(fresh, 0, "w");
    for (int j = 0; j < 3; ++j) {
      fresh->sheets[0]->currentSet = j;
      SpecValue x = val(vals[j]);
      ss_setVarCell(fresh, w, 5, &x);
    }
    fresh->sheets[0]->currentSet = c.selected;
    ss_cutSpecSet(fresh, c.cut);
    EXPECT_EQ(fresh->sheets[0]->setCount, 2) << c.cut;
    EXPECT_EQ(fresh->sheets[0]->currentSet, c.expectSelected) << c.selected;
    SpecValue m{};
    // Reads set 0 directly, whatever set is selected, to show that the data moved down together
    // with the sets.
    sym_getMin(w, 0, &m);
    EXPECT_DOUBLE_EQ(m.value, c.firstMin);
    ss_free(fresh);
  }
  // Unknown set: code 18.
  ss_statusClear(0);
  ss_cutSpecSet(in, "Nope");
  EXPECT_EQ(ss_status(), 0x8);
}

TEST_F(SpecSheets, SelectSetByQualifiedNameAndIndexLookups) {
  ss_addSpecSet(in, -1, "Fast", 1, nullptr);
  ss_selectSpecSet(in, "Set1");
  // The part before the colon does not have to name a sheet: no sheet is called Other, yet Fast is
  // found on the current one. Set1 was selected just before so that the change to index 1 can be
  // seen.
  ss_selectSpecSet(in, "Other:Fast");
  EXPECT_EQ(in->sheets[0]->currentSet, 1);
  int idx = -5;
  ss_getSetIndex(in, 0, "Fast", &idx);
  EXPECT_EQ(idx, 1);
  // An error is raised by hand. The lookup then answers -1 for a set that exists, so a caller must
  // clear the status before it trusts a "not found".
  SpecError1(23, "x", nullptr);
  ss_getSetIndex(in, 0, "Fast", &idx);
  EXPECT_EQ(idx, -1) << "nothing is found while the status holds an error";
  ss_selectSpecSet(in, "Set1");
  EXPECT_EQ(in->sheets[0]->currentSet, 1) << "no selection while the status holds an error";
  ss_statusClear(0);
  ss_getSpecSetID(in, "Sheet1", "Fast", &idx);
  EXPECT_EQ(idx, 1);
  ss_getSpecSetID(in, "Sheet1", "Slow", &idx);
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(ss_status(), 0x8);
  ss_statusClear(0);
  // Renaming a sheet renames its sets.
  ss_nameSheet(in, 0, "Main");
  SpecSymbol* s = nullptr;
  ss_getSymbolID(in, "Main:Fast", 2, &s);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, SYM_SET);
  EXPECT_EQ(ss_duplicateName(in, "Fast", 2), 1);
  EXPECT_EQ(ss_duplicateName(in, "Sheet1:Fast", 2), 0);
}

TEST_F(SpecSheets, NewSetCopiesExpressionsIntoItsOwnTrees) {
  SpecSymbol* a = add_var(in, 0, "a");
  SpecSymbol* b = add_var(in, 0, "b");
  set_cell(a, 4, "2V");
  ss_setSpecExpr(in, b, "a*3", 1);
  // With 0 as the fourth argument the new set takes over the expressions, as the text read back
  // below shows. The new set also becomes the current one, so the following writes go to set 1.
  ss_addSpecSet(in, -1, "Copy", 0, nullptr);
  EXPECT_EQ(in->sheets[0]->currentSet, 1);
  std::string t;
  ss_getSpecExpr(in, b, &t);
  EXPECT_EQ(t, "a*3");
  ss_setSpecExpr(in, b, "a*4", 1);
  set_cell(a, 4, "2V");
  // With a at 2V in both sets, set 1 gives 2 * 4 = 8 and set 0 gives 2 * 3 = 6. A tree shared by
  // the two sets would give the same result twice.
  ss_evaluate(in, 1, 0);
  SpecValue x{};
  ss_getSpecifiedVarCell(in, 1, b, 4, &x);
  EXPECT_DOUBLE_EQ(x.value, 8);
  ss_getSpecifiedVarCell(in, 0, b, 4, &x);
  EXPECT_DOUBLE_EQ(x.value, 6) << "the first set keeps its own expression";
}

TEST_F(SpecSheets, SpreadingAnExpressionParsesItIntoEverySet) {
  SpecSymbol* a = add_var(in, 0, "a");
  SpecSymbol* b = add_var(in, 0, "b");
  ss_addSpecSet(in, -1, "Two", 1, nullptr);
  ss_addSpecSet(in, -1, "Three", 1, nullptr);
  // Adding a set selects it, so Set1 has to be selected again for the expression to be stored in
  // set 0.
  ss_selectSpecSet(in, "Set1");
  ss_setSpecExpr(in, b, "a*3", 1);
  // Setting the spread attribute does the copying: sets 1 and 2 must end up with the text and with
  // a parsed tree whose owner is b.
  ss_setSheetItemAttr(in, 0, b->sheetPosition, 3, SPEC_ATTR_SPREAD);
  ASSERT_EQ(ss_status(), 0) << ss_statusMsg();
  for (int j = 0; j < 3; ++j) {
    SpecExpr* root = nullptr;
    sym_getExpr(b, j, &root);
    ASSERT_NE(root, nullptr) << j;
    EXPECT_EQ(root->owner, b) << j;
    std::string t;
    ss_getSpecifiedSpecExpr(in, j, b, &t);
    EXPECT_EQ(t, "a*3") << j;
  }
  // Each set evaluates its own tree; a new expression in one set leaves the
  // others evaluated.
  ss_selectSpecSet(in, "Two");
  ss_setSpecExpr(in, b, "a*4", 1);
  for (int j = 0; j < 3; ++j) {
    SpecValue x = val("2V");
    ss_setVarCellInSet(in, j, a, 4, &x);
  }
  ss_evaluate(in, 1, 0);
  // Set Two, at index 1, has a*4 and gives 8; the others keep a*3 and give 6. The product takes
  // its unit, volts, from a.
  const double expect[3] = {6, 8, 6};
  for (int j = 0; j < 3; ++j) {
    SpecValue x{};
    ss_getSpecifiedVarCell(in, j, b, 4, &x);
    EXPECT_DOUBLE_EQ(x.value, expect[j]) << j;
    EXPECT_EQ(x.unit, 3) << j;
  }
}

TEST_F(SpecSheets, NewSiteCopiesSetZeroValues) {
  ss_addSpecSet(in, -1, "B", 1, nullptr);
  SpecSymbol* v = add_var(in, 0, "v");
  in->sheets[0]->currentSet = 0;
  set_cell(v, 4, "3V");
  in->sheets[0]->currentSet = 1;
  set_cell(v, 4, "4V");
  int site = -1;
  // Only set 0 is carried over to the new site: its 3V appears there, while set 1 stays undefined
  // although it holds 4V at the first site.
  ss_addSite(in, -1, "Site2", &site);
  EXPECT_EQ(site, 1);
  EXPECT_EQ(in->currentSite, 1);
  SpecValue x{};
  sym_getValue(v, 0, 1, &x);
  EXPECT_DOUBLE_EQ(x.value, 3);
  sym_getValue(v, 1, 1, &x);
  EXPECT_TRUE(SpecValueUndefined(x));
  // Cutting the first site takes its values along: Site2 keeps its own.
  ss_addSite(in, -1, "Site3", nullptr);
  in->currentSite = 2;
  in->sheets[0]->currentSet = 0;
  set_cell(v, 4, "7V");
  // Sites above the cut one move down by one. Site3 goes from index 2 to 1, the current site
  // follows it, and its 7V is then read at site 1.
  ss_cutSite(in, "Site1");
  EXPECT_EQ(in->sites.size(), 2u);
  EXPECT_EQ(in->currentSite, 1);
  sym_getValue(v, 0, 1, &x);
  EXPECT_DOUBLE_EQ(x.value, 7);
  ss_cutSite(in, "Nowhere");
  EXPECT_EQ(ss_status(), 0x10);
}

TEST_F(SpecSheets, RowPlacement) {
  add_var(in, 0, "a");
  add_var(in, 0, "b");
  SpecSymbol* c = nullptr;
  ss_newSpec(in, &c);
  ss_setSymbolName(in, c, "c");
  // Only rows 0 and 1 exist, so placing c at row 5 fills rows 2 to 4 with empty rows and makes the
  // count 6.
  ss_installSheetItem(in, 0, 5, ITEM_VALUE, c);
  EXPECT_EQ(in->currentRow, 5);
  int n = 0;
  ss_getSheetItemCount(in, 0, &n);
  EXPECT_EQ(n, 6);
  int type = -1;
  int attrs[9];
  const char* msg = "x";
  SpecSymbol* v = nullptr;
  for (int r = 2; r < 5; ++r) {
    ss_getSheetItem(in, 0, r, &type, attrs, &msg, &v);
    EXPECT_EQ(type, ITEM_EMPTY);
    EXPECT_EQ(v, nullptr);
  }
  EXPECT_EQ(c->sheetPosition, 5);
  // Reading past the last row is no error: it gives an empty row and sets msg to null, unlike a
  // bad sheet index, which is refused.
  ss_getSheetItem(in, 0, 40, &type, attrs, &msg, &v);
  EXPECT_EQ(type, ITEM_EMPTY);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(msg, nullptr);
  EXPECT_EQ(ss_status(), 0);
  // Rows below the cut one move up, and the position kept in the variable has to follow: c goes
  // from 5 to 4.
  ss_cutSheetItem(in, 0, 2);
  EXPECT_EQ(c->sheetPosition, 4);
  ss_getSheetItem(in, 7, 0, &type, attrs, &msg, &v);
  EXPECT_EQ(ss_status(), 0x800) << "bad sheet index: code 24";
}

TEST_F(SpecSheets, CuttingAndNamingSheetsSetsAndSites) {
  int a = -1, b = -1;
  ss_addSheet(in, -1, "A", 0, &a);
  add_var(in, a, "va");
  ss_addSheet(in, -1, "B", 0, &b);
  SpecSymbol* vb = add_var(in, b, "vb");
  ss_selectSheet(in, "B");
  // B stands at index 2 and moves to 1 when A goes. The current sheet and the sheetId of vb must
  // both follow, and the variables of A must no longer be found by name.
  ss_cutSheet(in, "A");
  EXPECT_EQ(in->sheets.size(), 2u);
  EXPECT_EQ(in->currentSheet, 1);
  EXPECT_EQ(vb->sheetId, 1);
  SpecSymbol* gone = nullptr;
  ss_lookupSpec(in, "va", nullptr, &gone);
  EXPECT_EQ(gone, nullptr);
  ss_getSymbolID(in, "A:Set1", 2, &gone);
  EXPECT_EQ(gone, nullptr) << "the cut sheet's sets leave the symbol table";
  ss_cutSheet(in, "A");
  EXPECT_EQ(ss_status(), 0x10);
  ss_statusClear(0);

  ss_nameSpecSet(in, 0, "Typ");
  const char* n = nullptr;
  ss_getSpecSetName(in, 0, &n);
  EXPECT_STREQ(n, "Typ");
  SpecSymbol* s = nullptr;
  ss_getSymbolID(in, "B:Typ", 2, &s);
  EXPECT_NE(s, nullptr);
  ss_nameSpecSet(in, 4, "X");
  EXPECT_EQ(ss_status(), 0x800) << "bad set index: code 22";
  // The status is cleared after each expected error, since a later call may refuse to work while
  // one is held.
  ss_statusClear(0);
  ss_nameSite(in, 0, "Left");
  ss_getSiteName(in, 0, &n);
  EXPECT_STREQ(n, "Left");
  ss_selectSite(in, "Left");
  EXPECT_EQ(ss_status(), 0);
  ss_getSiteName(in, 3, &n);
  EXPECT_EQ(n, nullptr);
  EXPECT_EQ(ss_status(), 0x800) << "bad site index: code 27";
  ss_statusClear(0);
  ss_getSelectionName(in, 2, &n);
  EXPECT_EQ(ss_status(), 0x800) << "bad selection index: code 29";
  ss_statusClear(0);
  int idx = 0;
  // A null name is accepted as an unknown sheet: the index becomes -1 and the message prints
  // <null> in place of the name.
  ss_getSheetID(in, nullptr, &idx);
  EXPECT_EQ(idx, -1);
  EXPECT_STREQ(ss_statusMsg(), "Unknown sheet '<null>'");
}

TEST_F(SpecSheets, CleanupDropsUnusedDefaultSetAndSheet) {
  // Set1 is empty in this text and only Hot holds data. The instance it is read into also brings
  // its own empty Sheet1, so the cleanup has one set and one sheet to drop.
  const char* text =
      "version specdatabase 0 1 0;\nsheet Bench {\n    variable a ;\n\n"
      "    set Set1 {\n    \t}\n\n    set Hot {\n        a = multisite [5];\n    \t}\n\n\t}\n";
  SpecInstance* b = nullptr;
  ASSERT_EQ(read_sdb(text, &b), 0);
  ss_cleanupSheetSets(b);
  ASSERT_EQ(b->sheets.size(), 1u);
  EXPECT_EQ(b->sheets[0]->name, "Bench");
  ASSERT_EQ(b->sheets[0]->setCount, 1);
  EXPECT_EQ(b->sheets[0]->sets[0]->name, "Bench:Hot");
  SpecSymbol* a = nullptr;
  ss_getSymbolID(b, "a", 0, &a);
  ASSERT_NE(a, nullptr);
  // Bench is now the first sheet and Hot its first set, so the variable must point to sheet 0 and
  // its value of 5 must be found under set 0.
  EXPECT_EQ(a->sheetId, 0);
  SpecValue x{};
  sym_getValue(a, 0, 0, &x);
  EXPECT_DOUBLE_EQ(x.value, 5);
  ss_free(b);
}

TEST_F(SpecSheets, SelectionMarksDefaultCells) {
  ss_addSelection(in, -1, "Worst", nullptr);
  SpecSymbol* v = add_var(in, 0, "v");
  set_cell(v, 7, "2V");
  ss_getSheetItem(in, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // The default belongs to the selection current at this point, Worst. The mark is therefore
  // missing when the row is read under Select1, and after going back to Worst the 2V of cell 7 is
  // copied into the value cell.
  ss_setSpecDefault(in, v, 7);
  int attrs[9];
  ss_getSheetItem(in, 0, 0, nullptr, attrs, nullptr, nullptr);
  EXPECT_EQ(attrs[7] & SPEC_ATTR_DEFAULT_MAX, SPEC_ATTR_DEFAULT_MAX);
  ss_selectSelection(in, "Select1", 0);
  ss_getSheetItem(in, 0, 0, nullptr, attrs, nullptr, nullptr);
  EXPECT_EQ(attrs[7] & SPEC_ATTR_DEFAULT_MAX, 0);
  ss_selectSelection(in, "Worst", 0);
  ss_copySelectionToValue(in);
  EXPECT_DOUBLE_EQ(get(v, 4).value, 2);
  ss_selectSelection(in, "Nope", 0);
  EXPECT_EQ(ss_status(), 0x10);
}

TEST_F(SpecSheets, CellSuffixesAndSymbolLookups) {
  SpecSymbol* vih = add_var(in, 0, "Vih");
  SpecSymbol* ab = add_var(in, 0, "ab");
  ab->name = "a.b";  // a dotted name without a cell suffix
  // Cell 9 is reported when there is no known suffix. The suffix typ is not known, so "Vih.typ"
  // finds no variable; in "a.b" the dot is simply part of the name.
  struct {
    const char* name;
    SpecSymbol* found;
    int cell;
  } cases[] = {{"Vih.max", vih, 7}, {"Vih.min", vih, 5}, {"Vih.nom", vih, 6},
               {"Vih.acq", vih, 8}, {"Vih", vih, 9},     {"a.b", ab, 9},
               {"Vih.typ", nullptr, 9}};
  for (auto& c : cases) {
    int cell = -1;
    SpecSymbol* s = nullptr;
    ss_lookupSpec(in, c.name, &cell, &s);
    EXPECT_EQ(s, c.found) << c.name;
    EXPECT_EQ(cell, c.cell) << c.name;
  }
  // The spacer name is rewritten on creation, here from number 3 to 9997, and a lookup by the old
  // form must still find the symbol.
  SpecSymbol* spacer = sym_create("_spacer_sym3", SYM_VARIABLE, 0, nullptr);
  EXPECT_EQ(spacer->name, ".sym9997");
  lst_hashInsert(in->symbols, spacer);
  SpecSymbol* s = nullptr;
  ss_getSymbolID(in, "_spacer_sym3", 0, &s);
  EXPECT_EQ(s, spacer);
  // The symbol was put into the table by hand, so it must leave it before being freed, or the
  // table would keep a dangling pointer. sym_free still needs the node, so sym_freeNode comes
  // last.
  lst_hashDelete(in->symbols, spacer);
  sym_free(spacer);
  sym_freeNode(spacer);
  // The third argument chooses what is looked up: 0 a variable, 1 a sheet, 2 a set, 3 a site. An
  // unknown number such as 7 finds nothing, even for an existing name.
  ss_getSymbolID(in, "Sheet1", 1, &s);
  EXPECT_EQ(s, in->sheets[0]);
  ss_getSymbolID(in, "Site1", 3, &s);
  EXPECT_EQ(s, in->sites[0]);
  ss_getSymbolID(in, "Vih", 7, &s);
  EXPECT_EQ(s, nullptr);
  // A variable installed without a name is hashed once it gets one.
  SpecSymbol* later = nullptr;
  ss_newSpec(in, &later);
  ss_installSheetItem(in, 0, -1, ITEM_VALUE, later);
  ss_getSymbolID(in, "", 0, &s);
  EXPECT_EQ(s, nullptr);
  ss_setSymbolName(in, later, "later");
  ss_getSymbolID(in, "later", 0, &s);
  EXPECT_EQ(s, later);
  // A duplicate name is refused with code 21 and marks the row's name cell.
  ss_getSheetItem(in, 0, 1, nullptr, nullptr, nullptr, nullptr);
  ss_setSymbolName(in, ab, "Vih");
  EXPECT_EQ(ss_status(), 0x20);
  EXPECT_EQ(ab->name, "a.b");
  EXPECT_EQ(in->sheets[0]->items[1]->attributes[1] & SPEC_ATTR_ERROR, SPEC_ATTR_ERROR);
}

TEST_F(SpecSheets, WrittenCellsTakeUnits) {
  SpecSymbol* v = add_var(in, 0, "v");
  set_cell(v, 5, "1V");
  // The first cell fixed the kind of v as volts, so a plain 2.5 is stored as 2.5 volts.
  set_cell(v, 6, "2.5");
  EXPECT_EQ(v->valueKind, SPEC_VOLTS);
  EXPECT_EQ(get(v, 6).unit, SPEC_VOLTS);
  EXPECT_DOUBLE_EQ(get(v, 6).value, 2.5);
  SpecSymbol* w = add_var(in, 0, "w");
  set_cell(w, 4, "7");
  EXPECT_EQ(w->valueKind, SPEC_INTEGER);
  SpecValue tiny{};
  tiny.unit = SPEC_TOO_SMALL;
  tiny.value = 1e-40;
  // A value marked as too small raises a status but must not change the kind that the 7 gave to w.
  ss_setVarCell(in, w, 5, &tiny);
  EXPECT_EQ(ss_status(), 0x400);
  EXPECT_EQ(w->valueKind, SPEC_INTEGER);
}

TEST_F(SpecSheets, ClientAccessByText) {
  SpecSymbol* vih = add_var(in, 0, "Vih");
  set_cell(vih, 4, "1.5V");
  // A number gives a value but no symbol, and a variable name gives both. An expression needs a
  // temporary name to be stored under; without one the result is undefined and no error is set,
  // whereas an unknown name sets 0x80.
  struct {
    const char* text;
    const char* tmp;
    int unit;
    double value;
    bool symbol;
    int status;
  } cases[] = {
      {"3.3", nullptr, SPEC_REAL, 3.3, false, 0},
      {" 5mV ", nullptr, SPEC_VOLTS, 0.005, false, 0},
      {"Vih", nullptr, SPEC_VOLTS, 1.5, true, 0},
      {"Vih*2", "my tmp", SPEC_VOLTS, 3.0, true, 0},
      {"Nobody", nullptr, SPEC_UNDEFINED, 0, false, 0x80},
      {"Vih*2", nullptr, SPEC_UNDEFINED, 0, false, 0},
  };
  for (auto& c : cases) {
    ss_statusClear(0);
    SpecSymbol* s = nullptr;
    SpecValue v{};
    ss_getVariable(in, 0, nullptr, c.tmp, c.text, &s, &v);
    EXPECT_EQ(v.unit, c.unit) << c.text;
    if (c.unit != SPEC_UNDEFINED) {
      EXPECT_DOUBLE_EQ(v.value, c.value) << c.text;
    }
    EXPECT_EQ(s != nullptr, c.symbol) << c.text;
    EXPECT_EQ(ss_status(), c.status) << c.text;
  }
  // The temporary variable lives on a sheet called Temporary, and the space in its name has become
  // an underscore.
  int tmpSheet = -1;
  ss_getSheetIndex(in, "Temporary", &tmpSheet);
  ASSERT_GE(tmpSheet, 0);
  SpecSymbol* t = nullptr;
  ss_lookupSpec(in, "my_tmp", nullptr, &t);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->sheetId, tmpSheet);
  // A variable without a value: code 36, no symbol, unit 9 with 0.0.
  add_var(in, 0, "Empty");
  ss_statusClear(0);
  // s starts out non-null so that the check proves the call resets it.
  SpecSymbol* s = vih;
  SpecValue v{};
  ss_getVariable(in, 0, nullptr, nullptr, "Empty", &s, &v);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(v.unit, SPEC_UNDEFINED);
  EXPECT_EQ(v.value, 0.0);
  EXPECT_STREQ(ss_statusMsg(), "Uninitialized variable 'Empty' discovered.");

  ss_statusClear(0);
  // Setting an unknown variable is silently accepted, unlike reading one. With a suffix the write
  // goes to that cell, and the real 2.0 takes on the volts of Vih.
  ss_setVariable(in, 0, nullptr, "Nobody", 4.0, 1);
  EXPECT_EQ(ss_status(), 0);
  ss_setVariable(in, 0, nullptr, "Vih.max", 2.0, 1);
  EXPECT_DOUBLE_EQ(get(vih, 7).value, 2.0);
  EXPECT_EQ(get(vih, 7).unit, SPEC_VOLTS);
}

TEST_F(SpecSheets, TotalSetCountAndMeasurements) {
  ss_addSpecSet(in, -1, "B", 1, nullptr);
  int s2 = -1;
  ss_addSheet(in, -1, "Other", 0, &s2);
  ss_addSpecSet(in, -1, "B", 1, nullptr);
  ss_addSpecSet(in, -1, "C", 1, nullptr);
  ss_selectSheet(in, "Sheet1");
  int total = 0;
  ss_getTotalSpecSetCount(in, &total);
  // Sheet1 has 2 sets and Other has 3. Counting also moves the current sheet from 0 to 1, so a
  // caller that needs the earlier sheet has to select it again.
  EXPECT_EQ(total, 5);
  EXPECT_EQ(in->currentSheet, 1);

  SpecSymbol* v = add_var(in, 1, "m");
  SpecMeasurement rec{};
  // A measurement given by name is resolved when it is stored: "m.max" becomes the variable m and
  // cell 7.
  rec.name = "m.max";
  ss_setSpecMeasurement(in, &rec);
  const auto* stored = static_cast<const SpecMeasurement*>(sym_getMeasurement(v));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->variable, v);
  EXPECT_EQ(stored->cell, 7);
  rec.name = "ghost";
  ss_setSpecMeasurement(in, &rec);
  EXPECT_EQ(ss_status(), 0x80);
  EXPECT_STREQ(ss_statusMsg(), "Undefined variable 'ghost' discovered.");
}

TEST_F(SpecSheets, ColumnConversions) {
  // The two mappings are not full inverses. Going from an Eq column to a type and back returns the
  // same column, but several types share one column: type 6 gives 4, which leads back to type 5.
  // Values out of range give -1.
  const int eqToType[7] = {1, 2, 3, 4, 5, 7, 9};
  const int typeToEq[10] = {0, 0, 1, 2, 3, 4, 4, 5, 5, 6};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(EqColumnsToColumnType(i), eqToType[i]);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ColumnTypeToEqColumns(i), typeToEq[i]);
  EXPECT_EQ(EqColumnsToColumnType(7), -1);
  EXPECT_EQ(ColumnTypeToEqColumns(-1), -1);
}

}  // namespace
