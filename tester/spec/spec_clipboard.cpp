// Editing selection, clipboard copy, cut and paste.
#include "tester/spec/spec_clipboard.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "tester/spec/spec_notes.h"
#include "tester/spec/spec_resource.h"

namespace {

SpecSelection g_selection;
SpecSelection g_clipSelection;
SpecInstance* g_clipboard = nullptr;

SpecSymbol* current_sheet(SpecInstance* in) {
  return ss_sheetInvalid(in, in->currentSheet) ? nullptr : in->sheets[static_cast<size_t>(in->currentSheet)];
}

void mark(SpecInstance* in, const SpecSelection& s, bool on) {
  if (ss_sheetInvalid(in, in->currentSheet)) return;
  for (int r = s.startRow; r <= s.endRow; ++r) {
    if (!sheetItem_get(in, in->currentSheet, r)) return;
    for (int c = s.startColumn; c <= s.endColumn; ++c) {
      if (on) sheetItem_setAttr(in, in->currentSheet, r, c, SPEC_ATTR_SELECTED);
      else sheetItem_clearAttr(in, in->currentSheet, r, c, SPEC_ATTR_SELECTED);
    }
  }
}

bool row_empty(SpecInstance* in, int sheet, int row) {
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  return !it || it->type == ITEM_EMPTY;
}

const char* expr_text_of(SpecInstance* in, SpecSymbol* v) {
  int set = 0;
  if (!ss_sheetInvalid(in, v->sheetId)) set = in->sheets[static_cast<size_t>(v->sheetId)]->currentSet;
  if (set < static_cast<int>(v->exprTexts.size()) && v->exprTexts[static_cast<size_t>(set)])
    return v->exprTexts[static_cast<size_t>(set)];
  return "";
}

// Copies one cell of the current sheet's row into clipboard row crow;
// false for an empty source row (it ends a row-wise walk).
bool copy_cell(SpecInstance* in, int row, int crow, int column) {
  ss_notification(0, 1);
  int sheet = in->currentSheet;
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  if (!it || it->type == ITEM_EMPTY || !it->variable) {
    ss_notification(1, 1);
    return false;
  }
  SpecInstance* cb = g_clipboard;
  SpecSymbol* sv = it->variable;
  SpecSheetItem* ct = sheetItem_get(cb, 0, crow);
  if (!ct || ct->type == ITEM_EMPTY || !ct->variable) {
    SpecSymbol* nv = nullptr;
    ss_newSpec(cb, &nv);
    ss_installSheetItem(cb, 0, crow, it->type, nv);
    ct = sheetItem_get(cb, 0, crow);
  }
  SpecSymbol* cv = ct ? ct->variable : nullptr;
  if (cv) {
    cb->currentRow = crow;
    switch (column) {
      case 1: ss_setSymbolName(cb, cv, sv->name.c_str()); break;
      case 2: ss_setSpecDescription(cb, cv, sv->description ? sv->description : ""); break;
      case 3: {
        std::string text = expr_text_of(in, sv);
        ss_setSpecExpr(cb, cv, text.c_str(), 0);
        ss_statusClear(0);
        break;
      }
      case 4: case 5: case 6: case 7: {
        SpecValue x{};
        ss_getVarCell(in, sv, column, &x);
        ss_setVarCell(cb, cv, column, &x);
        break;
      }
      default: break;
    }
  }
  ss_notification(1, 1);
  return true;
}

// Empties one cell; false for an empty row (it ends a row-wise walk).
bool empty_cell(SpecInstance* in, int sheet, int row, int column) {
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  if (!it || it->type == ITEM_EMPTY) return false;
  SpecSymbol* v = it->variable;
  if (!v) return true;
  switch (column) {
    case 1:
      lst_hashDelete(in->symbols, v);
      v->name.clear();
      in->changeStatus = 1;
      ss_noteAdd(in, 10, row, v, 0, nullptr);
      break;
    case 2: ss_setSpecDescription(in, v, ""); break;
    case 3: {
      int set = ss_sheetInvalid(in, v->sheetId) ? 0 : in->sheets[static_cast<size_t>(v->sheetId)]->currentSet;
      SpecValue u{};
      u.unit = SPEC_UNDEFINED;
      u.value = SpecUndefinedValue();
      sym_setValue(v, set, in->currentSite, &u);
      ss_setSpecExpr(in, v, "", 0);
      ss_statusClear(0);
      break;
    }
    case 4: case 5: case 6: case 7: {
      SpecValue u{};
      u.unit = SPEC_REAL;
      u.value = SpecUndefinedValue();
      ss_setVarCell(in, v, column, &u);
      break;
    }
    default: break;
  }
  return true;
}

// Empties a cut cell after clearing its attribute bits.
bool cut_cell(SpecInstance* in, int sheet, int row, int column) {
  if (row_empty(in, sheet, row)) return false;
  sheetItem_clearAttr(in, sheet, row, column, SPEC_ATTR_ALL);
  return empty_cell(in, sheet, row, column);
}

// Pastes clipboard row crow's cell of column into (row, column) of the
// current sheet; false for an empty clipboard row.
bool paste_cell(SpecInstance* in, int row, int column, int crow) {
  SpecInstance* cb = g_clipboard;
  int sheet = in->currentSheet;
  if (ss_sheetInvalid(in, sheet) || ss_sheetInvalid(cb, cb->currentSheet)) return false;
  SpecSheetItem* ct = sheetItem_get(cb, cb->currentSheet, crow);
  if (!ct || ct->type == ITEM_EMPTY || !ct->variable) return false;
  SpecSymbol* cv = ct->variable;
  SpecSheetItem* it = sheetItem_get(in, sheet, row);
  if (!it || it->type == ITEM_EMPTY || !it->variable) {
    SpecSymbol* nv = nullptr;
    ss_newSpec(in, &nv);
    ss_installSheetItem(in, sheet, row, ct->type, nv);
    it = sheetItem_get(in, sheet, row);
  }
  SpecSymbol* dv = it ? it->variable : nullptr;
  if (!dv) return true;
  in->currentRow = row;
  switch (column) {
    case 1: {
      SpecSymbol* other = nullptr;
      SpecStatus saved = SpecStatusMask;
      SpecStatusMask = 0;
      ss_lookupSpec(in, cv->name.c_str(), nullptr, &other);
      SpecStatusMask = saved;
      if (!other) ss_setSymbolName(in, dv, cv->name.c_str());
      break;
    }
    case 2: ss_setSpecDescription(in, dv, cv->description ? cv->description : ""); break;
    case 3: {
      std::string text = expr_text_of(cb, cv);
      ss_setSpecExpr(in, dv, text.c_str(), 1);
      ss_statusClear(0);
      break;
    }
    case 4: case 5: case 6: case 7: {
      SpecValue cells[4];
      SpecStatus saved = SpecStatusMask;
      SpecStatusMask = 0;
      for (int c = 0; c < 4; ++c) ss_getVarCell(cb, cv, 4 + c, &cells[c]);
      bool failed = SpecStatusMask != 0;
      SpecStatusMask = saved;
      if (failed) break;
      SpecValue x = cells[column - 4];
      if (!SpecValueUndefined(x)) ss_setVarCell(in, dv, column, &x);
      break;
    }
    default: break;
  }
  return true;
}

int clipboard_rows() { return ss_sheetInvalid(g_clipboard, 0) ? 0 : sheetItem_count(g_clipboard, 0); }

}  // namespace

void ss_setSelection(SpecInstance* in, int type, int startRow, int startColumn, int endRow, int endColumn,
                     int extra) {
  bool valid = !ss_invalid(in);
  if (valid && startRow >= 0 && endRow >= 0) mark(in, g_selection, false);
  g_selection = {type, startRow, startColumn > 8 ? 8 : startColumn, endRow, endColumn > 8 ? 8 : endColumn, extra};
  if (valid && type != 0) mark(in, g_selection, true);
  if (valid && type == 1 && Spec.testerControl != 3 && (g_selection.startColumn == 0 || g_selection.startColumn == 8))
    ss_getSheetItem(in, in->currentSheet, startRow, nullptr, nullptr, nullptr, nullptr);
}

SpecStatus ss_getSelection(SpecInstance*, int* type, int* startRow, int* startColumn, int* endRow, int* endColumn,
                           int* extra) {
  *type = g_selection.type;
  *startRow = g_selection.startRow;
  *startColumn = g_selection.startColumn;
  *endRow = g_selection.endRow;
  *endColumn = g_selection.endColumn;
  *extra = g_selection.extra;
  return 0;
}

SpecStatus ss_clearSelection() {
  g_selection = SpecSelection{};
  return 0;
}

SpecStatus ss_openClipBoard() {
  if (ss_invalid(g_clipboard)) ss_instance(&g_clipboard);
  return 0;
}

int ss_isClipBoard() { return ss_invalid(g_clipboard) ? 0 : 1; }

SpecInstance* ss_clipBoard() { return ss_invalid(g_clipboard) ? nullptr : g_clipboard; }

SpecStatus ss_copyToClipBoard(SpecInstance* in) {
  if (ss_invalid(in)) {
    SpecError1(8, "(copying to clipboard)", nullptr);
    return SpecStatusMask;
  }
  // The clipboard before is reached by nothing any more.
  if (!ss_invalid(g_clipboard)) {
    SpecStatus saved = SpecStatusMask;
    ss_free(g_clipboard);
    SpecStatusMask = saved;
  }
  g_clipboard = nullptr;
  ss_instance(&g_clipboard);
  if (ss_invalid(g_clipboard)) return SpecStatusMask;
  g_clipboard->mode = "r";
  g_clipboard->path = strdup(".spec_clipboard");
  g_clipSelection = g_selection;
  const SpecSelection& s = g_selection;
  switch (s.type) {
    case 1: copy_cell(in, s.startRow, 0, s.startColumn); break;
    case 2:
      for (int c = s.startColumn; c <= s.endColumn; ++c) copy_cell(in, s.startRow, 0, c);
      break;
    case 3:
      for (int r = s.startRow, k = 0; r <= s.endRow; ++r, ++k)
        if (!copy_cell(in, r, k, s.startColumn)) break;
      break;
    case 4: case 6:
      for (int r = s.startRow, k = 0; r <= s.endRow; ++r, ++k)
        for (int c = s.startColumn; c <= s.endColumn; ++c)
          if (!copy_cell(in, r, k, c)) break;
      break;
    default: break;
  }
  return SpecStatusMask;
}

SpecStatus ss_cutToClipBoard(SpecInstance* in) {
  if (ss_copyToClipBoard(in) != 0 || ss_sheetInvalid(in, in->currentSheet)) return SpecStatusMask;
  int sheet = in->currentSheet;
  const SpecSelection& s = g_selection;
  ss_notification(0, 1);
  switch (s.type) {
    case 1: cut_cell(in, sheet, s.startRow, s.startColumn); break;
    case 2:
      for (int c = s.startColumn; c <= s.endColumn; ++c) cut_cell(in, sheet, s.startRow, c);
      sheetItem_setType(in, sheet, s.startRow, ITEM_EMPTY);
      break;
    case 3:
      if (s.startColumn != 0) {
        for (int r = s.startRow; r <= s.endRow; ++r)
          if (!cut_cell(in, sheet, r, s.startColumn)) break;
      } else {
        ss_clearResources(in);
      }
      break;
    case 4: case 6:
      for (int r = s.startRow; r <= s.endRow; ++r) {
        if (row_empty(in, sheet, r)) break;
        for (int c = s.startColumn; c <= s.endColumn; ++c) cut_cell(in, sheet, r, c);
        if (s.startColumn == 0 && s.endColumn == 8) sheetItem_setType(in, sheet, r, ITEM_EMPTY);
      }
      break;
    default: break;
  }
  ss_notification(1, 1);
  return SpecStatusMask;
}

SpecStatus ss_pasteFromClipBoard(SpecInstance* in) {
  if (!ss_isClipBoard()) return SpecStatusMask;
  if (ss_invalid(in)) {
    SpecError1(8, "(pasting from clipboard)", nullptr);
    return SpecStatusMask;
  }
  const SpecSelection& s = g_selection;
  ss_notification(0, 1);
  switch (s.type) {
    case 1: paste_cell(in, s.startRow, s.startColumn, 0); break;
    case 2:
      for (int c = s.startColumn; c <= s.endColumn; ++c) paste_cell(in, s.startRow, c, 0);
      break;
    case 3:
      for (int r = s.startRow, k = 0; r <= s.endRow; ++r, ++k)
        if (!paste_cell(in, r, s.startColumn, k)) break;
      break;
    case 4: case 6:
      if (s.startRow == s.endRow && g_clipSelection.endRow > g_clipSelection.startRow) {
        int rows = clipboard_rows();
        int c = s.startColumn;
        while (c <= s.endColumn) {
          for (int i = 0; i < rows && c <= s.endColumn; ++i, ++c)
            if (!paste_cell(in, s.startRow, c, i)) break;
          ++c;  // one column between runs
        }
      } else {
        for (int r = s.startRow, k = 0; r <= s.endRow; ++r, ++k)
          for (int c = s.startColumn; c <= s.endColumn; ++c)
            if (!paste_cell(in, r, c, k)) break;
      }
      break;
    default: break;
  }
  ss_notification(1, 1);
  return SpecStatusMask;
}

SpecStatus ss_cutRow(SpecInstance* in, int row) {
  if (ss_invalid(in)) {
    SpecError1(8, "(cutting row)", nullptr);
    return SpecStatusMask;
  }
  if (!current_sheet(in)) return SpecStatusMask;
  int sheet = in->currentSheet;
  ss_notification(0, 1);
  for (int c = 0; c <= 7; ++c) empty_cell(in, sheet, row, c);
  sheetItem_setType(in, sheet, row, ITEM_EMPTY);
  ss_cutSheetItem(in, sheet, row);
  ss_notification(1, 1);
  return SpecStatusMask;
}

SpecStatus ss_cutCell(SpecInstance* in, int sheet, int row, int column) {
  if (ss_invalid(in)) {
    SpecError1(8, "(cutting cell)", nullptr);
    return SpecStatusMask;
  }
  empty_cell(in, sheet, row, column);
  return SpecStatusMask;
}

SpecStatus ss_setUndo(SpecInstance*) { return SpecStatusMask; }
SpecStatus ss_undo(SpecInstance*) { return SpecStatusMask; }
SpecStatus ss_saveRedo(SpecInstance*) { return SpecStatusMask; }
SpecStatus ss_setRedo(SpecInstance*) { return SpecStatusMask; }
