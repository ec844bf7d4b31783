// The editing selection, clipboard copy, cut and paste, and the dumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tester/spec/spec_clipboard.h"
#include "tester/spec/spec_dump.h"
#include "tester/spec/tests/spec_sdb_support.h"

namespace {

using spectest::add_var;
using spectest::val;

// Runs the sheet editing calls on real instances: a rectangle is set as the selection, copied or
// cut into a clipboard, and pasted at the rectangle selected in another instance. The dump tests
// compare the text that describes an instance or a single resource. Clearing the selection and the
// status takes no instance, so the fixture clears both before and after each test to keep one
// test's leftovers out of the next. Each test builds and frees its own instances.
struct SpecClipboard : ::testing::Test {
  void SetUp() override {
    ss_statusClear(0);
    ss_clearSelection();
  }
  void TearDown() override {
    ss_clearSelection();
    ss_statusClear(0);
  }
};

// Cell 4 is the value, 5 the lower and 7 the upper limit: DumpLayout stores 5, 1 and 9 there and
// the dump prints "5 [1 .. 9]".
void set_cell(SpecInstance* in, SpecSymbol* v, int cell, const char* text) {
  SpecValue x = val(text);
  ss_setVarCell(in, v, cell, &x);
}

// Returns the number without its unit. x starts zeroed, so a read that stored nothing would show
// up as 0 and not as undefined.
double cell_of(SpecInstance* in, SpecSymbol* v, int cell) {
  SpecValue x{};
  ss_getVarCell(in, v, cell, &x);
  return x.value;
}

TEST_F(SpecClipboard, SelectionMarksAndClipsColumns) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  for (int r = 0; r < 5; ++r) add_var(in, 0, ("v" + std::to_string(r)).c_str());
  // The arguments are type, start row, start column, end row, end column and an extra number that
  // is handed back as given. End column 12 is stored as 8, so row 3 is marked in columns 2 to 8
  // and not in 0 and 1.
  ss_setSelection(in, 2, 3, 2, 3, 12, 77);
  int t, sr, sc, er, ec, extra;
  ss_getSelection(in, &t, &sr, &sc, &er, &ec, &extra);
  EXPECT_EQ(ec, 8);
  EXPECT_EQ(extra, 77);
  auto& items = in->sheets[0]->items;
  for (int c = 0; c < 9; ++c)
    EXPECT_EQ((items[3]->attributes[c] & SPEC_ATTR_SELECTED) != 0, c >= 2) << c;
  // A new selection unmarks the old rectangle first.
  ss_setSelection(in, 1, 0, 1, 0, 1, 0);
  for (int c = 0; c < 9; ++c) EXPECT_EQ(items[3]->attributes[c] & SPEC_ATTR_SELECTED, 0) << c;
  EXPECT_NE(items[0]->attributes[1] & SPEC_ATTR_SELECTED, 0);
  // An old rectangle below the last row unmarks nothing and breaks nothing.
  ss_setSelection(in, 3, 40, 1, 50, 1, 0);
  EXPECT_EQ(items[0]->attributes[1] & SPEC_ATTR_SELECTED, 0);
  // The mark is set by hand because the stored rectangle is now rows 40 to 50. Replacing it has
  // nothing to unmark in a sheet of five rows, so this mark on row 0 must survive.
  sheetItem_setAttr(in, 0, 0, 1, SPEC_ATTR_SELECTED);
  ss_setSelection(in, 0, 0, 0, 0, 0, 0);
  EXPECT_NE(items[0]->attributes[1] & SPEC_ATTR_SELECTED, 0);
  // An empty row of row -1 goes before the selection's start row.
  SpecSymbol* v2 = items[2]->variable;
  ss_setSelection(in, 1, 2, 1, 2, 1, 5);
  ss_installSheetItem(in, 0, -1, ITEM_EMPTY, nullptr);
  EXPECT_EQ(in->sheets[0]->items[2]->type, ITEM_EMPTY);
  EXPECT_EQ(in->sheets[0]->items[3]->variable, v2);
  // A variable records its own row, and that number has to follow the insertion: v2 moves from 2
  // to 3.
  EXPECT_EQ(v2->sheetPosition, 3);
  // The selection does not move with the row it covered. It still starts at 2, which is now the
  // new empty row.
  ss_getSelection(in, &t, &sr, &sc, &er, &ec, &extra);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(sr, 2);
  EXPECT_EQ(extra, 5);
  ss_free(in);
}

TEST_F(SpecClipboard, CopyCutAndPaste) {
  SpecInstance* a = nullptr;
  ss_instance(&a);
  // Row r holds the value r in cell 4, so a copied or pasted value tells which row it came from.
  for (int r = 0; r < 10; ++r) {
    if (r == 7) {
      // Row -2 appends at the end, which keeps the empty row at index 7 between v6 and v8.
      ss_installSheetItem(a, 0, -2, ITEM_EMPTY, nullptr);
      continue;
    }
    SpecSymbol* v = add_var(a, 0, ("v" + std::to_string(r)).c_str());
    set_cell(a, v, 4, std::to_string(r).c_str());
    set_cell(a, v, 5, "0");
    set_cell(a, v, 7, "100");
  }
  // Lands in row 10, after rows 0 to 9; the later selection of row 10 relies on that.
  SpecSymbol* e = add_var(a, 0, "e", ITEM_EXPRESSION);
  ss_setSpecExpr(a, e, "v1*2", 1);
  ss_setSpecDescription(a, e, "twice v1");
  // A column over rows 5..9 stops at the empty row 7.
  ss_setSelection(a, 3, 5, 4, 9, 4, 0);
  ASSERT_EQ(ss_copyToClipBoard(a), 0);
  ASSERT_TRUE(ss_isClipBoard());
  // The clipboard is itself a SpecInstance, so its rows are read with the same calls. Rows 5 and 6
  // were copied, hence two items, the second with the value 6.
  SpecInstance* cb = ss_clipBoard();
  EXPECT_STREQ(cb->mode, "r");
  EXPECT_STREQ(cb->path, ".spec_clipboard");
  ASSERT_EQ(cb->sheets[0]->items.size(), 2u);
  EXPECT_EQ(cell_of(cb, cb->sheets[0]->items[1]->variable, 4), 6);

  // A block of rows 1..2 (names, values, limits) and the expression row
  // pasted into another instance.
  SpecInstance* b = nullptr;
  ss_instance(&b);
  add_var(b, 0, "v2");  // the name exists in the destination already
  ss_setSelection(a, 4, 1, 1, 2, 7, 0);
  ASSERT_EQ(ss_copyToClipBoard(a), 0);
  ss_setSelection(b, 4, 1, 1, 2, 7, 0);
  ASSERT_EQ(ss_pasteFromClipBoard(b), 0);
  // b had one row, so pasting at rows 1 and 2 extends the sheet to three.
  ASSERT_EQ(b->sheets[0]->items.size(), 3u);
  SpecSymbol* p1 = b->sheets[0]->items[1]->variable;
  SpecSymbol* p2 = b->sheets[0]->items[2]->variable;
  EXPECT_EQ(p1->name, "v1");
  EXPECT_EQ(p2->name, "");  // "v2" is taken: the name is not pasted
  EXPECT_EQ(cell_of(b, p1, 4), 1);
  EXPECT_EQ(cell_of(b, p2, 4), 2);
  EXPECT_EQ(cell_of(b, p1, 7), 100);
  // Columns 1 to 3 are enough to carry the name, the description and the expression of e. They go
  // to row 3 of b, just past the earlier paste, which also brought the v1 that the expression
  // names.
  ss_setSelection(a, 4, 10, 1, 10, 3, 0);
  ss_copyToClipBoard(a);
  ss_setSelection(b, 4, 3, 1, 3, 3, 0);
  ss_pasteFromClipBoard(b);
  SpecSymbol* pe = b->sheets[0]->items[3]->variable;
  ASSERT_NE(pe, nullptr);
  EXPECT_EQ(pe->name, "e");
  EXPECT_STREQ(pe->description, "twice v1");
  SpecExpr* root = nullptr;
  sym_getExpr(pe, 0, &root);
  EXPECT_NE(root, nullptr);  // parsed in the destination
  ASSERT_EQ(b->sheets[0]->items[3]->type, ITEM_EXPRESSION);

  // Cutting a block over all columns empties the cells and the rows.
  ss_setSelection(a, 4, 1, 0, 2, 8, 0);
  ASSERT_EQ(ss_cutToClipBoard(a), 0);
  // The emptied row keeps its variable object, so it can still be read here, with no name and with
  // value and limit undefined.
  SpecSymbol* v1 = a->sheets[0]->items[1]->variable;
  EXPECT_EQ(a->sheets[0]->items[1]->type, ITEM_EMPTY);
  EXPECT_EQ(a->sheets[0]->items[2]->type, ITEM_EMPTY);
  EXPECT_EQ(v1->name, "");
  EXPECT_TRUE(SpecIsUndefined(cell_of(a, v1, 4)));
  EXPECT_TRUE(SpecIsUndefined(cell_of(a, v1, 7)));
  // The clipboard kept the cut cells.
  EXPECT_EQ(ss_clipBoard()->sheets[0]->items[0]->variable->name, "v1");
  // Undo is an entry point without effect.
  EXPECT_EQ(ss_undo(a), 0);
  EXPECT_EQ(a->sheets[0]->items[1]->type, ITEM_EMPTY);
  // Cutting a row deletes it.
  size_t rows = a->sheets[0]->items.size();
  // Unlike the block cut above, which leaves empty rows in place, this shortens the sheet.
  ss_cutRow(a, 0);
  EXPECT_EQ(a->sheets[0]->items.size(), rows - 1);
  ss_free(b);
  ss_free(a);
}

TEST_F(SpecClipboard, CuttingColumnZeroClearsResources) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  add_var(in, 0, "vih");
  ss_bindVariable(in, "d0", 1, 0, 12, "vih", 0, -1, 0);
  ss_bindDone(in, nullptr, nullptr, "vih", 0);
  ASSERT_EQ(in->sheets.size(), 2u);
  // Type 3 is a column, here column 0 of row 0. Cutting it drops the binding: the resource list
  // becomes empty and the second sheet goes, while the variable keeps its row and name.
  ss_setSelection(in, 3, 0, 0, 0, 0, 0);
  ss_cutToClipBoard(in);
  EXPECT_EQ(in->sheets.size(), 1u);
  EXPECT_EQ(lst_orderedFirst(in->resources), nullptr);
  EXPECT_EQ(in->sheets[0]->items[0]->variable->name, "vih");
  ss_free(in);
}

std::string dump(SpecInstance* in) {
  char* buf = nullptr;
  size_t n = 0;
  FILE* f = open_memstream(&buf, &n);
  ss_dump(in, f);
  // The stream must be closed before buf and n are read, since open_memstream sets them only on a
  // flush or close. The buffer is then the caller's to free.
  std::fclose(f);
  std::string s(buf, n);
  std::free(buf);
  return s;
}

TEST_F(SpecClipboard, DumpLayout) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  SpecSymbol* a = add_var(in, 0, "a");
  set_cell(in, a, 4, "5");
  set_cell(in, a, 5, "1");
  set_cell(in, a, 7, "9");
  ss_setSpecDescription(in, a, "desc");
  SpecSymbol* e = add_var(in, 0, "e", ITEM_EXPRESSION);
  ss_setSpecExpr(in, e, "a*2", 1);
  add_var(in, 0, "u");  // nothing defined: no set line
  // In the sheet part a description follows its row, and a row without one is followed by an empty
  // line.
  const std::string head =
      "Specification: \n"
      "sites: Site1\n"
      "selection overlays: Select1\n"
      "Sheet: Sheet1\n" +
      std::string(50, '-') +
      "\n"
      "    a [Val ]\n/* desc */\n"
      "    e [Val ]\n\n"
      "    u [Val ]\n\n"
      "\n";
  EXPECT_EQ(dump(in), head +
                          "    Set1 {\n"
                          "        a 5 [1 .. 9]\n"
                          "        e = a*2\n"
                          "    \t}\n"
                          "\n");
  int idx;
  ss_addSite(in, -1, "Site2", &idx);
  ss_addSelection(in, -1, "Select2", &idx);
  // With a second site and overlay, the value of a becomes a list of two in brackets and its
  // limits move to a line of their own.
  std::string two = dump(in);
  EXPECT_NE(two.find("sites: Site1, Site2\nselection overlays: Select1, Select2\n"), std::string::npos) << two;
  EXPECT_NE(two.find("        a[5 5 ]\n [1 .. 9]\n"), std::string::npos) << two;
  EXPECT_NE(two.find("    a [Val Val ]\n"), std::string::npos) << two;
  EXPECT_EQ(in->currentSite, 1);  // the last site stays current
  ss_free(in);
}

TEST_F(SpecClipboard, ResourceDumps) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  int sheet;
  ss_addSheet(in, -1, "reference_levels", 1, &sheet);
  SpecSymbol* pin = ss_addPin(in, "d0", 5);
  ss_installSheetItem(in, in->currentSheet, -1, ITEM_RESOURCE, pin);
  SpecResource* r = nullptr;
  ss_newResource(in, &r);
  ss_setResource(in, r, 1, 7, 7, 20);
  ss_setResourceCon(in, r, 12, 3.3);
  ss_installResource(in, r);
  EXPECT_STREQ(ss_dumpResourceBuf(in, r), " reference_level driver voltageLevel Vih [7] Vih = 3.3");
  // The full dump words the resource differently from the buffer form: it adds the pin and phase
  // count and leaves out the "Vih" before "[7]".
  std::string d = dump(in);
  EXPECT_NE(d.find("Sheet: reference_levels\n" + std::string(50, '-') +
                   "\n    <none>  Resource (d0) phaseCnt 0 reference_level driver voltageLevel [7] Vih = 3.3 \n\n"),
            std::string::npos)
      << d;
  ss_free(in);
}

}  // namespace
