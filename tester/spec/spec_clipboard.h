// Clipboard and undo: the editing selection (one per process: a rectangle
// of cells of the current sheet, marked with attribute 0x10), copying it to
// the clipboard (a spec-sheet instance held in memory, mode "r", never
// saved), cutting (copy, then empty the cells) and pasting into the current
// sheet of an instance. Columns handled: 1 name, 2 description, 3
// expression, 4 current value, 5 minimum, 6 nominal, 7 maximum. Selection
// types: 0 none, 1 one cell, 2 columns of the start row, 3 the start column
// over rows, 4 and 6 a block; copy, cut and paste do nothing for others.
// Undo and redo are entry points without effect. Note posting is off while
// these operations run. Single-threaded.
#pragma once

#include "tester/spec/spec_variable.h"

struct SpecSelection {
  int type = 0;
  int startRow = 0, startColumn = 0;
  int endRow = 0, endColumn = 0;
  int extra = -1;  // carried for the client
};

// Replaces the editing selection (columns above 8 become 8), moving the
// 0x10 marks of the current sheet from the old rectangle to the new one.
void ss_setSelection(SpecInstance* in, int type, int startRow, int startColumn, int endRow, int endColumn,
                     int extra);
SpecStatus ss_getSelection(SpecInstance* in, int* type, int* startRow, int* startColumn, int* endRow,
                           int* endColumn, int* extra);
// Type 0 (cell marks are not touched).
SpecStatus ss_clearSelection();
// Makes a clipboard instance when there is no valid one.
SpecStatus ss_openClipBoard();
// 1 when a valid clipboard instance exists.
int ss_isClipBoard();
// The clipboard instance (null when none), for inspection.
SpecInstance* ss_clipBoard();
SpecStatus ss_copyToClipBoard(SpecInstance* in);
SpecStatus ss_cutToClipBoard(SpecInstance* in);
SpecStatus ss_pasteFromClipBoard(SpecInstance* in);
// Empties columns 0 to 7 of a row of the current sheet and deletes the row.
SpecStatus ss_cutRow(SpecInstance* in, int row);
// Empties one cell.
SpecStatus ss_cutCell(SpecInstance* in, int sheet, int row, int column);
// Entry points without effect; each returns the status.
SpecStatus ss_setUndo(SpecInstance* in);
SpecStatus ss_undo(SpecInstance* in);
SpecStatus ss_saveRedo(SpecInstance* in);
SpecStatus ss_setRedo(SpecInstance* in);
