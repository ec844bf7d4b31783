// Limit checks against an independent Python oracle of the comparisons,
// the expression check's findings, the violation cursors and the searches.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tester/spec/spec_check.h"
#include "tester/spec/tests/spec_sdb_support.h"
#include "tester/util/tests/util_test.h"

namespace {

using spectest::add_var;
using spectest::val;

// The status mask and message are shared by the whole process, so they are cleared on both sides
// of a test. Otherwise a bit left by one test would fail another's check for 0.
struct SpecChecks : ::testing::Test {
  void SetUp() override { ss_statusClear(0); }
  void TearDown() override { ss_statusClear(0); }
};

// Input: one line per row "row cur min nom max" (volts, "u" undefined).
// Output: one line per row with findings "row column count a b template"
// where a, b name the compared cells of the last finding, then "total n".
const char* kLimitOracle = R"PY(
import sys
total = 0
for line in sys.stdin:
    f = line.split()
    if not f: continue
    row = int(f[0])
    cur, mn, nom, mx = [None if x == 'u' else float(x) for x in f[1:5]]
    found = []
    if mn is not None and mx is not None and mn > mx: found.append((5, 'min', 'max', 'Minimum of %s > %s maximum.'))
    if nom is not None and mn is not None and nom < mn: found.append((6, 'nom', 'min', 'Nominal of %s < %s minimum.'))
    if nom is not None and mx is not None and nom > mx: found.append((6, 'nom', 'max', 'Nominal of %s > %s maximum.'))
    if cur is not None:
        if mn is not None and mn > cur: found.append((4, 'cur', 'min', 'Value of %s < %s minimum.'))
        if mx is not None and cur > mx: found.append((4, 'cur', 'max', 'Value of %s > %s maximum.'))
    total += len(found)
    if found:
        col = min(c for c, _, _, _ in found)
        last = found[-1]
        print(row, col, len(found), last[1], last[2], last[3])
print('total', total)
)PY";

// Formats a voltage with 6 digits and trimming, to match the numbers inside the violation
// messages: 1.5 becomes "1.5V".
std::string volts(double v) {
  SpecValue x{};
  x.unit = SPEC_VOLTS;
  x.value = v;
  std::string t;
  ss_valueToString(6, 1, &x, t);
  return t;
}

TEST_F(SpecChecks, LimitChecksAgreeWithTheOracle) {
  // The fixed seed gives the same cells on every run, so a failing row can be reproduced.
  std::mt19937 rng(20261218);
  SpecInstance* in = nullptr;
  ss_instance(&in);
  int idx = -1;
  ss_addSpecSet(in, -1, "Set2", 1, &idx);
  ss_addSite(in, -1, "Site2", &idx);
  const int kRows = 60;
  std::vector<SpecSymbol*> vars;
  // Variables are added in row order, so vars[r] sits on sheet row r and the oracle's row numbers
  // can be compared directly.
  for (int r = 0; r < kRows; ++r) vars.push_back(add_var(in, 0, ("v" + std::to_string(r)).c_str()));
  // values[set][site][row][cell 0..3] in volts, kUndef for undefined.
  const double kUndef = -1e300;
  double values[2][2][kRows][4];
  SpecSymbol* sheet = in->sheets[0];
  for (int set = 0; set < 2; ++set)
    for (int site = 0; site < 2; ++site) {
      // The selected set and the current site decide where ss_setVarCell stores a value, so both
      // are switched before the cells are written.
      sheet->currentSet = set;
      in->currentSite = site;
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 4; ++c) {
          // Limits are per set: site 1 keeps the limits of site 0.
          if (site == 1 && c > 0) {
            // Needs site 0 to be filled first, which the loop order ensures. The limits are copied
            // for the oracle but not written to the instance again.
            values[set][site][r][c] = values[set][0][r][c];
            continue;
          }
          bool undefined = rng() % 4 == 0;
          // Half-volt steps from -1.0 (0) to 4.5 (11) are exact in binary and pass through the
          // text input unchanged. With only 12 values, equal cells are common, which exercises the
          // strict comparisons.
          double v = static_cast<double>(rng() % 12) * 0.5 - 1.0;
          values[set][site][r][c] = undefined ? kUndef : v;
          if (undefined) continue;
          SpecValue x{};
          x.unit = SPEC_VOLTS;
          x.value = v;
          // Maps columns to cell selectors: 0 is the current value (4), and 1, 2 and 3 become
          // minimum 5, nominal 6 and maximum 7.
          ss_setVarCell(in, vars[r], c == 0 ? 4 : c + 4, &x);
        }
    }
  // The results of the setters above are not looked at one by one. The mask collects their codes,
  // so one check covers them all.
  ASSERT_EQ(SpecStatusMask, 0) << ss_statusMsg();
  for (int set = 0; set < 2; ++set)
    for (int site = 0; site < 2; ++site) {
      SCOPED_TRACE("set " + std::to_string(set) + " site " + std::to_string(site));
      sheet->currentSet = set;
      in->currentSite = site;
      std::ostringstream input;
      for (int r = 0; r < kRows; ++r) {
        input << r;
        // The array order, current, minimum, nominal, maximum, is the field order the oracle
        // reads.
        for (double v : values[set][site][r]) {
          if (v == kUndef) input << " u";
          else input << " " << v;
        }
        input << "\n";
      }
      std::istringstream expected(qrbtest::run_python(kLimitOracle, input.str()));
      // Removes the marks of the previous set and site, which the cursor would otherwise report as
      // violations of this round.
      ss_checkClear(in);
      SpecStatus st = ss_checkLimits(in);
      // Walk the violations and compare row by row.
      int row, column;
      const char* text;
      ss_firstViolation(in, 8, &row, &column, &text);
      std::string word;
      int total = -1;
      // The oracle prints rows with findings in ascending order, the order in which the cursor
      // walks, so the two advance in step until the "total" line.
      while (expected >> word) {
        if (word == "total") {
          expected >> total;
          break;
        }
        int erow = std::stoi(word), ecol, count;
        std::string a, b;
        expected >> ecol >> count >> a >> b;
        std::string templ;
        // The template contains blanks, so the rest of the line is taken whole. It still begins
        // with the blank that separated it from b, which is dropped below.
        std::getline(expected, templ);
        templ.erase(0, 1);
        auto cell = [&](const std::string& n) {
          int c = n == "cur" ? 0 : n == "min" ? 1 : n == "nom" ? 2 : 3;
          return volts(values[set][site][erow][c]);
        };
        char msg[256];
        // The template is itself the format, with one %s for each compared cell.
        std::snprintf(msg, sizeof msg, templ.c_str(), cell(a).c_str(), cell(b).c_str());
        std::string want = std::string(msg) + " (Set: " + (set == 0 ? "Set1" : "Set2") + ")";
        ASSERT_EQ(row, erow);
        // Column and text can come from different findings. With minimum 2, maximum 1 and current
        // 3, the findings are in columns 5 and 4: the lowest column, 4, is reported with the text
        // of the last finding.
        EXPECT_EQ(column, ecol) << "row " << erow;
        EXPECT_EQ(text, want) << "row " << erow;
        ss_nextViolation(in, 8, &row, &column, &text);
      }
      // All the oracle's rows are used up, so the cursor must be at its end as well.
      EXPECT_EQ(row, -1) << "a violation the oracle does not know";
      // Also catches an oracle that printed no total, which leaves -1. The status and summary
      // expected below assume at least one finding.
      ASSERT_GT(total, 0);
      EXPECT_EQ(st, 0x400);
      // The total counts findings, not rows: a row that breaks three rules is walked once but adds
      // 3.
      std::string summary = std::to_string(total) + " limit violation" + (total >= 2 ? "s" : "") +
                            " found. Database contains sets which are not fully specified.";
      EXPECT_EQ(ss_statusMsg(), summary);
      ss_statusClear(0);
    }
  ss_free(in);
}

TEST_F(SpecChecks, OneRowFindingsAndCursors) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  SpecSymbol* a = add_var(in, 0, "a");
  SpecSymbol* b = add_var(in, 0, "b");
  // Parses the text into a value and stores it in the given cell for the selected set and current
  // site.
  auto set = [&](SpecSymbol* v, int cell, const char* t) {
    SpecValue x = val(t);
    ss_setVarCell(in, v, cell, &x);
  };
  set(a, 5, "1");
  set(a, 7, "0.5");
  set(b, 5, "1");
  set(b, 6, "0.5");
  set(b, 7, "2");
  set(b, 4, "3");
  int count = 0;
  ss_checkLimit(in, 0, &count);
  EXPECT_EQ(count, 1);
  ss_checkLimit(in, 1, &count);
  // The count is added to, not restarted: 1 from row 0, plus 2 from row 1, where the nominal 0.5
  // is below the minimum 1 and the current 3 is above the maximum 2.
  EXPECT_EQ(count, 3);
  int row, column;
  const char* text;
  ss_firstViolation(in, 8, &row, &column, &text);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 5);
  EXPECT_STREQ(text, "Minimum of 1 > 0.5 maximum. (Set: Set1)");
  ss_nextViolation(in, 8, &row, &column, &text);
  EXPECT_EQ(row, 1);
  // Row 1 has findings in columns 6 and 4; the lower one is reported.
  EXPECT_EQ(column, 4);
  EXPECT_STREQ(text, "Value of 3 > 2 maximum. (Set: Set1)");
  ss_nextViolation(in, 8, &row, &column, &text);
  EXPECT_EQ(row, -1);
  // Running off the end left the cursor on row 1, so stepping back gives row 0 and not row 1
  // again.
  ss_prevViolation(in, 8, &row, &column, &text);
  EXPECT_EQ(row, 0);
  // A bit without cursor: previous finds nothing.
  ss_prevViolation(in, 3, &row, &column, &text);
  EXPECT_EQ(row, -1);
  // Clearing removes marks and messages.
  ss_checkClear(in);
  ss_firstViolation(in, 8, &row, &column, &text);
  EXPECT_EQ(row, -1);
  EXPECT_EQ(in->sheets[0]->items[1]->message, "");
  ss_free(in);
}

TEST_F(SpecChecks, ExpressionCheckFindings) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  SpecSymbol* ok = add_var(in, 0, "ok", ITEM_EXPRESSION);
  ss_setSpecExpr(in, ok, "2*3", 1);
  SpecSymbol* self = add_var(in, 0, "self", ITEM_EXPRESSION);
  // An expression that refers to its own variable must be reported by the check. Its message text
  // is not compared below.
  ss_setSpecExpr(in, self, "self+1", 1);
  // Neither this variable nor the next gets a value. The finding goes to column 3 for an
  // expression item and to column 4 for a plain one.
  SpecSymbol* empty = add_var(in, 0, "empty", ITEM_EXPRESSION);
  SpecSymbol* none = add_var(in, 0, "none");
  SpecSymbol* big = add_var(in, 0, "big");
  SpecValue x = val("2e30");
  ss_setVarCell(in, big, 7, &x);
  SpecSymbol* tiny = add_var(in, 0, "tiny");
  x = val("1e-31");
  ss_setVarCell(in, tiny, 5, &x);
  SpecSymbol* good = add_var(in, 0, "good");
  x = val("1");
  ss_setVarCell(in, good, 4, &x);
  // Setting up the variables may have left status codes behind. Clearing them makes the summary
  // below come from the check alone.
  ss_statusClear(0);
  SpecStatus st = ss_checkExpressions(in, 1);
  EXPECT_EQ(st, 0x400);
  EXPECT_STREQ(ss_statusMsg(), "5 expression errors found. Database contains sets which are not fully specified.");
  // A null message means that just the error mark is tested. The row is the position in which the
  // variable was added.
  struct Want {
    int row, column;
    const char* message;
  } wants[] = {
      {1, 3, nullptr},
      {2, 3, "No value or expression defined for variable 'empty' in set 'Set1'."},
      {3, 4, "No value or expression defined for variable 'none' in set 'Set1'."},
      {4, 7, "'big' has value that is too large (> 1.0e+30) in set 'Set1'."},
      {5, 5, "'tiny' has value that is too small (< 1.0e-30) in set 'Set1'."},
  };
  for (const Want& w : wants) {
    SpecSheetItem* it = in->sheets[0]->items[w.row];
    EXPECT_TRUE(it->attributes[w.column] & SPEC_ATTR_ERROR) << w.row;
    if (w.message) {
      EXPECT_EQ(it->message, w.message);
    }
  }
  // Rows 0 and 6 are the counterexamples: a valid expression gets no mark and a variable with a
  // value gets no message.
  EXPECT_EQ(in->sheets[0]->items[0]->attributes[3] & SPEC_ATTR_ERROR, 0);
  EXPECT_EQ(in->sheets[0]->items[6]->message, "");
  (void)empty, (void)none;
  ss_statusClear(0);
  ss_free(in);
}

TEST_F(SpecChecks, Searches) {
  SpecInstance* in = nullptr;
  ss_instance(&in);
  add_var(in, 0, "a");
  add_var(in, 0, "b");
  SpecSymbol* c = add_var(in, 0, "c");
  SpecValue x = val("5V");
  ss_setVarCell(in, c, 5, &x);
  ss_setVarCell(in, c, 7, &x);
  int row, cell;
  // The instance remembers where the search stopped, so repeating the same call moves on: first
  // the minimum of row 2, then its maximum, then round again from row 0.
  ss_searchNumber(in, 1, val("5V"), &row, &cell);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(cell, 5);
  ss_searchNumber(in, 1, val("5V"), &row, &cell);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(cell, 7);
  ss_searchNumber(in, 1, val("5V"), &row, &cell);
  EXPECT_EQ(row, 2);  // the cursor wrapped to row 0
  EXPECT_EQ(cell, 5);
  ss_searchNumber(in, 1, val("4V"), &row, &cell);
  // A number that is nowhere in the sheet ends the search with row -1, although the cursor wraps.
  EXPECT_EQ(row, -1);
  int sheet;
  // The ".max" suffix is accepted but does not affect the result, which is the sheet and row of
  // variable c.
  ss_searchVariable(in, "c.max", &sheet, &row);
  EXPECT_EQ(sheet, 0);
  EXPECT_EQ(row, 2);
  ss_searchVariable(in, "zz", &sheet, &row);
  EXPECT_EQ(sheet, -1);
  EXPECT_EQ(row, -1);
  ss_free(in);
}

}  // namespace
