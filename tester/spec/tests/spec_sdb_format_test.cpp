// SDB text layout against an independent Python model of the writer, the
// texts that must read back (negative numbers, values and limits without an
// expression) and the reader's edge cases as one table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tester/spec/tests/spec_sdb_support.h"
#include "tests/support/kyp_test.h"

using namespace spectest;

namespace {

// The status mask is global and stays set until cleared, so it is emptied on both sides of a test.
// Without that, an error left by one test would show up in the exact status checks of the next.
struct SdbFormat : ::testing::Test {
  void SetUp() override { ss_statusClear(0); }
  void TearDown() override { ss_statusClear(0); }
};

// Runs the model script from the source tree with python3; the argument picks which document it
// prints. A non-zero exit is reported with the script's error output but does not stop the test,
// so the text comparison that follows fails as well.
std::string python_expected(const char* which) {
  auto script = kyp::test::source_dir() / "tester/spec/tests/data/sdb_format.py";
  kyp::test::RunResult r = kyp::test::run({"python3", script.string(), which});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Writes one cell of a variable from text with a unit. Cell 4 is the value, 5 the minimum, 6 the
// nominal and 7 the maximum. No set or site is passed: the write goes to whatever the instance has
// selected, so callers select first.
void cell(SpecInstance* in, SpecSymbol* v, int c, const char* text) {
  SpecValue x = val(text);
  ss_setVarCell(in, v, c, &x);
}

// Drops any status left by the steps before it and then switches the set that later cell and
// expression writes go to.
void select_set(SpecInstance* in, const char* name) {
  ss_statusClear(0);
  ss_selectSpecSet(in, name);
}

// Sheet1 holds vdd: expression 3.3V and maximum 3.6V in Set1.
TEST_F(SdbFormat, ExampleMatchesPythonModel) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  // A new instance already has Sheet1 with Set1, so the variable can go on sheet 0 with no further
  // setup.
  SpecSymbol* vdd = add_var(in, 0, "vdd");
  ss_setSpecExpr(in, vdd, "3.3V", 1);
  cell(in, vdd, 7, "3.6V");
  EXPECT_EQ(write_sdb(in), python_expected("example"));
  ss_free(in);
}

TEST_F(SdbFormat, MultisiteSheetWithSpacerMatchesPythonModel) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  // The inner double quotes here and in the description below are expected back as backquotes,
  // both in the written text and in the instance.
  ss_setSDBtitle(in, "Lab \"A\" bench");
  ss_addSite(in, -1, "Site2", nullptr);
  ss_addSite(in, -1, "Site3", nullptr);
  ss_addSelection(in, -1, "Worst", nullptr);
  ss_selectSheet(in, "Sheet1");
  ss_addSpecSet(in, -1, "Fast", 1, nullptr);
  SpecSymbol* vcc = add_var(in, 0, "vcc");
  // Puts a row without a variable between vcc and tclk, so the expected text has to contain a
  // spacer in the middle of the declarations.
  ss_installSheetItem(in, 0, -2, ITEM_EMPTY, nullptr);
  SpecSymbol* tclk = add_var(in, 0, "tclk");
  SpecSymbol* ioh = add_var(in, 0, "ioh");
  ss_setSpecDescription(in, vcc, "supply \"main\"");
  ss_getSheetItem(in, 0, vcc->sheetPosition, nullptr, nullptr, nullptr, nullptr);
  // ss_setSpecDefault takes no selection argument, so "Worst" is made current first. Cell 7 then
  // makes the maximum the default of vcc there.
  ss_selectSelection(in, "Worst", 0);
  ss_setSpecDefault(in, vcc, 7);

  select_set(in, "Set1");
  // Two values for three sites: Site3 is given none in Set1, so the per-site list of vcc is
  // incomplete, unlike the full lists of ioh below.
  const char* vccSites[] = {"5V", "4.5V"};
  const char* sites[] = {"Site1", "Site2", "Site3"};
  for (int k = 0; k < 2; ++k) {
    ss_selectSite(in, sites[k]);
    cell(in, vcc, 4, vccSites[k]);
  }
  // Limits are written once, outside the site loop: in the file a variable has one limit list per
  // set, placed after the list of site values.
  cell(in, vcc, 5, "4.5V");
  cell(in, vcc, 7, "5.5V");
  ss_setSpecExpr(in, tclk, "2.5ns*4", 1);
  cell(in, tclk, 5, "8ns");
  cell(in, tclk, 6, "10ns");
  for (const char* s : sites) {
    ss_selectSite(in, s);
    cell(in, ioh, 4, "-2mA");
  }
  cell(in, ioh, 6, "-2mA");
  cell(in, ioh, 7, "-1mA");

  select_set(in, "Fast");
  for (const char* s : sites) {
    ss_selectSite(in, s);
    cell(in, vcc, 4, "5.25V");
  }
  cell(in, vcc, 6, "5.25V");
  // The expression refers to a cell of tclk itself, its minimum, which the next line sets to
  // -1.25ns.
  ss_setSpecExpr(in, tclk, "tclk.min", 1);
  cell(in, tclk, 5, "-1.25ns");
  cell(in, tclk, 6, "5ns");
  cell(in, tclk, 7, "12ns");
  // In this set ioh gets a maximum but no value, so the writer must also handle a limit that
  // stands alone.
  cell(in, ioh, 7, "-500uA");

  int sheet = -1;
  ss_addSheet(in, -1, "ReferenceLevelsOfTheDevice", 0, &sheet);
  // The sheet just added is the current one, so the set lands there. It follows the sheet's first
  // set and has index 1, which the check on sheets[1] below relies on.
  ss_addSpecSet(in, -1, "NominalCornerCase", 1, nullptr);
  SpecSymbol* vil = add_var(in, sheet, "vil");
  const char* vilSites[] = {"800mV", "750mV", "-100mV"};
  for (int k = 0; k < 3; ++k) {
    ss_selectSite(in, sites[k]);
    cell(in, vil, 4, vilSites[k]);
  }
  ss_setCoord(in, 12, 40, 640, 480);
  // Clearing here means the status assertion below covers just the two selections. They leave the
  // view at sheet 0, set 1, site 1 and selection 1, which is neither the first nor the last
  // position throughout, so a writer that left the view at either end would be noticed.
  ss_statusClear(0);
  ss_selectSheet(in, "Sheet1");
  ss_selectSite(in, "Site2");
  ASSERT_EQ(ss_status(), 0) << ss_statusMsg();

  std::string written = write_sdb(in);
  EXPECT_EQ(written, python_expected("multisite"));
  // The title and description keep their backquotes in the instance too.
  EXPECT_STREQ(in->title, "Lab `A` bench");
  EXPECT_STREQ(vcc->description, "supply `main`");
  // Writing restored the view.
  EXPECT_EQ(in->currentSheet, 0);
  // The current set is kept by each sheet, while the current site and selection belong to the
  // instance, hence two set checks and one each for the others.
  EXPECT_EQ(in->sheets[0]->currentSet, 1);
  EXPECT_EQ(in->sheets[1]->currentSet, 1);
  EXPECT_EQ(in->currentSite, 1);
  EXPECT_EQ(in->currentSelection, 1);
  ss_free(in);
}

// Gives -999999 for an undefined cell, so that a missing value differs from a real 0, such as the
// maximum of c in the test below. Tests must not use that number as a real value.
double value_at(SpecInstance* in, SpecSymbol* v, int cellNo) {
  SpecValue x{};
  ss_getVarCell(in, v, cellNo, &x);
  return SpecValueUndefined(x) ? -999999 : x.value;
}

// Starts from null, which is what the tests compare against to find out whether a name exists.
SpecSymbol* var(SpecInstance* in, const char* name) {
  SpecSymbol* v = nullptr;
  ss_getSymbolID(in, name, 0, &v);
  return v;
}

// An unknown name and a variable without an expression both give an empty text, so an empty result
// alone does not prove that the variable exists.
std::string expr_text(SpecInstance* in, const char* name) {
  std::string t;
  if (SpecSymbol* v = var(in, name)) ss_getSpecExpr(in, v, &t);
  return t;
}

// Mended: negative values and limits written by the writer are read back.
TEST_F(SdbFormat, NegativeNumbersAreRead) {
  // The limit lists cover the three lengths. Two numbers are minimum and maximum (a: -1 and
  // -0.25), a single one is the minimum (b: -1), and three are minimum, nominal and maximum (c:
  // -0.005, -0.001, 0).
  const char* text =
      "version specdatabase 0 1 0;\n"
      "sheet Sheet1 {\n    variable a ;\n    variable b ;\n    variable c ;\n\n"
      "    set Set1 {\n"
      "        a = \"2*b\" [-1V .. -250mV];\n"
      "        b = -0.5V [-1V];\n"
      "        c = multisite [-3mA] [-5mA .. -1mA .. 0A];\n"
      "    \t}\n\n\t}\n";
  SpecInstance* in = nullptr;
  ASSERT_EQ(read_sdb(text, &in), 0) << ss_statusMsg();
  EXPECT_EQ(expr_text(in, "a"), "2*b");
  EXPECT_DOUBLE_EQ(value_at(in, var(in, "a"), 5), -1);
  EXPECT_DOUBLE_EQ(value_at(in, var(in, "a"), 7), -0.25);
  // An unquoted number is not kept as typed: its text is made again from the value, so -0.5V comes
  // back as -500mV. The quoted expression of a keeps its characters.
  EXPECT_EQ(expr_text(in, "b"), "-500mV");
  EXPECT_DOUBLE_EQ(value_at(in, var(in, "b"), 5), -1);
  EXPECT_DOUBLE_EQ(value_at(in, var(in, "c"), 4), -0.003);
  EXPECT_DOUBLE_EQ(value_at(in, var(in, "c"), 5), -0.005);
  EXPECT_DOUBLE_EQ(value_at(in, var(in, "c"), 6), -0.001);
  EXPECT_DOUBLE_EQ(value_at(in, var(in, "c"), 7), 0);
  // Quoted text is stored unparsed by the reader, so the expression is set again before
  // evaluating. With b at -0.5, 2*b then gives -1.0.
  ss_setSpecExpr(in, var(in, "a"), "2*b", 1);
  ss_evaluate(in, 1, 0);
  EXPECT_DOUBLE_EQ(value_at(in, var(in, "b"), 4), -0.5);
  EXPECT_DOUBLE_EQ(value_at(in, var(in, "a"), 4), -1.0);
  ss_free(in);
}

// Coordinates beyond the int range are clamped, not converted with
// undefined results.
TEST_F(SdbFormat, OutOfRangeCoordinatesAreClamped) {
  const char* text =
      "version specdatabase 0 1 0;\n"
      "sheet Sheet1 {\n    variable a ;\n\n    set Set1 {\n        a = 1;\n    \t}\n\n\t}\n"
      "configuration {\n    coord [ 1e20 -1e20 7 -3];\n\t}\n";
  SpecInstance* in = nullptr;
  ASSERT_EQ(read_sdb(text, &in), 0) << ss_statusMsg();
  EXPECT_EQ(in->coords[0], 2147483647);
  // The lowest int is written as a difference because 2147483648 does not fit an int, so negating
  // it would not give an int constant.
  EXPECT_EQ(in->coords[1], -2147483647 - 1);
  EXPECT_EQ(in->coords[2], 7);
  EXPECT_EQ(in->coords[3], -3);
  ss_free(in);
}

// Mended: a variable without an expression keeps its value and limits as
// values (they used to be written inside quotes and come back as a broken
// expression text); files in the old form are read as before.
TEST_F(SdbFormat, ValuesAndLimitsWithoutExpressionSurvive) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  SpecSymbol* x = add_var(in, 0, "x");
  SpecSymbol* y = add_var(in, 0, "y");
  cell(in, x, 4, "5");
  cell(in, x, 5, "1");
  cell(in, x, 7, "9");
  cell(in, y, 6, "-2.5");
  std::string t = write_sdb(in);
  // The list form is used even with a single site. A plain "x = 5" would be read as the expression
  // "5", whereas here the expression must stay empty.
  EXPECT_NE(t.find("        x = multisite [5] [1 .. 9];\n"), std::string::npos) << t;
  // The dots on both sides mark the number as the nominal; "[-2.5]" alone would be read back as a
  // minimum.
  EXPECT_NE(t.find("        y [ .. -2.5 .. ];\n"), std::string::npos) << t;
  SpecInstance* b = nullptr;
  ASSERT_EQ(read_sdb(t, &b), 0);
  EXPECT_EQ(expr_text(b, "x"), "");
  EXPECT_DOUBLE_EQ(value_at(b, var(b, "x"), 4), 5);
  EXPECT_DOUBLE_EQ(value_at(b, var(b, "x"), 5), 1);
  EXPECT_DOUBLE_EQ(value_at(b, var(b, "x"), 7), 9);
  EXPECT_DOUBLE_EQ(value_at(b, var(b, "y"), 6), -2.5);
  // The kind must survive as well: x holds whole numbers and stays an integer, while -2.5 makes y
  // a real.
  EXPECT_EQ(var(b, "x")->valueKind, SPEC_INTEGER);
  EXPECT_EQ(var(b, "y")->valueKind, SPEC_REAL);
  ss_free(b);

  // In the old form the brackets sit inside the quotes, so they remain part of the expression text
  // and set no limits.
  const char* old =
      "version specdatabase 0 1 0;\nsheet Sheet1 {\n    variable x ;\n\n"
      "    set Set1 {\n        x = \"5 [1 .. 9]\";\n    \t}\n\n\t}\n";
  ASSERT_EQ(read_sdb(old, &b), 0);
  EXPECT_EQ(expr_text(b, "x"), "5 [1 .. 9]");
  ss_free(b);
  ss_free(in);
}

// One input for the reader with its expected outcome. The check runs even if the status was wrong
// or the reading failed, so the reader has to hand over an instance in the error cases too.
struct ReaderCase {
  const char* name;
  std::string text;
  int status;  // the exact status mask after reading
  std::function<void(SpecInstance*)> check;
};

std::string sdb(const std::string& decls, const std::string& lines) {
  return "version specdatabase 0 1 0;\nsheet Sheet1 {\n" + decls + "\n    set Set1 {\n" + lines +
         "    \t}\n\n\t}\n";
}

TEST_F(SdbFormat, ReaderEdgeCases) {
  // Grows by two characters from a length of 1, so it ends at 10,001 characters. The name below
  // has 300.
  std::string longExpr = "1";
  while (longExpr.size() < 10000) longExpr += "+1";
  std::string longName = "v" + std::string(299, 'n');
  std::string longBad(10000, 'x');
  const std::vector<ReaderCase> cases = {
      {"equals sign is a separator",
       sdb("variable a ;\nvariable b ;\n", "a = 5;\nb 5;\n"), 0,
       [](SpecInstance* in) {
         for (const char* n : {"a", "b"}) {
           EXPECT_EQ(expr_text(in, n), "5") << n;
           // An unquoted number gets its expression tree while reading, in contrast to the quoted
           // text of the next case.
           SpecExpr* root = nullptr;
           sym_getExpr(var(in, n), 0, &root);
           EXPECT_NE(root, nullptr) << n << " is parsed at once";
           EXPECT_EQ(in->sheets[0]->items[var(in, n)->sheetPosition]->type, ITEM_EXPRESSION);
         }
       }},
      {"quoted text is stored unparsed",
       sdb("variable a ;\n", "a = \"1 +\";\n"), 0,
       [](SpecInstance* in) {
         // "1 +" is incomplete and could not be parsed, so status 0 together with the null tree
         // shows that the reader only stored it.
         EXPECT_EQ(expr_text(in, "a"), "1 +");
         SpecExpr* root = nullptr;
         sym_getExpr(var(in, "a"), 0, &root);
         EXPECT_EQ(root, nullptr);
       }},
      {"single and double quotes read alike",
       sdb("variable a ;\nvariable b ;\n", "a = 'b*2';\nb = \"3\";\n"), 0,
       [](SpecInstance* in) {
         EXPECT_EQ(expr_text(in, "a"), "b*2");
         EXPECT_EQ(expr_text(in, "b"), "3");
       }},
      {"middle limit alone sets the nominal, two numbers min and max",
       sdb("variable a ;\nvariable b ;\n", "a [ .. 2 .. ];\nb [1 .. 3];\n"), 0,
       [](SpecInstance* in) {
         EXPECT_DOUBLE_EQ(value_at(in, var(in, "a"), 6), 2);
         EXPECT_EQ(value_at(in, var(in, "a"), 5), -999999);
         EXPECT_EQ(value_at(in, var(in, "a"), 7), -999999);
         EXPECT_DOUBLE_EQ(value_at(in, var(in, "b"), 5), 1);
         EXPECT_EQ(value_at(in, var(in, "b"), 6), -999999);
         EXPECT_DOUBLE_EQ(value_at(in, var(in, "b"), 7), 3);
       }},
      {"hexadecimal number, comments, val and min in a selection list",
       sdb("variable a {\n        selection [val min];\n    \t}; ! note\n// more\n/* block\n*/\n",
           "a 0x1f;\n"),
       0,
       [](SpecInstance* in) {
         SpecSymbol* a = var(in, "a");
         ASSERT_NE(a, nullptr);
         // The list words become cell numbers, val 4 and min 5, in the order written. The value
         // 0x1f is 16 + 15 = 31.
         EXPECT_EQ(a->defaults, (std::vector<int>{4, 5}));
         EXPECT_EQ(expr_text(in, "a"), "31");
         EXPECT_EQ(a->valueKind, SPEC_INTEGER);
       }},
      {"a comma continues a name",
       sdb("variable a,b ;\n", ""), 0x10000,  // one name, repaired to a_b (code 42)
       [](SpecInstance* in) { EXPECT_NE(var(in, "a_b"), nullptr); }},
      {"names may start with $ _ and /",
       sdb("variable $x ;\nvariable _y ;\nvariable /z ;\n", "$x 1;\n_y 2;\n/z 3;\n"), 0,
       [](SpecInstance* in) {
         for (const char* n : {"$x", "_y", "/z"}) EXPECT_NE(var(in, n), nullptr) << n;
         EXPECT_EQ(expr_text(in, "/z"), "3");
       }},
      {"a keyword no rule takes is a syntax error; reading goes on",
       sdb("variable a ;\nvariable b ;\n", "a 1;\nunits 5;\nb 2;\n"), 0x100,
       [](SpecInstance* in) {
         EXPECT_EQ(expr_text(in, "b"), "2");
         EXPECT_STREQ(ss_statusMsg(), "SDB syntax error in line 8: 'units 5;'");
       }},
      {"an error inside the attributes resumes there",
       sdb("variable a {\n        item = \"i\";\n        bogus 1;\n        description = \"d\";\n    \t};\n", ""),
       0x100,
       [](SpecInstance* in) {
         SpecSymbol* a = var(in, "a");
         ASSERT_NE(a, nullptr);
         // The item stands before the bad attribute and the description after it, so the two
         // checks show that neither side of the error is lost.
         EXPECT_STREQ(a->item, "i");
         EXPECT_STREQ(a->description, "d");
       }},
      {"no version statement: not an SDB file",
       "vcc = 5 ! supply\nvdd = 3.3\n", 0x100 | SPEC_STATUS_NOT_SDB,
       [](SpecInstance* in) {
         int a, b, c;
         ss_getSpecVersion(in, &a, &b, &c);
         // Folds the three parts into one number: version 0 1 0 would give 10. A missing statement
         // leaves zeros, while the refused version in the next case gives -1 for each part.
         EXPECT_EQ(a * 100 + b * 10 + c, 0);
       }},
      {"wrong version",
       "version specdatabase 1 0 0;\n", 0x100 | SPEC_STATUS_NOT_SDB,
       [](SpecInstance* in) {
         int a, b, c;
         ss_getSpecVersion(in, &a, &b, &c);
         EXPECT_EQ(a, -1);
         EXPECT_EQ(b, -1);
         EXPECT_EQ(c, -1);
       }},
      {"a line of 10,000 characters is read whole",
       sdb("variable a ;\nvariable b ;\n", "a = \"" + longExpr + "\";\n" + longBad + " 1;\nb 2;\n"), 0x100,
       [longExpr, longBad](SpecInstance* in) {
         EXPECT_EQ(expr_text(in, "a"), longExpr);
         EXPECT_EQ(expr_text(in, "b"), "2");
         EXPECT_EQ(std::string(ss_statusMsg()), "SDB syntax error in line 8: '" + longBad + " 1;'");
       }},
      {"a name longer than 255 characters is not cut",
       sdb("variable " + longName + " ;\n", longName + " 4;\n"), 0,
       [longName](SpecInstance* in) {
         SpecSymbol* v = var(in, longName.c_str());
         ASSERT_NE(v, nullptr);
         EXPECT_EQ(v->name, longName);
         EXPECT_EQ(expr_text(in, longName.c_str()), "4");
       }},
      {"unterminated comment at the end",
       sdb("variable a ;\n", "a 1;\n") + "/* open", 0,
       [](SpecInstance* in) { EXPECT_EQ(expr_text(in, "a"), "1"); }},
      {"unterminated quote at the end",
       sdb("variable a ;\n", "a 1;\n") + "\"open", 0x100,
       [](SpecInstance* in) { EXPECT_EQ(expr_text(in, "a"), "1"); }},
      {"closing brace missing at the end",
       "version specdatabase 0 1 0;\nsheet Sheet1 {\n    variable a ;\n\n    set Set1 {\n        a 7;\n", 0x100,
       [](SpecInstance* in) { EXPECT_EQ(expr_text(in, "a"), "7"); }},
      {"a quoted sheet name is a text",
       "version specdatabase 0 1 0;\nsheet \"Bench A\" {\n    variable a ;\n\n    set Set1 {\n        a 1;\n"
       "    \t}\n\n\t}\n",
       0x10000,  // the blank is repaired (code 42)
       [](SpecInstance* in) {
         // The name differs from Sheet1, so the sheet is added after the one a new instance
         // already has, instead of filling it.
         ASSERT_EQ(in->sheets.size(), 2u);
         EXPECT_EQ(in->sheets[1]->name, "Bench_A");
       }},
      {"a set named by a plain name goes back to the first site",
       "version specdatabase 0 1 0;\nmultisite [Site1 S2];\nsheet Sheet1 {\nvariable a ;\n"
       "    set Set1 {\n        a 1;\n    \t}\n\t}\n",
       0,
       [](SpecInstance* in) {
         ASSERT_EQ(in->sites.size(), 2u);
         EXPECT_EQ(in->currentSite, 0);
       }},
      {"a new set in the file is added empty",
       sdb("variable a ;\n", "a 1;\n    \t}\n    set Hot {\n") , 0,
       [](SpecInstance* in) {
         // The set lines close Set1 and open Hot. Set names are stored with the sheet name and a
         // colon in front, and the expression is read by set index 1, without selecting the set.
         SpecSymbol* sh = in->sheets[0];
         ASSERT_EQ(sh->setCount, 2);
         EXPECT_EQ(sh->sets[1]->name, "Sheet1:Hot");
         std::string t;
         ss_getSpecifiedSpecExpr(in, 1, var(in, "a"), &t);
         EXPECT_EQ(t, "");
       }},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ss_statusClear(0);
    SpecInstance* in = nullptr;
    SpecStatus st = read_sdb(c.text, &in);
    EXPECT_EQ(st, c.status) << ss_statusMsg();
    // The check comes before the clearing below because some cases read the status message. A
    // failed ASSERT inside a check leaves only that function, so the instance is still freed and
    // the next case runs.
    c.check(in);
    ss_free(in);
    ss_statusClear(0);
  }
}

// Mended: a sheet or set named like a variable read before it (or a site)
// used to end the parse; such names are read as names.
TEST_F(SdbFormat, SheetAndSetNamesSharedWithOtherSymbols) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  ss_addSpecSet(in, -1, "Hot", 1, nullptr);
  SpecSymbol* hot = add_var(in, 0, "Hot");
  SpecSymbol* levels = add_var(in, 0, "Levels");
  SpecValue x = val("2V");
  ss_setVarCell(in, hot, 4, &x);
  ss_setVarCell(in, levels, 5, &x);
  int s = -1;
  ss_addSheet(in, -1, "Levels", 0, &s);
  ss_addSpecSet(in, -1, "Site1", 1, nullptr);
  SpecSymbol* w = add_var(in, s, "w");
  ss_setVarCell(in, w, 7, &x);
  ss_statusClear(0);
  std::string t = write_sdb(in);
  SpecInstance* b = nullptr;
  ASSERT_EQ(read_sdb(t, &b), 0) << ss_statusMsg();
  // Reading and writing again must give the same text, so a difference in any written part is
  // caught, not only in the names checked below.
  EXPECT_EQ(write_sdb(b), t);
  ASSERT_EQ(b->sheets.size(), 2u);
  EXPECT_EQ(b->sheets[1]->name, "Levels");
  EXPECT_EQ(b->sheets[1]->sets[1]->name, "Levels:Site1");
  ss_free(b);
  ss_free(in);
}

// Tester sheets: resource statements take the "$" resource words that every
// instance holds; each line adds a resource row for its pin.
TEST_F(SdbFormat, TesterSheetResourceStatements) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  const char* text =
      "version specdatabase 0 1 0;\n"
      "testersheet Pins {\n"
      "    timing_system (clk (3)) {\n"
      "        $cycle [1] $pulse $Tcyc = 10 $F1 = \"tper/2\" ;\n"
      "        $cycle [2] $pulse ;\n"
      "    \t}\n"
      "    power_supply (vdd (7)) {\n"
      "        $cycle [1] $pulse ;\n"  // not a power-supply mode: skipped
      "    \t}\n"
      "\t}\n";
  FILE* f = std::tmpfile();
  std::fputs(text, f);
  // Moves back to the start, and is also required by the C library between writing to a stream and
  // reading from it.
  std::rewind(f);
  SpecStatus st = ss_readSDBfile(in, f);
  std::fclose(f);
  // 0x100 is the bit that the syntax errors above give; the other bit is 0x40.
  EXPECT_EQ(st, 0x140);  // the power-supply line, and "tper" is not defined
  ASSERT_EQ(in->sheets.size(), 2u);
  EXPECT_EQ(in->sheets[1]->type, SYM_TESTER_SHEET);
  // Both rows come from the two clk lines, so one pin may have several rows; the skipped
  // power-supply line adds none.
  ASSERT_EQ(in->sheets[1]->items.size(), 2u);
  for (SpecSheetItem* it : in->sheets[1]->items) EXPECT_EQ(it->type, ITEM_RESOURCE);
  SpecSymbol* pin = nullptr;
  ss_lookupPin(in, "clk", &pin);
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->pinNumber, 3);
  EXPECT_EQ(in->sheets[1]->items[0]->variable, pin);
  ss_free(in);
}

// The empty row written for a spacer comes back as an empty row, and a
// file written from it is the same.
TEST_F(SdbFormat, SpacerRowsStayEmptyRows) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  add_var(in, 0, "a");
  ss_installSheetItem(in, 0, -2, ITEM_EMPTY, nullptr);
  ss_installSheetItem(in, 0, -2, ITEM_EMPTY, nullptr);
  std::string t = write_sdb(in);
  EXPECT_NE(t.find("    variable _spacer_1;\n    variable _spacer_2;\n"), std::string::npos) << t;
  SpecInstance* b = nullptr;
  ASSERT_EQ(read_sdb(t, &b), 0);
  // One row for a and two spacers. They return as rows without a variable, not as variables named
  // _spacer_1 and _spacer_2, and so get the same numbers when written again.
  ASSERT_EQ(b->sheets[0]->items.size(), 3u);
  EXPECT_EQ(b->sheets[0]->items[1]->type, ITEM_EMPTY);
  EXPECT_EQ(b->sheets[0]->items[2]->type, ITEM_EMPTY);
  EXPECT_EQ(write_sdb(b), t);
  ss_free(b);
  ss_free(in);
}

}  // namespace
