// SDB round trip: seeded instances built through the ss_ interface are
// written, read back into new instances and written again; the two files
// must be equal byte for byte, every cell of every variable, set and site
// equal after evaluating both, and the view restored.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tester/spec/tests/spec_sdb_support.h"

using namespace spectest;

namespace {

// The status is global rather than part of an instance (ss_status and ss_statusClear take none),
// so a code left by one test would reach the next if it were not cleared on both sides.
struct SdbRoundTrip : ::testing::Test {
  void SetUp() override { ss_statusClear(0); }
  void TearDown() override { ss_statusClear(0); }
};

// Value texts per kind (0 integer, 1 real, 3 volts, 4 amperes, 5 seconds,
// 6 hertz), negative ones included.
const std::vector<std::vector<const char*>> kValues = {
    {"5", "-3", "42", "0", "1000"},
    {"2.5", "-0.125", "3.75e-5", "1234.5", "-7.25"},
    {},
    {"3.3V", "-500mV", "1.25uV", "0V", "12KV", "-1.8V"},
    {"2mA", "-1.5A", "250nA", "3.3uA"},
    {"2.5ns", "10us", "-3ps", "1.25ms", "40ns"},
    {"1MHz", "2.5GHz", "50Hz", "33.3KHz"},
};

// All random choices come from rng, so within one build a seed repeats the same instance. Adding,
// dropping or moving a pick changes everything drawn after it. The generator never frees the
// instance; the caller of build does.
struct Generator {
  std::mt19937 rng;
  SpecInstance* in = nullptr;
  explicit Generator(unsigned seed) : rng(seed) {}

  // Gives 0 to n - 1. n must be positive: pick(0) would divide by zero, so callers make sure that
  // a list has entries before drawing from it.
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return pick(100) < percent; }

  const char* value_text(int kind) {
    const auto& v = kValues[kind];
    return v[pick(static_cast<int>(v.size()))];
  }

  // The status is cleared first because a set is not selected while the status holds an error. The
  // name is copied so that the selection does not work on a pointer handed out by the instance.
  void select_set(int j) {
    ss_statusClear(0);
    const char* n = "";
    ss_getSpecSetName(in, j, &n);
    std::string name = n;
    ss_selectSpecSet(in, name.c_str());
  }
  void select_site(int k) {
    std::string name = in->sites[k]->name;
    ss_selectSite(in, name.c_str());
  }

  // The cell is written for the set and site selected at the time, so callers select both first.
  void set_cell(SpecSymbol* v, int cell, const char* text) {
    SpecValue x = val(text);
    ss_setVarCell(in, v, cell, &x);
  }

  // One of the seven limit shapes (or none) in the variable's kind.
  void limits(SpecSymbol* v, int kind) {
    // Eight outcomes: 0 to 6 pick a row of flags, 7 writes nothing. The flags stand for cells 5, 6
    // and 7, so shape 1, {1, 0, 1}, writes cells 5 and 7 and leaves 6 undefined. The values are
    // drawn independently, so the minimum may exceed the maximum.
    int shape = pick(8);
    if (shape == 7) return;
    static const int kShapes[7][3] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 1, 1}};
    for (int c = 0; c < 3; ++c)
      if (kShapes[shape][c]) set_cell(v, 5 + c, value_text(kind));
  }

  // Both arguments are totals that include the one site and one selection a new instance starts
  // with, so at most 3 sites and 2 selections can be asked for. They are added before the sheets
  // because build_sheet writes values per site and defaults per selection.
  SpecInstance* build(int sites, int selections) {
    ss_instance(&in);
    if (chance(50)) ss_setSDBtitle(in, "Spec \"corner\" sheet");
    const char* siteNames[] = {"Site2", "9site"};
    for (int i = 1; i < sites; ++i) ss_addSite(in, -1, siteNames[i - 1], nullptr);
    if (selections > 1) ss_addSelection(in, -1, "Worst", nullptr);
    // A new instance already has Sheet1, and adding an existing name only selects it and returns
    // its index, so the first pass fills the default sheet. Two of the sets and sheets here have
    // names that start with a digit.
    std::vector<std::string> sheetNames = {"Sheet1", "Alpha", "2ndSheet"};
    int sheets = 1 + pick(3);
    for (int s = 0; s < sheets; ++s) {
      int idx = 0;
      ss_statusClear(0);
      ss_addSheet(in, -1, sheetNames[s].c_str(), 0, &idx);
      int sets = 1 + pick(3);
      const char* setNames[] = {"Set1", "Fast", "3slow"};
      // Starts at 1 because a new sheet already holds its first set, Set1.
      for (int j = 1; j < sets; ++j) ss_addSpecSet(in, -1, setNames[j], 1, nullptr);
      build_sheet(idx, sets, sites, selections);
    }
    if (chance(50)) {
      int t = 0;
      ss_addSheet(in, -1, "Tester", 1, &t);
    }
    // Configuration: shown columns, coordinates, each sheet's set, the view.
    for (int c = 0; c < 9; ++c) ss_setShowColumn(in, c, chance(50));
    ss_setCoord(in, pick(900), pick(700), -pick(5), 10 + pick(50));
    // Each sheet remembers its own current set, and select_set works on the current sheet, so the
    // sheet has to be selected before its set.
    for (int s = 0; s < static_cast<int>(in->sheets.size()); ++s) {
      if (in->sheets[s]->type != SYM_SHEET) continue;
      ss_statusClear(0);
      ss_selectSheet(in, in->sheets[s]->name.c_str());
      select_set(pick(in->sheets[s]->setCount));
    }
    // The view is chosen last, since the loop above moves the current sheet.
    ss_statusClear(0);
    ss_selectSheet(in, sheetNames[pick(sheets)].c_str());
    select_site(pick(sites));
    ss_selectSelection(in, in->selections[pick(selections)]->name.c_str(), 0);
    // Codes left over from building must not reach the caller, which takes a non-zero status after
    // writing as a failure of the write.
    ss_statusClear(0);
    return in;
  }

  void build_sheet(int sheet, int sets, int sites, int selections) {
    std::vector<std::string> names;
    int vars = 4 + pick(8);
    for (int i = 0; i < vars; ++i) {
      if (chance(15)) ss_installSheetItem(in, sheet, -2, ITEM_EMPTY, nullptr);
      // The sheet index keeps names unique across sheets: row 3 of sheet 0 is v0_3 or, with the
      // leading digit, 7v0_3.
      std::string name = (chance(10) ? "7v" : "v") + std::to_string(sheet) + "_" + std::to_string(i);
      SpecSymbol* v = add_var(in, sheet, name.c_str());
      // The stored name can differ from the requested one, and later expressions must refer to the
      // stored one.
      name = v->name;
      int kind = pick(7);
      // Kind 2 has no value texts, so it becomes 3; drawing from its empty list would be pick(0).
      if (kind == 2) kind = 3;
      // Expressions refer only to variables already in names, so no reference cycle can arise and
      // the first variable is always a plain one. The choice holds for the whole variable, but the
      // text is drawn anew for each set and is left out in about one of five.
      bool expression = !names.empty() && chance(40);
      for (int j = 0; j < sets; ++j) {
        select_set(j);
        if (expression) {
          if (chance(80)) {
            const std::string& ref = names[pick(static_cast<int>(names.size()))];
            const char* forms[] = {"%s*2", "%s + 1", "(%s > 0) ? %s : -%s", "-%s/4", "PI*2 - %s"};
            char text[256];
            // The name is passed three times for the form that needs three; printf ignores surplus
            // arguments. With v0_1 the third form gives "(v0_1 > 0) ? v0_1 : -v0_1".
            std::snprintf(text, sizeof text, forms[pick(5)], ref.c_str(), ref.c_str(), ref.c_str());
            ss_setSpecExpr(in, v, text, 1);
          }
        } else {
          for (int k = 0; k < sites; ++k)
            if (chance(75)) {
              select_site(k);
              set_cell(v, 4, value_text(kind));
            }
          select_site(0);
        }
        if (chance(60)) limits(v, kind);
      }
      select_set(0);
      if (chance(30)) ss_setSpecDescription(in, v, "keep \"this\" low");
      if (chance(20)) ss_setSpecItem(in, v, "item text");
      if (!expression && chance(20)) {
        SpecMeasurement m{};
        m.variable = v;
        m.cell = 4;
        ss_setSpecMeasurement(in, &m);
      }
      if (chance(40)) {
        // All outputs are null, so the call matters only for its effect on the instance: the row
        // is visited before one of its cells is made the default.
        ss_getSheetItem(in, sheet, v->sheetPosition, nullptr, nullptr, nullptr, nullptr);
        int sel = pick(selections);
        ss_selectSelection(in, in->selections[sel]->name.c_str(), 0);
        ss_setSpecDefault(in, v, 5 + pick(3));
      }
      names.push_back(name);
    }
  }
};

// Parses every expression text that has no tree yet (what opening a file
// does after reading it).
void check_expressions(SpecInstance* in) {
  for (int s = 0; s < static_cast<int>(in->sheets.size()); ++s) {
    SpecSymbol* sh = in->sheets[s];
    // ss_setSpecExpr works on the current set, so the loop moves currentSet by hand and puts it
    // back, leaving the view as the file gave it.
    int saved = sh->currentSet;
    for (int j = 0; j < sh->setCount; ++j) {
      sh->currentSet = j;
      for (SpecSheetItem* it : sh->items) {
        SpecSymbol* v = it->variable;
        // exprTexts may be shorter than setCount and may hold null or empty entries, which mean no
        // expression in that set.
        if (!v || j >= static_cast<int>(v->exprTexts.size()) || !v->exprTexts[j] || !*v->exprTexts[j]) continue;
        SpecExpr* root = nullptr;
        sym_getExpr(v, j, &root);
        // The text is copied because the call stores an expression into the same slot the pointer
        // comes from.
        if (!root) ss_setSpecExpr(in, v, std::string(v->exprTexts[j]).c_str(), 1);
      }
    }
    sh->currentSet = saved;
  }
}

uint64_t bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// Printing the raw bits makes the comparison exact and tells 0.0 from -0.0, which == would not. A
// real 2.5 gives {1 4004000000000000}.
std::string cell_text(SpecValue v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "{%d %016llx}", v.unit, static_cast<unsigned long long>(bits(v.value)));
  return buf;
}

// Every cell (columns 1 to 8) of every row, set and site.
std::string dump_cells(SpecInstance* in) {
  std::string out;
  int sites = static_cast<int>(in->sites.size());
  for (int s = 0; s < static_cast<int>(in->sheets.size()); ++s) {
    SpecSymbol* sh = in->sheets[s];
    out += "sheet " + sh->name + " type " + std::to_string(sh->type) + "\n";
    for (int r = 0; r < static_cast<int>(sh->items.size()); ++r) {
      SpecSheetItem* it = sh->items[r];
      out += " row " + std::to_string(r) + " type " + std::to_string(it->type);
      SpecSymbol* v = it->variable;
      if (it->type == ITEM_EMPTY) {
        // An empty row read back holds its spacer symbol; it must hold no data.
        if (v)
          for (int j = 0; j < sh->setCount; ++j) {
            SpecValue x{};
            sym_getValue(v, j, 0, &x);
            // The marker makes the two dumps differ when only one side has data in its spacer.
            if (!SpecValueUndefined(x)) out += " SPACER-WITH-DATA";
          }
        out += "\n";
        continue;
      }
      if (!v) {
        out += " no variable\n";
        continue;
      }
      out += " name " + v->name + " kind " + std::to_string(v->valueKind);
      out += std::string(" desc ") + (v->description ? v->description : "-");
      out += std::string(" item ") + (v->item ? v->item : "-");
      out += std::string(" meas ") + (sym_getMeasurement(v) ? "yes" : "no") + "\n";
      for (int j = 0; j < sh->setCount; ++j) {
        std::string expr;
        ss_getSpecifiedSpecExpr(in, j, v, &expr);
        out += "  set " + std::to_string(j) + " expr [" + expr + "]";
        // Cells 5 to 8 are read once per set; the value follows once per site.
        for (int c = 5; c <= 8; ++c) {
          SpecValue x{};
          ss_getSpecifiedVarCell(in, j, v, c, &x);
          out += " " + (SpecValueUndefined(x) ? std::string("undef") : cell_text(x));
        }
        for (int k = 0; k < sites; ++k) {
          SpecValue x{};
          sym_getValue(v, j, k, &x);
          out += " " + (SpecValueUndefined(x) ? std::string("undef") : cell_text(x));
        }
        out += "\n";
      }
    }
  }
  return out;
}

std::string dump_config(SpecInstance* in) {
  std::string out = "sheet " + std::to_string(in->currentSheet) + " site " + std::to_string(in->currentSite) +
                    " selection " + std::to_string(in->currentSelection) + " sets";
  for (SpecSymbol* sh : in->sheets) out += " " + std::to_string(sh->currentSet);
  out += " columns";
  for (int c : in->showColumns) out += " " + std::to_string(c);
  out += " coords";
  for (int c : in->coords) out += " " + std::to_string(c);
  return out;
}

TEST_F(SdbRoundTrip, SeededInstancesWriteReadWriteEqual) {
  for (unsigned seed = 1; seed <= 40; ++seed)
    for (int sites : {1, 3})
      for (int selections : {1, 2}) {
        // The four site and selection pairs add 8, 9, 22 or 23, all less than 131, so no two of
        // the 160 cases share a seed. Seed 1 with 3 sites and 2 selections gives 154.
        Generator g(seed * 131 + sites * 7 + selections);
        SpecInstance* a = g.build(sites, selections);
        std::string first = write_sdb(a);
        ASSERT_EQ(ss_status(), 0) << ss_statusMsg();
        std::string configA = dump_config(a);
        SpecInstance* b = nullptr;
        SpecStatus st = read_sdb(first, &b);
        ASSERT_EQ(st, 0) << "seed " << seed << ": " << ss_statusMsg() << "\n" << first;
        std::string second = write_sdb(b);
        // Compared before check_expressions and ss_evaluate touch b, so this tests what the reader
        // stored and not what parsing or evaluation made of it.
        ASSERT_EQ(first, second) << "seed " << seed;
        EXPECT_EQ(configA, dump_config(b)) << "seed " << seed;
        // The expressions of a were parsed while it was built; those of b need trees before both
        // can be evaluated alike.
        check_expressions(b);
        ss_statusClear(0);
        ss_evaluate(a, 1, 0);
        ss_evaluate(b, 1, 0);
        ASSERT_EQ(dump_cells(a), dump_cells(b)) << "seed " << seed << "\n" << first;
        // Values computed by the evaluation are written alike too.
        EXPECT_EQ(write_sdb(a), write_sdb(b));
        ss_free(a);
        ss_free(b);
        ss_statusClear(0);
      }
}

}  // namespace
