// Expression and limit checks, violation cursors, searches.
#include "tester/spec/spec_check.h"

#include <cstdio>
#include <string>

#include "tester/spec/spec_notes.h"

namespace {

int g_searchRow = 0;
int g_searchCell = 4;

SpecStatus refuse(const char* context) {
  SpecError1(8, context, nullptr);
  return SpecStatusMask;
}

int cursor_index(int bit) {
  switch (bit) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
  }
}

std::string value_text(SpecValue v) {
  std::string t;
  ss_valueToString(6, 1, &v, t);
  return t;
}

const char* set_name(SpecSymbol* sheet, int set) {
  const std::string& n = sheet->sets[static_cast<size_t>(set)]->name;
  size_t colon = n.find(':');
  return colon == std::string::npos ? n.c_str() : n.c_str() + colon + 1;
}

// Reports code 30 with the count and the plural of what was found.
void summary(int n, const char* what) {
  if (n <= 0) return;
  std::string count = std::to_string(n);
  std::string text = std::string(what) + (n >= 2 ? "s" : "");
  SpecError2(30, count.c_str(), text.c_str(), nullptr);
}

// One finding of the expression check on row k, column c.
struct Finder {
  SpecInstance* in;
  int sheet;
  int count = 0;
  void mark(int row, int column) {
    sheetItem_setAttr(in, sheet, row, column, SPEC_ATTR_ERROR);
    sheetItem_setMessage(in, sheet, row, ss_statusMsg());
    ++count;
  }
};

std::string row_name(SpecSymbol* v, int row) {
  if (v && !v->name.empty()) return v->name;
  char buf[32];
  std::snprintf(buf, sizeof buf, "(row # %d)", row + 1);
  return buf;
}

void check_row(Finder& f, int set, int k) {
  SpecInstance* in = f.in;
  SpecSheetItem* it = sheetItem_get(in, f.sheet, k);
  if (!it || !it->variable) return;
  SpecSymbol* v = it->variable;
  SpecSymbol* sh = in->sheets[static_cast<size_t>(f.sheet)];
  if (it->type == ITEM_EXPRESSION) {
    const char* text = "";
    if (set < static_cast<int>(v->exprTexts.size()) && v->exprTexts[static_cast<size_t>(set)])
      text = v->exprTexts[static_cast<size_t>(set)];
    if (*text) {
      std::string copy = text;
      parseExpression(in, v, copy.c_str());
      if (SpecStatusMask & 0x40) {
        f.mark(k, 3);
        return;
      }
    }
    SpecExpr* root = nullptr;
    sym_getExpr(v, set, &root);
    if (root) {
      if (expr_check(root, v) == 64) f.mark(k, 3);
    } else {
      SpecError2(31, row_name(v, k).c_str(), set_name(sh, set), nullptr);
      f.mark(k, 3);
    }
    return;
  }
  if (it->type != ITEM_VALUE || sym_getMeasurement(v)) return;
  SpecValue cells[4];
  for (int c = 0; c < 4; ++c) {
    SpecStatus saved = SpecStatusMask;
    SpecStatusMask = 0;
    ss_getVarCell(in, v, c == 0 ? 4 : c + 4, &cells[c]);
    bool failed = SpecStatusMask != 0;
    SpecStatusMask |= saved;
    if (failed) return;
  }
  int cls[4];
  bool small = false, large = false, undefined = true;
  for (int c = 0; c < 4; ++c) {
    cls[c] = ss_checkValue(&cells[c]);
    small |= cls[c] == SPEC_TOO_SMALL;
    large |= cls[c] == SPEC_TOO_LARGE;
    undefined &= cls[c] == SPEC_UNDEFINED;
  }
  int code = small ? 32 : large ? 33 : undefined ? 31 : 0;
  if (!code) return;
  SpecError2(code, row_name(v, k).c_str(), set_name(sh, set), nullptr);
  auto bad = [](int x) { return x == SPEC_TOO_SMALL || x == SPEC_TOO_LARGE; };
  int column = bad(cls[1]) ? 5 : bad(cls[3]) ? 7 : bad(cls[2]) ? 6 : 4;
  f.mark(k, column);
}

SpecStatus violation(SpecInstance* in, int bit, int from, int step, int* row, int* column, const char** text) {
  *row = -1;
  *column = -1;
  *text = "";
  if (ss_invalid(in)) return refuse("(searching violation)");
  if (ss_sheetInvalid(in, in->currentSheet)) return SpecStatusMask;
  int n = sheetItem_count(in, in->currentSheet);
  for (int r = from; r >= 0 && r < n; r += step) {
    SpecSheetItem* it = sheetItem_get(in, in->currentSheet, r);
    for (int c = 0; c < 9; ++c)
      if (it->attributes[c] == bit) {
        *row = r;
        *column = c;
        *text = it->message.c_str();
        int idx = cursor_index(bit);
        if (idx >= 0) in->violation[idx] = r;
        return SpecStatusMask;
      }
  }
  return SpecStatusMask;
}

int cursor_of(SpecInstance* in, int bit) {
  int idx = cursor_index(bit);
  return idx >= 0 && !ss_invalid(in) ? in->violation[idx] : 0;
}

}  // namespace

SpecStatus ss_checkClear(SpecInstance* in) {
  if (ss_invalid(in)) return refuse("(clearing checks)");
  ss_noteClear();
  if (!ss_sheetInvalid(in, in->currentSheet))
    for (SpecSheetItem* it : in->sheets[static_cast<size_t>(in->currentSheet)]->items) {
      for (int& a : it->attributes) a &= ~0x10F;
      it->message.clear();
    }
  ss_statusClear(0);
  return SpecStatusMask;
}

SpecStatus ss_checkExpressions(SpecInstance* in, int all) {
  if (ss_invalid(in)) return refuse("(checking expressions)");
  int savedSheet = in->currentSheet;
  int count = 0;
  int first = all ? 0 : in->currentSheet;
  int last = all ? static_cast<int>(in->sheets.size()) - 1 : in->currentSheet;
  for (int s = first; s <= last; ++s) {
    if (ss_sheetInvalid(in, s)) continue;
    in->currentSheet = s;
    SpecSymbol* sh = in->sheets[static_cast<size_t>(s)];
    int savedSet = sh->currentSet;
    int setFirst = all ? 0 : sh->currentSet;
    int setLast = all ? sh->setCount - 1 : sh->currentSet;
    Finder f{in, s};
    for (int j = setFirst; j <= setLast; ++j) {
      sh->currentSet = j;
      expr_freeExprTable(in, s, j);
      int rows = sheetItem_count(in, s);
      if (j == setFirst)
        for (int k = 0; k < rows; ++k) {
          sheetItem_clearAttr(in, s, k, 3, SPEC_ATTR_ERROR);
          sheetItem_clearAttr(in, s, k, 1, SPEC_ATTR_ERROR);
        }
      for (int k = 0; k < rows; ++k) {
        check_row(f, j, k);
        ss_statusClear(0);
      }
    }
    sh->currentSet = savedSet;
    count += f.count;
  }
  in->currentSheet = savedSheet;
  summary(count, "expression error");
  return SpecStatusMask;
}

SpecStatus ss_checkLimit(SpecInstance* in, int row, int* count) {
  if (ss_invalid(in)) return refuse("(checking limits)");
  if (ss_sheetInvalid(in, in->currentSheet)) return SpecStatusMask;
  int sheet = in->currentSheet;
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  if (!it || it->type == ITEM_EMPTY || !it->variable) return SpecStatusMask;
  SpecSymbol* v = it->variable;
  if (ss_sheetInvalid(in, v->sheetId)) return SpecStatusMask;
  SpecValue cur{}, mn{}, nom{}, mx{};
  SpecStatus saved = SpecStatusMask;
  ss_getVarCell(in, v, 4, &cur);
  ss_getVarCell(in, v, 5, &mn);
  ss_getVarCell(in, v, 6, &nom);
  ss_getVarCell(in, v, 7, &mx);
  SpecStatusMask = saved;
  for (int c = 4; c <= 7; ++c) sheetItem_clearAttr(in, sheet, row, c, SPEC_ATTR_VIOLATION);
  SpecSymbol* sh = in->sheets[static_cast<size_t>(sheet)];
  const char* set = set_name(sh, sh->currentSet);
  auto defined = [](const SpecValue& x) { return !SpecValueUndefined(x); };
  auto find = [&](const char* fmt, const SpecValue& a, const SpecValue& b, int column) {
    std::string ta = value_text(a), tb = value_text(b);
    int n = std::snprintf(nullptr, 0, fmt, ta.c_str(), tb.c_str());
    std::string msg(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(msg.data(), msg.size(), fmt, ta.c_str(), tb.c_str());
    msg.pop_back();
    msg += std::string(" (Set: ") + set + ")";
    sheetItem_setAttr(in, sheet, row, column, SPEC_ATTR_VIOLATION);
    sheetItem_setMessage(in, sheet, row, msg.c_str());
    if (count) ++*count;
  };
  if (defined(mn) && defined(mx) && mn.value > mx.value) find("Minimum of %s > %s maximum.", mn, mx, 5);
  if (defined(nom) && defined(mn) && nom.value < mn.value) find("Nominal of %s < %s minimum.", nom, mn, 6);
  if (defined(nom) && defined(mx) && nom.value > mx.value) find("Nominal of %s > %s maximum.", nom, mx, 6);
  if (!defined(cur)) return SpecStatusMask;
  if (defined(mn) && mn.value > cur.value) find("Value of %s < %s minimum.", cur, mn, 4);
  if (defined(mx) && cur.value > mx.value) find("Value of %s > %s maximum.", cur, mx, 4);
  return SpecStatusMask;
}

SpecStatus ss_checkLimits(SpecInstance* in) {
  if (ss_invalid(in)) return refuse("(checking limits)");
  if (ss_sheetInvalid(in, in->currentSheet)) return SpecStatusMask;
  int count = 0;
  int n = sheetItem_count(in, in->currentSheet);
  for (int r = 0; r < n; ++r) ss_checkLimit(in, r, &count);
  summary(count, "limit violation");
  return SpecStatusMask;
}

SpecStatus ss_firstViolation(SpecInstance* in, int bit, int* row, int* column, const char** text) {
  int idx = cursor_index(bit);
  if (idx >= 0 && !ss_invalid(in)) in->violation[idx] = 0;
  return violation(in, bit, 0, 1, row, column, text);
}

SpecStatus ss_nextViolation(SpecInstance* in, int bit, int* row, int* column, const char** text) {
  return violation(in, bit, cursor_of(in, bit) + 1, 1, row, column, text);
}

SpecStatus ss_prevViolation(SpecInstance* in, int bit, int* row, int* column, const char** text) {
  if (cursor_index(bit) < 0) {
    *row = *column = -1;
    *text = "";
    return ss_invalid(in) ? refuse("(searching violation)") : SpecStatusMask;
  }
  return violation(in, bit, cursor_of(in, bit) - 1, -1, row, column, text);
}

SpecStatus ss_searchVariable(SpecInstance* in, const char* name, int* sheet, int* row) {
  *sheet = *row = -1;
  if (ss_invalid(in)) return refuse("(searching variable)");
  SpecSymbol* v = nullptr;
  int cell = 9;
  ss_lookupSpec(in, name, &cell, &v);
  if (!v) return SpecStatusMask;
  const char* sheetName = nullptr;
  sym_getSheetName(v, &sheetName);
  int idx = -1;
  if (sheetName) {
    SpecStatus saved = SpecStatusMask;
    SpecStatusMask = 0;
    ss_getSheetIndex(in, sheetName, &idx);
    SpecStatusMask = saved;
  }
  *sheet = idx >= 0 ? idx : v->sheetId;
  sym_getSheetPosition(v, row);
  return SpecStatusMask;
}

SpecStatus ss_searchNumber(SpecInstance* in, int forward, SpecValue value, int* row, int* cell) {
  *row = -1;
  *cell = -1;
  if (ss_invalid(in)) return refuse("(searching number)");
  if (ss_sheetInvalid(in, in->currentSheet)) return SpecStatusMask;
  int sheet = in->currentSheet;
  int n = sheetItem_count(in, sheet);
  int step = forward ? 1 : -1;
  int firstCell = forward ? 4 : 7;
  int lastCell = forward ? 7 : 4;
  bool firstRow = true;
  for (int r = g_searchRow; r >= 0 && r < n; r += step, firstRow = false) {
    SpecSheetItem* it = sheetItem_get(in, sheet, r);
    SpecSymbol* v = it ? it->variable : nullptr;
    int c = firstRow ? g_searchCell : firstCell;
    if (c < 4 || c > 7) c = firstCell;
    if (!v || (it->type != ITEM_VALUE && it->type != ITEM_EXPRESSION) || ss_sheetInvalid(in, v->sheetId)) continue;
    for (; forward ? c <= lastCell : c >= lastCell; c += step) {
      SpecValue x{};
      SpecStatus saved = SpecStatusMask;
      ss_getVarCell(in, v, c, &x);
      SpecStatusMask = saved;
      if (x.unit != value.unit || x.value != value.value) continue;
      *row = r;
      *cell = c;
      g_searchRow = r;
      g_searchCell = c + step;
      if (g_searchCell > 7) {
        g_searchCell = 4;
        g_searchRow = r + 1 >= n ? 0 : r + 1;
      } else if (g_searchCell < 4) {
        g_searchCell = 7;
        g_searchRow = r - 1 < 0 ? n - 1 : r - 1;
      }
      return SpecStatusMask;
    }
  }
  g_searchRow = 0;
  g_searchCell = firstCell;
  return SpecStatusMask;
}
